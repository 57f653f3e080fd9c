#pragma once
// Pressure projection. pressure_coefficients and pressure_sor are declared in
// model/routines.h; pressure_sor uses s.run.dt. The helpers below work on the
// computed cells i = 2..ni-2, j = 2..nj-2, k = 2..nk-2.
#include "model/routines.h"

namespace zephlo {

// Fills s.div (cell divergence, 1/s) from the current level of u, v, w.
void divergence_field(ModelState& s);
// Largest |div| with its cell; i, j, k are left untouched when every |div| is 0.
void max_divergence(const ModelState& s, float& dmax, int32_t& i, int32_t& j, int32_t& k);
// Current level from the new level and the pressure; rdt = 1/dt.
void velocity_correction(ModelState& s, float rdt);

}  // namespace zephlo
