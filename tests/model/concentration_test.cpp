// The concentration step: sources, settling and deposition, buildings, the
// implicit coefficients, the step values and the outflow boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "dispersion_grid.h"
#include "model/concentration.h"
#include "model/routines.h"
#include "model/result_files.h"
#include "model/run_guards.h"

namespace zephlo {
namespace {

void set_wind(ModelState& s, float u, float v) {
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                if (j <= s.nj - 1) s.u(i, j, k) = u * static_cast<float>(s.mask_u(i, j, k));
                if (i <= s.ni - 1) s.v(i, j, k) = v * static_cast<float>(s.mask_v(i, j, k));
            }
}

void step(ModelState& s, int n, float dt, int nik = 0) {
    s.run.step = n;
    s.run.dt = dt;
    s.run.nik = nik;
    concentration_step(s);
}

TEST(Concentration, NothingToCarryStaysZero) {
    ModelState s = test::make_uniform_box(5, 4, 4, 2.0f);
    set_wind(s, 1.0f, -0.5f);
    s.kh.fill(1.0f);
    s.settling = 0.01f;
    s.deposition = 0.01f;
    for (int n = 1; n <= 3; ++n) {
        step(s, n, 0.5f, 2);
        EXPECT_EQ(s.c_max, 0.0f);
        EXPECT_EQ(s.c_change_max, 0.0f);
        EXPECT_EQ(s.c_rel_change, 0.0f);
    }
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) ASSERT_EQ(s.c(i, j, k), 0.0f);
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) ASSERT_EQ(s.dep(i, j), 0.0f);
}

TEST(Concentration, SourceGivesStepValues) {
    ModelState s = test::make_uniform_box(5, 4, 4, 2.0f);
    s.source(4, 3, 3) = 1.0e-6f;
    step(s, 1, 2.0f);
    EXPECT_FLOAT_EQ(s.c(4, 3, 3), 2.0e-6f);
    EXPECT_FLOAT_EQ(s.c_max, 2.0e-6f);
    EXPECT_FLOAT_EQ(s.c_change_max, 2.0e-6f);
    EXPECT_FLOAT_EQ(s.c_rel_change, 1.0f);
    step(s, 2, 2.0f);
    EXPECT_FLOAT_EQ(s.c_rel_change, 0.5f);  // airborne mass doubled
}

TEST(Concentration, SettlingAndDepositionMoveMassIntoTheDeposit) {
    struct Case {
        float vs, vd;
    } cases[] = {{0.01f, 0.0f}, {0.0f, 0.02f}, {0.01f, 0.02f}};
    for (const Case& cs : cases) {
        ModelState s = test::make_uniform_box(4, 4, 4, 2.0f);
        s.settling = cs.vs;
        s.deposition = cs.vd;
        const float c0 = 1.0e-6f, dt = 2.0f, d = 2.0f;
        s.c(3, 3, 2) = c0;  // lowest air cell
        s.c(3, 3, 4) = c0;  // higher up
        step(s, 1, dt);
        const float b1 = (1.0f - cs.vd * dt / d) * c0;
        EXPECT_FLOAT_EQ(s.dep(3, 3), 1.29f * cs.vs * dt * d * d * b1 + 1.29f * cs.vd * dt * d * d * c0);
        EXPECT_FLOAT_EQ(s.c(3, 3, 2), b1 - b1 * cs.vs * dt / d);
        EXPECT_FLOAT_EQ(s.c(3, 3, 3), c0 * cs.vs * dt / d);  // settled in from above
        EXPECT_FLOAT_EQ(s.c(3, 3, 4), c0 - c0 * cs.vs * dt / d);
        // Mass: airborne loss equals the deposit.
        const double air = 1.29 * d * d * d;
        const double lost = (2.0 * c0 - (s.c(3, 3, 2) + s.c(3, 3, 3) + s.c(3, 3, 4))) * air;
        EXPECT_NEAR(lost, s.dep(3, 3), 1e-6 * c0 * air);
        EXPECT_EQ(s.dep(2, 2), 0.0f);
    }
    // Without settling and deposition nothing is deposited.
    ModelState s = test::make_uniform_box(4, 4, 4, 2.0f);
    s.c(3, 3, 2) = 1.0e-6f;
    step(s, 1, 2.0f);
    EXPECT_EQ(s.dep(3, 3), 0.0f);
    EXPECT_EQ(s.c(3, 3, 2), 1.0e-6f);
}

TEST(Concentration, BuildingCellsKeepTheirValueAndDepositionStartsOnTheRoof) {
    // Building of level 1 in configuration cell (2, 2): model column (3, 3), layer 2 solid.
    std::vector<int> levels(16, 0);
    levels[1 + 1 * 4] = 1;
    ModelState s = test::make_box(std::vector<float>(4, 2.0f), std::vector<float>(4, 2.0f),
                                  std::vector<float>(4, 2.0f), levels);
    ASSERT_EQ(s.level(3, 3), 3);
    set_wind(s, 0.5f, 0.3f);
    s.kh.fill(0.8f);
    s.settling = 0.01f;
    s.c(3, 3, 2) = 5.0e-6f;  // inside the building
    s.c(3, 3, 3) = 1.0e-6f;  // on the roof
    step(s, 1, 1.0f, 2);
    EXPECT_EQ(s.c(3, 3, 2), 5.0e-6f);
    for (const Real3* a : {&s.c_coef_w, &s.c_coef_e, &s.c_coef_s, &s.c_coef_n, &s.c_coef_b, &s.c_coef_t})
        EXPECT_EQ((*a)(3, 3, 2), 0.0f);
    EXPECT_GT(s.dep(3, 3), 0.0f);
    EXPECT_EQ(s.c_coef_b(3, 3, 3), 0.0f);  // roof face closed
}

TEST(Concentration, BuildingUpToTheTopLayerIsLeftAlone) {
    // Level 3 of 4 layers: roof index nk - 1, no computed air cell in the column.
    std::vector<int> levels(16, 0);
    levels[1 + 1 * 4] = 3;
    ModelState s = test::make_box(std::vector<float>(4, 2.0f), std::vector<float>(4, 2.0f),
                                  std::vector<float>(4, 2.0f), levels);
    ASSERT_EQ(s.level(3, 3), s.nk - 1);
    s.settling = 0.01f;
    s.deposition = 0.01f;
    s.c(3, 3, s.nk - 1) = 1.0e-6f;
    step(s, 1, 1.0f, 1);
    EXPECT_EQ(s.dep(3, 3), 0.0f);
    EXPECT_EQ(s.c_work(3, 3, s.nk - 1), 0.0f);
    EXPECT_EQ(s.c(3, 3, s.nk - 1), 1.0e-6f);
}

TEST(Concentration, CoefficientsOfStepOneAreKept) {
    ModelState s = test::make_box({2.0f, 3.0f, 2.0f, 4.0f}, {2.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 2.0f});
    s.kh.fill(1.5f);
    step(s, 1, 1.0f);
    // Open faces: the distance of the two cell centres; ground face closed.
    EXPECT_FLOAT_EQ(s.c_coef_e(3, 3, 3), -1.0f * 1.5f / (3.0f * (1.5f + 1.0f)));
    EXPECT_FLOAT_EQ(s.c_coef_w(4, 3, 3), -1.0f * 1.5f / (2.0f * (1.0f + 1.5f)));
    EXPECT_FLOAT_EQ(s.c_coef_t(3, 3, 2), -1.0f * 1.5f / (1.0f * (0.5f + 1.0f)));
    EXPECT_EQ(s.c_coef_b(3, 3, 2), 0.0f);
    const float east = s.c_coef_e(3, 3, 3);
    s.kh.fill(9.0f);
    step(s, 2, 3.0f);
    EXPECT_EQ(s.c_coef_e(3, 3, 3), east);
}

TEST(Concentration, OutflowBoundariesExtrapolateAndInflowKeeps) {
    ModelState s = test::make_uniform_box(5, 4, 3, 2.0f);
    set_wind(s, 1.0f, 0.0f);  // west inflow, east outflow; v = 0 counts as inflow
    const int ni = s.ni;
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int k = 2; k <= s.nk - 2; ++k) {
            s.c(1, j, k) = 0.25f;  // inflow boundary value
            for (int i = 2; i <= ni - 2; ++i) s.c(i, j, k) = static_cast<float>(i);  // rising to the east
        }
    s.c(3, 1, 2) = 0.75f;
    step(s, 1, 0.5f);
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int k = 2; k <= s.nk - 2; ++k) {
            EXPECT_EQ(s.c(1, j, k), 0.25f);
            EXPECT_FLOAT_EQ(s.c(ni - 1, j, k), std::fmax(2.0f * s.c(ni - 2, j, k) - s.c(ni - 3, j, k), 0.0f));
        }
    EXPECT_EQ(s.c(3, 1, 2), 0.75f);

    // Falling towards the outflow: the extrapolation is cut off at 0.
    ModelState t = test::make_uniform_box(5, 4, 3, 2.0f);
    set_wind(t, 0.0f, 1.0f);
    for (int i = 2; i <= t.ni - 2; ++i) {
        t.c(i, t.nj - 3, 2) = 10.0f;
        t.c(i, t.nj - 2, 2) = 0.0f;
    }
    step(t, 1, 0.1f);
    for (int i = 2; i <= t.ni - 2; ++i) EXPECT_EQ(t.c(i, t.nj - 1, 2), 0.0f);
}

// Deposition and settling that would remove more than a cell holds in one
// step (vd dt or vs dt above the layer thickness) take what it holds: no cell
// goes below zero and the deposit holds exactly what the air lost.
TEST(Concentration, DepositionAndSettlingTakeAtMostWhatACellHolds) {
    struct Case {
        const char* name;
        float vs, vd;
    } cases[] = {
        {"deposition 3 m in a 1 m layer", 0.0f, 1.5f},
        {"settling 1.5 m through 1 m and 2 m layers", 0.75f, 0.0f},
        {"both", 0.75f, 1.5f},
        {"settling 5 m, through every layer", 2.5f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Layers of 1, 2 and 4 m, top layer 4 m.
        ModelState s = test::make_box({2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 4.0f, 4.0f});
        s.settling = k.vs;
        s.deposition = k.vd;
        const float dt = 2.0f;
        s.c(3, 3, 2) = 4.0e-6f;  // lowest air cell, far more than above it
        s.c(3, 3, 3) = 1.0e-6f;
        s.c(3, 3, 4) = 1.0e-6f;
        double before = 0.0;
        for (int k2 = 2; k2 <= 4; ++k2) before += 1.29 * 4.0 * s.dz(k2) * s.c(3, 3, k2);
        step(s, 1, dt);
        double after = 0.0;
        for (int k2 = 2; k2 <= s.nk - 1; ++k2) {
            EXPECT_GE(s.c(3, 3, k2), 0.0f) << k2;
            after += 1.29 * 4.0 * s.dz(k2) * s.c(3, 3, k2);
        }
        EXPECT_NEAR(before - after, s.dep(3, 3), 1e-6 * before);
        EXPECT_GT(s.dep(3, 3), 0.0f);
        if (k.vs == 0.0f) {  // the lowest cell gave up all it held
            EXPECT_EQ(s.c(3, 3, 2), 0.0f);
            EXPECT_FLOAT_EQ(s.dep(3, 3), 1.29f * 1.0f * 4.0f * 4.0e-6f);
        }
    }
}

// The new field is checked after the step values: a concentration or a
// deposit that is not finite, a cell holding more than ten times what the
// domain has ever held (start plus emissions), or a negative airborne mass
// ends the run. A cell below zero alone does not: the corrective passes
// leave such cells for some steps, and the end of the run judges the field.
TEST(Concentration, UnsoundFieldEndsTheRunNamingStepAndCell) {
    struct Case {
        const char* name;
        float value;          // put into cell (5, 3, 4) before step 2
        const char* message;  // expected in the message, nullptr when the step passes
    };
    const Case cases[] = {
        {"not finite", std::nanf(""), " mg/m**3 is not finite"},
        {"exploding", 1.0f, " mg/m**3, more than 10 times the substance the domain has ever held ("},
        {"negative airborne mass", -1.0e-3f, " kg is negative"},
        {"below zero by far more than 1/1000 of the largest", -2.0e-7f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s = test::make_uniform_box(6, 4, 5, 2.0f);
        set_wind(s, 1.0f, 0.0f);
        s.kh.fill(0.5f);
        s.source(3, 3, 3) = 1.0e-6f;
        step(s, 1, 1.0f, 2);
        s.c(5, 3, 4) = c.value;
        if (!c.message) {
            EXPECT_NO_THROW(step(s, 2, 1.0f, 2));
            float lowest = 0.0f;  // still far below the floor of a stored result
            for (int k = 2; k <= s.nk - 2; ++k)
                for (int j = 2; j <= s.nj - 2; ++j)
                    for (int i = 2; i <= s.ni - 2; ++i) lowest = std::fmin(lowest, s.c(i, j, k));
            EXPECT_LT(lowest, -0.01f * s.c_max);
            continue;
        }
        try {
            step(s, 2, 1.0f, 2);
            ADD_FAILURE() << "not caught";
        } catch (const RunFailure& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.message), std::string::npos) << m;
            EXPECT_EQ(m.rfind("step 2, cell (", 0), 0u) << m;
        }
    }
    // A deposit that is not finite names its column.
    {
        ModelState s = test::make_uniform_box(6, 4, 5, 2.0f);
        s.source(3, 3, 3) = 1.0e-6f;
        step(s, 1, 1.0f);
        s.dep(6, 2) = std::numeric_limits<float>::infinity();
        EXPECT_THROW(
            try { step(s, 2, 1.0f); } catch (const RunFailure& e) {
                EXPECT_EQ(std::string(e.what()), "step 2, column (6, 2): deposit Infinity kg is not finite");
                throw;
            },
            RunFailure);
    }
    // A sound field well inside the limits passes: the whole emission in one
    // cell is allowed.
    ModelState s = test::make_uniform_box(6, 4, 5, 2.0f);
    s.source(3, 3, 3) = 1.0e-6f;
    for (int n = 1; n <= 5; ++n) EXPECT_NO_THROW(step(s, n, 1.0f, 2));
    EXPECT_FLOAT_EQ(s.c(3, 3, 3), 5.0e-6f);
}

// The step values are held to what the step line can write: a source that
// drives the largest concentration beyond what mg/m**3 holds in single
// precision ends the run at that step instead of writing Infinity.
TEST(Concentration, StepValuesThatAreNotFiniteEndTheRun) {
    ModelState s = test::make_uniform_box(6, 4, 5, 2.0f);
    s.source(3, 3, 3) = 1.0e33f;
    try {
        step(s, 1, 1.0f);
        ADD_FAILURE() << "not caught";
    } catch (const RunFailure& e) {
        EXPECT_EQ(std::string(e.what()), "step 1: largest concentration Infinity mg/m**3 is not finite");
    }
}

// At the end of a run the whole field, computed cells or not, and the
// deposits are judged by the rule of the concentration result's readers
// (model/result_files.h): every value in its range, and the substance below
// zero within 2 % of the substance above zero. The run ends with its message
// instead of writing a result that its follow-up run or cslice32 refuses.
TEST(Concentration, EndOfRunJudgesTheFieldByItsSubstanceBelowZero) {
    // A box of 6 x 4 x 2 computed cells of 8 m^3 (i = 2..7, j = 2..5, k = 2..3)
    // with 1e-6 kg/kg in one cell: 0.1032E-04 kg of substance.
    constexpr const char* kLaterEnd =
        ". The corrective advection passes leave more below zero on the way than once the field has settled: a "
        "later end of the run or fewer corrective passes (nik) may give a sound result";
    struct Case {
        const char* name;
        std::function<void(ModelState&)> change;
        std::string message;  // the whole message; empty: the field passes
    };
    auto all_computed = [](ModelState& s, float c) {
        for (int k = 2; k <= 3; ++k)
            for (int j = 2; j <= 5; ++j)
                for (int i = 2; i <= 7; ++i)
                    if (!(i == 3 && j == 2 && k == 2)) s.c(i, j, k) = c;
    };
    const Case cases[] = {
        {"as it is", [](ModelState&) {}, ""},
        // A cell deeper below zero than the old floor of 1/1000 of the largest
        // value, but 1.9 % of the substance: sound.
        {"one cell 1.9 % below zero", [](ModelState& s) { s.c(4, 2, 2) = -1.9e-8f; }, ""},
        // Just beyond the bound, the share is given with the digits that set
        // it apart.
        {"one cell 2.0001 % below zero", [](ModelState& s) { s.c(4, 2, 2) = -2.0001e-8f; },
         std::string("step 4: the concentration field holds 0.2064E-06 kg of substance below zero, 2.0001 % of the "
                     "0.1032E-04 kg above zero; a result holds at most 2 %") + kLaterEnd},
        {"one cell 2.1 % below zero", [](ModelState& s) { s.c(4, 2, 2) = -2.1e-8f; },
         std::string("step 4: the concentration field holds 0.2167E-06 kg of substance below zero, 2.1 % of the "
                     "0.1032E-04 kg above zero; a result holds at most 2 %") + kLaterEnd},
        // No cell below the old floor, but 4.7 % of the substance below zero.
        {"every other computed cell 1/1000 of the largest value below zero",
         [&](ModelState& s) { all_computed(s, -1.0e-9f); },
         std::string("step 4: the concentration field holds 0.4850E-06 kg of substance below zero, 4.7 % of the "
                     "0.1032E-04 kg above zero; a result holds at most 2 %") + kLaterEnd},
        // The largest concentration of the step is no measure of the field.
        {"largest concentration of the step far above the field", [](ModelState& s) {
             s.c_max = 1.0e15f;
             s.c(4, 2, 2) = -1.0e-7f;
         },
         std::string("step 4: the concentration field holds 0.1032E-05 kg of substance below zero, 10 % of the "
                     "0.1032E-04 kg above zero; a result holds at most 2 %") + kLaterEnd},
        // A field that holds nothing above zero and no more than the smallest
        // normal concentration below it in every cell is rounding.
        {"nothing above zero, a denormal below", [&](ModelState& s) {
             s.c(3, 2, 2) = 0.0f;
             all_computed(s, -1.0e-39f);
         },
         ""},
        {"nothing above zero, 1e-30 below", [](ModelState& s) {
             s.c(3, 2, 2) = 0.0f;
             s.c(4, 2, 2) = -1.0e-30f;
         },
         std::string("step 4: the concentration field holds 0.1032E-28 kg of substance below zero, and none above "
                     "zero; a result holds at most 2 %") + kLaterEnd},
        // Cells outside the computed ones are never set below zero.
        {"boundary cell below zero", [](ModelState& s) { s.c(1, 3, 3) = -1.0e-12f; },
         "step 4, cell (1, 3, 3): concentration -0.1290E-05 mg/m**3 lies outside the range the result file holds, "
         "0.0000E+00 to 0.1290E+22 mg/m**3"},
        {"layer below the ground", [](ModelState& s) { s.c(3, 2, 1) = -1.0e-5f; },
         "step 4, cell (3, 2, 1): concentration -0.1290E+02 mg/m**3 lies outside the range the result file holds, "
         "0.0000E+00 to 0.1290E+22 mg/m**3"},
        {"top layer beyond the bound", [](ModelState& s) { s.c(3, 2, 4) = 2.0e15f; },
         "step 4, cell (3, 2, 4): concentration 0.2580E+22 mg/m**3 lies outside the range the result file holds, "
         "0.0000E+00 to 0.1290E+22 mg/m**3"},
        {"largest concentration beyond the bound", [](ModelState& s) { s.c_max = 2.0e15f; },
         "step 4: largest concentration 0.2580E+22 mg/m**3 lies outside the range the result file holds, "
         "0.0000E+00 to 0.1290E+22 mg/m**3"},
        // Just beyond a bound: value and bound get the digits that part them.
        {"largest concentration a step beyond the bound",
         [](ModelState& s) { s.c_max = std::nextafter(1.0e15f, 2.0e15f); },
         "step 4: largest concentration 0.12900001E+22 mg/m**3 lies outside the range the result file holds, "
         "0.00000000E+00 to 0.12900000E+22 mg/m**3"},
        {"computed cell a step below the bound", [](ModelState& s) { s.c(4, 2, 2) = std::nextafter(-1.0e15f, -2.0e15f); },
         "step 4, cell (4, 2, 2): concentration -0.12900001E+22 mg/m**3 lies outside the range the result file holds, "
         "-0.12900000E+22 to 0.12900000E+22 mg/m**3"},
        // Deposits: outside the computed columns never below zero, within
        // them judged by their substance below zero.
        {"negative deposit outside the computed columns", [](ModelState& s) { s.dep(1, 3) = -1.0f; },
         "step 4, column (1, 3): deposit -0.1000E+01 kg lies outside the range the result file holds, "
         "0.0000E+00 kg or more"},
        {"deposit 1.9 % below zero", [](ModelState& s) {
             s.dep(2, 2) = 1.0f;
             s.dep(2, 3) = -0.019f;
         },
         ""},
        {"deposit 3 % below zero", [](ModelState& s) {
             s.dep(2, 2) = 1.0f;
             s.dep(2, 3) = -0.03f;
         },
         std::string("step 4: the deposition holds 0.3000E-01 kg of substance below zero, 3 % of the 0.1000E+01 kg "
                     "above zero; a result holds at most 2 %") + kLaterEnd},
    };
    ModelState sound = test::make_uniform_box(6, 4, 3, 2.0f);
    sound.run.step = 4;
    sound.c.fill(0.0f);
    sound.c(3, 2, 2) = 1.0e-6f;
    sound.c(4, 2, 2) = -0.5e-9f;
    sound.c_max = 1.0e-6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s = sound;
        c.change(s);
        try {
            check_concentration_result(s);
            EXPECT_EQ(c.message, "") << "not caught";
        } catch (const RunFailure& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The guard's margins themselves: a field just inside passes, one just beyond
// ends the run, for the held mass (ten times) and the airborne mass (0). A
// cell below zero passes the step however deep, as long as the airborne mass
// stays positive.
TEST(Concentration, GuardMarginsAreTenTimesTheHeldMassAndNoNegativeAirborneMass) {
    ModelState s = test::make_uniform_box(4, 4, 4, 2.0f);
    const double air = 1.29 * 2.0 * 2.0 * 2.0;  // kg in a cell
    s.run.step = 7;
    s.c_mass_held = 1.0e-6 * air;  // as if one cell had ever held 1e-6
    s.c_max = 1.0e-6f;
    struct Case {
        float high, low;  // cell (3, 3, 3) and cell (4, 4, 4)
        float m_new;
        const char* fails;  // text of the failure, or nullptr
    };
    const Case cases[] = {
        {9.99e-6f, -0.99e-9f, 0.0f, nullptr},
        {10.01e-6f, 0.0f, 0.0f, "step 7, cell (3, 3, 3): concentration 0.1291E+02 mg/m**3, more than 10 times"},
        {1.0e-6f, -1.01e-9f, 0.0f, nullptr},
        {1.0e-6f, -0.99e-6f, 0.0f, nullptr},
        {1.0e-6f, -1.01e-6f, -1.0e-30f, "step 7, cell (4, 4, 4): concentration -0.1303E+01 mg/m**3, airborne mass"},
        {1.0e-6f, 0.0f, -1.0e-30f, "step 7, cell (2, 2, 2): concentration 0.0000E+00 mg/m**3, airborne mass"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fails ? k.fails : "passes");
        s.c.fill(0.0f);
        s.c(3, 3, 3) = k.high;
        s.c(4, 4, 4) = k.low;
        if (!k.fails) {
            EXPECT_NO_THROW(check_concentration_field(s, k.m_new));
            continue;
        }
        try {
            check_concentration_field(s, k.m_new);
            ADD_FAILURE() << "not caught";
        } catch (const RunFailure& e) {
            EXPECT_EQ(std::string(e.what()).rfind(k.fails, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace zephlo
