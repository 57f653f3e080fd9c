// The one-dimensional inflow profile model and the profile read off it.
#include "model/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "inflow_fixture.h"
#include "model/transfer_table.h"

namespace zephlo {
namespace {

ProfileColumn run_column(float z0, float dtdz) {
    SurfaceTransferTable table = test::make_transfer_table();
    ProfileColumn col;
    profile_model(col, table, z0, buoyancy_n2(dtdz));
    return col;
}

float ratio(const ProfileColumn& col, float z, float zref) { return profile_at(col, z) / profile_at(col, zref); }

TEST(ProfileGrid, LevelCentresAndWeights) {
    ProfileColumn col;
    profile_grid(col);
    const float centres[] = {1, 3, 5, 7, 9, 12, 17, 25, 37.5f, 57.5f, 90, 160, 260};
    for (int k = 1; k <= 13; ++k) EXPECT_FLOAT_EQ(col.zc(k), centres[k - 1]) << "level " << k;
    for (int k = 13; k <= 30; ++k) EXPECT_FLOAT_EQ(col.zc(k), 160.0f + 100.0f * (k - 12)) << "level " << k;
    float top = 0.0f;
    for (int k = 1; k <= 30; ++k) top += col.dz(k);
    EXPECT_FLOAT_EQ(top, ProfileColumn::kTop);
    // Face interpolation weights add up to one at every inner face.
    for (int k = 1; k <= 29; ++k) {
        EXPECT_FLOAT_EQ(col.dzp(k), col.zc(k + 1) - col.zc(k));
        EXPECT_FLOAT_EQ(col.w1(k) + col.w2(k + 1), 1.0f);
    }
    EXPECT_FLOAT_EQ(col.w1(11), 0.5f * 40.0f / 70.0f);
}

TEST(ProfileMixing, ExchangeCoefficientRules) {
    // A uniform column: shear only in level 1 (against the ground).
    struct Case { const char* name; float n2; };
    const Case cases[] = {{"neutral", 0.0f}, {"stable", buoyancy_n2(1.0f)}, {"unstable", buoyancy_n2(-1.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileColumn col;
        col.z0 = 0.1f;
        profile_grid(col);
        for (int k = 1; k <= 30; ++k) col.u(k) = 10.0f;
        profile_mixing(col, c.n2);
        const float lambda = c.n2 > 0 ? 12.5f : (c.n2 == 0 ? 30.0f : 100.0f);
        const float l1 = 0.4f * (1.0f + 0.1f) / (1.0f + 0.4f * 1.0f / lambda);
        EXPECT_FLOAT_EQ(col.km(1), l1 * l1 * std::sqrt(25.0f - c.n2));
        for (int k = 2; k <= 29; ++k) {
            const float n2z = profile_local_n2(c.n2, col.zc(k));
            if (n2z >= 0.0f) {
                EXPECT_EQ(col.km(k), 0.001f) << "level " << k;  // no shear, not unstable
            } else {
                const float lam = 100.0f;
                const float l = 0.4f * (col.zc(k) + 0.1f) / (1.0f + 0.4f * col.zc(k) / lam);
                EXPECT_FLOAT_EQ(col.km(k), l * l * std::sqrt(-n2z)) << "level " << k;
            }
            EXPECT_FLOAT_EQ(col.kh(k), 1.35f * col.km(k));
        }
        EXPECT_EQ(col.km(30), col.km(29));
        EXPECT_EQ(col.kh(30), col.kh(29));
        EXPECT_LE(profile_timestep(col), 100.0f);
    }
    // Local stratification: the run's value fades out from 500 to 1000 m, the
    // free atmosphere blends in from 1000 to 1500 m.
    const float n2 = buoyancy_n2(-2.0f);
    EXPECT_EQ(profile_local_n2(n2, 499.0f), n2);
    EXPECT_FLOAT_EQ(profile_local_n2(n2, 750.0f), 0.5f * n2);
    EXPECT_GT(profile_local_n2(0.0f, 1060.0f), 0.0f);
    EXPECT_FLOAT_EQ(profile_local_n2(n2, 1500.0f), 1.1441501e-4f);
    EXPECT_FLOAT_EQ(buoyancy_n2(0.35f), 1.1441501e-4f);
}

TEST(ProfileModel, NeutralProfileFollowsTheLogLawNearTheGround) {
    const ProfileColumn col = run_column(0.1f, 0.0f);
    EXPECT_EQ(col.u(30), 10.0f);
    for (int k = 1; k <= 29; ++k) {
        EXPECT_FLOAT_EQ(profile_at(col, col.zc(k)), col.u(k)) << "level " << k;
        EXPECT_GT(col.u(k), 0.0f);
        EXPECT_LE(col.u(k), col.u(k + 1) + 1e-4f) << "level " << k;  // grows with height
        EXPECT_LE(col.u(k), 10.0f);
    }
    const float z0 = 0.1f;
    for (float z : {2.0f, 3.0f, 5.0f, 8.0f, 12.0f, 15.0f, 20.0f}) {
        const float law = std::log(z / z0) / std::log(10.0f / z0);
        EXPECT_NEAR(ratio(col, z, 10.0f) / law, 1.0f, 0.05f) << "z = " << z;
    }
    // Higher up the asymptotic mixing length (30 m) steepens the profile.
    for (float z : {50.0f, 100.0f}) {
        const float law = std::log(z / z0) / std::log(10.0f / z0);
        EXPECT_GT(ratio(col, z, 10.0f), 1.05f * law) << "z = " << z;
    }
    for (float z : {2.0f, 20.0f, 50.0f, 100.0f})
        std::printf("neutral z0=0.1: P(%g)/P(10) = %.4f, log law %.4f\n", z, ratio(col, z, 10.0f),
                    std::log(z / z0) / std::log(10.0f / z0));
}

TEST(ProfileModel, StratificationChangesTheShape) {
    const ProfileColumn neutral = run_column(0.1f, 0.0f);
    const ProfileColumn stable = run_column(0.1f, 1.0f);
    const ProfileColumn unstable = run_column(0.1f, -1.0f);
    EXPECT_GT(ratio(stable, 50.0f, 10.0f), ratio(neutral, 50.0f, 10.0f));
    EXPECT_LT(ratio(unstable, 50.0f, 10.0f), ratio(neutral, 50.0f, 10.0f));
    for (const ProfileColumn* c : {&stable, &unstable})
        for (float z : {2.0f, 20.0f, 50.0f, 100.0f})
            std::printf("%s: P(%g)/P(10) = %.4f\n", c == &stable ? "stable +1K/100m" : "unstable -1K/100m", z,
                        ratio(*c, z, 10.0f));
}

TEST(ProfileModel, DeliveredTransferTable) {
    // The same properties with the table delivered in data/EIN.
    SurfaceTransferTable table;
    read_transfer_table(table, std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab");
    auto column = [&](float dtdz) {
        ProfileColumn col;
        profile_model(col, table, 0.1f, buoyancy_n2(dtdz));
        return col;
    };
    const ProfileColumn neutral = column(0.0f), stable = column(1.0f), unstable = column(-1.0f);
    const float z0 = 0.1f;
    for (float z : {2.0f, 3.0f, 5.0f, 8.0f, 12.0f, 15.0f, 20.0f}) {
        const float law = std::log(z / z0) / std::log(10.0f / z0);
        EXPECT_NEAR(ratio(neutral, z, 10.0f) / law, 1.0f, 0.05f) << "z = " << z;
    }
    EXPECT_GT(ratio(stable, 50.0f, 10.0f), ratio(neutral, 50.0f, 10.0f));
    EXPECT_LT(ratio(unstable, 50.0f, 10.0f), ratio(neutral, 50.0f, 10.0f));
    for (float z : {2.0f, 20.0f, 50.0f, 100.0f})
        std::printf("delivered table, P(%g)/P(10): neutral %.4f (log law %.4f), stable %.4f, unstable %.4f\n", z,
                    ratio(neutral, z, 10.0f), std::log(z / z0) / std::log(10.0f / z0), ratio(stable, z, 10.0f),
                    ratio(unstable, z, 10.0f));
}

TEST(ProfileAt, ExtendsBelowTheFirstAndAboveTheLastLevel) {
    const ProfileColumn col = run_column(0.1f, 1.0f);
    // Below 1 m: the logarithmic law through the ground and level 1.
    const float z0 = 0.1f;
    EXPECT_FLOAT_EQ(profile_at(col, 0.5f), col.u(1) * std::log(0.6f / z0) / std::log(1.1f / z0));
    float last = 0.0f;
    for (float h : {0.001f, 0.01f, 0.1f, 0.5f, 0.99f, 1.0f}) {
        const float p = profile_at(col, h);
        EXPECT_GT(p, last) << "h = " << h;
        last = p;
    }
    EXPECT_FLOAT_EQ(profile_at(col, 1.0f), col.u(1));
    EXPECT_EQ(profile_at(col, 0.0f), 0.0f);
    EXPECT_EQ(profile_at(col, -3.0f), 0.0f);
    // From the last level centre up: the top value.
    EXPECT_EQ(profile_at(col, 1960.0f), col.u(30));
    EXPECT_EQ(profile_at(col, 5000.0f), col.u(30));
    EXPECT_GT(profile_at(col, 1959.0f), 0.0f);
    // Linear between level centres.
    EXPECT_FLOAT_EQ(profile_at(col, 2.0f), 0.5f * (col.u(1) + col.u(2)));

    // Scaling through the anemometer: the measured speed is reproduced there.
    EXPECT_FLOAT_EQ(profile_scaled(col, 3.5f, 10.0f, 10.0f), 3.5f);
    EXPECT_FLOAT_EQ(profile_scaled(col, 3.5f, 0.5f, 0.5f), 3.5f);
    EXPECT_GT(profile_scaled(col, 3.5f, 10.0f, 0.2f), 0.0f);
}

TEST(ProfileAt, RoughnessOfZeroStaysPositive) {
    // 0 cm is a possible input: the column then caps ln(z/z0) in the lookup,
    // and below the first level the profile falls linearly to the ground.
    const ProfileColumn col = run_column(0.0f, 0.0f);
    for (int k = 1; k <= 30; ++k) EXPECT_TRUE(std::isfinite(col.u(k)) && col.u(k) > 0.0f) << "level " << k;
    EXPECT_FLOAT_EQ(profile_at(col, 0.25f), 0.25f * col.u(1));
}

// Roughness lengths so small that (h + z0)/z0 overflows single precision,
// denormals included: below the first level the profile still follows the
// logarithmic law, close to level 1 (the law's quotient of logarithms nears 1).
TEST(ProfileAt, TinyRoughnessLengthsFollowTheLaw) {
    for (float z0 : {1e-30f, 1e-37f, 1e-39f, 1e-42f, 1e-45f}) {
        const ProfileColumn col = run_column(z0, 0.0f);
        for (float h : {0.001f, 0.1f, 0.5f, 0.99f}) {
            const double law = col.u(1) * ((std::log(double{h} + z0) - std::log(double{z0})) /
                                           (std::log(1.0 + z0) - std::log(double{z0})));
            const float p = profile_at(col, h);
            EXPECT_NEAR(p, law, 1e-5 * law) << "z0 " << z0 << ", h " << h;
            EXPECT_TRUE(p > 0.5f * col.u(1) && p <= col.u(1)) << "z0 " << z0 << ", h " << h << ": " << p;
        }
    }
}

TEST(ProfileModel, EveryCallStartsAfresh) {
    SurfaceTransferTable table = test::make_transfer_table();
    ProfileColumn col;
    profile_model(col, table, 0.5f, buoyancy_n2(-1.0f));
    const float u1_first = col.u(1), u12_first = col.u(12);
    profile_model(col, table, 0.1f, buoyancy_n2(2.0f));
    profile_model(col, table, 0.5f, buoyancy_n2(-1.0f));
    EXPECT_EQ(col.u(1), u1_first);
    EXPECT_EQ(col.u(12), u12_first);
    EXPECT_GE(col.ustar, 0.001f);
}

}  // namespace
}  // namespace zephlo
