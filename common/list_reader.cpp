/*
 * Reads list-directed text: the constructor splits a file (via read_file) or in-memory text into
 * lines once, and the reader then walks them with next_line_, cur_line_, pos_ and in_statement_.
 * begin() opens a statement on the next line, next_token() takes blank-, tab- or comma-separated
 * tokens and moves on to later lines when the current one runs out, and the read_* methods convert
 * tokens with parse_int or parse_real. Real numbers pass through normalize_real, which rewrites
 * Fortran forms for std::from_chars and gives the decimal magnitude that tells underflow from
 * overflow. Every failure throws FileError with an English and a German message.
 */
#include "common/list_reader.h"
#include "common/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "common/errors.h"
#include "common/paths.h"

namespace zephlo {

namespace {

bool is_sep(char c) { return c == ' ' || c == '\t' || c == ','; }

// Splits only at LF and drops one CR before it, so a lone CR stays inside a line; "a\n" gives one
// line, "a\n\nb" gives three, and empty text gives none.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t cut = end;
        if (cut > pos && text[cut - 1] == '\r') --cut;
        lines.emplace_back(text, pos, cut - pos);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

std::string strip(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
    return text.substr(b, e - b);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A Fortran real constant: sign, digits with an optional point (at least one
// digit), and an optional exponent: a letter E, D or Q (any case) with an
// optional sign and digits, or a sign and digits without a letter ("1.5+3").
// Gives it in the form "[-]int.fracE[-]exp" and the decimal exponent of its
// first significant digit (for telling underflow from overflow).
bool normalize_real(const std::string& text, std::string& out, long long& magnitude, bool& zero) {
    size_t i = 0;
    const size_t n = text.size();
    bool neg = false;
    // neg records the sign; the sign is copied into out so that zero and underflow keep it.
    if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    std::string ip, fp;
    while (i < n && is_digit(text[i])) ip += text[i++];
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) fp += text[i++];
    }
    // A point alone (".", "+.") has no digit and is refused.
    if (ip.empty() && fp.empty()) return false;
    long long exp = 0;
    if (i < n) {
        char c = text[i];
        bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q';
        if (letter) ++i;
        // Without a letter, only a sign may start the exponent: "1.5+3" reads as 1.5e3, while
        // "1.5x3" is refused.
        if (!letter && c != '+' && c != '-') return false;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
        // An exponent needs digits: "1.5E" and "1.5E+" are refused.
        if (i >= n || !is_digit(text[i])) return false;
        while (i < n && is_digit(text[i])) {
            // Digits after the exponent reaches 1e8 are dropped, so exp stays below about 1e9 and
            // cannot overflow long long; from_chars still finds such a value out of range.
            if (exp < 100000000) exp = exp * 10 + (text[i] - '0');
            ++i;
        }
        if (eneg) exp = -exp;
    }
    // Anything left after the number is refused, so "1.5e3x" fails.
    if (i != n) return false;
    out = neg ? "-" : "";
    out += ip.empty() ? "0" : ip;
    out += ".";
    out += fp.empty() ? "0" : fp;
    // For example "1.5D3" becomes "1.5e3" and "-.5" becomes "-0.5e0", a form from_chars reads in
    // general format.
    out += "e" + std::to_string(exp);
    // Decimal exponent of the first significant digit.
    std::string all = ip + fp;
    size_t first = all.find_first_not_of('0');
    zero = first == std::string::npos;
    // For "0.00123e2": all is "000123", first is 3, so magnitude = 2 + 1 - 3 - 1 = -1 (the value
    // is 1.23e-1). It is meaningless when zero is set, and callers check zero first.
    magnitude = exp + static_cast<long long>(ip.size()) - static_cast<long long>(first) - 1;
    return true;
}

template <typename T>
bool parse_real_t(const std::string& text, T& value) {
    std::string s = strip(text);
    std::string norm;
    long long magnitude = 0;
    bool zero = false;
    if (!normalize_real(s, norm, magnitude, zero)) return false;
    bool neg = norm[0] == '-';
    // All-zero digits give a signed zero at once: "-0.0E99999" is -0, not a range error.
    if (zero) {
        value = neg ? -T(0) : T(0);
        return true;
    }
    T v{};
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v, std::chars_format::general);
    if (res.ptr != norm.data() + norm.size()) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // A negative magnitude means the value is too small for T: "1e-46" as a float reads as 0
        // with its sign. A positive magnitude is an overflow and is refused.
        if (magnitude < 0) {  // underflow: the value is below the smallest one of the type
            value = neg ? -T(0) : T(0);
            return true;
        }
        return false;
    }
    if (res.ec != std::errc()) return false;
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string describe(const std::string& token) { return quote_found(token); }

}  // namespace

bool parse_int(const std::string& text, long long& value) {
    std::string s = strip(text);
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    unsigned long long acc = 0;
    // A negative number may reach one past LLONG_MAX, so "-9223372036854775808" is accepted.
    const unsigned long long limit = neg ? static_cast<unsigned long long>(LLONG_MAX) + 1ull
                                         : static_cast<unsigned long long>(LLONG_MAX);
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        unsigned d = static_cast<unsigned>(s[i] - '0');
        // Checks before multiplying, so acc * 10 + d never exceeds limit or wraps.
        if (acc > (limit - d) / 10) return false;
        acc = acc * 10 + d;
    }
    // The magnitude of LLONG_MIN does not fit a long long, so it is assigned directly instead of
    // negated.
    if (neg) value = acc == static_cast<unsigned long long>(LLONG_MAX) + 1ull ? LLONG_MIN : -static_cast<long long>(acc);
    else value = static_cast<long long>(acc);
    return true;
}

bool parse_real(const std::string& text, double& value) { return parse_real_t(text, value); }
bool parse_real(const std::string& text, float& value) { return parse_real_t(text, value); }

// Uses only normalize_real's zero flag, with no conversion: "1e-300" has a nonzero digit and gives
// false, though parse_real reads it as 0.
bool written_as_zero(const std::string& text) {
    std::string norm;
    long long magnitude = 0;
    bool zero = false;
    return normalize_real(strip(text), norm, magnitude, zero) && zero;
}

ListReader::ListReader(const std::string& path) : name_(path), lines_(split_lines(read_file(path))) {}

ListReader::ListReader(const std::string& name, const std::string& text)
    : name_(name), lines_(split_lines(text)) {}

// When no line is left, pos_ goes to the end of the last line read, so the next token reports end
// of file instead of reading its rest. With no line read yet (cur_line_ -1), the error comes from
// next_token.
void ListReader::begin() {
    in_statement_ = true;
    if (next_line_ < static_cast<int>(lines_.size())) {
        cur_line_ = next_line_++;
        pos_ = 0;
    } else if (cur_line_ >= 0) {
        pos_ = lines_[static_cast<size_t>(cur_line_)].size();  // nothing left to read
    }
}

namespace {
// What was expected, in German for the front end's messages.
std::string erwartet(const std::string& expected) {
    if (expected == "an integer") return "eine ganze Zahl";
    if (expected == "an integer in the range of 32 bits") return "eine ganze Zahl im Bereich von 32 Bit";
    if (expected == "a real number") return "eine Zahl";
    return expected;
}
}  // namespace

void ListReader::fail(const std::string& expected, const std::string& found) const {
    const std::string zeile = std::to_string(line_number());
    throw FileError(name_ + ", line " + zeile + ": expected " + expected + ", found " + found,
                    name_ + ", Zeile " + zeile + ": " + erwartet(expected) + " erwartet, gefunden " + found);
}

// Each pass takes a token from the current line if one remains, otherwise advances a line. At the
// end it throws, with a message that tells an empty file from running out after the last line.
bool ListReader::next_token(std::string& token, const char* expected) {
    if (!in_statement_) begin();
    for (;;) {
        if (cur_line_ >= 0 && cur_line_ < static_cast<int>(lines_.size())) {
            const std::string& line = lines_[static_cast<size_t>(cur_line_)];
            while (pos_ < line.size() && is_sep(line[pos_])) ++pos_;
            if (pos_ < line.size()) {
                size_t end = pos_;
                while (end < line.size() && !is_sep(line[end])) ++end;
                token.assign(line, pos_, end - pos_);
                pos_ = end;
                return true;
            }
        }
        if (next_line_ >= static_cast<int>(lines_.size())) {
            if (lines_.empty())
                throw FileError(name_ + ": expected " + expected + ", found an empty file",
                                name_ + ": " + erwartet(expected) + " erwartet, die Datei ist leer");
            throw FileError(name_ + ", end of file after line " + std::to_string(lines_.size()) + ": expected " + expected,
                            name_ + ", Dateiende nach Zeile " + std::to_string(lines_.size()) + ": " +
                                erwartet(expected) + " erwartet");
        }
        cur_line_ = next_line_++;
        pos_ = 0;
    }
}

int ListReader::read_int() {
    std::string token;
    next_token(token, "an integer");
    long long v = 0;
    if (!parse_int(token, v)) fail("an integer", describe(token));
    // parse_int accepts the full long long range; a value that would not survive the int cast is
    // refused here.
    if (v < INT_MIN || v > INT_MAX) fail("an integer in the range of 32 bits", describe(token));
    return static_cast<int>(v);
}

float ListReader::read_real() {
    std::string token;
    next_token(token, "a real number");
    float v = 0;
    if (!parse_real(token, v)) fail("a real number", describe(token));
    return v;
}

double ListReader::read_double() {
    std::string token;
    next_token(token, "a real number");
    double v = 0;
    if (!parse_real(token, v)) fail("a real number", describe(token));
    return v;
}

std::string ListReader::read_word() {
    std::string token;
    next_token(token, "a word");
    return token;
}

// Always opens a new statement, so the values start on a fresh line; n <= 0 gives an empty vector
// but still skips a line.
std::vector<float> ListReader::read_reals(int n) {
    begin();
    std::vector<float> v;
    v.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i) v.push_back(read_real());
    return v;
}

std::vector<int> ListReader::read_ints(int n) {
    begin();
    std::vector<int> v;
    v.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i) v.push_back(read_int());
    return v;
}

// Closes the statement, so the next read_* begins on the line after the one returned.
bool ListReader::read_line(std::string& line) {
    in_statement_ = false;
    if (next_line_ >= static_cast<int>(lines_.size())) return false;
    cur_line_ = next_line_++;
    line = lines_[static_cast<size_t>(cur_line_)];
    pos_ = line.size();
    return true;
}

bool ListReader::at_end() const { return next_line_ >= static_cast<int>(lines_.size()); }

// 0 before any line has been touched (cur_line_ is -1).
int ListReader::line_number() const { return cur_line_ + 1; }

const std::string& ListReader::name() const { return name_; }

}  // namespace zephlo
