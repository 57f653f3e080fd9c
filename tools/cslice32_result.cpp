/*
 * Shared pieces of the slice converters: checked reading of result records, text formatting of
 * numbers and file names, a line-based control file reader, staged writing of a file set and the
 * top-level error handler. read_result_header walks records 1 to 5 in order through
 * next_record_checked, so each record's length is verified before its values are taken, and leaves
 * the reader at the record after the roughness lengths. ControlLines keeps the control file split
 * into trimmed lines that callers fetch by number. StagedFiles writes every file to a temporary
 * beside its target and renames them only after all were written; a failure removes the
 * temporaries still pending.
 */
#include "tools/cslice32_result.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "model/state.h"

namespace zephlo::tools {

namespace {

// Names the record about to be read (number + 1); current_record below names the one just read.
std::string record_place(const RecordReader& in) {
    return in.path() + ", record " + std::to_string(in.record_number() + 1);
}

std::string current_record(const RecordReader& in) {
    return in.path() + ", record " + std::to_string(in.record_number());
}

// Grid lines of one axis, `first` to `last` (1-based): finite and strictly
// increasing, so that every cell has a positive width.
void check_grid_lines(const RecordReader& in, const std::vector<float>& v, int first, int last, const char* axis) {
    for (int n = 1; n <= static_cast<int>(v.size()); ++n)
        if (!std::isfinite(v[static_cast<size_t>(n - 1)]))
            throw FileError(current_record(in) + ": expected finite " + axis + " grid lines, found " +
                            value_text(v[static_cast<size_t>(n - 1)]) + " as line " + std::to_string(n));
    for (int n = first + 1; n <= last; ++n)
        if (!(v[static_cast<size_t>(n - 1)] > v[static_cast<size_t>(n - 2)]))
            throw FileError(current_record(in) + ": expected strictly increasing " + axis + " grid lines, found " +
                            value_text(v[static_cast<size_t>(n - 2)]) + " and then " +
                            value_text(v[static_cast<size_t>(n - 1)]) + " as lines " + std::to_string(n - 1) +
                            " and " + std::to_string(n));
}

}  // namespace

// Three failures, each naming the record: the end of the file, an incomplete record (the reader's
// own message appended) and a record of the wrong length.
void next_record_checked(RecordReader& in, long long bytes, const char* what, const char* kind) {
    if (in.at_end())
        throw FileError(record_place(in) + ": expected " + what + " (" + std::to_string(bytes) +
                        " bytes), found the end of the file; the file is truncated or not a " + kind +
                        " file");
    // Taken before next_record so the message names the record being read even when next_record
    // throws.
    const std::string place = record_place(in);
    try {
        in.next_record();
    } catch (const FileError& e) {
        throw FileError(place + ": expected " + what + ", found an incomplete record; the file is truncated or not a " +
                        kind + " file (" + e.what() + ")");
    }
    const long long found = static_cast<long long>(in.remaining());
    if (found != bytes)
        throw FileError(place + ": expected " + what + " (" + std::to_string(bytes) + " bytes), found " +
                        std::to_string(found) + " bytes; the file is not a " + kind + " file or is damaged");
}

ResultHeader read_result_header(RecordReader& in, const char* kind) {
    ResultHeader h;
    next_record_checked(in, 80, "the configuration name", kind);
    next_record_checked(in, 16, "the grid sizes and the rotation", kind);
    h.ni = in.get_int();
    h.nj = in.get_int();
    h.nk = in.get_int();
    h.rotation = in.get_real();
    // The sizes a model run can write: at least one configuration cell per
    // axis, at most the model's grid.
    if (h.ni < 4 || h.nj < 4 || h.nk < 3 || h.ni > kMaxI || h.nj > kMaxJ || h.nk > kMaxK)
        throw FileError(current_record(in) + ": expected grid sizes of 4 to " + std::to_string(kMaxI) + " x 4 to " +
                        std::to_string(kMaxJ) + " x 3 to " + std::to_string(kMaxK) + " grid lines, found " +
                        std::to_string(h.ni) + " x " + std::to_string(h.nj) + " x " + std::to_string(h.nk) +
                        "; the file is not a " + kind + " file or is damaged");
    if (!std::isfinite(h.rotation))
        throw FileError(current_record(in) + ": expected a finite grid rotation, found " + value_text(h.rotation));
    // Computed in long long; for ni = 6, nj = 5 there are 20 columns, so the roof record must hold
    // 80 bytes and the roughness record 84.
    const long long columns = static_cast<long long>(h.ni - 1) * (h.nj - 1);

    // One 4-byte real per grid line, x then y then z.
    next_record_checked(in, 4LL * (h.ni + h.nj + h.nk), "the grid lines", kind);
    h.x.resize(h.ni);
    h.y.resize(h.nj);
    h.z.resize(h.nk);
    in.get_reals(h.x.data(), h.x.size());
    in.get_reals(h.y.data(), h.y.size());
    in.get_reals(h.z.data(), h.z.size());
    check_grid_lines(in, h.x, 1, h.ni, "x");
    check_grid_lines(in, h.y, 1, h.nj, "y");
    // z(1) bounds the layer of zero thickness below the ground.
    check_grid_lines(in, h.z, 2, h.nk, "z");

    next_record_checked(in, 4 * columns, "the roof indices", kind);
    h.roof.resize(static_cast<size_t>(columns));
    in.get_ints(h.roof.data(), h.roof.size());
    // Roof index = building level + 2: from the ground (2) to the top of the grid (nk).
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            // Checked per column with 1-based (i, j), the same pair the message shows.
            const int32_t r = h.roof_index(i, j);
            if (r < 2 || r > h.nk)
                throw FileError(current_record(in) + ", column (" + std::to_string(i) + ", " + std::to_string(j) +
                                "): expected a roof index from 2 to " + std::to_string(h.nk) + ", found " +
                                std::to_string(r));
        }

    // Only the length of the roughness record is checked; its values are not read.
    next_record_checked(in, 4 * columns + 4, "the roughness lengths", kind);
    return h;
}

void check_finite(const RecordReader& in, const std::vector<float>& values, int ni, int nj, float scale,
                  const char* what) {
    // A finite value whose scaled value overflows is refused too, with a note that it lies beyond
    // the output's range. The position comes from n = (i-1) + ni((j-1) + nj(k-1)); with ni = nj =
    // 5, n = 59 gives (5, 2, 3).
    for (size_t n = 0; n < values.size(); ++n) {
        if (std::isfinite(values[n]) && std::isfinite(scale * values[n])) continue;
        const long long i = static_cast<long long>(n % static_cast<size_t>(ni)) + 1;
        const long long j = static_cast<long long>(n / static_cast<size_t>(ni) % static_cast<size_t>(nj)) + 1;
        const long long k = static_cast<long long>(n / (static_cast<size_t>(ni) * static_cast<size_t>(nj))) + 1;
        throw FileError(current_record(in) + ", at (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
                        std::to_string(k) + "): expected a finite " + what + ", found " +
                        value_text(values[n]) + (std::isfinite(values[n]) ? " (beyond the range of the output)" : ""));
    }
}

std::string value_text(float value) {
    char buf[32];
    // std::to_chars writes the shortest text that reads back to the same float, e.g. 1e10f as
    // "1e+10"; 32 bytes hold any float.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string geometry_text(const ResultHeader& h) {
    std::string t;
    t += fmt_i(h.ni - 1, 4) + fmt_i(h.nj - 1, 4) + fmt_i(h.nk - 2, 4) + fmt_f(h.rotation, 8, 2) + "\n";
    for (int i = 1; i <= h.ni; ++i) t += fmt_f(h.xl(i), 8, 1);
    t += "\n";
    for (int j = 1; j <= h.nj; ++j) t += fmt_f(h.yl(j), 8, 1);
    t += "\n";
    for (int k = 2; k <= h.nk; ++k) t += fmt_f(h.zl(k), 8, 1);
    t += "\n";
    for (int j = h.nj - 1; j >= 1; --j) {
        for (int i = 1; i <= h.ni - 1; ++i) t += fmt_i(h.roof_index(i, j) - 2, 3);
        t += "\n";
    }
    t += "j\n";
    t += fmt_f(0.0, 8, 1) + fmt_f(0.0, 8, 1) + "\n";
    return t;
}

std::string fmt_pe(float value, int width) {
    // The shared fixed-format writer, so that ties round like every other
    // number the system writes (half away from zero of the exact value).
    return zephlo::fmt_pe(value, width, 4, 2);
}

std::string level_suffix(int layer) {
    std::string s = std::to_string(layer);
    // Pads to two digits: 3 gives "03", 12 stays "12"; larger numbers keep all their digits.
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

std::string level_file_name(const std::string& folder, const std::string& base, int layer) {
    // For example ("AUS", "~U101010", 1) gives "AUS/~U101010.~01".
    return folder + "/" + base + ".~" + level_suffix(layer);
}

// ---- ControlLines ----

namespace {

// A text from a file for a message: Latin-1 shown as UTF-8, control bytes
// escaped, at most 40 characters.
std::string quoted(const std::string& text) {
    constexpr size_t kShown = 40;
    std::string shown;
    // Shows at most 40 bytes, adding "..." inside the quotes when the text is longer; a control
    // byte becomes \xHH, so a tab reads \x09.
    for (size_t n = 0; n < text.size() && n < kShown; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return "'" + path_from_file_text(shown) + (text.size() > kShown ? "...'" : "'");
}

// Separators only split words for first_word; path lines are taken whole, so blanks and commas
// stay inside paths.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

ControlLines::ControlLines(const std::string& path) : name_(path) {
    if (!file_exists(path)) throw FileError(path + ": the control file does not exist");
    const std::string text = read_file(path);
    size_t start = 0;
    // A final newline adds no empty line, since the loop ends once start reaches the size;
    // "a\n\nb" gives three lines with an empty middle one.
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
    // Always throws; callers rely on fail never returning.
    throw FileError(name_ + ", line " + std::to_string(line) + ": " + message);
}

const std::string& ControlLines::line_text(int line, const char* what) const {
    // Line numbers are 1-based; a number past the last line reports the end of the file.
    if (line > static_cast<int>(lines_.size())) fail(line, std::string("expected ") + what + ", found the end of the file");
    const std::string& text = lines_[static_cast<size_t>(line - 1)];
    if (text.empty()) fail(line, std::string("expected ") + what + ", found an empty line");
    return text;
}

std::string ControlLines::path(int line, const char* what) const {
    const std::string& text = line_text(line, what);
    // Trailing blanks are already gone, so this catches tabs and other control bytes inside the
    // path; leading blanks stay part of it.
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f)
            fail(line, std::string("expected ") + what + " without control characters, found " + quoted(text));
    }
    return path_from_file_text(text);
}

// Skips leading separators and takes up to the next one: " 7, rest" gives "7"; a line of only
// commas throws.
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
    // Parsed as long long and then range-checked, so "3000000000" is refused instead of wrapping
    // to a negative int32.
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
    // Only records the pair; nothing touches the disk before commit.
    files_.emplace_back(path, std::move(content));
}

void StagedFiles::discard() {
    // After a successful commit temps_ is empty, so the destructor's discard removes nothing.
    for (const auto& [temp, target] : temps_) ::unlink(temp.c_str());
    temps_.clear();
}

void StagedFiles::commit() {
    // The process id and a counter that persists across calls make temporary names unique within
    // the process; O_EXCL retries on EEXIST up to 100 times, and any other error stops at once.
    static unsigned serial = 0;
    for (const auto& [path, content] : files_) {
        const std::string target = resolve_path(path);
        int fd = -1;
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            // The temporary sits beside its target, e.g. "x.~00.~tmp1234_0", so the rename stays
            // within one folder.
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
        // Short writes continue from where they stopped and EINTR repeats the call; any other
        // failure closes the descriptor and removes every temporary so far.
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
    // Renames start only after every temporary is complete, so a failed write leaves the targets
    // as they were.
    for (size_t n = 0; n < temps_.size(); ++n) {
        if (::rename(temps_[n].first.c_str(), temps_[n].second.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            // The first n temporaries already carry their target names, so they are dropped from
            // the list before discard removes the rest; those targets keep their new content.
            temps_.erase(temps_.begin(), temps_.begin() + static_cast<long>(n));
            discard();
            throw FileError(files_[n].first + ": cannot be replaced (" + why + ")");
        }
    }
    temps_.clear();
    files_.clear();
}

// Prints "program: message" on stderr, e.g. "wslice32: AUS/~U101010.~in: cannot be written (Is a
// directory)".
int run_tool(const char* program, void (*body)()) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", program);
    }
    return 1;
}

}  // namespace zephlo::tools
