#pragma once
// Pieces shared by cslice32 and wslice32: the common header of the binary
// result files, the geometry file of a result and the number layouts and
// names of the level files.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/record_file.h"
#include "model/result_files.h"

namespace zephlo::tools {

// The common header of the binary results and its checks are the model's
// (model/result_files.h), so that the tools refuse what the model refuses.
using zephlo::next_record_checked;
using zephlo::read_result_header;
using zephlo::ResultHeader;

// A value of a result that does not fit its field in an output file (the
// fitting writers put_i, put_f and put_pe of common/fixed_format.h said no):
// throws FileError naming the result file, the record, the place of the value
// (", cell (2, 3, 4)") and what was expected, before anything is written.
[[noreturn]] void refuse_field(const std::string& file, int record, const std::string& place, const std::string& what,
                               double value, int width, const char* output);

// Geometry file of a result up to and including the line of the two zeros
// after "j": the widened grid in the layout of a configuration file (a real
// wider than its field keeps a blank before it, see kept_apart).
std::string geometry_text(const ResultHeader& h);

// The cell indices that begin a line (i, j and, in the source lines of a
// geometry file, k, each in a field of 4 after the text before them), appended
// to `line` with the fitting writer put_i of common/fixed_format.h; an index
// that does not fit (the grid sizes of record 2 decide them) is refused with
// refuse_field before anything is written. The model's grid bounds (kMaxI,
// kMaxJ, kMaxK) keep every index within its field.
inline constexpr int kIndexWidth = 4;
void put_indices(std::string& line, const std::string& file, std::initializer_list<int> indices, const char* output);

// A real in scaled exponent form (one digit before the point, four after,
// e.g. "  1.2345E-03"), right-aligned in 12 characters, appended to `line`
// when it fits its field (put_pe of common/fixed_format.h).
inline constexpr int kScaledWidth = 12;
bool put_scaled(std::string& line, float value);

// Two-digit layer number of a level file name ("00", "07", "12").
std::string level_suffix(int layer);

// Name of a level file: folder + "/" + base + ".~" + two-digit layer.
std::string level_file_name(const std::string& folder, const std::string& base, int layer);

}  // namespace zephlo::tools
