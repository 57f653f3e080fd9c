#include "model/obstacles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "model/routines.h"
#include "temp_dir.h"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

// A state of nx x ny cells and nz layers with the given grid line spacings
// (model grid, boundary cells included) and all levels 0.
ModelState make_state(int nx, int ny, int nz, const std::vector<float>& dxs, const std::vector<float>& dys,
                      const std::vector<float>& dzs) {
    ModelState s;
    s.nx = nx;
    s.ny = ny;
    s.nz = nz;
    s.ni = nx + 3;
    s.nj = ny + 3;
    s.nk = nz + 2;
    s.allocate();
    s.x(1) = -dxs[0];
    for (int i = 2; i <= s.ni; ++i) s.x(i) = s.x(i - 1) + dxs[(i - 2) % dxs.size()];
    s.y(1) = -dys[0];
    for (int j = 2; j <= s.nj; ++j) s.y(j) = s.y(j - 1) + dys[(j - 2) % dys.size()];
    s.z(1) = 0.0f;
    s.z(2) = 0.0f;
    for (int k = 3; k <= s.nk; ++k) s.z(k) = s.z(k - 1) + dzs[(k - 3) % dzs.size()];
    s.z0w = 0.05f;
    return s;
}

// Sets the level of configuration cell (i, j) (model cell (i+1, j+1)).
void building(ModelState& s, int i, int j, int level) { s.level(i + 1, j + 1) = level; }

class Obstacles : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream((dir_ / name).string(), std::ios::binary) << text;
    }
    std::string config() const { return (dir_ / "abc.inp").string(); }
    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(Obstacles, OpenGroundClosesOnlyLayerOneAndTheGround) {
    ModelState s = make_state(4, 3, 3, {5.0f}, {4.0f}, {2.0f, 3.0f});
    s.run.files.configuration = config();
    build_obstacle_masks(s);
    EXPECT_EQ(s.max_roof, 2);
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                const bool cell = i <= s.ni - 1 && j <= s.nj - 1;
                ASSERT_EQ(s.mask_u(i, j, k), (k == 1 && j <= s.nj - 1) ? 0 : 1) << i << j << k;
                ASSERT_EQ(s.mask_v(i, j, k), (k == 1 && i <= s.ni - 1) ? 0 : 1) << i << j << k;
                ASSERT_EQ(s.mask_w(i, j, k), (k == 2 && cell) ? 0 : 1) << i << j << k;
                if (k == 1 && cell) { ASSERT_EQ(s.level(i, j), 2); }
            }
    grid_metrics(s);
    wall_distance(s);
    for (int j = 2; j <= s.nj - 2; ++j)
        for (int i = 2; i <= s.ni - 2; ++i) {
            EXPECT_EQ(s.wall_dist(i, j, 1), 0.0f);
            for (int k = 2; k <= s.nk - 1; ++k) EXPECT_FLOAT_EQ(s.wall_dist(i, j, k), s.z(k) + s.hz(k)) << k;
        }
}

TEST_F(Obstacles, LevelOneBuildingIsSolidInLayerTwo) {
    ModelState s = make_state(4, 3, 3, {5.0f}, {4.0f}, {2.0f});
    s.run.files.configuration = config();
    building(s, 2, 2, 1);
    build_obstacle_masks(s);
    EXPECT_EQ(s.level(3, 3), 3);
    EXPECT_EQ(s.max_roof, 3);
    EXPECT_EQ(s.mask_u(3, 3, 2), 0);
    EXPECT_EQ(s.mask_u(4, 3, 2), 0);
    EXPECT_EQ(s.mask_v(3, 3, 2), 0);
    EXPECT_EQ(s.mask_v(3, 4, 2), 0);
    EXPECT_EQ(s.mask_w(3, 3, 3), 0);  // the roof
    EXPECT_EQ(s.mask_w(3, 3, 4), 1);
    EXPECT_EQ(s.mask_u(3, 3, 3), 1);
    EXPECT_EQ(s.mask_u(5, 3, 2), 1);
    EXPECT_EQ(s.mask_v(3, 5, 2), 1);
    EXPECT_EQ(s.mask_w(4, 3, 3), 1);
}

TEST_F(Obstacles, PassagesOpenFacesThroughBuildings) {
    ModelState s = make_state(7, 5, 4, {5.0f}, {4.0f}, {2.0f});
    s.run.files.configuration = config();
    for (int i = 3; i <= 5; ++i) building(s, i, 2, 2);  // a block along x
    for (int j = 3; j <= 5; ++j) building(s, 7, j, 3);  // a block along y
    write("abc.003",  // a later file counts without the earlier ones
          "Durchstroemung   \n"
          "x 3 5 2 2 1 1\n"
          "z 1 7 1 5 1 4\n"  // another letter: ignored
          "Y 7 7 3 5 1 2  trailing text\n"
          "\n");
    write("abc.005", "durchstroemung\nx 1 7 1 5 1 4\n");  // wrong first line: ignored
    build_obstacle_masks(s);

    // "x 3 5 2 2 1 1": u faces 4..7 in model row 3, layer 2, both end faces.
    for (int i = 4; i <= 7; ++i) EXPECT_EQ(s.mask_u(i, 3, 2), 1) << i;
    // The layer above stays solid (the ignored record and file would open it).
    for (int i = 4; i <= 7; ++i) EXPECT_EQ(s.mask_u(i, 3, 3), 0) << i;
    for (int i = 4; i <= 6; ++i) {
        EXPECT_EQ(s.mask_v(i, 3, 2), 0);  // one row wide: no v faces between rows
        EXPECT_EQ(s.mask_v(i, 4, 2), 0);
        EXPECT_EQ(s.mask_w(i, 3, 3), 0);  // one layer: no w faces between layers
        EXPECT_EQ(s.level(i, 3), 4);      // roofs unchanged
    }
    EXPECT_EQ(s.mask_w(4, 3, 4), 0);

    // "Y 7 7 3 5 1 2": model column 8, rows 4..6, layers 2..3.
    for (int k = 2; k <= 3; ++k)
        for (int j = 4; j <= 7; ++j) EXPECT_EQ(s.mask_v(8, j, k), 1) << j << " " << k;
    for (int j = 4; j <= 6; ++j) {
        EXPECT_EQ(s.mask_w(8, j, 3), 1);  // between the layers
        EXPECT_EQ(s.mask_w(8, j, 4), 0);  // layer 4 stays solid
        EXPECT_EQ(s.mask_u(8, j, 2), 0);  // side faces stay closed
        EXPECT_EQ(s.mask_u(9, j, 2), 0);
    }
    for (int j = 4; j <= 7; ++j) EXPECT_EQ(s.mask_v(8, j, 4), 0) << j;
    EXPECT_EQ(s.mask_w(8, 4, 2), 0);  // the ground
}

TEST_F(Obstacles, PassageOutsideTheGridIsRejected) {
    ModelState s = make_state(7, 5, 4, {5.0f}, {4.0f}, {2.0f});
    s.run.files.configuration = config();
    for (const char* record : {"x 3 8 2 2 1 1", "y 0 1 2 2 1 1", "X 1 1 2 6 1 1", "x 1 1 1 1 1 5", "y 1 2 1 1"}) {
        write("abc.001", std::string("Durchstroemung\nx 1 1 1 1 1 1\n") + record + "\n");
        try {
            apply_passage_file(s, passage_file_name(config(), 1));
            ADD_FAILURE() << record;
        } catch (const FileError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("abc.001"), std::string::npos) << m;
            EXPECT_NE(m.find("line 3"), std::string::npos) << m;
        }
    }
}

TEST(GridMetrics, WidthsWeightsAndWallCoefficients) {
    ModelState s = make_state(3, 2, 3, {4.0f, 6.0f}, {2.0f}, {1.0f, 3.0f});
    s.z0w = 0.1f;
    grid_metrics(s);
    // x lines -4, 0, 6, 10, 16, 20, 26: widths 4 6 4 6 4 6.
    EXPECT_EQ(s.dx(2), 6.0f);
    EXPECT_EQ(s.hx(2), 3.0f);
    EXPECT_EQ(s.cx(2), 5.0f);
    EXPECT_EQ(s.ax(2), 0.6f);
    EXPECT_EQ(s.bx(3), 0.4f);
    EXPECT_EQ(s.ax(1), 0.4f);
    EXPECT_EQ(s.bx(2), 0.6f);
    EXPECT_FLOAT_EQ(s.gx(2), 0.4f / std::log(3.1f / 0.1f));
    EXPECT_FLOAT_EQ(s.fx(2), s.gx(2) * s.gx(2) * 3.0f);
    // The layer below the ground has no thickness.
    EXPECT_EQ(s.dz(1), 0.0f);
    EXPECT_EQ(s.hz(1), 0.0f);
    EXPECT_EQ(s.cz(1), s.hz(2));
    EXPECT_EQ(s.az(1), 0.0f);
    EXPECT_EQ(s.bz(2), 1.0f);
    EXPECT_EQ(s.dz(3), 3.0f);
    EXPECT_FLOAT_EQ(s.gz(2), 0.4f / std::log(0.6f / 0.1f));
}

TEST(FaceRoughness, InterpolatesToTheFaces) {
    ModelState s = make_state(3, 2, 2, {4.0f, 6.0f}, {2.0f, 8.0f}, {1.0f});
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) s.z0(i, j) = 0.01f * i + 0.1f * j;
    grid_metrics(s);
    face_roughness(s);
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 2; i <= s.ni - 1; ++i) {
            const float w = s.hx(i - 1), e = s.hx(i);
            EXPECT_NEAR(s.z0u(i - 1, j), (e * s.z0(i - 1, j) + w * s.z0(i, j)) / (w + e), 1e-6f);
        }
    for (int j = 2; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) {
            const float so = s.hy(j - 1), no = s.hy(j);
            EXPECT_NEAR(s.z0v(i, j - 1), (no * s.z0(i, j - 1) + so * s.z0(i, j)) / (so + no), 1e-6f);
        }
}

// Nearest-surface distance by brute force over every building column: the
// height above the own roof or ground, the horizontal distance to a column
// reaching the cell's layer, else the slanted distance to its roof edge.
float brute_force_distance(const ModelState& s, int i, int j, int k) {
    const int roof = s.level(i, j);
    if (k < roof) return 0.0f;
    const float xc = s.x(i) + s.hx(i), yc = s.y(j) + s.hy(j), zc = s.z(k) + s.hz(k);
    float d = zc - s.z(roof);
    for (int b = 1; b <= s.nj - 1; ++b)
        for (int a = 1; a <= s.ni - 1; ++a) {
            const int r = s.level(a, b);
            if ((a == i && b == j) || r <= 2) continue;
            const float hx = a > i ? s.x(a) - xc : (a < i ? xc - s.x(a + 1) : 0.0f);
            const float hy = b > j ? s.y(b) - yc : (b < j ? yc - s.y(b + 1) : 0.0f);
            const float h = std::sqrt(hx * hx + hy * hy);
            const float dz = zc - s.z(r);
            const float c = r >= k ? h : std::sqrt(h * h + dz * dz);
            if (c < d) d = c;
        }
    return d;
}

TEST(WallDistance, EqualsTheNearestSurfaceOnRandomConfigurations) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> width(1.0f, 9.0f), thick(0.5f, 6.0f), chance(0.0f, 1.0f);
    int compared = 0;
    for (int trial = 0; trial < 150; ++trial) {
        const int nx = 2 + static_cast<int>(rng() % 14), ny = 2 + static_cast<int>(rng() % 14);
        const int nz = 2 + static_cast<int>(rng() % 8);
        std::vector<float> dxs(nx + 2), dys(ny + 2), dzs(nz);
        for (float& v : dxs) v = width(rng);
        for (float& v : dys) v = width(rng);
        for (float& v : dzs) v = thick(rng);
        ModelState s = make_state(nx, ny, nz, dxs, dys, dzs);
        const float density = chance(rng) * 0.4f;
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i)
                s.level(i, j) = chance(rng) < density ? 1 + static_cast<int>(rng() % nz) : 0;
        s.run.files.configuration = "no-such-folder/abc.inp";
        build_obstacle_masks(s);
        grid_metrics(s);
        wall_distance(s);
        for (int k = 1; k <= s.nk - 1; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    const float expected = k == 1 ? 0.0f : brute_force_distance(s, i, j, k);
                    ASSERT_FLOAT_EQ(s.wall_dist(i, j, k), expected)
                        << "trial " << trial << " cell " << i << "," << j << "," << k;
                    ++compared;
                }
    }
    EXPECT_GT(compared, 10000);
}

TEST(WallDistance, BesideAndAboveNeighbouringRoofs) {
    // Uniform 10 m cells and 4 m layers; a building of level 2 (roof at 8 m)
    // 5 m east of the centre of the cell column looked at.
    ModelState s = make_state(7, 3, 5, {10.0f}, {10.0f}, {4.0f});
    s.run.files.configuration = "no-such-folder/abc.inp";
    building(s, 5, 2, 2);
    build_obstacle_masks(s);
    grid_metrics(s);
    wall_distance(s);
    // Column (5, 3) is open; its east neighbour (6, 3) has its roof at w index 4.
    EXPECT_FLOAT_EQ(s.wall_dist(5, 3, 2), 2.0f);                      // the ground is nearest
    EXPECT_FLOAT_EQ(s.wall_dist(5, 3, 3), 5.0f);                      // beside the wall
    EXPECT_FLOAT_EQ(s.wall_dist(5, 3, 4), 5.0f);                      // first layer above the roof: horizontal
    EXPECT_FLOAT_EQ(s.wall_dist(5, 3, 5), std::sqrt(25.0f + 36.0f));  // higher up: slanted to the roof edge
    EXPECT_EQ(s.wall_dist(6, 3, 2), 0.0f);
    EXPECT_EQ(s.wall_dist(6, 3, 3), 0.0f);
    EXPECT_FLOAT_EQ(s.wall_dist(6, 3, 4), 2.0f);  // on the own roof
}

}  // namespace
}  // namespace zephlo
