// Velocity components at the storage points of the other components.
#include "model/edges.h"

#include <gtest/gtest.h>

#include "closure_grid.h"

namespace zephlo {
namespace {

using test::make_state;
using test::xc;
using test::yc;
using test::zc;

using EdgeFn = float (*)(const ModelState&, int, int, int);

// Direction in which the case's field varies; it picks both the centre coordinate used to fill the
// field and the face coordinate the result must match.
enum class Axis { X, Y, Z };

// Lets one table drive every test: the member pointers `field` and `mask` are applied with `.*` to
// a fresh state, so each routine is checked against exactly the field it reads and the mask it
// applies.
struct EdgeCase {
    const char* name;
    EdgeFn fn;
    Real3 ModelState::*field;  // the component that is interpolated
    Int3 ModelState::*mask;    // mask of the face where the value is wanted
    Axis along;                // direction of the interpolation
};

// The `ut`, `vt` and `wt` entries repeat the `u`, `v` and `w` entries with the same mask and axis,
// so both sets of routines must behave alike.
const EdgeCase kCases[] = {
    {"u_at_xy_edge", u_at_xy_edge, &ModelState::u, &ModelState::mask_v, Axis::Y},
    {"u_at_xz_edge", u_at_xz_edge, &ModelState::u, &ModelState::mask_w, Axis::Z},
    {"v_at_xy_edge", v_at_xy_edge, &ModelState::v, &ModelState::mask_u, Axis::X},
    {"v_at_yz_edge", v_at_yz_edge, &ModelState::v, &ModelState::mask_w, Axis::Z},
    {"w_at_xz_edge", w_at_xz_edge, &ModelState::w, &ModelState::mask_u, Axis::X},
    {"w_at_yz_edge", w_at_yz_edge, &ModelState::w, &ModelState::mask_v, Axis::Y},
    {"ut_at_xy_edge", ut_at_xy_edge, &ModelState::ut, &ModelState::mask_v, Axis::Y},
    {"ut_at_xz_edge", ut_at_xz_edge, &ModelState::ut, &ModelState::mask_w, Axis::Z},
    {"vt_at_xy_edge", vt_at_xy_edge, &ModelState::vt, &ModelState::mask_u, Axis::X},
    {"vt_at_yz_edge", vt_at_yz_edge, &ModelState::vt, &ModelState::mask_w, Axis::Z},
    {"wt_at_xz_edge", wt_at_xz_edge, &ModelState::wt, &ModelState::mask_u, Axis::X},
    {"wt_at_yz_edge", wt_at_yz_edge, &ModelState::wt, &ModelState::mask_v, Axis::Y},
};

// Fills the case's field (and only it) with a + b * (centre coordinate along
// the interpolation axis), constant in the other two directions.
void fill_linear(ModelState& s, const EdgeCase& c, float a, float b) {
    // Only the case's field is overwritten; the other fields keep the values `make_state` gave
    // them.
    Real3& f = s.*c.field;
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                float pos = 0.0f;
                // The last index along the axis gets pos 0, so its value is `a`; the interior
                // checks below only go up to n - 2.
                if (c.along == Axis::X) pos = i < s.ni ? xc(s, i) : 0.0f;
                if (c.along == Axis::Y) pos = j < s.nj ? yc(s, j) : 0.0f;
                if (c.along == Axis::Z) pos = k < s.nk ? zc(s, k) : 0.0f;
                f(i, j, k) = a + b * pos;
            }
}

// A field that is linear in the centre coordinates, interpolated linearly between two centres,
// gives exactly the linear value at the face between them, so the face coordinate alone fixes the
// expectation.
float face_position(const ModelState& s, const EdgeCase& c, int i, int j, int k) {
    return c.along == Axis::X ? s.x(i) : (c.along == Axis::Y ? s.y(j) : s.z(k));
}

TEST(EdgeValues, LinearFieldIsReproducedOnTheNonEquidistantGrid) {
    for (const EdgeCase& c : kCases) {
        ModelState s = make_state();
        fill_linear(s, c, 1.5f, 0.25f);
        // Interior faces above the ground face.
        for (int k = 3; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    // Example: with a = 1.5 and b = 0.25, a face at 8.0 must give 3.5. From index
                    // 2 on the coordinates are non-negative, so `expected` is at least 1.5 and the
                    // relative tolerance stays positive.
                    const float expected = 1.5f + 0.25f * face_position(s, c, i, j, k);
                    EXPECT_NEAR(c.fn(s, i, j, k), expected, 2e-6f * expected)
                        << c.name << " at " << i << "," << j << "," << k;
                }
    }
}

TEST(EdgeValues, ClosedFaceGivesExactlyZeroAndOnlyItsFieldCounts) {
    for (const EdgeCase& c : kCases) {
        ModelState s = make_state();
        // Every velocity field non-zero, the case's own field large.
        for (Real3* f : {&s.u, &s.v, &s.w, &s.ut, &s.vt, &s.wt}) f->fill(3.0f);
        (s.*c.field).fill(-7.25f);
        // An interior point, so that the face at k + 1 is also inside the grid.
        const int i = 3, j = 3, k = 4;
        // A uniform field must come back unchanged whatever the interpolation weights are.
        EXPECT_NEAR(c.fn(s, i, j, k), -7.25f, 1e-5f) << c.name;
        (s.*c.mask)(i, j, k) = 0;
        // Only the case's own mask is closed, and the other fields still hold 3.0, so a zero here
        // shows that no other field enters the result.
        EXPECT_EQ(c.fn(s, i, j, k), 0.0f) << c.name;
        // The neighbouring faces stay open.
        EXPECT_NE(c.fn(s, i, j, k + 1), 0.0f) << c.name;
    }
}

// Along the interpolation axis, indices below 2 give the result at 2 and indices above n - 1 give
// the result at n - 1; along z only the upper end is checked.
TEST(EdgeValues, IndicesAreClampedToTheInnerFaces) {
    for (const EdgeCase& c : kCases) {
        ModelState s = make_state();
        fill_linear(s, c, 2.0f, 0.5f);
        const int i = 3, j = 3, k = 3;
        switch (c.along) {
        case Axis::X:
            EXPECT_EQ(c.fn(s, 1, j, k), c.fn(s, 2, j, k)) << c.name;
            EXPECT_EQ(c.fn(s, 0, j, k), c.fn(s, 2, j, k)) << c.name;
            EXPECT_EQ(c.fn(s, s.ni, j, k), c.fn(s, s.ni - 1, j, k)) << c.name;
            EXPECT_EQ(c.fn(s, s.ni + 4, j, k), c.fn(s, s.ni - 1, j, k)) << c.name;
            break;
        case Axis::Y:
            EXPECT_EQ(c.fn(s, i, 1, k), c.fn(s, i, 2, k)) << c.name;
            EXPECT_EQ(c.fn(s, i, s.nj, k), c.fn(s, i, s.nj - 1, k)) << c.name;
            EXPECT_EQ(c.fn(s, i, s.nj + 4, k), c.fn(s, i, s.nj - 1, k)) << c.name;
            break;
        case Axis::Z:
            EXPECT_EQ(c.fn(s, i, j, s.nk), c.fn(s, i, j, s.nk - 1)) << c.name;
            EXPECT_EQ(c.fn(s, i, j, s.nk + 3), c.fn(s, i, j, s.nk - 1)) << c.name;
            break;
        }
        // The mask of the clamped face is the one applied.
        if (c.along == Axis::Y) {
            (s.*c.mask)(i, 2, k) = 0;
            // The face at j = 2 is closed and j = 1 now gives 0, which shows that the mask is read
            // at the clamped index and not at the index passed in.
            EXPECT_EQ(c.fn(s, i, 1, k), 0.0f) << c.name;
        }
        if (c.along == Axis::X) {
            (s.*c.mask)(s.ni - 1, j, k) = 0;
            EXPECT_EQ(c.fn(s, s.ni, j, k), 0.0f) << c.name;
        }
    }
}

TEST(EdgeValues, GroundFaceGivesZeroAndUniformFieldKeepsItsValue) {
    ModelState s = make_state();
    s.u.fill(4.0f);
    s.v.fill(-2.0f);
    s.w.fill(0.5f);
    for (int j = 2; j <= s.nj - 2; ++j)
        for (int i = 2; i <= s.ni - 2; ++i) {
            // At the ground face k = 2, the z-direction edges (`xz` for `u`, `yz` for `v`) give 0,
            // while the `xy` edges keep the uniform value at k = 2 and the z-direction edges keep
            // it one layer up.
            EXPECT_EQ(u_at_xz_edge(s, i, j, 2), 0.0f);
            EXPECT_EQ(v_at_yz_edge(s, i, j, 2), 0.0f);
            EXPECT_FLOAT_EQ(u_at_xy_edge(s, i, j, 2), 4.0f);
            EXPECT_FLOAT_EQ(v_at_xy_edge(s, i, j, 2), -2.0f);
            EXPECT_FLOAT_EQ(w_at_xz_edge(s, i, j, 3), 0.5f);
            EXPECT_FLOAT_EQ(w_at_yz_edge(s, i, j, 3), 0.5f);
            EXPECT_FLOAT_EQ(u_at_xz_edge(s, i, j, 3), 4.0f);
        }
}

}  // namespace
}  // namespace zephlo
