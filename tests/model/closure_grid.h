#pragma once
// Small model states for the tests of the edge values, wall laws and the
// turbulence closures: a non-equidistant grid with its metrics, flat ground
// and optional building columns.
#include <cmath>
#include <vector>

#include "model/state.h"

namespace zephlo::test {

// Grid lines x(1..ni), y(1..nj), z(1..nk); z(1) = z(2) = 0 is the ground.
inline const std::vector<float> kGridX = {0.0f, 3.0f, 5.0f, 9.0f, 10.0f, 14.0f, 16.0f, 21.0f};
inline const std::vector<float> kGridY = {0.0f, 2.0f, 6.0f, 7.0f, 11.0f, 12.5f, 16.0f};
inline const std::vector<float> kGridZ = {0.0f, 0.0f, 2.0f, 5.0f, 9.0f, 14.0f, 20.0f};

// Metrics of the grid lines as the set-up computes them.
inline void compute_metrics(ModelState& s) {
    auto axis = [&](const std::vector<float>& lines, int n, Real1& g, Real1& d, Real1& h, Real1& c, Real1& a,
                    Real1& b, Real1& gw, Real1& f, bool vertical) {
        for (int m = 1; m <= n; ++m) g(m) = lines[m - 1];
        for (int m = 1; m <= n - 1; ++m) {
            d(m) = (vertical && m == 1) ? 0.0f : g(m + 1) - g(m);
            h(m) = 0.5f * d(m);
        }
        for (int m = 1; m <= n - 2; ++m) {
            c(m) = h(m) + h(m + 1);
            a(m) = h(m) / c(m);
        }
        for (int m = 2; m <= n - 1; ++m) b(m) = h(m) / c(m - 1);
        for (int m = 2; m <= n - 1; ++m) {
            gw(m) = 0.4f / std::log((s.z0w + h(m)) / s.z0w);
            f(m) = gw(m) * gw(m) * h(m);
        }
    };
    axis(kGridX, s.ni, s.x, s.dx, s.hx, s.cx, s.ax, s.bx, s.gx, s.fx, false);
    axis(kGridY, s.nj, s.y, s.dy, s.hy, s.cy, s.ay, s.by, s.gy, s.fy, false);
    axis(kGridZ, s.nk, s.z, s.dz, s.hz, s.cz, s.az, s.bz, s.gz, s.fz, true);
}

// Roof index r of column (i, j): closes the faces of layers 1..r-1 of the
// column, as the obstacle set-up does (r = 2 is open ground).
inline void set_roof(ModelState& s, int i, int j, int r) {
    s.level(i, j) = r;
    if (r > s.max_roof) s.max_roof = r;
    for (int k = 1; k <= r - 1; ++k) {
        s.mask_u(i, j, k) = 0;
        s.mask_u(i + 1, j, k) = 0;
        s.mask_v(i, j, k) = 0;
        s.mask_v(i, j + 1, k) = 0;
        s.mask_w(i, j, k + 1) = 0;
    }
}

// A state on the test grid with flat ground everywhere (roof index 2).
inline ModelState make_state(float z0w = 0.01f) {
    ModelState s;
    s.ni = static_cast<int>(kGridX.size());
    s.nj = static_cast<int>(kGridY.size());
    s.nk = static_cast<int>(kGridZ.size());
    s.allocate();
    s.z0w = z0w;
    compute_metrics(s);
    s.mask_u.fill(1);
    s.mask_v.fill(1);
    s.mask_w.fill(1);
    s.max_roof = 1;
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) set_roof(s, i, j, 2);
    return s;
}

// Cell-centre coordinates.
inline float xc(const ModelState& s, int i) { return s.x(i) + s.hx(i); }
inline float yc(const ModelState& s, int j) { return s.y(j) + s.hy(j); }
inline float zc(const ModelState& s, int k) { return s.z(k) + s.hz(k); }

}  // namespace zephlo::test
