/*
 * Holds the geometry of a configuration: source type names, the model grid, and the map between
 * world coordinates and display units. Three control points pair display positions with world
 * coordinates and define an affine map. PixelToWorld and WorldToPixel divide by the cached
 * determinants, so UpdatePassDeterminants must run after any change to the points. From that map
 * and the rotation Drehung, grid extents, axes and lines are converted between metres and display
 * units. ComputeDrawExtents derives the boxes that FitZoomTo and BoxToDisplay use.
 */
#include "editor/konf_data.h"

#include "common/text.h"

#include <algorithm>
#include <cmath>

namespace zephlo {

// The index of each entry is the value that QuellTypIndex returns and that DefaultKommentar
// switches on.
const char* const kQuellTypen[4] = {"pq", "fq", "lx", "ly"};

// Signed distance of (px, py) from the line through the two points: the cross product of the
// point's offset with the direction, divided by the line's length. For the line (0,0)-(1,0) and
// the point (0,2): (0*0 - 2*1)/1 = -2. A line of length zero gives 0.
Real PointLineDistance(Real x1, Real y1, Real x2, Real y2, Real px, Real py) {
    const Real l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (l == 0) return 0;
    return ((px - x1) * (y2 - y1) - (py - y1) * (x2 - x1)) / l;
}

std::string DefaultKommentar(const std::string& typ) {
    switch (QuellTypIndex(typ)) {
    case 0: return "Punktquelle. Einheit: [mg/s]";
    // The text is in Latin-1 bytes, like other text inside files.
    case 1: return "Fl\xe4" "chenquelle. Einheit: [mg/(m\xb2s)]";
    case 2: return "Linienquelle in x-Richtung. Einheit: [mg/(ms)]";
    case 3: return "Linienquelle in y-Richtung. Einheit: [mg/(ms)]";
    default: return std::string();
    }
}

int QuellTypIndex(const std::string& typ) {
    // Surrounding blanks and letter case are ignored, so " FQ " gives 1; any other text gives -1.
    const std::string t = to_lower_latin1(trim_blanks(typ));
    for (int k = 0; k < 4; ++k)
        if (t == kQuellTypen[k]) return k;
    return -1;
}

// Starting from the default georeference gives both determinants nonzero values from the start.
KonfDaten::KonfDaten() { ResetGeoref(); }

void KonfDaten::AllocCells() {
    // Rows by ny, columns by nx, so a cell is Zellen[y][x]; all earlier cells are replaced by
    // default ones.
    Zellen.assign(static_cast<size_t>(ny), std::vector<TZelle>(static_cast<size_t>(nx)));
}

// Two display units per metre, display y to the south, the grid origin at
// display (0, 0).
void KonfDaten::ResetGeoref() {
    Passpunkte[0] = {0, 0, RefX, RefY};
    Passpunkte[1] = {0, 500, RefX, RefY - 250};
    Passpunkte[2] = {500, 0, RefX + 250, RefY};
    UpdatePassDeterminants();
    // Runs after the determinants are updated because WorldToPixel divides by DetKoord; with these
    // points the origin lands at display (0, 0).
    const Vec2 u = WorldToPixel({RefX, RefY});
    UrsprungX = u.x;
    UrsprungY = u.y;
}

// Each value is twice the signed area of the control-point triangle in its space; both conversions
// need them nonzero, that is, three points that do not lie on one line.
void KonfDaten::UpdatePassDeterminants() {
    const TPasspunkt &p0 = Passpunkte[0], &p1 = Passpunkte[1], &p2 = Passpunkte[2];
    DetPixel = (p1.xPixel - p0.xPixel) * (p2.yPixel - p0.yPixel) - (p1.yPixel - p0.yPixel) * (p2.xPixel - p0.xPixel);
    DetKoord = (p1.xKoordinate - p0.xKoordinate) * (p2.yKoordinate - p0.yKoordinate) -
               (p1.yKoordinate - p0.yKoordinate) * (p2.xKoordinate - p0.xKoordinate);
}

// Solves d = p0 + g*(p1-p0) + h*(p2-p0) for g and h by Cramer's rule, then applies the same
// weights to the world coordinates. With the default points, display (0, 500) gives g = 1 and h =
// 0, so the world point is (RefX, RefY-250).
Vec2 KonfDaten::PixelToWorld(Vec2 d) const {
    const TPasspunkt &p0 = Passpunkte[0], &p1 = Passpunkte[1], &p2 = Passpunkte[2];
    const Real g = ((p2.yPixel - p0.yPixel) * (d.x - p0.xPixel) - (p2.xPixel - p0.xPixel) * (d.y - p0.yPixel)) / DetPixel;
    const Real h = ((p1.xPixel - p0.xPixel) * (d.y - p0.yPixel) - (p1.yPixel - p0.yPixel) * (d.x - p0.xPixel)) / DetPixel;
    return {p0.xKoordinate + g * (p1.xKoordinate - p0.xKoordinate) + h * (p2.xKoordinate - p0.xKoordinate),
            p0.yKoordinate + g * (p1.yKoordinate - p0.yKoordinate) + h * (p2.yKoordinate - p0.yKoordinate)};
}

// The inverse map: the same weights, solved in world space with DetKoord.
Vec2 KonfDaten::WorldToPixel(Vec2 m) const {
    const TPasspunkt &p0 = Passpunkte[0], &p1 = Passpunkte[1], &p2 = Passpunkte[2];
    const Real g = ((p2.yKoordinate - p0.yKoordinate) * (m.x - p0.xKoordinate) -
                    (p2.xKoordinate - p0.xKoordinate) * (m.y - p0.yKoordinate)) / DetKoord;
    const Real h = ((p1.xKoordinate - p0.xKoordinate) * (m.y - p0.yKoordinate) -
                    (p1.yKoordinate - p0.yKoordinate) * (m.x - p0.xKoordinate)) / DetKoord;
    return {p0.xPixel + g * (p1.xPixel - p0.xPixel) + h * (p2.xPixel - p0.xPixel),
            p0.yPixel + g * (p1.yPixel - p0.yPixel) + h * (p2.yPixel - p0.yPixel)};
}

namespace {
Real Length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
Vec2 Normalised(Vec2 a) {
    const Real l = Length(a);
    return l == 0 ? Vec2{} : Vec2{a.x / l, a.y / l};
}
}  // namespace

void KonfDaten::ModelToDisplayExtents() {
    const Real c = std::cos(Drehung), s = std::sin(Drehung);
    const Vec2 u = Ursprung();
    // The grid's x edge runs along (cos, -sin) and its y edge along (sin, cos) in world
    // coordinates from the reference point.
    AnzeigeLaengeX = Length(WorldToPixel({RefX + LaengeX * c, RefY - LaengeX * s}) - u);
    AnzeigeLaengeY = Length(WorldToPixel({RefX + LaengeY * s, RefY + LaengeY * c}) - u);
}

void KonfDaten::DisplayToModelExtents() {
    const Vec2 u = Ursprung();
    // Relies on AchseX and AchseY from ComputeDisplayAxes, so those must be current.
    LaengeX = Length(PixelToWorld(u + AnzeigeLaengeX * AchseX) - Vec2{RefX, RefY});
    LaengeY = Length(PixelToWorld(u - AnzeigeLaengeY * AchseY) - PixelToWorld(u));
}

void KonfDaten::GridToDisplay() {
    ModelToDisplayExtents();
    // The scaling is linear: a line at 100 m of a 500 m grid drawn 1000 units long lies at 200
    // units.
    for (int i = 0; i <= nx; ++i) XLinien[i].Anzeige = XLinien[i].Modell * AnzeigeLaengeX / LaengeX;
    for (int k = 0; k <= ny; ++k) YLinien[k].Anzeige = (LaengeY - YLinien[ny - k].Modell) * AnzeigeLaengeY / LaengeY;
}

void KonfDaten::GridToModel() {
    DisplayToModelExtents();
    // The y entries hold two orders (metres from the south, display from the
    // north): convert from a copy.
    std::array<Real, kMaxLinien> anzeige{};
    for (int k = 0; k <= ny; ++k) anzeige[k] = YLinien[k].Anzeige;
    for (int i = 0; i <= nx; ++i) XLinien[i].Modell = XLinien[i].Anzeige * LaengeX / AnzeigeLaengeX;
    // Inverse of the y step in GridToDisplay: with those numbers, display 0, 400, 600 give back 0,
    // 100, 300.
    for (int k = 0; k <= ny; ++k) YLinien[k].Modell = (AnzeigeLaengeY - anzeige[ny - k]) * LaengeY / AnzeigeLaengeY;
}

void KonfDaten::ComputeDisplayAxes() {
    const Real c = std::cos(Drehung), s = std::sin(Drehung);
    const Vec2 u = Ursprung();
    // Unit directions on the display, taken from 1 m steps so that the map's scale drops out.
    AchseX = Normalised(WorldToPixel({RefX + c, RefY - s}) - u);
    AchseY = Normalised(WorldToPixel({RefX + s, RefY + c}) - u);
}

void KonfDaten::ComputeUnitLengths() {
    const Real c = std::cos(Drehung), s = std::sin(Drehung);
    const Vec2 u = Ursprung();
    MinAnzeigeX = Length(WorldToPixel({RefX + MinZellweite * c, RefY - MinZellweite * s}) - u);
    MinAnzeigeY = Length(WorldToPixel({RefX + MinZellweite * s, RefY + MinZellweite * c}) - u);
}

void KonfDaten::ComputeDrawExtents() {
    ComputeDisplayAxes();
    ComputeUnitLengths();
    const Vec2 u = Ursprung();
    // The north-west corner is the origin plus AnzeigeLaengeY along AchseX turned a quarter turn,
    // (x, y) -> (y, -x).
    const Vec2 nw = u + AnzeigeLaengeY * Vec2{AchseX.y, -AchseX.x};
    const Vec2 se = u + AnzeigeLaengeX * AchseX;
    const Vec2 ne = nw + AnzeigeLaengeX * AchseX;
    AnzeigeMinX = std::min({u.x, nw.x, se.x, ne.x});
    AnzeigeMaxX = std::max({u.x, nw.x, se.x, ne.x});
    AnzeigeMinY = std::min({u.y, nw.y, se.y, ne.y});
    AnzeigeMaxY = std::max({u.y, nw.y, se.y, ne.y});
    // With a bitmap, the box also covers the bitmap from display (0, 0) to its size divided by
    // BitmapTeiler.
    if (BitmapVorhanden && BitmapTeiler > 0) {
        const Real w = BitmapBreite / BitmapTeiler, h = BitmapHoehe / BitmapTeiler;
        AnzeigeMinX = std::min<Real>(AnzeigeMinX, 0);
        AnzeigeMinY = std::min<Real>(AnzeigeMinY, 0);
        AnzeigeMaxX = std::max(AnzeigeMaxX, w);
        AnzeigeMaxY = std::max(AnzeigeMaxY, h);
    }
    // Moves the view so that the lower corner of the box sits at (10, 10); the 20 added in
    // FitZoomTo is this margin on both sides.
    AnsichtUrsprung = u - Vec2{AnzeigeMinX, AnzeigeMinY} + Vec2{10, 10};
    NordWest = AnsichtUrsprung + AnzeigeLaengeY * Vec2{AchseX.y, -AchseX.x};
    // World bounding box of the grid's four corners, mapped back through PixelToWorld.
    const Vec2 k[4] = {{RefX, RefY}, PixelToWorld(se), PixelToWorld(ne), PixelToWorld(nw)};
    KarteMinX = KarteMaxX = k[0].x;
    KarteMinY = KarteMaxY = k[0].y;
    for (const Vec2& p : k) {
        KarteMinX = std::min(KarteMinX, p.x);
        KarteMaxX = std::max(KarteMaxX, p.x);
        KarteMinY = std::min(KarteMinY, p.y);
        KarteMaxY = std::max(KarteMaxY, p.y);
    }
}

void KonfDaten::FitZoomTo(int clientWidth, int clientHeight) {
    ComputeDrawExtents();
    // Takes the smaller factor so that the whole box fits with its margin: a client of 800x600 and
    // a box of 380x180 give zx = 2 and zy = 3, so the zoom is 2.
    const Real zx = clientWidth / std::fabs(AnzeigeMaxX - AnzeigeMinX + 20);
    const Real zy = clientHeight / std::fabs(AnzeigeMaxY - AnzeigeMinY + 20);
    Zoom = std::min(zx, zy);
}

Vec2 KonfDaten::BoxToDisplay(Real px, Real py) const {
    // Undoes the drawing transform: divides by Zoom, then moves back from view to display
    // coordinates through AnsichtUrsprung and the origin.
    return Vec2{px / Zoom, py / Zoom} - AnsichtUrsprung + Ursprung();
}

}  // namespace zephlo
