#pragma once
// Errors of file operations shared by every program of the system.
#include <stdexcept>
#include <string>

namespace zephlo {

// A file could not be opened, read or written, or held a value that could
// not be read. what() names the file, the line (when known) and what was
// expected, e.g. "EIN/abc.inp, line 4: expected an integer, found 'x1'".
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zephlo
