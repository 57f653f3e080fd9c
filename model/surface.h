#pragma once
// Surface-layer coefficients of the flow step: profile values at the ground and
// on roofs from the transfer table, friction velocities at the ground, on roofs
// and at building walls. surface_wall_friction itself is declared in
// model/routines.h.
#include "model/state.h"

namespace zephlo {

// Friction velocities and the table value u*/U never go below this, m/s.
constexpr float kMinFrictionVelocity = 0.001f;

// Profile values f_m (U/u*) and f_h of the surface layer under the centre of
// layer k (distance hz(k) from the surface) for the wind speed `speed` there,
// roughness length z0 and the run's N^2. Sets the lookup inputs of s.transfer.
void surface_layer_values(ModelState& s, float speed, int k, float z0, float& f_m, float& f_h);

}  // namespace zephlo
