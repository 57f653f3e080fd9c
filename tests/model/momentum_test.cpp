/*
 * Tests the model's momentum solvers, the swap of velocity levels and the upwind advection on
 * small grids, one with a two-column building. for_faces fixes the computed ranges that every
 * check uses: u up to ni-1, v up to nj-1 and w from level 3, all up to level nk-2. The tests cover
 * a zero time step, exact zeros on closed faces, a horizontally uniform flow, the influence of the
 * top layer, which faces the swap moves, and a hand-worked donor-cell value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow_fixture.h"
#include "model/advection.h"
#include "model/momentum.h"

namespace zephlo {
namespace {

using test::finish_grid;
using test::make_grid;
using test::random_flow;

// Visits the computed faces of one component: 0 u, 1 v, 2 w.
template <typename F>
void for_faces(const ModelState& s, int comp, F f) {
    // Only the component's own axis reaches one face further, to ni-1 or nj-1. w starts at level
    // 3.
    const int i1 = comp == 0 ? s.ni - 1 : s.ni - 2;
    const int j1 = comp == 1 ? s.nj - 1 : s.nj - 2;
    const int k0 = comp == 2 ? 3 : 2;
    for (int k = k0; k <= s.nk - 2; ++k)
        for (int j = 2; j <= j1; ++j)
            for (int i = 2; i <= i1; ++i) f(i, j, k);
}

// Column (4, 3) is raised two layers and (5, 3) one layer, which closes faces in all three
// components. Random flow comes from seed 7.
ModelState building_state() {
    ModelState s = make_grid(6, 5, 5);
    s.level(4, 3) = 2;  // a small building, two layers high
    s.level(5, 3) = 1;
    finish_grid(s);
    random_flow(s, 7);
    return s;
}

// With dt = 0 every flux, coefficient and cross term is multiplied by 0. The advected level
// therefore equals the current one, and each solve returns the mask times the current value.
TEST(Momentum, ZeroTimeStepKeepsTheCurrentLevel) {
    ModelState s = building_state();
    s.run.dt = 0.0f;
    momentum_u(s);
    momentum_v(s);
    momentum_w(s);
    const Real3* cur[3] = {&s.u, &s.v, &s.w};
    const Real3* adv[3] = {&s.u_old, &s.v_old, &s.w_old};
    const Real3* nw[3] = {&s.u_new, &s.v_new, &s.w_new};
    const Int3* mask[3] = {&s.mask_u, &s.mask_v, &s.mask_w};
    for (int c = 0; c < 3; ++c)
        for_faces(s, c, [&](int i, int j, int k) {
            EXPECT_EQ((*adv[c])(i, j, k), (*cur[c])(i, j, k)) << c << " " << i << " " << j << " " << k;
            const float expect = (*mask[c])(i, j, k) == 1 ? (*cur[c])(i, j, k) : 0.0f;
            EXPECT_EQ((*nw[c])(i, j, k), expect) << c << " " << i << " " << j << " " << k;
        });
}

// The closed faces are counted across all three components, and more than 10 are required so the
// building really closes faces. Every component must also change somewhere.
TEST(Momentum, ClosedFacesStayExactlyZeroAndOpenFacesChange) {
    ModelState s = building_state();
    s.run.dt = 0.7f;
    momentum_u(s);
    momentum_v(s);
    momentum_w(s);
    const Real3* cur[3] = {&s.u, &s.v, &s.w};
    const Real3* nw[3] = {&s.u_new, &s.v_new, &s.w_new};
    const Int3* mask[3] = {&s.mask_u, &s.mask_v, &s.mask_w};
    int closed = 0;
    for (int c = 0; c < 3; ++c) {
        int changed = 0;
        for_faces(s, c, [&](int i, int j, int k) {
            const float x = (*nw[c])(i, j, k);
            EXPECT_TRUE(std::isfinite(x));
            if ((*mask[c])(i, j, k) == 0) {
                ++closed;
                EXPECT_EQ(x, 0.0f) << c << " " << i << " " << j << " " << k;
            } else if (x != (*cur[c])(i, j, k)) {
                ++changed;
            }
        });
        EXPECT_GT(changed, 0) << c;
    }
    EXPECT_GT(closed, 10);
}

// A horizontally uniform flow over open ground with a horizontally uniform
// eddy viscosity changes only through the vertical terms (up to the rounding
// of the interpolation weights of unequal cells).
TEST(Momentum, UniformFlowStaysHorizontallyUniform) {
    // u, v and km vary only with k, so any horizontal difference in the result would come from the
    // horizontal terms.
    ModelState s = make_grid(5, 4, 6);
    finish_grid(s);
    for (int k = 2; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                s.u(i, j, k) = 1.0f + 0.3f * static_cast<float>(k);
                s.v(i, j, k) = -0.5f + 0.1f * static_cast<float>(k);
                s.km(i, j, k) = 0.2f * static_cast<float>(k);
            }
    // apply_masks is called after the fill, so the mask arrays match the grid the solvers see.
    s.fm_uface.fill(9.0f);
    s.fm_vface.fill(9.0f);
    test::apply_masks(s);
    s.run.dt = 1.3f;
    momentum_u(s);
    momentum_v(s);
    momentum_w(s);
    for (int k = 2; k <= s.nk - 2; ++k) {
        // Uniform advection of a uniform field: the advected field is the field.
        for_faces(s, 0, [&](int i, int j, int kk) {
            if (kk == k) { EXPECT_EQ(s.u_old(i, j, k), s.u(i, j, k)); }
        });
        const float u0 = s.u_new(2, 2, k);
        const float v0 = s.v_new(2, 2, k);
        // A nonzero result difference shows that the vertical solve changed the level.
        EXPECT_NE(u0, s.u(2, 2, k));  // the vertical diffusion acts
        for_faces(s, 0, [&](int i, int j, int kk) {
            if (kk == k) { EXPECT_NEAR(s.u_new(i, j, k), u0, 1e-6f) << i << " " << j << " " << k; }
        });
        for_faces(s, 1, [&](int i, int j, int kk) {
            if (kk == k) { EXPECT_NEAR(s.v_new(i, j, k), v0, 1e-6f) << i << " " << j << " " << k; }
        });
    }
    // Up to rounding in the weights of unequal cells.
    for_faces(s, 2, [&](int i, int j, int k) { EXPECT_NEAR(s.w_new(i, j, k), 0.0f, 1e-6f); });
}

// Raising u and v only on layer nk-1, the known top value, must raise the highest solved level
// through the right-side term of the last row.
TEST(Momentum, TopLayerValueEntersTheHighestComputedLevel) {
    ModelState a = building_state();
    a.run.dt = 0.5f;
    ModelState b = a;
    for (int j = 1; j <= b.nj; ++j)
        for (int i = 1; i <= b.ni; ++i) {
            b.u(i, j, b.nk - 1) += 1.0f;
            b.v(i, j, b.nk - 1) += 1.0f;
        }
    for (ModelState* s : {&a, &b}) {
        momentum_u(*s);
        momentum_v(*s);
    }
    const int top = a.nk - 2;
    EXPECT_GT(b.u_new(3, 3, top), a.u_new(3, 3, top));
    EXPECT_GT(b.v_new(3, 3, top), a.v_new(3, 3, top));
}

// The new levels are filled with random values. A face counts as moved when its current value now
// equals the earlier new one, and then its old value must equal the earlier current one. Every
// other face must keep its current value, and the moved faces must be exactly the computed ones.
TEST(Momentum, SwapMovesOnlyTheComputedFaces) {
    ModelState s = building_state();
    test::Random r(3);
    test::fill_random(s.u_new, r, 5.0f, 6.0f);
    test::fill_random(s.v_new, r, 5.0f, 6.0f);
    test::fill_random(s.w_new, r, 5.0f, 6.0f);
    const ModelState before = s;
    swap_velocity_levels(s);
    const Real3* cur[3] = {&s.u, &s.v, &s.w};
    const Real3* old[3] = {&s.u_old, &s.v_old, &s.w_old};
    const Real3* bcur[3] = {&before.u, &before.v, &before.w};
    const Real3* bnew[3] = {&before.u_new, &before.v_new, &before.w_new};
    for (int c = 0; c < 3; ++c) {
        int moved = 0, kept = 0;
        const Real3& a = *cur[c];
        for (int k = 1; k <= s.nk; ++k)
            for (int j = 1; j <= s.nj; ++j)
                for (int i = 1; i <= s.ni; ++i) {
                    if (a(i, j, k) == (*bnew[c])(i, j, k)) {
                        ++moved;
                        EXPECT_EQ((*old[c])(i, j, k), (*bcur[c])(i, j, k));
                    } else {
                        ++kept;
                        EXPECT_EQ(a(i, j, k), (*bcur[c])(i, j, k));
                    }
                }
        int faces = 0;
        for_faces(s, c, [&](int, int, int) { ++faces; });
        EXPECT_EQ(moved, faces) << c;
    }
}

// With u = 2 everywhere, the west and east fluxes cancel, so every advected face stays at 2.
TEST(Advection, UniformFieldAndGroundLayer) {
    ModelState s = make_grid(4, 4, 4);
    finish_grid(s);
    s.u.fill(2.0f);
    s.run.dt = 0.9f;
    advect_u_upwind(s);
    for_faces(s, 0, [&](int i, int j, int k) { EXPECT_EQ(s.u_old(i, j, k), 2.0f); });

    // The lowest level never reads the layer below the ground.
    random_flow(s, 11);
    advect_u_upwind(s);
    advect_v_upwind(s);
    const ModelState a = s;
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) {
            // Huge values on level 1 must leave the advected fields unchanged, because the bottom
            // flux at level 2 is zero.
            s.u(i, j, 1) = 1.0e6f;
            s.v(i, j, 1) = -1.0e6f;
        }
    advect_u_upwind(s);
    advect_v_upwind(s);
    for_faces(s, 0, [&](int i, int j, int k) { EXPECT_EQ(s.u_old(i, j, k), a.u_old(i, j, k)); });
    for_faces(s, 1, [&](int i, int j, int k) { EXPECT_EQ(s.v_old(i, j, k), a.v_old(i, j, k)); });
}

// One donor-cell value worked by hand: flow along x only, u rising toward east.
TEST(Advection, DonorCellValue) {
    ModelState s = make_grid(4, 4, 4);
    finish_grid(s);
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) s.u(i, j, k) = static_cast<float>(i);
    s.run.dt = 0.25f;
    advect_u_upwind(s);
    const int i = 3, j = 3, k = 3;
    // West side: U = 2.5, donor u(2) = 2; east side: U = 3.5, donor u(3) = 3.
    const double expect = 3.0 + 0.25 * (2.5 * 2.0 - 3.5 * 3.0) / s.cx(i - 1);
    EXPECT_NEAR(s.u_old(i, j, k), expect, 1e-5);
    // Negative transport takes the value on the higher side.
    for (int kk = 1; kk <= s.nk; ++kk)
        for (int jj = 1; jj <= s.nj; ++jj)
            for (int ii = 1; ii <= s.ni; ++ii) s.u(ii, jj, kk) = -static_cast<float>(ii);
    advect_u_upwind(s);
    // With u = -i, the west transport is -2.5 and takes u(3) = -3, and the east transport is -3.5
    // and takes u(4) = -4. That gives -3 + 0.25 * (7.5 - 14) / cx(2).
    const double expect_neg = -3.0 + 0.25 * (-2.5 * -3.0 - (-3.5) * -4.0) / s.cx(i - 1);
    EXPECT_NEAR(s.u_old(i, j, k), expect_neg, 1e-5);
}

}  // namespace
}  // namespace zephlo
