#pragma once
// Fortran-style fixed-format output, independent of the process locale.
// A number that does not fit its field is written in full (the field widens);
// no asterisks are ever written.
#include <cstdint>
#include <string>

namespace zephlo {

std::string fmt_i(long long value, int width);                 // I w
std::string fmt_f(double value, int width, int decimals);      // F w.d
// E w.d: mantissa 0.1 <= m < 1 with d digits, "E", exponent sign, two digits,
// e.g. fmt_e(1.2345e-4, 11, 4) == " 0.1235E-03". Zero is 0.0000E+00.
std::string fmt_e(double value, int width, int decimals);
// Scaled exponent form of width 12 used by the result tables, e.g. "1.E+03".
std::string fmt_scale_e(double value, int width = 12);
// Pads text with blanks on the right to width (never cuts).
std::string pad_right(const std::string& text, int width);
// Pads the line with blanks so that the next item starts in column col (1-based).
void to_column(std::string& line, int col);

}  // namespace zephlo
