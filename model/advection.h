#pragma once
// Donor-cell advection of the three velocity components. Each routine reads
// the current level of u, v and w and writes the advected field into the
// previous-level array of its own component (u_old, v_old, w_old) at the
// component's computed faces. The time step is s.run.dt.
#include "model/state.h"

namespace zephlo {

void advect_u_upwind(ModelState& s);
void advect_v_upwind(ModelState& s);
void advect_w_upwind(ModelState& s);

}  // namespace zephlo
