// Dispersion through a stored wind field: a continuous point source against
// the analytic advection-diffusion solution, and the mass budget with
// settling and deposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
    float min_c = 0.0f;  // lowest concentration of any cell in any step
};

// A continuous point source in uniform wind U along x with uniform K_h over
// flat ground: steps the concentration to stationarity with time step dt and
// compares the field downwind (i and j ranges, layers 2..k_top) with the
// solution for uniform flow over a reflecting ground (source and image).
Errors point_source_errors(ModelState s, float U, float K, int is, int js, int ks, float dt, int nik, int i_last,
                           int j_half, int k_top) {
    const float S = 1.0e-6f;
    uniform_wind(s, U);
    s.kh.fill(K);
    s.source(is, js, ks) = S;
    const double q = static_cast<double>(S) * s.dx(is) * s.dy(js) * s.dz(ks);  // mixing ratio times m^3 per second
    const double xs = xc(s, is), ys = yc(s, js), zs = zc(s, ks);
    const double near = 5.0 * (s.dx(is) + s.dy(js) + s.dz(ks)) / 3.0;  // left out: within 5 cells

    Errors out;
    for (int n = 1; n <= 3000; ++n) {
        s.run.step = n;
        s.run.dt = dt;
        s.run.nik = nik;
        concentration_step(s);
        out.steps = n;
        for (int k = 1; k <= s.nk - 1; ++k)
            for (int j = 1; j <= s.nj - 1; ++j)
                for (int i = 1; i <= s.ni - 1; ++i) out.min_c = std::fmin(out.min_c, s.c(i, j, k));
        if (s.c_rel_change < 1.0e-5f) break;
    }

    double sum2 = 0.0;
    for (int k = 2; k <= k_top; ++k)
        for (int j = js - j_half; j <= js + j_half; ++j)
            for (int i = is + 1; i <= i_last; ++i) {
                const double X = xc(s, i) - xs, Y = yc(s, j) - ys;
                const double r1 = std::sqrt(X * X + Y * Y + (zc(s, k) - zs) * (zc(s, k) - zs));
                const double r2 = std::sqrt(X * X + Y * Y + (zc(s, k) + zs) * (zc(s, k) + zs));
                if (r1 <= near) continue;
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

void report(const char* name, int nik, float dt, const Errors& e) {
    std::printf("%s, nik %d, dt %.2f s: %d steps, %d points, largest error %.1f %%, rms %.2f %%, lowest c %.3g\n",
                name, nik, dt, e.steps, e.points, 100.0 * e.max_rel, 100.0 * e.rms_rel, e.min_c);
}

// 1 m cells, U dx / 2 = K_h / 5; the source 10 cells from the inflow, in the
// lateral middle, 5.5 m high; compared below 10.5 m (the top layer is 17 m
// up), 10 cells and more from the lateral boundaries and 11 cells and more
// from the outflow.
TEST(Dispersion, PointSourceAgreesWithTheAnalyticSolution) {
    // Courant number 0.2 with diffusion number K dt / dx^2 = 0.5, and a step
    // with diffusion number 1.125. The corrective passes reduce the error
    // where the time step is small enough not to dominate it.
    for (const float dt : {0.2f, 0.45f}) {
        Errors e[3];
        for (int nik = 0; nik <= 2; ++nik) {
            e[nik] = point_source_errors(test::make_uniform_box(38, 29, 18, 1.0f), 1.0f, 2.5f, 12, 16, 7, dt, nik,
                                         28, 4, 11);
            report("uniform 1 m", nik, dt, e[nik]);
            EXPECT_LT(e[nik].steps, 3000) << "not stationary, nik " << nik;
            EXPECT_LT(e[nik].max_rel, 0.15) << "nik " << nik;
            EXPECT_GE(e[nik].min_c, 0.0f) << "nik " << nik;
        }
        if (dt < 0.3f) {
            EXPECT_LT(e[1].rms_rel, e[0].rms_rel);
            EXPECT_LE(e[2].rms_rel, e[1].rms_rel);
        }
    }
}

// Diffusion numbers K dt / dx^2 of 1 and more, where the diffusion sweeps must
// stay stable at the edges of the domain: 2 m cells with K_h = 5 m^2/s and the
// Courant time step of 1 s (diffusion number 1.25), and a stretched grid whose
// smallest cells see a diffusion number of 1.7.
TEST(Dispersion, LargeDiffusionNumbersStayStableAndAgree) {
    for (int nik : {0, 2}) {
        ModelState s = test::make_uniform_box(38, 29, 18, 2.0f);
        uniform_wind(s, 1.0f);
        s.run.flow = false;
        ASSERT_EQ(time_step(s), 1.0f);
        const Errors e = point_source_errors(s, 1.0f, 5.0f, 12, 16, 7, 1.0f, nik, 28, 4, 11);
        report("uniform 2 m", nik, 1.0f, e);
        EXPECT_LT(e.steps, 3000) << "not stationary, nik " << nik;
        EXPECT_LT(e.max_rel, 0.15) << "nik " << nik;
        EXPECT_GE(e.min_c, 0.0f) << "nik " << nik;
    }
    // Widths grow by 4 % per cell away from the source in x and y, and by 6 %
    // per layer upwards from 1.5 m.
    auto stretched = [](int n, int centre, float base, float growth) {
        std::vector<float> w(n);
        for (int m = 0; m < n; ++m) w[m] = base * std::pow(growth, static_cast<float>(std::abs(m - centre)));
        return w;
    };
    for (int nik : {0, 2}) {
        ModelState s = test::make_box(stretched(38, 10, 1.5f, 1.04f), stretched(29, 14, 1.5f, 1.04f),
                                      stretched(18, 0, 1.5f, 1.06f));
        uniform_wind(s, 1.0f);
        s.run.flow = false;
        const float dt = time_step(s);
        ASSERT_GE(5.0f * dt / (1.5f * 1.5f), 1.0f);
        const Errors e = point_source_errors(s, 1.0f, 5.0f, 12, 16, 4, dt, nik, 28, 4, 9);
        report("stretched", nik, dt, e);
        EXPECT_LT(e.steps, 3000) << "not stationary, nik " << nik;
        EXPECT_LT(e.max_rel, 0.15) << "nik " << nik;
        EXPECT_GE(e.min_c, 0.0f) << "nik " << nik;
    }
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
