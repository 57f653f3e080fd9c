// The drawing of a level as a list of commands: pixel positions, what is
// drawn at which level, colour classes, arrows, legends and the north arrow;
// and the replay of the commands on an image.
#include "graphics/graph_painter.h"
#include "graphics/graph_view.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace zephlo {
namespace {

using Art = Zeichenbefehl::Art;

// Every string measures 6 pixels per character and 10 pixels high, so expected positions can be
// worked out by hand. For example, a 14-character prefix is 84 pixels wide.
const TextMass kMass{[](const QString& t) { return 6 * static_cast<int>(t.size()); }, [](const QString&) { return 10; }};

// nx = 3, ny = 2 on normalised coordinates; with zoom 1 grid line i lies at
// pixel column XLinie[i] + 10 and line j at row 210 - YLinie[j].
TGraphDaten Daten() {
    TGraphDaten d;
    d.nx = 3;
    d.ny = 2;
    d.nz = 3;
    d.XLinie[1] = 100;
    d.XLinie[2] = 150;
    d.XLinie[3] = 300;
    d.YLinie[1] = 100;
    d.YLinie[2] = 200;
    d.Massstab = 2;
    // This path appears unchanged in the "Datei: " title line, because it fits the 300-pixel
    // column.
    d.Dateiname = "/prg/AUS/konz.zwk";
    return d;
}

const Bereich kGanz{0, 3, 0, 2, 1.0, 1.0, 300};

// Keeps the commands in drawing order, so [0] is the first command of that role. The role is
// compared through std::string, which means by content rather than by pointer.
std::vector<Zeichenbefehl> Mit(const std::vector<Zeichenbefehl>& alle, const std::string& rolle, Art art) {
    std::vector<Zeichenbefehl> r;
    for (const auto& z : alle)
        if (rolle == z.rolle && z.art == art) r.push_back(z);
    return r;
}

TEST(GraphView, TextColumnLayoutOnThreeHundredPixels) {
    TGraphDaten d = Daten();
    d.Dateiart = 3;
    d.Titel = "NOX, Einheit: [\xb5g/m\xb3]";
    TAnzeige a;
    a.PfeileZeigen = true;
    const auto liste = Zeichne(d, a, kGanz, kMass);
    // Zeichne writes the extents in metres into the display state. 300 normalised units divided by
    // Massstab 2 gives 150, and 200 divided by 2 gives 100.
    EXPECT_EQ(a.GebietX, 150.0);
    EXPECT_EQ(a.GebietY, 100.0);
    const auto titel = Mit(liste, "titel", Art::Text);
    ASSERT_EQ(titel.size(), 5u);
    const int ys[] = {10, 22, 34, 46, 58};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(titel[k].a.y, ys[k]) << k;
    EXPECT_EQ(titel[0].a.x, 320);
    EXPECT_EQ(titel[1].text, QStringLiteral("Gebietsgröße: x-Richtung:150.0 m"));
    // "Gebietsgröße: " has 14 characters, so "y-Richtung" starts at 320 + 84, directly under
    // "x-Richtung".
    EXPECT_EQ(titel[2].a.x, 320 + 6 * 14);
    EXPECT_EQ(titel[2].text, QStringLiteral("y-Richtung:100.0 m"));
    EXPECT_EQ(titel[3].text, QStringLiteral("Level: 1"));
    EXPECT_EQ(titel[4].text, QStringLiteral("Datei: /prg/AUS/konz.zwk"));
    // The north arrow's circle sits in a 24 by 24 box below the title lines. The reference arrow
    // starts on the same row, 82.
    const auto kreis = Mit(liste, "nordpfeil", Art::Kreis);
    ASSERT_EQ(kreis.size(), 1u);
    EXPECT_EQ(kreis[0].a, (Punkt{320, 82}));
    EXPECT_EQ(kreis[0].b, (Punkt{344, 106}));
    const auto referenz = Mit(liste, "referenzpfeil", Art::Linie);
    ASSERT_EQ(referenz.size(), 1u);
    EXPECT_EQ(referenz[0].a.y, 82);
    EXPECT_EQ(referenz[0].b.x - referenz[0].a.x, 30);  // 30 pixels whatever the scaling speed
    const auto legende = Mit(liste, "legende", Art::Text);
    ASSERT_FALSE(legende.empty());
    EXPECT_EQ(legende[0].a, (Punkt{320, 108}));
    EXPECT_EQ(legende[0].text, QStringLiteral("NOX, Einheit: [µg/m³]"));
    const auto boxen = Mit(liste, "legende", Art::Flaeche);
    ASSERT_EQ(boxen.size(), 14u);  // classes 15 down to 2; class 1 has no box
    EXPECT_EQ(boxen[0].a, (Punkt{320, 126}));
    EXPECT_EQ(boxen[0].b, (Punkt{356, 138}));
    // The boxes run from the top class down. Each is 36 by 12 pixels and starts 13 rows below the
    // previous one (126, then 139). Each box takes its colour from the current scale.
    EXPECT_EQ(boxen[0].pinsel, d.AktLUT[15].Farbe);
    EXPECT_EQ(boxen[1].a.y, 139);
    EXPECT_EQ(legende[1].text, QStringLiteral(">= 15.00"));
}

// Right edge of a command in the text column.
int Rechts(const Zeichenbefehl& z, const TextMass& mass) {
    if (z.art == Art::Text) return z.a.x + mass.breite(z.text);
    // A shape reaches its rightmost corner or polygon point plus the pen width. Thick outlines
    // therefore count their full stroke.
    int r = std::max(z.a.x, z.b.x) + z.stiftBreite;
    for (const Punkt& p : z.punkte) r = std::max(r, p.x + z.stiftBreite);
    return r;
}

TEST(GraphView, TextColumnWidthHoldsEveryLine) {
    // Each case makes another line the widest one.
    const struct {
        const char* titel;
        double maximum;  // of the legend's scale
        int nachkomma;   // decimals of its thresholds
        double gebietY;  // y extent in normalised units
        double F;        // arrow factor
        const char* breitesteRolle;
    } cases[] = {
        {"NOX, Jahresmittelwert, Einheit: [\xb5g/m\xb3] und noch mehr Text", 14, 2, 200, 1, "legende"},
        {"NOX", 1e12, 10, 200, 1, "legende"},
        {"NOX", 14, 2, 2e9, 1, "titel"},
        {"NOX", 14, 2, 200, 40, "referenzpfeil"},
    };
    for (const auto& c : cases) {
        TGraphDaten d = Daten();
        d.Dateiart = 3;
        d.Dateiname = "k.zwk";
        d.Titel = c.titel;
        // Stretching the y extent lengthens the size line. The 2e9 case makes that title line the
        // widest.
        d.YLinie[2] = c.gebietY;
        d.AktLUT = KonzentrationsSkala(DefaultLUT(), c.maximum);
        // All classes get the same number of decimals. In the 1e12 case, ten decimals make the
        // threshold labels the widest.
        for (int k = 1; k <= 15; ++k) d.AktLUT[k].Nachkomma = c.nachkomma;
        TAnzeige a;
        a.PfeileZeigen = true;
        Bereich b = kGanz;
        b.F = c.F;
        const int breite = LegendenBreite(d, a, b, kMass);
        const auto liste = Zeichne(d, a, b, kMass);
        const int tx = TextSpalte(d, a, b);
        int rechts = 0;
        std::string breiteste;
        for (const auto& z : liste) {
            const std::string rolle = z.rolle;
            if (rolle == "titel" || rolle == "legende" || rolle == "referenzpfeil" || rolle == "nordpfeil")
                if (Rechts(z, kMass) > rechts) {
                    rechts = Rechts(z, kMass);
                    breiteste = rolle;
                }
        }
        // The reported width is the rightmost edge of any text-column role, measured from the
        // column start, plus a 10-pixel margin.
        EXPECT_EQ(breite, rechts - tx + 10) << c.titel << " " << c.nachkomma;
        EXPECT_EQ(breiteste, c.breitesteRolle) << c.titel << " " << c.nachkomma;
    }
}

TEST(GraphView, LongLinesAreShortenedToTheTextColumn) {
    // 6 pixels a character: 120 pixels hold 20 characters.
    struct Fall {
        const char* text;
        bool pfad;  // written after "Datei: "
        const char* erwartet;
    } faelle[] = {
        {"WinZEPHLO 1.36", false, "WinZEPHLO 1.36"},
        {"NOX, Jahresmittelwert, Einheit", false, "NOX, Jahresmittel..."},
        {"/p/AUS/k.zwk", true, "Datei: /p/AUS/k.zwk"},
        {"/home/anwender/AUS/konz.zwk", true, "Datei: .../konz.zwk"},
        {"/home/a/b/AUS/k.zwk", true, "Datei: .../AUS/k.zwk"},
        {"/home/anwender/ein_langer_name.zwk", true, "Datei: ...r_name.zwk"},
    };
    for (const Fall& f : faelle) {
        const QString text = QString::fromLatin1(f.text);
        // Plain text is cut and ends in "...". For example, "NOX, Jahresmittel..." is 20
        // characters, which is 120 pixels. A path keeps its trailing components after ".../" while
        // they fit. "Datei: .../AUS/konz.zwk" would be 23 characters, so only konz.zwk remains.
        // "Datei: .../AUS/k.zwk" is exactly 20. When even the file name is too long, its last
        // characters are kept.
        const QString kurz = f.pfad ? KuerzePfad(QStringLiteral("Datei: "), text, 120, kMass) : KuerzeText(text, 120, kMass);
        EXPECT_EQ(kurz, QString::fromLatin1(f.erwartet)) << f.text;
        EXPECT_LE(kMass.breite(kurz), 120) << f.text;
    }
    // In a drawing every line of a column bounded to 130 pixels ends 10
    // pixels before that.
    TGraphDaten d = Daten();
    // The 150-character directory makes the file line far longer than the column, so it must be
    // shortened.
    d.Dateiname = "/home/anwender/" + std::string(150, 'x') + "/konz.zwk";
    TAnzeige a;
    Bereich b = kGanz;
    b.Spalte = 130;
    const int tx = TextSpalte(d, a, b);
    for (const Zeichenbefehl& z : Zeichne(d, a, b, kMass))
        if (z.art == Art::Text) { EXPECT_LE(z.a.x + kMass.breite(z.text), tx + 120) << z.text.toStdString(); }
    // The width is held to the column bound of 130, with the 10-pixel margin inside it.
    EXPECT_EQ(LegendenBreite(d, a, b, kMass), 130);
}

TEST(GraphView, NothingIsDrawnAtAZoomOfZeroOrBelow) {
    TGraphDaten d = Daten();
    TAnzeige a;
    // NaN is included, so the zoom check must also reject a value that compares false with
    // everything.
    for (double z : {0.0, -0.5, std::nan("")}) {
        Bereich b = kGanz;
        b.Z = z;
        EXPECT_TRUE(Zeichne(d, a, b, kMass).empty()) << z;
    }
}

TEST(GraphView, BuildingsAreDrawnOnEveryLevelBelowTheirTop) {
    TGraphDaten d = Daten();
    // The third value is the building's top. A building with top 2 appears at levels 0 and 1, one
    // with top 1 only at level 0, and none at level 2. Cell (1,0) spans columns 110 to 160 and
    // rows 210 to 110.
    d.GebaeudeZellen = {{1, 0, 2}, {2, 1, 1}};
    TAnzeige a;
    for (const auto& [level, anzahl] : std::vector<std::pair<int, size_t>>{{0, 2}, {1, 1}, {2, 0}}) {
        d.AktLevel = level;
        const auto g = Mit(Zeichne(d, a, kGanz, kMass), "gebaeude", Art::Flaeche);
        ASSERT_EQ(g.size(), anzahl) << level;
        if (anzahl > 0) {
            EXPECT_EQ(g[0].a, (Punkt{110, 110}));
            EXPECT_EQ(g[0].b, (Punkt{160, 210}));
            EXPECT_EQ(g[0].pinsel, RGBColor(255, 0, 0));
        }
    }
    // A statistics file draws at the level of its "ENDE" line.
    d.Erweiterung = ".skw";
    d.AktLevel = 0;
    d.KennwertLevel = 1;
    const auto liste = Zeichne(d, a, kGanz, kMass);
    EXPECT_EQ(Mit(liste, "gebaeude", Art::Flaeche).size(), 1u);
    // KennwertLevel 1 selects level 1, where one building remains. The title counts levels from 1,
    // so it shows "Level: 2".
    EXPECT_EQ(Mit(liste, "titel", Art::Text)[3].text, QStringLiteral("Level: 2"));
}

TEST(GraphView, ValueCellsFromClassTwoInsideTheRange) {
    TGraphDaten d = Daten();
    d.Dateiart = 3;
    d.AktLUT = KonzentrationsSkala(DefaultLUT(), 14);  // thresholds 0, 1, 2, ..., 14
    // 0.5 lies below threshold 1 and stays class 1, so it is not drawn. 1.0 equals threshold 1,
    // giving class 2. 14 and 20 both give class 15. i = 5 lies outside nx = 3 and is dropped. That
    // leaves three cells.
    d.WertZellen = {{0, 0, 0.5}, {1, 0, 1.0}, {2, 1, 14.0}, {0, 1, 20.0}, {5, 0, 3.0}};
    TAnzeige a;
    auto zellen = Mit(Zeichne(d, a, kGanz, kMass), "wert", Art::Flaeche);
    ASSERT_EQ(zellen.size(), 3u);
    EXPECT_EQ(zellen[0].pinsel, DefaultFarbe(2));  // equal to a threshold: the upper class
    EXPECT_EQ(zellen[0].a, (Punkt{110, 110}));
    EXPECT_EQ(zellen[1].pinsel, DefaultFarbe(15));
    EXPECT_EQ(zellen[2].pinsel, DefaultFarbe(15));
    Bereich teil = kGanz;
    teil.imin = 1;
    zellen = Mit(Zeichne(d, a, teil, kMass), "wert", Art::Flaeche);
    ASSERT_EQ(zellen.size(), 2u);
    EXPECT_EQ(zellen[0].a, (Punkt{10, 110}));  // the range starts at the margin
}

TEST(GraphView, WColouringOnlyForAWindResultWithTheOptionOn) {
    TGraphDaten d = Daten();
    d.Dateiart = 2;
    // -0.5 lies below the scale's lower bound of -0.4, yet its cell is still drawn, in class 1.
    d.WindZellen = {{0, 0, 1, 0, -0.5}, {1, 1, 1, 0, 0.3}};
    d.AktLUT = WSkala(DefaultLUT(), -0.4, 0.9);
    TAnzeige a;
    d.WKomponenteDa = true;
    EXPECT_TRUE(Mit(Zeichne(d, a, kGanz, kMass), "w", Art::Flaeche).empty());
    a.WZeigen = true;
    const auto liste = Zeichne(d, a, kGanz, kMass);
    const auto w = Mit(liste, "w", Art::Flaeche);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].pinsel, DefaultFarbe(1));  // class 1 is painted too
    EXPECT_EQ(Mit(liste, "legende", Art::Text)[0].text, QStringLiteral("w-Komponente, Einheit: [m/s]"));
    // Without a w component, even with the option on, neither the w cells nor their legend are
    // drawn.
    d.WKomponenteDa = false;
    const auto ohne = Zeichne(d, a, kGanz, kMass);
    EXPECT_TRUE(Mit(ohne, "w", Art::Flaeche).empty());
    EXPECT_TRUE(Mit(ohne, "legende", Art::Text).empty());
}

TEST(GraphView, ConfigurationShowsNoLegendAndNoArrows) {
    TGraphDaten d = Daten();
    d.WindZellen = {{0, 0, 1, 1, 0}};
    d.QuellZellen = {{"pq ", 1, 1, 1, 10}, {"pq ", 4, 1, 1, 10}};
    TAnzeige a;
    const auto liste = Zeichne(d, a, kGanz, kMass);
    for (const char* rolle : {"legende", "referenzpfeil", "pfeil", "w", "wert"})
        for (const auto& z : liste) EXPECT_STRNE(z.rolle, rolle);
    // There are nx + 1 x lines and ny + 1 y lines.
    EXPECT_EQ(Mit(liste, "gitter", Art::Linie).size(), 4u + 3u);
    const auto quellen = Mit(liste, "quelle", Art::Rahmen);
    ASSERT_EQ(quellen.size(), 1u);  // the source outside the grid is left out
    // Source cell numbers start at 1 here. Cell 1,1 spans columns 10 to 110 and rows 110 to 210,
    // and cell 4 lies beyond nx = 3.
    EXPECT_EQ(quellen[0].a, (Punkt{10, 110}));
    EXPECT_EQ(quellen[0].b, (Punkt{110, 210}));
    EXPECT_EQ(quellen[0].stift, RGBColor(0, 128, 0));
    a.QuellenFuellen = true;
    a.GitterZeichnen = false;
    const auto gefuellt = Zeichne(d, a, kGanz, kMass);
    EXPECT_EQ(Mit(gefuellt, "quelle", Art::Flaeche).size(), 1u);
    EXPECT_TRUE(Mit(gefuellt, "gitter", Art::Linie).empty());
}

TEST(GraphView, ArrowsFollowTheDensityAndTheirGeometry) {
    TGraphDaten d = Daten();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) d.WindZellen.push_back({i, j, 2, 0, 0});
    TAnzeige a;
    a.PfeileZeigen = true;
    a.PfeilDichteX = 2;
    const auto pfeile = Mit(Zeichne(d, a, kGanz, kMass), "pfeil", Art::Linie);
    // PfeilDichteX 2 keeps every second x cell, so 2 columns times 2 rows gives 4 arrows.
    ASSERT_EQ(pfeile.size(), 4u);  // cells 0 and 2 in x
    // Cell (0, 0): centre (60, 160); 2 m/s at 3 pixels per m/s.
    EXPECT_EQ(pfeile[0].a, (Punkt{57, 160}));
    EXPECT_EQ(pfeile[0].b, (Punkt{63, 160}));

    // An output's arrow factor F scales the field arrows: F = 2 doubles them.
    Bereich doppelt = kGanz;
    doppelt.F = 2;
    const auto lang = Mit(Zeichne(d, a, doppelt, kMass), "pfeil", Art::Linie);
    ASSERT_EQ(lang.size(), 4u);
    // The length is 2 m/s times 3 pixels times F 2, which is 12 pixels, centred on column 60.
    EXPECT_EQ(lang[0].a, (Punkt{54, 160}));
    EXPECT_EQ(lang[0].b, (Punkt{66, 160}));
    EXPECT_EQ(lang[0].b.x - lang[0].a.x, 2 * (pfeile[0].b.x - pfeile[0].a.x));

    std::vector<Zeichenbefehl> out;
    // Arguments are direction (0, 1), centre (100, 50) and length 30. The shaft runs 15 rows each
    // side of the centre, and the tip is at the upper end because screen rows grow downwards. The
    // head's base lies 6 rows behind the tip, 3 columns to each side, and is filled blue by
    // default.
    ZeichnePfeil(out, TPfeilStil{}, 0, 1, 100, 50, 30);  // northwards, 30 pixels, 45 degrees
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].a, (Punkt{100, 65}));
    EXPECT_EQ(out[0].b, (Punkt{100, 35}));
    EXPECT_EQ(out[1].punkte, (std::vector<Punkt>{{100, 35}, {97, 41}, {103, 41}}));
    EXPECT_EQ(out[1].pinsel, RGBColor(0, 0, 255));
}

TEST(GraphView, NorthArrowFollowsTheRotation) {
    const struct {
        double winkel;
        int dx, dy;  // direction of the dart's tip from the centre
    } cases[] = {{90, 0, -1}, {0, 1, 0}, {180, -1, 0}, {270, 0, 1}};
    for (const auto& c : cases) {
        std::vector<Zeichenbefehl> out;
        ZeichneNordpfeil(out, 0, 0, 24, c.winkel, kMass);
        // The dart is the third north-arrow line, and its end point is the tip. Its sign is judged
        // relative to the box centre at 12, 12.
        const auto dart = Mit(out, "nordpfeil", Art::Linie)[2];
        const Punkt tip = dart.b;
        const int sx = tip.x > 12 ? 1 : tip.x < 12 ? -1 : 0;
        const int sy = tip.y > 12 ? 1 : tip.y < 12 ? -1 : 0;
        EXPECT_EQ(sx, c.dx) << c.winkel;
        EXPECT_EQ(sy, c.dy) << c.winkel;
        EXPECT_EQ(dart.stift, RGBColor(255, 0, 0));
        const auto n = Mit(out, "nordpfeil", Art::Text)[0];
        // The letter is centred on the box: half of one character's 6 pixels across and half the
        // 10-pixel height up.
        EXPECT_EQ(n.a, (Punkt{12 - 3, 12 - 5}));
    }
}

TEST(GraphView, ReplayFillsAndOutlinesTheExactPixels) {
    QImage bild(60, 60, QImage::Format_RGB32);
    bild.fill(Qt::white);
    std::vector<Zeichenbefehl> liste(2);
    liste[0].art = Art::Flaeche;
    liste[0].a = {10, 10};
    liste[0].b = {20, 20};
    liste[0].pinsel = RGBColor(255, 0, 0);
    liste[1].art = Art::Rahmen;
    liste[1].a = {30, 30};
    liste[1].b = {40, 40};
    liste[1].stift = RGBColor(0, 128, 0);
    {
        QPainter p(&bild);
        Ausfuehren(p, liste);
    }
    // The fill covers a up to but excluding b, so pixels 10 to 19 are red and pixel 20 stays
    // white.
    EXPECT_EQ(bild.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(bild.pixelColor(19, 19), QColor(255, 0, 0));
    EXPECT_EQ(bild.pixelColor(20, 20), QColor(Qt::white));
    // The outline is drawn on both edges, including row and column 40. The inside and column 41
    // remain white.
    for (const QPoint& p : {QPoint(30, 35), QPoint(40, 35), QPoint(35, 30), QPoint(35, 40)})
        EXPECT_EQ(bild.pixelColor(p), QColor(0, 128, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(bild.pixelColor(35, 35), QColor(Qt::white));
    EXPECT_EQ(bild.pixelColor(41, 35), QColor(Qt::white));
}

}  // namespace
}  // namespace zephlo
