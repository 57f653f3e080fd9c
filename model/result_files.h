#pragma once
// The binary result files of the model: wind (.zwu), turbulence (.zwt) and
// concentration (.zwk). Each is a sequence of framed records (see
// common/record_file.h) starting with a common header. A run gathers them
// complete in memory with its tables and writes them all as one set
// (write_files_atomic, common/paths.h).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/record_file.h"
#include "model/state.h"

namespace zephlo {

// write_result_files(const ModelState&, ResultSet&) is declared in
// model/routines.h: after a flow run it adds s.run.files.wind_out and
// turbulence_out to the run's set, after a dispersion run concentration_out,
// with s.run.time and s.run.time_limit.

// Records 1 to 5 (configuration name, grid sizes and rotation, grid lines,
// roof indices, ground and wall roughness), and with the substance records
// 6 to 8 (substance line, source term, source types).
void write_binary_header(RecordWriter& file, const ModelState& s, bool with_substance);

// The common header of a binary result as stored: records 1 to 5 and, of a
// concentration result, records 6 to 8. Arrays are 1-based through the
// accessors, i fastest, then j, then k.
struct ResultHeader {
    std::string config_name;       // record 1, trailing blanks removed
    int32_t ni = 0, nj = 0, nk = 0;
    float rotation = 0.0f;
    std::vector<float> x, y, z;    // grid lines 1..ni, 1..nj, 1..nk
    std::vector<int32_t> roof;     // roof index (building level + 2) per column
    std::vector<float> z0;         // ground roughness length per column, m
    float z0w = 0.0f;              // wall roughness length, m
    // Records 6 to 8, read only with the substance.
    std::string substance;         // trailing blanks removed
    float substance_value = 0.0f, settling = 0.0f, deposition = 0.0f;
    std::vector<float> source;     // source term per cell, kg/kg per second
    std::vector<int32_t> source_type;

    float xl(int i) const { return x[static_cast<size_t>(i - 1)]; }
    float yl(int j) const { return y[static_cast<size_t>(j - 1)]; }
    float zl(int k) const { return z[static_cast<size_t>(k - 1)]; }
    // Offset of column (i, j), i = 1..ni-1, j = 1..nj-1.
    size_t column(int i, int j) const {
        return static_cast<size_t>(i - 1) + static_cast<size_t>(ni - 1) * static_cast<size_t>(j - 1);
    }
    int32_t roof_index(int i, int j) const { return roof[column(i, j)]; }
    // Number of values of a cell field (cells 1..ni-1, 1..nj-1, 1..nk-1).
    size_t cells() const { return static_cast<size_t>(ni - 1) * (nj - 1) * (nk - 1); }
    // Offset of cell (i, j, k) in a cell field.
    size_t cell(int i, int j, int k) const {
        return column(i, j) + static_cast<size_t>(ni - 1) * (nj - 1) * static_cast<size_t>(k - 1);
    }
};

// Reads the next record and checks that it holds exactly `bytes` bytes;
// `what` names its content and `kind` the kind of file expected ("wind
// result") in the message.
void next_record_checked(RecordReader& file, long long bytes, const char* what, const char* kind);

// The records after the header, each read whole with the length its grid
// gives (next_record_checked), for the model and wslice32 alike: a record of
// another length names the file and the record. Wind result: 6 the model
// time and the time limit, 7 u, 8 v, 9 w, 10 the pressure, 11 the divergence
// criterion, 12 the inflow profile, 13 the reference wind speed. Turbulence
// result: 6 the closure flag, 7 the model time and the time limit, 8 the
// surface-layer values with N^2 of the run, 9 K_h, 10 K_m, 11 E, 12 epsilon,
// 13 S^2, 14 N^2.
void next_wind_record(RecordReader& file, const ResultHeader& h, int record);
void next_turbulence_record(RecordReader& file, const ResultHeader& h, int record);

// Reads record 6 of a turbulence result: true for the E-epsilon closure (1),
// false for the mixing-length closure (0); any other flag is refused naming
// file and record.
bool read_closure_flag(RecordReader& file, const ResultHeader& h);

// Reads and checks the header of a result of any configuration, for the
// model and the converter tools alike. Throws FileError naming the file and
// the record (and the column or cell) for a missing, short or long record,
// a configuration name with a control byte (is_name_text, common/text.h),
// grid sizes outside 4..kMaxI x 4..kMaxJ x 3..kMaxK, a rotation outside
// kRotationRange, grid lines that are not finite and increasing (z(2), the ground,
// may equal z(1)), roof indices outside 2..nk, roughness lengths that are not
// finite or negative (-0 is read as 0), and with the substance a substance
// name that is not one word (is_single_word), a substance value that is not
// finite, settling and deposition velocities outside
// 0..kMaxSubstanceVelocity, source terms that sound_source_term refuses
// (record 7, named with their cell) and source types outside 0..4.
ResultHeader read_result_header(RecordReader& file, const char* kind, bool with_substance);

// The range a stored value must lie in: finite and from low to high.
struct StoredRange {
    float low, high;
    const char* unit;  // for the message; empty for a bare number
};
inline constexpr StoredRange kAnyFinite{-3.40282347e38f, 3.40282347e38f, ""};
// The stored fields of the wind and turbulence results (common/limits.h): the
// readers refuse a value outside them and the flow run's guard ends a run
// before it would write one.
inline constexpr StoredRange kSpeedRange{-kMaxStoredSpeed, kMaxStoredSpeed, "m/s"};
inline constexpr StoredRange kFrictionVelocityRange{0.0f, kMaxStoredSpeed, "m/s"};
inline constexpr StoredRange kExchangeRange{0.0f, kMaxExchangeCoefficient, "m^2/s"};
inline constexpr StoredRange kEnergyRange{0.0f, kMaxTurbulentEnergy, "m^2/s^2"};
inline constexpr StoredRange kDissipationRange{0.0f, kMaxDissipation, "m^2/s^3"};
inline constexpr StoredRange kDeformationRange{0.0f, kMaxSquaredDeformation, "1/s^2"};
inline constexpr StoredRange kBuoyancyRange{-kMaxSquaredBuoyancyFrequency, kMaxSquaredBuoyancyFrequency, "1/s^2"};
inline constexpr StoredRange kSurfaceLayerRange{0.0f, kMaxSurfaceLayerValue, ""};
// The grid rotation of every result, as a configuration gives it.
inline constexpr StoredRange kRotationRange{-kMaxAngle, kMaxAngle, "degrees"};
// The model time and the time limit of every result.
inline constexpr StoredRange kModelTimeRange{0.0f, kMaxModelTime, "s"};

// The one range test of a stored value, for the readers and the run's
// guards: true for a value from range.low to range.high (the ranges are
// finite, so NaN and infinities fall outside).
inline bool in_range(float v, const StoredRange& range) { return v >= range.low && v <= range.high; }

// ---- The substance of a concentration result (records 6, 7, 9, 10, 11) ----
// One rule for the configuration reader, the reader of a follow-up run, the
// dispersion guard and cslice32, so that a run that ends with exit status 0
// writes a result its converter converts.
//
// The substance name is one word the level and geometry files can carry
// (is_single_word, common/text.h). A source term (kg/kg per second) lies
// from 0 to kMaxSourceTerm and gives a finite emission (source_emission). The
// largest concentration of record 9 lies from 0 to kMaxStoredConcentration.
inline constexpr StoredRange kSourceTermRange{0.0f, kMaxSourceTerm, "kg/kg per second"};
inline constexpr StoredRange kLargestConcentrationRange{0.0f, kMaxStoredConcentration, "kg/kg"};

// The stored concentration field and the deposits are judged as a whole by
// judge_concentration_field and judge_deposit_columns:
//   - every value in its range: a concentration of a computed cell (i =
//     2..ni-2, j = 2..nj-2, k = 2..nk-2) from -kMaxStoredConcentration to
//     kMaxStoredConcentration, one of any other cell (the boundary ring, the
//     layer below the ground, the top layer: the step leaves them as they
//     are or sets them by an extrapolation cut off at 0) from 0 to
//     kMaxStoredConcentration; a deposit finite, and 0 or more outside the
//     computed columns (i = 2..ni-2, j = 2..nj-2);
//   - the substance the computed cells hold below zero at most kBelowZeroShare
//     of the substance they hold above zero (concentration times cell volume;
//     deposits by their mass, kg).
// Unbounded, the corrective advection passes left cells below zero beside
// narrow rows: deep on the way and a trace once the field had settled (at
// most 1.45 % in a sweep of runs ended at every step,
// bench/dispersion_share_sweep.cpp); a field that grew or swung held a large
// share. With their bounds (model/smolarkiewicz.h) no end of that sweep holds
// anything below zero; the rule keeps a result of an older build that ended
// in a swing, or a damaged file, from being read.
// A field whose substance below zero is no more than the smallest normal
// single-precision concentration (deposit per area) over all its computed
// cells (columns) holds nothing that matters and is not refused, whatever its
// share: that is rounding.
inline constexpr double kBelowZeroShare = 0.02;
inline constexpr StoredRange kComputedConcentrationRange{-kMaxStoredConcentration, kMaxStoredConcentration, "kg/kg"};
inline constexpr StoredRange kEdgeConcentrationRange{0.0f, kMaxStoredConcentration, "kg/kg"};
inline constexpr StoredRange kComputedDepositRange{kAnyFinite.low, kAnyFinite.high, "kg"};
inline constexpr StoredRange kEdgeDepositRange{0.0f, kAnyFinite.high, "kg"};

// The grid of a stored field: ni x nj x nk grid lines, x, y and z pointing to
// grid lines 1..ni, 1..nj, 1..nk (ModelState's x.data(), ResultHeader's
// x.data()).
struct FieldGrid {
    int ni = 0, nj = 0, nk = 0;
    const float *x = nullptr, *y = nullptr, *z = nullptr;
    // Width of cell i between grid lines i and i + 1, in double.
    static double width(const float* lines, int i) {
        return static_cast<double>(lines[i]) - static_cast<double>(lines[i - 1]);
    }
    bool computed(int i, int j) const { return i >= 2 && i <= ni - 2 && j >= 2 && j <= nj - 2; }
    bool computed(int i, int j, int k) const { return computed(i, j) && k >= 2 && k <= nk - 2; }
};

// The outcome of judging a field by the rule above.
struct FieldJudgement {
    bool sound = true;
    // The first value outside its range in the stored order (i fastest, then
    // j, then k), if any: its place (k is 0 for a deposit), value and range.
    bool outside = false;
    int i = 0, j = 0, k = 0;
    float value = 0.0f;
    StoredRange range = kAnyFinite;
    // The substance of the computed cells below and above zero, both 0 or
    // more: kg of substance (concentration times air mass; deposits as
    // stored). Summed only when every value lies in its range.
    double below = 0.0, above = 0.0;
    // below over above; infinite when nothing lies above zero.
    double share() const { return above > 0.0 ? below / above : (below > 0.0 ? HUGE_VAL : 0.0); }
};

// The substance of a concentration (kg/kg) in a cell of `volume` m^3, in kg.
inline double substance_kg(float c, double volume) { return static_cast<double>(c) * volume * kAirDensity; }

// The judgement once the values are in range: sound when the substance below
// zero lies within kBelowZeroShare of that above it or within `rounding`.
inline void judge_share(FieldJudgement& r, double rounding) {
    r.sound = r.below <= kBelowZeroShare * r.above || r.below <= rounding;
}

// The one judgement of a stored concentration field, for the end of a run,
// the follow-up run's reader and cslice32: value(i, j, k) gives every cell
// i = 1..ni-1, j = 1..nj-1, k = 1..nk-1 of a field on grid g.
template <typename Value>
FieldJudgement judge_concentration_field(const FieldGrid& g, Value value) {
    FieldJudgement r;
    double volume = 0.0;  // of the computed cells, m^3
    for (int k = 1; k <= g.nk - 1; ++k)
        for (int j = 1; j <= g.nj - 1; ++j)
            for (int i = 1; i <= g.ni - 1; ++i) {
                const float c = value(i, j, k);
                const bool computed = g.computed(i, j, k);
                const StoredRange& range = computed ? kComputedConcentrationRange : kEdgeConcentrationRange;
                if (!in_range(c, range)) {
                    r = FieldJudgement{false, true, i, j, k, c, range};
                    return r;
                }
                if (!computed) continue;
                const double v = FieldGrid::width(g.x, i) * FieldGrid::width(g.y, j) * FieldGrid::width(g.z, k);
                volume += v;
                if (c < 0.0f)
                    r.below -= substance_kg(c, v);
                else
                    r.above += substance_kg(c, v);
            }
    judge_share(r, substance_kg(std::numeric_limits<float>::min(), volume));
    return r;
}

// The same for the deposits: value(i, j) gives every column i = 1..ni-1,
// j = 1..nj-1 (kg).
template <typename Value>
FieldJudgement judge_deposit_columns(const FieldGrid& g, Value value) {
    FieldJudgement r;
    double area = 0.0;  // of the computed columns, m^2
    for (int j = 1; j <= g.nj - 1; ++j)
        for (int i = 1; i <= g.ni - 1; ++i) {
            const float d = value(i, j);
            const bool computed = g.computed(i, j);
            const StoredRange& range = computed ? kComputedDepositRange : kEdgeDepositRange;
            if (!in_range(d, range)) {
                r = FieldJudgement{false, true, i, j, 0, d, range};
                return r;
            }
            if (!computed) continue;
            area += FieldGrid::width(g.x, i) * FieldGrid::width(g.y, j);
            if (d < 0.0f)
                r.below -= static_cast<double>(d);
            else
                r.above += static_cast<double>(d);
        }
    judge_share(r, static_cast<double>(std::numeric_limits<float>::min()) * area);
    return r;
}

// The text of a field refused for its substance below zero, for the model and
// the readers alike: "the concentration field holds 0.1234E-05 kg of substance
// below zero, 39.1 % of the 0.3156E-05 kg above zero; a result holds at most
// 2 %". `field` names the field ("the concentration field").
std::string below_zero_text(const FieldJudgement& r, const char* field);

// Emission of source term s with type code `type` (record 8) in a cell of
// widths dx, dy, dz (m): the configuration's emission restored, in mg/s for a
// point source (1), mg/(m s) for a line source along x (2) or y (3) and
// mg/(m^2 s) for an area source (4, and any other code).
inline float source_emission(float s, int32_t type, float dx, float dy, float dz) {
    const float volume = dx * dy * dz;
    const float q = volume * s * kMixingRatioToMgM3;
    switch (type) {
        case 1: return q;
        case 2: return q / dx;
        case 3: return q / dy;
        default: return q / (dx * dy);
    }
}

// True for a source term that lies in kSourceTermRange and gives a finite emission.
inline bool sound_source_term(float s, int32_t type, float dx, float dy, float dz) {
    return in_range(s, kSourceTermRange) && std::isfinite(source_emission(s, type, dx, dy, dz));
}

// Throws FileError for the value v of `what` (plural, "u") in the current
// record at `where` ("(3, 2, 1)"), naming file, record, item, range and place.
[[noreturn]] void refuse_stored(const RecordReader& file, const char* what, float v, const StoredRange& range,
                                const std::string& where);

// v when it lies in `range`; `where` is called only for a refusal.
template <typename Where>
inline float check_stored(const RecordReader& file, const char* what, float v, const StoredRange& range, Where where) {
    if (!in_range(v, range)) refuse_stored(file, what, v, range, where());
    return v;
}

// Reads the model time and then the time limit from the current record of
// `file`, each held to kModelTimeRange: for the model's three readers and
// wslice32.
void get_model_times(RecordReader& file, float& time, float& time_limit);

// Reads the header into s, replacing the configuration name, the grid
// lines, rotation, ground roughness, wall roughness and, with the substance,
// substance values, source term and type codes. A state without a grid takes
// the stored grid and roof indices (s.level). A state with a grid is the
// run's configuration with its obstacle masks built (s.level holds the roof
// indices): the stored grid sizes, grid lines and roof indices must equal its
// own. Throws FileError naming the file and the record (and the column) for
// that and for everything read_result_header refuses.
// Returns the header as read.
ResultHeader read_binary_header(RecordReader& file, ModelState& s, bool with_substance, const char* kind);

// Reads records 10 to 13 of a wind result after record 9 (the pressure, the
// divergence criterion, the inflow profile and the reference wind speed),
// each value held to the range the model's reader holds it to (finite; the
// inflow profile and the reference speed within kSpeedRange): into s.p,
// s.div_criterion, s.u_in, s.v_in and s.ref_speed, or, with s null, only
// checked (wslice32, which converts none of them, refuses what the model
// refuses). Throws FileError naming file, record and place.
void read_wind_records_10_to_13(RecordReader& file, const ResultHeader& h, ModelState* s);

// Reads s.run.files.wind_in: header, then time, time limit, u, v, w, p, the
// divergence criterion, u_in, v_in and the reference speed. Throws FileError
// for a missing file, missing or short records, a header that
// read_binary_header refuses, values that are not finite, a model time or
// time limit outside kModelTimeRange, and velocities, exchange coefficients
// and turbulence values outside the bounds of common/limits.h (as do the two
// readers below).
void read_wind_file(ModelState& s, float& time, float& time_limit);

// Reads s.run.files.turbulence_in: header, closure flag (eeps), time, time
// limit, the surface-layer arrays with N^2 of the run, and K_h. A flow run
// (flow_run true) also reads K_m and, when the stored closure is E-epsilon,
// E, epsilon, S^2 and N^2; a dispersion run reads no further than K_h.
void read_turbulence_file(ModelState& s, float& time, float& time_limit, bool& eeps, bool flow_run);

// Records 9 to 11 of a concentration result as stored.
struct StoredConcentration {
    float time = 0.0f, time_limit = 0.0f;
    float c_max = 0.0f;                // largest concentration, kg/kg
    int32_t max_source_layer = 0;
    std::vector<float> c;              // kg/kg, per cell (ResultHeader::cell)
    std::vector<float> dep;            // kg, per column (ResultHeader::column)
};

// Reads records 9 to 11 after the header h, for the model and cslice32
// alike: throws FileError naming file, record (and cell or column) for a
// missing or short record, a model time or time limit outside
// kModelTimeRange, a highest source layer outside 0..nk-1, a largest
// concentration outside its range, and concentrations or deposits outside
// the rule above, their floor taken from the largest value of the field read.
StoredConcentration read_concentration_records(RecordReader& file, const ResultHeader& h);

// Reads s.run.files.concentration_in: header with substance, then time, time
// limit, largest concentration (s.c_max), highest source layer, c and dep.
void read_concentration_file(ModelState& s, float& time, float& time_limit);

// The contents of the three result files that write_result_files gathers:
// each complete, with the given model time and time limit; path names the
// file in messages.
std::string wind_file_content(const ModelState& s, const std::string& path, float time, float time_limit);
std::string turbulence_file_content(const ModelState& s, const std::string& path, float time, float time_limit,
                                    bool eeps);
std::string concentration_file_content(const ModelState& s, const std::string& path, float time, float time_limit);

// One result file on its own, written at path (write_file_atomic), for the
// tests and the fuzz harness that build inputs of the readers.
void write_wind_file(const ModelState& s, const std::string& path, float time, float time_limit);
void write_turbulence_file(const ModelState& s, const std::string& path, float time, float time_limit, bool eeps);
void write_concentration_file(const ModelState& s, const std::string& path, float time, float time_limit);

}  // namespace zephlo
