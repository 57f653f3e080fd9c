// Eddy viscosity at the edges of the momentum cells: interpolated K_m between
// open neighbours, wall, ground and roof laws at closed ones.
#include "model/edge_viscosity.h"

#include <cmath>

#include <gtest/gtest.h>

#include "closure_grid.h"

namespace zephlo {
namespace {

using test::make_state;
using test::set_roof;
using test::xc;
using test::yc;
using test::zc;

using ExchangeFn = void (*)(const ModelState&, int, int, int, float&, float&);

// Position of the lower and upper side of the cell (i, j, k) of each routine.
struct Point {
    float x, y, z;
};
struct ExchangeCase {
    const char* name;
    ExchangeFn fn;
    Point (*lo)(const ModelState&, int, int, int);
    Point (*hi)(const ModelState&, int, int, int);
};

const ExchangeCase kCases[] = {
    {"v_vertical_exchange", v_vertical_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{xc(s, i), s.y(j), s.z(k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{xc(s, i), s.y(j), s.z(k + 1)}; }},
    {"u_vertical_exchange", u_vertical_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), yc(s, j), s.z(k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), yc(s, j), s.z(k + 1)}; }},
    {"w_lateral_exchange", w_lateral_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{xc(s, i), s.y(j), s.z(k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{xc(s, i), s.y(j + 1), s.z(k)}; }},
    {"w_west_east_exchange", w_west_east_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), yc(s, j), s.z(k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i + 1), yc(s, j), s.z(k)}; }},
    {"u_south_north_exchange", u_south_north_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), s.y(j), zc(s, k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), s.y(j + 1), zc(s, k)}; }},
    {"v_west_east_exchange", v_west_east_exchange,
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i), s.y(j), zc(s, k)}; },
     [](const ModelState& s, int i, int j, int k) { return Point{s.x(i + 1), s.y(j), zc(s, k)}; }},
};

float linear_km(const Point& p) { return 0.5f + 0.01f * p.x + 0.02f * p.y + 0.03f * p.z; }

TEST(EdgeViscosity, OpenSidesInterpolateKmBilinearly) {
    ModelState s = make_state();
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) s.km(i, j, k) = linear_km({xc(s, i), yc(s, j), zc(s, k)});
    for (const ExchangeCase& c : kCases)
        for (int k = 3; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    float lo = -1.0f, hi = -1.0f;
                    c.fn(s, i, j, k, lo, hi);
                    EXPECT_NEAR(lo, linear_km(c.lo(s, i, j, k)), 2e-6f) << c.name << " " << i << j << k;
                    EXPECT_NEAR(hi, linear_km(c.hi(s, i, j, k)), 2e-6f) << c.name << " " << i << j << k;
                }
}

TEST(EdgeViscosity, UniformKmIsKeptAndClosedSidesAtRestGiveZero) {
    ModelState s = make_state();
    s.km.fill(0.37f);
    set_roof(s, 3, 3, 5);  // a building: every routine meets closed sides beside it
    for (const ExchangeCase& c : kCases) {
        float lo = 0.0f, hi = 0.0f;
        c.fn(s, 5, 5, 3, lo, hi);  // away from the building
        EXPECT_FLOAT_EQ(lo, 0.37f) << c.name;
        EXPECT_FLOAT_EQ(hi, 0.37f) << c.name;
    }
    // Wind at rest: every wall-law side is 0.
    int walls = 0;
    for (const ExchangeCase& c : kCases)
        for (int k = 3; k <= 4; ++k)
            for (int j = 2; j <= 4; ++j)
                for (int i = 2; i <= 4; ++i) {
                    float lo = 1.0f, hi = 1.0f;
                    c.fn(s, i, j, k, lo, hi);
                    for (float side : {lo, hi}) {
                        if (std::fabs(side - 0.37f) < 1e-6f) continue;
                        EXPECT_EQ(side, 0.0f) << c.name << " " << i << j << k;
                        ++walls;
                    }
                }
    EXPECT_GT(walls, 0);
}

TEST(EdgeViscosity, WallLawsAtClosedSides) {
    ModelState s = make_state();
    s.km.fill(0.2f);
    s.u.fill(3.0f);
    s.v.fill(4.0f);  // so the speed parallel to horizontal surfaces is 5
    s.fm_uface.fill(7.0f);
    s.fm_vface.fill(6.0f);
    float lo = 0.0f, hi = 0.0f;

    // Flat ground, first layer: the ground law with f_m of the face, not fz(2).
    u_vertical_exchange(s, 3, 3, 2, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * s.hz(2) / 49.0f);
    EXPECT_NE(lo, 5.0f * s.fz(2));
    v_vertical_exchange(s, 3, 3, 2, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * s.hz(2) / 36.0f);

    // Step down to the north: south column (3, 2) with roof index 4, north
    // column (3, 3) open ground. At k = 4 the face below is closed but 4 is not
    // R of the north column: the wall factor applies.
    ModelState t = s;
    set_roof(t, 3, 2, 4);
    t.fm_vface(3, 2) = 6.0f;
    v_vertical_exchange(t, 3, 3, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * t.fz(4));
    // The north column the higher one: the roof law with f_m of the face.
    ModelState n = s;
    set_roof(n, 3, 3, 4);
    n.fm_vface(3, 2) = 2.5f;
    v_vertical_exchange(n, 3, 3, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * n.hz(4) / (2.5f * 2.5f));
    // u cells likewise with the west and east columns.
    ModelState w = s;
    set_roof(w, 2, 3, 4);  // west column higher
    u_vertical_exchange(w, 3, 3, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * w.fz(4));
    ModelState e = s;
    set_roof(e, 3, 3, 4);  // east column (own column of u(3, 3, k)) higher
    e.fm_uface(2, 3) = 2.0f;
    u_vertical_exchange(e, 3, 3, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5.0f * e.hz(4) / 4.0f);

    // Ceiling of a passage above the cell: the upper side takes the wall factor.
    ModelState p = s;
    p.mask_u(3, 3, 4) = 0;
    p.mask_v(3, 3, 4) = 0;
    u_vertical_exchange(p, 3, 3, 3, lo, hi);
    EXPECT_FLOAT_EQ(hi, 5.0f * p.fz(3));
    EXPECT_FLOAT_EQ(lo, 0.2f);
    v_vertical_exchange(p, 3, 3, 3, lo, hi);
    EXPECT_FLOAT_EQ(hi, 5.0f * p.fz(3));

    // Lateral walls: the wall factor of the cell's own index, both sides.
    ModelState b = s;
    b.w.fill(0.0f);
    set_roof(b, 2, 3, 5);  // building west of column 3 and south-west of (3, 4)
    u_south_north_exchange(b, 2, 4, 3, lo, hi);  // u face west of (2, 4): building to the south
    EXPECT_FLOAT_EQ(lo, 3.0f * b.fy(4));
    v_west_east_exchange(b, 3, 3, 3, lo, hi);  // v south face of (3, 3): building to the west
    EXPECT_FLOAT_EQ(lo, 4.0f * b.fx(3));
    EXPECT_FLOAT_EQ(hi, 0.2f);
    b.w.fill(1.0f);
    w_west_east_exchange(b, 3, 3, 4, lo, hi);  // w cell beside the building, above the ground
    const float vyz = v_at_yz_edge(b, 3, 3, 4);
    EXPECT_FLOAT_EQ(lo, std::sqrt(1.0f + vyz * vyz) * b.fx(3));
    EXPECT_FLOAT_EQ(hi, 0.2f);
    w_lateral_exchange(b, 2, 4, 4, lo, hi);  // w cell north of the building
    const float uxz = u_at_xz_edge(b, 2, 4, 4);
    EXPECT_FLOAT_EQ(lo, std::sqrt(1.0f + uxz * uxz) * b.fy(4));
    EXPECT_FLOAT_EQ(hi, 0.2f);
}

}  // namespace
}  // namespace zephlo
