#pragma once
// Reading of the model's control file "zephlo.ini": fixed columns, values
// from column 70 on.
#include <string>

#include "model/state.h"

namespace zephlo {

class ListReader;

// Text of columns first..last (1-based, inclusive) of a line; shorter lines
// give what they have.
std::string column_text(const std::string& line, int first, int last);

// Next line of the control file; throws FileError naming the file, the line
// and what was expected when the file ends early.
std::string control_line(ListReader& control, const char* expected);

// Driver part of the control file: lines 1 and 2 are skipped, line 3 gives
// the run kind.
void read_run_kind(ModelState& s, ListReader& control);

}  // namespace zephlo
