#pragma once
// One-dimensional column model of the atmospheric boundary layer that gives
// the vertical shape P(z) of the inflow wind. 30 levels up to 2010 m; one
// speed component is diffused between the ground (0) and a fixed top value
// (10 m/s) with a stability-dependent mixing length and a surface layer from
// the transfer table, for 10000 iterations from U = 10 m/s everywhere.
//
// The column does not depend on ModelState, so a tool can run it on its own:
//
//     SurfaceTransferTable table;
//     read_transfer_table(table, kTransferTablePath);      // model/transfer_table.h
//     ProfileColumn col;
//     profile_model(col, table, z0, buoyancy_n2(dtdz));    // z0 in m, dtdz in K/100 m
//     float u_ref = profile_scaled(col, u_anem, z_anem, z_ref);
//
// Only the shape of the profile matters to callers: they scale it through
// the measured speed at the anemometer height.
#include "common/limits.h"
#include "model/field.h"
#include "model/state.h"

namespace zephlo {

struct ProfileColumn {
    static constexpr int kLevels = 30;
    static constexpr int kIterations = 10000;
    static constexpr float kTop = kProfileTop;  // m, top of the column: the sum of the level thicknesses

    ProfileColumn();   // allocates every vector for kLevels

    float z0 = 0.0f;   // roughness length of the inflow, m (set by profile_model)
    Real1 dz;          // level thickness, 1..30
    Real1 dzp;         // distance between centres of k and k+1, 1..29
    Real1 w1;          // 0.5 dz(k) / dzp(k), 1..29: weight of U(k+1) at the upper face of k
    Real1 w2;          // 0.5 dz(k) / dzp(k-1), 2..30: weight of U(k-1) at the lower face of k
    Real1 zc;          // height of the level centre, 1..30 (1, 3, 5, ... 1960 m)
    Real1 u;           // wind speed at the level centre, m/s
    Real1 km;          // exchange coefficient of momentum, m^2/s
    Real1 kh;          // exchange coefficient of heat, 1.35 km
    float ks = 0.0f;   // exchange coefficient between the ground and level 1
    float ustar = 0.0f;// friction velocity at the ground, m/s
    // Work vectors of the implicit diffusion step.
    Real1 a, b, c, d, x, w;
};

// Squared buoyancy frequency, 1/s^2, of a stratification given in K per 100 m.
float buoyancy_n2(float dtdz);

// The whole computation: grid, start values and 10000 iterations of surface
// layer, mixing, time step and diffusion. The table must have been read; its
// lookup inputs (rib, lnz) are overwritten. Keeps nothing from an earlier call.
void profile_model(ProfileColumn& col, SurfaceTransferTable& table, float z0, float n2);

// The single steps, as profile_model calls them.
void profile_grid(ProfileColumn& col);
void profile_init(ProfileColumn& col, SurfaceTransferTable& table, float n2);     // U = 10, then one surface step
void profile_surface(ProfileColumn& col, SurfaceTransferTable& table, float n2);  // sets ustar and ks
void profile_mixing(ProfileColumn& col, float n2);                                // sets km, kh for 1..30
float profile_timestep(const ProfileColumn& col);                                 // s, at most 100
void profile_diffuse(ProfileColumn& col, float dt);                               // one implicit step of U(1..29)

// Local squared buoyancy frequency of the column at height z for the run's n2.
float profile_local_n2(float n2, float z);

// The profile P(h) at height h above the ground, m: linear between level
// centres; below the first centre the logarithmic law ln((h + z0)/z0) through
// the ground and level 1 (finite for every positive z0, also one so small that
// the quotient overflows single precision), for z0 = 0 a straight line from
// the ground to level 1; from the last centre up the top value. Positive for
// every h > 0; 0 at and below the ground.
float profile_at(const ProfileColumn& col, float h);

// s * P(h) with s = u_anem / P(z_anem): the profile through the measured
// speed u_anem at the anemometer height z_anem (which must be above ground).
float profile_scaled(const ProfileColumn& col, float u_anem, float z_anem, float h);

}  // namespace zephlo
