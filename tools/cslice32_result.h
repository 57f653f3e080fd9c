#pragma once
// Pieces shared by cslice32 and wslice32: the common header of the binary
// result files, the geometry file of a result, the number layouts of the
// level files, the reading of a tool control file and the writing of a set of
// output files that appear all together or not at all.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/record_file.h"

namespace zephlo::tools {

// Records 1 to 5 of a binary result file: grid sizes, rotation, grid lines,
// roof index of every column (building level + 2), ground roughness.
struct ResultHeader {
    int32_t ni = 0, nj = 0, nk = 0;
    float rotation = 0.0f;
    std::vector<float> x, y, z;   // 1-based through the accessors below
    std::vector<int32_t> roof;    // i = 1..ni-1, j = 1..nj-1

    float xl(int i) const { return x[i - 1]; }
    float yl(int j) const { return y[j - 1]; }
    float zl(int k) const { return z[k - 1]; }
    int32_t roof_index(int i, int j) const {
        return roof[static_cast<size_t>(i - 1) + static_cast<size_t>(ni - 1) * (j - 1)];
    }
    // Number of values of a cell field (cells 1..ni-1, 1..nj-1, 1..nk-1).
    size_t cells() const { return static_cast<size_t>(ni - 1) * (nj - 1) * (nk - 1); }
    // Offset of cell (i, j, k) in a cell field.
    size_t cell(int i, int j, int k) const {
        return static_cast<size_t>(i - 1) +
               static_cast<size_t>(ni - 1) * (static_cast<size_t>(j - 1) + static_cast<size_t>(nj - 1) * (k - 1));
    }
};

// Reads the next record and checks that it holds exactly `bytes` bytes;
// `what` names its content in the message. `kind` names the kind of result
// file expected ("concentration result", "wind result").
void next_record_checked(RecordReader& in, long long bytes, const char* what, const char* kind);

// Reads records 1 to 5; throws FileError, naming record and what was
// expected, on a short, long or missing record, on grid sizes beyond the
// model's, a rotation that is not finite, grid lines that are not finite or
// do not increase strictly (x and y throughout, z from the ground up) and roof
// indices outside 2 .. nk.
ResultHeader read_result_header(RecordReader& in, const char* kind);

// Refuses a field of the current record (i fastest over `ni`, then j over
// `nj`, then k) that holds a value that is not finite or whose product with
// `scale` is not: the message names record and cell.
void check_finite(const RecordReader& in, const std::vector<float>& values, int ni, int nj, float scale,
                  const char* what);

// A real as short text for messages ("nan", "inf", "1e+30", "-0").
std::string value_text(float value);

// Geometry file of a result up to and including the line of the two zeros
// after "j": the widened grid in the layout of a configuration file.
std::string geometry_text(const ResultHeader& h);

// A real in scaled exponent form (one digit before the point, four after,
// e.g. "  1.2345E-03"), right-aligned in `width` characters.
std::string fmt_pe(float value, int width = 12);

// Two-digit layer number of a level file name ("00", "07", "12").
std::string level_suffix(int layer);

// Name of a level file: folder + "/" + base + ".~" + two-digit layer.
std::string level_file_name(const std::string& folder, const std::string& base, int layer);

// A tool control file: one item per line. A name is the whole line without
// its trailing blanks and CR, so it keeps blanks, commas and slashes; it is
// Latin-1 text and comes back as a UTF-8 path. A number is the first word of
// its line (words end at a blank or comma). Every accessor throws FileError
// naming the file, the line and what was expected.
class ControlLines {
public:
    explicit ControlLines(const std::string& path);  // throws FileError when it cannot be read

    std::string path(int line, const char* what) const;
    int32_t integer(int line, const char* what) const;
    float real(int line, const char* what) const;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string> lines_;  // without line ends
    const std::string& line_text(int line, const char* what) const;
    std::string first_word(int line, const char* what) const;
    [[noreturn]] void fail(int line, const std::string& message) const;
};

// Output files that are written under temporary names and renamed over their
// targets only when every one of them has been written completely, so that a
// failure leaves neither a half file nor a mixed set. An existing file whose
// name differs only in case is replaced.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    void add(const std::string& path, std::string content);
    // Writes all temporary files, then renames them; throws FileError and
    // removes every temporary file when one cannot be written.
    void commit();

private:
    std::vector<std::pair<std::string, std::string>> files_;  // target, content
    std::vector<std::pair<std::string, std::string>> temps_;  // temporary, resolved target
    void discard();
};

// Program frame shared by the tools: runs `body`, prints a FileError or any
// other failure to stderr prefixed with the program name and returns the exit
// status (0 on success, 1 on failure).
int run_tool(const char* program, void (*body)());

}  // namespace zephlo::tools
