// Dispersion through a stored wind field: a continuous point source against
// the analytic advection-diffusion solution, and the mass budget with
// settling and deposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "dispersion_grid.h"
#include "model/routines.h"

namespace zephlo {
namespace {

constexpr double kPi = 3.14159265358979323846;

void uniform_wind(ModelState& s, float u) {
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni; ++i) s.u(i, j, k) = u * static_cast<float>(s.mask_u(i, j, k));
}

float xc(const ModelState& s, int i) { return s.x(i) + s.hx(i); }
float yc(const ModelState& s, int j) { return s.y(j) + s.hy(j); }
float zc(const ModelState& s, int k) { return s.z(k) + s.hz(k); }

struct Errors {
    double max_rel = 0.0, rms_rel = 0.0;
    int points = 0, steps = 0;
};

// Uniform wind U along x and uniform K_h over flat ground (1 m cells,
// U dx / 2 = K_h / 5); a point source in the middle of the domain. Runs to
// stationarity and compares the concentration downwind with the solution for
// a continuous point source in uniform flow with a reflecting ground.
Errors point_source_errors(int nik) {
    const float U = 1.0f, K = 2.5f, d = 1.0f, S = 1.0e-6f;
    ModelState s = test::make_uniform_box(38, 29, 18, d);
    uniform_wind(s, U);
    s.kh.fill(K);
    const int is = 12, js = 16, ks = 7;  // source cell: 10 cells from the inflow, lateral middle, 5.5 m high
    s.source(is, js, ks) = S;
    const double q = static_cast<double>(S) * d * d * d;  // mixing ratio times m^3 per second
    const double xs = xc(s, is), ys = yc(s, js), zs = zc(s, ks);

    Errors out;
    // Courant number 0.2 (diffusion number K dt / dx^2 = 0.5). With half the
    // Courant time step (0.5 s, diffusion number 1.25) the diffusion sweeps
    // grow a disturbance at the inflow boundary, where the explicit parts see
    // the boundary value and the implicit parts a zero gradient.
    const float dt = 0.2f;
    for (int n = 1; n <= 2000; ++n) {
        s.run.step = n;
        s.run.dt = dt;
        s.run.nik = nik;
        concentration_step(s);
        out.steps = n;
        if (s.c_rel_change < 1.0e-5f) break;
    }

    double sum2 = 0.0;
    for (int k = 2; k <= 11; ++k)                 // below 10.5 m; the top layer is 17 m up
        for (int j = js - 4; j <= js + 4; ++j)    // 10 cells and more from the lateral boundaries
            for (int i = is + 1; i <= is + 16; ++i) {  // downwind, 11 cells and more from the outflow
                const double X = xc(s, i) - xs, Y = yc(s, j) - ys;
                const double r1 = std::sqrt(X * X + Y * Y + (zc(s, k) - zs) * (zc(s, k) - zs));
                const double r2 = std::sqrt(X * X + Y * Y + (zc(s, k) + zs) * (zc(s, k) + zs));
                if (r1 <= 5.0 * d) continue;
                const double exact = q / (4.0 * kPi * K) *
                                     (std::exp(-U * (r1 - X) / (2.0 * K)) / r1 + std::exp(-U * (r2 - X) / (2.0 * K)) / r2);
                const double rel = (s.c(i, j, k) - exact) / exact;
                out.max_rel = std::fmax(out.max_rel, std::fabs(rel));
                sum2 += rel * rel;
                ++out.points;
            }
    out.rms_rel = std::sqrt(sum2 / out.points);
    return out;
}

TEST(Dispersion, PointSourceAgreesWithTheAnalyticSolution) {
    Errors e[3];
    for (int nik = 0; nik <= 2; ++nik) {
        e[nik] = point_source_errors(nik);
        std::printf("nik %d: %d steps, %d points, largest error %.1f %%, rms %.2f %%\n", nik, e[nik].steps,
                    e[nik].points, 100.0 * e[nik].max_rel, 100.0 * e[nik].rms_rel);
        EXPECT_LT(e[nik].steps, 2000) << "not stationary, nik " << nik;
        EXPECT_LT(e[nik].max_rel, 0.15) << "nik " << nik;
    }
    EXPECT_LT(e[1].rms_rel, e[0].rms_rel);
    EXPECT_LE(e[2].rms_rel, e[1].rms_rel);
}

TEST(Dispersion, MassBudgetWithSettlingAndDeposition) {
    const float d = 2.0f, U = 1.0f, vs = 0.05f, vd = 0.01f, dt = 1.0f;
    ModelState s = test::make_uniform_box(20, 12, 10, d);
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    uniform_wind(s, U);
    // K_h = 1 except in the two highest layers, so that nothing diffuses
    // through the top: the only way out is the outflow face in the east.
    s.kh.fill(1.0f);
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i) s.kh(i, j, nk - 2) = s.kh(i, j, nk - 1) = 0.0f;
    s.settling = vs;
    s.deposition = vd;
    s.source(5, 7, 4) = 2.0e-6f;  // point source 5 m high
    for (int i = 4; i <= 8; ++i) s.source(i, 5, 2) = 1.0e-7f;  // line source on the ground

    const double rho = 1.29, cell = d * d * d;
    double emitted = 0.0, outflow = 0.0;
    float min_c = 0.0f;
    for (int n = 1; n <= 150; ++n) {
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 2; j <= nj - 2; ++j)
                for (int i = 2; i <= ni - 2; ++i) emitted += dt * s.source(i, j, k) * rho * cell;
        // What the donor-cell step carries out of the last column: its values
        // after deposition and settling, times U dt through the east face.
        for (int j = 2; j <= nj - 2; ++j) {
            float col[64] = {};
            for (int k = 2; k <= nk - 2; ++k) col[k] = s.c(ni - 2, j, k);
            const float b = col[2];
            col[2] = (1.0f - vd * dt / d) * b;
            for (int k = 2; k <= nk - 2; ++k) col[k] = col[k] + (col[k + 1] - col[k]) * vs * dt / d;
            for (int k = 2; k <= nk - 2; ++k) outflow += dt * U * col[k] * d * d * rho;
        }
        s.run.step = n;
        s.run.dt = dt;
        s.run.nik = 2;
        concentration_step(s);
        for (int k = 1; k <= nk - 1; ++k)
            for (int j = 1; j <= nj - 1; ++j)
                for (int i = 1; i <= ni - 1; ++i) min_c = std::fmin(min_c, s.c(i, j, k));
    }
    double airborne = 0.0, deposited = 0.0;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) airborne += s.c(i, j, k) * rho * cell;
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 2; ++i) deposited += s.dep(i, j);
    std::printf("emitted %.6e kg: airborne %.6e, deposited %.6e, outflow %.6e\n", emitted, airborne, deposited,
                outflow);
    EXPECT_GT(deposited, 0.05 * emitted);
    EXPECT_GT(outflow, 0.05 * emitted);
    EXPECT_NEAR(airborne + deposited + outflow, emitted, 0.01 * emitted);
    EXPECT_GE(min_c, 0.0f);
}

}  // namespace
}  // namespace zephlo
