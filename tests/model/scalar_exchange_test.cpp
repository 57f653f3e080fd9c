// Exchange coefficients on the six faces of a scalar cell.
#include "model/scalar_exchange.h"

#include <cmath>

#include <gtest/gtest.h>

#include "closure_grid.h"

namespace zephlo {
namespace {

using test::make_state;
using test::set_roof;

// The six face values in the order scalar_face_exchange fills them: west, east, south, north,
// bottom, top.
struct Faces {
    float w, e, s, n, b, t;
};

// Collects the six output arguments of one call into a Faces value, so cases can compare them face
// by face.
Faces exchange(const ModelState& st, int i, int j, int k, int no_walls) {
    Faces f{};
    scalar_face_exchange(st, i, j, k, f.w, f.e, f.s, f.n, f.b, f.t, no_walls);
    return f;
}

// K_h interpolated to each face of (i, j, k), closed or not.
Faces interpolated(const ModelState& s, int i, int j, int k) {
    // Each side's kh is weighted by the h of the opposite side and the sum divided by c; with
    // equal kh on both sides the result is that value times (h_lo + h_hi) / c.
    auto lin = [](float h_lo, float k_hi, float h_hi, float k_lo, float c) { return (h_lo * k_hi + h_hi * k_lo) / c; };
    return {lin(s.hx(i - 1), s.kh(i, j, k), s.hx(i), s.kh(i - 1, j, k), s.cx(i - 1)),
            lin(s.hx(i), s.kh(i + 1, j, k), s.hx(i + 1), s.kh(i, j, k), s.cx(i)),
            lin(s.hy(j - 1), s.kh(i, j, k), s.hy(j), s.kh(i, j - 1, k), s.cy(j - 1)),
            lin(s.hy(j), s.kh(i, j + 1, k), s.hy(j + 1), s.kh(i, j, k), s.cy(j)),
            lin(s.hz(k - 1), s.kh(i, j, k), s.hz(k), s.kh(i, j, k - 1), s.cz(k - 1)),
            lin(s.hz(k), s.kh(i, j, k + 1), s.hz(k + 1), s.kh(i, j, k), s.cz(k))};
}

// A state with K_h varying from cell to cell and a wind at every face.
ModelState windy_state() {
    // kh = 0.1 i + 0.03 j + 0.5 k differs between all neighbours, for example 1.89 at (3, 3, 3)
    // and 1.99 at (4, 3, 3), so a face taking the wrong neighbour would show; the ground values
    // make the ground-law divisor 5 × 8 = 40.
    ModelState s = make_state();
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) s.kh(i, j, k) = 0.1f * i + 0.03f * j + 0.5f * k;
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                s.u(i, j, k) = 1.0f + 0.2f * i;
                s.v(i, j, k) = -0.5f + 0.1f * j;
                s.w(i, j, k) = 0.05f * k;
            }
    s.fm_ground.fill(8.0f);
    s.fh_ground.fill(5.0f);
    return s;
}

TEST(ScalarFaceExchange, EdgeCases) {
    const ModelState open = windy_state();
    ModelState west = windy_state();  // building west of (3, 3), ground below layer 2
    set_roof(west, 2, 3, 5);
    ModelState east = windy_state();  // the same mirrored
    set_roof(east, 4, 3, 5);
    ModelState boxed = windy_state();  // cell (3, 3, 3) enclosed on five sides, open to the north
    set_roof(boxed, 2, 3, 5);
    set_roof(boxed, 4, 3, 5);
    set_roof(boxed, 3, 2, 5);
    boxed.mask_w(3, 3, 3) = 0;  // floor above the column's roof index: ground law
    boxed.mask_w(3, 3, 4) = 0;  // ceiling

    const int i = 3, j = 3;
    // Averages the two faces of cell (i, j, k) in each direction, giving the velocity components
    // the closed-face formulas use.
    auto means = [&](const ModelState& s, int k) {
        struct { float u, v, w; } m{0.5f * (s.u(i, j, k) + s.u(i + 1, j, k)), 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k)),
                                    0.5f * (s.w(i, j, k) + s.w(i, j, k + 1))};
        return m;
    };
    const auto mw = means(west, 2);
    // A closed x face takes fx times the speed of the two components along that face, v and w.
    const float wall_x = west.fx(i) * std::sqrt(mw.v * mw.v + mw.w * mw.w);
    // A closed floor at the ground takes hz times the horizontal speed divided by fh_ground ×
    // fm_ground.
    const float ground = west.hz(2) * std::sqrt(mw.u * mw.u + mw.v * mw.v) / (5.0f * 8.0f);
    const Faces iw = interpolated(west, i, j, 2);
    const auto mb = means(boxed, 3);
    const float ceiling = boxed.fz(3) * std::sqrt(mb.u * mb.u + mb.v * mb.v);

    struct Case {
        const char* what;
        const ModelState* s;
        int k, no_walls;
        Faces expected;
    };
    // An open cell gets the interpolation on every face whether or not walls are asked for.
    const Faces io = interpolated(open, i, j, 3);
    // With no_walls set every closed face gives 0; without it, closed faces get the wall, ground
    // or ceiling formula, and open faces keep the interpolation either way.
    const Case cases[] = {
        {"open cell, walls asked", &open, 3, 0, io},
        {"open cell, no walls", &open, 3, 1, io},
        {"wall west, ground below", &west, 2, 0, {wall_x, iw.e, iw.s, iw.n, ground, iw.t}},
        {"wall west, no walls", &west, 2, 1, {0.0f, iw.e, iw.s, iw.n, 0.0f, iw.t}},
        {"wall east, ground below", &east, 2, 0, {iw.w, wall_x, iw.s, iw.n, ground, iw.t}},
        {"five closed faces, no walls", &boxed, 3, 1, {0, 0, 0, interpolated(boxed, i, j, 3).n, 0, 0}},
        {"five closed faces, walls", &boxed, 3, 0,
         {boxed.fx(i) * std::sqrt(mb.v * mb.v + mb.w * mb.w), boxed.fx(i) * std::sqrt(mb.v * mb.v + mb.w * mb.w),
          boxed.fy(j) * std::sqrt(mb.u * mb.u + mb.w * mb.w), interpolated(boxed, i, j, 3).n,
          boxed.hz(3) * std::sqrt(mb.u * mb.u + mb.v * mb.v) / 40.0f, ceiling}},
    };
    for (const Case& c : cases) {
        const Faces f = exchange(*c.s, i, j, c.k, c.no_walls);
        EXPECT_FLOAT_EQ(f.w, c.expected.w) << c.what;
        EXPECT_FLOAT_EQ(f.e, c.expected.e) << c.what;
        EXPECT_FLOAT_EQ(f.s, c.expected.s) << c.what;
        EXPECT_FLOAT_EQ(f.n, c.expected.n) << c.what;
        EXPECT_FLOAT_EQ(f.b, c.expected.b) << c.what;
        EXPECT_FLOAT_EQ(f.t, c.expected.t) << c.what;
    }
    // In a free cell inside a building column (a passage) the closed floor takes
    // the wall factor, not the ground law.
    ModelState passage = windy_state();
    set_roof(passage, i, j, 5);
    passage.mask_w(i, j, 4) = 1;
    passage.mask_w(i, j, 3) = 0;
    const auto mp = means(passage, 3);
    // The passage floor takes fz(3) times the horizontal speed, the same form as the ceiling, not
    // the division by 40.
    EXPECT_FLOAT_EQ(exchange(passage, i, j, 3, 0).b, passage.fz(3) * std::sqrt(mp.u * mp.u + mp.v * mp.v));
}

TEST(ScalarFaceExchange, EqualNeighboursGiveTheirValueOnEveryFace) {
    ModelState s = make_state();
    s.kh.fill(0.8f);
    // A constant kh must come back unchanged on each face of every cell looped over, with k
    // starting at 3 and each index stopping two short of its top.
    for (int k = 3; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) {
                const Faces f = exchange(s, i, j, k, 0);
                for (float v : {f.w, f.e, f.s, f.n, f.b, f.t}) EXPECT_FLOAT_EQ(v, 0.8f) << i << j << k;
            }
}

}  // namespace
}  // namespace zephlo
