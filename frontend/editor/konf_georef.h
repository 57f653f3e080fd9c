#pragma once
// Georeference of a configuration without a window: the angle between two
// vectors, the two control points entered with the georeference dialog (the
// third is built at a right angle) and their checks, the control-point file
// (".psg"), the reset of the georeference and the georeference of a newly
// loaded background bitmap.
#include "editor/konf_data.h"

#include <QString>
#include <array>
#include <string>

namespace zephlo {

// The larger of two reals; the smaller (the second on ties).
Real MaxReal(Real a, Real b);
Real MinReal(Real a, Real b);
// Arcsine of x in [-1, 1].
Real Arkussinus(Real x);
// Signed angle (radians) from B - A to C - A. Returns the code: 0, or 255
// when B lies on A, 254 when C lies on A, 253 for opposite directions (the
// angle is then -99.0).
int VectorAngle(Real& angle, Vec2 a, Vec2 b, Vec2 c);

// The third control point, turned by a right angle from point 1 to point 2
// in both systems.
TPasspunkt RightAnglePoint(const TPasspunkt& p1, const TPasspunkt& p2);

enum class PassungsStatus { Angewendet, Abstand, Winkel, Koordinaten };
struct PassungsErgebnis {
    PassungsStatus status = PassungsStatus::Angewendet;
    Real winkel = 0;  // degrees, the angle the check found
};

// Applies two entered control points: GridToModel, the third point, the
// distance check (at least 10 display units between any two points), the
// angle check (89 < w < 91 degrees). Applied: the new control points and
// GridToDisplay (the grid keeps its map position). Refused: the control
// points and the display origin stay as they were. Points whose map
// coordinates coincide are refused too (they would give no transform).
PassungsErgebnis ApplyCapturedPoints(KonfDaten& k, const TPasspunkt& p1, const TPasspunkt& p2);
// The error message of a refused georeference (empty when applied).
QString PassungsFehlerText(const PassungsErgebnis& r);

// The control-point file: three sections "Passung0".."Passung2" with the keys
// "xpixel", "yPixel", "xKoordinate", "yKoordinate" (matched without regard to
// case), each value RealToText width 15, 5 decimals.
// Reads the twelve values; false when one is missing or no number.
bool ReadPassung(const std::string& path, std::array<TPasspunkt, 3>& points);
// Writes the twelve values (other lines of an existing file stay); throws FileError.
void WritePassung(const std::string& path, const std::array<TPasspunkt, 3>& points);
// Takes control points read from a file: GridToModel, the points, the display
// origin, GridToDisplay. False, and nothing changes, when the points span no
// triangle in display units or in map coordinates, or lie beyond the
// coordinate bounds.
bool ApplyPassung(KonfDaten& k, const std::array<TPasspunkt, 3>& points);

// The shell's reset: GridToModel, default georeference, GridToDisplay.
void GeorefZuruecksetzen(KonfDaten& k);
// A bitmap of width x height pixels was loaded from name: the default
// georeference (the grid keeps its map position), the extents without the
// bitmap, then BitmapTeiler so that the larger side spans 500 display units.
void BitmapGeoref(KonfDaten& k, int width, int height, const std::string& name);

}  // namespace zephlo
