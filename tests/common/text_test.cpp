#include "common/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace zephlo;

TEST(Text, Latin1AndUtf8) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(utf8_to_latin1(latin1_to_utf8(all)), all);
    EXPECT_EQ(latin1_to_utf8("Fl\xE4" "che \xB5g/m\xB3"), "Fl\xC3\xA4" "che \xC2\xB5g/m\xC2\xB3");
    struct Case {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"\xE2\x82\xAC 5", "? 5"},          // euro sign is not Latin-1
        {"a\xF0\x9F\x98\x80" "b", "a?b"},   // 4-byte sequence
        {"\xC3", "?"},                      // cut sequence
        {"\xC3(", "?("},
        {"\x80x", "?x"},                    // stray continuation byte
        {"\xC0\xAF", "?"},                  // overlong form
        {"\xC3\x9F", "\xDF"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.utf8;
}

TEST(Text, QuotedFoundTextIsShortUtf8) {
    const struct {
        std::string latin1;
        std::string quoted;
    } cases[] = {
        {"x1", "'x1'"},
        {"Gr\xf6\xdf" "e", "'Gr\xc3\xb6\xc3\x9f" "e'"},
        {std::string(40, 'a'), "'" + std::string(40, 'a') + "'"},
        {std::string(39, 'a') + "\xfc" + std::string(500, 'b'), "'" + std::string(39, 'a') + "\xc3\xbc...'"},
        // Control bytes as \xNN of the file's byte; a NUL would cut the
        // message wherever it is passed on as a C string.
        {std::string("\0", 1), "'\\x00'"},
        {std::string("a\0b\t\x7f\x85", 6), "'a\\x00b\\x09\\x7f\\x85'"},
        {std::string(39, 'a') + std::string("\0", 1) + "b", "'" + std::string(39, 'a') + "\\x00...'"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_found(c.latin1), c.quoted) << c.latin1.size();
}

TEST(Text, ConsoleTextEscapesControlBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EIN/abc.inp: cannot open", "EIN/abc.inp: cannot open"},
        {"AUS/d\xc3\xbcs.zwu", "AUS/d\xc3\xbcs.zwu"},             // UTF-8 passes
        {std::string("a\0b", 3), "a\\x00b"},                   // C0
        {"a\rb\x7f", "a\\x0db\\x7f"},                          // CR, DEL
        {"a\xc2\x85z", "a\\xc2\\x85z"},                        // C1 (NEL)
        {"stra\xdf" "e", "stra\\xdfe"},                        // Latin-1 byte, not UTF-8
        {"\xe2\x82", "\\xe2\\x82"},                            // cut sequence
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(console_text(in), out) << in;
}

TEST(Text, FloatTextReadsBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, std::string>> cases = {
        {0.1f, "0.1"}, {-0.0f, "-0"}, {1e38f, "1e+38"}, {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"},
        {nan, "NaN"}, {inf, "Infinity"}, {-inf, "-Infinity"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(float_text(value), text) << text;
}

// The decimal a float was read from, with its point moved: exact in the
// decimal, where float arithmetic rounds (0.01f * 10.23f != 0.1023f).
TEST(Text, DecimalValueMovesThePointOfTheDigitsRead) {
    const struct {
        float value;
        int shift;
        const char* text;
    } cases[] = {
        {10.23f, -2, "0.1023"}, {0.1023f, 2, "10.23"}, {10.4f, -2, "0.104"}, {1000.0f, -2, "10"},
        {-0.5f, 1, "-5"}, {0.0f, 3, "0"}, {1e-45f, 45, "1"}, {3.4028235e38f, -38, "3.4028235"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_text(c.value, c.shift), c.text) << c.value << " moved by " << c.shift;
        EXPECT_EQ(decimal_value(c.value, c.shift), std::stod(c.text)) << c.value << " moved by " << c.shift;
    }
    EXPECT_EQ(decimal_value(0.1023f, 2), decimal_value(10.23f));
    EXPECT_NE(0.01f * 10.23f, 0.1023f);
    EXPECT_LT(decimal_value(0.10230001f, 2), decimal_value(10.230002f));
    EXPECT_EQ(decimal_text(std::numeric_limits<float>::infinity(), -2), "Infinity");
}

TEST(Text, NamesBetweenFilesAndPaths) {
    // A name from a file (Latin-1) becomes a UTF-8 path and back.
    EXPECT_EQ(path_from_file_text("Pr\xFC" "f, ordner/Stra\xDF" "e.inp"),
              "Pr\xC3\xBC" "f, ordner/Stra\xC3\x9F" "e.inp");
    std::string text = "unchanged";
    EXPECT_TRUE(file_text_from_path("d\xC3\xBCs.zwu", text));
    EXPECT_EQ(text, "d\xFCs.zwu");
    // Characters beyond Latin-1 and malformed bytes are refused; the output
    // stays as it was.
    for (const char* bad : {"\xE2\x82\xAC.inp", "a\xF0\x9F\x98\x80", "\xFC" "s", "\xC3", "\xED\xA0\x80"}) {
        text = "unchanged";
        EXPECT_FALSE(file_text_from_path(bad, text)) << bad;
        EXPECT_EQ(text, "unchanged");
    }
    EXPECT_TRUE(is_valid_utf8("plain ascii"));
    EXPECT_TRUE(is_valid_utf8("\xE2\x82\xAC"));
    EXPECT_FALSE(fits_latin1("\xE2\x82\xAC"));
    // Job lists: UTF-8 when valid, Latin-1 otherwise.
    EXPECT_EQ(list_bytes_to_utf8("d\xC3\xBCs.ini"), "d\xC3\xBCs.ini");
    EXPECT_EQ(list_bytes_to_utf8("d\xFCs.ini"), "d\xC3\xBCs.ini");
}

TEST(Text, CaseInsensitiveCompare) {
    EXPECT_TRUE(equals_nocase("Anstroemung", "ANSTROEMUNG"));
    EXPECT_TRUE(equals_nocase("\xC4RGER", "\xE4rger"));      // Latin-1 umlauts
    EXPECT_FALSE(equals_nocase("\xD7", "\xF7"));            // multiplication / division sign
    EXPECT_FALSE(equals_nocase("abc", "abcd"));
    EXPECT_LT(compare_nocase("abc", "ABD"), 0);
    EXPECT_GT(compare_nocase("b", "A"), 0);
    EXPECT_EQ(compare_nocase("", ""), 0);
    EXPECT_TRUE(equals_nocase_utf8("FL\xC3\x84" "CHE", "fl\xC3\xA4" "che"));
    EXPECT_FALSE(equals_nocase_utf8("\xC3\x84", "\xC3\xA5"));
    EXPECT_EQ(to_upper_latin1("konf\xE4"), "KONF\xC4");
    EXPECT_EQ(to_lower_latin1("KONF.INP"), "konf.inp");
    EXPECT_EQ(trim_blanks(" \t a b \r"), "a b");
}

// The difference of the decimals, exact: where a double of each decimal would
// round (0.003 - 0.002 below 0.001 in double) and where a term is far below the
// others (0.001 - 1e-40 is less than 0.001).
TEST(Text, DecimalDifferenceIsExact) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denorm = std::numeric_limits<float>::denorm_min();
    const struct {
        float low, high, step;
        bool at_least;
    } cases[] = {
        {0.002f, 0.003f, 0.001f, true},     {0.0f, 0.001f, 0.001f, true},      {0.0f, 0.0009f, 0.001f, false},
        {10.0f, 10.001f, 0.001f, true},     {10.0f, 10.0009f, 0.001f, false},  {-0.001f, 0.0f, 0.001f, true},
        {-10.001f, -10.0f, 0.001f, true},   {-0.0005f, 0.0005f, 0.001f, true}, {-0.0005f, 0.00049f, 0.001f, false},
        {1e-40f, 0.001f, 0.001f, false},    {-1e-40f, 0.001f, 0.001f, true},   {0.0f, 0.001f, 0.00099999f, true},
        // The denormals 1.4e-45 and 2.8e-45 read from "1e-45" and "3e-45".
        {denorm, 2 * denorm, denorm, true}, {denorm, 2 * denorm, 2 * denorm, false},
        // At the ends of the range, and a difference beyond it.
        {1e38f, 3.4028235e38f, 2.4028234e38f, true}, {1e38f, 3.4028235e38f, 2.4028236e38f, false},
        {-3.4028235e38f, 3.4028235e38f, 3.4e38f, true},
        {0.0f, 0.0f, 0.0f, true},           {-0.0f, 0.0f, 0.0f, true},         {0.0f, 0.0f, -0.0f, true},
        {nan, 1.0f, 0.0f, false},           {0.0f, inf, 1.0f, false},          {0.0f, 1.0f, nan, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_difference_at_least(c.low, c.high, c.step), c.at_least)
            << c.high << " - " << c.low << " >= " << c.step;
}
