// The view maths of the graphics window without widgets (fitting, scroll
// ranges, rubber-band zoom, visible range, the print-range dialog's choice,
// range checks, scaling onto an output) and the metafile writer, whose files
// are read back with wmf2svg.
#include "common/paths.h"
#include "graphics/graph_zoom.h"
#include "graphics/wmf_writer.h"
#include "shell/platform.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

namespace zephlo {
namespace {

// nx = 3, ny = 2, normalised: x lines 0, 100, 150, 300; y lines 0, 100, 300
// (the grid 300 units high); 2 normalised units per metre.
TGraphDaten Daten() {
    TGraphDaten d;
    d.nx = 3;
    d.ny = 2;
    d.nz = 3;
    d.XLinie[1] = 100;
    d.XLinie[2] = 150;
    d.XLinie[3] = 300;
    d.YLinie[1] = 100;
    d.YLinie[2] = 300;
    d.Massstab = 2;
    return d;
}

TEST(GraphZoom, FittingAndScrollRanges) {
    const TGraphDaten d = Daten();
    const TAnzeige a;
    // 620 x 320 client: x allows 2.0, y allows 1.0.
    EXPECT_DOUBLE_EQ(EinpassZoom(d, a, 620, 320), 1.0);
    EXPECT_DOUBLE_EQ(EinpassZoom(d, a, 320, 920), 1.0);
    EXPECT_EQ(RollBereich(d, a, 1.0, 50), (Rollbereich{300 + 20 + 50, 320}));
    // The vertical range is at least 300.
    EXPECT_EQ(RollBereich(d, a, 0.5, 50), (Rollbereich{150 + 20 + 50, 300}));
    EXPECT_EQ(RollBereich(d, a, 2.5, 0), (Rollbereich{770, 770}));
}

TEST(GraphZoom, RubberBand) {
    const TAnzeige a;
    struct Fall {
        const char* was;
        double zoom;
        Punkt anker, aktuell;
        bool gezoomt;
        double neu;
        int posX, posY;
    };
    const Fall faelle[] = {
        // Band of 100 x 50 in a 400 x 200 client: f = max(0.25, 0.25).
        {"down right", 1.0, {110, 60}, {210, 110}, true, 4.0, 410, 210},
        // Dragged from right to left: same zoom, scroll from the corner where it began.
        {"up left", 1.0, {210, 110}, {110, 60}, true, 4.0, 810, 410},
        // Only the larger fraction counts.
        {"wide", 1.0, {10, 10}, {210, 20}, true, 2.0, 10, 10},
        {"click", 1.0, {50, 50}, {50, 50}, false, 0, 0, 0},
        // 2 / 0.0375 = 53.3: refused beyond the limit of 50.
        {"over limit", 2.0, {0, 0}, {15, 7}, false, 0, 0, 0},
        {"below limit", 2.0, {0, 0}, {17, 8}, true, 2.0 / 0.0425, 0, 0},
    };
    for (const Fall& f : faelle) {
        const GummibandErgebnis g = GummibandZoom(f.zoom, f.anker, f.aktuell, 400, 200, a);
        EXPECT_EQ(g.gezoomt, f.gezoomt) << f.was;
        if (!f.gezoomt || !g.gezoomt) continue;
        EXPECT_DOUBLE_EQ(g.zoom, f.neu) << f.was;
        if (f.posX || f.posY) {
            EXPECT_EQ(g.posX, f.posX) << f.was;
            EXPECT_EQ(g.posY, f.posY) << f.was;
        }
    }
}

TEST(GraphZoom, VisibleRange) {
    const TGraphDaten d = Daten();
    const TAnzeige a;
    struct Fall {
        const char* was;
        double zoom;
        int ph, pv, cw, ch;
        Indexbereich r;
    };
    // At zoom 1 x line i is at column XLinie[i] + 10, y line j at row 310 - YLinie[j].
    const Fall faelle[] = {
        {"all", 1.0, 0, 0, 400, 400, {0, 3, 0, 2}},
        // Line 0 at column 10 is not right of 10; line 3 at 310 not left of 310.
        {"scrolled", 1.0, 10, 5, 300, 250, {1, 2, 1, 2}},
        // Line 1 at row 210 is not above 10 + 200 and line 2 at row 10 not below
        // 10: less than one whole cell in y gives an inverted range.
        {"between lines", 1.0, 0, 10, 400, 200, {0, 3, 2, 1}},
        {"zoomed", 2.0, 200, 200, 150, 250, {1, 2, 1, 1}},
        // Scrolled past the grid: no line fits; the defaults give an empty range.
        {"beyond", 1.0, 1000, 1000, 100, 100, {3, 3, 0, 0}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(SichtbarerBereich(d, a, f.zoom, f.ph, f.pv, f.cw, f.ch), f.r) << f.was;
}

TEST(GraphZoom, RangeOfThePrintRangeDialogAndItsChecks) {
    const Indexbereich vorgabe{1, 2, 0, 1};
    BereichsEingabe e;
    e.maxX = 6;
    e.maxY = 5;
    e.xKleinster = 2;
    e.xGroesster = 4;
    e.yKleinster = 3;
    e.yGroesster = 5;
    EXPECT_EQ(GewaehlterBereich(vorgabe, e), (Indexbereich{0, 6, 0, 5}));  // "alle Indizes" in both
    e.xAlle = false;
    EXPECT_EQ(GewaehlterBereich(vorgabe, e), (Indexbereich{1, 4, 0, 5}));  // cells 2..4 are lines 1..4
    e.yAlle = false;
    EXPECT_EQ(GewaehlterBereich(vorgabe, e), (Indexbereich{1, 4, 2, 5}));
    e.schirm = true;  // the preset stays, whatever the spin edits hold
    EXPECT_EQ(GewaehlterBereich(vorgabe, e), vorgabe);

    const QString x = QStringLiteral("Zu kleines Gebiet in x-Richtung ausgewählt! Druckvorgang wird abgebrochen!");
    const QString y = QStringLiteral("Zu kleines Gebiet in y-Richtung ausgewählt! Druckvorgang wird abgebrochen!");
    const struct {
        Indexbereich r;
        QString meldung;
    } faelle[] = {
        {{0, 3, 0, 2}, {}}, {{2, 2, 0, 2}, x}, {{3, 1, 0, 2}, x}, {{0, 1, 1, 1}, y}, {{0, 1, 2, 0}, y}, {{1, 1, 1, 1}, x},
    };
    for (const auto& f : faelle) EXPECT_EQ(BereichsFehler(f.r), f.meldung) << f.r.imin << " " << f.r.imax;
}

TEST(GraphZoom, ScalingOntoAnOutput) {
    const TGraphDaten d = Daten();
    const TAnzeige a;
    // Bitmap 900 x 600, text column 180: x gives (900-180-20)/300 = 2.333, y (600-20)/300 = 1.933.
    Ausgabeskalierung s = AusgabeSkalieren(d, a, {0, 3, 0, 2}, 900, 600, 180, false, 1.0);
    EXPECT_DOUBLE_EQ(s.Z, 580.0 / 300);
    EXPECT_DOUBLE_EQ(s.h, 580.0);
    EXPECT_DOUBLE_EQ(s.F, 580.0 * 3 / 750);
    EXPECT_EQ(s.H, 580);
    // Part of the grid: lines 1..2 in x (50 units), 1..2 in y (200 units).
    s = AusgabeSkalieren(d, a, {1, 2, 1, 2}, 900, 600, 180, true, 0.5);
    EXPECT_DOUBLE_EQ(s.Z, 580.0 / 200);
    EXPECT_DOUBLE_EQ(s.F, s.Z / 0.5);  // arrows as on the screen, relative to the field
    // The clipboard image: the text column is always laid out on 300.
    s = AusgabeSkalieren(d, a, {0, 3, 0, 2}, 600, 320, 200, false, 1.0);
    EXPECT_DOUBLE_EQ(s.h, 300.0);
    EXPECT_DOUBLE_EQ(s.F, 1.2);
    s = AusgabeSkalieren(d, a, {0, 3, 0, 1}, 600, 320, 200, false, 1.0);  // a flat range: h raised to 300
    EXPECT_DOUBLE_EQ(s.Z, 380.0 / 300);
    EXPECT_EQ(s.H, 300);
    EXPECT_DOUBLE_EQ(GebietsBreite(d, {1, 3, 0, 2}), 100.0);
}

TEST(GraphZoom, TextColumnOfAnOutputHoldsEveryLine) {
    // A long legend title that the two title lines would not make room for,
    // on a grid wide enough that the field takes the width.
    TGraphDaten d = Daten();
    d.XLinie[3] = 900;
    d.Dateiart = 3;
    d.Titel = "NOX, Jahresmittelwert, Einheit: [\xb5g/m\xb3]";
    TAnzeige a;
    a.PfeileZeigen = true;
    const TextMass mass{[](const QString& t) { return 6 * static_cast<int>(t.size()); }, [](const QString&) { return 10; }};
    struct Fall { int w, ht; bool schirm; };
    for (const Fall& fall : {Fall{900, 600, false}, Fall{600, 320, false}, Fall{900, 600, true}}) {
        const int w = fall.w, ht = fall.ht;
        const bool schirm = fall.schirm;
        const Indexbereich r{0, 3, 0, 2};
        const int b = AusgabeLegendenBreite(d, a, r, w, ht, schirm, 2.0, mass);
        // With the text column laid out for width breite; gemessen: its lines
        // shortened to the bound only, as when B is measured.
        auto rechterRand = [&](int breite, bool gemessen = false) {
            const Ausgabeskalierung s = AusgabeSkalieren(d, a, r, w, ht, breite, schirm, 2.0);
            Bereich bereich = AusgabeBereich(r, s);
            if (gemessen) bereich.Spalte = SpaltenGrenze(w);
            int rechts = 0;
            for (const auto& z : Zeichne(d, a, bereich, mass))
                if (z.art == Zeichenbefehl::Art::Text) rechts = std::max(rechts, z.a.x + mass.breite(z.text));
            return rechts;
        };
        EXPECT_LE(rechterRand(b), w - 10) << w;  // every text inside, with the margin of 10 to spare
        EXPECT_LE(b, SpaltenGrenze(w)) << w;
        if (b < SpaltenGrenze(w)) { EXPECT_GT(rechterRand(b - 1, true), w - 10) << w; }  // and no wider than that
    }
}

uint16_t Wort(const std::string& b, size_t i) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
}

Zeichenbefehl Befehl(Zeichenbefehl::Art art, Punkt a, Punkt b, TColor stift, TColor pinsel) {
    Zeichenbefehl z;
    z.art = art;
    z.a = a;
    z.b = b;
    z.stift = stift;
    z.pinsel = pinsel;
    return z;
}

QString Svg(const std::string& wmf, const QTemporaryDir& dir) {
    const QString datei = dir.filePath(QStringLiteral("bild.wmf"));
    write_file_atomic(ToPath(datei), wmf);
    QProcess p;
    p.start(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), dir.filePath(QStringLiteral("bild.svg")), datei});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // wmf2svg copies the metafile's Latin-1 text as it is.
    return QString::fromLatin1(read_file(ToPath(dir.filePath(QStringLiteral("bild.svg")))));
}

TEST(WmfWriter, PlaceableHeaderAndRecords) {
    using Art = Zeichenbefehl::Art;
    std::vector<Zeichenbefehl> liste;
    liste.push_back(Befehl(Art::Flaeche, {10, 20}, {110, 70}, 0, RGBColor(255, 0, 0)));
    liste.push_back(Befehl(Art::Linie, {0, 0}, {900, 600}, RGBColor(0, 0, 255), 0));
    Zeichenbefehl dreieck = Befehl(Art::Vieleck, {}, {}, RGBColor(0, 128, 0), RGBColor(0, 128, 0));
    dreieck.punkte = {{200, 200}, {260, 200}, {230, 150}};
    liste.push_back(dreieck);
    liste.push_back(Befehl(Art::Kreis, {300, 300}, {340, 340}, RGBColor(0, 0, 255), 0));
    liste.push_back(Befehl(Art::Rahmen, {400, 100}, {450, 150}, RGBColor(0, 128, 0), 0));
    Zeichenbefehl text = Befehl(Art::Text, {500, 40}, {}, 0, 0);
    text.text = QStringLiteral("Gebietsgröße: µg/m³");
    liste.push_back(text);
    const std::string wmf = WmfAusZeichenliste(liste);

    ASSERT_GT(wmf.size(), 22u + 18u);
    EXPECT_EQ(Wort(wmf, 0), 0xCDD7);
    EXPECT_EQ(Wort(wmf, 1), 0x9AC6);
    EXPECT_EQ(Wort(wmf, 5), 900);  // bounding box 0, 0, 900, 600
    EXPECT_EQ(Wort(wmf, 6), 600);
    EXPECT_EQ(Wort(wmf, 7), 100);  // units per inch
    uint16_t summe = 0;
    for (size_t i = 0; i < 10; ++i) summe ^= Wort(wmf, i);
    EXPECT_EQ(Wort(wmf, 10), summe);
    // The metafile header counts the file's words after the placeable header.
    EXPECT_EQ(Wort(wmf, 11), 1);
    EXPECT_EQ(Wort(wmf, 12), 9);
    EXPECT_EQ(Wort(wmf, 13), 0x0300);
    EXPECT_EQ(Wort(wmf, 14) | (Wort(wmf, 15) << 16), (wmf.size() - 22) / 2);
    // The records chain up to the end record. Solid fills lie on an opaque
    // background (on a transparent one converters draw them half-transparent),
    // text on a transparent one.
    size_t i = 11 + 9;
    uint32_t groesste = 0;
    uint16_t hintergrund = 0;
    bool volleFuellung = false;
    int fuellungen = 0, texte = 0;
    while (i < wmf.size() / 2) {
        const uint32_t groesse = Wort(wmf, i) | (static_cast<uint32_t>(Wort(wmf, i + 1)) << 16);
        ASSERT_GE(groesse, 3u);
        groesste = std::max(groesste, groesse);
        const uint16_t funktion = Wort(wmf, i + 2);
        if (funktion == 0x0102) hintergrund = Wort(wmf, i + 3);  // SETBKMODE: 1 transparent, 2 opaque
        if (funktion == 0x02FC) volleFuellung = Wort(wmf, i + 3) == 0;  // CREATEBRUSHINDIRECT, selected at once
        if ((funktion == 0x041B || funktion == 0x0324) && volleFuellung) {  // RECTANGLE, POLYGON
            EXPECT_EQ(hintergrund, 2) << "fill record at word " << i;
            ++fuellungen;
        }
        if (funktion == 0x0521) {  // TEXTOUT
            EXPECT_EQ(hintergrund, 1) << "text record at word " << i;
            ++texte;
        }
        if (funktion == 0) {
            EXPECT_EQ(i + 3, wmf.size() / 2);
            break;
        }
        i += groesse;
    }
    EXPECT_EQ(Wort(wmf, 17) | (Wort(wmf, 18) << 16), groesste);
    EXPECT_EQ(fuellungen, 2);
    EXPECT_EQ(texte, 1);
    // The text is Latin-1 in the file.
    EXPECT_NE(wmf.find("Gebietsgr\xf6\xdf" "e: \xb5g/m\xb3"), std::string::npos);

    QTemporaryDir dir;
    const QString svg = Svg(wmf, dir);
    EXPECT_TRUE(svg.contains(QStringLiteral(">Gebietsgröße: µg/m³</text>"))) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("font-family:")));
    // Fills and outlines in their colours.
    for (const char* farbe : {"fill:red", "stroke:blue", "fill:green", "stroke:green"})
        EXPECT_TRUE(svg.contains(QLatin1String(farbe))) << farbe;
    EXPECT_TRUE(svg.contains(QStringLiteral("<polygon")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<ellipse")));
    // The converter draws the fills opaque.
    EXPECT_FALSE(svg.contains(QStringLiteral("fill-opacity:0"))) << svg.toStdString();
    // The picture keeps the 3:2 shape of 900 x 600 units.
    const QRegularExpression groesse(QStringLiteral("<svg[^>]*width=\"([0-9.]+)\"[^>]*height=\"([0-9.]+)\""));
    const auto m = groesse.match(svg);
    ASSERT_TRUE(m.hasMatch()) << svg.left(500).toStdString();
    EXPECT_NEAR(m.captured(1).toDouble() / m.captured(2).toDouble(), 1.5, 0.01);
}

TEST(WmfWriter, ObjectSlotsAreReused) {
    using Art = Zeichenbefehl::Art;
    // Many colours: each new pen or brush replaces the one before, so the
    // object table stays small.
    std::vector<Zeichenbefehl> liste;
    for (int k = 0; k < 50; ++k) liste.push_back(Befehl(Art::Flaeche, {k, k}, {k + 5, k + 5}, 0, RGBColor(k * 5, 0, 0)));
    const std::string wmf = WmfAusZeichenliste(liste);
    EXPECT_LE(Wort(wmf, 16), 5);  // objects: font, two pens, two brushes at most
    QTemporaryDir dir;
    const QString svg = Svg(wmf, dir);
    EXPECT_EQ(svg.count(QStringLiteral("<rect")), 50) << svg.left(2000).toStdString();
}

}  // namespace
}  // namespace zephlo
