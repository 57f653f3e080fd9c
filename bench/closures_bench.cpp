// Time per call of the surface-layer, closure and edge-exchange routines on a
// grid of the build-time maximum size with a few buildings. Prints figures;
// nothing is checked.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/edge_viscosity.h"
#include "model/routines.h"
#include "model/scalar_exchange.h"

using namespace zephlo;

namespace {

// Builds a state of the build-time maximum size with a stretched grid, the spacing arrays derived
// from it, blocks of buildings, a transfer table and smooth fields, so that every timed routine
// runs on the same full-size input.
ModelState make_grid() {
    ModelState s;
    s.ni = kMaxI;
    s.nj = kMaxJ;
    s.nk = kMaxK;
    s.allocate();
    s.z0w = 0.01f;
    // Spacing grows slowly with i: x(1) = 0.01 and x(2) = 3.04 give 3.03, and each later spacing
    // is 0.02 wider than the one before.
    for (int i = 1; i <= s.ni; ++i) s.x(i) = 3.0f * static_cast<float>(i - 1) + 0.01f * static_cast<float>(i * i);
    for (int j = 1; j <= s.nj; ++j) s.y(j) = 2.5f * static_cast<float>(j - 1);
    s.z(1) = 0.0f;
    // z(2) = 0.05 * 0 * 20 = 0 equals z(1), so the first vertical spacing is zero; z(3) = 1.05 and
    // z(4) = 2.2 give spacings of 1.05 and 1.15.
    for (int k = 2; k <= s.nk; ++k) s.z(k) = 0.05f * static_cast<float>((k - 2) * (k + 18));
    // For each axis: d is the spacing, h half of it, c the sum of two neighbouring halves, a and b
    // the shares h(m)/c(m) and h(m)/c(m-1), and gw = 0.4 / ln((z0w + h) / z0w) with f = gw² h. The
    // loop bounds keep m + 1 at or below n.
    auto axis = [&](Real1& g, int n, Real1& d, Real1& h, Real1& c, Real1& a, Real1& b, Real1& gw, Real1& f,
                    bool vertical) {
        for (int m = 1; m <= n - 1; ++m) {
            d(m) = (vertical && m == 1) ? 0.0f : g(m + 1) - g(m);
            h(m) = 0.5f * d(m);
        }
        for (int m = 1; m <= n - 2; ++m) {
            c(m) = h(m) + h(m + 1);
            a(m) = h(m) / c(m);
        }
        for (int m = 2; m <= n - 1; ++m) {
            b(m) = h(m) / c(m - 1);
            // Starting at m = 2 keeps the vertical axis' zero h(1) out: ln(z0w / z0w) = 0 would
            // divide by zero.
            gw(m) = 0.4f / std::log((s.z0w + h(m)) / s.z0w);
            f(m) = gw(m) * gw(m) * h(m);
        }
    };
    axis(s.x, s.ni, s.dx, s.hx, s.cx, s.ax, s.bx, s.gx, s.fx, false);
    axis(s.y, s.nj, s.dy, s.hy, s.cy, s.ay, s.by, s.gy, s.fy, false);
    axis(s.z, s.nk, s.dz, s.hz, s.cz, s.az, s.bz, s.gz, s.fz, true);
    s.mask_u.fill(1);
    s.mask_v.fill(1);
    s.mask_w.fill(1);
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) {
            // Buildings fill the bands i = 6..11, 18..23, … and j = 5..9, 15..19, …, and stay more
            // than three lines away from the far edges. Their roof levels run from 2 to 8 by (i +
            // j) % 7. Every other cell gets level 2, which still closes its faces at k = 1.
            const bool building = (i / 6) % 2 == 1 && (j / 5) % 2 == 1 && i < s.ni - 3 && j < s.nj - 3;
            const int r = building ? 2 + (i + j) % 7 : 2;
            s.level(i, j) = r;
            if (r > s.max_roof) s.max_roof = r;
            // Closes every face of each cell below the roof: u on its west and east faces, v on
            // its south and north faces, and w on its top face. The outer loops stop at ni - 1 and
            // nj - 1, so i + 1 and j + 1 stay on the grid.
            for (int k = 1; k <= r - 1; ++k) {
                s.mask_u(i, j, k) = s.mask_u(i + 1, j, k) = 0;
                s.mask_v(i, j, k) = s.mask_v(i, j + 1, k) = 0;
                s.mask_w(i, j, k + 1) = 0;
            }
        }
    for (int r = 1; r <= 18; ++r) s.transfer.rib_axis[r] = -5.5f + 0.5f * static_cast<float>(r - 1);
    for (int m = 1; m <= 7; ++m) s.transfer.lnz_axis[m] = 1.0f + 2.0f * static_cast<float>(m - 1);
    // The table depends only on the rib axis: fm = fh = 12 + rib_axis, from 6.5 at -5.5 to 15 at
    // 3.0.
    for (int r = 1; r <= 18; ++r)
        for (int m = 1; m <= 7; ++m) s.transfer.fm[r][m] = s.transfer.fh[r][m] = 12.0f + s.transfer.rib_axis[r];
    s.z0.fill(0.1f);
    s.z0u.fill(0.1f);
    s.z0v.fill(0.1f);
    s.wall_dist.fill(5.0f);
    s.n2_run = 1.0e-4f;
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                s.u(i, j, k) = 0.1f * static_cast<float>(k) + 0.01f * static_cast<float>(j);
                s.v(i, j, k) = 0.05f * static_cast<float>(k) - 0.01f * static_cast<float>(i);
                s.w(i, j, k) = 0.001f * static_cast<float>(i - j);
            }
    s.e.fill(0.1f);
    s.eps.fill(0.01f);
    s.km.fill(1.0f);
    s.kh.fill(1.35f);
    return s;
}

// Times all reps together and prints the mean per call; the first call is not run separately or
// left out of the mean.
template <typename F>
void time_it(const char* name, int reps, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) f();
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%-40s %9.3f ms per call\n", name,
                std::chrono::duration<double, std::milli>(t1 - t0).count() / reps);
}

}  // namespace

int main() {
    ModelState s = make_grid();
    std::printf("grid %d x %d x %d\n", s.ni, s.nj, s.nk);
    // Every result of the edge and scalar exchanges is added in here and printed at the end. This
    // gives their outputs a visible use.
    float sink = 0.0f;
    time_it("surface_wall_friction", 20, [&] { surface_wall_friction(s); });
    time_it("shear_production", 20, [&] { shear_production(s); });
    time_it("exchange_coefficients", 20, [&] { exchange_coefficients(s); });
    time_it("mixing_length_model", 20, [&] { mixing_length_model(s); });
    time_it("six edge-viscosity routines, all cells", 20, [&] {
        float lo, hi;
        // k starts at 3 here but at 2 for the scalar exchange; i and j cover only 2 to n - 2 in
        // both loops.
        for (int k = 3; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    u_vertical_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                    v_vertical_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                    w_lateral_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                    w_west_east_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                    u_south_north_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                    v_west_east_exchange(s, i, j, k, lo, hi); sink += lo + hi;
                }
    });
    time_it("scalar_face_exchange, all cells", 20, [&] {
        float a, b, c, d, e, f;
        for (int k = 2; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    scalar_face_exchange(s, i, j, k, a, b, c, d, e, f, 0);
                    sink += a + b + c + d + e + f;
                }
    });
    std::printf("(checksum %g)\n", static_cast<double>(sink));
    return 0;
}
