// The rule of the file prefixes that the model's control-file reader, the
// front end's parameter-file reader and its parameter dialog share.
#include "common/control_values.h"

#include <gtest/gtest.h>
#include <string>

namespace zephlo {
namespace {

TEST(PrefixRule, LengthControlCharactersAndSeparatorsByKind) {
    using R = PrefixCheck;
    const struct {
        const char* name;
        std::string prefix;  // Latin-1
        R::Result configuration, result;
        size_t position;  // of the character refused, where one is
    } cases[] = {
        {"8 characters", "abcdefgh", R::Ok, R::Ok, 0},
        {"9 characters", "abcdefghi", R::TooLong, R::TooLong, 0},
        // Latin-1 letters are one character each.
        {"8 umlauts", "\xe4\xf6\xfc\xdf\xc4\xd6\xdc\xe9", R::Ok, R::Ok, 0},
        {"9 umlauts", "\xe4\xf6\xfc\xdf\xc4\xd6\xdc\xe9\xff", R::TooLong, R::TooLong, 0},
        {"leading blank", " x", R::Ok, R::Ok, 0},
        {"blank inside", "a b", R::Ok, R::Ok, 0},
        {"tab", "w\tind", R::ControlCharacter, R::ControlCharacter, 1},
        {"NUL", std::string("qu\0el", 5), R::ControlCharacter, R::ControlCharacter, 2},
        {"ESC at the end", "k\x1b", R::ControlCharacter, R::ControlCharacter, 1},
        {"unit separator", "a\x1f", R::ControlCharacter, R::ControlCharacter, 1},
        {"DEL is no control character here", "a\x7f", R::Ok, R::Ok, 0},
        {"9 characters with a control character", "abcdefgh\x01", R::TooLong, R::TooLong, 0},
        // Result prefixes name files in AUS; the configuration prefix may
        // name a file in a folder below EIN, and the model takes it empty.
        {"empty", "", R::Ok, R::Empty, 0},
        {"slash", "sub/konf", R::Ok, R::PathSeparator, 3},
        {"backslash", "a\\b", R::Ok, R::PathSeparator, 1},
        {"parent folder", "../x", R::Ok, R::PathSeparator, 2},
        {"control character before a slash", "a/\x01", R::ControlCharacter, R::ControlCharacter, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrefixCheck configuration = check_prefix(c.prefix, PrefixKind::Configuration);
        const PrefixCheck result = check_prefix(c.prefix, PrefixKind::Result);
        EXPECT_EQ(configuration.result, c.configuration);
        EXPECT_EQ(result.result, c.result);
        EXPECT_EQ(configuration.ok(), c.configuration == R::Ok);
        EXPECT_EQ(result.ok(), c.result == R::Ok);
        if (c.configuration == R::ControlCharacter) {
            EXPECT_EQ(configuration.position, c.position);
        }
        if (c.result == R::ControlCharacter || c.result == R::PathSeparator) {
            EXPECT_EQ(result.position, c.position);
        }
    }
}

}  // namespace
}  // namespace zephlo
