/*
 * Computes and stores the georeference of a configuration: the transform between display units and
 * map coordinates given by three control points. Two points captured in the dialog go through
 * ApplyCapturedPoints, which builds a third point at a right angle, checks distances and the
 * resulting axis angle, and restores the old points on refusal. Points from the control-point file
 * go through ReadPassung and ApplyPassung. After each change of control points,
 * UpdatePassDeterminants and SetDisplayOrigin are called. A grid is taken into metres with
 * GridToModel before the change and shown again with GridToDisplay after it.
 */
#include "editor/konf_georef.h"

#include "common/ini_file.h"
#include "editor/konf_file.h"
#include "shell/zroutines.h"

#include <cmath>
#include <numbers>

namespace zephlo {

namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;

Real Distance(Real x1, Real y1, Real x2, Real y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }

Real PixelDistance(const TPasspunkt& a, const TPasspunkt& b) { return Distance(a.xPixel, a.yPixel, b.xPixel, b.yPixel); }

// The display origin is the reference point RefX/RefY mapped into display units by the current
// control points; here it is recomputed after every UpdatePassDeterminants.
void SetDisplayOrigin(KonfDaten& k) {
    const Vec2 u = k.WorldToPixel({k.RefX, k.RefY});
    k.UrsprungX = u.x;
    k.UrsprungY = u.y;
}

// The order matches Field: key 0..3 addresses xPixel, yPixel, xKoordinate, yKoordinate.
const char* const kKeys[4] = {"xpixel", "yPixel", "xKoordinate", "yKoordinate"};

Real* Field(TPasspunkt& p, int key) {
    switch (key) {
    case 0: return &p.xPixel;
    case 1: return &p.yPixel;
    case 2: return &p.xKoordinate;
    // Key 3 and any other key land here.
    default: return &p.yKoordinate;
    }
}

std::string Section(int n) { return "Passung" + std::to_string(n); }

}  // namespace

Real MaxReal(Real a, Real b) { return a > b ? a : b; }
Real MinReal(Real a, Real b) { return a < b ? a : b; }

// Uses atan(x / sqrt(1 - x²)); the ends ±1 return ±pi/2 directly, where the root would be 0. For
// example, x = 0.5 gives atan(0.5 / 0.866) = pi/6.
Real Arkussinus(Real x) {
    if (x == 1) return kPi / 2;
    if (x == -1) return -kPi / 2;
    return std::atan(x / std::sqrt(1 - x * x));
}

int VectorAngle(Real& angle, Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 ab = b - a, ac = c - a;
    const Real h = std::sqrt(ab.x * ab.x + ab.y * ab.y);
    const Real l = std::sqrt(ac.x * ac.x + ac.y * ac.y);
    angle = -99.0L;
    if (h <= 1e-5L) return 255;
    if (l <= 1e-5L) return 254;
    // m is the cross product and q the dot product. m / (h·l) is the sine, clamped to [-1, 1]
    // against rounding.
    const Real m = ab.x * ac.y - ab.y * ac.x;
    const Real q = ab.x * ac.x + ab.y * ac.y;
    if (m == 0 && q < 0) return 253;
    const Real o = Arkussinus(MaxReal(MinReal(m / (h * l), 1), -1));
    // The arcsine alone covers only -90..90 degrees, so for q < 0 the angle is reflected. A sine
    // of 0.5 with q < 0 gives pi - pi/6, that is 150 degrees.
    if (q >= 0)
        angle = o;
    else
        angle = o >= 0 ? kPi - o : -kPi - o;
    return 0;
}

// The pixel offset (dy, -dx) and the map offset (-dy, dx) turn in opposite senses. With p1 at 0,0
// and p2 at 100,0 in both systems, p3 is at pixel 0,-100 and map 0,100.
TPasspunkt RightAnglePoint(const TPasspunkt& p1, const TPasspunkt& p2) {
    TPasspunkt p3;
    p3.xPixel = p1.xPixel + (p2.yPixel - p1.yPixel);
    p3.yPixel = p1.yPixel - (p2.xPixel - p1.xPixel);
    p3.xKoordinate = p1.xKoordinate - (p2.yKoordinate - p1.yKoordinate);
    p3.yKoordinate = p1.yKoordinate + (p2.xKoordinate - p1.xKoordinate);
    return p3;
}

PassungsErgebnis ApplyCapturedPoints(KonfDaten& k, const TPasspunkt& p1, const TPasspunkt& p2) {
    if (k.GitterVorhanden) k.GridToModel();
    // The old points are copied, so restore can put back the points, the determinants and the
    // origin in one step.
    const std::array<TPasspunkt, 3> alt = k.Passpunkte;
    const TPasspunkt p3 = RightAnglePoint(p1, p2);
    PassungsErgebnis r;
    auto restore = [&](PassungsStatus status) {
        k.Passpunkte = alt;
        k.UpdatePassDeterminants();
        SetDisplayOrigin(k);
        r.status = status;
        return r;
    };
    // (a NaN distance fails the check as well)
    for (Real d : {PixelDistance(p1, p2), PixelDistance(p1, p3), PixelDistance(p2, p3)})
        if (!(d >= 10)) return restore(PassungsStatus::Abstand);
    if (p1.xKoordinate == p2.xKoordinate && p1.yKoordinate == p2.yKoordinate)
        return restore(PassungsStatus::Koordinaten);
    k.Passpunkte = {p1, p2, p3};
    k.UpdatePassDeterminants();
    SetDisplayOrigin(k);
    // Two display steps of 1000 units from the origin, along +x and along -y, are mapped into map
    // coordinates, and the angle between them is measured; a transform that keeps right angles
    // gives 90 degrees.
    const Vec2 u = k.Ursprung();
    const Vec2 a = k.PixelToWorld(u);
    const Vec2 b = k.PixelToWorld(u + Vec2{1000, 0});
    const Vec2 c = k.PixelToWorld(u + Vec2{0, -1000});
    Real angle = 0;
    VectorAngle(angle, a, b, c);
    // fabs makes the sense irrelevant. If VectorAngle returned a nonzero code, angle stays -99,
    // which gives about 5672 degrees and fails the check.
    r.winkel = std::fabs(angle) * 180 / kPi;
    if (!(r.winkel > 89 && r.winkel < 91)) return restore(PassungsStatus::Winkel);
    if (k.GitterVorhanden) k.GridToDisplay();
    r.status = PassungsStatus::Angewendet;
    return r;
}

QString PassungsFehlerText(const PassungsErgebnis& r) {
    const QString head = QStringLiteral("Die eingegebene Passung ist fehlerhaft:\n");
    switch (r.status) {
    case PassungsStatus::Abstand:
        return head + QStringLiteral("Der Abstand der 3 Punkte zueinander muß mindestens 10 Pixel betragen !");
    case PassungsStatus::Winkel:
        return head + QStringLiteral("Der Winkel des Koordinatensystem ist nicht rechtwinklig !\n(Errechneter Winkel : ") +
               TrimBlanks(QRealToText(6, 1, r.winkel)) + QStringLiteral(" Grad)");
    case PassungsStatus::Koordinaten:
        return head + QStringLiteral("Die beiden Punkte haben dieselben Koordinaten !");
    case PassungsStatus::Angewendet: break;
    }
    // Angewendet, the applied case, gets an empty text.
    return QString();
}

bool ReadPassung(const std::string& path, std::array<TPasspunkt, 3>& points) {
    const IniFile ini(path);
    std::array<TPasspunkt, 3> read{};
    for (int n = 0; n < 3; ++n) {
        for (int key = 0; key < 4; ++key) {
            long double v = 0;
            // A missing key reads as the default "X", which is no number, so a missing or bad
            // value returns false with points untouched.
            if (!TextToReal(TrimBlanks(ini.read_string(Section(n), kKeys[key], "X")), v)) return false;
            *Field(read[static_cast<size_t>(n)], key) = v;
        }
    }
    points = read;
    return true;
}

void WritePassung(const std::string& path, const std::array<TPasspunkt, 3>& points) {
    IniFile ini(path);
    ini.set_deferred(true);
    for (int n = 0; n < 3; ++n) {
        // p is a copy because Field needs a non-const point.
        TPasspunkt p = points[static_cast<size_t>(n)];
        // Deferred writes are collected and written in one step by update_file.
        for (int key = 0; key < 4; ++key) ini.write_string(Section(n), kKeys[key], RealToText(15, 5, *Field(p, key)));
    }
    ini.update_file();
}

bool ApplyPassung(KonfDaten& k, const std::array<TPasspunkt, 3>& points) {
    // The check comes before GridToModel, so refused points change nothing at all.
    if (!PasspunkteBrauchbar(points)) return false;
    if (k.GitterVorhanden) k.GridToModel();
    k.Passpunkte = points;
    k.UpdatePassDeterminants();
    SetDisplayOrigin(k);
    if (k.GitterVorhanden) k.GridToDisplay();
    return true;
}

void GeorefZuruecksetzen(KonfDaten& k) {
    // The metre values are taken from the display only through control points
    // that give a transform; otherwise the last ones taken stay, so that the
    // reset always gives back a grid that can be saved.
    if (k.GitterVorhanden && PasspunkteBrauchbar(k.Passpunkte)) k.GridToModel();
    k.ResetGeoref();
    if (k.GitterVorhanden) k.GridToDisplay();
}

void BitmapGeoref(KonfDaten& k, int width, int height, const std::string& name) {
    GeorefZuruecksetzen(k);
    // BitmapVorhanden is false while ComputeDrawExtents runs, so the extents come from the
    // configuration alone.
    k.BitmapVorhanden = false;
    k.ComputeDrawExtents();
    // The divisor is 0.002 times the larger side: 2000 × 1000 pixels gives 4, and 2000 / 4 = 500
    // display units.
    k.BitmapTeiler = std::max(0.002L * width, 0.002L * height);
    k.BitmapBreite = width;
    k.BitmapHoehe = height;
    k.BitmapVorhanden = true;
    k.BitmapDatei = name;
}

}  // namespace zephlo
