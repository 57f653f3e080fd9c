// One-dimensional boundary-layer column that shapes the inflow profile.
#include "model/profile.h"

#include <cmath>

#include "model/transfer_table.h"
#include "model/tridiag.h"

namespace zephlo {

namespace {

constexpr int kN = ProfileColumn::kLevels;
// Squared buoyancy frequency of the free atmosphere above the column's
// boundary layer: 9.807 * 0.35 * 0.01 / 300 (0.35 K per 100 m).
constexpr float kN2Free = 1.1441501e-4f;
constexpr float kTopSpeed = 10.0f;

}  // namespace

ProfileColumn::ProfileColumn() {
    for (Real1* v : {&dz, &dzp, &w1, &w2, &zc, &u, &km, &kh, &a, &b, &c, &d, &x, &w}) v->allocate(kN);
}

float buoyancy_n2(float dtdz) { return 9.807f * dtdz * 0.01f / 300.0f; }

void profile_grid(ProfileColumn& col) {
    static constexpr float kThickness[kN] = {2.0f,  2.0f,  2.0f,  2.0f,   2.0f,   4.0f,   6.0f,   10.0f,
                                             15.0f, 25.0f, 40.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                             100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                             100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    for (int k = 1; k <= kN; ++k) col.dz(k) = kThickness[k - 1];
    for (int k = 1; k <= kN - 1; ++k) {
        col.dzp(k) = (col.dz(k) + col.dz(k + 1)) / 2.0f;
        col.w1(k) = 0.5f * col.dz(k) / col.dzp(k);
    }
    for (int k = 2; k <= kN; ++k) col.w2(k) = 0.5f * col.dz(k) / col.dzp(k - 1);
    col.zc(1) = 0.5f * col.dz(1);
    for (int k = 2; k <= kN; ++k) col.zc(k) = col.zc(k - 1) + col.dzp(k - 1);
}

void profile_surface(ProfileColumn& col, SurfaceTransferTable& table, float n2) {
    const float z1 = 0.5f * col.dz(1);
    const float u1 = col.u(1);
    table.rib = (z1 + col.z0) * (z1 * n2) / (u1 * u1 + 1.0e-15f);
    table.lnz = std::log((z1 + col.z0) / col.z0);
    float fm = 0.0f, fh = 0.0f;
    surface_table_lookup(table, fm, fh);
    col.ustar = u1 / fm;
    if (col.ustar <= 0.001f) col.ustar = 0.001f;
    col.ks = col.ustar * z1 / fm;
}

void profile_init(ProfileColumn& col, SurfaceTransferTable& table, float n2) {
    for (int k = 1; k <= kN; ++k) col.u(k) = kTopSpeed;
    profile_surface(col, table, n2);
}

float profile_local_n2(float n2, float z) {
    if (z < 500.0f) return n2;
    if (z < 1000.0f) return n2 * (1.0f - (z - 500.0f) * 0.002f);
    if (z < 1500.0f) return kN2Free * (1.0f - (1500.0f - z) * 0.002f);
    return kN2Free;
}

void profile_mixing(ProfileColumn& col, float n2) {
    float u_top_below = 0.0f;  // U at the lower face of level k (the ground for k = 1)
    for (int k = 1; k <= kN - 1; ++k) {
        const float z = col.zc(k);
        const float n2z = profile_local_n2(n2, z);
        const float u_top = col.w1(k) * col.u(k + 1) + col.w2(k + 1) * col.u(k);
        const float shear = (u_top - u_top_below) / col.dz(k);
        const float s2 = shear * shear;
        u_top_below = u_top;
        const float lambda = n2z > 0.0f ? 12.5f : (n2z == 0.0f ? 30.0f : 100.0f);
        const float l = 0.4f * (z + col.z0) / (1.0f + 0.4f * z / lambda);
        if (n2z < s2)
            col.km(k) = l * l * std::sqrt(s2 - n2z);
        else
            col.km(k) = 0.001f;
        col.kh(k) = 1.35f * col.km(k);
    }
    col.km(kN) = col.km(kN - 1);
    col.kh(kN) = col.kh(kN - 1);
}

float profile_timestep(const ProfileColumn& col) {
    float dt = 100.0f;
    for (int k = 1; k <= kN; ++k) {
        const float dtk = col.dz(k) * col.dz(k) / col.kh(k);
        if (dtk < dt) dt = dtk;
    }
    return dt;
}

void profile_diffuse(ProfileColumn& col, float dt) {
    constexpr int n = kN - 1;
    float k_below = col.ks;
    for (int k = 1; k <= n; ++k) {
        const float k_above = col.w1(k) * col.km(k + 1) + col.w2(k + 1) * col.km(k);
        const float d_below = k == 1 ? 0.5f * (col.dz(1) * col.dz(1)) : col.dzp(k - 1) * col.dz(k);
        col.a(k) = -k_below * dt / d_below;
        col.c(k) = -k_above * dt / (col.dzp(k) * col.dz(k));
        col.b(k) = 1.0f - col.a(k) - col.c(k);
        col.d(k) = col.u(k);
        k_below = k_above;
    }
    col.d(n) = col.d(n) - col.c(n) * col.u(kN);
    tridiag_solve(n, col.a, col.b, col.c, col.d, col.x, col.w);
    for (int k = 1; k <= n; ++k) col.u(k) = col.x(k);
}

void profile_model(ProfileColumn& col, SurfaceTransferTable& table, float z0, float n2) {
    col.z0 = z0;
    col.ks = 0.0f;
    col.ustar = 0.0f;
    for (int k = 1; k <= kN; ++k) {
        col.km(k) = 0.0f;
        col.kh(k) = 0.0f;
    }
    profile_grid(col);
    profile_init(col, table, n2);
    for (int it = 0; it < ProfileColumn::kIterations; ++it) {
        profile_surface(col, table, n2);
        profile_mixing(col, n2);
        const float dt = profile_timestep(col);
        profile_diffuse(col, dt);
    }
}

namespace {

// ln((h + z0)/z0) for z0 > 0. Below a roughness length of about 1e-38 m the
// quotient overflows single precision (and a denormal z0 overflows it for
// every height of the column); the logarithm is then taken as the difference
// ln(h + z0) - ln(z0), which is finite for every positive z0. Where the
// quotient is finite it is evaluated as it always was, so every profile of a
// roughness length above that stays bit for bit the same.
float log_height_ratio(float h, float z0) {
    const float ratio = (h + z0) / z0;
    if (std::isfinite(ratio)) return std::log(ratio);
    return std::log(h + z0) - std::log(z0);
}

}  // namespace

float profile_at(const ProfileColumn& col, float h) {
    if (!(h > 0.0f)) return 0.0f;
    if (h < col.zc(1)) {
        // Surface layer below the first level centre: the logarithmic law of
        // the column's own surface layer, through the ground and level 1.
        if (col.z0 > 0.0f)
            return col.u(1) * (log_height_ratio(h, col.z0) / log_height_ratio(col.zc(1), col.z0));
        return col.u(1) * (h / col.zc(1));
    }
    if (h >= col.zc(kN)) return col.u(kN);
    int k = 2;
    while (!(col.zc(k) > h)) ++k;
    return col.u(k) - (col.zc(k) - h) * (col.u(k) - col.u(k - 1)) / col.dzp(k - 1);
}

float profile_scaled(const ProfileColumn& col, float u_anem, float z_anem, float h) {
    const float scale = u_anem / profile_at(col, z_anem);
    return scale * profile_at(col, h);
}

}  // namespace zephlo
