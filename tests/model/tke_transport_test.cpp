#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "flow_fixture.h"
#include "model/tke_transport.h"

namespace zephlo {
namespace {

// Random E, eps, K_m (K_h = 1.35 K_m) and S^2, no stratification, and one
// friction velocity at every surface.
void fill_turbulence(ModelState& s, float ustar) {
    test::Random r(17);
    test::fill_random(s.e, r, 0.05f, 0.5f);
    test::fill_random(s.eps, r, 0.001f, 0.02f);
    test::fill_random(s.km, r, 0.1f, 1.0f);
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) s.kh(i, j, k) = 1.35f * s.km(i, j, k);
    test::fill_random(s.s2, r, 0.0f, 0.05f);
    s.n2.fill(0.0f);
    s.ustar_ground.fill(ustar);
    s.ustar_wall_x.fill(ustar);
    s.ustar_wall_y.fill(ustar);
    s.ustar_wall_z.fill(ustar);
}

// A state for the E and eps equations: a building column, E and eps above
// their floors, surface values at their floor.
ModelState tke_case(bool at_rest) {
    ModelState s = test::make_grid(5, 5, 5);
    s.level(4, 4) = 2;
    test::finish_grid(s);
    test::random_flow(s, 13);
    if (at_rest) {
        s.u.fill(0.0f);
        s.v.fill(0.0f);
        s.w.fill(0.0f);
    }
    fill_turbulence(s, 0.001f);
    s.fm_ground.fill(8.0f);
    s.fh_ground.fill(8.0f);
    s.run.dt = 0.6f;
    return s;
}

TEST(TkeTransport, SolidCellsEndAtTheFloorAndNothingIsNonFinite) {
    ModelState s = tke_case(false);
    epsilon_equation(s);
    tke_equation(s);
    for (int k = 2; k <= 3; ++k) {  // the building's solid layers
        EXPECT_EQ(s.eps(4, 4, k), 1.0e-8f) << k;
        EXPECT_EQ(s.e(4, 4, k), 1.0e-6f) << k;
    }
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                ASSERT_TRUE(std::isfinite(s.e(i, j, k)));
                ASSERT_TRUE(std::isfinite(s.eps(i, j, k)));
                if (i >= 2 && i <= s.ni - 2 && j >= 2 && j <= s.nj - 2 && k >= 2 && k <= s.nk - 2) {
                    EXPECT_GE(s.eps(i, j, k), 1.0e-8f);
                    EXPECT_GE(s.e(i, j, k), 1.0e-6f);
                }
            }
}

// At rest with no diffusion the equations reduce to their source terms.
TEST(TkeTransport, SourceTermsOfAFreeCell) {
    ModelState s = tke_case(true);
    s.kh.fill(0.0f);
    const ModelState before = s;
    epsilon_equation(s);
    tke_equation(s);
    const float dt = s.run.dt;
    for (int k = 2; k <= s.nk - 2; ++k) {
        const int i = 2, j = 3;
        const float e0 = before.e(i, j, k), ep0 = before.eps(i, j, k);
        const float prod = before.km(i, j, k) * before.s2(i, j, k);
        const float eps_expect = (ep0 + 1.44f * dt * (ep0 / e0) * prod) / (1.0f + 1.92f * dt * ep0 / e0);
        EXPECT_FLOAT_EQ(s.eps(i, j, k), eps_expect) << k;
        float e_expect = e0 + dt * (prod - s.eps(i, j, k));
        if (e_expect < 1.0e-6f) e_expect = 1.0e-6f;
        EXPECT_FLOAT_EQ(s.e(i, j, k), e_expect) << k;
    }
}

TEST(TkeTransport, ZeroTimeStepKeepsTheFields) {
    ModelState s = tke_case(false);
    s.run.dt = 0.0f;
    const ModelState before = s;
    epsilon_equation(s);
    tke_equation(s);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) {
                if (i == 4 && j == 4 && k <= 3) continue;  // solid: floors
                EXPECT_FLOAT_EQ(s.e(i, j, k), before.e(i, j, k)) << i << j << k;
                EXPECT_FLOAT_EQ(s.eps(i, j, k), before.eps(i, j, k)) << i << j << k;
            }
}

TEST(TkeTransport, OutflowBoundaryCopiesInflowBoundaryKeeps) {
    ModelState s = tke_case(false);
    // Wind toward +x everywhere at the west and east boundaries.
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 1; j <= s.nj; ++j) {
            s.u(2, j, k) = 1.0f;
            s.u(s.ni - 1, j, k) = 1.0f;
        }
    const ModelState before = s;
    epsilon_equation(s);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j) {
            EXPECT_EQ(s.eps(s.ni - 1, j, k), s.eps(s.ni - 2, j, k));
            EXPECT_EQ(s.eps(1, j, k), before.eps(1, j, k));
        }
}

// A closed west face takes the wall value in place of the western neighbour:
// the western neighbour's value then has no influence.
TEST(TkeTransport, WallValueReplacesTheNeighbourBehindAClosedFace) {
    ModelState a = tke_case(false);
    ModelState b = a;
    // Cell (5, 4, 2) has the building (4, 4) on its west side.
    ASSERT_EQ(a.mask_u(5, 4, 2), 0);
    b.eps(4, 4, 2) = 0.5f;
    epsilon_equation(a);
    epsilon_equation(b);
    EXPECT_EQ(a.eps(5, 4, 2) == b.eps(5, 4, 2), true);
    // Across an open face the neighbour counts.
    ModelState c = tke_case(false);
    ModelState d = c;
    d.eps(2, 2, 3) = 0.5f;
    epsilon_equation(c);
    epsilon_equation(d);
    EXPECT_NE(c.eps(3, 2, 3), d.eps(3, 2, 3));
}


// A passage of two layers through a building: its lower cell takes the floor
// value below (closed floor), its upper cell the ceiling value above (closed
// ceiling), each from the cell's own ustar_wall_z; the cell between them is
// its ordinary neighbour.
TEST(TkeTransport, PassageCellsUseTheFloorAndCeilingValues) {
    auto passage = [](float ustar_floor, float ustar_ceiling) {
        ModelState s = test::make_grid(5, 5, 6);
        s.level(4, 4) = 4;  // solid layers 2..5, roof index 6
        test::finish_grid(s);
        for (int k = 3; k <= 4; ++k) {
            s.mask_u(4, 4, k) = s.mask_u(5, 4, k) = 1;
            s.mask_v(4, 4, k) = s.mask_v(4, 5, k) = 1;
        }
        s.mask_w(4, 4, 4) = 1;
        test::random_flow(s, 13);
        for (int k = 3; k <= 4; ++k) s.u(4, 4, k) = s.u(5, 4, k) = 1.5f;
        fill_turbulence(s, 0.1f);
        s.ustar_wall_z(4, 4, 3) = ustar_floor;
        s.ustar_wall_z(4, 4, 4) = ustar_ceiling;
        s.fm_ground.fill(8.0f);
        s.fh_ground.fill(8.0f);
        s.run.dt = 0.6f;
        ModelState e = s;
        epsilon_equation(s);
        tke_equation(e);
        return std::pair<ModelState, ModelState>(std::move(s), std::move(e));
    };
    const auto [eps0, e0] = passage(0.1f, 0.1f);
    const auto [eps_floor, e_floor] = passage(0.4f, 0.1f);
    const auto [eps_ceiling, e_ceiling] = passage(0.1f, 0.4f);
    // A larger floor u* raises the lower cell more than the upper one; the
    // ceiling u* the upper cell more than the lower one.
    EXPECT_GT(eps_floor.eps(4, 4, 3) - eps0.eps(4, 4, 3), eps_floor.eps(4, 4, 4) - eps0.eps(4, 4, 4));
    EXPECT_GT(eps_ceiling.eps(4, 4, 4) - eps0.eps(4, 4, 4), eps_ceiling.eps(4, 4, 3) - eps0.eps(4, 4, 3));
    EXPECT_GT(e_floor.e(4, 4, 3) - e0.e(4, 4, 3), e_floor.e(4, 4, 4) - e0.e(4, 4, 4));
    EXPECT_GT(e_ceiling.e(4, 4, 4) - e0.e(4, 4, 4), e_ceiling.e(4, 4, 3) - e0.e(4, 4, 3));
    // The solid layers of the column end at the floors.
    for (int k : {2, 5}) {
        EXPECT_EQ(eps0.eps(4, 4, k), 1.0e-8f);
        EXPECT_EQ(e0.e(4, 4, k), 1.0e-6f);
    }
}

}  // namespace
}  // namespace zephlo
