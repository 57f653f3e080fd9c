// Mixing-length closure.
#include <cmath>

#include <gtest/gtest.h>

#include "closure_grid.h"
#include "model/routines.h"

namespace zephlo {
namespace {

using test::make_state;
using test::set_roof;
using test::zc;

// Builds a closure test state with interior wall distance equal to the cell-centre height, so l
// depends only on the height above ground. The 0.05 given to make_state reappears as the roughness
// in the roof expectation below. km and kh are preset to -1 so that any cell the model does not
// write stays recognisable.
ModelState closure_state(float n2) {
    ModelState s = make_state(0.05f);
    s.n2_run = n2;
    s.z0.fill(0.2f);
    for (int k = 2; k <= s.nk - 1; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) s.wall_dist(i, j, k) = zc(s, k);
    s.km.fill(-1.0f);
    s.kh.fill(-1.0f);
    return s;
}

// Mixing length of a cell with wall distance d over roughness z0.
double mixing_length(double z0, double d, double lambda) { return 0.4 * (z0 + d) / (1.0 + 0.4 * d / lambda); }

// With N² = 0 and no flow, every free cell falls to km = 0.001 and kh = 1.35 * km. Building cells
// get 1.0e-4 and 1.35e-4.
TEST(MixingLength, RestGivesTheMinimumAndBuildingsTheSolidValue) {
    ModelState s = closure_state(0.0f);
    set_roof(s, 3, 3, 4);
    // The building cells have zero wall distance.
    for (int k = 2; k <= 3; ++k) s.wall_dist(3, 3, k) = 0.0f;
    mixing_length_model(s);
    for (int k = 2; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                const bool solid = i == 3 && j == 3 && k < 4;
                if (solid) {
                    EXPECT_EQ(s.km(i, j, k), 1.0e-4f) << i << j << k;
                    EXPECT_FLOAT_EQ(s.kh(i, j, k), 1.35e-4f) << i << j << k;
                } else {
                    EXPECT_EQ(s.km(i, j, k), 0.001f) << i << j << k;
                    EXPECT_FLOAT_EQ(s.kh(i, j, k), 0.00135f) << i << j << k;
                }
            }
    // Layer 1 is never written.
    EXPECT_EQ(s.km(3, 3, 1), -1.0f);
}

TEST(MixingLength, UnstableRestIsPositiveEverywhere) {
    const float n2 = -4.0e-4f;
    // Here lambda is 100, and km = l² * sqrt(-N²) = l² * 0.02 even though there is no shear.
    ModelState s = closure_state(n2);
    mixing_length_model(s);
    for (int k = 2; k <= s.nk - 2; ++k) {
        const double l = mixing_length(0.2, zc(s, k), 100.0);
        // The tolerance grows with l², so it stays relative as l increases with height.
        EXPECT_NEAR(s.km(3, 3, k), l * l * std::sqrt(4.0e-4), 1e-6 + 1e-5 * l * l) << k;
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) EXPECT_GT(s.km(i, j, k), 0.0f);
    }
    // Top layer copied from the one below.
    EXPECT_EQ(s.km(3, 3, s.nk - 1), s.km(3, 3, s.nk - 2));
    EXPECT_EQ(s.kh(3, 3, s.nk - 1), s.kh(3, 3, s.nk - 2));
}

TEST(MixingLength, UniformWindShearsOnlyTheFirstFreeCell) {
    const float u0 = 4.0f;
    // Checks both a neutral and a stable case. The expectations use lambda 30 for the neutral case
    // and 12.5 for the stable one.
    for (float n2 : {0.0f, 1.0e-4f}) {
        ModelState s = closure_state(n2);
        s.u.fill(u0);
        set_roof(s, 4, 4, 4);
        s.wall_dist(4, 4, 4) = 2.0f;
        mixing_length_model(s);
        const double lambda = n2 > 0.0f ? 12.5 : 30.0;
        // Open ground, first free cell: S = u0/dz(2), nothing else.
        const double sxz = u0 / s.dz(2);
        const double l = mixing_length(0.2, zc(s, 2), lambda);
        EXPECT_NEAR(s.km(2, 2, 2), l * l * std::sqrt(sxz * sxz - n2), 1e-5 * l * l * sxz) << n2;
        EXPECT_FLOAT_EQ(s.kh(2, 2, 2), 1.35f * s.km(2, 2, 2));
        // Above it the wind is uniform: S^2 = 0.
        EXPECT_EQ(s.km(2, 2, 3), 0.001f) << n2;
        // On the roof of column (4, 4) the mixing length starts from the wall roughness.
        const double lr = mixing_length(0.05, 2.0, lambda);
        const double sr = u0 / s.dz(4);
        EXPECT_NEAR(s.km(4, 4, 4), lr * lr * std::sqrt(sr * sr - n2), 1e-5 * lr * lr * sr) << n2;
        // The cell under the roof is solid, so it holds the solid value.
        EXPECT_EQ(s.km(4, 4, 3), 1.0e-4f);
        // Lateral boundary cells copy their inner neighbours.
        for (int k = 2; k <= s.nk - 1; ++k) {
            for (int i = 2; i <= s.ni - 2; ++i) {
                EXPECT_EQ(s.km(i, 1, k), s.km(i, 2, k));
                EXPECT_EQ(s.kh(i, s.nj - 1, k), s.kh(i, s.nj - 2, k));
            }
            for (int j = 1; j <= s.nj - 1; ++j) {
                EXPECT_EQ(s.km(1, j, k), s.km(2, j, k));
                EXPECT_EQ(s.kh(s.ni - 1, j, k), s.kh(s.ni - 2, j, k));
            }
        }
    }
}

}  // namespace
}  // namespace zephlo
