#pragma once
// Turbulence closures: production terms and exchange coefficients of the
// E-epsilon closure, and the mixing-length closure. shear_production,
// exchange_coefficients and mixing_length_model are declared in
// model/routines.h; the E and epsilon transport equations live in
// model/tke_transport.h.
#include "model/state.h"

namespace zephlo {

// Lateral boundary cells of K_m and K_h take their inner neighbours' values,
// layers 2..nk-1: south row 1 from row 2 and north row nj-1 from row nj-2
// (columns 2..ni-2), then west column 1 from column 2 and east column ni-1
// from column ni-2 (rows 1..nj-1). Both closures end with it.
void copy_lateral_exchange(ModelState& s);

}  // namespace zephlo
