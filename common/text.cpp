#include "common/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zephlo {

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Reads the UTF-8 sequence at text[i]: returns its length (1 for ASCII) and
// its code point, or 0 when the lead byte is not one or a continuation byte
// is missing.
int utf8_sequence(std::string_view text, size_t i, unsigned& cp) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int len = 0;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;  // stray continuation byte or invalid lead byte
    for (int k = 1; k < len; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    return len;
}

// A complete sequence is well-formed unless it is an overlong form, a
// surrogate or beyond U+10FFFF.
bool utf8_well_formed(int len, unsigned cp) {
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                          (len == 4 && cp < 0x10000);
    return !overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned cp = 0;
        const int len = utf8_sequence(text, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        out += (utf8_well_formed(len, cp) && cp <= 0xFF) ? static_cast<char>(cp) : '?';
        i += len;
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned cp = 0;
        const int len = utf8_sequence(text, i, cp);
        if (len == 0 || !utf8_well_formed(len, cp)) return false;
        i += len;
    }
    return true;
}

bool fits_latin1(std::string_view utf8) {
    if (!is_valid_utf8(utf8)) return false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Lead bytes C2 and C3 start U+0080..U+00FF; any other lead byte
        // starts a character beyond Latin-1.
        if (c >= 0xC0 && c != 0xC2 && c != 0xC3) return false;
    }
    return true;
}

std::string path_from_file_text(std::string_view latin1) { return latin1_to_utf8(latin1); }

bool file_text_from_path(std::string_view utf8_path, std::string& out) {
    if (!fits_latin1(utf8_path)) return false;
    out = utf8_to_latin1(utf8_path);
    return true;
}

std::string list_bytes_to_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    return latin1_to_utf8(bytes);
}

char latin1_lower(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
    return ch;
}

char latin1_upper(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
    return ch;
}

std::string to_lower_latin1(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = latin1_lower(c);
    return out;
}

std::string to_upper_latin1(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = latin1_upper(c);
    return out;
}

int compare_nocase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(latin1_lower(a[i]));
        unsigned char y = static_cast<unsigned char>(latin1_lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equals_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compare_nocase(a, b) == 0;
}

namespace {

// Folds one UTF-8 character starting at text[i]; returns the folded code
// point (or the raw byte for malformed input) and advances i.
unsigned fold_utf8(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return (c >= 'A' && c <= 'Z') ? c + 32u : c;
    }
    if (c == 0xC3 && i + 1 < text.size()) {
        unsigned char d = static_cast<unsigned char>(text[i + 1]);
        if ((d & 0xC0) == 0x80) {
            i += 2;
            unsigned cp = 0xC0u + (d & 0x3F);
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 32;
            return cp;
        }
    }
    ++i;
    return 0x100u + c;  // any other byte compares as itself
}

}  // namespace

bool equals_nocase_utf8(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (fold_utf8(a, i) != fold_utf8(b, j)) return false;
    }
    return i == a.size() && j == b.size();
}

namespace {

// A byte written as \xNN for a message.
void append_escaped(std::string& out, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

}  // namespace

std::string quote_found(std::string_view latin1) {
    constexpr size_t kMost = 40;
    const std::string_view shown = latin1.substr(0, kMost);
    // Control bytes (NUL included, which would end the message for every
    // reader of a C string) are written as \xNN of the file's byte.
    std::string out = "'";
    for (size_t n = 0; n < shown.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(shown[n]);
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            append_escaped(out, c);
        } else {
            out += latin1_to_utf8(shown.substr(n, 1));
        }
    }
    return out + (latin1.size() > kMost ? "...'" : "'");
}

std::string console_text(std::string_view text) {
    std::string out;
    auto escape = [&out](unsigned char c) { append_escaped(out, c); };
    size_t n = 0;
    while (n < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += static_cast<char>(c);
            ++n;
            continue;
        }
        const size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        const bool c1 = c == 0xc2 && n + 1 < text.size() && static_cast<unsigned char>(text[n + 1]) < 0xa0;
        if (len > 1 && !c1 && n + len <= text.size() && is_valid_utf8(text.substr(n, len))) {
            out.append(text.substr(n, len));
            n += len;
        } else {
            escape(c);
            ++n;
        }
    }
    return out;
}

std::string float_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool is_name_text(std::string_view latin1) {
    for (const char c : latin1)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool is_single_word(std::string_view latin1) {
    if (latin1.empty() || !is_name_text(latin1)) return false;
    return latin1.find_first_of(std::string_view(" \x7f", 2)) == std::string_view::npos;
}

double decimal_value(float value, int shift) {
    if (!std::isfinite(value)) return value;
    // The shortest digits in exponent form ("1.04e+01"); the exponent takes
    // the shift, and the double nearest to that decimal is read back.
    char text[48];
    const auto digits = std::to_chars(text, text + 32, value, std::chars_format::scientific);
    char* e = text;
    while (e < digits.ptr && *e != 'e') ++e;
    const char* p = e + 1;
    const bool negative = p < digits.ptr && *p == '-';
    if (p < digits.ptr && (*p == '+' || *p == '-')) ++p;
    int exponent = 0;
    std::from_chars(p, digits.ptr, exponent);
    exponent = (negative ? -exponent : exponent) + shift;
    const auto end = std::to_chars(e + 1, text + sizeof text, exponent);
    double result = 0.0;
    std::from_chars(text, end.ptr, result);
    return result;
}

std::string decimal_text(float value, int shift) {
    if (!std::isfinite(value)) return float_text(value);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, decimal_value(value, shift));
    return std::string(buf, res.ptr);
}

namespace {

// The shortest decimal of a finite single-precision value as
// sign * digits * 10^exponent (at most 9 digits).
struct ShortDecimal {
    bool negative = false;
    uint32_t digits = 0;
    int exponent = 0;
};

ShortDecimal short_decimal(float value) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    ShortDecimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int after_point = 0;
    bool point = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        d.digits = d.digits * 10 + static_cast<uint32_t>(*p - '0');
        if (point) ++after_point;
    }
    int exponent = 0;
    if (p < end) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    d.exponent = exponent - after_point;
    return d;
}

}  // namespace

bool decimal_difference_at_least(float low, float high, float step) {
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(step)) return false;
    // high - low - step as decimal digits, one place per power of ten: the
    // shortest decimals of floats have their digits from 10^-46 to 10^38.
    constexpr int kLowest = -50;
    constexpr int kPlaces = 100;
    int place[kPlaces] = {};
    auto add = [&place](float value, int sign) {
        const ShortDecimal d = short_decimal(value);
        if (d.negative) sign = -sign;
        uint32_t digits = d.digits;
        for (int at = d.exponent - kLowest; digits != 0; ++at, digits /= 10)
            place[at] += sign * static_cast<int>(digits % 10);
    };
    add(high, 1);
    add(low, -1);
    add(step, -1);
    // Carry from the lowest place up, so that every place holds 0 to 9; a sum
    // below zero leaves a borrow past the highest place.
    int carry = 0;
    for (int& digit : place) {
        const int t = digit + carry;
        digit = ((t % 10) + 10) % 10;
        carry = (t - digit) / 10;
    }
    return carry >= 0;
}

std::string trim_blanks(std::string_view text) {
    size_t b = 0, e = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace zephlo
