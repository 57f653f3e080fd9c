// Smolarkiewicz advection: the donor-cell step, the antidiffusive velocities,
// boundaries and the accuracy gained by the corrective passes.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace zephlo
