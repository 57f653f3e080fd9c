// The graphics window on real results: zephlo32 computes a flow and a
// dispersion run of a small configuration once; each test copies the results
// into its own program folder with wslice32 and cslice32 beside them and
// opens them through "&Ergebnisdatei öffnen ...".
#include "common/fixed_format.h"
#include "common/paths.h"
#include "graphics/graphun.h"
#include "graphics/lutun.h"
#include "harness/gui_harness.h"
#include "shell/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <memory>

namespace zephlo {
namespace {

// nx = 4, ny = 3, nz = 4; a building of level 2 in cell (2, 2) and one of
// level 1 in cell (4, 1); a point source of 10 mg/s.
const char* kKonfiguration =
    "   4   3   4  90.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0   40.0\n"
    "    0.0   10.0   20.0   30.0\n"
    "    0.0    2.0    4.0    7.0   10.0\n"
    "  0  0  0  0\n"
    "  0  2  0  0\n"
    "  0  0  0  1\n"
    "j\n"
    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
    "NOX     0.00    0.00    0.00\n"
    "pq   1   3   1 1.00000000000000E+0001 Punktquelle. Einheit: [mg/s]\n";

std::string ValueLine(const char* label, const std::string& value) { return pad_right(label, 69) + value + "\n"; }

std::string ControlFile(bool flow) {
    std::string t = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 01.02.2026 10:00:00\n";
    t += ValueLine("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", flow ? "s" : "a");
    t += ValueLine("Konfigurationsdatei (prefix)", "konf");
    t += ValueLine("istart (1: Neustart, 0: Folgelauf)", "1");
    t += ValueLine("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", flow ? "30" : "20");
    if (flow) {
        t += ValueLine("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10");
        t += ValueLine("zanem  (Anemometerhoehe in m)", "10.0");
        t += ValueLine("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", "3.00");
        t += ValueLine("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", "0.00");
        t += ValueLine("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", "0.00");
        t += ValueLine("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", "k");
    }
    t += ValueLine("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s");
    if (!flow) t += ValueLine("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", "1");
    t += ValueLine("Ausgabedateien      (prefix)", flow ? "wind" : "konz");
    if (!flow) t += ValueLine("Binaer-Eingabedatei Windfeld (prefix)", "wind");
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

const QString kBuild = QStringLiteral(ZEPHLO_BINARY_DIR);

class GraphicsWindowTest : public test::GuiTest {
protected:
    static void SetUpTestSuite() {
        modelDir_ = std::make_unique<QTemporaryDir>();
        const QString dir = modelDir_->path();
        QDir(dir).mkpath(QStringLiteral("EIN"));
        QDir(dir).mkpath(QStringLiteral("AUS"));
        write_file_atomic(ToPath(dir + "/EIN/qurel.tab"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/qurel.tab"));
        write_file_atomic(ToPath(dir + "/EIN/konf.inp"), kKonfiguration);
        for (bool flow : {true, false}) {
            write_file_atomic(ToPath(dir + "/zephlo.ini"), ControlFile(flow));
            QProcess p;
            p.setWorkingDirectory(dir);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(kBuild + QStringLiteral("/model/zephlo32"), {});
            p.waitForFinished(120000);
            modelOutput_ += p.readAll().toStdString();
        }
        modelOk_ = file_exists(ToPath(dir + "/AUS/wind.zwu")) && file_exists(ToPath(dir + "/AUS/konz.zwk"));
    }
    static void TearDownTestSuite() { modelDir_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(modelOk_) << "zephlo32 did not write its results:\n" << modelOutput_;
        for (const char* f : {"AUS/wind.zwu", "AUS/konz.zwk", "EIN/konf.inp"})
            env.writeFile(QString::fromLatin1(f), read_file(ToPath(modelDir_->path() + "/" + f)));
    }
    void TearDown() override {
        TGraphDLG::SetzeUhr(nullptr);
        GuiTest::TearDown();
    }

    void tools(bool cslice = true, bool wslice = true) {
        if (cslice) QFile::link(kBuild + QStringLiteral("/tools/cslice32"), env.path(QStringLiteral("cslice32")));
        if (wslice) QFile::link(kBuild + QStringLiteral("/tools/wslice32"), env.path(QStringLiteral("wslice32")));
    }

    // Opens a file through the menu command; the window, or null when none
    // stayed open.
    TGraphDLG* open(const QString& relative) {
        env.dialogs().choose(env.path(relative));
        EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Ergebnisdatei öffnen ...")));
        flush();
        return mainWindow()->ActiveChildAs<TGraphDLG>();
    }
    static void flush() {
        processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void closeWindow(TGraphDLG* w) {
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        flush();
    }
    int graphicsWindows() const {
        int n = 0;
        for (QMdiSubWindow* s : mainWindow()->MdiArea()->subWindowList())
            if (qobject_cast<TGraphDLG*>(s->widget())) ++n;
        return n;
    }
    // Tool outputs left in the program folder (the control files excepted).
    QStringList toolFiles() const {
        QStringList left;
        for (const QString& n : QDir(env.prgDir()).entryList(QDir::Files))
            if ((n.startsWith(QLatin1String("~U")) || n.startsWith(QLatin1String("~K"))) && !n.endsWith(QLatin1String(".~IN")))
                left << n;
        return left;
    }
    static QColor pixel(const QImage& bild, double x, double y) { return bild.pixelColor(Runde(x), Runde(y)); }
    // Pixels of a colour in the field (the north arrow reaches a little left
    // of the text column).
    static int count(const QImage& bild, const TGraphDLG& w, const QColor& farbe) {
        const int tx = Runde(w.Daten.XLinie[static_cast<size_t>(w.Daten.nx)] * w.Anzeige.Zoom) + w.Anzeige.RandX + 5;
        int n = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < std::min(tx, bild.width()); ++x) n += bild.pixelColor(x, y) == farbe;
        return n;
    }
    // Pixel centre of a quarter of a 0-based cell (away from arrows at the centre).
    static QPointF quarter(const TGraphDLG& w, int i, int j) {
        const auto& d = w.Daten;
        const double z = w.Anzeige.Zoom;
        const double x0 = d.XLinie[static_cast<size_t>(i)] * z + 10, x1 = d.XLinie[static_cast<size_t>(i + 1)] * z + 10;
        const double y0 = (d.YLinie[static_cast<size_t>(d.ny)] - d.YLinie[static_cast<size_t>(j)]) * z + 10;
        const double y1 = (d.YLinie[static_cast<size_t>(d.ny)] - d.YLinie[static_cast<size_t>(j + 1)]) * z + 10;
        return {0.75 * x0 + 0.25 * x1, 0.75 * y0 + 0.25 * y1};
    }

    static inline std::unique_ptr<QTemporaryDir> modelDir_;
    static inline bool modelOk_ = false;
    static inline std::string modelOutput_;
};

TEST_F(GraphicsWindowTest, WindResultShowsLevelsArrowsAndBuildings) {
    startMainWindow();
    tools();
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    const auto& spec = env.dialogs().calls().first().request;
    EXPECT_EQ(spec.initialDir, env.prgDir() + QStringLiteral("/AUS"));
    EXPECT_EQ(spec.filter, QStringLiteral("Ergebnisdateien (*.inp, *.zwu, *.zwk, *.skw)|*.inp;*.zwu;*.zwk;*.skw"));
    EXPECT_EQ(w->windowTitle(), env.path(QStringLiteral("AUS/wind.zwu")));
    EXPECT_TRUE(mainWindow()->isEnabled());
    const TGraphDaten& d = w->Daten;
    EXPECT_EQ(d.Dateiart, 2);
    EXPECT_EQ(d.nx, 6);  // the widened grid
    EXPECT_EQ(d.ny, 5);
    EXPECT_EQ(d.nz, 4);
    EXPECT_EQ(d.DrehWinkel, 90.0L);
    EXPECT_DOUBLE_EQ(d.YLinie[5] - d.YLinie[0], 300.0);
    EXPECT_DOUBLE_EQ(d.Massstab, 300.0 / 50.0);
    EXPECT_EQ(d.WindZellen.size(), 30u);
    EXPECT_TRUE(d.WindDa && d.WKomponenteDa && w->Anzeige.PfeileZeigen);
    EXPECT_EQ(d.AktLUT[2].Wert, static_cast<long double>(d.WMin));
    EXPECT_NEAR(static_cast<double>(d.AktLUT[15].Wert), d.WMax, 1e-12);
    EXPECT_LT(d.WMin, d.WMax);
    double vSumme = 0;
    for (const TWindZelle& z : d.WindZellen) {
        vSumme += z.v;
        if (z.i == 2 && z.j == 2) EXPECT_EQ(z.u * z.u + z.v * z.v, 0.0);  // inside the building
    }
    EXPECT_LT(vSumme, 0);  // wind from the north
    EXPECT_TRUE(w->HheresLevel1->isEnabled());
    EXPECT_FALSE(w->NiedrigeresLevel1->isEnabled());
    EXPECT_FALSE(w->Skalieren1->isEnabled());
    EXPECT_EQ(mainWindow()->Label1->text(), QStringLiteral("Level: 1"));

    QImage bild = w->Bild();
    EXPECT_EQ(pixel(bild, quarter(*w, 2, 2).x(), quarter(*w, 2, 2).y()), QColor(255, 0, 0));
    EXPECT_EQ(pixel(bild, quarter(*w, 4, 1).x(), quarter(*w, 4, 1).y()), QColor(255, 0, 0));
    EXPECT_NE(pixel(bild, quarter(*w, 1, 1).x(), quarter(*w, 1, 1).y()), QColor(255, 0, 0));
    EXPECT_GT(count(bild, *w, QColor(0, 0, 255)), 50);  // arrows

    w->HheresLevel1Click();  // level 2: the building of level 1 is gone
    EXPECT_EQ(mainWindow()->Label1->text(), QStringLiteral("Level: 2"));
    bild = w->Bild();
    EXPECT_EQ(pixel(bild, quarter(*w, 2, 2).x(), quarter(*w, 2, 2).y()), QColor(255, 0, 0));
    EXPECT_NE(pixel(bild, quarter(*w, 4, 1).x(), quarter(*w, 4, 1).y()), QColor(255, 0, 0));
    w->HheresLevel1Click();
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.AktLevel, 3);
    EXPECT_FALSE(w->HheresLevel1->isEnabled());
    EXPECT_TRUE(w->NiedrigeresLevel1->isEnabled());
    EXPECT_EQ(w->Daten.WindZellen.size(), 30u);

    EXPECT_EQ(toolFiles().size(), 5);  // geometry and four levels
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(env.exists(QStringLiteral("~WSLICEV.~IN")));
}

TEST_F(GraphicsWindowTest, ConcentrationResultAloneAndWithItsWind) {
    startMainWindow();
    tools();
    TGraphDLG* w = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    const TGraphDaten& d = w->Daten;
    EXPECT_EQ(d.Dateiart, 3);
    EXPECT_EQ(d.nz, 4);
    EXPECT_EQ(d.Substanz, "NOX");
    EXPECT_EQ(d.Titel, "NOX, Einheit: [\xb5g/m\xb3]");
    EXPECT_FALSE(d.WindDa);
    EXPECT_TRUE(d.WKomponenteDa);
    EXPECT_FALSE(w->Anzeige.PfeileZeigen);
    EXPECT_TRUE(w->Skalieren1->isEnabled());
    ASSERT_GT(d.WertMax, 0);
    EXPECT_EQ(d.AktLUT[15].Wert, static_cast<long double>(d.WertMax));
    EXPECT_FALSE(d.WertZellen.empty());
    for (const TWertZelle& z : d.WertZellen) EXPECT_GT(z.Wert, 0);
    ASSERT_EQ(d.QuellZellen.size(), 1u);
    EXPECT_EQ(d.QuellZellen[0].i, 2);  // numbered on the widened grid
    EXPECT_NEAR(d.QuellZellen[0].q, 10.0, 1e-3);

    QImage bild = w->Bild();
    EXPECT_EQ(count(bild, *w, QColor(0, 0, 255)), 0);  // no arrows
    // The legend: the box of class 15 at the top, class 14 below it.
    const int tx = Runde(d.XLinie[6] * w->Anzeige.Zoom) + 20;
    EXPECT_EQ(bild.pixelColor(tx + 5, 130), QColor(255, 0, 0));
    EXPECT_EQ(bild.pixelColor(tx + 5, 143), QColor(0x80, 0, 0x40));
    // The source cell (the most polluted) is painted in a class of its own.
    int klasse = 0;
    long double hoechster = 0;
    for (const TWertZelle& z : d.WertZellen)
        if (z.i == 1 && z.j == 2) hoechster = z.Wert;
    const TColor farbe = LUTFarbe(hoechster, d.AktLUT, klasse);
    if (klasse >= 2) EXPECT_EQ(pixel(bild, quarter(*w, 1, 2).x(), quarter(*w, 1, 2).y()), QColor(RedOf(farbe), GreenOf(farbe), BlueOf(farbe)));
    const TLUT erste = d.AktLUT;
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.AktLUT[15].Wert, erste[15].Wert);  // the scale of the first level stays
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty());

    // With the wind of the same run beside it.
    env.writeFile(QStringLiteral("AUS/konz.ZWU"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    env.dialogs().clear();
    w = open(QStringLiteral("AUS/KONZ.zwk"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->Daten.WindDa);
    EXPECT_FALSE(w->Daten.WKomponenteDa);
    EXPECT_TRUE(w->Anzeige.PfeileZeigen);
    EXPECT_EQ(w->Daten.WindZellen.size(), 30u);
    EXPECT_EQ(w->Daten.AktLUT[15].Wert, static_cast<long double>(w->Daten.WertMax));  // still the concentration scale
    EXPECT_GT(count(w->Bild(), *w, QColor(0, 0, 255)), 50);
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.WindZellen.size(), 30u);
    EXPECT_EQ(toolFiles().size(), 10);
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(GraphicsWindowTest, ResultsOpenedInTheSameSecondKeepTheirOwnFiles) {
    startMainWindow();
    tools();
    TGraphDLG::SetzeUhr([] { return QTime(10, 15, 0); });
    TGraphDLG* a = open(QStringLiteral("AUS/konz.zwk"));
    TGraphDLG* b = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(a->BasisK, QStringLiteral("~K101500"));
    EXPECT_EQ(b->BasisK, QStringLiteral("~K101501"));
    closeWindow(a);
    EXPECT_TRUE(env.exists(QStringLiteral("~K101501.~03")));
    EXPECT_FALSE(env.exists(QStringLiteral("~K101500.~00")));
    b->HheresLevel1Click();
    EXPECT_EQ(b->Daten.AktLevel, 1);
    EXPECT_FALSE(b->Daten.WertZellen.empty());
}

TEST_F(GraphicsWindowTest, FilesThatCannotBeShownGiveAMessageAndNoWindow) {
    startMainWindow();
    tools(false, true);  // no cslice32
    env.writeFile(QStringLiteral("AUS/notiz.txt"), "Dies ist keine Konfiguration\n");
    env.writeFile(QStringLiteral("EIN/gross.inp"), "  30   3   4   0.0\n");
    const struct {
        const char* datei;
        const char* meldung;
    } cases[] = {
        {"AUS/konz.zwk", "Fehler beim Lesen der Ergebnisdatei!"},
        {"AUS/notiz.txt", "kein lesbares Rechengitter"},
        {"EIN/gross.inp", "höchstens 29 Zellen"},
    };
    for (const auto& c : cases) {
        env.dialogs().clear();
        EXPECT_EQ(open(QString::fromLatin1(c.datei)), nullptr) << c.datei;
        EXPECT_EQ(graphicsWindows(), 0) << c.datei;
        EXPECT_TRUE(mainWindow()->isEnabled());
        ASSERT_FALSE(env.dialogs().messages().isEmpty()) << c.datei;
        EXPECT_TRUE(env.dialogs().messages().last().contains(QString::fromUtf8(c.meldung)))
            << env.dialogs().messages().last().toStdString();
    }
    EXPECT_TRUE(toolFiles().isEmpty());

    // A configuration opens without tools; cancelling the choice opens nothing.
    TGraphDLG* w = open(QStringLiteral("EIN/konf.inp"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Daten.Dateiart, 1);
    EXPECT_EQ(w->Daten.nx, 4);
    EXPECT_EQ(w->Daten.GebaeudeZellen.size(), 2u);
    closeWindow(w);
    env.dialogs().choose(QString());
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Ergebnisdatei öffnen ..."));
    flush();
    EXPECT_EQ(graphicsWindows(), 0);
}

}  // namespace
}  // namespace zephlo
