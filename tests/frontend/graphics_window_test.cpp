// The graphics window on real results: zephlo32 computes a flow and a
// dispersion run of a small configuration once; each test copies the results
// into its own program folder with wslice32 and cslice32 beside them and
// opens them through "&Ergebnisdatei öffnen ...".
#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "common/record_file.h"
#include "graphics/graph_painter.h"
#include "graphics/graphbou.h"
#include "graphics/graphun.h"
#include "graphics/lutun.h"
#include "graphics/priun.h"
#include "graphics/wmf_writer.h"
#include "harness/gui_harness.h"
#include "shell/platform.h"
#include "tests/model/record_patch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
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
    // Puts a shell script in the place of wslice32.
    void wsliceSkript(const std::string& skript) {
        QFile::remove(env.path(QStringLiteral("wslice32")));
        env.writeFile(QStringLiteral("wslice32"), "#!/bin/sh\n" + skript);
        QFile::setPermissions(env.path(QStringLiteral("wslice32")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // wslice32 itself, followed by the given commands.
    static std::string NachWslice(const std::string& befehle) {
        return "\"" + ToPath(kBuild) + "/tools/wslice32\" || exit $?\n" + befehle;
    }

    // The main window's printer, set to print every page into AUS/druck.pdf
    // (pdfPath()).
    QPrinter& pdfDrucker() {
        QPrinter& drucker = mainWindow()->Drucker();
        drucker.setOutputFormat(QPrinter::PdfFormat);
        drucker.setOutputFileName(pdfPath());
        drucker.setPrintRange(QPrinter::AllPages);
        return drucker;
    }
    QString pdfPath() { return env.path(QStringLiteral("AUS/druck.pdf")); }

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
    // The window's wind and value cells are those of level n's files.
    void ExpectLevelRead(const TGraphDLG& w, int n) const {
        ASSERT_EQ(w.Daten.AktLevel, n);
        auto datei = [&](const QString& basis) { return ToPath(env.path(basis + FromPath(LevelDateiName("", n)))); };
        TGraphDaten direkt;
        double a = 0, b = 0;
        if (!w.BasisU.isEmpty()) {
            LiesWindfeld(datei(w.BasisU), direkt, a, b);
            ASSERT_EQ(w.Daten.WindZellen.size(), direkt.WindZellen.size()) << n;
            for (size_t k = 0; k < direkt.WindZellen.size(); ++k) {
                const TWindZelle &x = w.Daten.WindZellen[k], &y = direkt.WindZellen[k];
                EXPECT_TRUE(x.i == y.i && x.j == y.j && x.u == y.u && x.v == y.v && x.w == y.w) << n << " " << k;
            }
        }
        if (!w.BasisK.isEmpty()) {
            LiesKonzentration(datei(w.BasisK), direkt, a);
            ASSERT_EQ(w.Daten.WertZellen.size(), direkt.WertZellen.size()) << n;
            for (size_t k = 0; k < direkt.WertZellen.size(); ++k) {
                const TWertZelle &x = w.Daten.WertZellen[k], &y = direkt.WertZellen[k];
                EXPECT_TRUE(x.i == y.i && x.j == y.j && x.Wert == y.Wert) << n << " " << k;
            }
        }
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

    // Answers the next print-range dialog: OK after set() changed its
    // controls, or Cancel.
    void rangeDialog(std::function<void(TGraphBoundDLG&)> set = nullptr, bool ok = true) {
        whenModal([set, ok](QWidget* w) {
            auto* dlg = qobject_cast<TGraphBoundDLG*>(w);
            ASSERT_NE(dlg, nullptr);
            if (set) set(*dlg);
            if (ok) dlg->BitBtn1Click();
            else dlg->reject();
        });
    }
    // Whether an action opens a modal dialog (which is then closed).
    static bool showsModal(const std::function<void()>& action) {
        bool shown = false;
        QTimer::singleShot(200, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown = true;
                m->close();
            }
        });
        action();
        QTest::qWait(300);
        return shown;
    }
    static int pixels(const QImage& bild, const QColor& farbe) {
        int n = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) n += bild.pixelColor(x, y) == farbe;
        return n;
    }
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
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
    const auto& dialogRequest = env.dialogs().calls().first().request;
    EXPECT_EQ(dialogRequest.initialDir, env.prgDir() + QStringLiteral("/AUS"));
    EXPECT_EQ(dialogRequest.filter, QStringLiteral("Ergebnisdateien (*.inp, *.zwu, *.zwk, *.skw)|*.inp;*.zwu;*.zwk;*.skw"));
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
        if (z.i == 2 && z.j == 2) { EXPECT_EQ(z.u * z.u + z.v * z.v, 0.0); }  // inside the building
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
    ExpectLevelRead(*w, 1);
    w->HheresLevel1Click();
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.AktLevel, 3);
    ExpectLevelRead(*w, 3);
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
    // The source cell is the most polluted one: the top class, painted in its colour.
    int klasse = 0;
    double hoechster = 0;
    for (const TWertZelle& z : d.WertZellen)
        if (z.i == 1 && z.j == 2) hoechster = z.Wert;
    EXPECT_EQ(hoechster, d.WertMax);
    const TColor farbe = LUTFarbe(hoechster, d.AktLUT, klasse);
    EXPECT_EQ(klasse, 15);
    EXPECT_EQ(pixel(bild, quarter(*w, 1, 2).x(), quarter(*w, 1, 2).y()), QColor(RedOf(farbe), GreenOf(farbe), BlueOf(farbe)));
    const TLUT erste = d.AktLUT;
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.AktLUT[15].Wert, erste[15].Wert);  // the scale of the first level stays
    ExpectLevelRead(*w, 1);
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
    w->HheresLevel1Click();
    EXPECT_EQ(w->Daten.WindZellen.size(), 30u);
    ExpectLevelRead(*w, 2);
    w->NiedrigeresLevel1Click();
    ExpectLevelRead(*w, 1);
    EXPECT_EQ(toolFiles().size(), 10);
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();
}

// The delivered example: a flow run of "quellen" and the dispersion run of its
// sources (few steps each), opened as the user would open them.
TEST_F(GraphicsWindowTest, ExampleDataWindAndConcentrationResults) {
    env.installModel();
    tools();
    for (const char* name : {"stroemq.ini", "ausbr.ini"}) {
        const std::string text = env.readFile(QStringLiteral("EIN/") + QString::fromLatin1(name));
        env.writeFile(QStringLiteral("zephlo.ini"), test::WithValue(text, "isteps", "5"));
        QProcess model;
        model.setWorkingDirectory(env.prgDir());
        model.setProcessChannelMode(QProcess::MergedChannels);
        model.start(env.path(QStringLiteral("zephlo32")), {});
        ASSERT_TRUE(model.waitForFinished(120000)) << name;
        ASSERT_EQ(model.exitCode(), 0) << name << model.readAll().toStdString();
    }
    for (const char* f : {"AUS/quellen.zwu", "AUS/ausbr.zwk"}) ASSERT_TRUE(env.exists(QString::fromLatin1(f))) << f;
    startMainWindow();
    env.dialogs().clear();

    TGraphDLG* w = open(QStringLiteral("AUS/QUELLEN.ZWU"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->Daten.Dateiart, 2);
    EXPECT_EQ(w->Daten.nx, 27);  // 25 x 20 cells, widened by one on each side
    EXPECT_EQ(w->Daten.ny, 22);
    EXPECT_EQ(w->Daten.nz, 16);
    EXPECT_EQ(w->Daten.WindZellen.size(), 27u * 22u);
    EXPECT_EQ(toolFiles().size(), 17);  // geometry and sixteen levels
    QImage bild = w->Bild();
    EXPECT_GT(count(bild, *w, QColor(255, 0, 0)), 100);  // buildings
    EXPECT_GT(count(bild, *w, QColor(0, 0, 255)), 100);  // arrows
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();

    w = open(QStringLiteral("AUS/ausbr.zwk"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    const TGraphDaten& d = w->Daten;
    EXPECT_EQ(d.Dateiart, 3);
    EXPECT_EQ(d.nz, 16);
    EXPECT_EQ(d.Substanz, "NOx");
    ASSERT_GT(d.WertMax, 0);
    EXPECT_EQ(d.AktLUT[15].Wert, static_cast<long double>(d.WertMax));
    EXPECT_FALSE(d.WertZellen.empty());
    bool punktquelle = false;  // "pq 17 14 11" with 150 mg/s, on the widened grid
    for (const TQuellZelle& q : d.QuellZellen)
        if (q.i == 18 && q.j == 15 && q.k == 11) {
            punktquelle = true;
            EXPECT_NEAR(q.q, 150.0, 1e-2);
        }
    EXPECT_TRUE(punktquelle);
    bild = w->Bild();
    EXPECT_GT(count(bild, *w, QColor(255, 0, 0)), 100);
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

// The tools' control files: the chosen result, where the geometry and the
// levels go, the base name and, for cslice32, all levels.
TEST_F(GraphicsWindowTest, ToolControlFilesNameTheResultTheFoldersAndTheBase) {
    startMainWindow();
    tools(true, false);
    TGraphDLG::SetzeUhr([] { return QTime(9, 5, 7); });
    env.writeFile(QStringLiteral("AUS/konz.ZWU"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    const std::string prg = ToPath(env.prgDir());
    const std::string zwu = ToPath(env.path(QStringLiteral("AUS/konz.ZWU")));

    // Without wslice32 the wind beside the concentrations is missing: no window.
    EXPECT_EQ(open(QStringLiteral("AUS/konz.zwk")), nullptr);
    EXPECT_EQ(env.dialogs().messages().last(), QStringLiteral("Fehler beim Lesen der Ergebnisdatei!"));
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_EQ(graphicsWindows(), 0);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();

    tools(false, true);
    env.dialogs().clear();
    TGraphDLG* w = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("~CSLICEO.~IN")), ToPath(env.path(QStringLiteral("AUS/konz.zwk"))) + "\n" +
                                                              prg + "/~K090507.~in\n" + prg + "\n~K090507\n-1\n");
    EXPECT_EQ(env.readFile(QStringLiteral("~WSLICEV.~IN")), zwu + "\n" + prg + "\n~U090507\n");
    closeWindow(w);

    w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(env.readFile(QStringLiteral("~WSLICEV.~IN")),
              ToPath(env.path(QStringLiteral("AUS/wind.zwu"))) + "\n" + prg + "\n~U090507\n");
    closeWindow(w);

    // Names are Latin-1 text in the control files, one whole name per line,
    // blanks and commas included.
    env.writeFile(QStringLiteral("AUS/Wind, düs.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    if (TGraphDLG* umlaut = open(QStringLiteral("AUS/Wind, düs.zwu"))) closeWindow(umlaut);
    EXPECT_EQ(env.readFile(QStringLiteral("~WSLICEV.~IN")), prg + "/AUS/Wind, d\xfcs.zwu\n" + prg + "\n~U090507\n");

    // A name that Latin-1 cannot hold is refused before a tool is started.
    env.writeFile(QStringLiteral("AUS/čas.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    remove_file(ToPath(env.path(QStringLiteral("~WSLICEV.~IN"))));
    env.dialogs().clear();
    EXPECT_EQ(open(QStringLiteral("AUS/čas.zwu")), nullptr);
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages()[0].contains(QStringLiteral("außerhalb von Latin-1")))
        << env.dialogs().messages()[0].toStdString();
    EXPECT_FALSE(env.exists(QStringLiteral("~WSLICEV.~IN")));
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(GraphicsWindowTest, ConverterFileErrorsNameTheResultNotTheConverterFiles) {
    startMainWindow();
    tools();
    // The control file of wslice32 cannot be written: a folder of its name.
    QDir(env.prgDir()).mkdir(QStringLiteral("~WSLICEV.~IN"));
    EXPECT_EQ(open(QStringLiteral("AUS/wind.zwu")), nullptr);
    EXPECT_EQ(env.dialogs().messages(),
              QStringList{QStringLiteral("Fehler beim Lesen der Ergebnisdatei ") + env.path(QStringLiteral("AUS/wind.zwu")) +
                          QStringLiteral(" !")});
    QDir(env.prgDir()).rmdir(QStringLiteral("~WSLICEV.~IN"));

    // A geometry file that wslice32 wrote but that cannot be read.
    env.dialogs().clear();
    wsliceSkript(NachWslice("for f in ~U*.~in; do printf 'kaputt\\n' > \"$f\"; done\n"));
    EXPECT_EQ(open(QStringLiteral("AUS/wind.zwu")), nullptr);
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages()[0].startsWith(env.path(QStringLiteral("AUS/wind.zwu")) +
                                                       QStringLiteral(" enthält kein lesbares Rechengitter")))
        << env.dialogs().messages()[0].toStdString();

    // A level file whose fields run together: the result is named, then the
    // level file and its line; no window, nothing left behind.
    env.dialogs().clear();
    wsliceSkript(NachWslice("for f in ~U*.~00; do printf '  16  18   -14.10    35.98-102.3662\\n' >> \"$f\"; done\n"));
    EXPECT_EQ(open(QStringLiteral("AUS/wind.zwu")), nullptr);
    EXPECT_EQ(graphicsWindows(), 0);
    EXPECT_TRUE(mainWindow()->isEnabled());
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    const QString meldung = env.dialogs().messages()[0];
    EXPECT_TRUE(meldung.startsWith(QStringLiteral("Fehler beim Lesen der Ergebnisdatei ") +
                                   env.path(QStringLiteral("AUS/wind.zwu")) + QStringLiteral(" !\n")))
        << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QRegularExpression(QStringLiteral("~U[0-9]{6}\\.~00, Zeile [0-9]+: Zahl für v erwartet, "
                                                                   "gefunden '35.98-102.3662'$"))))
        << meldung.toStdString();
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();

    // The same in level 2, met when stepping: refused, the level holds no
    // cells, and the way back to level 1 stays open.
    wsliceSkript(NachWslice("for f in ~U*.~01; do printf '   1   2   -0.59-100.0000\\n' >> \"$f\"; done\n"));
    env.dialogs().clear();
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_THROW(w->HheresLevel1Click(), FileError);
    EXPECT_EQ(w->Daten.AktLevel, 1);
    EXPECT_TRUE(w->Daten.WindZellen.empty());
    EXPECT_TRUE(w->NiedrigeresLevel1->isEnabled());
    w->NiedrigeresLevel1Click();
    EXPECT_EQ(w->Daten.WindZellen.size(), 30u);
    EXPECT_TRUE(w->HheresLevel1->isEnabled());
    closeWindow(w);
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();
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

    // A converter whose geometry claims two billion layers: refused, and the
    // window closes at once, removing what the converter wrote.
    wsliceSkript("b=$(sed -n 3p '~WSLICEV.~IN')\n"
                 "printf '   2   2 2000000000   0.0\\n' > \"$b.~in\"\n"
                 "printf '   0   0  1.0  1.0  0.0\\n' > \"$b.~00\"\n");
    env.dialogs().clear();
    EXPECT_EQ(open(QStringLiteral("AUS/wind.zwu")), nullptr);
    EXPECT_EQ(graphicsWindows(), 0);
    ASSERT_FALSE(env.dialogs().messages().isEmpty());
    EXPECT_TRUE(env.dialogs().messages().last().contains(QStringLiteral("höchstens 29 Zellen")))
        << env.dialogs().messages().last().toStdString();
    EXPECT_TRUE(toolFiles().isEmpty()) << toolFiles().join(QLatin1Char(' ')).toStdString();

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

TEST_F(GraphicsWindowTest, RubberBandZoomPopupAndFitting) {
    startMainWindow();
    tools();
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr);
    const double passend = w->Anzeige.Zoom;
    const QSize client = w->ClientGroesse();
    EXPECT_DOUBLE_EQ(passend, EinpassZoom(w->Daten, w->Anzeige, client.width(), client.height()));
    EXPECT_EQ(w->SichtbarerBereich(), (Indexbereich{0, 6, 0, 5}));

    // A band over a quarter of the client area, dragged by the mouse from
    // bottom right to top left: four times the zoom, scrolled to where it began.
    const QPoint anfang(client.width() / 2 + 10, client.height() / 2 + 10);
    const QPoint ende = anfang - QPoint(client.width() / 4, client.height() / 4);
    QTest::mousePress(w->PaintBox1, Qt::LeftButton, {}, anfang);
    EXPECT_TRUE(w->Gummiband);
    QMouseEvent bewegung(QEvent::MouseMove, QPointF(ende), w->PaintBox1->mapToGlobal(QPointF(ende)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->PaintBox1, &bewegung);
    EXPECT_TRUE(w->Band->isVisible());
    EXPECT_EQ(w->Band->geometry().center(), QRect(ende, anfang).normalized().center());
    EXPECT_EQ(mainWindow()->Label1->text(), QStringLiteral("Level: 1"));
    QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, {}, ende);
    EXPECT_FALSE(w->Band->isVisible());
    const double f = std::max(std::abs(ende.x() - anfang.x()) / double(client.width()),
                              std::abs(ende.y() - anfang.y()) / double(client.height()));
    EXPECT_DOUBLE_EQ(w->Anzeige.Zoom, passend / f);
    const Rollbereich r = RollBereich(w->Daten, w->Anzeige, w->Anzeige.Zoom,
                                      w->PaintBox1->width() - Runde(w->Anzeige.Zoom * w->Daten.XLinie[6]) - 20);
    EXPECT_EQ(w->PaintBox1->size(), QSize(r.h, r.v));
    const QPoint pos = w->RollPosition();
    EXPECT_EQ(pos.x(), std::min(Runde((anfang.x() - 10) / f) + 10, w->ScrollBox->horizontalScrollBar()->maximum()));
    EXPECT_EQ(pos.y(), std::min(Runde((anfang.y() - 10) / f) + 10, w->ScrollBox->verticalScrollBar()->maximum()));
    // Only part of the grid is visible now.
    const Indexbereich sichtbar = w->SichtbarerBereich();
    EXPECT_EQ(sichtbar, SichtbarerBereich(w->Daten, w->Anzeige, w->Anzeige.Zoom, pos.x(), pos.y(),
                                          w->ClientGroesse().width(), w->ClientGroesse().height()));
    EXPECT_GT(sichtbar.imin, 0);
    EXPECT_LT(sichtbar.imax - sichtbar.imin, 6);

    // A band too small for the limit of 50 pixels per unit changes nothing.
    const double zoom = w->Anzeige.Zoom;
    w->PaintBox1MouseDown(Qt::LeftButton, Qt::NoModifier, {100, 100}, {});
    w->PaintBox1MouseMove(Qt::LeftButton, {101, 101});
    w->PaintBox1MouseUp({101, 101});
    EXPECT_EQ(w->Anzeige.Zoom, zoom);
    EXPECT_EQ(w->RollPosition(), pos);
    EXPECT_FALSE(w->Band->isVisible());

    // With a modifier or both buttons neither a band nor the popup menu.
    const struct {
        Qt::MouseButtons knoepfe;
        Qt::KeyboardModifiers tasten;
    } ohne[] = {{Qt::LeftButton, Qt::ShiftModifier},
                {Qt::RightButton, Qt::ControlModifier},
                {Qt::RightButton, Qt::AltModifier},
                {Qt::LeftButton | Qt::RightButton, Qt::NoModifier}};
    for (const auto& o : ohne) {
        w->PaintBox1MouseDown(o.knoepfe, o.tasten, {50, 50}, {});
        EXPECT_FALSE(w->Gummiband);
        EXPECT_FALSE(w->PopupMenu1->isVisible());
    }
    w->PaintBox1MouseDown(Qt::RightButton, Qt::NoModifier, {50, 50}, w->PaintBox1->mapToGlobal(QPoint(50, 50)));
    EXPECT_TRUE(w->PopupMenu1->isVisible());
    w->PopupMenu1->hide();

    // Resizing keeps the zoom; "Zoom zurücksetzen" fits the new size.
    w->parentWidget()->resize(w->parentWidget()->size() + QSize(120, 60));
    processEvents();
    EXPECT_EQ(w->Anzeige.Zoom, zoom);
    w->Zoomzurcksetzen1->trigger();
    EXPECT_EQ(w->RollPosition(), QPoint(0, 0));
    EXPECT_DOUBLE_EQ(w->Anzeige.Zoom, EinpassZoom(w->Daten, w->Anzeige, w->ClientGroesse().width(),
                                                  w->ClientGroesse().height()));
    EXPECT_NE(w->Anzeige.Zoom, passend);
}

TEST_F(GraphicsWindowTest, SettingsDialogByKindOfFile) {
    startMainWindow();
    tools();
    // Without a graphics window the command shows nothing.
    EXPECT_FALSE(showsModal([&] { EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("Einstellungen ..."))); }));

    struct Gesehen {
        bool emissionen, w, pfeile, pfeil;
    };
    auto einstellen = [&](TGraphDLG* w, std::function<void(TGraphEinstDlg&)> tun) {
        Gesehen g{};
        whenModal([&](QWidget* d) {
            auto* dlg = qobject_cast<TGraphEinstDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Graphikeinstellungen "));
            g = {dlg->GBEmissionen->isVisible(), dlg->CBwshow->isVisible(), dlg->CBuShow->isVisible(),
                 dlg->GroupBox1->isVisible()};
            tun(*dlg);
        });
        mainWindow()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("Einstellungen ...")));
        return g;
    };

    TGraphDLG* konf = open(QStringLiteral("EIN/konf.inp"));
    ASSERT_NE(konf, nullptr);
    Gesehen g = einstellen(konf, [](TGraphEinstDlg& d) {
        EXPECT_TRUE(d.CBGitter->isChecked());
        d.CBGitter->setChecked(false);
        d.CBEfill->setChecked(true);
        d.SetzeFarbe(d.GPanel, RGBColor(0, 255, 255));
        d.BitBtn1Click();
    });
    EXPECT_TRUE(g.emissionen && !g.w && !g.pfeile && !g.pfeil);
    EXPECT_FALSE(konf->Anzeige.GitterZeichnen);
    EXPECT_TRUE(konf->Anzeige.QuellenFuellen);
    EXPECT_EQ(konf->Anzeige.GebaeudeFarbe, RGBColor(0, 255, 255));
    EXPECT_GT(pixels(konf->Bild(), QColor(0, 255, 255)), 100);  // buildings in the new colour

    TGraphDLG* wind = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(wind, nullptr);
    EXPECT_FALSE(wind->Skalieren1->isEnabled());
    // Cancel changes nothing.
    g = einstellen(wind, [](TGraphEinstDlg& d) {
        d.SEUS->setValue(50);
        d.reject();
    });
    EXPECT_TRUE(!g.emissionen && g.w && !g.pfeile && g.pfeil);
    EXPECT_EQ(wind->Anzeige.Skalierungswert, 10);
    wind->Anzeige.Skalierungswert = 12.6;  // shown rounded, given back as the integer
    einstellen(wind, [](TGraphEinstDlg& d) {
        EXPECT_EQ(d.SEUS->value(), 13);
        d.CBwshow->setChecked(true);
        d.SEGapx->setValue(2);
        d.BitBtn1Click();
    });
    EXPECT_EQ(wind->Anzeige.Skalierungswert, 13);
    EXPECT_DOUBLE_EQ(wind->Anzeige.PixelProMS, 30.0 / 13);
    EXPECT_TRUE(wind->Anzeige.WZeigen);
    EXPECT_TRUE(wind->Skalieren1->isEnabled());
    EXPECT_EQ(wind->Anzeige.PfeilDichteX, 2);
    EXPECT_TRUE(wind->Anzeige.PfeileZeigen);  // a wind result keeps its arrows

    env.writeFile(QStringLiteral("AUS/konz.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    TGraphDLG* konz = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_NE(konz, nullptr);
    bool nachKlick = true, nachZweitemKlick = false;
    g = einstellen(konz, [&](TGraphEinstDlg& d) {
        d.CBuShow->click();
        nachKlick = d.GroupBox1->isVisible();
        d.CBuShow->click();
        nachZweitemKlick = d.GroupBox1->isVisible();
        d.CBuShow->click();
        d.BitBtn1Click();
    });
    EXPECT_TRUE(g.emissionen && !g.w && g.pfeile && g.pfeil);
    EXPECT_FALSE(nachKlick);
    EXPECT_TRUE(nachZweitemKlick);
    EXPECT_FALSE(konz->Anzeige.PfeileZeigen);
    EXPECT_EQ(count(konz->Bild(), *konz, QColor(0, 0, 255)), 0);  // no arrows any more
}

TEST_F(GraphicsWindowTest, PrintsToPdfWholeGridOrChosenRange) {
    startMainWindow();
    tools();
    env.writeFile(QStringLiteral("AUS/konz.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    TGraphDLG* w = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_NE(w, nullptr);
    // Any print range but the selection: the whole grid, no range dialog.
    QPrinter& drucker = pdfDrucker();
    const QString pdf = pdfPath();
    env.dialogs().confirmPrint(true);
    ASSERT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
    EXPECT_EQ(env.dialogs().calls().last().kind, ScriptedDialogs::Kind::Print);
    EXPECT_EQ(w->Druckbereich, (Indexbereich{0, 6, 0, 5}));
    EXPECT_FALSE(GraphBoundDLG->CBSchirm->isChecked());
    EXPECT_FALSE(PriDLG->isVisible());
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+WinZEPHLO Version 1.36 32bit")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Level: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("NOX, Einheit")));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), pdf, env.path(QStringLiteral("AUS/seite"))});
    QImage seite(env.path(QStringLiteral("AUS/seite.png")));
    ASSERT_FALSE(seite.isNull());
    EXPECT_GT(pixels(seite, QColor(255, 0, 0)), 50);  // building cells and the top legend class
    QFile::remove(pdf);

    // Cancelling the print dialog prints nothing; cancelling the range dialog neither.
    env.dialogs().confirmPrint(false);
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ..."));
    drucker.setPrintRange(QPrinter::Selection);
    env.dialogs().confirmPrint(true);
    rangeDialog(nullptr, false);
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ..."));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(env.dialogs().messages().isEmpty());

    // The selection: the range dialog, here with an empty x range.
    env.dialogs().confirmPrint(true);
    rangeDialog([](TGraphBoundDLG& d) {
        EXPECT_EQ(d.SExmax->maximum(), 6);
        EXPECT_EQ(d.SEymax->maximum(), 5);
        d.CBxalle->setChecked(false);
        d.SExmin->setValue(3);  // cell 3 is lines 2..3: with 2 as last line the range is inverted
        d.SExmax->setValue(2);
    });
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ..."));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList{QStringLiteral("Zu kleines Gebiet in x-Richtung ausgewählt! Druckvorgang wird abgebrochen!")});
    EXPECT_FALSE(QFile::exists(pdf));

    // Cells 2..4 in x, all in y.
    env.dialogs().confirmPrint(true);
    rangeDialog([](TGraphBoundDLG& d) {
        EXPECT_TRUE(d.SExmin->isVisible());  // the check boxes keep their state
        d.SExmin->setValue(2);
        d.SExmax->setValue(4);
    });
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ..."));
    EXPECT_EQ(w->Druckbereich, (Indexbereich{1, 4, 0, 5}));
    EXPECT_TRUE(QFile::exists(pdf));
    GraphBoundDLG->CBxalle->setChecked(true);

    // Cancelling the progress dialog after the job ended does nothing; while
    // a job runs it aborts the job and says so.
    env.dialogs().clear();
    PriDLG->BitBtn2Click();
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    {
        QPainter laufend(&drucker);
        PriDLG->SetzeDrucker(&drucker);
        PriDLG->BitBtn2Click();
        EXPECT_TRUE(PriDLG->Abgebrochen());
        PriDLG->SetzeDrucker(nullptr);
        laufend.end();
    }
    EXPECT_EQ(env.dialogs().messages(), QStringList{QStringLiteral("Drucken abgebrochen")});
    // The dialog stays on top: its message is its own, above it.
    EXPECT_EQ(env.dialogs().calls().last().parent, PriDLG);

    // Abbrechen pressed while the page is drawn stops the job: the events are
    // served between the drawing commands.
    env.dialogs().clear();
    drucker.setPrintRange(QPrinter::AllPages);
    env.dialogs().confirmPrint(true);
    bool gedrueckt = false;
    QTimer druecken;
    QObject::connect(&druecken, &QTimer::timeout, [&] {
        if (gedrueckt || !PriDLG->isVisible()) return;
        gedrueckt = true;
        QTest::mouseClick(PriDLG->BitBtn2, Qt::LeftButton);
    });
    druecken.start(0);
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ..."));
    druecken.stop();
    EXPECT_TRUE(gedrueckt);
    EXPECT_TRUE(PriDLG->Abgebrochen());
    EXPECT_EQ(env.dialogs().messages(), QStringList{QStringLiteral("Drucken abgebrochen")});
    EXPECT_FALSE(PriDLG->isVisible());
}

TEST(GraphPainter, DrawingStopsWhenAskedTo) {
    std::vector<Zeichenbefehl> befehle(5);
    for (auto& b : befehle) b.art = Zeichenbefehl::Art::Linie;
    QImage bild(20, 20, QImage::Format_RGB32);
    QPainter p(&bild);
    int gefragt = 0;
    EXPECT_EQ(Ausfuehren(p, befehle, [&] { return ++gefragt <= 3; }), 3u);
    EXPECT_EQ(gefragt, 4);
    EXPECT_EQ(Ausfuehren(p, befehle), 5u);
}

TEST_F(GraphicsWindowTest, ExportsBitmapAndMetafileAndRefusesOtherNames) {
    startMainWindow();
    tools();
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr);
    auto exportiere = [&](const QString& name) {
        env.dialogs().clear();
        env.dialogs().choose(env.path(name));
        rangeDialog();
        EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Exportieren ...")));
        EXPECT_EQ(env.dialogs().calls().first().request.title, QStringLiteral("Exportieren"));
        EXPECT_EQ(env.dialogs().calls().first().request.filter,
                  QStringLiteral("Windows-Metadateien (*.wmf)|*.wmf|Windows-Bitmaps (*.bmp)|*.bmp"));
        EXPECT_EQ(env.dialogs().calls().first().request.fileName, QStringLiteral("*.wmf"));
    };

    exportiere(QStringLiteral("AUS/bild.bmp"));
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    const std::string bytes = env.readFile(QStringLiteral("AUS/bild.bmp"));
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    QImage bmp(env.path(QStringLiteral("AUS/bild.bmp")));
    EXPECT_EQ(bmp.size(), QSize(900, 600));
    EXPECT_GT(pixels(bmp, QColor(255, 0, 0)), 200);  // buildings
    EXPECT_GT(pixels(bmp, QColor(0, 0, 255)), 200);  // arrows

    exportiere(QStringLiteral("AUS/bild.WMF"));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList{QStringLiteral("Der WMF-Export funktioniert noch nicht in dieser Version!")});
    EXPECT_EQ(env.dialogs().calls().at(1).type, MsgType::Information);
    ASSERT_TRUE(env.exists(QStringLiteral("AUS/bild.WMF")));
    const QString svgDatei = env.path(QStringLiteral("AUS/bild.svg"));
    run(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svgDatei, env.path(QStringLiteral("AUS/bild.WMF"))});
    const QString svg = QString::fromLatin1(env.readFile(QStringLiteral("AUS/bild.svg")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">WinZEPHLO Version 1.36 32bit</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">Level: 1</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("fill:red")));   // buildings
    EXPECT_FALSE(svg.contains(QStringLiteral("fill-opacity:0")));  // opaque, as on the screen
    EXPECT_TRUE(svg.contains(QStringLiteral("fill:blue")));  // arrow heads
    EXPECT_GE(svg.count(QStringLiteral("<line")), 30 + 7 + 6);  // arrows and grid lines

    // Another extension: the range dialog first, then the warning; nothing written.
    exportiere(QStringLiteral("AUS/bild.png"));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList{QStringLiteral("Unzulässiger Dateiname: ") + env.path(QStringLiteral("AUS/bild.png"))});
    EXPECT_EQ(env.dialogs().calls().last().type, MsgType::Warning);
    EXPECT_FALSE(env.exists(QStringLiteral("AUS/bild.png")));

    // Cancelling the range dialog writes nothing.
    env.dialogs().choose(env.path(QStringLiteral("AUS/nichts.bmp")));
    rangeDialog(nullptr, false);
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Exportieren ..."));
    EXPECT_FALSE(env.exists(QStringLiteral("AUS/nichts.bmp")));
}

TEST_F(GraphicsWindowTest, CtrlCCopiesTheScreenRangeToTheClipboard) {
    startMainWindow();
    tools();
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr);
    QGuiApplication::clipboard()->clear();
    // Zoomed in, with "Bildschirmbereich": the lines visible in the window.
    const QSize client = w->ClientGroesse();
    w->PaintBox1MouseDown(Qt::LeftButton, Qt::NoModifier, {client.width() / 3, client.height() / 3}, {});
    w->PaintBox1MouseMove(Qt::LeftButton, {client.width() * 5 / 6, client.height() * 5 / 6});
    w->PaintBox1MouseUp({});
    const Indexbereich sichtbar = w->SichtbarerBereich();
    ASSERT_LT(sichtbar.imax - sichtbar.imin, 6);

    // Ctrl+Shift+C does nothing.
    EXPECT_FALSE(showsModal([&] { QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    // Ctrl+C shows the range dialog; closing it copies nothing.
    EXPECT_TRUE(showsModal([&] { QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    rangeDialog([](TGraphBoundDLG& d) {
        d.CBSchirm->click();
        EXPECT_FALSE(d.GBx->isVisible());
    });
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w->Druckbereich, sichtbar);
    const QImage bild = QGuiApplication::clipboard()->image();
    EXPECT_EQ(bild.size(), QSize(600, 320));
    EXPECT_GT(pixels(bild, QColor(0, 0, 255)), 20);
    GraphBoundDLG->CBSchirm->setChecked(false);
}

// The text records of a placeable metafile: position and Latin-1 text.
struct MetafileText {
    int x = 0, y = 0;
    QString text;
};
std::vector<MetafileText> MetafileTexte(const std::string& wmf) {
    auto wort = [&](size_t i) {
        return static_cast<uint16_t>(static_cast<uint8_t>(wmf[2 * i]) | (static_cast<uint8_t>(wmf[2 * i + 1]) << 8));
    };
    std::vector<MetafileText> texte;
    size_t i = 11 + 9;  // placeable header and metafile header, in words
    while (2 * i + 6 <= wmf.size()) {
        const uint32_t groesse = wort(i) | (static_cast<uint32_t>(wort(i + 1)) << 16);
        if (groesse < 3 || 2 * (i + groesse) > wmf.size()) break;
        if (wort(i + 2) == 0x0521) {  // TEXTOUT: count, bytes, y, x
            const size_t n = wort(i + 3);
            const size_t worte = (n + 1) / 2;
            MetafileText t;
            t.text = QString::fromLatin1(wmf.data() + 2 * (i + 4), static_cast<qsizetype>(n));
            t.y = static_cast<int16_t>(wort(i + 4 + worte));
            t.x = static_cast<int16_t>(wort(i + 5 + worte));
            texte.push_back(t);
        }
        i += groesse;
    }
    return texte;
}

TEST_F(GraphicsWindowTest, ALongFileNameLeavesThePicturesWhole) {
    startMainWindow();
    tools();
    // A result whose full name is 200 characters long.
    QString ordner = env.path(QStringLiteral("AUS/Ergebnisse der Sommerkampagne mit einem langen Namen"));
    const QString datei = QStringLiteral("/konz.zwk");
    ordner += QLatin1Char('/') + QString(200 - ordner.size() - 1 - datei.size(), QLatin1Char('x'));
    const QString name = ordner + datei;
    ASSERT_EQ(name.size(), 200);
    ASSERT_TRUE(QDir().mkpath(ordner));
    env.writeFile(name, env.readFile(QStringLiteral("AUS/konz.zwk")));
    TGraphDLG* w = open(name);
    ASSERT_NE(w, nullptr);
    const TGraphDaten& d = w->Daten;
    const TColor gebaeude = w->Anzeige.GebaeudeFarbe;

    // The drawing of an output: the field as large as the bounded text
    // column leaves it, every text line inside, the name's end shown.
    auto pruefe = [&](const std::vector<Zeichenbefehl>& liste, const TextMass& mass, int breite, int hoehe,
                      const char* was) {
        int links = breite, rechts = 0, oben = hoehe, unten = 0, textRechts = 0;
        QString dateiZeile;
        for (const Zeichenbefehl& z : liste) {
            if (std::strcmp(z.rolle, "gitter") == 0) {
                links = std::min({links, z.a.x, z.b.x});
                rechts = std::max({rechts, z.a.x, z.b.x});
                oben = std::min({oben, z.a.y, z.b.y});
                unten = std::max({unten, z.a.y, z.b.y});
            }
            if (z.art == Zeichenbefehl::Art::Text) textRechts = std::max(textRechts, z.a.x + mass.breite(z.text));
            if (z.text.startsWith(QLatin1String("Datei: "))) dateiZeile = z.text;
        }
        EXPECT_EQ(links, 10) << was;
        EXPECT_EQ(oben, 10) << was;
        EXPECT_TRUE(rechts - links >= breite - 20 - SpaltenGrenze(breite) - 1 || unten - oben >= hoehe - 21)
            << was << ": field " << rechts - links << " x " << unten - oben;
        EXPECT_LE(textRechts, breite - 10) << was;
        EXPECT_TRUE(dateiZeile.startsWith(QLatin1String("Datei: .../"))) << was << " " << dateiZeile.toStdString();
        EXPECT_TRUE(dateiZeile.endsWith(QLatin1String("/konz.zwk"))) << was << " " << dateiZeile.toStdString();
    };
    // Building cells in the picture, and nothing drawn at its right edge.
    auto pruefeBild = [&](const QImage& bild, const char* was) {
        EXPECT_GT(pixels(bild, ToQColor(gebaeude)), bild.width() * bild.height() / 100) << was;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = bild.width() - 5; x < bild.width(); ++x)
                ASSERT_EQ(bild.pixelColor(x, y), QColor(Qt::white)) << was << " " << x << " " << y;
    };

    // Clipboard and bitmap, through their commands.
    rangeDialog();
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    const QImage kopie = QGuiApplication::clipboard()->image();
    ASSERT_EQ(kopie.size(), QSize(600, 320));
    pruefeBild(kopie, "clipboard");
    env.dialogs().choose(env.path(QStringLiteral("AUS/lang.bmp")));
    rangeDialog();
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Exportieren ..."));
    const QImage bmp(env.path(QStringLiteral("AUS/lang.bmp")));
    ASSERT_EQ(bmp.size(), QSize(900, 600));
    pruefeBild(bmp, "bitmap");
    for (const QImage* bild : {&kopie, &bmp}) {
        const QFont schrift = GraphikSchrift(bild);
        pruefe(w->AusgabeListe(schrift, bild->width(), bild->height(), std::nullopt, false), TextMassFuer(schrift),
               bild->width(), bild->height(), bild == &kopie ? "clipboard" : "bitmap");
    }

    // The metafile: every text record inside its frame of 900 units.
    env.dialogs().choose(env.path(QStringLiteral("AUS/lang.wmf")));
    rangeDialog();
    trigger(QStringLiteral("&Grafik"), QStringLiteral("&Exportieren ..."));
    const WmfFormat format;
    QFont wmfSchrift(QStringLiteral("Liberation Sans"));
    wmfSchrift.setPixelSize(format.schriftHoehe);
    const TextMass wmfMass = TextMassFuer(wmfSchrift);
    const auto texte = MetafileTexte(env.readFile(QStringLiteral("AUS/lang.wmf")));
    ASSERT_GT(texte.size(), 5u);
    bool dateiZeile = false;
    for (const MetafileText& t : texte) {
        EXPECT_LE(t.x + wmfMass.breite(t.text), format.breite - 10) << t.text.toStdString();
        dateiZeile = dateiZeile || (t.text.startsWith(QLatin1String("Datei: ...")) && t.text.endsWith(QLatin1String("konz.zwk")));
    }
    EXPECT_TRUE(dateiZeile);

    // The screen, where the drawing scrolls: the whole name, no line
    // shortened, every line inside the drawing, which the paint box holds.
    const TextMass schirm = TextMassFuer(GraphikSchrift(w->PaintBox1));
    int textRechts = 0;
    QStringList dateiZeilen;
    for (const Zeichenbefehl& z : w->Zeichenliste(w->PaintBox1, 0, w->Anzeige.Zoom, 1, d.nx, 0, d.ny, 300))
        if (z.art == Zeichenbefehl::Art::Text) {
            textRechts = std::max(textRechts, z.a.x + schirm.breite(z.text));
            if (z.text.startsWith(QLatin1String("Datei: "))) dateiZeilen << z.text;
            EXPECT_FALSE(z.text.contains(QLatin1String("..."))) << z.text.toStdString();
        }
    EXPECT_EQ(dateiZeilen, QStringList{QStringLiteral("Datei: ") + name});
    EXPECT_LE(textRechts, w->Rollweite.h - 10);
    EXPECT_GE(w->PaintBox1->width(), w->Rollweite.h);
    // What the paint box paints reaches as far: the drawing's rightmost ink
    // is the end of the file line.
    const QImage bild = w->Bild();
    int tinte = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = tinte; x < bild.width(); ++x)
            if (bild.pixelColor(x, y) != QColor(Qt::white)) tinte = x;
    EXPECT_GT(tinte, textRechts - 15);
    EXPECT_LE(textRechts, w->Rollweite.h - 10);
}

// Dialogs as scripted, but the print dialogs (or the message boxes) are Qt's own.
class EchteDruckdialoge : public Dialogs {
public:
    EchteDruckdialoge(std::unique_ptr<Dialogs> skript, std::unique_ptr<Dialogs> qt, bool echteMeldungen)
        : skript_(std::move(skript)), qt_(std::move(qt)), echteMeldungen_(echteMeldungen) {}
    int message(MsgType type, const QString& text, int buttons, QWidget* parent) override {
        return (echteMeldungen_ ? qt_ : skript_)->message(type, text, buttons, parent);
    }
    QString openFile(const FileDialogRequest& r) override { return skript_->openFile(r); }
    QString saveFile(const FileDialogRequest& r) override { return skript_->saveFile(r); }
    QString chooseFolder(const QString& t, const QString& s) override { return skript_->chooseFolder(t, s); }
    bool printDialog(QPrinter& printer, bool selectionOnly) override {
        return (echteMeldungen_ ? skript_ : qt_)->printDialog(printer, selectionOnly);
    }
    bool printerSetup(QPrinter& printer) override { return qt_->printerSetup(printer); }

    // With echteMeldungen the message boxes are Qt's and the print dialogs scripted.
    static void Einsetzen(bool echteMeldungen = false) {
        std::unique_ptr<Dialogs> skript = SetDialogs(nullptr);
        dialogs();  // the Qt implementation
        std::unique_ptr<Dialogs> qt = SetDialogs(nullptr);
        SetDialogs(std::make_unique<EchteDruckdialoge>(std::move(skript), std::move(qt), echteMeldungen));
    }

private:
    std::unique_ptr<Dialogs> skript_, qt_;
    bool echteMeldungen_;
};

// The box "Drucken abgebrochen" that the progress dialog opens while the
// print loop lets input reach that dialog only: it takes a key or a click,
// the program goes on, and the cancelled job leaves no file behind.
TEST_F(GraphicsWindowTest, TheCancelBoxOfAPrintTakesItsInputAndTheFileIsGone) {
    startMainWindow();
    tools();
    env.writeFile(QStringLiteral("AUS/konz.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    ASSERT_NE(open(QStringLiteral("AUS/konz.zwk")), nullptr);
    EchteDruckdialoge::Einsetzen(true);
    pdfDrucker();
    const QString pdf = pdfPath();
    const std::pair<const char*, std::function<void(QMessageBox*)>> antworten[] = {
        {"Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"click on OK", [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }},
    };
    for (const auto& fall : antworten) {
        const auto& wie = fall.first;
        const auto& antworte = fall.second;  // named apart: lambdas capture no structured bindings in C++17
        SCOPED_TRACE(wie);
        env.dialogs().confirmPrint(true);
        QTimer abbrechen;
        QObject::connect(&abbrechen, &QTimer::timeout, [&] {
            if (!PriDLG->isVisible()) return;
            abbrechen.stop();
            QTest::mouseClick(PriDLG->BitBtn2, Qt::LeftButton);
        });
        abbrechen.start(0);
        QString text;
        bool liegenGeblieben = false;
        whenModal([&](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            text = box->text();
            antworte(box);
            // A box that took nothing is hidden here, so that the test ends
            // (done() closes through a close event the filter would drop).
            QTimer::singleShot(2000, box, [&, box] {
                liegenGeblieben = true;
                box->hide();
            });
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
        EXPECT_EQ(text, QStringLiteral("Drucken abgebrochen"));
        EXPECT_FALSE(liegenGeblieben) << "the box took no input";
        EXPECT_TRUE(PriDLG->Abgebrochen());
        EXPECT_FALSE(PriDLG->isVisible());
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The program goes on: the next print runs to its end.
    env.dialogs().confirmPrint(true);
    ASSERT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
    EXPECT_FALSE(PriDLG->Abgebrochen());
    EXPECT_TRUE(QFile::exists(pdf));
}

// Closing the progress dialog while the page is drawn, by its close box, by
// the window manager (a close event on its window) or by Escape, cancels as
// Abbrechen does: the cancel box, no file; the dialog goes when the print
// ends, and the other windows take input again.
TEST_F(GraphicsWindowTest, ClosingTheProgressDialogCancelsThePrint) {
    startMainWindow();
    tools();
    env.writeFile(QStringLiteral("AUS/konz.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    ASSERT_NE(open(QStringLiteral("AUS/konz.zwk")), nullptr);
    pdfDrucker();
    const QString pdf = pdfPath();
    // A window of the program outside the print: it takes clicks unless the
    // print loop's filter holds them back.
    QPushButton anderes(QStringLiteral("anderes"));
    anderes.show();
    int klicks = 0;
    QObject::connect(&anderes, &QPushButton::clicked, [&] { ++klicks; });
    processEvents();
    const std::pair<const char*, std::function<void()>> wege[] = {
        {"close box", [] { PriDLG->close(); }},
        {"window manager", [] { PriDLG->windowHandle()->close(); }},
        {"Escape", [] { QTest::keyClick(PriDLG, Qt::Key_Escape); }},
    };
    for (const auto& weg : wege) {
        const auto& wie = weg.first;
        const auto& schliesse = weg.second;  // named apart: lambdas capture no structured bindings in C++17
        SCOPED_TRACE(wie);
        env.dialogs().clear();
        env.dialogs().confirmPrint(true);
        bool geschlossen = false, sichtbarDanach = false;
        int klicksImDruck = -1;
        QTimer schliessen;
        QObject::connect(&schliessen, &QTimer::timeout, [&] {
            if (geschlossen || !PriDLG->isVisible()) return;
            geschlossen = true;
            QTest::mouseClick(&anderes, Qt::LeftButton);  // held back: the print runs
            klicksImDruck = klicks;
            schliesse();
            sichtbarDanach = PriDLG->isVisible();
        });
        schliessen.start(0);
        ASSERT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
        schliessen.stop();
        ASSERT_TRUE(geschlossen);
        EXPECT_EQ(klicksImDruck, 0);
        EXPECT_TRUE(sichtbarDanach);  // until the print has ended
        EXPECT_EQ(env.dialogs().messages(), QStringList{QStringLiteral("Drucken abgebrochen")});
        EXPECT_EQ(env.dialogs().calls().last().parent, PriDLG);
        EXPECT_TRUE(PriDLG->Abgebrochen());
        EXPECT_FALSE(PriDLG->isVisible());
        EXPECT_FALSE(QFile::exists(pdf));
        QTest::mouseClick(&anderes, Qt::LeftButton);
        EXPECT_EQ(klicks, 1);
        klicks = 0;
    }
    // Closed while no print runs, the dialog just closes.
    env.dialogs().clear();
    PriDLG->show();
    QTest::keyClick(PriDLG, Qt::Key_Escape);
    EXPECT_FALSE(PriDLG->isVisible());
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    // The program goes on: the next print runs to its end.
    env.dialogs().confirmPrint(true);
    ASSERT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
    EXPECT_FALSE(PriDLG->Abgebrochen());
    EXPECT_TRUE(QFile::exists(pdf));
}

// A window manager that minimises a dialog together with its owner (as
// openbox does with a transient window) takes the main window along when the
// user minimises the progress dialog. The print still ends whole and gives
// the main window back; the next print's dialog opens in its normal state
// and leaves the main window as it was.
TEST_F(GraphicsWindowTest, AMinimisedProgressDialogLeavesNothingMinimised) {
    TZEPHLOMain* haupt = startMainWindow();
    tools();
    env.writeFile(QStringLiteral("AUS/konz.zwu"), env.readFile(QStringLiteral("AUS/wind.zwu")));
    ASSERT_NE(open(QStringLiteral("AUS/konz.zwk")), nullptr);
    pdfDrucker();
    const QString pdf = pdfPath();
    struct ImDruck {
        bool gesehen = false;
        Qt::WindowStates dialog, hauptfenster;
    };
    // Prints; when the dialog shows, records what it looked like and, with
    // minimieren, minimises it and the main window as such a window manager
    // does.
    auto drucke = [&](bool minimieren) {
        ImDruck im;
        QFile::remove(pdf);
        env.dialogs().confirmPrint(true);
        QTimer beobachten;
        QObject::connect(&beobachten, &QTimer::timeout, [&] {
            if (im.gesehen || !PriDLG->isVisible()) return;
            im.gesehen = true;
            im.dialog = PriDLG->windowState();
            im.hauptfenster = haupt->windowState();
            if (!minimieren) return;
            PriDLG->setWindowState(PriDLG->windowState() | Qt::WindowMinimized);
            haupt->setWindowState(haupt->windowState() | Qt::WindowMinimized);
        });
        beobachten.start(0);
        EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Drucken ...")));
        EXPECT_TRUE(im.gesehen);
        EXPECT_FALSE(PriDLG->isVisible());
        EXPECT_FALSE(PriDLG->Abgebrochen());
        EXPECT_TRUE(QFile::exists(pdf));
        return im;
    };
    ASSERT_FALSE(haupt->isMinimized());

    const ImDruck erster = drucke(true);
    EXPECT_FALSE(erster.dialog.testFlag(Qt::WindowMinimized));
    EXPECT_FALSE(haupt->isMinimized());  // given back at the end of the print
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const ImDruck spaeter = drucke(false);
        EXPECT_FALSE(spaeter.dialog.testFlag(Qt::WindowMinimized));
        EXPECT_FALSE(spaeter.hauptfenster.testFlag(Qt::WindowMinimized));
        EXPECT_FALSE(haupt->isMinimized());
    }
}

TEST_F(GraphicsWindowTest, BothPrintDialogsPrintToAPdfFileWithoutAPrinter) {
    startMainWindow();
    tools();
    EchteDruckdialoge::Einsetzen();
    struct Fall {
        const char* menue;
        const char* datei;  // opened through the menu's "&Öffnen ..." or the graphics' open command
        bool auswahl;       // the print dialog offers and presets the selection
        QColor farbe;       // a colour of the field
    } faelle[] = {
        {"&Grafik", "AUS/konz.zwk", true, QColor(255, 0, 0)},
        {"&Konfiguration", "EIN/konf.inp", false, QColor(0, 128, 0)},  // the source cell
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.menue);
        if (f.auswahl) {
            ASSERT_NE(open(QString::fromLatin1(f.datei)), nullptr);
        } else {
            env.dialogs().choose(env.path(QString::fromLatin1(f.datei)));
            ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("&Öffnen ...")));
            flush();
        }
        const QString pdf = env.path(QStringLiteral("AUS/") + QString::fromLatin1(f.menue).mid(1) + QStringLiteral(".pdf"));
        bool gezeigt = false;
        whenModal([&](QWidget* m) {
            auto* dlg = qobject_cast<QPrintDialog*>(m);
            ASSERT_NE(dlg, nullptr);
            gezeigt = true;
            auto* drucker = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* auswahl = dlg->findChild<QRadioButton*>(QStringLiteral("printSelection"));
            const int datei =
                drucker ? drucker->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)")) : -1;
            if (datei < 0 || !auswahl) {
                ADD_FAILURE() << "no \"Print to File (PDF)\" in the print dialog";
                dlg->reject();
                return;
            }
            drucker->setCurrentIndex(datei);
            dlg->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            EXPECT_EQ(!auswahl->isHidden() && auswahl->isEnabled(), f.auswahl);
            if (f.auswahl) {
                EXPECT_TRUE(auswahl->isChecked());
                // The selection is the only range asked for besides the whole grid.
                EXPECT_FALSE(dlg->testOption(QAbstractPrintDialog::PrintPageRange));
                rangeDialog();
            }
            dlg->accept();
        });
        ASSERT_TRUE(trigger(QString::fromLatin1(f.menue), QStringLiteral("&Drucken ...")));
        flush();
        EXPECT_TRUE(gezeigt);
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));
        const QString seite = env.path(QStringLiteral("AUS/seite"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, seite});
        const QImage bild(seite + QStringLiteral(".png"));
        ASSERT_FALSE(bild.isNull());
        // The configuration window reaches the page as an image: its colours
        // may shift a little.
        int farbig = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) {
                const QColor c = bild.pixelColor(x, y);
                farbig += std::abs(c.red() - f.farbe.red()) + std::abs(c.green() - f.farbe.green()) +
                              std::abs(c.blue() - f.farbe.blue()) <=
                          60;
            }
        EXPECT_GT(farbig, 20);
    }
}

// Both prints use the main window's one printer: a configuration print before
// a graphics print leaves the graphics page as it is without it, in portrait
// and in landscape chosen in "Druckereinstellung ...".
TEST_F(GraphicsWindowTest, AConfigurationPrintLeavesTheNextGraphicsPrintAlone) {
    startMainWindow();
    tools();
    EchteDruckdialoge::Einsetzen();
    TGraphDLG* grafik = open(QStringLiteral("AUS/konz.zwk"));
    ASSERT_NE(grafik, nullptr);
    env.dialogs().choose(env.path(QStringLiteral("EIN/konf.inp")));
    ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("&Öffnen ...")));
    flush();
    QMdiSubWindow* konfiguration = mainWindow()->MdiArea()->activeSubWindow();
    ASSERT_NE(konfiguration, nullptr);
    ASSERT_NE(konfiguration->widget(), grafik);
    auto aktiviere = [&](QWidget* fenster) {
        mainWindow()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(fenster));
        flush();
    };
    // A print of the active window through Qt's print dialog into a PDF
    // file; the page as text and as picture.
    int nummer = 0;
    auto drucke = [&](const char* menue, QString& text) {
        const QString pdf = env.path(QStringLiteral("AUS/seite%1.pdf").arg(++nummer));
        whenModal([&](QWidget* m) {
            auto* dlg = qobject_cast<QPrintDialog*>(m);
            ASSERT_NE(dlg, nullptr);
            auto* drucker = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(drucker, nullptr);
            drucker->setCurrentIndex(drucker->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)")));
            dlg->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            if (auto* alles = dlg->findChild<QRadioButton*>(QStringLiteral("printAll"))) alles->setChecked(true);
            dlg->accept();
        });
        EXPECT_TRUE(trigger(QString::fromLatin1(menue), QStringLiteral("&Drucken ...")));
        flush();
        text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QString png = env.path(QStringLiteral("AUS/seite%1").arg(nummer));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, png});
        return QImage(png + QStringLiteral(".png"));
    };
    for (bool quer : {false, true}) {
        SCOPED_TRACE(quer ? "landscape" : "portrait");
        bool eingestellt = false;
        whenModal([&](QWidget* m) {
            auto* lage = m->findChild<QRadioButton*>(quer ? QStringLiteral("landscape") : QStringLiteral("portrait"));
            ASSERT_NE(lage, nullptr);
            lage->click();
            eingestellt = true;
            qobject_cast<QDialog*>(m)->accept();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("Druckereinstellung ...")));
        EXPECT_TRUE(eingestellt);
        EXPECT_EQ(mainWindow()->Drucker().pageLayout().orientation(), quer ? QPageLayout::Landscape : QPageLayout::Portrait);

        aktiviere(grafik->parentWidget());
        QString allein, nachher, konf;
        const QImage ohne = drucke("&Grafik", allein);
        ASSERT_FALSE(ohne.isNull());
        EXPECT_EQ(ohne.width() > ohne.height(), quer);
        // The whole text column on the page, the legend's values included.
        EXPECT_TRUE(allein.contains(QStringLiteral("Datei: ")));
        EXPECT_TRUE(allein.contains(QRegularExpression(QStringLiteral(">= \\d+\\.\\d+"))));
        EXPECT_TRUE(allein.contains(QStringLiteral("NOX, Einheit")));

        aktiviere(konfiguration);
        EXPECT_FALSE(drucke("&Konfiguration", konf).isNull());
        aktiviere(grafik->parentWidget());
        const QImage mit = drucke("&Grafik", nachher);
        EXPECT_EQ(nachher.toStdString(), allein.toStdString());
        EXPECT_TRUE(mit == ohne) << "the graphics page differs after a configuration print";
    }
}

TEST_F(GraphicsWindowTest, StatisticsFileStepsThroughItsStatisticsAndKeepsEditedScales) {
    startMainWindow();
    std::string kopf = kKonfiguration;
    const std::string werte =
        "ENDE 1    JMW(NOX)  Perzentil(NOX) JMW(NO2)  Perzentil(NO2)\n"
        "1 1    10.00000    40.00000     5.00000    20.00000    100.00    200.00     15.00     15.00\n"
        "2 1    20.00000    80.00000  -999.00000    30.00000    100.00    200.00     25.00     15.00\n"
        "! Erstellt am  : 01.02.2026 10:00:00\n"
        "! Gerechnet mit: Version 1.36 32bit\n";
    env.writeFile(QStringLiteral("AUS/stat.skw"), kopf + werte);
    TGraphDLG* w = open(QStringLiteral("AUS/stat.skw"));
    ASSERT_NE(w, nullptr);
    const TGraphDaten& d = w->Daten;
    EXPECT_EQ(d.Dateiart, 3);
    EXPECT_EQ(d.nz, 4);
    EXPECT_EQ(d.KennwertLevel, 1);
    EXPECT_EQ(w->HheresLevel1->text(), QStringLiteral("Nächste Kenngröße"));
    EXPECT_EQ(w->NiedrigeresLevel1->text(), QStringLiteral("Vorige Kenngröße"));
    EXPECT_EQ(d.Titel, "NOX, Jahresmittelwert, Einheit: [\xb5g/m\xb3]");
    EXPECT_EQ(d.AktLUT[15].Wert, 20.0L);
    EXPECT_EQ(d.KennwertLUT[1][15].Wert, 80.0L);
    EXPECT_EQ(d.KennwertLUT[2][15].Wert, 5.0L);
    EXPECT_EQ(d.KennwertLUT[3][15].Wert, 30.0L);
    EXPECT_TRUE(w->Skalieren1->isEnabled());
    EXPECT_FALSE(w->NiedrigeresLevel1->isEnabled());

    // The whole legend title shows on the screen, in the scrolled drawing and
    // in a window larger than the drawing, whose client area the paint box
    // covers; and in a bitmap.
    auto rechterRand = [](const std::vector<Zeichenbefehl>& liste, const TextMass& mass) {
        int rechts = 0;
        for (const Zeichenbefehl& z : liste)
            if (z.art == Zeichenbefehl::Art::Text) rechts = std::max(rechts, z.a.x + mass.breite(z.text));
        return rechts;
    };
    const TextMass schirm = TextMassFuer(GraphikSchrift(w->PaintBox1));
    const auto bildschirm = w->Zeichenliste(w->PaintBox1, 0, w->Anzeige.Zoom, 1, d.nx, 0, d.ny, 300);
    EXPECT_LE(rechterRand(bildschirm, schirm), w->Rollweite.h);
    w->parentWidget()->resize(w->Rollweite.h + 300, w->Rollweite.v + 200);
    flush();
    EXPECT_GE(w->PaintBox1->width(), w->ClientGroesse().width());
    EXPECT_GE(w->PaintBox1->height(), w->ClientGroesse().height());
    EXPECT_GT(w->PaintBox1->width(), w->Rollweite.h);
    {
        QImage bitmap(900, 600, QImage::Format_RGB32);
        const TextMass mass = TextMassFuer(GraphikSchrift(&bitmap));
        const Indexbereich ganz{0, d.nx, 0, d.ny};
        const int b = AusgabeLegendenBreite(d, w->Anzeige, ganz, 900, 600, false, w->Anzeige.Zoom, mass);
        const Ausgabeskalierung s = AusgabeSkalieren(d, w->Anzeige, ganz, 900, 600, b, false, w->Anzeige.Zoom);
        TAnzeige anzeige = w->Anzeige;
        const auto liste = Zeichne(d, anzeige, Bereich{0, d.nx, 0, d.ny, s.Z, s.F, s.H}, mass);
        EXPECT_LE(rechterRand(liste, mass), 900);
    }

    const char* titel[] = {"NOX, Jahresmittelwert", "NOX, Perzentilwert", "NO2, Jahresmittelwert", "NO2, Perzentilwert"};
    const size_t zellen[] = {2, 2, 1, 2};
    for (int s = 1; s < 4; ++s) {
        w->HheresLevel1Click();
        EXPECT_EQ(d.AktLevel, s);
        EXPECT_EQ(d.Titel.substr(0, d.Titel.find(',', 5)), titel[s]);
        EXPECT_EQ(d.WertZellen.size(), zellen[s]) << s;
        EXPECT_EQ(mainWindow()->Label1->text(), QStringLiteral("Level: 2"));  // the level of the statistics
    }
    EXPECT_FALSE(w->HheresLevel1->isEnabled());

    // An edited scale stays with its statistic when the window steps away
    // and back, up first or down first.
    struct Bearbeitung {
        int stufe;        // the statistic whose scale is edited
        int klasse;       // the class given a new colour
        TColor farbe;
        int weg;          // the step away: +1 up, -1 down
        const char* titel;
    };
    const Bearbeitung bearbeitungen[] = {{2, 14, RGBColor(4, 5, 6), +1, "NO2, Jahresmittelwert"},
                                         {3, 15, RGBColor(1, 2, 3), -1, "NO2, Perzentilwert"}};
    for (const Bearbeitung& b : bearbeitungen) {
        while (d.AktLevel > b.stufe) w->NiedrigeresLevel1Click();
        while (d.AktLevel < b.stufe) w->HheresLevel1Click();
        ASSERT_EQ(d.AktLevel, b.stufe);
        whenModal([b](QWidget* dlg) {
            auto* lut = qobject_cast<TLUTDialog*>(dlg);
            ASSERT_NE(lut, nullptr);
            lut->SetzeFarbe(b.klasse, b.farbe);
            lut->OKButtonClick();
        });
        w->Skalieren1->trigger();
        EXPECT_EQ(d.AktLUT[b.klasse].Farbe, b.farbe) << b.titel;
        auto schritt = [&](int richtung) {
            if (richtung > 0) w->HheresLevel1Click();
            else w->NiedrigeresLevel1Click();
        };
        schritt(b.weg);
        EXPECT_NE(d.AktLUT[b.klasse].Farbe, b.farbe) << b.titel;
        schritt(-b.weg);
        EXPECT_EQ(d.AktLUT[b.klasse].Farbe, b.farbe) << b.titel;
        EXPECT_EQ(d.Titel.substr(0, std::strlen(b.titel)), b.titel);
    }
    closeWindow(w);

    // Another substance with only -999 values: two statistics, nothing coloured.
    kopf.replace(kopf.find("NOX"), 3, "SO2");
    env.writeFile(QStringLiteral("AUS/leer.skw"), kopf + "ENDE 0     JMW     Perzentil\n"
                                                         "1 1  -999.00000  -999.00000 1.0 2.0 3.0 4.0\n"
                                                         "! Erstellt am  : 01.02.2026 10:00:00\n");
    w = open(QStringLiteral("AUS/leer.skw"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Daten.nz, 2);
    EXPECT_EQ(w->Daten.WertMax, -99);
    EXPECT_TRUE(w->Daten.WertZellen.empty());
    EXPECT_EQ(w->Daten.KennwertTitel[1], "SO2, Perzentilwert, Einheit: [\xb5g/m\xb3]");
    w->HheresLevel1Click();
    EXPECT_TRUE(w->Daten.WertZellen.empty());
    EXPECT_EQ(mainWindow()->Label1->text(), QStringLiteral("Level: 1"));
}

// Vertical winds of 100 m/s or more, which a strong flow run stores, are
// converted by wslice32 with the decimals their field holds and read back
// by the graphics.
TEST_F(GraphicsWindowTest, StrongVerticalWindsAreConvertedAndRead) {
    startMainWindow();
    tools();
    const std::string zwu = ToPath(env.path(QStringLiteral("AUS/wind.zwu")));
    int ni = 0, nj = 0;
    {
        RecordReader in(zwu);
        in.next_record();
        in.next_record();
        ni = in.get_int();
        nj = in.get_int();
    }
    // w on the top face of model layer 2 (level 1 of the window) over the
    // 0-based cells (1, 1) and (2, 1).
    auto item = [&](int i, int j, int k) { return i + (ni - 1) * ((j - 1) + (nj - 1) * (k - 1)); };
    test::patch_real(zwu, 9, item(2, 2, 3), -101.662155f);
    test::patch_real(zwu, 9, item(3, 2, 3), -999.99f);
    TGraphDLG* w = open(QStringLiteral("AUS/wind.zwu"));
    ASSERT_NE(w, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(w->Daten.AktLevel, 0);
    int gefunden = 0;
    for (const TWindZelle& z : w->Daten.WindZellen) {
        if (z.j != 1 || (z.i != 1 && z.i != 2)) continue;
        EXPECT_EQ(z.w, z.i == 1 ? -101.662 : -999.99) << z.i;
        ++gefunden;
    }
    EXPECT_EQ(gefunden, 2);
    EXPECT_EQ(w->Daten.WMin, -999.99);
    closeWindow(w);
}

}  // namespace
}  // namespace zephlo
