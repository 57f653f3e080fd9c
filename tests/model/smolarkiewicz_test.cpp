// Smolarkiewicz advection: the donor-cell step, the antidiffusive velocities,
// boundaries and the accuracy gained by the corrective passes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "dispersion_grid.h"
#include "model/smolarkiewicz.h"

namespace zephlo {
namespace {

// A row of cells along x (one row, one layer computed) with wind u along x.
ModelState x_row(int cells, float dx, float u) {
    ModelState s = test::make_uniform_box(cells, 1, 2, dx);
    for (int k = 2; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni; ++i) s.u(i, j, k) = u * static_cast<float>(s.mask_u(i, j, k));
    return s;
}

// One advection step of the computed cells: c_work -> c1 -> c_work.
void advance(ModelState& s, float dt, int nik) {
    advect_smolarkiewicz(s, dt, nik);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) s.c_work(i, j, k) = s.c1(i, j, k);
}

TEST(Smolarkiewicz, UpstreamStepInOneDimension) {
    ModelState s = x_row(8, 2.0f, 1.0f);
    const float dt = 1.0f;  // Courant number 0.5
    for (int i = 2; i <= s.ni - 2; ++i) s.c_work(i, 2, 2) = static_cast<float>(i * i);
    advect_smolarkiewicz(s, dt, 0);
    for (int i = 2; i <= s.ni - 2; ++i) {
        const float upwind = i == 2 ? 0.0f : s.c_work(i - 1, 2, 2);  // inflow carries nothing
        const float expected = s.c_work(i, 2, 2) + dt / 2.0f * (1.0f * upwind - 1.0f * s.c_work(i, 2, 2));
        EXPECT_FLOAT_EQ(s.c1(i, 2, 2), expected) << i;
    }
}

TEST(Smolarkiewicz, OneCorrectiveStepGivesThePublishedAntidiffusiveVelocity) {
    ModelState s = x_row(10, 2.0f, 1.5f);
    const float dt = 0.5f, dx = 2.0f, u = 1.5f;
    const float eps = 1.0e-15f;
    for (int i = 2; i <= s.ni - 2; ++i) s.c_work(i, 2, 2) = 1.0f + 0.3f * std::sin(static_cast<float>(i));
    advect_smolarkiewicz(s, dt, 0);
    std::vector<float> c1(s.ni + 1, 0.0f);
    for (int i = 2; i <= s.ni - 2; ++i) c1[i] = s.c1(i, 2, 2);
    c1[1] = c1[2];  // boundary copies
    c1[s.ni - 1] = c1[s.ni - 2];
    advect_smolarkiewicz(s, dt, 1);
    for (int i = 2; i <= s.ni - 1; ++i) {
        const float expected = (std::fabs(u) * dx - dt * u * u) * (c1[i] - c1[i - 1]) / ((c1[i] + c1[i - 1] + eps) * dx);
        EXPECT_NEAR(s.ua(i, 2, 2), expected, 1e-6f) << i;
    }
    EXPECT_EQ(s.ua(3, 1, 2), 0.0f);  // rows outside the computed cells stay 0
}

TEST(Smolarkiewicz, ConstantAndZeroFieldsAreNotCorrected) {
    ModelState s = x_row(12, 1.0f, 1.0f);
    for (int i = 2; i <= s.ni - 2; ++i) s.c_work(i, 2, 2) = 3.0f;
    advect_smolarkiewicz(s, 0.5f, 2);
    // The corrections reach at most one cell further per pass from the inflow
    // edge, where the donor-cell step made the only gradient.
    for (int i = 5; i <= s.ni - 2; ++i) EXPECT_EQ(s.c1(i, 2, 2), 3.0f) << i;
    for (int i = 6; i <= s.ni - 1; ++i) EXPECT_EQ(s.ua(i, 2, 2), 0.0f) << i;

    ModelState z = test::make_uniform_box(5, 4, 4, 1.0f);
    z.u.fill(0.7f);
    z.v.fill(-0.4f);
    z.w.fill(0.2f);
    advect_smolarkiewicz(z, 0.3f, 2);
    for (const Real3* a : {&z.c1, &z.ua, &z.va, &z.wa})
        for (int k = 1; k <= z.nk; ++k)
            for (int j = 1; j <= z.nj; ++j)
                for (int i = 1; i <= z.ni; ++i) ASSERT_EQ((*a)(i, j, k), 0.0f);
}

TEST(Smolarkiewicz, MassChangesOnlyByTheOutflow) {
    // 3-D wind blowing out through the east, north and top faces. The donor-cell
    // step loses exactly the outflow; the corrective passes keep the field
    // positive and carry nothing across the top face.
    for (int nik : {0, 1, 2}) {
        ModelState s = test::make_uniform_box(6, 5, 4, 1.0f);
        const int ni = s.ni, nj = s.nj, nk = s.nk;
        for (int k = 2; k <= nk - 1; ++k)
            for (int j = 1; j <= nj - 1; ++j)
                for (int i = 1; i <= ni; ++i) s.u(i, j, k) = 0.6f;
        for (int k = 2; k <= nk - 1; ++k)
            for (int j = 1; j <= nj; ++j)
                for (int i = 1; i <= ni - 1; ++i) s.v(i, j, k) = 0.3f;
        for (int k = 3; k <= nk - 1; ++k)
            for (int j = 1; j <= nj - 1; ++j)
                for (int i = 1; i <= ni - 1; ++i) s.w(i, j, k) = 0.1f;
        double before = 0.0, outflow = 0.0;
        const float dt = 0.4f;
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 2; j <= nj - 2; ++j)
                for (int i = 2; i <= ni - 2; ++i) {
                    const float c = 1.0f + 0.1f * static_cast<float>((i * 7 + j * 3 + k) % 5);
                    s.c_work(i, j, k) = c;
                    before += c;
                    if (i == ni - 2) outflow += dt * 0.6 * c;
                    if (j == nj - 2) outflow += dt * 0.3 * c;
                    if (k == nk - 2) outflow += dt * 0.1 * c;
                }
        advect_smolarkiewicz(s, dt, nik);
        double after = 0.0, min_c = 1.0;
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 2; j <= nj - 2; ++j)
                for (int i = 2; i <= ni - 2; ++i) {
                    after += s.c1(i, j, k);
                    min_c = std::fmin(min_c, s.c1(i, j, k));
                }
        if (nik == 0) { EXPECT_NEAR(after, before - outflow, 1e-5 * before); }
        EXPECT_GE(min_c, 0.0) << "nik " << nik;
        // Nothing is written above the highest computed layer.
        EXPECT_EQ(s.c1(3, 3, nk - 1), 0.0f);
        EXPECT_EQ(s.wa(3, 3, nk - 1), 0.0f);
    }
}

TEST(Smolarkiewicz, CorrectivePassesReduceTheNumericalDiffusion) {
    const int cells = 80;
    const float u = 1.0f, dx = 1.0f, dt = 0.5f;
    const int steps = 60;  // 30 cells downstream
    double error[3];
    for (int nik = 0; nik <= 2; ++nik) {
        ModelState s = x_row(cells, dx, u);
        auto centre = [&](int i) { return s.x(i) + s.hx(i); };
        const float x0 = centre(20);
        for (int i = 2; i <= s.ni - 2; ++i) {
            const float d = (centre(i) - x0) / 4.0f;
            s.c_work(i, 2, 2) = std::exp(-0.5f * d * d);
        }
        for (int n = 0; n < steps; ++n) advance(s, dt, nik);
        double e2 = 0.0;
        for (int i = 2; i <= s.ni - 2; ++i) {
            const double d = (centre(i) - x0 - u * dt * steps) / 4.0;
            const double diff = s.c_work(i, 2, 2) - std::exp(-0.5 * d * d);
            e2 += diff * diff;
        }
        error[nik] = std::sqrt(e2);
    }
    EXPECT_LT(error[1], 0.5 * error[0]);
    EXPECT_LT(error[2], error[1]);
}

// The outflow Courant number of cell (i, j, k) under s.ua, s.va and s.wa, as
// the bound counts it (the ground face of layer 2 carries nothing).
float outflow_courant(const ModelState& s, int i, int j, int k, float dt) {
    auto out = [](float v) { return v > 0.0f ? v : 0.0f; };
    const float wb = k == 2 ? 0.0f : s.wa(i, j, k);
    return dt / s.dx(i) * (out(s.ua(i + 1, j, k)) + out(-s.ua(i, j, k))) +
           dt / s.dy(j) * (out(s.va(i, j + 1, k)) + out(-s.va(i, j, k))) +
           dt / s.dz(k) * (out(s.wa(i, j, k + 1)) + out(-wb));
}

// The bound acts on a cell whose antidiffusive velocities take more than it
// holds, on the faces that leave it and by one factor, down to at most what
// it holds; a cell that gives exactly what it holds, the faces that enter a
// cell and the ground face are left alone.
TEST(Smolarkiewicz, TheBoundActsOnlyWhereACellGivesMoreThanItHolds) {
    ModelState s = test::make_uniform_box(5, 4, 4, 2.0f);
    const float dt = 1.0f;  // a velocity of 1 m/s is a Courant number of 0.5
    // Cell (3, 3, 3) gives 0.6 + 0.45 + 0.0000001 through its east, south and
    // top faces and takes in through its west face.
    s.ua(4, 3, 3) = 1.2f;
    s.va(3, 3, 3) = -0.9f;
    s.wa(3, 3, 4) = 2.0e-7f;
    s.ua(3, 3, 3) = 1.9f;  // enters it, leaves cell (2, 3, 3): 0.95
    // Cell (4, 4, 3) gives exactly what it holds.
    s.ua(5, 4, 3) = 1.0f;
    s.va(4, 5, 3) = 1.0f;
    // Cell (3, 3, 2) would give 1.9 through the ground face, which carries
    // nothing, and 0.95 through its east face.
    s.wa(3, 3, 2) = -3.8f;
    s.ua(4, 3, 2) = 1.9f;
    // Cell (2, 2, 2) gives 1 + 2^-23 of what it holds through its east face:
    // the smallest excess there is.
    s.ua(3, 2, 2) = std::nextafter(2.0f, 3.0f);
    const ModelState before = s;
    ASSERT_GT(outflow_courant(s, 3, 3, 3, dt), kMaxOutflowCourant);
    ASSERT_EQ(outflow_courant(s, 4, 4, 3, dt), kMaxOutflowCourant);

    EXPECT_EQ(bound_corrective_outflow(s, dt), 2);
    const float f = s.ua(4, 3, 3) / before.ua(4, 3, 3);
    EXPECT_LT(f, 1.0f);
    EXPECT_FLOAT_EQ(s.va(3, 3, 3), before.va(3, 3, 3) * f);
    EXPECT_FLOAT_EQ(s.wa(3, 3, 4), before.wa(3, 3, 4) * f);
    for (const auto& [i, j, k] : {std::array<int, 3>{3, 3, 3}, {2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "cell (" << i << ", " << j << ", " << k << ")");
        EXPECT_LE(outflow_courant(s, i, j, k, dt), kMaxOutflowCourant);
        EXPECT_GT(outflow_courant(s, i, j, k, dt), kMaxOutflowCourant - 1.0e-6f);
    }
    EXPECT_LT(s.ua(3, 2, 2), before.ua(3, 2, 2));
    // Everything else keeps its bits.
    for (const auto& [a, b] : {std::pair{&s.ua, &before.ua}, {&s.va, &before.va}, {&s.wa, &before.wa}})
        for (int k = 1; k <= s.nk; ++k)
            for (int j = 1; j <= s.nj; ++j)
                for (int i = 1; i <= s.ni; ++i) {
                    const bool scaled = (a == &s.ua && ((i == 4 && j == 3 && k == 3) || (i == 3 && j == 2 && k == 2))) ||
                                        (a == &s.va && i == 3 && j == 3 && k == 3) ||
                                        (a == &s.wa && i == 3 && j == 3 && k == 4);
                    if (!scaled) {
                        ASSERT_EQ((*a)(i, j, k), (*b)(i, j, k)) << i << ", " << j << ", " << k;
                    }
                }
}

// On cells of equal size a smooth field needs no bound: the result keeps its
// bits, whether the bounds are checked or not.
TEST(Smolarkiewicz, ASmoothFieldOnEqualCellsIsNotBounded) {
    for (int nik : {1, 2}) {
        ModelState s = test::make_uniform_box(8, 6, 5, 2.0f);
        s.u.fill(1.1f);
        s.v.fill(-0.6f);
        s.w.fill(0.15f);
        for (int k = 2; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) {
                    const float d = static_cast<float>((i - 5) * (i - 5) + (j - 4) * (j - 4) + (k - 3) * (k - 3));
                    s.c_work(i, j, k) = 1.0e-6f * std::exp(-0.3f * d);
                }
        ModelState plain = s;
        advect_smolarkiewicz(s, 0.4f, nik);
        advect_smolarkiewicz(plain, 0.4f, nik, false);
        EXPECT_EQ(s.c_bounds, 0);
        for (int k = 2; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int i = 2; i <= s.ni - 2; ++i) ASSERT_EQ(s.c1(i, j, k), plain.c1(i, j, k)) << nik;
    }
}

// A cell that the diffusion has left below zero beside one just above it:
// their face value is near zero, and the antidiffusive velocity there is five
// times the wind, which takes far more out of the cell than it holds and
// pulls its neighbour deep below zero. Bounded, no antidiffusive velocity is
// more than 1.25 times the wind, no cell gives more than it holds, the
// neighbour stays above zero, and the substance moved is the same.
TEST(Smolarkiewicz, ACellBelowZeroGivesAtMostWhatItHolds) {
    const float dt = 1.0f, u = 1.0f;  // Courant number 0.5
    auto row = [&] {
        ModelState s = x_row(8, 2.0f, u);
        // After the donor-cell step: 0.1, 0.2, -0.1, 0.11, 0.62, 0.62.
        const float c[] = {0.2f, 0.2f, 0.2f, -0.4f, 0.62f, 0.62f, 0.62f};
        for (int i = 2; i <= s.ni - 2; ++i) s.c_work(i, 2, 2) = c[i - 2];
        return s;
    };
    ModelState bounded = row(), plain = row();
    advect_smolarkiewicz(plain, dt, 1, false);
    advect_smolarkiewicz(bounded, dt, 1);
    // The faults of the plain scheme.
    EXPECT_LT(plain.c1(6, 2, 2), -0.3f);
    EXPECT_GT(plain.ua(6, 2, 2), 5.0f * u);
    EXPECT_GT(outflow_courant(plain, 5, 2, 2, dt), 2.0f);

    EXPECT_GT(bounded.c_bounds, 0);
    EXPECT_GE(bounded.c1(6, 2, 2), 0.0f);
    double sum_plain = 0.0, sum_bounded = 0.0;
    for (int i = 2; i <= bounded.ni - 2; ++i) {
        SCOPED_TRACE(i);
        sum_plain += plain.c1(i, 2, 2);
        sum_bounded += bounded.c1(i, 2, 2);
        if (i != 5) {
            EXPECT_GE(bounded.c1(i, 2, 2), 0.0f);
        }
        EXPECT_LE(std::fabs(bounded.ua(i, 2, 2)), kMaxAntidiffusiveRatio * u);
        EXPECT_LE(outflow_courant(bounded, i, 2, 2, dt), kMaxOutflowCourant);
        // The bounds only lessen a velocity and keep its sign.
        EXPECT_LE(std::fabs(bounded.ua(i, 2, 2)), std::fabs(plain.ua(i, 2, 2)));
        EXPECT_EQ(std::signbit(bounded.ua(i, 2, 2)), std::signbit(plain.ua(i, 2, 2)));
    }
    EXPECT_NEAR(sum_bounded, sum_plain, 1.0e-6);
}

}  // namespace
}  // namespace zephlo
