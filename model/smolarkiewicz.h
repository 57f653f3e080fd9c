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
//
// On cells of one size and with a field that is not negative, an
// antidiffusive velocity is at most 1.25 times the transport velocity of its
// face (the normal part (1 - C) times it, each cross term half a Courant
// number of it, and the time step keeps the Courant numbers of a cell to 0.5
// together). Beside a narrow row or column, where the face value of c1 is
// taken close to the narrow cell's value, and where the diffusion has left
// cells below zero, the antidiffusive velocities grow to many times the
// wind: a corrective step then takes more out of a cell than it holds, or
// turns the transport at a face against the wind, and the field swings and
// grows, or settles with the substance held back upwind of the narrow cells.
// Two bounds therefore act in every corrective pass, each only where it is
// exceeded:
//   - an antidiffusive velocity is cut to kMaxAntidiffusiveRatio times the
//     transport velocity of its face, keeping its sign;
//   - where the velocities leaving a cell take more than kMaxOutflowCourant
//     of its content in one step (checked in the step itself), they are
//     scaled down to it and the step is made again.
// Where neither is exceeded the result is that of the plain scheme, to the
// bit. s.c_bounds counts the faces cut and the cells scaled in the last call.
#include "model/state.h"

namespace zephlo {

// The largest antidiffusive velocity of a face, in units of the transport
// velocity it corrects.
constexpr float kMaxAntidiffusiveRatio = 1.25f;

// The most a corrective donor-cell step may take out of a cell in one step,
// as a share of what the cell holds: with it, a step keeps a field that is not
// negative so.
constexpr float kMaxOutflowCourant = 1.0f;

// With `bounded` false, the plain scheme without the bounds: for measuring
// what they cost (bench/dispersion_step_bench) and for comparing with it.
void advect_smolarkiewicz(ModelState& s, float dt, int nik, bool bounded = true);

// Scales, in every computed cell whose outgoing antidiffusive velocities
// (s.ua, s.va, s.wa) take more than kMaxOutflowCourant of its content in one
// step of dt, those velocities by one factor so that they take at most that
// much; the rest stay as they are. Returns the number of cells so bounded.
long bound_corrective_outflow(ModelState& s, float dt);

}  // namespace zephlo
