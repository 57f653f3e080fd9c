// Formatting and parsing must not follow the process locale: a Qt program
// sets LC_NUMERIC from the environment, and a German user has a decimal comma.
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/fixed_format.h"
#include "common/list_reader.h"

using namespace zephlo;

namespace {

// Spellings of a locale with a decimal comma, tried in turn; setlocale takes the first one the
// system has.
const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "German_Germany.1252"};

// Restores the C locale and LOCPATH after each test and removes any locale built for it.
class Locale : public ::testing::Test {
protected:
    void SetUp() override {
        // The old LOCPATH is kept in an optional so that TearDown can tell a variable that was
        // never set, and unset it, from one to restore.
        if (const char* p = std::getenv("LOCPATH")) old_locpath_ = p;
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (old_locpath_) ::setenv("LOCPATH", old_locpath_->c_str(), 1);
        else ::unsetenv("LOCPATH");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Returns false when no such locale can be had, and the test is then skipped. Otherwise
    // localedef builds one into a temporary folder, and LOCPATH points setlocale there.
    bool set_comma_locale() {
        for (const char* name : kNames)
            if (std::setlocale(LC_ALL, name)) return true;
        // None installed: build one into the test's own folder when the
        // locale sources are there.
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) return false;
        std::string tmpl = (std::filesystem::temp_directory_path() / "zephlo_locale_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return false;
        dir_ = tmpl;
        std::string cmd = "localedef -i de_DE -f ISO-8859-1 '" + dir_ + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        return std::setlocale(LC_ALL, "de_DE.ISO-8859-1") != nullptr;
    }

    std::string dir_;
    std::optional<std::string> old_locpath_;
};

}  // namespace

TEST_F(Locale, DecimalCommaLocaleChangesNothing) {
    if (!set_comma_locale()) GTEST_SKIP() << "no locale with a decimal comma available";
    // Sets the numeric category on its own to the locale just chosen; the snprintf check below
    // confirms that a comma is now printed.
    std::setlocale(LC_NUMERIC, std::setlocale(LC_ALL, nullptr));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_EQ(std::string(buf), "1,5") << "the locale did not take effect";

    // With the locale's printf each of these would show a comma.
    EXPECT_EQ(fmt_f(1.5, 6, 2), "  1.50");
    EXPECT_EQ(fmt_e(-1.2346e-4, 11, 4), "-0.1235E-03");
    EXPECT_EQ(fmt_pe(500.0, 23, 14, 4), " 5.00000000000000E+0002");
    EXPECT_EQ(fmt_scale_e(1000.0), " 1.E+03");
    EXPECT_EQ(fmt_i(1234567, 8), " 1234567");  // no digit grouping

    double d = 0;
    EXPECT_TRUE(parse_real("2.75", d));
    EXPECT_EQ(d, 2.75);
    EXPECT_FALSE(parse_real("2,75", d));
    ListReader in("t", "1.5 2,5\n");
    EXPECT_EQ(in.read_real(), 1.5f);
    // "2,5" reads as two values, 2 and 5, while parse_real refuses "2,75" as a whole.
    EXPECT_EQ(in.read_real(), 2.0f);  // the comma separates values
    EXPECT_EQ(in.read_real(), 5.0f);

    std::setlocale(LC_ALL, "C");
}
