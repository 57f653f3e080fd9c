// Surface-layer coefficients of a flow step: ground, roofs, faces and walls.
#include "model/surface.h"

#include <cmath>

#include <gtest/gtest.h>

#include "closure_grid.h"
#include "flow_case.h"
#include "model/routines.h"

namespace zephlo {
namespace {

using test::make_state;
using test::set_roof;

// A transfer table that is linear in both inputs, so the lookup returns
// f_m = 10 + Ri_B + 0.5 ln(z/z0) and, for Ri_B < 0, f_h = (8 + 0.25 ln(z/z0)) / 1.35.
const float kLnz[] = {1.0f, 2.0f, 4.0f, 6.0f, 8.0f, 12.0f, 17.0f};

void fill_table(SurfaceTransferTable& t) {
    for (int r = 1; r <= 18; ++r) t.rib_axis[r] = -5.5f + 0.5f * static_cast<float>(r - 1);
    for (int m = 1; m <= 7; ++m) t.lnz_axis[m] = kLnz[m - 1];
    for (int r = 1; r <= 18; ++r)
        for (int m = 1; m <= 7; ++m) {
            t.fm[r][m] = 10.0f + t.rib_axis[r] + 0.5f * t.lnz_axis[m];
            t.fh[r][m] = 8.0f + 0.25f * t.lnz_axis[m];
        }
}

double expected_fm(double rib, double lnz) { return 10.0 + std::clamp(rib, -5.5, 3.0) + 0.5 * lnz; }

ModelState surface_state(float n2) {
    ModelState s = make_state(0.01f);
    fill_table(s.transfer);
    s.n2_run = n2;
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) s.z0(i, j) = 0.1f + 0.01f * static_cast<float>(i);
    s.z0u.fill(0.2f);
    s.z0v.fill(0.3f);
    return s;
}

TEST(SurfaceWallFriction, CalmCellsWithAndWithoutStratification) {
    struct Case {
        float n2;
        double rib;  // after the lookup's clamp
    };
    for (const Case c : {Case{0.0f, 0.0}, Case{1.0e-4f, 3.0}, Case{-1.0e-4f, -5.5}}) {
        ModelState s = surface_state(c.n2);
        surface_wall_friction(s);
        const int i = 3, j = 2;
        const double lnz = std::log((0.13 + 1.0) / 0.13);  // hz(2) = 1 m over z0 = 0.13 m
        const double fm = expected_fm(c.rib, lnz);
        EXPECT_NEAR(s.fm_ground(i, j), fm, 1e-4) << c.n2;
        const double fh = c.rib < 0.0 ? (8.0 + 0.25 * lnz) / 1.35 : fm / 1.35;
        EXPECT_NEAR(s.fh_ground(i, j), fh, 1e-4) << c.n2;
        EXPECT_EQ(s.ustar_ground(i, j), 0.001f) << c.n2;
        // Face between two open columns: the face roughness.
        EXPECT_NEAR(s.fm_uface(i, j), expected_fm(c.rib, std::log(1.2 / 0.2)), 1e-4) << c.n2;
        EXPECT_NEAR(s.fm_vface(i, j), expected_fm(c.rib, std::log(1.3 / 0.3)), 1e-4) << c.n2;
        // Over flat ground only the first layer has surfaces beside it; the floor 0.001 applies.
        EXPECT_EQ(s.ustar_wall_z(i, j, 2), 0.001f);
        EXPECT_EQ(s.ustar_wall_z(i, j, 3), 0.0f);
    }
}

TEST(SurfaceWallFriction, WindOverGroundAndRoofs) {
    ModelState s = surface_state(0.001f);
    s.u.fill(3.0f);
    s.v.fill(4.0f);
    set_roof(s, 3, 3, 4);
    s.z0(3, 3) = 5.0f;  // ignored under the building
    surface_wall_friction(s);

    // Open ground: local roughness, Ri_B = (z0 + z) z N^2 / |V|^2 with |V| = 5.
    const double z0 = 0.12, z = 1.0;
    const double fm = expected_fm((z0 + z) * z * 0.001 / 25.0, std::log((z0 + z) / z0));
    EXPECT_NEAR(s.fm_ground(2, 3), fm, 1e-4);
    EXPECT_NEAR(s.ustar_ground(2, 3), 5.0 / fm, 1e-5);
    EXPECT_NEAR(s.fh_ground(2, 3), fm / 1.35, 1e-4);

    // Roof (layer 4, 2 m over the roof): wall roughness 0.01 m.
    const double zr = 2.0, z0w = 0.01;
    const double fm_roof = expected_fm((z0w + zr) * zr * 0.001 / 25.0, std::log((z0w + zr) / z0w));
    EXPECT_NEAR(s.fm_ground(3, 3), fm_roof, 1e-4);
    // Faces between the building and its neighbours take the roof layer and z0w.
    EXPECT_NEAR(s.fm_uface(2, 3), fm_roof, 1e-4);  // west of the building
    EXPECT_NEAR(s.fm_uface(3, 3), fm_roof, 1e-4);  // east
    EXPECT_NEAR(s.fm_vface(3, 2), fm_roof, 1e-4);  // south
    EXPECT_NEAR(s.fm_vface(3, 3), fm_roof, 1e-4);  // north
    EXPECT_NEAR(s.fm_uface(4, 3), expected_fm((0.2 + z) * z * 0.001 / 25.0, std::log(1.2 / 0.2)), 1e-4);
}

TEST(SurfaceWallFriction, WallValuesBetweenBuildingsAndAtTheBoundary) {
    ModelState s = surface_state(0.0f);
    s.u.fill(3.0f);
    s.v.fill(4.0f);
    s.w.fill(0.0f);
    s.gx(1) = 0.05f;   // wall coefficients of the boundary column, as the set-up may leave them
    s.gx(7) = 0.05f;
    set_roof(s, 2, 3, 4);  // lower building west of column 3
    set_roof(s, 4, 3, 6);  // taller building east of column 3
    surface_wall_friction(s);

    // Free column (3, 3): x walls from its first free layer up to the taller roof.
    for (int k = 2; k <= 6; ++k) EXPECT_FLOAT_EQ(s.ustar_wall_x(3, 3, k), s.gx(3) * 4.0f) << k;
    EXPECT_EQ(s.ustar_wall_x(3, 3, 7), 0.0f);
    // Horizontal surfaces up to the highest roof, y walls only at the neighbours' ground level.
    for (int k = 2; k <= 6; ++k) EXPECT_FLOAT_EQ(s.ustar_wall_z(3, 3, k), s.gz(k) * 5.0f) << k;
    EXPECT_FLOAT_EQ(s.ustar_wall_y(3, 3, 2), s.gy(3) * 3.0f);
    EXPECT_EQ(s.ustar_wall_y(3, 3, 3), 0.0f);
    // The roof of the lower building is above both its neighbours' first layers: no x walls.
    EXPECT_EQ(s.ustar_wall_x(2, 3, 4), 0.0f);
    // Boundary column i = 1 sees only its eastern neighbour (roof index 4).
    for (int k = 2; k <= 4; ++k) EXPECT_FLOAT_EQ(s.ustar_wall_x(1, 3, k), 0.05f * 4.0f) << k;
    EXPECT_EQ(s.ustar_wall_x(1, 3, 5), 0.0f);
    // A boundary column beside open ground has x walls in its first layer only.
    EXPECT_FLOAT_EQ(s.ustar_wall_x(1, 2, 2), 0.05f * 4.0f);
    EXPECT_EQ(s.ustar_wall_x(1, 2, 3), 0.0f);
    // Calm wall: the floor.
    ModelState calm = surface_state(0.0f);
    set_roof(calm, 4, 3, 6);
    surface_wall_friction(calm);
    EXPECT_EQ(calm.ustar_wall_x(3, 3, 5), 0.001f);
}


// A building through the whole height of the grid (level nz, roof index nk)
// leaves its column and the faces beside it without a free layer. Their values
// are taken in the top layer: finite and positive, and the wall values of the
// neighbours end at the top layer.
TEST(SurfaceWallFriction, BuildingThroughTheWholeHeight) {
    ModelState s = surface_state(1.0e-4f);
    s.u.fill(3.0f);
    s.v.fill(4.0f);
    set_roof(s, 3, 3, s.nk);
    surface_wall_friction(s);
    for (const float f : {s.fm_ground(3, 3), s.fh_ground(3, 3), s.fm_uface(2, 3), s.fm_uface(3, 3),
                          s.fm_vface(3, 2), s.fm_vface(3, 3)}) {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(f, 0.0f);
    }
    EXPECT_GE(s.ustar_ground(3, 3), 0.001f);
    for (int k = 2; k <= s.nk - 1; ++k) EXPECT_FLOAT_EQ(s.ustar_wall_x(2, 3, k), s.gx(2) * 4.0f) << k;
    EXPECT_EQ(s.ustar_wall_x(2, 3, s.nk), 0.0f);
}

// The same in whole flow steps with both closures: every field stays finite.
TEST(SurfaceWallFriction, FlowRunWithABuildingThroughTheWholeHeight) {
    for (const char closure : {'e', 'k'}) {
        test::FlowLayout f;
        f.x = test::lines(0.0f, 5.0f, 6);
        f.y = test::lines(0.0f, 5.0f, 6);
        f.z = {0.0f, 2.0f, 5.0f, 9.0f, 14.0f};
        f.rows.assign(6, std::vector<int>(6, 0));
        f.rows[2][3] = 4;  // nz
        f.closure = closure;
        f.winku = 200.0f;
        test::FlowCase fc(f);
        ModelState s;
        test::set_up(s, fc);
        for (int n = 0; n < 10; ++n) test::flow_step(s);
        for (const Real3* a : {&s.u, &s.v, &s.w, &s.km, &s.kh, &s.e, &s.eps})
            for (int k = 1; k <= s.nk - 1; ++k)
                for (int j = 1; j <= s.nj - 1; ++j)
                    for (int i = 1; i <= s.ni - 1; ++i)
                        ASSERT_TRUE(std::isfinite((*a)(i, j, k))) << closure << ' ' << i << ' ' << j << ' ' << k;
    }
}

}  // namespace
}  // namespace zephlo
