#pragma once
// time_step and check_stationarity are declared in model/routines.h.
#include "model/state.h"

namespace zephlo {

// Stationarity test of a dispersion step, applied after its step line: the
// run is stationary when the relative change s.c_rel_change of the summed
// concentration is below 0.001; when it is below 1e-30 (nothing changes any
// more) the model time is also set to 1e6 s so that a time limit ends the run.
void check_dispersion_stationarity(ModelState& s);

}  // namespace zephlo
