#pragma once
// Values of the model's control file ("zephlo.ini", and the parameter files of
// the same layout) that the model and the front end read by one rule: the
// ranges in which the model takes the inflow values of a new flow run, the
// reading of the stop criterion and the rule of the file prefixes. The front
// end holds its own fields within these ranges (shell/steuerparameter.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "common/limits.h"

namespace zephlo {

// Inflow values of a new flow run as the model takes them: generous bounds
// that no real situation reaches. Far beyond them the inflow profile or the
// flow has no finite solution (a speed of 0, a height of 1e-45 m, a roughness
// of tens of metres, an angle whose cosine is not finite in single precision).
// The roughness length runs from 0 to kMaxInflowRoughnessCm whole cm, the wind
// direction from -kMaxAngle to kMaxAngle degrees (common/limits.h).
inline constexpr int32_t kMinInflowRoughnessCm = 0;
inline constexpr float kMinAnemometerHeight = 0.1f, kMaxAnemometerHeight = 1000.0f;  // m
inline constexpr float kMinInflowSpeed = 0.01f, kMaxInflowSpeed = 100.0f;            // m/s
inline constexpr float kMaxStratification = 50.0f;  // K/100 m, either sign
// Correction steps of the advection scheme.
inline constexpr int32_t kMaxCorrectionSteps = 2;

// The stop criterion is read from columns 70 to 74: "s" followed only by
// blanks is stationarity; otherwise the field holds a time limit in whole
// seconds, from 0 to kMaxTimeLimitField, with nothing after column 74 (a
// number that ran on past the field would otherwise be read cut short,
// 1000000 as 10000 s).
inline constexpr int kCriterionFirstColumn = 70, kCriterionLastColumn = 74;
inline constexpr long long kMaxTimeLimitField = 99999;
static_assert(kMaxTimeLimitField <= static_cast<long long>(kMaxModelTime));

// The prefixes of the files a run reads and writes, in columns 70 to 77:
// at most kMaxPrefixLength characters of Latin-1 text (one byte each),
// without control characters (0x00 to 0x1f), which no file name the front
// end writes holds and which would only garble messages. The prefixes of
// result files (output, wind-field input, concentration input) name files in
// "AUS": they may be neither empty (a hidden ".zwu") nor hold a path
// separator, "/" or "\" (a file outside "AUS"). The configuration prefix
// names "EIN/" + prefix + ".inp" and is held to the first rule only (it may
// name a configuration in a folder below "EIN"). The front end, whose fields
// always hold a name, refuses an empty prefix of either kind before it asks.
inline constexpr int kMaxPrefixLength = 8;
inline constexpr int kPrefixFirstColumn = 70, kPrefixLastColumn = kPrefixFirstColumn + kMaxPrefixLength - 1;

enum class PrefixKind { Configuration, Result };

struct PrefixCheck {
    enum Result {
        Ok,
        TooLong,           // more than kMaxPrefixLength characters
        ControlCharacter,  // the first one at `position`
        Empty,             // a result prefix without any character
        PathSeparator,     // in a result prefix, the first one at `position`
    } result = Ok;
    size_t position = 0;  // 0-based, in characters
    bool ok() const { return result == Ok; }
};

// Checks a prefix as it stands in the file (Latin-1, trailing blanks
// removed, leading ones kept) by the rule above; the faults in the order of
// the enumeration, the first that applies.
PrefixCheck check_prefix(std::string_view latin1, PrefixKind kind);

struct StopCriterionRead {
    enum Result {
        Stationary,   // "s"
        TimeLimit,    // seconds holds the limit
        NoNumber,     // the five columns hold neither "s" nor a whole number
        RunsOn,       // a whole number in the field, but the line goes on after it
        OutOfRange,   // a whole number outside 0 to kMaxTimeLimitField
    } result = NoNumber;
    long long seconds = 0;
    bool ok() const { return result == Stationary || result == TimeLimit; }
};

// Reads the stop criterion from `value`, the line from column 70 on with its
// trailing blanks (and CR) removed.
StopCriterionRead read_stop_criterion(const std::string& value);

}  // namespace zephlo
