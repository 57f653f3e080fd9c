#pragma once
// The reader of the editor's text files (configuration, reference and
// cadastre files): a value is the next run of characters between blanks,
// tabs and line ends, found across as many line ends as it takes; readln
// hands back the rest of the current line and moves to the start of the next.
// Lines may end in LF or CR LF. Errors throw FileError naming the file, the
// line and what was expected. Numbers are parsed independently of the locale.
// The graphics do not use it: their scanner (graphics/result_files.cpp)
// counts every control character as a blank and reports a value it cannot
// read as false, so that the graphics show the part of a configuration or
// statistics file that could be read.
#include "common/errors.h"
#include "common/list_reader.h"
#include "common/text.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace zephlo {

// Reads a text held in memory line by line: values across blanks and line
// ends, whole lines with readln.
class TextScanner {
public:
    TextScanner(const std::string& name, const std::string& text) : name_(name) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(std::move(line));
            start = end + 1;
        }
    }

    bool atEnd() const { return line_ >= lines_.size(); }
    int lineNumber() const { return static_cast<int>(line_) + 1; }

    // The next value (skipping blanks and line ends); "" at the end of the file.
    std::string token() {
        while (line_ < lines_.size()) {
            const std::string& l = lines_[line_];
            while (col_ < l.size() && (l[col_] == ' ' || l[col_] == '\t')) ++col_;
            if (col_ < l.size()) break;
            ++line_;
            col_ = 0;
        }
        if (line_ >= lines_.size()) return std::string();
        const std::string& l = lines_[line_];
        const size_t begin = col_;
        while (col_ < l.size() && l[col_] != ' ' && l[col_] != '\t') ++col_;
        return l.substr(begin, col_ - begin);
    }

    // A real; text, when given, receives the token as written.
    Real real(const char* what, std::string* text = nullptr) {
        const std::string t = token();
        double v = 0;
        if (t.empty() || !parse_real(t, v)) fail(what, t);
        if (text) *text = t;
        return static_cast<Real>(v);
    }

    int32_t integer(const char* what) {
        const std::string t = token();
        long long v = 0;
        if (t.empty() || !parse_int(t, v) || v < INT32_MIN || v > INT32_MAX) fail(what, t);
        return static_cast<int32_t>(v);
    }

    // The rest of the current line; the position moves to the next line.
    // False at the end of the file.
    bool readln(std::string& rest) {
        if (line_ >= lines_.size()) return false;
        rest = lines_[line_].substr(std::min(col_, lines_[line_].size()));
        ++line_;
        col_ = 0;
        return true;
    }
    bool readln() {
        std::string ignored;
        return readln(ignored);
    }

    [[noreturn]] void fail(const std::string& what, const std::string& found) const {
        std::string msg = name_ + ", Zeile " + std::to_string(atEnd() ? lines_.size() + 1 : line_ + 1) + ": " + what +
                          " erwartet";
        msg += found.empty() ? ", Dateiende gefunden" : ", gefunden " + quote_found(found);
        throw FileError(msg);
    }

private:
    std::string name_;
    std::vector<std::string> lines_;
    size_t line_ = 0;
    size_t col_ = 0;
};

}  // namespace zephlo
