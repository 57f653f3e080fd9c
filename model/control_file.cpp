/*
 * Reads the control file one line at a time, each value in a fixed field that starts at column 70,
 * and fills s.run with the run kind, file paths, step count, inflow values, stop criterion and
 * correction steps. Every reader takes its lines through control_line, so the calls must follow
 * the order of lines in the file: read_run_kind sets s.run.flow, read_run_parameters then sets
 * follow_up, and read_result_names uses both to decide which prefix lines come next. Any bad or
 * missing value throws FileError naming the file and line.
 */
#include "model/control_file.h"

#include "common/control_values.h"
#include "common/errors.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "model/routines.h"

namespace zephlo {

namespace {

// One-based column where every value field begins; the assertion keeps the prefix field at the
// same column, so every message saying "in columns from 70" stays true.
constexpr int kValueColumn = 70;
static_assert(kPrefixFirstColumn == kValueColumn);

// Ranges of the inflow values of a new flow run (common/control_values.h).
constexpr int32_t kZ0Min = kMinInflowRoughnessCm, kZ0Max = kMaxInflowRoughnessCm;  // cm
constexpr float kZanemMin = kMinAnemometerHeight, kZanemMax = kMaxAnemometerHeight;  // m
constexpr float kUv0Min = kMinInflowSpeed, kUv0Max = kMaxInflowSpeed;                // m/s
constexpr float kWinkuMin = -kMaxAngle, kWinkuMax = kMaxAngle;                       // degrees
constexpr float kDtdzMin = -kMaxStratification, kDtdzMax = kMaxStratification;      // K/100 m
std::string from_to(float lo, float hi) { return "from " + float_text(lo) + " to " + float_text(hi); }
// The expected-value texts are built once at start-up, so each error message shows the same range
// that check_range tests.
const std::string kZ0Expected = "z0ein from " + std::to_string(kZ0Min) + " to " + std::to_string(kZ0Max) + " cm";
const std::string kZanemExpected = "the anemometer height " + from_to(kZanemMin, kZanemMax) + " m";
const std::string kUv0Expected = "the wind speed " + from_to(kUv0Min, kUv0Max) + " m/s";
const std::string kWinkuExpected = "the wind direction " + from_to(kWinkuMin, kWinkuMax) + " degrees";
const std::string kDtdzExpected = "the stratification " + from_to(kDtdzMin, kDtdzMax) + " K/100 m";
// "the number of correction steps (0, 1 or 2)"
std::string correction_steps_expected() {
    // With kMaxCorrectionSteps of 2, the loop appends ", 1" and then " or 2", giving "(0, 1 or
    // 2)"; with 1 it gives "(0 or 1)".
    std::string text = "the number of correction steps (0";
    for (int n = 1; n <= kMaxCorrectionSteps; ++n)
        text += (n < kMaxCorrectionSteps ? ", " : " or ") + std::to_string(n);
    return text + ")";
}
const std::string kNikExpected = correction_steps_expected();
// A time limit in whole seconds: what the five columns 70 to 74 hold (the
// front end offers 60 to 10800 s), well within the model times the results
// hold (common/limits.h).
constexpr int kCriterionFirst = kCriterionFirstColumn, kCriterionLast = kCriterionLastColumn;
const std::string kTimeLimitExpected = "'s' or a time limit from 0 to " + std::to_string(kMaxTimeLimitField) + " s";

// Carriage returns are removed along with blanks, so a line ending in CR LF reads the same as one
// ending in LF.
std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

// Only blanks and tabs are removed at the front; the tail goes through trim_right.
std::string trim(const std::string& text) {
    size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    return trim_right(text.substr(b));
}

// The found text comes from the file (Latin-1): it is quoted as UTF-8 with
// control characters escaped (a NUL would end the message).
[[noreturn]] void bad_value(const ListReader& control, const std::string& expected, const std::string& found) {
    throw FileError(control.name() + ", line " + std::to_string(control.line_number()) + ": expected " +
                    expected + " in columns from 70, found " + console_text(quote_found(found)));
}

// A value must end within its field: text after it would be a number or a
// name read cut short (a wind speed of "1.5000000000e1" read as 1.5).
[[noreturn]] void refuse_run_on(const ListReader& control, const std::string& line, int first, int last,
                                const std::string& expected) {
    // The quoted text runs from the field's first column to the end of the line, so the message
    // shows both the value and what follows it.
    throw FileError(control.name() + ", line " + std::to_string(control.line_number()) + ": expected " + expected +
                    " in columns " + std::to_string(first) + " to " + std::to_string(last) +
                    " and nothing after them, found " +
                    console_text(quote_found(trim_right(column_text(line, first, static_cast<int>(line.size()))))));
}

void check_nothing_after(const ListReader& control, const std::string& line, int first, int last,
                         const std::string& expected) {
    if (!trim(column_text(line, last + 1, static_cast<int>(line.size()))).empty())
        refuse_run_on(control, line, first, last, expected);
}

// Integer read from a fixed field: blanks are ignored, an empty field is 0.
int32_t field_int(const ListReader& control, const std::string& line, int first, int last, const char* expected) {
    // Text after the field is checked before the field is parsed, so a value cut short by the
    // field width is refused rather than read as a shorter number.
    check_nothing_after(control, line, first, last, expected);
    const std::string text = trim(column_text(line, first, last));
    if (text.empty()) return 0;
    long long v = 0;
    // Parsed into a long long first, so a number outside the 32-bit range is rejected instead of
    // wrapped.
    if (!parse_int(text, v) || v < INT32_MIN || v > INT32_MAX) bad_value(control, expected, text);
    return static_cast<int32_t>(v);
}

float field_real(const ListReader& control, const std::string& line, int first, int last, const char* expected) {
    check_nothing_after(control, line, first, last, expected);
    const std::string text = trim(column_text(line, first, last));
    if (text.empty()) return 0.0f;
    float v = 0.0f;  // parsed straight to single precision: rounded once
    if (!parse_real(text, v)) bad_value(control, expected, text);
    return v;
}

[[noreturn]] void bad_prefix(const ListReader& control, const char* what, const std::string& text) {
    throw FileError(control.name() + ", line " + std::to_string(control.line_number()) + ": expected " + what + text);
}

// A prefix: columns 70-77 with trailing blanks removed; leading characters
// stay. The prefix is Latin-1 text; the result is the UTF-8 form used in
// paths. It is held to the rule of the prefixes (common/control_values.h).
std::string field_prefix(const ListReader& control, const std::string& line, const char* what, PrefixKind kind) {
    // Column 70 onward is checked for run-on text first; trailing blanks are then dropped, and the
    // switch turns each failed prefix rule into its own message.
    const std::string at_most = " of at most " + std::to_string(kMaxPrefixLength) + " characters";
    const std::string columns =
        " in columns " + std::to_string(kPrefixFirstColumn) + " to " + std::to_string(kPrefixLastColumn);
    check_nothing_after(control, line, kPrefixFirstColumn, kPrefixLastColumn, what + at_most);
    const std::string prefix = trim_right(column_text(line, kPrefixFirstColumn, kPrefixLastColumn));
    const PrefixCheck check = check_prefix(prefix, kind);
    switch (check.result) {
    case PrefixCheck::Ok: break;
    case PrefixCheck::TooLong:  // not from these columns
        bad_prefix(control, what, at_most + columns + ", found " + console_text(quote_found(prefix)));
    case PrefixCheck::ControlCharacter: {
        // The offending byte is printed as two lowercase hex digits, and its column is 70 plus its
        // zero-based position in the prefix: a tab at position 2 gives "found byte 0x09 in column
        // 72".
        static const char* hex = "0123456789abcdef";
        const unsigned char c = static_cast<unsigned char>(prefix[check.position]);
        bad_prefix(control, what,
                   " without control characters" + columns + ", found byte 0x" + hex[c >> 4] + hex[c & 15] +
                       " in column " + std::to_string(kPrefixFirstColumn + check.position));
    }
    case PrefixCheck::Empty: bad_prefix(control, what, columns + ", found an empty field");
    case PrefixCheck::PathSeparator:
        bad_prefix(control, what,
                   " without a path separator (/ or \\)" + columns + ", found " + console_text(quote_found(prefix)));
    }
    // The returned form is for paths and can differ from the Latin-1 text read.
    return path_from_file_text(prefix);
}

// A value must lie in lo..hi; the message gives the range and the field text.
template <typename T>
void check_range(const ListReader& control, const std::string& line, int last, T value, T lo, T hi,
                 const std::string& expected) {
    // A NaN fails both comparisons and so is rejected like any out-of-range value.
    if (value >= lo && value <= hi) return;
    // The message quotes the field from column 70 to its last column, trimmed on both sides.
    bad_value(control, expected, trim(column_text(line, kValueColumn, last)));
}

char field_letter(const std::string& line) {
    // A line shorter than 70 characters gives a blank letter, which callers treat as no match.
    return line.size() >= static_cast<size_t>(kValueColumn) ? line[kValueColumn - 1] : ' ';
}

}  // namespace

std::string column_text(const std::string& line, int first, int last) {
    // Columns are one-based and inclusive, and the end is clipped to the line: for a 72-character
    // line, columns 70 to 74 give the three characters at indexes 69 to 71.
    if (static_cast<int>(line.size()) < first) return std::string();
    const int end = std::min<int>(last, static_cast<int>(line.size()));
    return line.substr(first - 1, end - first + 1);
}

std::string control_line(ListReader& control, const char* expected) {
    std::string line;
    // The line number in the message is one past the last line read, which is the line that was
    // expected.
    if (!control.read_line(line))
        throw FileError(control.name() + ", line " + std::to_string(control.line_number() + 1) +
                        ": unexpected end of file, expected " + expected);
    return trim_right(line);
}

void read_run_kind(ModelState& s, ListReader& control) {
    // The title and date lines are consumed without checks, only so that the run type is read from
    // the third line.
    control_line(control, "the title line");
    control_line(control, "the line with the date of writing");
    const std::string line = control_line(control, "the run type (s or a)");
    const char kind = field_letter(line);
    // Only 's' or 'S' makes a flow run; any other letter, or a blank field, makes a dispersion
    // run.
    s.run.flow = (kind == 's' || kind == 'S');
}

void read_config_name(ModelState& s, ListReader& control) {
    const std::string line = control_line(control, "the configuration prefix");
    s.run.files.configuration =
        "EIN/" + field_prefix(control, line, "the configuration prefix", PrefixKind::Configuration) + ".inp";
}

void read_run_parameters(ModelState& s, ListReader& control) {
    RunState& r = s.run;
    std::string line = control_line(control, "istart");
    // A blank field would read as 0, a follow-up run of inputs never named.
    if (trim(column_text(line, 70, 74)).empty()) bad_value(control, "istart (1 or 0)", "");
    const int32_t istart = field_int(control, line, 70, 74, "istart (1 or 0)");
    check_range(control, line, 74, istart, 0, 1, "istart (1 or 0)");
    r.follow_up = (istart == 0);
    line = control_line(control, "isteps");
    // An empty field reads as 0 and is refused by the check that follows.
    r.steps = field_int(control, line, 70, 74, "the number of time steps");
    // No step would leave the start field as the result.
    if (r.steps < 1) bad_value(control, "the number of time steps (1 or more)", trim(column_text(line, 70, 74)));

    // The inflow lines, from z0ein to eeps, appear only in a new flow run; in a follow-up flow run
    // or a dispersion run the next line read is the stop criterion.
    if (r.flow && istart == 1) {
        line = control_line(control, "z0ein");
        const int32_t z0_cm = field_int(control, line, 70, 74, "z0ein in whole cm");
        check_range(control, line, 74, z0_cm, kZ0Min, kZ0Max, kZ0Expected);
        // Whole centimetres are read and stored in metres: 10 cm becomes 0.1 m.
        r.z0ein = static_cast<float>(z0_cm) * 0.01f;
        line = control_line(control, "zanem");
        r.zanem = field_real(control, line, 70, 76, "the anemometer height");
        check_range(control, line, 76, r.zanem, kZanemMin, kZanemMax, kZanemExpected);
        // The inflow profile passes through uv0 at the anemometer height,
        // which the logarithmic wind law carries only above the roughness.
        if (!above_roughness_length(r.zanem, static_cast<float>(z0_cm)))
            bad_value(control, "the anemometer height above the inflow roughness length of " +
                                   decimal_text(static_cast<float>(z0_cm), -2) + " m",
                      trim(column_text(line, kValueColumn, 76)));
        line = control_line(control, "uv0");
        r.uv0 = field_real(control, line, 70, 76, "the wind speed");
        check_range(control, line, 76, r.uv0, kUv0Min, kUv0Max, kUv0Expected);
        line = control_line(control, "winku");
        r.winku = field_real(control, line, 70, 76, "the wind direction");
        check_range(control, line, 76, r.winku, kWinkuMin, kWinkuMax, kWinkuExpected);
        line = control_line(control, "dtdz");
        r.dtdz = field_real(control, line, 70, 76, "the stratification");
        check_range(control, line, 76, r.dtdz, kDtdzMin, kDtdzMax, kDtdzExpected);
        line = control_line(control, "eeps");
        // Only a lowercase 'e' at column 70 sets eeps; any other letter leaves it false.
        r.eeps = (field_letter(line) == 'e');
    }

    line = control_line(control, "abbr");
    // The stop criterion is parsed from its first column to the end of the line, so run-on text is
    // seen by read_stop_criterion itself.
    const StopCriterionRead criterion = read_stop_criterion(column_text(line, kCriterionFirst, static_cast<int>(line.size())));
    // Every failing case calls a function that does not return, so no case falls into the next
    // one.
    switch (criterion.result) {
    case StopCriterionRead::Stationary: r.criterion = Criterion::Stationary; break;
    case StopCriterionRead::NoNumber:
        bad_value(control, "'s' or a whole number of seconds", column_text(line, kCriterionFirst, kCriterionLast));
    case StopCriterionRead::RunsOn:
        refuse_run_on(control, line, kCriterionFirst, kCriterionLast, kTimeLimitExpected);
    case StopCriterionRead::OutOfRange:
        bad_value(control, kTimeLimitExpected, trim(column_text(line, kValueColumn, kCriterionLast)));
    case StopCriterionRead::TimeLimit:
        r.criterion = Criterion::TimeLimit;
        r.time_limit = static_cast<float>(criterion.seconds);
        break;
    }

    // Only a dispersion run has the nik line, and the value must lie between 0 and
    // kMaxCorrectionSteps.
    if (!r.flow) {
        line = control_line(control, "nik");
        r.nik = field_int(control, line, 70, 74, kNikExpected.c_str());
        check_range(control, line, 74, r.nik, 0, kMaxCorrectionSteps, kNikExpected);
    }
}

void read_result_names(ModelState& s, ListReader& control) {
    RunState& r = s.run;
    FileNames& f = r.files;
    std::string line = control_line(control, "the output prefix");
    const std::string out = "AUS/" + field_prefix(control, line, "the output prefix", PrefixKind::Result);
    // A flow run writes the wind, turbulence and log files under the output prefix; a dispersion
    // run writes the concentration files instead.
    if (r.flow) {
        f.wind_table = out + ".uvw";
        f.turbulence_table = out + ".tur";
        f.run_log = out + ".prs";
        f.wind_out = out + ".zwu";
        f.turbulence_out = out + ".zwt";
    } else {
        f.concentration_table = out + ".kon";
        f.run_log = out + ".pra";
        f.concentration_out = out + ".zwk";
    }
    // A wind-field input line is read for every dispersion run and for a flow follow-up run; a new
    // flow run has none.
    if (!r.flow || r.follow_up) {
        line = control_line(control, "the wind-field input prefix");
        const std::string in = "AUS/" + field_prefix(control, line, "the wind-field input prefix", PrefixKind::Result);
        f.wind_in = in + ".zwu";
        f.turbulence_in = in + ".zwt";
    }
    // The concentration input line appears only in a follow-up dispersion run, whose earlier
    // concentration field is read from the .zwk file.
    if (!r.flow && r.follow_up) {
        line = control_line(control, "the concentration input prefix");
        f.concentration_in =
            "AUS/" + field_prefix(control, line, "the concentration input prefix", PrefixKind::Result) + ".zwk";
    }
}

}  // namespace zephlo
