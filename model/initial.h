#pragma once
// Initial state of a run (initialise_fields, declared in model/routines.h) and
// the start values of the E-epsilon closure.
#include "model/state.h"

namespace zephlo {

// Start values of E and epsilon of a new flow run with the E-epsilon closure,
// from the inflow friction velocity ustar; ends with one exchange_coefficients.
void initialise_e_eps(ModelState& s, float ustar);

// Inflow friction velocity from the inflow profile in the lowest air layer
// (u_in(2), v_in(2) at the height hz(2)) over the roughness z0, for the
// squared buoyancy frequency n2; at least 0.001 m/s. Uses s.transfer.
float inflow_friction_velocity(ModelState& s, float z0, float n2);

}  // namespace zephlo
