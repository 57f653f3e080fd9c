#pragma once
// vprof32: the wind speed at a reference height from the speed at the
// anemometer height, through the model's one-dimensional inflow profile. The
// exchange file "~vprof.~in" gives the inputs on lines 1 to 5; the tool
// writes the answer as line 6.
#include <string>

#include "common/limits.h"

namespace zephlo::tools {

inline constexpr const char* kVprofExchangeFile = "~vprof.~in";

struct VprofInput {
    float u_anem = 0.0f;  // wind speed at the anemometer height, m/s
    float z_anem = 0.0f;  // anemometer height, m
    float dtdz = 0.0f;    // stratification, K per 100 m
    float z0_cm = 0.0f;   // roughness length of the profile, cm
    float z_ref = 0.0f;   // reference height, m
};

// Ranges of the inputs, wide enough for any real case; beyond them, or at
// the ground, the profile gives no sound answer. Both heights must also lie
// above the roughness length and within the profile column (up to its top at
// 2010 m).
inline constexpr float kVprofMaxSpeed = 100.0f;          // m/s
inline constexpr float kVprofMinHeight = kMinProfileHeight;           // m
inline constexpr float kVprofMaxStratification = 100.0f;  // K per 100 m, either sign
inline constexpr float kVprofMaxRoughness = 1000.0f;     // cm; -0 is read as 0
// The smallest positive roughness length, cm, that is not 0 m in single
// precision (0.01 times a smaller one rounds to 0, which would take the
// profile's rule for a roughness length of 0 instead of its logarithmic law).
// A length of 0 itself is accepted.
inline constexpr float kVprofMinPositiveRoughness = 7.1e-44f;

// Reads lines 1 to 5, one number each (the first word of the line); throws
// FileError naming the file and the line for a missing, empty or unreadable
// line and for a value outside its range, also for a positive roughness
// length below kVprofMinPositiveRoughness (judged as written, so that one too
// small for single precision, which reads as 0, is refused as well: only a
// zero written as zero is 0) and a height at or below the roughness length.
VprofInput read_vprof_input(const std::string& path);

// Wind speed at the reference height; reads the transfer table from
// `table_path`. Throws FileError, also when the answer is not finite, lies
// beyond the model's bound of stored speeds (kMaxStoredSpeed of
// common/limits.h) or does not fit the 8 characters of its field.
float vprof_speed(const VprofInput& in, const std::string& table_path);

// Line 6 without its line end: the speed in 8 characters with 3 decimals,
// then "  vprof [m/s]".
std::string vprof_answer_line(float u_ref);

// The exchange file's text with everything after line 5 replaced by the
// answer line.
std::string vprof_exchange_text(const std::string& original, float u_ref);

// The whole program in the current working folder; throws FileError.
void vprof32_main();

}  // namespace zephlo::tools
