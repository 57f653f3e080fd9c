#pragma once
// The frame shared by the converter tools cslice32, wslice32 and vprof32: the
// reading of a tool control file and the program frame that turns a failure
// into a message and an exit status. Their output files are written as one
// set, whole or not at all, by write_files_atomic (common/paths.h).
#include <cstdint>
#include <string>
#include <vector>

namespace zephlo::tools {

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
    // The first word of the line as written (what integer and real read).
    std::string word(int line, const char* what) const { return first_word(line, what); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string> lines_;  // without line ends
    const std::string& line_text(int line, const char* what) const;
    std::string first_word(int line, const char* what) const;
    [[noreturn]] void fail(int line, const std::string& message) const;
};

// Program frame shared by the tools: runs `body`, prints a FileError or any
// other failure to stderr prefixed with the program name (control bytes and
// bytes that are not UTF-8 escaped) and returns the exit status (0 on
// success, 1 on failure).
int run_tool(const char* program, void (*body)());

}  // namespace zephlo::tools
