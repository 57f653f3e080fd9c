/*
 * Checks the prefixes and reads the stop criterion of the control file by the rules declared with
 * them. Each function fills a small result struct with the first fault it finds and returns at
 * once, so callers only test ok() or switch on the result.
 */
#include "common/control_values.h"

#include "common/list_reader.h"
#include "common/text.h"

namespace zephlo {

namespace {
// The five columns 70 to 74 of the stop criterion.
constexpr int kFieldWidth = kCriterionLastColumn - kCriterionFirstColumn + 1;
}  // namespace

PrefixCheck check_prefix(std::string_view latin1, PrefixKind kind) {
    PrefixCheck r;
    // Length is tested first, so a prefix of nine characters that also holds a control character
    // reports TooLong.
    if (latin1.size() > static_cast<size_t>(kMaxPrefixLength)) {
        r.result = PrefixCheck::TooLong;
        return r;
    }
    for (size_t n = 0; n < latin1.size(); ++n) {
        if (static_cast<unsigned char>(latin1[n]) < 0x20) {
            r.result = PrefixCheck::ControlCharacter;
            r.position = n;
            return r;
        }
    }
    // A configuration prefix passes here even when empty, since only the first rule applies to it.
    if (kind == PrefixKind::Configuration) return r;
    if (latin1.empty()) {
        r.result = PrefixCheck::Empty;
        return r;
    }
    // The first "/" or "\" is reported: "a/b\c" gives PathSeparator at position 1.
    const size_t separator = latin1.find_first_of("/\\");
    if (separator != std::string_view::npos) {
        r.result = PrefixCheck::PathSeparator;
        r.position = separator;
    }
    return r;
}

StopCriterionRead read_stop_criterion(const std::string& value) {
    StopCriterionRead r;
    // Only the first five characters are parsed; a shorter value is taken whole.
    const std::string field = value.substr(0, kFieldWidth);
    std::string letter = field;
    while (!letter.empty() && (letter.back() == ' ' || letter.back() == '\t' || letter.back() == '\r')) letter.pop_back();
    // "s" is decided on the five columns alone, before the run-on check below.
    if (letter == "s") {
        r.result = StopCriterionRead::Stationary;
        return r;
    }
    const std::string text = trim_blanks(field);
    if (text.empty() || !parse_int(text, r.seconds)) {
        r.result = StopCriterionRead::NoNumber;
        return r;
    }
    // "1000000" parses as 10000 in the field, but its length of 7 exceeds 5, so it gives RunsOn.
    if (value.size() > static_cast<size_t>(kFieldWidth)) {
        r.result = StopCriterionRead::RunsOn;
        return r;
    }
    r.result = r.seconds >= 0 && r.seconds <= kMaxTimeLimitField ? StopCriterionRead::TimeLimit
                                                                 : StopCriterionRead::OutOfRange;
    return r;
}

}  // namespace zephlo
