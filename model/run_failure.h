#pragma once
// A run that can no longer give a sound result (a non-finite or exploding
// field): the routine that finds it throws RunFailure, and the driver ends the
// run with the message on the console and in the run log, exit status 1, and
// neither tables nor result files.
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

// Throws RunFailure when a velocity, the pressure or a turbulence field of a
// flow run holds a value that is not finite, naming step, field, cell and value.
void check_flow_fields(const ModelState& s);

}  // namespace zephlo
