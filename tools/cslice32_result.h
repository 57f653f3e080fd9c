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
#include "model/result_files.h"

namespace zephlo::tools {

// The common header of the binary results and its checks are the model's
// (model/result_files.h), so that the tools refuse what the model refuses.
using zephlo::next_record_checked;
using zephlo::read_result_header;
using zephlo::ResultHeader;

// Refuses a field of the current record (i fastest over `ni`, then j over
// `nj`, then k) that holds a value that is not finite or whose product with
// `scale` (the unit of the output) is not: the message names file, record,
// item and cell.
void check_output(const RecordReader& in, const std::vector<float>& values, int ni, int nj, float scale,
                  const char* what);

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
// failure leaves neither a half file nor a mixed set: a target that is a
// folder is refused before anything is written, and when a rename fails
// anyway the files renamed before it are removed. An existing file whose name
// differs only in case is replaced.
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
// other failure to stderr prefixed with the program name (control bytes and
// bytes that are not UTF-8 escaped) and returns the exit status (0 on
// success, 1 on failure).
int run_tool(const char* program, void (*body)());

}  // namespace zephlo::tools
