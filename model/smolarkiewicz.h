#pragma once
// Positive-definite advection of the concentration (MPDATA): one donor-cell
// step with the stored wind, then up to nik corrective donor-cell steps with
// antidiffusive velocities that include the three-dimensional cross terms.
//
// Input: s.c_work (c*, holding values at the computed cells i = 2..ni-2,
// j = 2..nj-2, k = 2..nk-2 and 0 elsewhere). Result: s.c1 at the computed
// cells. Work fields: s.c1, s.c2, s.ut, s.vt, s.wt, s.ua, s.va, s.wa; their
// zero regions must be zero at the start of a run (they are after allocate()).
// The transport velocities s.ut, s.vt, s.wt are read by the edge functions
// ut_at_xy_edge ... wt_at_yz_edge.
#include "model/state.h"

namespace zephlo {

void advect_smolarkiewicz(ModelState& s, float dt, int nik);

}  // namespace zephlo
