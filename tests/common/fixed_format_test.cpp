#include "common/fixed_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace zephlo;

namespace {

struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
};

}  // namespace

TEST(FixedFormat, IntegerRightAlignedAndWidened) {
    EXPECT_EQ(fmt_i(5, 3), "  5");
    EXPECT_EQ(fmt_i(-12, 6), "   -12");
    EXPECT_EQ(fmt_i(9999, 3), "9999");  // widened, no asterisks
    EXPECT_EQ(fmt_i(-100, 3), "-100");
    EXPECT_EQ(fmt_i(0, 1), "0");
}

TEST(FixedFormat, FixedPointRounding) {
    const Case cases[] = {
        {0.125, 5, 2, " 0.13"},            // exact half: away from zero
        {-0.125, 6, 2, " -0.13"},
        {2.5, 3, 0, " 3."},                // F w.0 keeps the point
        {0.5, 2, 0, "1."},
        {1.005, 6, 2, "  1.00"},           // binary value lies below the half
        {9.96, 4, 1, "10.0"},              // carry into a new digit
        {-999.94, 7, 1, " -999.9"},
        {static_cast<double>(0.1f), 12, 9, " 0.100000001"},  // exact value of the float
        {1234.5, 10, 1, "    1234.5"},
        {1e-300, 8, 3, "   0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt_f(c.value, c.width, c.decimals), c.expected) << c.value << " F" << c.width << "." << c.decimals;
}

TEST(FixedFormat, FixedPointZeroSignAndWidening) {
    const Case cases[] = {
        {-0.0, 5, 2, " 0.00"},             // negative zero has no sign
        {-0.001, 5, 2, " 0.00"},           // nor has a value that rounds to zero
        {-0.005, 5, 2, "-0.01"},
        {12345.678, 6, 1, "12345.7"},      // widened instead of asterisks
        {1e20, 5, 1, "100000000000000000000.0"},
        {-123.456, 3, 2, "-123.46"},
        {0.5, 3, 2, ".50"},                // optional zero left out to fit
        {-0.5, 4, 2, "-.50"},
        {-0.5, 3, 2, "-0.50"},             // does not fit either way: in full
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt_f(c.value, c.width, c.decimals), c.expected) << c.value << " F" << c.width << "." << c.decimals;
}

TEST(FixedFormat, ExponentForm) {
    const Case cases[] = {
        {1.2346e-4, 11, 4, " 0.1235E-03"},
        {1.2345e-4, 11, 4, " 0.1234E-03"},  // binary value below the half
        {12345.0, 16, 4, "      0.1235E+05"},  // exact half: away from zero
        {-12345.0, 16, 4, "     -0.1235E+05"},
        {0.99996, 10, 4, "0.1000E+01"},     // rounds up to the next power of ten
        {0.99994, 10, 4, "0.9999E+00"},
        {1.0, 16, 4, "      0.1000E+01"},
        {0.0, 10, 4, "0.0000E+00"},
        {-0.0, 11, 4, " 0.0000E+00"},
        {-1.2346e-4, 10, 4, "-.1235E-03"},  // optional zero left out to fit
        {-1.2346e-4, 11, 4, "-0.1235E-03"},
        {-5.0, 7, 4, "-0.5000E+01"},        // widened
        {1e100, 11, 4, "0.1000E+101"},      // three exponent digits
        {1e-100, 10, 4, "0.1000E-99"},
        {static_cast<double>(std::numeric_limits<float>::denorm_min()), 14, 4, "    0.1401E-44"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt_e(c.value, c.width, c.decimals), c.expected) << c.value << " E" << c.width << "." << c.decimals;
}

TEST(FixedFormat, ScaledExponentForm) {
    // Title factor of a table whose largest value is 3.2: starting from 1e15
    // the factor is multiplied by 0.1 in single precision until f*3.2 < 1e4.
    float f = 1.0e15f;
    while (f * 3.2f >= 1.0e4f) f = f * 0.1f;
    EXPECT_EQ(fmt_scale_e(f), " 1.E+03");
    EXPECT_EQ(fmt_scale_e(f, 7), " 1.E+03");
    EXPECT_EQ(fmt_scale_e(999.99994f, 7), " 1.E+03");
    EXPECT_EQ(fmt_scale_e(1.0e-3, 7), " 1.E-03");
    EXPECT_EQ(fmt_scale_e(5e-7, 7), " 5.E-07");
    EXPECT_EQ(fmt_scale_e(1e15, 5), "1.E+15");  // widened
    EXPECT_EQ(fmt_pe(500.0, 23, 14, 4), " 5.00000000000000E+0002");
    EXPECT_EQ(fmt_pe(-0.0123, 23, 14, 4), "-1.23000000000000E-0002");
    EXPECT_EQ(fmt_pe(0.0, 23, 14, 4), " 0.00000000000000E+0000");
    EXPECT_EQ(fmt_pe(9.5, 8, 0), "  1.E+01");
}

TEST(FixedFormat, SpecialValues) {
    EXPECT_EQ(fmt_f(std::nan(""), 6, 2), "   NaN");
    EXPECT_EQ(fmt_e(-std::numeric_limits<double>::infinity(), 10, 4), " -Infinity");
    EXPECT_EQ(fmt_f(std::numeric_limits<double>::infinity(), 4, 1), " Inf");
}

TEST(FixedFormat, PaddingAndColumns) {
    EXPECT_EQ(pad_right("abc", 6), "abc   ");
    EXPECT_EQ(pad_right("abcdef", 3), "abcdef");  // never cuts
    std::string line = " Anemometerhoehe";
    to_column(line, 47);
    EXPECT_EQ(line.size(), 46u);
    line += fmt_f(10.0, 6, 1);
    EXPECT_EQ(line.substr(46), "  10.0");
    std::string longer(60, 'x');
    to_column(longer, 52);
    EXPECT_EQ(longer.size(), 60u);  // never moves back
}

// A value that does not fit its field is refused, not widened: its own field
// when it starts the line, its field less the blank that parts it from the
// field before it otherwise. The line stays as it was.
TEST(FixedFormat, FittingWritersRefuseWhatDoesNotFit) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        const char* line;  // text before the field
        char form;         // 'i', 'f' or 'e' (put_pe with 4 decimals)
        double value;
        int width, decimals;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"w -100 after v", "   -0.59", 'f', -100.0, 9, 4, nullptr},
        {"w 1000 after v", "   -0.15", 'f', 1000.0, 9, 4, nullptr},
        {"w -1000 after v", " -1000.00", 'f', -1000.0, 9, 4, nullptr},
        {"w 99.9999 after v", "    0.00", 'f', 99.9999, 9, 4, "    0.00  99.9999"},
        {"w -99.9999 after v", "    0.00", 'f', -99.9999, 9, 4, "    0.00 -99.9999"},
        {"v -1000 after u", "    1.00", 'f', -1000.0, 9, 2, "    1.00 -1000.00"},
        {"v -100000 after u", "    1.00", 'f', -100000.0, 9, 2, nullptr},
        {"answer 1000 starts its line", "", 'f', 1000.0, 8, 3, "1000.000"},
        {"answer 10000 starts its line", "", 'f', 10000.0, 8, 3, nullptr},
        {"after a line end", "x\n", 'f', 1000.0, 8, 3, "x\n1000.000"},
        {"not finite", "", 'f', inf, 9, 2, nullptr},
        {"NaN", "", 'e', std::nan(""), 12, 4, nullptr},
        {"scaled form of 4.4e47", "NOX", 'e', -4.4e47, 12, 4, "NOX -4.4000E+47"},
        {"scaled form with three exponent digits", "   0", 'e', -1.29e120, 12, 4, nullptr},
        {"integer 999", "  1", 'i', 999, 4, 0, "  1 999"},
        {"integer -1000", "  1", 'i', -1000, 4, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        const bool fits = c.form == 'i'   ? put_i(line, static_cast<long long>(c.value), c.width)
                          : c.form == 'f' ? put_f(line, c.value, c.width, c.decimals)
                                          : put_pe(line, c.value, c.width, c.decimals);
        EXPECT_EQ(fits, c.expected != nullptr) << c.name;
        EXPECT_EQ(line, c.expected ? c.expected : c.line) << c.name;
    }
}

// A field that gives up decimals before it gives up the value: what fits
// with all decimals is written as put_f writes it, a wider value with the
// most decimals that still leave a blank before it, and a value that fits
// with none is refused, the line as it was.
TEST(FixedFormat, FittedFieldGivesUpDecimalsFirst) {
    const struct {
        const char* line;  // text before the field
        double value;
        int width, decimals;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"    0.00", 99.9999, 9, 4, "    0.00  99.9999"},     {"    0.00", -101.662155, 9, 4, "    0.00 -101.662"},
        {"    0.00", -999.99, 9, 4, "    0.00 -999.990"},      {"    0.00", 1000.0, 9, 4, "    0.00 1000.000"},
        {"    0.00", -1000.0, 9, 4, "    0.00 -1000.00"},      {"    0.00", -99.99996, 9, 4, "    0.00 -100.000"},
        {"    0.00", -999.99996, 9, 4, "    0.00 -1000.00"},   {"    0.00", -123456.0, 9, 4, "    0.00 -123456."},
        {"    0.00", -1234567.0, 9, 4, nullptr},               {"    0.00", std::nan(""), 9, 4, nullptr},
        {"", -1234567.0, 9, 4, "-1234567."},                   {"", -12345678.0, 9, 4, nullptr},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(put_f_fitted(line, c.value, c.width, c.decimals), c.expected != nullptr) << c.value;
        EXPECT_EQ(line, c.expected ? c.expected : c.line) << c.value;
    }
}

// A message shows a value beside the bounds it lies outside with the fewest
// decimals, from four on, that tell the value from each bound it differs from.
TEST(FixedFormat, DecimalsThatTellAValueFromItsBounds) {
    const struct {
        double value;
        std::initializer_list<double> bounds;
        int decimals;
    } cases[] = {
        {10000001.0, {0.0, 1.0e7}, 8}, {-1.5, {-1.0, 1.0}, 4}, {1.0, {1.0, 2.0}, 4},
        {1.00001, {0.0, 1.0}, 6},      {std::nextafter(1.0, 2.0), {1.0}, 17},
    };
    for (const auto& c : cases) {
        const int d = e_decimals_apart(c.value, c.bounds);
        EXPECT_EQ(d, c.decimals) << c.value;
        for (double b : c.bounds)
            if (b != c.value) { EXPECT_NE(fmt_e(c.value, 0, d), fmt_e(b, 0, d)) << c.value << " beside " << b; }
    }
    EXPECT_EQ(fmt_e(10000001.0, 0, 8), "0.10000001E+08");
}
