#include "tools/tool_frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "common/errors.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"

namespace zephlo::tools {

// ---- ControlLines ----

namespace {

// A text from a file for a message: Latin-1 shown as UTF-8, control bytes
// escaped, at most 40 characters.
std::string quoted(const std::string& text) { return console_text(quote_found(text)); }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

ControlLines::ControlLines(const std::string& path) : name_(path) {
    if (!file_exists(path)) throw FileError(path + ": the control file does not exist");
    const std::string text = read_file(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Trailing blanks and a CR are no part of an item.
    for (std::string& l : lines_)
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.pop_back();
}

void ControlLines::fail(int line, const std::string& message) const {
    throw FileError(name_ + ", line " + std::to_string(line) + ": " + message);
}

const std::string& ControlLines::line_text(int line, const char* what) const {
    if (line > static_cast<int>(lines_.size())) fail(line, std::string("expected ") + what + ", found the end of the file");
    const std::string& text = lines_[static_cast<size_t>(line - 1)];
    if (text.empty()) fail(line, std::string("expected ") + what + ", found an empty line");
    return text;
}

std::string ControlLines::path(int line, const char* what) const {
    const std::string& text = line_text(line, what);
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f)
            fail(line, std::string("expected ") + what + " without control characters, found " + quoted(text));
    }
    return path_from_file_text(text);
}

std::string ControlLines::first_word(int line, const char* what) const {
    const std::string& text = line_text(line, what);
    size_t start = 0;
    while (start < text.size() && is_separator(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (start == end) fail(line, std::string("expected ") + what + ", found " + quoted(text));
    return text.substr(start, end - start);
}

int32_t ControlLines::integer(int line, const char* what) const {
    const std::string word = first_word(line, what);
    long long v = 0;
    if (!parse_int(word, v) || v < INT32_MIN || v > INT32_MAX)
        fail(line, std::string("expected ") + what + " (an integer), found " + quoted(word));
    return static_cast<int32_t>(v);
}

float ControlLines::real(int line, const char* what) const {
    const std::string word = first_word(line, what);
    float v = 0.0f;
    if (!parse_real(word, v)) fail(line, std::string("expected ") + what + " (a number), found " + quoted(word));
    return v;
}

// ---- StagedFiles ----

StagedFiles::~StagedFiles() { discard(); }

void StagedFiles::add(const std::string& path, std::string content) {
    files_.emplace_back(path, std::move(content));
}

void StagedFiles::discard() {
    for (const auto& [temp, target] : temps_) ::unlink(temp.c_str());
    temps_.clear();
}

void StagedFiles::commit() {
    static unsigned serial = 0;
    // A folder of a target's name would refuse only the rename, after the
    // files before it had been replaced.
    for (const auto& [path, content] : files_) {
        struct stat st {};
        if (::stat(resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            throw FileError(path + ": cannot be written (" + std::strerror(EISDIR) + ")");
    }
    for (const auto& [path, content] : files_) {
        const std::string target = resolve_path(path);
        int fd = -1;
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = target + ".~tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            const std::string why = std::strerror(errno);
            discard();
            throw FileError(path + ": cannot be written (" + why + ")");
        }
        temps_.emplace_back(temp, target);
        const char* p = content.data();
        size_t left = content.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const std::string why = std::strerror(errno);
                ::close(fd);
                discard();
                throw FileError(path + ": cannot be written (" + why + ")");
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        if (::close(fd) != 0) {
            const std::string why = std::strerror(errno);
            discard();
            throw FileError(path + ": cannot be written (" + why + ")");
        }
    }
    for (size_t n = 0; n < temps_.size(); ++n) {
        if (::rename(temps_[n].first.c_str(), temps_[n].second.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            // The files renamed so far are this run's: none of the set stays.
            for (size_t m = 0; m < n; ++m) ::unlink(temps_[m].second.c_str());
            temps_.erase(temps_.begin(), temps_.begin() + static_cast<long>(n));
            discard();
            throw FileError(files_[n].first + ": cannot be replaced (" + why + ")");
        }
    }
    temps_.clear();
    files_.clear();
}

int run_tool(const char* program, void (*body)()) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, console_text(e.what()).c_str());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", program);
    }
    return 1;
}

}  // namespace zephlo::tools
