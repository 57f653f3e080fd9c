// Courant time step and the stationarity tests of flow and dispersion runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/routines.h"
#include "model/time_step.h"

namespace zephlo {
namespace {

// 6 x 6 x 6 grid lines: cells 10 m x 10 m, layers 2 m thick; computed cells
// i, j, k = 2..4; k = 5 is the top layer.
void make_state(ModelState& s, bool flow) {
    s.ni = s.nj = s.nk = 6;
    s.allocate();
    for (int m = 1; m <= 5; ++m) {
        s.dx(m) = 10.0f;
        s.dy(m) = 10.0f;
        s.dz(m) = m == 1 ? 0.0f : 2.0f;
    }
    s.run.flow = flow;
}

TEST(TimeStep, CourantLimit) {
    struct Case { const char* name; bool flow; float u, w, ws; float expected; };
    const Case cases[] = {
        {"still flow field", true, 0, 0, 0, 5.0f},
        {"still field, dispersion", false, 0, 0, 0, 5.0f},
        {"u = 4 m/s, flow", true, 4, 0, 0, 2.5f},
        {"u = 4 m/s, dispersion (factor 0.5)", false, 4, 0, 0, 1.25f},
        {"w = 1 m/s over 2 m layers", true, 0, 1, 0, 2.0f},
        {"settling 0.5 m/s in a dispersion run", false, 0, 0, -0.5f, 2.0f},
        {"settling counts only in dispersion runs", true, 0, 0, -0.5f, 5.0f},
        {"settling against an updraft", false, 0, 0.5f, -0.5f, 5.0f},
        {"slow wind, capped at 5 s", true, 1, 0, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s;
        make_state(s, c.flow);
        s.u.fill(c.u);
        s.w.fill(c.w);
        s.settling = c.ws;
        EXPECT_FLOAT_EQ(time_step(s), c.expected);
    }
}

TEST(TimeStep, FastestComputedCellDecides) {
    ModelState s;
    make_state(s, true);
    // Boundary cells and the top layer are left out.
    s.u(1, 3, 3) = 500.0f;
    s.u(6, 3, 3) = 500.0f;
    s.v(3, 6, 3) = 500.0f;
    s.u(3, 3, 5) = 500.0f;
    EXPECT_FLOAT_EQ(time_step(s), 5.0f);
    // One fast interior cell: 0.5 (20 + 20) / 10 = 2 per second.
    s.u(3, 3, 3) = 20.0f;
    s.u(4, 3, 3) = 20.0f;
    EXPECT_FLOAT_EQ(time_step(s), 0.5f);
}

struct FlowStep {
    float du;        // change of u in one interior face
    bool stationary; // after the step
};

// A sequence of flow steps with a reference speed of 5 m/s (3, 4).
void run_steps(const std::vector<FlowStep>& steps, float u_ref_x = 3.0f, float u_ref_y = 4.0f) {
    ModelState s;
    make_state(s, true);
    s.u(1, 1, 5) = u_ref_x;
    s.v(1, 1, 5) = u_ref_y;
    for (size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE("step " + std::to_string(n + 1));
        s.run.step = static_cast<int32_t>(n + 1);
        s.u(3, 3, 3) = s.u_old(3, 3, 3) + steps[n].du;
        check_stationarity(s);
        EXPECT_EQ(s.run.stationary, steps[n].stationary);
        if (u_ref_x != 0.0f) { EXPECT_NEAR(s.rel_u, 100.0f * steps[n].du / 5.0f, 1e-4f); }
        s.u_old(3, 3, 3) = s.u(3, 3, 3);
    }
}

TEST(FlowStationarity, RunningMeanAndThreshold) {
    // Step 1 sets the mean to r: only r < 0.01 can hold.
    run_steps({{0.5f, false}});
    run_steps({{0.04f, true}});
    // Falling changes stay above 1 % of the reference: not stationary.
    run_steps({{1.0f, false}, {0.8f, false}, {0.6f, false}, {0.5f, false}});
    // A change that grows above its running mean ends the run ...
    run_steps({{1.0f, false}, {0.8f, false}, {1.0f, true}});
    run_steps({{1.0f, false}, {0.8f, false}, {0.9f, false}});  // still below the mean
    // ... and the flag is never cleared again.
    run_steps({{1.0f, false}, {1.2f, true}, {0.5f, true}});
    // Below 1 % of the reference speed.
    run_steps({{1.0f, false}, {0.5f, false}, {0.049f, true}});
}

TEST(FlowStationarity, ZeroReferenceSpeedNeverStationary) {
    run_steps({{0.5f, false}, {1.0f, false}, {0.0f, false}, {0.0f, false}}, 0.0f, 0.0f);
}

TEST(FlowStationarity, RangesOfTheComparedFaces) {
    ModelState s;
    make_state(s, true);
    s.u(1, 1, 5) = 5.0f;
    s.run.step = 1;
    // Changes outside the compared ranges do not count.
    s.u(1, 3, 3) = 9.0f;  // i = 1
    s.u(3, 5, 3) = 9.0f;  // j = nj - 1
    s.v(3, 3, 5) = 9.0f;  // k = nk - 1
    s.w(3, 3, 2) = 9.0f;  // the ground face
    s.u(6, 3, 3) = 9.0f;  // i = ni
    s.u(3, 3, 3) = 0.01f; // inside: 0.2 %
    s.u(5, 3, 3) = 0.02f; // i = ni - 1 is compared: 0.4 %
    s.v(3, 5, 3) = 0.03f; // j = nj - 1 is compared for v
    s.w(3, 3, 4) = 0.04f;
    check_stationarity(s);
    EXPECT_FLOAT_EQ(s.rel_u, 0.4f);
    EXPECT_FLOAT_EQ(s.rel_v, 0.6f);
    EXPECT_FLOAT_EQ(s.rel_w, 0.8f);
    EXPECT_FALSE(s.run.stationary);
}

TEST(FlowStationarity, NonFiniteChangeIsNotSkipped) {
    // A face that became NaN or infinite keeps the largest change undefined
    // (or infinite), so neither test can report stationarity.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        for (int component = 0; component < 3; ++component) {
            ModelState s;
            make_state(s, true);
            s.u(1, 1, 5) = 5.0f;
            s.run.step = 1;
            Real3& a = component == 0 ? s.u : component == 1 ? s.v : s.w;
            a(3, 3, 3) = bad;
            a(3, 3, 4) = 0.001f;  // visited after the bad face
            check_stationarity(s);
            const float rel = component == 0 ? s.rel_u : component == 1 ? s.rel_v : s.rel_w;
            EXPECT_FALSE(std::isfinite(rel)) << component;
            EXPECT_FALSE(s.run.stationary) << component;
        }
}

TEST(DispersionStationarity, RelativeChangeOfTheSum) {
    struct Case { float rc; bool stationary; float time; };
    const Case cases[] = {{0.01f, false, 50.0f}, {0.001f, false, 50.0f}, {0.0009f, true, 50.0f},
                          {1.0e-30f, true, 50.0f}, {0.0f, true, 1.0e6f},
                          // a negative or undefined change is no sign of stationarity
                          {-0.5f, false, 50.0f}, {-1.0e-31f, false, 50.0f},
                          {std::numeric_limits<float>::quiet_NaN(), false, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        ModelState s;
        s.run.flow = false;
        s.run.time = 50.0f;
        s.c_rel_change = c.rc;
        check_dispersion_stationarity(s);
        EXPECT_EQ(s.run.stationary, c.stationary);
        EXPECT_EQ(s.run.time, c.time);
    }
}

}  // namespace
}  // namespace zephlo
