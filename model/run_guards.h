#pragma once
// The run's guards. A run whose fields can no longer give a sound result ends
// in the step that shows it: the guard throws RunFailure naming the step, the
// cell and the value, and the driver ends the run with that message on the
// console and in the run log, exit status 1, and neither tables nor result
// files (earlier results of the same names stay as they are).
//
// Flow runs: after every step, check_flow_fields holds every field the wind
// and turbulence results hold to the range their readers accept
// (model/result_files.h): velocities, exchange coefficients, turbulence and
// surface-layer values to their stored bounds, the pressure and the
// divergence criterion to finite values.
//
// Dispersion runs: in every step, book_held_substance adds what the domain
// holds at most (the airborne mass at the start and what the sources emitted
// since); check_concentration_field then holds the step's new field to
//   - finite concentrations and deposits,
//   - no cell with more than kHeldMargin times that mass,
//   - an airborne mass of 0 or more,
//   - step values (largest concentration and change in mg/m^3, relative
//     change, airborne mass) that are finite, as the step line writes them.
// Both run in every step, whatever criterion ends the run. A cell below zero
// is not judged in the step: the diffusion sweeps may leave one for a step in
// a run that settles with none. A field that grows without bound leaves one
// of the limits above. At the end of the run,
// check_concentration_result judges the whole field, computed cells or not,
// and the deposits by the rule of the concentration result's readers
// (judge_concentration_field and judge_deposit_columns of
// model/result_files.h): every value in its range and no more than a small
// share of the substance below zero. A run ending with exit status 0 so
// writes a result that its follow-up run and cslice32 read, and a run that
// ends in a transient deep below zero, or in a field that grows or swings,
// ends without one. At the end of every run,
// check_model_time holds the model time to the range of the results.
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
// is not finite or lies outside the range its result file holds, naming step,
// field, cell and value.
void check_flow_fields(const ModelState& s);

// A cell of a sound dispersion run holds at most this multiple of the
// substance the domain has ever held; the margin leaves room for rounding in
// the booked mass and catches a field that grows without a source.
constexpr double kHeldMargin = 10.0;

// Books the substance of step s.run.step with time step dt into
// s.c_mass_held: at step 1 the airborne mass of the start (positive values of
// the computed cells) and the sources' emission rate, in every step what the
// sources emit in dt.
void book_held_substance(ModelState& s, float dt);

// Checks the new field s.c of the computed cells, the deposit s.dep, the
// airborne mass m_new (kg) and the step values s.c_max, s.c_change_max and
// s.c_rel_change against the limits above.
void check_concentration_field(const ModelState& s, float m_new);

// Throws RunFailure, once at the end of every run, when the model time lies
// beyond the range the result files hold (kModelTimeRange), which only a
// long chain of follow-up runs reaches: its follow-up would refuse the result.
void check_model_time(const ModelState& s);

// Checks, once at the end of a dispersion run, every cell of s.c, s.c_max and
// s.dep against the rule of the concentration result (model/result_files.h).
void check_concentration_result(const ModelState& s);

}  // namespace zephlo
