/*
 * Reads a tool control file into lines and hands out its items by line number, and runs a tool
 * body so that any failure becomes a message and an exit status. The constructor splits the whole
 * file at line feeds and strips trailing blanks, tabs and CRs once. path, integer and real then go
 * through line_text, which refuses a line past the end or an empty one, and each refusal goes
 * through fail, which names the file and the line. run_tool catches every exception, so it returns
 * only 0 or 1.
 */
#include "tools/tool_frame.h"

#include <cstdint>
#include <cstdio>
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
    if (!name_exists(path)) throw FileError(path + ": the control file does not exist");
    const std::string text = read_file(path);
    size_t start = 0;
    // A final line feed adds no empty last line, because the loop stops once start reaches the
    // size: "a\nb" gives "a" and "b", while "a\n" gives only "a".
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
        // A tab (0x09) inside a name is refused as a control byte; trailing tabs were already
        // stripped in the constructor.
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
    // A line holding only separators, such as ",", leaves start equal to end and is refused here.
    if (start == end) fail(line, std::string("expected ") + what + ", found " + quoted(text));
    return text.substr(start, end - start);
}

int32_t ControlLines::integer(int line, const char* what) const {
    const std::string word = first_word(line, what);
    long long v = 0;
    // A word that parses but lies outside the int32 range, such as 3000000000, is refused before
    // the narrowing cast.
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

int run_tool(const char* program, void (*body)()) {
    fail_writes_beyond_size_limit();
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
