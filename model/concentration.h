#pragma once
// The concentration step of a dispersion run: concentration_step(ModelState&)
// (declared in model/routines.h) applies, with s.run.step, s.run.dt and
// s.run.nik, the sources, deposition and settling, the advection, implicit
// diffusion by alternating directions, the step values s.c_max,
// s.c_change_max, s.c_rel_change and the outflow boundaries. Deposition and
// settling take from a cell at most what it holds. The dispersion guard of
// model/run_guards.h checks the new field in every step and throws
// RunFailure; c and the step values then already hold the new field, but
// the outflow boundaries are not set.
//
// The implicit coefficients s.c_coef_* are computed at step 1 with the time
// step of step 1 and kept for the run.
#include "model/state.h"

namespace zephlo {

// Fills s.c_coef_w ... s.c_coef_t for the computed cells with time step dt.
void concentration_coefficients(ModelState& s, float dt);

}  // namespace zephlo
