// Georeference and building cadastre without a window: the angle of two
// vectors, two captured control points and their checks, the control-point
// file, the georeference of a loaded bitmap, digitising, the nearest
// building, the cadastre files in both forms and the gridder's answer.
#include "common/paths.h"
#include "editor/konf_data.h"
#include "editor_fixtures.h"
#include "editor/konf_edit.h"
#include "editor/konf_georef.h"
#include "editor/konf_kataster.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace zephlo {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;


TGebaeude Building(Real hoehe, const std::string& kennung, std::initializer_list<TKartenPunkt> punkte) {
    TGebaeude g;
    g.Hoehe = hoehe;
    g.Kennung = kennung;
    g.Punkte = punkte;
    return g;
}

// Replaces the n-th (1-based) occurrence of what in text.
std::string ReplaceNth(std::string text, const std::string& what, const std::string& by, int n = 1) {
    size_t pos = std::string::npos;
    for (int i = 0; i < n; ++i) pos = text.find(what, pos == std::string::npos ? 0 : pos + 1);
    EXPECT_NE(pos, std::string::npos) << what;
    if (pos != std::string::npos) text.replace(pos, what.size(), by);
    return text;
}

// ---- angle and control points ----

TEST(EditorGeoref, VectorAngleCases) {
    const struct {
        Vec2 b, c;
        Real angle;  // degrees
        int code;
    } cases[] = {
        {{1, 0}, {0, 1}, 90, 0},        {{1, 0}, {0, -1}, -90, 0},    {{2, 0}, {5, 0}, 0, 0},
        {{1, 0}, {-1, 1}, 135, 0},      {{1, 0}, {-1, -1}, -135, 0},  {{1, 0}, {1, 1}, 45, 0},
        {{1, 0}, {-3, 0}, -99 * 180 / kPi, 253}, {{0, 0}, {1, 1}, -99 * 180 / kPi, 255},
        {{1, 1}, {1e-6L, 0}, -99 * 180 / kPi, 254},
    };
    const Vec2 a{10, 20};
    for (const auto& c : cases) {
        Real angle = 0;
        EXPECT_EQ(VectorAngle(angle, a, a + c.b, a + c.c), c.code) << c.angle;
        EXPECT_NEAR(angle * 180 / kPi, c.angle, 1e-9) << c.angle;
    }
    EXPECT_EQ(Arkussinus(1), kPi / 2);
    EXPECT_EQ(Arkussinus(-1), -kPi / 2);
    EXPECT_NEAR(Arkussinus(0.5L), kPi / 6, 1e-15);
    EXPECT_EQ(MinReal(1, 1), 1);
    EXPECT_EQ(MaxReal(-2, 3), 3);
}

TEST(EditorGeoref, TwoCapturedPointsAreAppliedAtARightAngle) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    k.RefX = 1000;
    k.RefY = 2000;
    k.ResetGeoref();
    k.GridToDisplay();
    const Real x3 = k.XLinien[3].Modell, y2 = k.YLinien[2].Modell;

    const TPasspunkt p1{100, 100, 1000, 2000}, p2{200, 100, 1050, 2000};
    const TPasspunkt p3 = RightAnglePoint(p1, p2);
    EXPECT_EQ(p3.xPixel, 100);
    EXPECT_EQ(p3.yPixel, 0);
    EXPECT_EQ(p3.xKoordinate, 1000);
    EXPECT_EQ(p3.yKoordinate, 2050);

    const PassungsErgebnis r = ApplyCapturedPoints(k, p1, p2);
    EXPECT_EQ(r.status, PassungsStatus::Angewendet);
    EXPECT_NEAR(r.winkel, 90.0, 1e-9);
    EXPECT_TRUE(PassungsFehlerText(r).isEmpty());
    // 0.5 m per display unit; the grid origin lies at display (100, 100).
    const Vec2 u = k.WorldToPixel({1050, 1990});
    EXPECT_NEAR(u.x, 200, 1e-9);
    EXPECT_NEAR(u.y, 120, 1e-9);
    EXPECT_NEAR(k.UrsprungX, 100, 1e-9);
    EXPECT_NEAR(k.UrsprungY, 100, 1e-9);
    EXPECT_NEAR(k.AnzeigeLaengeX, 100, 1e-9);
    // The grid keeps its map position.
    k.GridToModel();
    EXPECT_NEAR(k.XLinien[3].Modell, x3, 1e-9);
    EXPECT_NEAR(k.YLinien[2].Modell, y2, 1e-9);
}

TEST(EditorGeoref, RefusedPointsKeepTheOldGeoreference) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    const auto old = k.Passpunkte;
    const Real ux = k.UrsprungX;
    const struct {
        TPasspunkt p1, p2;
        PassungsStatus status;
        const char* text;
    } cases[] = {
        {{100, 100, 0, 0}, {108, 100, 50, 0}, PassungsStatus::Abstand,
         "Die eingegebene Passung ist fehlerhaft:\nDer Abstand der 3 Punkte zueinander muß mindestens 10 Pixel "
         "betragen !"},
        {{100, 100, 7, 7}, {300, 100, 7, 7}, PassungsStatus::Koordinaten,
         "Die eingegebene Passung ist fehlerhaft:\nDie beiden Punkte haben dieselben Koordinaten !"},
    };
    for (const auto& c : cases) {
        const PassungsErgebnis r = ApplyCapturedPoints(k, c.p1, c.p2);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(PassungsFehlerText(r), QString::fromUtf8(c.text));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(k.Passpunkte[i].xKoordinate, old[i].xKoordinate);
        EXPECT_EQ(k.UrsprungX, ux);
    }
    PassungsErgebnis w;
    w.status = PassungsStatus::Winkel;
    w.winkel = 87.25;
    EXPECT_EQ(PassungsFehlerText(w),
              QStringLiteral("Die eingegebene Passung ist fehlerhaft:\nDer Winkel des Koordinatensystem ist nicht "
                             "rechtwinklig !\n(Errechneter Winkel : 87.3 Grad)"));
}

TEST(EditorGeoref, ControlPointFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("ref.psg")).toStdString();
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    std::array<TPasspunkt, 3> pts{{{100, 100, 1000, 2000}, {200, 100, 1050, 2000}, {100, 0, 1000, 2050}}};
    WritePassung(path, pts);
    const std::string text = read_file(path);
    EXPECT_NE(text.find("[Passung0]\r\nxpixel=      100.00000\r\nyPixel=      100.00000\r\n"
                        "xKoordinate=     1000.00000\r\nyKoordinate=     2000.00000\r\n"),
              std::string::npos)
        << text;
    std::array<TPasspunkt, 3> back{};
    ASSERT_TRUE(ReadPassung(path, back));
    EXPECT_EQ(back[2].yKoordinate, 2050);
    EXPECT_EQ(back[1].xPixel, 200);
    const Real x3 = k.XLinien[3].Modell;
    ASSERT_TRUE(ApplyPassung(k, back));
    EXPECT_NEAR(k.UrsprungX, 100 + 2 * (0 - 1000), 1e-9);  // map origin (0, 0) at 0.5 m per unit
    k.GridToModel();
    EXPECT_NEAR(k.XLinien[3].Modell, x3, 1e-9);

    // One value missing, or not a number, or no triangle: nothing changes.
    const auto before = k.Passpunkte;
    for (const std::string& bad :
         {ReplaceNth(text, "yKoordinate=     2050.00000", ""), ReplaceNth(text, "     2050.00000", "2O50"),
          ReplaceNth(text, "=        0.00000", "=      100.00000"),
          ReplaceNth(text, "     2050.00000", "1e22")}) {
        write_file_atomic(path, bad);
        std::array<TPasspunkt, 3> read{};
        const bool ok = ReadPassung(path, read) && ApplyPassung(k, read);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(k.Passpunkte[1].xPixel, before[1].xPixel);
    }
}

TEST(EditorGeoref, LoadedBitmapSpansFiveHundredUnitsFromTheDefault) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    k.RefX = 500;
    k.RefY = 800;
    k.ResetGeoref();
    k.GridToDisplay();
    ASSERT_TRUE(ApplyPassung(k, {{{0, 0, 0, 0}, {0, 100, 0, -100}, {100, 0, 100, 0}}}));  // 1 m per unit
    const Real y2 = k.YLinien[2].Modell;
    BitmapGeoref(k, 1000, 600, "karte.bmp");
    EXPECT_NEAR(k.BitmapTeiler, 2, 1e-15);
    EXPECT_TRUE(k.BitmapVorhanden);
    EXPECT_EQ(k.BitmapDatei, "karte.bmp");
    EXPECT_NEAR(k.WorldToPixel({750, 800}).x, 500, 1e-9);  // the default: 250 m from the grid origin
    EXPECT_NEAR(k.UrsprungX, 0, 1e-9);
    k.GridToModel();
    EXPECT_NEAR(k.YLinien[2].Modell, y2, 1e-9);
    // The extents take in the bitmap of 500 x 300 display units.
    k.ComputeDrawExtents();
    EXPECT_NEAR(k.AnzeigeMaxX, 500, 1e-9);
    EXPECT_NEAR(k.AnzeigeMaxY, 300, 1e-9);
    EXPECT_NEAR(k.AnzeigeMinY, -100, 1e-9);
}

// ---- digitising ----

TEST(EditorDigitise, VerticesReleaseSelectionAndDelete) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    DigiZustand d;
    // Ctrl released without drawing does nothing.
    EXPECT_EQ(DigiFertig(k, d), -1);
    // One or two vertices: the building is deleted.
    for (int n : {1, 2}) {
        for (int i = 0; i < n; ++i) DigiEcke(k, d, {Real(i), 0});
        EXPECT_EQ(DigiFertig(k, d), -1);
        EXPECT_TRUE(k.Gebaeude.empty());
        EXPECT_EQ(k.AktGebaeude, -1);
        EXPECT_EQ(d.Ecken, 1);
    }
    for (int b = 0; b < 3; ++b) {
        const Real x = 100 * b;
        DigiEcke(k, d, {x, 0});
        DigiEcke(k, d, {x + 10, 0});
        DigiEcke(k, d, {x + 10, 10});
        EXPECT_EQ(DigiFertig(k, d), b);
        EXPECT_EQ(k.Gebaeude[b].Kennung, "Geb_" + std::to_string(b + 1));
        EXPECT_EQ(k.Gebaeude[b].Hoehe, 10);
        EXPECT_EQ(k.Gebaeude[b].Punkte.size(), 3u);
    }
    EXPECT_EQ(k.AktGebaeude, 2);
    DigiAuswahl(k, d, {105, 30});
    EXPECT_EQ(k.AktGebaeude, 1);
    EXPECT_EQ(d.AlteAuswahl, 2);
    // Delete: the one before becomes the selection, the first when there is none before.
    EXPECT_TRUE(DigiLoeschen(k));
    EXPECT_EQ(k.AktGebaeude, 0);
    EXPECT_EQ(k.Gebaeude[1].Kennung, "Geb_3");
    EXPECT_TRUE(DigiLoeschen(k));
    EXPECT_EQ(k.AktGebaeude, 0);
    EXPECT_TRUE(DigiLoeschen(k));
    EXPECT_EQ(k.AktGebaeude, -1);
    EXPECT_FALSE(DigiLoeschen(k));
}

TEST(EditorDigitise, NearestBuilding) {
    KonfDaten k;
    EXPECT_EQ(NearestBuilding(k, {0, 0}), -1);
    k.Gebaeude.push_back(Building(10, "a", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    k.Gebaeude.push_back(Building(10, "b", {{20, 0}, {30, 0}, {30, 10}}));
    k.Gebaeude.push_back(Building(10, "c", {{100, 100}}));
    const struct {
        TKartenPunkt p;
        int expected;
    } cases[] = {
        {{5, 5}, 0},      // inside a
        {{14, 5}, 0},     // 4 m from a's east edge, 6 m from b's west corner
        {{18, 5}, 1},     // nearer to b's closing edge (30,10)-(20,0) than to a
        {{15, -20}, 0},   // feet outside every edge: corner distances, a's (10, 0) first on the tie
        {{15, 50}, 0},    // above both: a's (10, 10) is nearer than b's (30, 10)
        {{98, 98}, 2},    // a single vertex
    };
    for (const auto& c : cases) EXPECT_EQ(NearestBuilding(k, c.p), c.expected) << c.p.X << "," << c.p.Y;
}

// ---- cadastre files ----

TEST(EditorKataster, PolygonFormWritesAndReads) {
    KonfDaten k;
    k.Gebaeude.push_back(Building(12.5, "Geb_1", {{100, 200}, {110.5, 200}, {110.5, 215.25}}));
    k.Gebaeude.push_back(Building(8, "zu_kurz", {{1, 1}}));
    k.Gebaeude.push_back(Building(3, "Strich", {{0, 0}, {5, 5}}));
    const std::string text = KatasterText(k, 1, "");
    EXPECT_EQ(text,
              "4 1  12.50 Geb_1\n    100.00     200.00\n    110.50     200.00\n    110.50     215.25\n"
              "    100.00     200.00\n"
              "3 1   3.00 Strich\n      0.00       0.00\n      5.00       5.00\n      0.00       0.00\n");
    KonfDaten r;
    r.Gebaeude.push_back(Building(1, "alt", {{0, 0}}));
    int warnings = 0;
    KatasterFragen f;
    f.keineHoehen = [&] { ++warnings; };
    // The block of two vertex lines is skipped with its lines; a height that
    // is no number becomes 10 m, warned about once.
    const std::string file = "2 1 5.0 kurz\n 1 1\n 1 1\n" + text + "\n5 1 hoch Haus A\n0 0\n4 0\n4 4\n0 4\n0 0\n" +
                             "4 1 - B\n1 1\n2 1\n2 2\n1 1\n";
    EXPECT_EQ(ReadKatasterText("k.bln", file, 1, r, f), 0);
    ASSERT_EQ(r.Gebaeude.size(), 4u);
    EXPECT_EQ(r.Gebaeude[0].Kennung, "Geb_1");
    EXPECT_EQ(r.Gebaeude[0].Hoehe, 12.5);
    ASSERT_EQ(r.Gebaeude[0].Punkte.size(), 3u);
    EXPECT_EQ(r.Gebaeude[0].Punkte[2].Y, 215.25);
    EXPECT_EQ(r.Gebaeude[1].Kennung, "Strich");
    EXPECT_EQ(r.Gebaeude[2].Kennung, "Haus");  // up to the first blank
    EXPECT_EQ(r.Gebaeude[2].Hoehe, 10);
    EXPECT_EQ(r.Gebaeude[3].Hoehe, 10);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(r.AktGebaeude, -1);

    // A vertex that is no number is a reading error (-9) that says where.
    std::string detail;
    EXPECT_EQ(ReadKatasterText("k.bln", "4 1 5 x\n0 0\n1 zwei\n", 1, r, f, &detail), -9);
    EXPECT_EQ(detail, "k.bln, Zeile 3: Y-Koordinate erwartet, gefunden 'zwei'");
}

TEST(EditorKataster, GridderFormRoundTripsAndItsCodes) {
    KonfDaten k = Domain(5, 4, 3, 50, 40, 30, 60);
    const Real xs[] = {0, 7, 19, 33, 40, 52.5};
    for (int i = 0; i <= 5; ++i) k.XLinien[i].Modell = xs[i];
    k.ZLinien[1].Modell = 2;
    k.RefX = 35000.04L;
    k.RefY = 420000;
    k.Gebaeude.push_back(Building(12.5, "Geb_1", {{35010, 420010}, {35020, 420010}, {35020, 420030}}));
    k.Gebaeude.push_back(Building(7, "Geb_2", {{35030, 420010}, {35040, 420010}, {35040, 420030}, {35030, 420020}}));
    const std::string text = KatasterText(k, 2, "01.02.2024 10:11:12");
    EXPECT_EQ(text.substr(0, text.find("4 1  12.50 Geb_1")),
              "WinZephlo Geb\xe4udedigitalisierung. Erstellt am: 01.02.2024 10:11:12\n5 4 3\n"
              "1   7.0000\n1  12.0000\n1  14.0000\n1   7.0000\n1  12.5000\n99 999.\n"
              "1  10.0000\n1  10.0000\n1  10.0000\n1  10.0000\n99 999.\n"
              "1   2.0000\n1  18.0000\n1  10.0000\n99 999.\n"
              "   35000.0   420000.0   30.00 0.0\n0\n0.,5.,10.,20.,50.,100.,999.\n.true.\n3 3\n");

    // Yes: the same grid, origin, rotation and buildings.
    KonfDaten r = Domain(5, 4, 3, 50, 40, 30);
    KatasterFragen ja;
    ja.gitterUebernehmen = [] { return GitterAntwort::Ja; };
    ASSERT_EQ(ReadKatasterText("k.cux", text, 2, r, ja), 0);
    for (int i = 0; i <= 5; ++i) EXPECT_NEAR(r.XLinien[i].Modell, xs[i], 1e-12) << i;
    EXPECT_NEAR(r.ZLinien[1].Modell, 2, 1e-12);
    EXPECT_NEAR(r.RefX, 35000, 1e-9);
    EXPECT_NEAR(r.WinkelGrad(), 60, 1e-9);
    ASSERT_EQ(r.Gebaeude.size(), 2u);
    EXPECT_EQ(r.Gebaeude[1].Punkte.size(), 4u);
    EXPECT_EQ(r.Gebaeude[1].Punkte[3].Y, 420020);
    EXPECT_EQ(r.Gebaeude[0].Hoehe, 12.5);

    // No: the grid spacing stays, origin and rotation are taken.
    KonfDaten n = Domain(5, 4, 3, 50, 40, 30);
    KatasterFragen nein;
    nein.gitterUebernehmen = [] { return GitterAntwort::Nein; };
    ASSERT_EQ(ReadKatasterText("k.cux", text, 2, n, nein), 0);
    EXPECT_NEAR(n.XLinien[1].Modell, 10, 1e-12);
    EXPECT_NEAR(n.RefY, 420000, 1e-9);
    EXPECT_NEAR(n.WinkelGrad(), 60, 1e-9);

    // Cancel: nothing more is read; the buildings stay.
    KonfDaten c = Domain(5, 4, 3, 50, 40, 30);
    c.Gebaeude.push_back(Building(1, "bleibt", {{0, 0}, {1, 0}, {1, 1}}));
    KatasterFragen abbruch;
    abbruch.gitterUebernehmen = [] { return GitterAntwort::Abbruch; };
    EXPECT_EQ(ReadKatasterText("k.cux", text, 2, c, abbruch), 1);
    EXPECT_EQ(c.Gebaeude.size(), 1u);
    EXPECT_EQ(c.RefX, 0);

    // Codes of files that do not fit.
    const struct {
        std::string file;
        int code;
    } cases[] = {
        {ReplaceNth(text, "5 4 3\n", "5 4 4\n"), -1},
        {ReplaceNth(text, "99 999.", "1 1.\n99 999.", 1), -2},
        {ReplaceNth(text, "1  12.5000\n", "", 1), -3},
        {ReplaceNth(text, "99 999.", "1 1.\n99 999.", 2), -4},
        {ReplaceNth(text, "1  10.0000\n", "", 1), -5},
        {ReplaceNth(text, "99 999.", "1 1.\n99 999.", 3), -6},
        {ReplaceNth(text, "1   2.0000\n", "", 1), -7},
        {ReplaceNth(text, "\n0\n", "\n1\n"), -8},
        {ReplaceNth(text, "1  14.0000", "1 -1.0"), -9},
        {ReplaceNth(text, "  35040.00", "x"), -9},
        // Widths the file cannot write back, origins and vertex counts that
        // are impossible: refused, no hang, no overflow.
        {ReplaceNth(text, "1  14.0000", "1 1e-300"), -9},
        {ReplaceNth(text, "1  14.0000", "1 0.05"), -9},
        {ReplaceNth(text, "1  14.0000", "1 1e300"), -9},
        {ReplaceNth(text, "   35000.0 ", "1e22 "), -9},
        {ReplaceNth(text, "   30.00 0.0", " nan 0.0"), -9},
        {ReplaceNth(text, "4 1  12.50", "-2147483648 1  12.50"), -9},
        {ReplaceNth(text, "  35040.00", "1e300"), -9},
        // The gridder's angle is 90 degrees minus the rotation, which the
        // configuration holds to two turns either way.
        {ReplaceNth(text, "   30.00 0.0", " 810.01 0.0"), -9},
        {ReplaceNth(text, "   30.00 0.0", " -630.01 0.0"), -9},
        {ReplaceNth(text, "   30.00 0.0", " 3.4e38 0.0"), -9},
    };
    for (const auto& t : cases) {
        KonfDaten x = Domain(5, 4, 3, 50, 40, 30);
        EXPECT_EQ(ReadKatasterText("k.cux", t.file, 2, x, nein), t.code) << t.code;
    }
    for (const auto& [angle, rotation] : {std::pair{" 810.00 0.0", -720.0L}, std::pair{" -630.00 0.0", 720.0L}}) {
        KonfDaten x = Domain(5, 4, 3, 50, 40, 30);
        ASSERT_EQ(ReadKatasterText("k.cux", ReplaceNth(text, "   30.00 0.0", angle), 2, x, nein), 0) << angle;
        EXPECT_NEAR(x.WinkelGrad(), rotation, 1e-9) << angle;
    }

    // Another flag than .true. selects open rings: count, height, name.
    const std::string open = ReplaceNth(text.substr(0, text.find("4 1  12.50")), ".true.", ".F.") +
                             "2 9.5 kurz\n0 0\n1 1\n3 9.5 Dreieck\n0 0\n10 0\n10 10\n";
    KonfDaten o = Domain(5, 4, 3, 50, 40, 30);
    ASSERT_EQ(ReadKatasterText("o.cux", open, 2, o, nein), 0);
    ASSERT_EQ(o.Gebaeude.size(), 1u);
    EXPECT_EQ(o.Gebaeude[0].Kennung, "Dreieck");
    EXPECT_EQ(o.Gebaeude[0].Hoehe, 9.5);
    EXPECT_EQ(o.Gebaeude[0].Punkte.size(), 3u);
    // A negative vertex count is refused, in either layout.
    KonfDaten neg = Domain(5, 4, 3, 50, 40, 30);
    EXPECT_EQ(ReadKatasterText("o.cux", open + "-5 9.5 negativ\n", 2, neg, nein), -9);
}

TEST(EditorKataster, GridderAnswer) {
    const std::string head = "   3   2   2  90.0 0 0\n 0 10 20 30\n 0 10 20\n 0 3 6\n";
    KonfDaten k = Domain(3, 2, 2, 30, 20, 6);
    EXPECT_EQ(ReadGridderLevels("a", head + "  1  0  2\n  0  2  1\n", k), "");
    EXPECT_EQ(k.Zellen[0][0].Level, 1);  // north row first
    EXPECT_EQ(k.Zelle(2, 1).Level, 2);
    // An answer that is short or holds a level outside 0..nz is not taken at
    // all (no cell changes) and the message says where.
    const struct {
        std::string levels, where;
    } bad[] = {
        {"  1  1  1\n  1\n", "a, Zeile 7: Geb\xc3\xa4udeh\xc3\xb6he (Level) von 0 bis 2 erwartet, Dateiende gefunden"},
        {"  1  1  1\n  1  3  1\n", "a, Zeile 6: Geb\xc3\xa4udeh\xc3\xb6he (Level) von 0 bis 2 erwartet, gefunden '3'"},
        {"  1  1  1\n  1 -1  1\n", "a, Zeile 6: Geb\xc3\xa4udeh\xc3\xb6he (Level) von 0 bis 2 erwartet, gefunden '-1'"},
        {"  1  1  1\n  1  x  1\n", "a, Zeile 6: Geb\xc3\xa4udeh\xc3\xb6he (Level) von 0 bis 2 erwartet, gefunden 'x'"},
    };
    for (const auto& c : bad) {
        KonfDaten s = Domain(3, 2, 2, 30, 20, 6);
        s.Zelle(3, 1).Level = 2;
        const std::string message = ReadGridderLevels("a", head + c.levels, s);
        EXPECT_EQ(message.substr(0, c.where.size()), c.where) << c.levels;
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.Zelle(i, j).Level, i == 3 && j == 1 ? 2 : 0) << c.levels;
    }
}

}  // namespace
}  // namespace zephlo
