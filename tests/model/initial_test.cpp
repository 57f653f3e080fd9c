// Initial state of new flow runs (inflow profile, friction velocity, E and
// epsilon start values), new dispersion runs and follow-up runs.
#include "model/initial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/errors.h"
#include "inflow_fixture.h"
#include "model/profile.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "model/transfer_table.h"
#include "temp_dir.h"

namespace zephlo {
namespace {

// 7 x 6 x 8 grid lines; air layers 2..7 with centres 1, 4, 9, 16, 25, 37.5 m;
// one building column (3, 3) with roof index 4 (layers 2 and 3 solid).
void make_state(ModelState& s) {
    s.ni = 7;
    s.nj = 6;
    s.nk = 8;
    s.allocate();
    const float zl[] = {0, 0, 2, 6, 12, 20, 30, 45};
    for (int i = 1; i <= s.ni; ++i) s.x(i) = 10.0f * (i - 1);
    for (int j = 1; j <= s.nj; ++j) s.y(j) = 10.0f * (j - 1);
    for (int k = 1; k <= s.nk; ++k) s.z(k) = zl[k - 1];
    for (int i = 1; i <= s.ni - 1; ++i) { s.dx(i) = s.x(i + 1) - s.x(i); s.hx(i) = 0.5f * s.dx(i); }
    for (int j = 1; j <= s.nj - 1; ++j) { s.dy(j) = s.y(j + 1) - s.y(j); s.hy(j) = 0.5f * s.dy(j); }
    for (int k = 2; k <= s.nk - 1; ++k) { s.dz(k) = s.z(k + 1) - s.z(k); s.hz(k) = 0.5f * s.dz(k); }
    s.mask_u.fill(1);
    s.mask_v.fill(1);
    s.mask_w.fill(1);
    s.level.fill(2);
    auto close_column = [&](int i, int j, int roof) {
        s.level(i, j) = roof;
        for (int k = 1; k <= roof - 1; ++k) {
            s.mask_u(i, j, k) = 0;
            s.mask_u(i + 1, j, k) = 0;
            s.mask_v(i, j, k) = 0;
            s.mask_v(i, j + 1, k) = 0;
            s.mask_w(i, j, k + 1) = 0;
        }
    };
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) close_column(i, j, 2);
    close_column(3, 3, 4);
    s.max_roof = 4;
    for (int k = 2; k <= s.nk - 1; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i)
                s.wall_dist(i, j, k) = k < s.level(i, j) ? 0.0f : s.z(k) + s.hz(k) - s.z(s.level(i, j));
    s.transfer = test::make_transfer_table();
    s.run.flow = true;
    s.run.follow_up = false;
    s.run.z0ein = 0.1f;
    s.run.zanem = 9.0f;  // centre of layer 4
    s.run.uv0 = 5.0f;
    s.run.dtdz = 0.5f;
    s.run.time = 123.0f;
    s.run.time_limit = 3600.0f;
}

ProfileColumn reference_column(const ModelState& s) {
    SurfaceTransferTable table = test::make_transfer_table();
    ProfileColumn col;
    profile_model(col, table, s.run.z0ein, buoyancy_n2(s.run.dtdz));
    return col;
}

TEST(InitialFlowRun, InflowAlongTheGridAxisAndClosedFaces) {
    ModelState s;
    make_state(s);
    s.rotation = 30.0f;
    s.run.winku = 30.0f;
    initialise_fields(s);

    EXPECT_EQ(s.run.time, 0.0f);
    EXPECT_EQ(s.run.time_limit, 3600.0f);
    EXPECT_EQ(s.ref_speed, 5.0f);
    EXPECT_FLOAT_EQ(s.n2_run, 9.807f * 0.5f * 0.01f / 300.0f);

    const ProfileColumn col = reference_column(s);
    const float scale = 5.0f / profile_at(col, 9.0f);
    for (int k = 2; k <= s.nk - 1; ++k) {
        EXPECT_FLOAT_EQ(s.u_in(k), -scale * profile_at(col, s.z(k) + s.hz(k))) << "layer " << k;
        EXPECT_EQ(s.v_in(k), 0.0f);
    }
    EXPECT_FLOAT_EQ(s.u_in(4), -5.0f);  // the anemometer height is a layer centre
    for (int k = 3; k <= s.nk - 1; ++k) EXPECT_LT(s.u_in(k), s.u_in(k - 1));  // faster aloft

    // Open faces carry the inflow of their layer, closed ones start at rest.
    EXPECT_EQ(s.u(3, 3, 2), 0.0f);
    EXPECT_EQ(s.u(4, 3, 3), 0.0f);
    EXPECT_EQ(s.u(2, 2, 1), 0.0f);
    EXPECT_EQ(s.u(3, 3, 4), s.u_in(4));
    EXPECT_EQ(s.u(5, 3, 2), s.u_in(2));
    EXPECT_EQ(s.u(s.ni, 1, 2), s.u_in(2));
    EXPECT_EQ(s.v(3, 3, 2), 0.0f);
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                ASSERT_EQ(s.u_new(i, j, k), s.u(i, j, k));
                ASSERT_EQ(s.v_new(i, j, k), s.v(i, j, k));
                ASSERT_EQ(s.w(i, j, k), 0.0f);
                ASSERT_EQ(s.w_new(i, j, k), 0.0f);
            }

    // Friction velocity of the inflow from the lowest air layer.
    SurfaceTransferTable table = test::make_transfer_table();
    const float v1 = std::fabs(s.u_in(2));
    table.rib = (0.1f + 1.0f) * 1.0f * s.n2_run / (v1 * v1 + 1.0e-15f);
    table.lnz = std::log((0.1f + 1.0f) / 0.1f);
    float fm = 0.0f, fh = 0.0f;
    surface_table_lookup(table, fm, fh);
    EXPECT_FLOAT_EQ(s.ustar_in, v1 / fm);
}

TEST(InitialFlowRun, WindDirectionAgainstTheGrid) {
    struct Case { float rotation, winku; int u_sign, v_sign; };
    // Grid angle 90 with a wind from 270 blows toward +x; the x axis points
    // to the grid angle, so a wind from the opposite side blows toward +x.
    const Case cases[] = {{90, 270, +1, 0}, {0, 180, +1, 0}, {0, 0, -1, 0}, {0, 90, 0, +1}, {45, 315, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + " / " + std::to_string(c.winku));
        ModelState s;
        make_state(s);
        s.rotation = c.rotation;
        s.run.winku = c.winku;
        initialise_fields(s);
        const float speed = std::hypot(s.u_in(4), s.v_in(4));
        EXPECT_FLOAT_EQ(speed, 5.0f);
        auto sign = [&](float v) { return std::fabs(v) < 1e-5f * speed ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(s.u_in(4)), c.u_sign);
        EXPECT_EQ(sign(s.v_in(4)), c.v_sign);
    }
}

TEST(InitialEEps, StartValuesFromTheFrictionVelocity) {
    ModelState s;
    make_state(s);
    s.run.eeps = true;
    initialise_fields(s);
    const float us = s.ustar_in;
    ASSERT_GT(us, 0.001f);
    const float e_free = us * us / std::sqrt(0.09f);
    // Below the ground and inside the building.
    EXPECT_EQ(s.e(2, 2, 1), 1.0e-6f);
    EXPECT_EQ(s.eps(2, 2, 1), 1.0e-8f);
    EXPECT_EQ(s.e(3, 3, 3), 1.0e-6f);
    EXPECT_EQ(s.eps(3, 3, 3), 1.0e-8f);
    // Free cells: E from u*, epsilon from the wall distance.
    EXPECT_FLOAT_EQ(s.e(4, 4, 3), e_free);
    EXPECT_FLOAT_EQ(s.eps(4, 4, 3), us * us * us / (0.4f * 4.0f));
    EXPECT_FLOAT_EQ(s.eps(3, 3, 4), us * us * us / (0.4f * 3.0f));  // above the roof
    // Top layer: epsilon from its centre height, E from the cell below.
    EXPECT_FLOAT_EQ(s.eps(4, 4, 7), us * us * us / (0.4f * 37.5f));
    EXPECT_EQ(s.e(4, 4, 7), s.e(4, 4, 6));
    // Lateral boundaries take the neighbouring interior values, corners the diagonal one.
    for (int k = 2; k <= 7; ++k) {
        EXPECT_EQ(s.eps(1, 1, k), s.eps(2, 2, k));
        EXPECT_EQ(s.eps(6, 5, k), s.eps(5, 4, k));
        EXPECT_EQ(s.eps(3, 1, k), s.eps(3, 2, k));
        EXPECT_EQ(s.e(1, 3, k), s.e(2, 3, k));
    }
    // The first exchange coefficients relax from 0: a tenth of 0.09 E^2/eps.
    const float kk = 0.09f * e_free * e_free / s.eps(4, 4, 3);
    EXPECT_FLOAT_EQ(s.km(4, 4, 3), 0.1f * (kk > 0.001f ? kk : 0.001f));

    // u* at its floor: E = 0.001^2 / 0.3, above its own floor.
    initialise_e_eps(s, 0.001f);
    EXPECT_FLOAT_EQ(s.e(4, 4, 3), 0.001f * 0.001f / 0.3f);
    EXPECT_EQ(s.eps(4, 4, 6), 1.0e-8f);  // 1e-9 / (0.4 d) is below the floor
}

// Binary inputs written by a flow run and a dispersion run, read back by
// the run kinds that take their state from them.
class InitialFromResults : public ::testing::Test {
protected:
    void SetUp() override {
        ModelState w;
        make_state(w);
        for (int k = 1; k <= w.nk - 1; ++k) {
            w.u_in(k) = 0.5f * k;
            w.v_in(k) = -0.25f * k;
        }
        // Values on every face, closed ones too (as a run with a passage
        // there would have stored them).
        w.u.fill(2.0f);
        w.v.fill(-1.0f);
        w.w.fill(0.5f);
        w.ref_speed = 4.5f;
        w.n2_run = 3.0e-4f;
        w.kh.fill(0.7f);
        w.c.fill(2.0e-9f);
        w.substance = "NO2";
        write_wind_file(w, file("a.zwu"), 400.0f, 1000.0f);
        write_turbulence_file(w, file("a.zwt"), 450.0f, 1200.0f, true);
        write_concentration_file(w, file("c.zwk"), 300.0f, 900.0f);
    }
    std::string file(const char* name) const { return (dir_ / name).string(); }

    void prepare(ModelState& s, bool flow, bool follow_up) {
        make_state(s);
        s.run.flow = flow;
        s.run.follow_up = follow_up;
        s.run.eeps = false;  // what the control file would say; the stored flag wins
        s.run.time_limit = 600.0f;
        s.run.files.wind_in = file("a.zwu");
        s.run.files.turbulence_in = file("a.zwt");
        s.run.files.concentration_in = file("c.zwk");
        s.c.fill(1.0f);
        s.dep.fill(1.0f);
    }

    test::TempDir tmp_;
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(InitialFromResults, RunKinds) {
    struct Case { const char* name; bool flow, follow_up; float time, limit, c; };
    const Case cases[] = {
        {"new dispersion run", false, false, 0.0f, 600.0f, 0.0f},       // own limit, time 0, no concentration
        {"follow-up flow run", true, true, 450.0f, 1200.0f, 1.0f},      // turbulence file read last
        {"follow-up dispersion run", false, true, 300.0f, 900.0f, 2.0e-9f},  // concentration file read last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s;
        prepare(s, c.flow, c.follow_up);
        initialise_fields(s);
        EXPECT_EQ(s.run.time, c.time);
        EXPECT_EQ(s.run.time_limit, c.limit);
        EXPECT_TRUE(s.run.eeps);
        EXPECT_EQ(s.u_in(3), 1.5f);
        EXPECT_EQ(s.v_in(3), -0.75f);
        EXPECT_EQ(s.u(4, 3, 5), 2.0f);
        EXPECT_EQ(s.v(4, 3, 2), -1.0f);
        EXPECT_EQ(s.w(4, 3, 3), 0.5f);
        // Faces the masks of this run close are at rest: the building column
        // (3, 3) up to its roof, the layer below the ground.
        EXPECT_EQ(s.u(3, 3, 3), 0.0f);
        EXPECT_EQ(s.u(4, 3, 2), 0.0f);
        EXPECT_EQ(s.v(3, 4, 3), 0.0f);
        EXPECT_EQ(s.w(3, 3, 4), 0.0f);
        EXPECT_EQ(s.u(5, 2, 1), 0.0f);
        EXPECT_EQ(s.ref_speed, 4.5f);
        EXPECT_EQ(s.n2_run, 3.0e-4f);
        EXPECT_EQ(s.kh(4, 4, 4), 0.7f);
        EXPECT_EQ(s.c(4, 4, 4), c.c);
        if (!c.flow && !c.follow_up) { EXPECT_EQ(s.dep(2, 2), 0.0f); }
        EXPECT_EQ(s.ustar_in, 0.0f);  // nothing computed
    }
}

TEST_F(InitialFromResults, MissingInputIsAnError) {
    ModelState s;
    prepare(s, false, false);
    s.run.files.turbulence_in = file("missing.zwt");
    EXPECT_THROW(initialise_fields(s), FileError);
}

}  // namespace
}  // namespace zephlo
