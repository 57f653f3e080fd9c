#pragma once
// The data of one configuration window: grid, cells, roughness, substance,
// sources, georeference and view, with the transforms between map, grid,
// display and screen coordinates. Needs no window; TKonfDLG holds one.
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/limits.h"

namespace zephlo {

using Real = long double;

constexpr int kMaxZellen = 29;          // cells per axis
constexpr int kMaxLinien = kMaxZellen + 1;
constexpr Real kPiKonf = 3.141593L;     // the constant of the angle conversions
// What the configuration file can hold: grid lines and cell widths are
// written with one decimal, so neighbouring lines must lie at least 0.1 m
// apart; map coordinates and grid positions beyond these bounds are refused
// as no real domain reaches them.
constexpr Real kMinLinienAbstand = 0.1L;
constexpr Real kMaxKoordinate = kMaxMapCoordinate;  // map coordinates, m (common/limits.h)
constexpr Real kMaxGitterweite = kMaxGridLine;  // grid-line positions, m (common/limits.h)
constexpr Real kMaxWinkel = kMaxAngle;   // rotation, degrees, both ways (common/limits.h)

// A map coordinate the editor holds: finite and within the bound above.
inline bool KoordinateZulaessig(Real v) { return v >= -kMaxKoordinate && v <= kMaxKoordinate; }

// A grid-line position the model accepts (grid_line_within of
// common/limits.h), compared in single precision as the model reads it, so
// that what one of the two accepts the other accepts too.
inline bool GitterlinieZulaessig(Real v) {
    return std::isfinite(v) && std::fabs(v) <= 2 * kMaxGitterweite && grid_line_within(static_cast<float>(v));
}

struct TGitterLinie {
    Real Modell = 0;     // metres from the grid origin along the axis
    Real Anzeige = 0;    // display units
    bool Fest = false;   // not moved when neighbouring lines are dragged
};

struct TZelle {
    int32_t Level = 0;   // 0 open ground, k: solid in layers 1..k
    bool Markiert = false;
    int32_t Klasse = 0;  // roughness class (per-cell roughness mode only)
};

// Texts are Latin-1 bytes as in the file.
struct TQuelle {
    std::string Typ;     // "pq", "fq", "lx", "ly"
    int32_t I = 0, J = 0, K = 0;
    Real Staerke = 0;
    std::string Kommentar;
};

// A source lies in the grid when its cell exists (1..nx, 1..ny, 1..nz).
inline bool QuelleImGitter(const TQuelle& q, int nx, int ny, int nz) {
    return q.I >= 1 && q.J >= 1 && q.K >= 1 && q.I <= nx && q.J <= ny && q.K <= nz;
}

struct TPasspunkt {
    Real xPixel = 0, yPixel = 0, xKoordinate = 0, yKoordinate = 0;
};

struct Vec2 {
    Real x = 0, y = 0;
};

// A point of the map (metres, X east, Y north).
struct TKartenPunkt {
    Real X = 0, Y = 0;
};

// A digitised building outline; the first vertex is not repeated at the end.
struct TGebaeude {
    Real Hoehe = 10;         // metres
    std::string Kennung;     // Latin-1
    std::vector<TKartenPunkt> Punkte;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Real s, Vec2 a) { return {s * a.x, s * a.y}; }

// Signed distance of (px, py) from the line through (x1, y1) and (x2, y2);
// 0 for a line of length 0.
Real PointLineDistance(Real x1, Real y1, Real x2, Real y2, Real px, Real py);

// Default comments of the four source types (Latin-1).
std::string DefaultKommentar(const std::string& typ);
// "pq" 0, "fq" 1, "lx" 2, "ly" 3 (lower-cased, trimmed); -1 for others.
int QuellTypIndex(const std::string& typ);
extern const char* const kQuellTypen[4];

struct KonfDaten {
    KonfDaten();

    // ---- configuration ----
    int32_t nx = 30, ny = 30, nz = 10;
    std::array<TGitterLinie, kMaxLinien> XLinien{}, YLinien{}, ZLinien{};
    Real LaengeX = 300, LaengeY = 300, LaengeZ = 100;
    Real Drehung = 0;                 // radians: (alpha - 90) * pi / 180
    Real RefX = 0, RefY = 0;          // map position of the grid origin
    std::vector<std::vector<TZelle>> Zellen;  // ny rows, north row first
    char RauhigkeitsModus = 'j';
    Real z0Boden = 0, z0Wand = 0;     // cm
    std::string Stoff = "ENDE";
    std::array<Real, 3> StoffWerte{};
    std::vector<TQuelle> Quellen;
    std::vector<TGebaeude> Gebaeude;  // digitised building outlines
    int32_t AktGebaeude = -1;         // the selected one, -1 for none
    bool GitterVorhanden = false;     // grid and cells exist (after NewKonf or LoadKonf)

    // ---- georeference and bitmap ----
    std::array<TPasspunkt, 3> Passpunkte{};
    Real DetPixel = 0, DetKoord = 0;
    Real UrsprungX = 0, UrsprungY = 0;
    bool BitmapVorhanden = false;
    std::string BitmapDatei;                // Latin-1 text as in the reference file
    // The reference file named a bitmap that could not be loaded: its name and
    // divisor are kept and written back.
    bool BitmapFehlt = false;
    Real BitmapTeiler = 1;
    int BitmapBreite = 0, BitmapHoehe = 0;  // pixels of the loaded bitmap

    // ---- view ----
    Real Zoom = 1;
    Real AnzeigeLaengeX = 0, AnzeigeLaengeY = 0;
    Vec2 AchseX, AchseY;
    Real MinZellweite = 1;
    Real MinAnzeigeX = 0, MinAnzeigeY = 0;
    Real AnzeigeMinX = 0, AnzeigeMaxX = 0, AnzeigeMinY = 0, AnzeigeMaxY = 0;
    Real KarteMinX = 0, KarteMaxX = 0, KarteMinY = 0, KarteMaxY = 0;
    Vec2 AnsichtUrsprung, NordWest;

    // Cell of column i (1-based from the west) and row j (1-based from the south).
    TZelle& Zelle(int i, int j) { return Zellen[ny - j][i - 1]; }
    const TZelle& Zelle(int i, int j) const { return Zellen[ny - j][i - 1]; }
    // Angle of the x axis against north in degrees.
    Real WinkelGrad() const { return Drehung * 180 / kPiKonf + 90; }
    static Real GradZuDrehung(Real alpha) { return (alpha - 90) * kPiKonf / 180; }

    void AllocCells();
    void ResetGeoref();
    void UpdatePassDeterminants();
    Vec2 PixelToWorld(Vec2 d) const;
    Vec2 WorldToPixel(Vec2 m) const;
    Vec2 Ursprung() const { return {UrsprungX, UrsprungY}; }
    void ModelToDisplayExtents();
    void DisplayToModelExtents();
    void GridToDisplay();
    void GridToModel();
    void ComputeDisplayAxes();
    void ComputeUnitLengths();
    // Display and map extents, AnsichtUrsprung and NordWest; returns the
    // scroll ranges (width, height) in screen pixels for the current zoom.
    void ComputeDrawExtents();
    Real ScrollRangeX() const { return (AnzeigeMaxX - AnzeigeMinX + 20) * Zoom; }
    Real ScrollRangeY() const { return (AnzeigeMaxY - AnzeigeMinY + 20) * Zoom; }
    // ComputeDrawExtents, then the zoom that shows the whole drawing in a
    // client area of the given size.
    void FitZoomTo(int clientWidth, int clientHeight);

    // Unit vector pointing south along the grid (display), i.e. (-AchseX.y, AchseX.x).
    Vec2 Sued() const { return {-AchseX.y, AchseX.x}; }
    // View position (display units before zooming) of a grid point a east of
    // the west edge and b south of the north edge.
    Vec2 GridView(Real a, Real b) const { return NordWest + a * AchseX + b * Sued(); }
    // Display point of a paint-box point.
    Vec2 BoxToDisplay(Real px, Real py) const;
    Vec2 BoxToMap(Real px, Real py) const { return PixelToWorld(BoxToDisplay(px, py)); }
};

}  // namespace zephlo
