#include "model/run_guards.h"

#include <cmath>

#include "common/fixed_format.h"
#include "common/text.h"
#include "model/result_files.h"

namespace zephlo {

std::string step_and_cell(const ModelState& s, int i, int j, int k) {
    return "step " + std::to_string(s.run.step) + ", cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
           std::to_string(k) + ")";
}

namespace {

// Every number of a guard message, in the E format of the step lines (four
// decimals); the width holds a sign and three exponent digits, so the zero
// before the point stays.
std::string number(double v, int decimals = 4) { return trim_blanks(fmt_e(v, decimals + 8, decimals)); }

// Value and bounds of a range message, with the decimals that tell the value
// from each bound (10000001 beside 1e7 needs eight).
struct RangeTexts {
    std::string value, low, high;
};

RangeTexts range_texts(double v, double low, double high) {
    const int d = e_decimals_apart(v, {low, high});
    return {number(v, d), number(low, d), number(high, d)};
}

std::string with_unit(const char* unit) { return *unit ? std::string(" ") + unit : std::string(); }

// Ends the run on a value outside its range; `place` names step and cell.
[[noreturn]] void refuse(const std::string& place, const char* name, float v, const char* unit,
                         const StoredRange& range) {
    if (!std::isfinite(v)) throw RunFailure(place + ": " + name + " " + number(v) + with_unit(unit) + " is not finite");
    const RangeTexts t = range_texts(v, range.low, range.high);
    throw RunFailure(place + ": " + name + " " + t.value + with_unit(unit) +
                     " lies outside the range the result files hold, " + t.low + " to " + t.high + with_unit(unit));
}

std::string step_only(const ModelState& s) { return "step " + std::to_string(s.run.step); }

std::string step_and_column(const ModelState& s, int i, int j) {
    return step_only(s) + ", column (" + std::to_string(i) + ", " + std::to_string(j) + ")";
}

void check_field(const ModelState& s, const Real3& a, const char* name, const char* unit,
                 const StoredRange& range = kAnyFinite) {
    for (int k = 1; k <= a.n3(); ++k)
        for (int j = 1; j <= a.n2(); ++j)
            for (int i = 1; i <= a.n1(); ++i)
                if (!in_range(a(i, j, k), range)) refuse(step_and_cell(s, i, j, k), name, a(i, j, k), unit, range);
}

void check_field(const ModelState& s, const Real2& a, const char* name, const char* unit,
                 const StoredRange& range = kAnyFinite) {
    for (int j = 1; j <= a.n2(); ++j)
        for (int i = 1; i <= a.n1(); ++i)
            if (!in_range(a(i, j), range)) refuse(step_and_column(s, i, j), name, a(i, j), unit, range);
}

// Layers 1 to nk - 1, as the wind result stores the profile.
void check_profile(const ModelState& s, const Real1& a, const char* name) {
    for (int k = 1; k <= s.nk - 1 && k <= a.size(); ++k)
        if (!in_range(a(k), kSpeedRange))
            refuse(step_only(s) + ", layer " + std::to_string(k), name, a(k), "m/s", kSpeedRange);
}

void check_value(const ModelState& s, float v, const char* name, const char* unit,
                 const StoredRange& range = kAnyFinite) {
    if (!in_range(v, range)) refuse(step_only(s), name, v, unit, range);
}

// What a run refused for its substance below zero may try instead.
constexpr const char* kLaterEnd =
    ". The corrective advection passes leave more below zero on the way than once the field has settled: a later "
    "end of the run or fewer corrective passes (nik) may give a sound result";

double mg(float c) { return static_cast<double>(c) * kMixingRatioToMgM3; }
std::string mg_m3(float c) { return number(mg(c)); }

}  // namespace

void check_flow_fields(const ModelState& s) {
    check_field(s, s.u, "u", "m/s", kSpeedRange);
    check_field(s, s.v, "v", "m/s", kSpeedRange);
    check_field(s, s.w, "w", "m/s", kSpeedRange);
    check_field(s, s.p, "pressure", "Pa");
    check_field(s, s.km, "K_m", "m**2/s", kExchangeRange);
    check_field(s, s.kh, "K_h", "m**2/s", kExchangeRange);
    if (s.run.eeps) {
        check_field(s, s.e, "E", "m**2/s**2", kEnergyRange);
        check_field(s, s.eps, "epsilon", "m**2/s**3", kDissipationRange);
        check_field(s, s.s2, "shear production", "1/s**2", kDeformationRange);
        check_field(s, s.n2, "N**2", "1/s**2", kBuoyancyRange);
    }
    // The surface layer as the turbulence result stores it: f_m at the north
    // (v) and east (u) face of each column, f_m, f_h and u* of the column.
    check_field(s, s.fm_vface, "f_m at the north face", "", kSurfaceLayerRange);
    check_field(s, s.fm_uface, "f_m at the east face", "", kSurfaceLayerRange);
    check_field(s, s.fm_ground, "f_m", "", kSurfaceLayerRange);
    check_field(s, s.fh_ground, "f_h", "", kSurfaceLayerRange);
    check_field(s, s.ustar_ground, "u*", "m/s", kFrictionVelocityRange);
    check_value(s, s.n2_run, "N**2 of the run", "1/s**2", kBuoyancyRange);
    // The wind result's inflow profile and scalars.
    check_profile(s, s.u_in, "inflow u");
    check_profile(s, s.v_in, "inflow v");
    check_value(s, s.ref_speed, "wind speed at the anemometer", "m/s", kSpeedRange);
    check_value(s, s.div_criterion, "divergence criterion", "1/s");
}

void book_held_substance(ModelState& s, float dt) {
    // The sources are fixed for the run, so their rate is summed once.
    if (s.run.step == 1) {
        double start = 0.0, rate = 0.0;
        for (int i = 2; i <= s.ni - 2; ++i)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int k = 2; k <= s.nk - 2; ++k) {
                    const double m = cell_air_mass(s, i, j, k);
                    if (s.c(i, j, k) > 0.0f) start += static_cast<double>(s.c(i, j, k)) * m;
                    rate += static_cast<double>(s.source(i, j, k)) * m;
                }
        s.c_mass_held = start;
        s.c_emission_rate = rate;
    }
    s.c_mass_held += static_cast<double>(dt) * s.c_emission_rate;
}

void check_concentration_field(const ModelState& s, float m_new) {
    const Real3& c = s.c;
    int li = 2, lj = 2, lk = 2;  // lowest value, named when the airborne mass is negative
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                const float v = c(i, j, k);
                if (!std::isfinite(v))
                    throw RunFailure(step_and_cell(s, i, j, k) + ": concentration " + mg_m3(v) +
                                     " mg/m**3 is not finite");
                if (static_cast<double>(v) * cell_air_mass(s, i, j, k) > kHeldMargin * s.c_mass_held)
                    throw RunFailure(step_and_cell(s, i, j, k) + ": concentration " + mg_m3(v) +
                                     " mg/m**3, more than " + std::to_string(std::lround(kHeldMargin)) +
                                     " times the substance the domain has ever held (" +
                                     number(s.c_mass_held) + " kg)");
                if (v < c(li, lj, lk)) {
                    li = i;
                    lj = j;
                    lk = k;
                }
            }
    // Values below zero are not judged here: the corrective advection passes
    // may leave a cell below zero for some steps before the field settles.
    // A field that grows without bound outgrows the held mass above, drives
    // the airborne mass below zero or leaves the finite numbers; a field that
    // holds more than a small share of its substance below zero is refused at
    // the end of the run (check_concentration_result).
    if (!(m_new >= 0.0f))
        throw RunFailure(step_and_cell(s, li, lj, lk) + ": concentration " + mg_m3(c(li, lj, lk)) +
                         " mg/m**3, airborne mass " + number(m_new) + " kg is negative");
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i)
            if (!std::isfinite(s.dep(i, j)))
                throw RunFailure(step_and_column(s, i, j) + ": deposit " + number(s.dep(i, j)) + " kg is not finite");
    // The step values as the step line writes them.
    const struct {
        const char* name;
        float value;
        const char* unit;
    } step_values[] = {
        {"largest concentration", s.c_max * kMixingRatioToMgM3, " mg/m**3"},
        {"largest change of the concentration", s.c_change_max * kMixingRatioToMgM3, " mg/m**3"},
        {"relative change of the airborne mass", s.c_rel_change, ""},
        {"airborne mass", m_new, " kg"},
    };
    for (const auto& v : step_values)
        if (!std::isfinite(v.value))
            throw RunFailure(step_only(s) + ": " + v.name + " " + number(v.value) + v.unit + " is not finite");
}

void check_model_time(const ModelState& s) {
    if (!in_range(s.run.time, kModelTimeRange))
        refuse(step_only(s), "model time", s.run.time, kModelTimeRange.unit, kModelTimeRange);
}

void check_concentration_result(const ModelState& s) {
    if (!in_range(s.c_max, kLargestConcentrationRange)) {
        const RangeTexts t =
            range_texts(mg(s.c_max), mg(kLargestConcentrationRange.low), mg(kLargestConcentrationRange.high));
        throw RunFailure(step_only(s) + ": largest concentration " + t.value +
                         " mg/m**3 lies outside the range the result file holds, " + t.low + " to " + t.high +
                         " mg/m**3");
    }
    // Every cell and every deposit by the rule of the result's readers.
    const FieldGrid grid{s.ni, s.nj, s.nk, s.x.data(), s.y.data(), s.z.data()};
    const FieldJudgement c = judge_concentration_field(grid, [&](int i, int j, int k) { return s.c(i, j, k); });
    if (c.outside) {
        const RangeTexts t = range_texts(mg(c.value), mg(c.range.low), mg(c.range.high));
        throw RunFailure(step_and_cell(s, c.i, c.j, c.k) + ": concentration " + t.value +
                         " mg/m**3 lies outside the range the result file holds, " + t.low + " to " + t.high +
                         " mg/m**3");
    }
    if (!c.sound) throw RunFailure(step_only(s) + ": " + below_zero_text(c, "the concentration field") + kLaterEnd);
    const FieldJudgement d = judge_deposit_columns(grid, [&](int i, int j) { return s.dep(i, j); });
    if (d.outside) {
        const int decimals = e_decimals_apart(d.value, {d.range.low});
        throw RunFailure(step_and_column(s, d.i, d.j) + ": deposit " + number(d.value, decimals) +
                         " kg lies outside the range the result file holds, " + number(d.range.low, decimals) +
                         " kg or more");
    }
    if (!d.sound) throw RunFailure(step_only(s) + ": " + below_zero_text(d, "the deposition") + kLaterEnd);
}

}  // namespace zephlo
