#pragma once
// Limits of inputs that the model, the converter tools and the front end
// share: every reader of a value (text file, binary result, dialog) holds it
// to the same range, so each limit is stated here once.
#include <cmath>

#include "common/text.h"

namespace zephlo {

// Settling and deposition velocity of a substance, m/s: real substances stay
// below about 1 m/s, so 10 m/s leaves a wide margin.
inline constexpr float kMaxSubstanceVelocity = 10.0f;

// Position of a grid line or layer boundary that a configuration gives, m,
// from -kMaxGridLine to kMaxGridLine (no domain comes near 1000 km). The
// model widens the grid by a boundary cell on each horizontal side as wide
// as its inner neighbour, so the lines of its grid and its binary results lie
// within kMaxWidenedGridLine. Every spacing then stays below 6e6 m, and its
// square and the products of spacings that the pressure coefficients form
// stay finite in single precision (see also kMinGridSpacing).
inline constexpr float kMaxGridLine = 1.0e6f;
inline constexpr float kMaxWidenedGridLine = 3.0f * kMaxGridLine;
// Narrowest spacing of neighbouring grid lines and layer boundaries, m (the
// layer below the ground may have no thickness): below it the squares of the
// spacings would underflow to 0 and the pressure coefficients, which divide by
// products of spacings, would no longer be finite. The editor holds its lines
// 0.1 m apart, so a millimetre leaves every configuration it writes untouched.
inline constexpr float kMinGridSpacing = 1.0e-3f;

// A grid line or layer boundary as the model reads it, within `bound`:
// kMaxGridLine for the lines of a configuration, kMaxWidenedGridLine for the
// boundary lines of a widened grid. False for a value that is not finite.
inline bool grid_line_within(float line, float bound = kMaxGridLine) { return std::fabs(line) <= bound; }

// A grid line or layer boundary at least kMinGridSpacing beyond the one
// before, compared as the decimals were written (decimal_difference_at_least
// of common/text.h): 10.000 and 10.001 lie 1 mm apart, though 10.001f - 10.0f
// lies below 0.001f. A value without written text (a line of a binary result,
// a boundary line the model mirrors) is taken as its shortest decimal. Two
// lines that read as the same float have the same decimal and are refused,
// however far apart their texts were (1000000.000 and 1000000.001 both read as
// 1e6); lines that pass read as floats at least half a millimetre apart (the
// float of each decimal lies within half a unit of its last place, which is
// below 1 mm wherever floats can lie 1 mm apart), so the squares of their
// spacings stay finite and positive in single precision.
inline bool grid_lines_apart(float before, float line) {
    return line > before && decimal_difference_at_least(before, line, kMinGridSpacing);
}

// The boundary line `outer` of a widened grid beyond the edge line `edge`,
// whose inner neighbour is `inner` (either side: outer < edge < inner or
// inner < edge < outer), where the inner cell passed grid_lines_apart. The
// model mirrors the boundary line, outer = 2 edge - inner in single precision,
// so the boundary cell is as wide as its neighbour as written; it passes when
// the mirror has not rounded onto the edge (a mirror that keeps apart from it
// is at least half as wide as the neighbour in single precision: when the
// boundary cell reaches into the next coarser binade, its line can only round
// by half a unit of that binade, which is one unit of the edge's). A boundary
// line that is not that mirror (a binary result may hold any) must lie at
// least kMinGridSpacing from the edge as grid_lines_apart takes it; the
// mirror of a neighbour written 1 mm wide may lie a rounding closer
// (2 * 0.003f - 0.002f is 0.0039999997).
inline bool boundary_line_apart(float inner, float edge, float outer) {
    const bool above = edge > inner;
    if (above ? !(outer > edge) : !(outer < edge)) return false;
    if (outer == 2.0f * edge - inner) return true;
    return above ? grid_lines_apart(edge, outer) : grid_lines_apart(outer, edge);
}

// An angle in degrees: the wind direction of a new flow run (from north) and
// the rotation of a configuration's grid (its x axis against north), from
// -kMaxAngle to kMaxAngle. Two full turns either way hold every direction
// however it is written. The model turns the inflow by the difference of the
// two (times pi / 180), which stays finite up to about 1e38 degrees, but
// beyond 2^24 degrees a single-precision angle is no longer a whole degree;
// within the bound it keeps 1/10000 of a degree. The editor writes the
// rotation in 6 characters with one decimal: -720.0 fits.
inline constexpr float kMaxAngle = 720.0f;

// Heights within the one-dimensional inflow profile, m: from kMinProfileHeight
// above the ground to the top of the profile column (the sum of its level
// thicknesses). The reference-height wind tool takes its anemometer and
// reference heights in this range.
inline constexpr float kMinProfileHeight = 0.1f;
inline constexpr float kProfileTop = 2010.0f;

// A map coordinate (the map origin of a configuration and of a run log), m,
// from -kMaxMapCoordinate to kMaxMapCoordinate: no map grid reaches that far.
inline constexpr long double kMaxMapCoordinate = 1e9L;

// Roughness length of the inflow profile of a new flow run, whole cm: the
// profile turns non-finite long before 9999 cm.
inline constexpr int kMaxInflowRoughnessCm = 500;

// Bounds of the fields stored in binary results, far beyond any real
// situation: a value outside them is damage, not weather. The inflow of a new
// flow run is at most 100 m/s, so a sound run stays well inside them.
inline constexpr float kMaxStoredSpeed = 1000.0f;             // m/s, |u|, |v|, |w|, inflow, u*
inline constexpr float kMaxExchangeCoefficient = 1.0e5f;      // m^2/s, K_m and K_h, from 0
inline constexpr float kMaxTurbulentEnergy = 1.0e6f;          // m^2/s^2, E, from 0
inline constexpr float kMaxDissipation = 1.0e8f;              // m^2/s^3, epsilon, from 0
inline constexpr float kMaxSquaredDeformation = 1.0e8f;       // 1/s^2, S^2, from 0
inline constexpr float kMaxSquaredBuoyancyFrequency = 1.0f;   // 1/s^2, |N^2|
inline constexpr float kMaxSurfaceLayerValue = 1.0e4f;        // f_m and f_h (U/u*), from 0

// Smallest entry of a surface transfer table ("EIN/qurel.tab"), a profile
// value U/u* that the lookup interpolates and divides a wind speed by: the
// wind at a height of the table is at least the friction velocity it gives.
// The delivered table's entries lie from 1.4 up. Entries below let the first
// step of a flow run turn u* and the closure's E and epsilon beyond their
// bounds or to NaN: measured on the example configuration with both closures
// from 0.1 to 100 m/s, tables of one value throughout fail at 0.7 and below
// and pass at 0.8 and above, the delivered table scaled down fails with its
// smallest entry at 0.042 and below (runs at 1e-30: u NaN at step 1). Every
// reader of a table (the model and vprof32) holds it to this bound.
inline constexpr float kMinTransferTableValue = 1.0f;

// Model time and time limit of a run and of its stored results, s, from 0. A
// stationary dispersion run sets its model time to 1e6 s, and follow-up runs
// continue from the time they read, each step adding at most 5 s: 1e7 s (115
// days) leaves room for 1.8 million further steps after that. The bound also
// stays below 2^24 s, where the single-precision model time could no longer
// take up a step of 1 s (above 2^23 s it already drops steps under 0.5 s; a
// run there ends by its step count).
inline constexpr float kMaxModelTime = 1.0e7f;

// Strength of one source of a dispersion configuration, in the unit its type
// gives (mg/s, mg/(m s) or mg/(m^2 s)), from 0: a million times more than a
// large stack emits (1e6 mg/s). Even the greatest number of sources in one cell
// of a 2 cm cube stays below the source-term bound below at this strength.
inline constexpr float kMaxSourceStrength = 1.0e12f;

// Bounds of a dispersion run's substance, far beyond any real situation (a
// mixing ratio of 1e-3 kg/kg is already far more than any pollutant reaches):
// the source term of a cell (kg/kg per second) and a stored concentration
// (mass mixing ratio, kg/kg), from 0. They are chosen so that every value the
// run and the converter form from them stays finite in single precision: the
// converter writes 1.29e9 times a concentration (1.29e24 ug/m^3 at the
// bound), the step lines 1.29e6 times it, and the airborne mass of a grid of
// fewer than 90 x 90 x 50 cells of at most 1e4 m each way (1.29e12 kg of air
// each) stays below 1e33 kg; a source term at its bound adds at most the
// concentration bound in a second. Grids of cells wider than that (the grid
// lines reach kMaxGridLine) can carry an airborne mass beyond single
// precision at these bounds: the run's guards end such a run at the step
// whose line or mass is not finite.
inline constexpr float kMaxSourceTerm = 1.0e15f;           // kg/kg per second
inline constexpr float kMaxStoredConcentration = 1.0e15f;  // kg/kg

// A wind speed measured or asked for at height_m (m) over ground of roughness
// length z0_cm (cm) can be carried by the logarithmic wind law only above the
// roughness length; a height at it is refused. The two are compared as the
// decimal numbers they were read from (decimal_value of common/text.h), with
// the height moved to cm in the decimal, so that a height written as the
// roughness length in m is refused for every value a field can hold: 0.1040 m
// over 10.40 cm, 0.1 m over 10 cm. In float, 0.01f * z0_cm or z0_cm / 100
// lands on either side of the height read from the same digits. Values that
// are not finite are never above.
inline bool above_roughness_length(float height_m, float z0_cm) {
    return std::isfinite(height_m) && std::isfinite(z0_cm) && decimal_value(height_m, 2) > decimal_value(z0_cm);
}

// A roughness length as read (any unit): finite and not negative. A negative
// zero is taken as 0, since it would turn ln(z/z0) into the logarithm of
// minus infinity. Returns false for a value to refuse; `length` is then left
// alone.
inline bool accept_roughness(float value, float& length) {
    if (!(value >= 0.0f) || !std::isfinite(value)) return false;
    length = value == 0.0f ? 0.0f : value;
    return true;
}

}  // namespace zephlo
