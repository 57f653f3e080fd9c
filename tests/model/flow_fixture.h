#pragma once
// Small model states for the tests of the flow routines: a non-equidistant
// grid set up with the model's own mask and metric routines, optional building
// columns, and helpers to fill fields with reproducible pseudo-random values.
#include <cstdint>
#include <vector>

#include "model/routines.h"
#include "model/state.h"

namespace zephlo::test {

// Grid of nx x ny x nz configuration cells. Widths vary from cell to cell so
// that the interpolation weights are not trivial; mirror_xy makes the widths
// palindromic in x and y (for symmetry tests). levels(i, j) of the model grid
// are building levels as the configuration gives them (0 open ground).
inline ModelState make_grid(int nx, int ny, int nz, bool mirror_xy = false) {
    ModelState s;
    s.nx = nx;
    s.ny = ny;
    s.nz = nz;
    s.ni = nx + 3;
    s.nj = ny + 3;
    s.nk = nz + 2;
    s.allocate();
    s.run.files.configuration = "/nonexistent-folder/none.inp";
    auto width = [&](int m, int n, float base) {
        if (mirror_xy) {
            const int mm = m < n + 1 - m ? m : n + 1 - m;
            return base + 0.5f * static_cast<float>(mm % 3);
        }
        return base + 0.5f * static_cast<float>((m * 7) % 5);
    };
    s.x(2) = 0.0f;
    for (int i = 3; i <= s.ni - 1; ++i) s.x(i) = s.x(i - 1) + width(i - 2, nx, 4.0f);
    s.x(1) = 2.0f * s.x(2) - s.x(3);
    s.x(s.ni) = 2.0f * s.x(s.ni - 1) - s.x(s.ni - 2);
    s.y(2) = 0.0f;
    for (int j = 3; j <= s.nj - 1; ++j) s.y(j) = s.y(j - 1) + width(j - 2, ny, 3.0f);
    s.y(1) = 2.0f * s.y(2) - s.y(3);
    s.y(s.nj) = 2.0f * s.y(s.nj - 1) - s.y(s.nj - 2);
    s.z(1) = 0.0f;
    s.z(2) = 0.0f;
    for (int k = 3; k <= s.nk; ++k) s.z(k) = s.z(k - 1) + 2.0f + 0.75f * static_cast<float>(k - 3);
    s.z0w = 0.01f;
    s.z0.fill(0.1f);
    s.level.fill(0);
    return s;
}

// Masks and metrics for the building levels set in s.level (model columns).
inline void finish_grid(ModelState& s) {
    build_obstacle_masks(s);
    grid_metrics(s);
}

// Reproducible values in [lo, hi).
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    float next(float lo, float hi) {
        state_ = state_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }

private:
    uint32_t state_;
};

inline void fill_random(Real3& a, Random& r, float lo, float hi) {
    for (int k = 1; k <= a.n3(); ++k)
        for (int j = 1; j <= a.n2(); ++j)
            for (int i = 1; i <= a.n1(); ++i) a(i, j, k) = r.next(lo, hi);
}

// Zero on every closed face, as the model keeps its velocities.
inline void apply_masks(ModelState& s) {
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                if (s.mask_u(i, j, k) == 0) s.u(i, j, k) = 0.0f;
                if (s.mask_v(i, j, k) == 0) s.v(i, j, k) = 0.0f;
                if (s.mask_w(i, j, k) == 0) s.w(i, j, k) = 0.0f;
            }
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) {
            s.w(i, j, 1) = 0.0f;
            s.w(i, j, 2) = 0.0f;
            s.w(i, j, s.nk - 1) = 0.0f;
            s.w(i, j, s.nk) = 0.0f;
        }
}

// A random flow state: velocities, eddy viscosity and surface values.
inline void random_flow(ModelState& s, uint32_t seed) {
    Random r(seed);
    fill_random(s.u, r, -1.0f, 3.0f);
    fill_random(s.v, r, -2.0f, 2.0f);
    fill_random(s.w, r, -0.5f, 0.5f);
    apply_masks(s);
    fill_random(s.km, r, 0.05f, 2.0f);
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) {
            s.fm_uface(i, j) = r.next(5.0f, 15.0f);
            s.fm_vface(i, j) = r.next(5.0f, 15.0f);
            s.fm_ground(i, j) = r.next(5.0f, 15.0f);
            s.fh_ground(i, j) = r.next(5.0f, 15.0f);
        }
}

}  // namespace zephlo::test
