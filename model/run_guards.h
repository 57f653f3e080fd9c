#pragma once
// The run's guards. A run whose fields can no longer give a sound result ends
// in the step that shows it: the guard throws RunFailure naming the step, the
// cell and the value, and the driver ends the run with that message on the
// console and in the run log, exit status 1, and neither tables nor result
// files (earlier results of the same names stay as they are).
//
// Flow runs: after every step, check_flow_fields scans every field the wind
// and turbulence results hold for a value that is not finite.
//
// Dispersion runs: in every step, book_held_substance adds what the domain
// holds at most (the airborne mass at the start and what the sources emitted
// since); check_concentration_field then holds the step's new field to
//   - finite concentrations and deposits,
//   - no cell with more than kHeldMargin times that mass,
//   - no cell below -kNegativeShare times the step's largest concentration
//     (advection and diffusion keep a sound field at or above 0; what they
//     leave below it is rounding, far smaller than this share),
//   - an airborne mass of 0 or more.
// Both run in every step, whatever criterion ends the run.
#include <stdexcept>
#include <string>

#include "model/state.h"

namespace zephlo {

class RunFailure : public std::runtime_error {
public:
    explicit RunFailure(const std::string& message) : std::runtime_error(message) {}
};

// "step n, cell (i, j, k)" of the current step.
std::string step_and_cell(const ModelState& s, int i, int j, int k);

// Throws RunFailure when a velocity, the pressure, an exchange coefficient, a
// turbulence field, a surface-layer value or the inflow profile of a flow run
// is not finite, naming step, field, cell and value.
void check_flow_fields(const ModelState& s);

// A cell of a sound dispersion run holds at most this multiple of the
// substance the domain has ever held; the margin leaves room for rounding in
// the booked mass and catches a field that grows without a source.
constexpr double kHeldMargin = 10.0;
// A sound cell lies at or above -kNegativeShare times the step's largest
// concentration s.c_max.
constexpr float kNegativeShare = 1.0e-3f;

// Books the substance of step s.run.step with time step dt into
// s.c_mass_held: at step 1 the airborne mass of the start (positive values of
// the computed cells) and the sources' emission rate, in every step what the
// sources emit in dt.
void book_held_substance(ModelState& s, float dt);

// Checks the new field s.c of the computed cells, the deposit s.dep and the
// airborne mass m_new (kg) of the step against the limits above; s.c_max
// must hold the step's largest concentration.
void check_concentration_field(const ModelState& s, float m_new);

}  // namespace zephlo
