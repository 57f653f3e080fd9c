#pragma once
// The frame shared by the converter tools cslice32, wslice32 and vprof32: the
// reading of a tool control file, the writing of a set of output files that
// appear all together or not at all, and the program frame that turns a
// failure into a message and an exit status.
#include <cstdint>
#include <string>
#include <utility>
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
