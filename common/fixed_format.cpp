#include "common/fixed_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zephlo {

namespace {

std::string right_align(const std::string& text, int width) {
    if (width > 0 && static_cast<int>(text.size()) < width)
        return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
    return text;
}

// Exact decimal value of a finite, non-negative double: all its digits
// (no leading zeros except a single one for values below 1 written as "0")
// and the number of digits before the decimal point. Every binary fraction
// has a finite decimal expansion; it is produced exactly, so the rounding
// below sees the true value and not an already rounded one.
struct Decimal {
    std::string digits;  // significant digits as written, e.g. "0125" for 0.125
    int int_digits = 0;  // digits before the point, e.g. 1 for 0.125
};

Decimal exact_decimal(double x) {
    Decimal d;
    if (x == 0.0) {
        d.digits = "0";
        d.int_digits = 1;
        return d;
    }
    // Number of fractional decimal digits of the exact value: x = m * 2^e with
    // m odd gives -e digits when e < 0.
    int e2 = 0;
    double frac = std::frexp(x, &e2);  // x = frac * 2^e2, 0.5 <= frac < 1
    uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
    int e = e2 - 53;
    while (m != 0 && (m & 1u) == 0) {
        m >>= 1;
        ++e;
    }
    int nfrac = e < 0 ? -e : 0;
    std::string buf(static_cast<size_t>(nfrac) + 330, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, nfrac);
    buf.resize(static_cast<size_t>(res.ptr - buf.data()));
    size_t point = buf.find('.');
    if (point == std::string::npos) {
        d.digits = buf;
        d.int_digits = static_cast<int>(buf.size());
    } else {
        d.digits = buf.substr(0, point) + buf.substr(point + 1);
        d.int_digits = static_cast<int>(point);
    }
    return d;
}

// Rounds the digit string to its first `keep` digits, half away from zero
// (the value is exact, so a following digit of 5 or more means at least one
// half). Returns true when the carry added a leading digit.
bool round_digits(std::string& digits, int keep) {
    if (keep < 0) keep = 0;
    if (static_cast<int>(digits.size()) <= keep) {
        digits.append(static_cast<size_t>(keep) - digits.size(), '0');
        return false;
    }
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (!up) return false;
    for (int i = keep - 1; i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
            digits[static_cast<size_t>(i)] = '0';
        } else {
            ++digits[static_cast<size_t>(i)];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

bool all_zero(const std::string& digits) {
    for (char c : digits)
        if (c != '0') return false;
    return true;
}

// Text of NaN and infinities, right-aligned.
std::string special(double value, int width) {
    if (std::isnan(value)) return right_align("NaN", width);
    std::string s = value < 0 ? "-" : "";
    s += (width >= static_cast<int>(s.size()) + 8) ? "Infinity" : "Inf";
    return right_align(s, width);
}

std::string exponent_text(int exp, int min_digits) {
    std::string s = exp < 0 ? "-" : "+";
    std::string digits = std::to_string(exp < 0 ? -exp : exp);
    if (static_cast<int>(digits.size()) < min_digits)
        digits.insert(0, static_cast<size_t>(min_digits) - digits.size(), '0');
    return s + digits;
}

// Significant digits of |value| rounded to n digits and the decimal exponent
// X with |value| = 0.d1d2...dn * 10^X. Zero gives n zeros and X = 0.
void significant(double value, int n, std::string& digits, int& exp10) {
    Decimal d = exact_decimal(std::fabs(value));
    size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.assign(static_cast<size_t>(n), '0');
        exp10 = 0;
        return;
    }
    digits = d.digits.substr(first);
    exp10 = d.int_digits - static_cast<int>(first);
    if (round_digits(digits, n)) {
        digits.resize(static_cast<size_t>(n));
        ++exp10;
    }
}

}  // namespace

std::string fmt_i(long long value, int width) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return right_align(std::string(buf, res.ptr), width);
}

std::string fmt_f(double value, int width, int decimals) {
    if (!std::isfinite(value)) return special(value, width);
    if (decimals < 0) decimals = 0;
    Decimal d = exact_decimal(std::fabs(value));
    std::string digits = d.digits;
    int int_digits = d.int_digits;
    if (round_digits(digits, int_digits + decimals)) ++int_digits;
    std::string int_part = digits.substr(0, static_cast<size_t>(int_digits));
    std::string frac_part = digits.substr(static_cast<size_t>(int_digits));
    // Strip leading zeros of the integer part, keeping one.
    size_t nz = int_part.find_first_not_of('0');
    int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
    // A value that rounds to zero is written without a sign.
    bool negative = std::signbit(value) && !all_zero(digits);
    std::string sign = negative ? "-" : "";
    std::string text = sign + int_part + "." + frac_part;
    if (width > 0 && static_cast<int>(text.size()) > width && int_part == "0") {
        // The zero before the point is optional; leave it out when that
        // makes the number fit.
        std::string shorter = sign + "." + frac_part;
        if (static_cast<int>(shorter.size()) <= width && !frac_part.empty()) text = shorter;
    }
    return right_align(text, width);
}

std::string fmt_e(double value, int width, int decimals) {
    if (!std::isfinite(value)) return special(value, width);
    if (decimals < 1) decimals = 1;
    std::string digits;
    int exp10 = 0;
    significant(value, decimals, digits, exp10);
    bool negative = std::signbit(value) && !all_zero(digits);
    std::string sign = negative ? "-" : "";
    std::string tail = "." + digits + "E" + exponent_text(exp10, 2);
    std::string text = sign + "0" + tail;
    if (width > 0 && static_cast<int>(text.size()) > width &&
        static_cast<int>(text.size()) - 1 <= width)
        text = sign + tail;  // the leading zero is optional
    return right_align(text, width);
}

int e_decimals_apart(double value, std::initializer_list<double> bounds, int decimals) {
    int d = decimals < 1 ? 1 : decimals;
    for (; d < 17; ++d) {
        const std::string text = fmt_e(value, 0, d);
        bool apart = true;
        for (double bound : bounds)
            if (bound != value && fmt_e(bound, 0, d) == text) apart = false;
        if (apart) break;
    }
    return d;
}

std::string fmt_pe(double value, int width, int decimals, int exp_digits) {
    if (!std::isfinite(value)) return special(value, width);
    if (decimals < 0) decimals = 0;
    std::string digits;
    int exp10 = 0;
    significant(value, decimals + 1, digits, exp10);
    bool zero = all_zero(digits);
    bool negative = std::signbit(value) && !zero;
    std::string text = negative ? "-" : "";
    text += digits.substr(0, 1) + "." + digits.substr(1) + "E" +
            exponent_text(zero ? 0 : exp10 - 1, exp_digits);
    return right_align(text, width);
}

std::string fmt_scale_e(double value, int width) { return fmt_pe(value, width, 0, 2); }

namespace {

bool put_fitting(std::string& line, const std::string& text, int width) {
    const bool starts_line = line.empty() || line.back() == '\n';
    // The writers right-align in the field: a text that fits has the width.
    if (static_cast<long long>(text.size()) > width || (!starts_line && text.front() != ' ')) return false;
    line += text;
    return true;
}

}  // namespace

bool put_i(std::string& line, long long value, int width) { return put_fitting(line, fmt_i(value, width), width); }

bool put_f(std::string& line, double value, int width, int decimals) {
    return std::isfinite(value) && put_fitting(line, fmt_f(value, width, decimals), width);
}

bool put_pe(std::string& line, double value, int width, int decimals, int exp_digits) {
    return std::isfinite(value) && put_fitting(line, fmt_pe(value, width, decimals, exp_digits), width);
}

bool put_f_fitted(std::string& line, double value, int width, int decimals) {
    for (int d = decimals; d >= 0; --d)
        if (put_f(line, value, width, d)) return true;
    return false;
}

std::string kept_apart(std::string field) {
    if (field.empty() || field[0] != ' ') field.insert(0, 1, ' ');
    return field;
}

std::string pad_right(const std::string& text, int width) {
    if (width > 0 && static_cast<int>(text.size()) < width)
        return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

void to_column(std::string& line, int col) {
    if (col > 1 && static_cast<int>(line.size()) < col - 1)
        line.append(static_cast<size_t>(col - 1) - line.size(), ' ');
}

}  // namespace zephlo
