#pragma once
// Errors of file operations shared by every program of the system.
#include <stdexcept>
#include <string>
#include <utility>

namespace zephlo {

// A file could not be opened, read or written, or held a value that could
// not be read. what() names the file, the line (when known) and what was
// expected, e.g. "EIN/abc.inp, line 4: expected an integer, found 'x1'".
// The file layer also gives the message in German (UTF-8) for the front end,
// which speaks German to its user; german() is empty when only what() exists.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message) : std::runtime_error(message) {}
    FileError(const std::string& message, std::string german)
        : std::runtime_error(message), german_(std::move(german)) {}
    const std::string& german() const { return german_; }

private:
    std::string german_;
};

}  // namespace zephlo
