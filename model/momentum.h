#pragma once
// Momentum equations of the flow run: momentum_u, momentum_v, momentum_w and
// swap_velocity_levels are declared in model/routines.h. Each momentum routine
// advects its component (model/advection.h), then solves the diffusion
// implicitly (vertical line, then two horizontal passes) into u_new, v_new or
// w_new at the component's computed faces, with the time step s.run.dt.
#include "model/advection.h"
#include "model/routines.h"
