/*
 * Runs lateral_velocity_bc on small grids filled with random flow and checks which faces it writes
 * and what they receive. The first test checks that boundary faces of the middle layers copy their
 * inner neighbour, and that corners copy the diagonal one. It also checks that a closed face
 * passes its zero outward and that the ground and top layers are left as they were. The second
 * test shows that a uniform interior ends up uniform across the whole width, boundary rows
 * included.
 */
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace zephlo {
namespace {

TEST(LateralBc, ZeroGradientCornersAndUntouchedLayers) {
    ModelState s = test::make_grid(5, 4, 4);
    s.level(2, 3) = 1;  // a building at the west boundary row
    test::finish_grid(s);
    test::random_flow(s, 5);
    // A full copy is taken before the call, so the untouched layers can be compared value for
    // value afterwards.
    const ModelState before = s;
    lateral_velocity_bc(s);
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    // The boundary condition is checked for u and v only on layers 2 to nk-2.
    for (int k = 2; k <= nk - 2; ++k) {
        // Each corner face takes the value of the interior face diagonally inward, here (2, 2).
        EXPECT_EQ(s.u(1, 1, k), s.u(2, 2, k));
        // u has faces up to i = ni but rows only up to nj-1, so its north-east corner is (ni,
        // nj-1); v mirrors this with (ni-1, nj).
        EXPECT_EQ(s.u(ni, nj - 1, k), s.u(ni - 1, nj - 2, k));
        EXPECT_EQ(s.v(ni - 1, nj, k), s.v(ni - 2, nj - 1, k));
        EXPECT_EQ(s.v(1, 1, k), s.v(2, 2, k));
        for (int j = 2; j <= nj - 2; ++j) EXPECT_EQ(s.u(1, j, k), s.u(2, j, k));
        for (int i = 2; i <= ni - 2; ++i) EXPECT_EQ(s.v(i, nj, k), s.v(i, nj - 1, k));
    }
    // For w, levels 1, 2, nk-1 and nk are excluded, so checks start at level 3.
    for (int k = 3; k <= nk - 2; ++k) {
        EXPECT_EQ(s.w(ni - 1, nj - 1, k), s.w(ni - 2, nj - 2, k));
        EXPECT_EQ(s.w(1, 3, k), s.w(2, 3, k));
    }
    // A closed face next to the boundary passes its 0 on.
    ASSERT_EQ(s.mask_u(2, 3, 2), 0);
    // The face at (2, 3, 2) is closed by the building, so the west boundary face beside it must
    // hold exactly 0.
    EXPECT_EQ(s.u(1, 3, 2), 0.0f);
    // Ground layer, top layer and the ground and top faces of w are untouched.
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i)
            for (int k : {1, nk - 1, nk}) {
                EXPECT_EQ(s.u(i, j, k), before.u(i, j, k));
                EXPECT_EQ(s.v(i, j, k), before.v(i, j, k));
            }
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i)
            for (int k : {1, 2, nk - 1, nk}) EXPECT_EQ(s.w(i, j, k), before.w(i, j, k));
}

// With uniform interior values, every zero-gradient copy reproduces the same number, so any face
// left unwritten would show up.
TEST(LateralBc, UniformInteriorBecomesUniformOverTheWholeWidth) {
    ModelState s = test::make_grid(4, 4, 4);
    test::finish_grid(s);
    test::random_flow(s, 8);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 1; ++j)
            for (int i = 2; i <= s.ni - 1; ++i) {
                s.u(i, j, k) = 1.5f;
                s.v(i, j, k) = -0.5f;
            }
    lateral_velocity_bc(s);
    for (int k = 2; k <= s.nk - 2; ++k) {
        // u is checked over i = 1..ni and j = 1..nj-1, and v over i = 1..ni-1 and j = 1..nj,
        // matching the extent of each staggered component.
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni; ++i) EXPECT_EQ(s.u(i, j, k), 1.5f);
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) EXPECT_EQ(s.v(i, j, k), -0.5f);
    }
}

}  // namespace
}  // namespace zephlo
