/*
 * Tests the pressure projection: pressure_coefficients sets the per-cell coefficients, the
 * relaxation factor and the divergence criterion, then pressure_sor corrects a predicted field
 * until its largest divergence falls below the criterion. Small grids come from make_grid and
 * finish_grid, some with building columns, and predicted() copies a random flow into the new-level
 * arrays that the correction starts from. The tests cover several things. Closed faces and
 * building pressure are kept. Net lateral outflow is balanced. The criterion is halved only on
 * early success. Sweep direction follows the corner top-layer wind. The literal namespace spells
 * out every step, and the last test requires pressure_sor to match it bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "flow_fixture.h"
#include "model/pressure.h"
#include "model/tridiag.h"

namespace zephlo {
namespace {

using test::finish_grid;
using test::make_grid;

// A predicted field after the swap: current and new level equal.
void predicted(ModelState& s, uint32_t seed) {
    test::random_flow(s, seed);
    // The correction subtracts the pressure gradient from the new-level velocities, so these
    // copies are the field the projection starts from.
    s.u_new = s.u;
    s.v_new = s.v;
    s.w_new = s.w;
}

ModelState building_case(uint32_t seed) {
    // Three building columns of levels 3, 3 and 2 form an L-shaped block in the middle of the
    // grid, so some cells take no part in the sweep.
    ModelState s = make_grid(7, 6, 6);
    s.level(4, 4) = 3;
    s.level(5, 4) = 3;
    s.level(4, 5) = 2;
    finish_grid(s);
    s.run.uv0 = 3.0f;
    s.run.dt = 0.8f;
    pressure_coefficients(s);
    predicted(s, seed);
    return s;
}

// Net outflow through the four lateral sides (east + north - west - south).
double net_outflow(const ModelState& s) {
    // Summed in double so the balance check is not limited by float rounding over many faces.
    double q = 0.0;
    for (int k = 2; k <= s.nk - 2; ++k) {
        for (int j = 2; j <= s.nj - 2; ++j) {
            const double a = s.dz(k) * s.dy(j);
            // Interior cells run from 2 to ni-2, so their outer u faces are 2 on the west and ni-1
            // on the east. A mask of 0 drops closed faces.
            q += (s.u(s.ni - 1, j, k) * s.mask_u(s.ni - 1, j, k) - s.u(2, j, k) * s.mask_u(2, j, k)) * a;
        }
        for (int i = 2; i <= s.ni - 2; ++i) {
            const double a = s.dz(k) * s.dx(i);
            q += (s.v(i, s.nj - 1, k) * s.mask_v(i, s.nj - 1, k) - s.v(i, 2, k) * s.mask_v(i, 2, k)) * a;
        }
    }
    return q;
}

TEST(Pressure, CoefficientsRelaxationFactorAndCriterion) {
    // Uniform 10 m cells and three 100 m layers above the ground.
    ModelState s = make_grid(4, 4, 3);
    for (int i = 1; i <= s.ni; ++i) s.x(i) = 10.0f * static_cast<float>(i);
    for (int j = 1; j <= s.nj; ++j) s.y(j) = 10.0f * static_cast<float>(j);
    s.z(3) = 100.0f;
    s.z(4) = 200.0f;
    s.z(5) = 300.0f;
    finish_grid(s);
    s.run.uv0 = 5.0f;
    pressure_coefficients(s);
    EXPECT_FLOAT_EQ(s.sor_omega, 1.9f);
    EXPECT_FLOAT_EQ(s.div_criterion, 0.05f);  // 0.1 * 5 m/s / 10 m
    // The centre coefficient is minus the sum of the others (ground face closed).
    const int i = 3, j = 3, k = 3;
    // The lateral neighbour coefficients enter divided by the cell width, as in the literal
    // sweep's right-hand side. The vertical ones enter as they are.
    const float sum = (s.pres_ax(i - 1, j, k) + s.pres_ax(i, j, k)) / s.dx(i) +
                      (s.pres_ay(i, j - 1, k) + s.pres_ay(i, j, k)) / s.dy(j) + s.pres_ab(i, j, k) +
                      s.pres_at(i, j, k);
    EXPECT_FLOAT_EQ(s.pres_ac(i, j, k), -sum);
    // Layer 2 sits on the ground, so its bottom coefficient is zero.
    EXPECT_EQ(s.pres_ab(i, j, 2), 0.0f);
}

// The relaxation factor over the range of h/H: flat domains of wide cells
// give small factors, and the factor of a2 in the denominator decides them.
TEST(Pressure, RelaxationFactorForLargeCellsOverShallowDomains) {
    // Each case gives the cell widths, the domain top and the expected relaxation factor.
    struct Case { float dx, dy, top, omega; };
    const Case cases[] = {
        {10.0f, 10.0f, 300.0f, 1.9f},   // a = 0.052
        {20.0f, 40.0f, 100.0f, 1.7f},   // h = 25.3 m, a = 0.40
        {30.0f, 30.0f, 40.0f, 1.2f},    // a = 1.18
        {100.0f, 100.0f, 50.0f, 1.0f},  // a = 3.14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        ModelState s = make_grid(4, 4, 3);
        for (int i = 1; i <= s.ni; ++i) s.x(i) = c.dx * static_cast<float>(i);
        for (int j = 1; j <= s.nj; ++j) s.y(j) = c.dy * static_cast<float>(j);
        // Three equal layers reach the top.
        s.z(3) = c.top / 3.0f;
        s.z(4) = 2.0f * c.top / 3.0f;
        s.z(5) = c.top;
        finish_grid(s);
        s.run.uv0 = 5.0f;
        pressure_coefficients(s);
        EXPECT_FLOAT_EQ(s.sor_omega, c.omega);
    }
}

TEST(Pressure, BelowTheCriterionAtEntryNothingChanges) {
    ModelState s = building_case(1);
    // A zero field has zero divergence, below any positive criterion, so pressure_sor returns
    // before its first sweep. It still halves the criterion.
    s.u.fill(0.0f);
    s.v.fill(0.0f);
    s.w.fill(0.0f);
    s.u_new = s.u;
    s.v_new = s.v;
    s.w_new = s.w;
    s.p.fill(2.5f);
    const float c = s.div_criterion;
    pressure_sor(s);
    EXPECT_EQ(s.sor_sweeps, 0);
    EXPECT_EQ(s.div_criterion, 0.5f * c);
    EXPECT_EQ(s.max_div, 0.0f);
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) ASSERT_EQ(s.p(i, j, k), 2.5f);
}

TEST(Pressure, ProjectionBalancesOutflowKeepsClosedFacesAndBuildingPressure) {
    for (uint32_t seed : {2u, 5u, 9u}) {
        ModelState s = building_case(seed);
        // Pressure inside the building columns (all lateral faces closed).
        s.p(4, 4, 3) = 7.0f;
        s.p(5, 4, 4) = -3.0f;
        // A tight criterion forces several sweeps but is expected within the 50-sweep limit.
        s.div_criterion = 1.0e-4f;
        pressure_sor(s);
        EXPECT_GT(s.sor_sweeps, 0);
        EXPECT_LE(s.sor_sweeps, 50);
        EXPECT_EQ(s.p(4, 4, 3), 7.0f);
        EXPECT_EQ(s.p(5, 4, 4), -3.0f);
        // Absolute flux through the west faces, used to scale the tolerance of the balance.
        double scale = 0.0;
        for (int k = 2; k <= s.nk - 2; ++k)
            for (int j = 2; j <= s.nj - 2; ++j) scale += std::fabs(s.u(2, j, k)) * s.dz(k) * s.dy(j);
        EXPECT_NEAR(net_outflow(s), 0.0, 1e-5 * scale) << seed;
        for (int k = 1; k <= s.nk; ++k)
            for (int j = 1; j <= s.nj; ++j)
                for (int i = 1; i <= s.ni; ++i) {
                    if (s.mask_u(i, j, k) == 0) {
                        ASSERT_EQ(s.u(i, j, k), 0.0f);
                    }
                    if (s.mask_v(i, j, k) == 0) {
                        ASSERT_EQ(s.v(i, j, k), 0.0f);
                    }
                    if (s.mask_w(i, j, k) == 0) {
                        ASSERT_EQ(s.w(i, j, k), 0.0f);
                    }
                }
        // The step record matches the divergence of the corrected field.
        divergence_field(s);
        float dmax = 0.0f;
        int32_t i = 0, j = 0, k = 0;
        // The stored maximum and its cell must agree with a fresh divergence of the corrected
        // velocities.
        max_divergence(s, dmax, i, j, k);
        EXPECT_EQ(dmax, s.max_div);
        EXPECT_EQ(std::fabs(s.div(s.max_div_i, s.max_div_j, s.max_div_k)), dmax);
    }
}

TEST(Pressure, SweepLimitAndCriterionUnchangedWhenNotMet) {
    ModelState s = building_case(4);
    // The test is strictly "less than", and no absolute divergence is below 0. So all 50 sweeps
    // run and no halving happens.
    s.div_criterion = 0.0f;  // never met
    pressure_sor(s);
    EXPECT_EQ(s.sor_sweeps, 50);
    EXPECT_EQ(s.div_criterion, 0.0f);
}

// Sweep count as a function of the criterion at entry, on copies of one state.
int sweeps_for(const ModelState& base, float c0, float* c_after) {
    // A copy, so every call starts from the same field and pressure.
    ModelState s = base;
    s.div_criterion = c0;
    pressure_sor(s);
    *c_after = s.div_criterion;
    return s.sor_sweeps;
}

TEST(Pressure, CriterionHalvedBelowTenSweepsOnly) {
    const ModelState base = building_case(6);
    float c_after = 0.0f;
    // Met after the first sweep: halved.
    ModelState probe = base;
    probe.div_criterion = 1.0e30f;
    divergence_field(probe);
    float d0 = 0.0f;
    int32_t i = 0, j = 0, k = 0;
    max_divergence(probe, d0, i, j, k);
    // Just below the entry divergence, so the check before the sweeps fails. One sweep is expected
    // to reach it.
    const int one = sweeps_for(base, 0.999f * d0, &c_after);
    ASSERT_EQ(one, 1);
    EXPECT_EQ(c_after, 0.5f * (0.999f * d0));

    // Find criteria met after exactly 9 and exactly 10 sweeps by bisection.
    auto find = [&](int target, float* c) {
        float lo = 0.0f, hi = d0;  // sweeps(lo) > target >= sweeps(hi)
        // Bisection assumes a larger criterion never needs more sweeps. If no criterion gives
        // exactly the target, it returns false after 200 halvings.
        for (int it = 0; it < 200; ++it) {
            const float mid = 0.5f * (lo + hi);
            float dummy;
            const int n = sweeps_for(base, mid, &dummy);
            if (n == target) {
                *c = mid;
                return true;
            }
            // Too many sweeps means the criterion is too strict, so the lower bound rises.
            if (n > target)
                lo = mid;
            else
                hi = mid;
        }
        return false;
    };
    float c9 = 0.0f, c10 = 0.0f;
    ASSERT_TRUE(find(9, &c9));
    ASSERT_TRUE(find(10, &c10));
    sweeps_for(base, c9, &c_after);
    // Nine sweeps is below ten, so the criterion is halved.
    EXPECT_EQ(c_after, 0.5f * c9);
    sweeps_for(base, c10, &c_after);
    // Ten sweeps leaves it unchanged.
    EXPECT_EQ(c_after, c10);
}

// Mirror image of a state in x and y: the same projection with the sweeps in
// the opposite order gives the mirrored pressure.
ModelState mirrored(const ModelState& s) {
    // u faces run 1..ni and cells 1..ni-1. So face i maps to ni+1-i and cell i to ni-i. For ni =
    // 9, face 2 maps to face 8 and cell 2 to cell 7. Horizontal components change sign, and w
    // keeps its sign.
    ModelState m = s;
    const int ni = s.ni, nj = s.nj;
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= nj; ++j)
            for (int i = 1; i <= ni; ++i) {
                if (j <= nj - 1) m.u(ni + 1 - i, nj - j, k) = -s.u(i, j, k);
                if (i <= ni - 1) m.v(ni - i, nj + 1 - j, k) = -s.v(i, j, k);
                if (i <= ni - 1 && j <= nj - 1) m.w(ni - i, nj - j, k) = s.w(i, j, k);
            }
    m.u_new = m.u;
    m.v_new = m.v;
    m.w_new = m.w;
    return m;
}

TEST(Pressure, SweepsRunFromTheInflowSide) {
    ModelState s = make_grid(6, 5, 5, true);
    finish_grid(s);
    s.run.uv0 = 3.0f;
    s.run.dt = 0.8f;
    pressure_coefficients(s);
    predicted(s, 21);
    // Corner top-layer wind toward +x and +y here, toward -x and -y mirrored.
    s.u(1, 1, s.nk - 1) = 2.0f;
    s.v(1, 1, s.nk - 1) = 1.0f;
    ModelState m = mirrored(s);
    m.u(1, 1, m.nk - 1) = -2.0f;
    m.v(1, 1, m.nk - 1) = -1.0f;
    // Stop after one sweep in both.
    divergence_field(s);
    float d0 = 0.0f;
    int32_t i = 0, j = 0, k = 0;
    max_divergence(s, d0, i, j, k);
    // Just under the entry divergence, so each projection stops after one sweep.
    s.div_criterion = m.div_criterion = 0.99999f * d0;
    // It holds the same mirrored field but positive corner wind, so it is swept in ascending order
    // like the original.
    ModelState up_order = m;  // mirrored field, but the ascending order
    up_order.u(1, 1, m.nk - 1) = 2.0f;
    up_order.v(1, 1, m.nk - 1) = 1.0f;
    pressure_sor(s);
    pressure_sor(m);
    pressure_sor(up_order);
    ASSERT_EQ(s.sor_sweeps, 1);
    ASSERT_EQ(m.sor_sweeps, 1);
    double diff_mirror = 0.0, diff_wrong = 0.0;
    for (int kk = 2; kk <= s.nk - 2; ++kk)
        for (int jj = 2; jj <= s.nj - 2; ++jj)
            for (int ii = 2; ii <= s.ni - 2; ++ii) {
                const float ps = s.p(ii, jj, kk);
                // Cell ii of the original is compared with cell ni-ii of each mirrored copy.
                diff_mirror = std::fmax(diff_mirror, std::fabs(ps - m.p(s.ni - ii, s.nj - jj, kk)));
                diff_wrong = std::fmax(diff_wrong, std::fabs(ps - up_order.p(s.ni - ii, s.nj - jj, kk)));
            }
    EXPECT_LT(diff_mirror, 1e-4);
    // Each line solve uses neighbour columns already updated in the same sweep, so order changes
    // the result. Only the matching order reproduces the mirror image.
    EXPECT_GT(diff_wrong, 100.0 * diff_mirror);
}

TEST(Pressure, WithoutOutflowFacesTheBoundaryHasZeroGradient) {
    ModelState s = building_case(3);
    // No velocity through any lateral boundary face.
    for (int k = 1; k <= s.nk; ++k) {
        for (int j = 1; j <= s.nj; ++j) {
            // Both levels are zeroed. With no outflow face flagged, the outflow area is 0, and so
            // is the pressure shift at the boundary.
            s.u_new(2, j, k) = s.u(2, j, k) = 0.0f;
            s.u_new(s.ni - 1, j, k) = s.u(s.ni - 1, j, k) = 0.0f;
        }
        for (int i = 1; i <= s.ni; ++i) {
            s.v_new(i, 2, k) = s.v(i, 2, k) = 0.0f;
            s.v_new(i, s.nj - 1, k) = s.v(i, s.nj - 1, k) = 0.0f;
        }
    }
    s.div_criterion = 1.0e-3f;
    pressure_sor(s);
    EXPECT_GT(s.sor_sweeps, 0);
    EXPECT_EQ(s.pres_delta, 0.0f);
    for (int k = 2; k <= s.nk - 2; ++k) {
        for (int j = 2; j <= s.nj - 2; ++j) {
            EXPECT_EQ(s.p(1, j, k), s.p(2, j, k));
            EXPECT_EQ(s.p(s.ni - 1, j, k), s.p(s.ni - 2, j, k));
        }
        // The south ghost row includes the corner columns 1 and ni-1, which get zero gradient in
        // every case.
        for (int i = 1; i <= s.ni - 1; ++i) EXPECT_EQ(s.p(i, 1, k), s.p(i, 2, k));
    }
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) ASSERT_TRUE(std::isfinite(s.p(i, j, k)));
}


// The projection written out plainly, in the order of its description: every
// column line assembled and solved with tridiag_solve in every sweep, cell by
// cell divergence and correction. The model's projection must agree bit for
// bit.
namespace literal {

void divergence(ModelState& s) {
    // Divergence of each interior cell is the face-velocity difference over the cell size in each
    // direction.
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i)
                s.div(i, j, k) = (s.u(i + 1, j, k) - s.u(i, j, k)) / s.dx(i) +
                                 (s.v(i, j + 1, k) - s.v(i, j, k)) / s.dy(j) +
                                 (s.w(i, j, k + 1) - s.w(i, j, k)) / s.dz(k);
}

void record(ModelState& s) {
    divergence(s);
    float dmax = 0.0f;
    // Loops over i, then j, then k, and keep the first strict maximum. On ties this order decides
    // max_div_i, _j and _k.
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k)
                if (std::fabs(s.div(i, j, k)) > dmax) {
                    dmax = std::fabs(s.div(i, j, k));
                    s.max_div_i = i;
                    s.max_div_j = j;
                    s.max_div_k = k;
                }
    s.max_div = dmax;
}

void correction(ModelState& s, float rdt) {
    // Density 1.29 times 1/dt. cx(i-1) is the distance between the centres of cells i-1 and i. A
    // closed face keeps its new-level value. w starts at layer 3 because face 2 is the ground.
    const float rho_dt = 1.29f * rdt;
    const Real3& p = s.p;
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 1; ++i)
                s.u(i, j, k) = s.u_new(i, j, k) - static_cast<float>(s.mask_u(i, j, k)) *
                                                      ((p(i, j, k) - p(i - 1, j, k)) / s.cx(i - 1)) / rho_dt;
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 1; ++j)
            for (int i = 2; i <= s.ni - 2; ++i)
                s.v(i, j, k) = s.v_new(i, j, k) - static_cast<float>(s.mask_v(i, j, k)) *
                                                      ((p(i, j, k) - p(i, j - 1, k)) / s.cy(j - 1)) / rho_dt;
    for (int k = 3; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i)
                s.w(i, j, k) = s.w_new(i, j, k) - static_cast<float>(s.mask_w(i, j, k)) *
                                                      ((p(i, j, k) - p(i, j, k - 1)) / s.cz(k - 1)) / rho_dt;
}

void boundary(ModelState& s, const Int2& fw, const Int2& fe, const Int2& fs, const Int2& fn, float delta) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            // On a flagged west outflow face the ghost pressure sits cx(1)*delta above the cell.
            // The gradient there is then -delta, and the correction adds delta/rho_dt = net/a_out
            // to u. That makes the outflow smaller. The east side subtracts the same amount.
            // Example: 2 m³/s net outflow over 4 m² of outflow faces removes 0.5 m/s from each.
            s.p(1, j, k) = s.p(2, j, k) + static_cast<float>(s.mask_u(2, j, k)) * static_cast<float>(fw(j, k)) *
                                              s.cx(1) * delta;
            s.p(ni - 1, j, k) = s.p(ni - 2, j, k) + static_cast<float>(s.mask_u(ni - 1, j, k)) *
                                                        static_cast<float>(fe(j, k)) * s.cx(ni - 2) * delta;
        }
    for (int i = 1; i <= ni - 1; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            // Outflow flags are only assigned for columns 2..ni-2, so the corner columns get zero
            // gradient.
            const bool corner = i == 1 || i == ni - 1;
            const float f_s = corner ? 0.0f : static_cast<float>(fs(i, k));
            const float f_n = corner ? 0.0f : static_cast<float>(fn(i, k));
            s.p(i, 1, k) = s.p(i, 2, k) + static_cast<float>(s.mask_v(i, 2, k)) * f_s * s.cy(1) * delta;
            s.p(i, nj - 1, k) = s.p(i, nj - 2, k) + static_cast<float>(s.mask_v(i, nj - 1, k)) * f_n * s.cy(nj - 2) * delta;
        }
}

void pressure_sor(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float c0 = s.div_criterion;
    s.sor_sweeps = 0;
    record(s);
    // Below the criterion at entry the criterion is halved, and no sweep or correction runs.
    if (s.max_div < c0) {
        s.div_criterion = 0.5f * s.div_criterion;
        return;
    }
    const float rdt = 1.0f / s.run.dt;
    const float rho_dt = 1.29f * rdt;
    Real3 rhs;
    rhs.allocate(ni, nj, nk);
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) rhs(i, j, k) = rho_dt * s.div(i, j, k);
    Int2 fw, fe, fs, fn;
    fw.allocate(nj, nk);
    fe.allocate(nj, nk);
    fs.allocate(ni, nk);
    fn.allocate(ni, nk);
    float f_w = 0.0f, f_e = 0.0f, f_s = 0.0f, f_n = 0.0f, a_out = 0.0f;
    // Sums the signed flux through each side. Faces with outward flow are flagged, and their
    // masked area is added to the outflow area a_out. West and south count negative velocities,
    // and east and north count positive ones.
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            const float a = static_cast<float>(s.mask_u(2, j, k)) * s.dz(k) * s.dy(j);
            f_w = f_w + s.u(2, j, k) * a;
            if (s.u(2, j, k) < 0.0f) {
                fw(j, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            const float a = static_cast<float>(s.mask_u(ni - 1, j, k)) * s.dz(k) * s.dy(j);
            f_e = f_e + s.u(ni - 1, j, k) * a;
            if (s.u(ni - 1, j, k) > 0.0f) {
                fe(j, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            const float a = static_cast<float>(s.mask_v(i, 2, k)) * s.dz(k) * s.dx(i);
            f_s = f_s + s.v(i, 2, k) * a;
            if (s.v(i, 2, k) < 0.0f) {
                fs(i, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            const float a = static_cast<float>(s.mask_v(i, nj - 1, k)) * s.dz(k) * s.dx(i);
            f_n = f_n + s.v(i, nj - 1, k) * a;
            if (s.v(i, nj - 1, k) > 0.0f) {
                fn(i, k) = 1;
                a_out = a_out + a;
            }
        }
    // With no outflow face the shift is zero, not a division by zero.
    const float delta = a_out > 0.0f ? rho_dt * ((f_e - f_w) + (f_n - f_s)) / a_out : 0.0f;
    boundary(s, fw, fe, fs, fn, delta);
    const int j_first = s.v(1, 1, nk - 1) < 0.0f ? nj - 2 : 2, j_step = j_first == 2 ? 1 : -1;
    const int i_first = s.u(1, 1, nk - 1) < 0.0f ? ni - 2 : 2, i_step = i_first == 2 ? 1 : -1;
    // Layers 2..nk-2 give n = nk-3 unknowns per column, with row r = k-1.
    const int n = nk - 3;
    const float omega = s.sor_omega;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        for (int jj = 0, j = j_first; jj < nj - 3; ++jj, j += j_step)
            for (int ii = 0, i = i_first; ii < ni - 3; ++ii, i += i_step) {
                for (int k = 2; k <= nk - 2; ++k) {
                    const int r = k - 1;
                    // A cell with any open lateral face is solved. Otherwise an identity row
                    // returns its current pressure.
                    if (s.mask_u(i, j, k) + s.mask_u(i + 1, j, k) + s.mask_v(i, j, k) + s.mask_v(i, j + 1, k) > 0) {
                        s.tri_a(r) = s.pres_ab(i, j, k);
                        s.tri_b(r) = s.pres_ac(i, j, k);
                        s.tri_c(r) = s.pres_at(i, j, k);
                        // Horizontal neighbours are moved to the right side with their latest
                        // values, including columns solved earlier in this sweep.
                        s.tri_d(r) = rhs(i, j, k) -
                                     (s.pres_ax(i, j, k) * s.p(i + 1, j, k) + s.pres_ax(i - 1, j, k) * s.p(i - 1, j, k)) /
                                         s.dx(i) -
                                     (s.pres_ay(i, j, k) * s.p(i, j + 1, k) + s.pres_ay(i, j - 1, k) * s.p(i, j - 1, k)) /
                                         s.dy(j);
                    } else {
                        s.tri_a(r) = 0.0f;
                        s.tri_b(r) = 1.0f;
                        s.tri_c(r) = 0.0f;
                        s.tri_d(r) = s.p(i, j, k);
                    }
                }
                // Folding the off-diagonals of the end rows into the diagonal imposes zero
                // vertical gradient at the ground and the top. The same copy is done to the ghost
                // layers after the sweep.
                s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
                s.tri_b(n) = s.tri_b(n) + s.tri_c(n);
                tridiag_solve(s, n);
                for (int k = 2; k <= nk - 2; ++k)
                    if (s.mask_u(i, j, k) + s.mask_u(i + 1, j, k) + s.mask_v(i, j, k) + s.mask_v(i, j + 1, k) > 0)
                        s.p(i, j, k) = omega * s.tri_x(k - 1) + (1.0f - omega) * s.p(i, j, k);
            }
        // Ghost pressures are refreshed after every sweep, before the correction uses them.
        boundary(s, fw, fe, fs, fn, delta);
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i) {
                s.p(i, j, 1) = s.p(i, j, 2);
                s.p(i, j, nk - 1) = s.p(i, j, nk - 2);
            }
        correction(s, rdt);
        // Velocities are corrected and the divergence is re-recorded after each sweep, so the
        // check sees the corrected field.
        record(s);
        if (s.max_div < c0) {
            s.sor_sweeps = sweep;
            // Halving happens only when the criterion is met in fewer than ten sweeps.
            if (sweep < 10) s.div_criterion = 0.5f * s.div_criterion;
            return;
        }
    }
    s.sor_sweeps = 50;
}

}  // namespace literal

bool same_bits(const Real3& a, const Real3& b) {
    // Compares raw bytes of equally sized arrays, so even differences in the last bit or in the
    // sign of zero count.
    return std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<size_t>(a.n1()) * a.n2() * a.n3()) == 0;
}

TEST(Pressure, SameBitsAsTheLiteralOrderOfOperations) {
    // Wind from each quadrant (sweep directions), criteria met early, late and
    // not at all, and a column with a cell that takes no part between free ones.
    struct Case {
        uint32_t seed;
        float top_u, top_v, criterion;  // criterion as a fraction of the divergence at entry
    };
    // The corner winds cover all four sweep orders. In the last case neither 0 nor -0 is below
    // zero, so it sweeps ascending. That case's criterion is met at entry. Criterion 0 runs all 50
    // sweeps.
    const Case cases[] = {{11, 2.0f, 1.0f, 0.3f}, {12, -2.0f, 1.0f, 0.05f}, {13, 2.0f, -1.0f, 0.0f},
                          {14, -2.0f, -1.0f, 0.1f}, {15, 0.0f, -0.0f, 1.5f}};
    for (const Case& c : cases) {
        ModelState s = make_grid(7, 6, 6);
        s.level(4, 4) = 3;
        s.level(5, 4) = 3;
        s.level(4, 5) = 2;
        finish_grid(s);
        // A cell of column (6, 6) at level 4 closed on all four lateral faces.
        s.mask_u(6, 6, 4) = s.mask_u(7, 6, 4) = s.mask_v(6, 6, 4) = s.mask_v(6, 7, 4) = 0;
        s.run.uv0 = 3.0f;
        s.run.dt = 0.7f;
        pressure_coefficients(s);
        predicted(s, c.seed);
        s.u(1, 1, s.nk - 1) = c.top_u;
        s.v(1, 1, s.nk - 1) = c.top_v;
        test::Random r(c.seed + 100);
        // A random starting pressure makes the ghost cells and the relaxation blend matter from
        // the first sweep.
        test::fill_random(s.p, r, -5.0f, 5.0f);
        divergence_field(s);
        float d0 = 0.0f;
        int32_t i0 = 0, j0 = 0, k0 = 0;
        max_divergence(s, d0, i0, j0, k0);
        s.div_criterion = c.criterion * d0;
        ModelState ref = s;
        // Two projections in a row, the second from the pressure of the first.
        for (int call = 0; call < 2; ++call) {
            pressure_sor(s);
            literal::pressure_sor(ref);
            ASSERT_EQ(s.sor_sweeps, ref.sor_sweeps) << c.seed;
            ASSERT_EQ(s.div_criterion, ref.div_criterion) << c.seed;
            ASSERT_EQ(s.max_div, ref.max_div) << c.seed;
            ASSERT_EQ(s.max_div_i, ref.max_div_i);
            ASSERT_EQ(s.max_div_j, ref.max_div_j);
            ASSERT_EQ(s.max_div_k, ref.max_div_k);
            ASSERT_TRUE(same_bits(s.p, ref.p)) << c.seed << " call " << call;
            ASSERT_TRUE(same_bits(s.u, ref.u)) << c.seed;
            ASSERT_TRUE(same_bits(s.v, ref.v)) << c.seed;
            ASSERT_TRUE(same_bits(s.w, ref.w)) << c.seed;
        }
    }
}

}  // namespace
}  // namespace zephlo
