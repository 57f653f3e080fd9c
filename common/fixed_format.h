#pragma once
// Fortran-style fixed-format output, independent of the process locale.
// A number that does not fit its field is written in full (the field widens);
// no asterisks are ever written.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zephlo {

std::string fmt_i(long long value, int width);                 // I w
std::string fmt_f(double value, int width, int decimals);      // F w.d
// E w.d: mantissa 0.1 <= m < 1 with d digits, "E", exponent sign, two digits,
// e.g. fmt_e(1.2346e-4, 11, 4) == " 0.1235E-03" (1.2345e-4 gives 0.1234: its
// binary value lies below the half). Zero is 0.0000E+00.
// Three exponent digits when the exponent needs them ("0.1000E+100"). The
// zero before the point is left out when only that makes the number fit.
// Rounding of every form: half away from zero of the exact binary value; a
// value that rounds to zero is written without a minus sign.
std::string fmt_e(double value, int width, int decimals);
// Decimals of the E form for a message that shows a value beside the bounds
// of a range it lies outside: the fewest, from `decimals` on, with which the
// value's text differs from the text of each bound it differs from (at most
// 17, which tells any two doubles apart). model time 10000001 s beside a
// bound of 1e7 s needs 8: "0.10000001E+08", "0.10000000E+08".
int e_decimals_apart(double value, std::initializer_list<double> bounds, int decimals = 4);
// Scaled exponent form of the result-table titles: one digit before the
// point, no decimals, "E", sign, two exponent digits, right-aligned in width
// (the titles use 7: " 1.E+03" for a factor of about 1000).
std::string fmt_scale_e(double value, int width = 7);
// Exponent form with one digit before the point (Fortran 1PE w.d): d
// decimals, "E", sign and at least exp_digits exponent digits, e.g.
// fmt_pe(500, 23, 14, 4) == " 5.00000000000000E+0002" (the real form of the
// front end's text files). fmt_scale_e(v, w) == fmt_pe(v, w, 0, 2).
std::string fmt_pe(double value, int width, int decimals, int exp_digits = 2);
// Fixed fields that must hold their value, in files that other programs
// read by columns or split at blanks (the tools' level and geometry files,
// vprof32's answer): appends the text of fmt_i / fmt_f / fmt_pe to `line` and
// returns true when the value fits its field; otherwise leaves `line` as it
// was and returns false, and the caller refuses the value before it writes
// anything. A value that is not finite never fits. A field that follows other
// text on its line (`line` is neither empty nor ends with a line end) must
// keep at least one blank before its text, so that a reader that splits the
// line at blanks finds every column; a field that starts its line may fill it.
bool put_i(std::string& line, long long value, int width);
bool put_f(std::string& line, double value, int width, int decimals);
bool put_pe(std::string& line, double value, int width, int decimals, int exp_digits = 2);
// put_f with the most decimals, from `decimals` down to none, whose text fits
// the field: a value that fits with `decimals` is written as put_f writes it,
// a wider one gives up decimals before it gives up its place (-101.662155 in
// a field of 9 after other text: " -101.662", not "-101.6622"). False, with
// `line` as it was, when not even the text without decimals fits.
bool put_f_fitted(std::string& line, double value, int width, int decimals);
// A field of a text file whose readers split lines at blanks (configurations
// and the tools' geometry files): the text of a fixed-format writer with a
// blank put in front when it fills its width or was widened beyond it, so
// that it never runs into the field before it.
std::string kept_apart(std::string field);
// Pads text with blanks on the right to width (never cuts).
std::string pad_right(const std::string& text, int width);
// Pads the line with blanks so that the next item starts in column col (1-based).
void to_column(std::string& line, int col);

}  // namespace zephlo
