#pragma once
// Errors of file operations shared by every program of the system.
#include <exception>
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

// The text of an error for a user who reads German (UTF-8): the German
// message of a FileError when it has one, else what(). Every message the
// front end shows about an error goes through this.
inline std::string german_message(const std::exception& error) {
    if (const auto* f = dynamic_cast<const FileError*>(&error); f && !f->german().empty()) return f->german();
    return error.what();
}

}  // namespace zephlo
