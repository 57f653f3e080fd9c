// Text, number and file-name routines of the front end.
#include "shell/zroutines.h"

#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace zephlo {
namespace {

// The process locale of a German desktop uses a decimal comma; the routines
// must not care. (Where no German locale is installed this runs in "C".)
class GermanLocale : public ::testing::Test {
protected:
    // Saves the numeric locale and LOCPATH before anything changes them, so TearDown can put both
    // back; the Qt default locale also becomes German, so Qt number conversions would expect a
    // comma too.
    void SetUp() override {
        // setlocale with a null name only reports the current locale, and its string is copied
        // because a later setlocale call may overwrite it.
        old_ = std::setlocale(LC_NUMERIC, nullptr);
        // The optional tells an unset LOCPATH apart from an empty one, so TearDown can unset it
        // again rather than leave it empty.
        if (const char* p = std::getenv("LOCPATH")) oldLocpath_ = p;
        // When this is false, the tests below run in the C locale and check only the point-based
        // reading.
        comma_ = set_comma_locale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, old_.c_str());
        // Restoring LOCPATH keeps a locale folder set by set_comma_locale from reaching later
        // tests.
        if (oldLocpath_) ::setenv("LOCPATH", oldLocpath_->c_str(), 1);
        else ::unsetenv("LOCPATH");
        QLocale::setDefault(QLocale::c());
    }
    // Tries installed German locale names in order, and the first one accepted decides the result:
    // true only if its decimal point is a comma.
    bool set_comma_locale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE.ISO-8859-1"})
            if (std::setlocale(LC_NUMERIC, name)) return *std::localeconv()->decimal_point == ',';
        // None installed: build one into the test's own folder from the locale sources.
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE") || !locales_.isValid()) return false;
        const std::string dir = locales_.path().toStdString();
        // The folder is quoted so blanks in the temporary path survive the shell, and localedef's
        // output is discarded.
        const std::string cmd = "localedef -i de_DE -f ISO-8859-1 '" + dir + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
        // A missing localedef or a failed build gives false, leaving the C locale in place.
        if (std::system(cmd.c_str()) != 0) return false;
        ::setenv("LOCPATH", dir.c_str(), 1);
        // LOCPATH must be set before this call so setlocale looks in the temporary folder for the
        // locale just built.
        return std::setlocale(LC_NUMERIC, "de_DE.ISO-8859-1") && *std::localeconv()->decimal_point == ',';
    }
    std::string old_;
    std::optional<std::string> oldLocpath_;
    // Holds the compiled locale and is removed with the fixture.
    QTemporaryDir locales_;
    bool comma_ = false;
};

using TextToLongTest = GermanLocale;
// Leading and trailing blanks are accepted but an inner blank is not; "$" reads hex in either
// letter case, and "$80000000" is refused rather than wrapped to a negative number.
TEST_F(TextToLongTest, Cases) {
    struct Case { const char* text; bool ok; int32_t value; };
    const Case cases[] = {
        {"", false, 0},          {"  42", true, 42},          {"42  ", true, 42},
        {"4x2", false, 2},       {"$1F", true, 31},           {"$1f", true, 31},
        {"-17", true, -17},      {"+8", true, 8},             {"2147483647", true, 2147483647},
        {"2147483648", false, 10}, {"-2147483648", true, INT32_MIN}, {"   ", false, 1},
        {"-", false, 2},         {"$", false, 2},             {"1.5", false, 2},
        {"4 2", false, 2},       {"$7FFFFFFF", true, INT32_MAX}, {"$80000000", false, 9},
    };
    for (const Case& c : cases) {
        // Every row expects something other than -999, so each call writes v, failed reads
        // included.
        int32_t v = -999;
        EXPECT_EQ(TextToLong(std::string(c.text), v), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
    }
}

using TextToRealTest = GermanLocale;
// "1,5" must fail even under a comma locale, so reading does not follow the process locale; unlike
// TextToLong, a trailing blank ("1.5 ") is refused.
TEST_F(TextToRealTest, Cases) {
    if (!comma_) std::cerr << "note: no decimal-comma locale available, running in the C locale\n";
    struct Case { const char* text; bool ok; long double value; };
    const Case cases[] = {
        {"1,5", false, 2.0L},      {"1.5 ", false, 4.0L},   {"-2.5e1", true, -25.0L},
        {"", false, 1.0L},         {"  3.25", true, 3.25L}, {"+7", true, 7.0L},
        {"1E-2", true, 0.01L},     {".5", true, 0.5L},      {"5.", true, 5.0L},
        {"1e", false, 3.0L},       {"abc", false, 1.0L},    {"-", false, 2.0L},
        {"12.5x", false, 5.0L},
    };
    for (const Case& c : cases) {
        long double v = -999;
        EXPECT_EQ(TextToReal(std::string(c.text), v), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
    }
    // The QString form reads the same way.
    long double v = 0;
    // The QString overload reads the same way.
    EXPECT_TRUE(TextToReal(QStringLiteral("0.1"), v));
    EXPECT_EQ(v, 0.1L);
}

using RealToTextTest = GermanLocale;
// Width is a minimum and never cuts digits: width 3 still gives "123.46" and width 5 gives
// "100000". Halves round away from zero (2.5 gives "3", -2.5 gives "-3"), and a negative value
// that rounds to zero prints "0.00" with no sign.
TEST_F(RealToTextTest, Cases) {
    struct Case { int width; int decimals; long double value; const char* text; };
    const Case cases[] = {
        {6, 2, 3.14159L, "  3.14"}, {0, 1, 3.14159L, "3.1"},   {0, 0, 42.0L, "42"},
        {3, 2, 123.456L, "123.46"}, {8, 2, -1.005L, "   -1.00"}, {0, 0, 2.5L, "3"},
        {0, 0, -2.5L, "-3"},        {0, 2, 0.125L, "0.13"},    {0, 2, -0.001L, "0.00"},
        {0, 1, 9.96L, "10.0"},      {10, 2, 4506789.5L, "4506789.50"}, {0, 3, 1e-7L, "0.000"},
        {5, 0, 99999.5L, "100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealToText(c.width, c.decimals, c.value), c.text)
            << c.width << ":" << c.decimals << " " << static_cast<double>(c.value);
    EXPECT_EQ(QRealToText(6, 2, 3.14159L), QStringLiteral("  3.14"));
    EXPECT_EQ(LongToText(-12), "-12");
}

// Tabs, CR, LF and control bytes such as \x01 count as blanks at either end, while bytes above 127
// (Latin-1 letters) are kept.
TEST(TrimBlanks, Cases) {
    EXPECT_EQ(TrimBlanks(std::string("\ta b \r")), "a b");
    EXPECT_EQ(TrimBlanks(std::string("")), "");
    EXPECT_EQ(TrimBlanks(std::string(" \t\n\x01")), "");
    EXPECT_EQ(TrimBlanks(std::string("x")), "x");
    EXPECT_EQ(TrimBlanks(std::string("\xE4 \xFC")), "\xE4 \xFC");  // Latin-1 letters stay
    EXPECT_EQ(TrimBlanks(QStringLiteral("  Ä ö\t")), QStringLiteral("Ä ö"));
}

// A run of set characters separates two words, so ",,x,,y,," has exactly two words and no empty
// ones. NthWord counts from 1 and gives "" for 0 or past the last word.
TEST(Words, CountAndNth) {
    const CharSet blank = MakeCharSet(" ");
    const CharSet list = MakeCharSet(" \t,");
    struct Case { const char* text; const CharSet* set; int count; const char* second; };
    const Case cases[] = {
        {"  a  b ", &blank, 2, "b"},  {"", &blank, 0, ""},           {"   ", &blank, 0, ""},
        {"one", &blank, 1, ""},       {"1,2\t 3", &list, 3, "2"},   {"1,2\t 3", &blank, 2, "3"},
        {",,x,,y,,", &list, 2, "y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountWords(std::string(c.text), *c.set), c.count) << "'" << c.text << "'";
        EXPECT_EQ(NthWord(2, std::string(c.text), *c.set), c.second) << "'" << c.text << "'";
    }
    EXPECT_EQ(NthWord(1, std::string("  a  b "), blank), "a");
    EXPECT_EQ(NthWord(3, std::string("  a  b "), blank), "");
    EXPECT_EQ(NthWord(0, std::string("  a  b "), blank), "");
    EXPECT_EQ(NthWord(5, QStringLiteral("k 1 2 3 4506789.5 5421876.25"), blank), QStringLiteral("4506789.5"));
}

// pos is the 1-based position of the last dot anywhere in the name. For "/prg/EIN/stroem.v2.inp"
// it is 19, and it is set even when has is false because that dot lies in a folder name. GetExt
// keeps at most three characters ("json" gives "jso").
TEST(FileNames, Extensions) {
    struct Case { const char* name; bool has; uint16_t pos; const char* changed; const char* ext; const char* stripped; };
    const Case cases[] = {
        {"konf.inp", true, 5, "konf.REF", "inp", "konf"},
        {"C:\\a.b\\konf", false, 5, "C:\\a.b\\konf.REF", "", "C:\\a.b\\konf"},
        {"/home/u/a.b/konf", false, 10, "/home/u/a.b/konf.REF", "", "/home/u/a.b/konf"},
        {"daten.json", true, 6, "daten.REF", "jso", "daten"},
        {"name.", true, 5, "name.REF", "", "name"},
        {"noext", false, 0, "noext.REF", "", "noext"},
        {"/prg/EIN/stroem.v2.inp", true, 19, "/prg/EIN/stroem.v2.REF", "inp", "/prg/EIN/stroem.v2"},
    };
    for (const Case& c : cases) {
        const std::string n = c.name;
        uint16_t pos = 999;
        EXPECT_EQ(FindExtDot(n, pos), c.has) << n;
        EXPECT_EQ(pos, c.pos) << n;
        EXPECT_EQ(ChangeExt(n, "REF"), c.changed) << n;
        EXPECT_EQ(GetExt(n), c.ext) << n;
        EXPECT_EQ(StripExt(n), c.stripped) << n;
    }
    EXPECT_EQ(ChangeExt(std::string("C:\\a.b\\konf"), "INP"), "C:\\a.b\\konf.INP");
    EXPECT_EQ(ChangeExt(QStringLiteral("/tmp/Gebäude"), QStringLiteral("BLN")), QStringLiteral("/tmp/Gebäude.BLN"));
}

TEST(FileNames, FileAndDirPart) {
    struct Case { const char* path; const char* file; const char* dir; };
    const Case cases[] = {
        {"C:\\EIN\\konf.inp", "konf.inp", "C:\\EIN"},
        {"C:konf.inp", "konf.inp", "C:"},
        {"C:\\EIN\\", "", "C:\\EIN"},
        {"C:\\prog\\front.exe", "front.exe", "C:\\prog"},
        {"C:\\front.exe", "front.exe", "C:\\"},
        {"front.exe", "front.exe", ""},
        {"\\name", "name", "\\"},
        {"/opt/zephlo/WinZephlo", "WinZephlo", "/opt/zephlo"},
        {"/WinZephlo", "WinZephlo", "/"},
        {"/opt/zephlo/EIN/", "", "/opt/zephlo/EIN"},
        {"rel/dir\\mixed.inp", "mixed.inp", "rel/dir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilePart(std::string(c.path)), c.file) << c.path;
        EXPECT_EQ(DirPart(std::string(c.path)), c.dir) << c.path;
    }
    // At most 64 characters of the name.
    const std::string longName(70, 'x');
    // Seventy characters of name come back as the first 64.
    EXPECT_EQ(FilePart("/a/" + longName), std::string(64, 'x'));
    // The QString forms count characters, not UTF-8 bytes.
    EXPECT_EQ(FilePart(QStringLiteral("/home/jörg/Gebäude.bln")), QStringLiteral("Gebäude.bln"));
    EXPECT_EQ(DirPart(QStringLiteral("/home/jörg/Gebäude.bln")), QStringLiteral("/home/jörg"));
    // StripExt and FilePart keep the name's case as given.
    EXPECT_EQ(StripExt(FilePart(QStringLiteral("/prg/EIN/KONF.INP"))), QStringLiteral("KONF"));
}

}  // namespace
}  // namespace zephlo
