/*
 * Tests ListReader and the free parsers parse_real and parse_int: statements where begin() drops
 * whatever is left of the previous one, separators, Fortran number forms, and error messages in
 * English and German. A reader is built either from a name and text held in memory or from a path
 * alone, which opens the file on disk even when the path's case differs. Errors are FileError,
 * caught by small helpers that turn them into strings.
 */
#include "common/list_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/errors.h"

using namespace zephlo;

namespace {

// Returns the message of the FileError that f throws, or "(no error)", so a missing throw shows up
// as a mismatched string; other exception types pass through.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(ListReader, StatementsContinueAcrossLinesAndSkipTheRest) {
    ListReader in("t.inp", "1 2 3\n4 5\n6 7 8\n\n9\n");
    in.begin();
    EXPECT_EQ(in.read_int(), 1);
    EXPECT_EQ(in.read_int(), 2);
    EXPECT_EQ(in.read_int(), 3);
    EXPECT_EQ(in.read_int(), 4);  // continues on line 2
    EXPECT_EQ(in.line_number(), 2);
    in.begin();                   // the 5 is skipped
    EXPECT_EQ(in.read_int(), 6);
    EXPECT_EQ(in.read_int(), 7);
    EXPECT_EQ(in.read_ints(1), std::vector<int>{9});  // empty line passed over
    EXPECT_EQ(in.line_number(), 5);
    EXPECT_TRUE(in.at_end());

    // A read without begin() opens its own statement; an empty statement
    // skips a line.
    ListReader r("t", "10 11\n12\n13\n");
    EXPECT_EQ(r.read_int(), 10);
    EXPECT_EQ(r.read_int(), 11);
    r.begin();
    r.begin();
    EXPECT_EQ(r.read_int(), 13);
}

TEST(ListReader, TenValuesPerLineReadAsNine) {
    std::string text;
    for (int line = 0; line < 3; ++line) {
        for (int v = 0; v < 10; ++v) text += std::to_string(line * 10 + v) + ".5 ";
        text += "\n";
    }
    ListReader in("qurel.tab", text);
    for (int line = 0; line < 3; ++line) {
        // Each read_reals call starts a new statement, so the tenth value of every line is
        // dropped. Values ending in .5 are exact in a float, so the equality checks are exact.
        std::vector<float> v = in.read_reals(9);
        ASSERT_EQ(v.size(), 9u);
        EXPECT_EQ(v[0], line * 10 + 0.5f);
        EXPECT_EQ(v[8], line * 10 + 8.5f);
    }
}

TEST(ListReader, SeparatorsWordsAndLineEnds) {
    // Commas, runs of blanks and tabs all separate, ",," gives no empty value, and a CR before the
    // LF is dropped.
    ListReader in("t", "1,2 , 3\t4,,5\r\nEIN/konf.inp  pq\r\n  raw line, kept  \r\nlast");
    EXPECT_EQ(in.read_ints(5), (std::vector<int>{1, 2, 3, 4, 5}));
    in.begin();
    EXPECT_EQ(in.read_word(), "EIN/konf.inp");  // a slash is part of a word
    EXPECT_EQ(in.read_word(), "pq");             // no CR at the end
    std::string line;
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "  raw line, kept  ");
    EXPECT_EQ(in.line_number(), 3);
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(in.read_line(line));
}

TEST(ListReader, NumberForms) {
    struct Case {
        const char* text;
        double value;
    } reals[] = {
        {"1.5E+03", 1500}, {"1.5D3", 1500}, {"1.5e3", 1500}, {"1.5d-3", 0.0015}, {".5", 0.5},
        {"5.", 5}, {"-3", -3}, {"+2.5", 2.5}, {"1.5+3", 1500}, {"2.5E-0002", 0.025}, {"-.25q1", -2.5},
        {"  7.25  ", 7.25}, {"0e99999", 0}, {"1e-400", 0},
    };
    // The exponent letter may be E, D or q in either case, or missing before a sign, as in 1.5+3;
    // an underflow such as 1e-400 reads as 0 and is not an error.
    for (const auto& c : reals) {
        double d = -1;
        EXPECT_TRUE(parse_real(c.text, d)) << c.text;
        EXPECT_EQ(d, c.value) << c.text;
    }
    for (const char* bad : {"", "abc", "1.5E", "1e", "--1", "inf", "nan", "0x10", "1.2.3", ".", "1,5", "E5", "1.5 2"}) {
        double d = 0;
        EXPECT_FALSE(parse_real(bad, d)) << bad;
    }
    // parse_int refuses a decimal point, an exponent and values beyond long long, but accepts
    // surrounding blanks.
    for (const char* bad : {"3.0", "3.", "1e3", "x1", "", "2147483648999999999999"}) {
        long long v = 0;
        EXPECT_FALSE(parse_int(bad, v)) << bad;
    }
    long long v = 0;
    EXPECT_TRUE(parse_int(" -42 ", v));
    EXPECT_EQ(v, -42);

    // Reals are rounded once, from the text to single precision.
    float f = 0;
    EXPECT_TRUE(parse_real("0.1", f));
    EXPECT_EQ(f, 0.1f);
    // 16777217 is 2^24+1; a tie goes to the even neighbour, so it reads as 2^24.
    EXPECT_TRUE(parse_real("16777217", f));  // halfway between two floats
    EXPECT_EQ(f, 16777216.0f);
    EXPECT_TRUE(parse_real("1e-50", f));
    EXPECT_EQ(f, 0.0f);
    // Above the float range is an error, not infinity.
    EXPECT_FALSE(parse_real("1e39", f));
    EXPECT_TRUE(parse_real("-0.0", f));
    EXPECT_TRUE(std::signbit(f));
}

TEST(ListReader, ErrorsNameFileLineAndExpectation) {
    ListReader in("EIN/abc.inp", "1 2\nx1\n");
    EXPECT_EQ(in.read_int(), 1);
    EXPECT_EQ(error_of([&] { in.begin(); in.read_int(); }), "EIN/abc.inp, line 2: expected an integer, found 'x1'");

    ListReader i2("EIN/abc.inp", "3.0\n");
    EXPECT_EQ(error_of([&] { i2.read_int(); }), "EIN/abc.inp, line 1: expected an integer, found '3.0'");

    ListReader r("EIN/qurel.tab", "1 2\n3\n\n");
    std::string eof = error_of([&] { r.read_reals(4); });
    EXPECT_EQ(eof, "EIN/qurel.tab, end of file after line 3: expected a real number");

    ListReader w("t", "");
    EXPECT_EQ(error_of([&] { w.read_word(); }), "t: expected a word, found an empty file");

    // 99999999999 fits a long long but not an int, so read_int refuses it.
    ListReader big("t", "99999999999\n");
    EXPECT_NE(error_of([&] { big.read_int(); }).find("t, line 1: expected an integer"), std::string::npos);
}

TEST(ListReader, GermanMessagesForTheFrontEnd) {
    auto german_of = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const FileError& e) {
            return e.german();
        }
        return "(no error)";
    };
    ListReader in("EIN/abc.inp", "1 Gr\xf6\xdf" "e\n");
    EXPECT_EQ(in.read_int(), 1);
    // The token's Latin-1 bytes come out as UTF-8 in the message.
    EXPECT_EQ(german_of([&] { in.read_real(); }), "EIN/abc.inp, Zeile 1: eine Zahl erwartet, gefunden 'Gr\xc3\xb6\xc3\x9f" "e'");
    ListReader r("EIN/qurel.tab", "1 2\n3\n");
    EXPECT_EQ(german_of([&] { r.read_ints(4); }), "EIN/qurel.tab, Dateiende nach Zeile 2: eine ganze Zahl erwartet");
    ListReader leer("t", "");
    EXPECT_EQ(german_of([&] { leer.read_int(); }), "t: eine ganze Zahl erwartet, die Datei ist leer");
}

TEST(ListReader, OpensFilesOfAnyCase) {
    char tmpl[] = "/tmp/zephlo_lr_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::filesystem::create_directories(dir + "/Ein");
    std::ofstream(dir + "/Ein/konf.inp") << "  3  4\r\n";
    // The folder on disk is Ein and the file konf.inp; name() gives back the path as it was
    // written.
    ListReader in(dir + "/EIN/KONF.INP");
    EXPECT_EQ(in.read_ints(2), (std::vector<int>{3, 4}));
    EXPECT_EQ(in.name(), dir + "/EIN/KONF.INP");
    EXPECT_THROW(ListReader(dir + "/EIN/none.inp"), FileError);
    std::filesystem::remove_all(dir);
}
