#pragma once
// Transport equations of the E-epsilon closure. epsilon_equation and
// tke_equation are declared in model/routines.h (time step s.run.dt); the
// advection routines fill the work field s.tke_work with the advected eps or E.
#include "model/routines.h"

namespace zephlo {

void epsilon_advection(ModelState& s);
void tke_advection(ModelState& s);

}  // namespace zephlo
