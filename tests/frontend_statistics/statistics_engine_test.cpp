// The statistics engine on a small hand-made series: a fake environment plays
// cslice32 (geometry head, one layer per direction) and vprof32 (U_ref = 2),
// so every value of the statistics file can be computed by hand.
#include "statistics/stat_engine.h"

#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <utility>
#include <vector>
#include <string>

namespace zephlo::statistik {
namespace {

// Extended grid 4 x 3 x 2, rotation 90 (a' = 0), a building of level 1 in (1, 1).
const char* kGeometrie =
    "   4   3   2   90.00\n"
    "     0.0    10.0    20.0    30.0    40.0\n"
    "     0.0    10.0    20.0    30.0\n"
    "     0.0     2.0     5.0\n"
    "  0  0  0  0\n"
    "  0  1  0  0\n"
    "  0  0  0  0\n"
    "j\n"
    "     0.0     0.0\n"
    "NOX                     0.00    0.00    0.00\n";

// Concentration of sector L (direction L * w) in cell (i, j): L (i + 1) + j.
std::string Schicht(int L, const std::string& substanz = "NOX") {
    // The first line holds the substance name and a factor. The 12 rows that follow give the value
    // L (i + 1) + j, for example 6.0 for L = 2 in cell (1, 2).
    std::string t = substanz + "                 1.0000E+00\n";
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            t += "   " + std::to_string(i) + "   " + std::to_string(j) + "  " + std::to_string(L * (i + 1) + j) + ".0\n";
    return t;
}

// Wind statistics of `spalten` columns; only stability class 3 and speed
// class 4 (3.0 m/s) are used: 1000 for 0 degrees and 3000 for the next sector.
std::string Windstatistik(int spalten) {
    // The 10.0 m in the head line is the anemometer height of the statistics, which the percentile
    // test takes as the reference height.
    std::string t = "Test 10.0 m\n";
    // There are 6 stability classes times 9 speed classes, so 54 rows of `spalten` values each.
    for (int O = 1; O <= 6; ++O)
        for (int P = 1; P <= 9; ++P) {
            for (int k = 1; k <= spalten; ++k) {
                const bool genutzt = O == 3 && P == 4;
                // With 12 columns, direction 0 is column 1 and the next sector is column 2. With
                // any other count, direction 0 is the last column and the next sector is column 1:
                // for 36 columns, k = 36 gets 1000 and k = 1 gets 3000.
                const int null = spalten == 12 ? 1 : spalten;  // column of direction 0
                const int naechste = spalten == 12 ? 2 : 1;
                // The total is 4000, so the two sectors weigh 0.25 and 0.75, the weights jmw()
                // uses.
                t += " " + std::to_string(genutzt && k == null ? 1000 : genutzt && k == naechste ? 3000 : 0);
            }
            t += "\n";
        }
    // The closing "1.0" line comes after the 54 class rows.
    return t + "1.0\n";
}

// Records every message, log line, started program and progress text for the tests to check. Its
// starteProgramm writes the files that vprof32 and cslice32 would leave, reading its own control
// files from the program folder.
class Umgebung : public TStatUmgebung {
public:
    explicit Umgebung(QString prg) : prg_(std::move(prg)) {}
    // Errors, warnings and information all land in boxen, so an empty boxen means no message of
    // any kind.
    void fehler(const QString& t) override { boxen << t; }
    void warnung(const QString& t) override { boxen << t; }
    void information(const QString& t) override { boxen << t; }
    void log(const QString& l) override { zeilen << l; }
    QString ProgrammOrdner() const override { return prg_; }
    void starteProgramm(const QString& name) override {
        programme << name;
        // The engine then reads the appended 2.000 as U_ref, which the first test checks in e.Uref
        // and in the file.
        if (name == QStringLiteral("vprof32.exe")) {
            const std::string p = ToPath(prg_ + "/~vprof.~in");
            write_file_atomic(p, read_file(p) + "   2.000  vprof [m/s]\n");
            return;
        }
        // The raw bytes are kept before conversion, so the test with the blank folder can compare
        // the exact Latin-1 text.
        steuerungen.push_back(read_file(ToPath(prg_ + "/~CSLICEO.~IN")));
        // Like the tool: one name per line, Latin-1 text naming a UTF-8 path.
        auto z = LiesZeilen(ToPath(prg_ + "/~CSLICEO.~IN"));
        for (std::string& zeile : z) zeile = path_from_file_text(zeile);
        // The lower-cased name of the result is matched against the keys of schichten, such as
        // "konz_150.zwk". This is why the upper-case ".ZWK" spelling the engine uses still finds
        // the layer.
        const std::string ergebnis = ToPath(FilePart(FromPath(z[0])).toLower());
        // A -999 index is the head request; only the geometry is written.
        if (z[4] == "-999") {
            write_file_atomic(z[1], kGeometrie);
            return;
        }
        // For a layer run, the geometry is written again, plus the layer as folder/base.~ with the
        // index padded to two digits. Index "0" becomes "~K101011.~00".
        write_file_atomic(z[1], kGeometrie);
        // When the key is absent, no layer file appears, and the engine has to report a read error
        // ("layer not written").
        if (schichten.count(ergebnis))
            write_file_atomic(z[2] + "/" + z[3] + ".~" + (z[4].size() < 2 ? "0" : "") + z[4], schichten[ergebnis]);
    }
    void fortschritt(const QString& t) override { fortschritte << t; }
    void blinken() override { ++blinkt; }
    // Lets a test act at each message pump. The cancel test sets abbruch from here.
    void nachrichten() override {
        if (beiNachricht) beiNachricht();
    }
    bool abgebrochen() const override { return abbruch; }
    void setzeAbgebrochen() override { abbruch = true; }
    void sperre() override { ++gesperrt; }
    // A release also sets abbruch, so rechne() skips the output after any release. The error cases
    // expect exactly one release, and the successful run expects none.
    void gibFrei() override {
        ++freigegeben;
        abbruch = true;
    }
    // The fixed clock makes the temporary names predictable: the control files are expected to
    // name ~K101010 for the head and ~K101011 for the layers.
    QString uhrzeit() const override { return QStringLiteral("101010"); }

    // boxen holds all messages, zeilen the log lines, programme the started program names and
    // fortschritte the progress texts in order.
    QStringList boxen, zeilen, programme, fortschritte;
    std::map<std::string, std::string> schichten;  // result file name (lower case) -> layer text
    std::vector<std::string> steuerungen;           // "~CSLICEO.~IN" at each start of cslice32
    // Optional hook run by nachrichten(); empty by default.
    std::function<void()> beiNachricht;
    bool abbruch = false;
    // These count the calls of sperre, gibFrei and blinken.
    int gesperrt = 0, freigegeben = 0, blinkt = 0;

private:
    // The program folder, returned by ProgrammOrdner and used for the control files.
    QString prg_;
};

// Each test gets a fresh temporary program folder with EIN and AUS and a 12-sector series, plus
// engine inputs that point into it.
class EngineTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir must stay declared before prg (which
    // reads dir.path()), and prg before u.
    explicit EngineTest(const QString& ordner = QStringLiteral("prg")) : prg(dir.path() + "/" + ordner), u(prg) {
        // mkpath also creates the program folder itself.
        QDir(dir.path()).mkpath(ordner + "/EIN");
        QDir(dir.path()).mkpath(ordner + "/AUS");
        serie(12);
        // The relative name is echoed unchanged in the trailer line "ZEPHLO-Log-Datei".
        e.E.LOGEdit = QStringLiteral("konz.LOG");  // relative: in the program folder
        e.E.WndEdit = prg + "/EIN/test.wnd";
        // The progress texts and the trailer keep this lower-case spelling, while the files lie in
        // AUS.
        e.E.DirEdit = prg + "/aus";                // any case
        e.E.OutEdit = prg + "/AUS/neu.skw";
        // No background, so the JMW is the additional load alone.
        e.I1V = 0;
        e.I2V = 0;
    }
    // A series of `spalten` sectors: run log, wind statistics, results and layers.
    void serie(int spalten, const std::string& logZusatz = "Referenzhoehe=10\n") {
        // The sector width: 30 degrees for 12 sectors, 10 for 36.
        const int w = 360 / spalten;
        // The Anstroemung lines give the vprof input "3.00 10.00 0.00 10.00 10.00". Their order
        // fixes the line numbers the error messages quote: Geschwindigkeit on 3, Stabilitaet on 4
        // and Referenzhoehe on 6.
        std::string log = "[Anstroemung]\nAnemometerhoehe=10.00\nGeschwindigkeit=3.00\nStabilitaet=0.00\nz0ein=10.00\n" +
                          logZusatz + "[Konfiguration]\nx0=1000.00\ny0=2000.00\n[Ausgabedatei]\n";
        // Cleared so that a repeated call drops the layers of an earlier sector count or of an
        // earlier error case.
        u.schichten.clear();
        for (int L = 1; L <= spalten; ++L) {
            // The last sector is written as direction 0. With w = 30, sector 1 is konz_30 and
            // sector 12 is konz_0 with values 12 (i + 1) + j.
            const int d = L * w == 360 ? 0 : L * w;
            const std::string prefix = "konz_" + std::to_string(d);
            log += "Winkel" + std::to_string(d) + "=" + prefix + "\n";
            // The shown environment never parses the .zwk text; the layer comes from schichten
            // under the same name in lower case.
            write_file_atomic(ToPath(prg + "/AUS/") + prefix + ".zwk", "binary");
            u.schichten[prefix + ".zwk"] = Schicht(L);
        }
        write_file_atomic(ToPath(prg + "/konz.LOG"), log);
        write_file_atomic(ToPath(prg + "/EIN/test.wnd"), Windstatistik(spalten));
    }
    // Outputs are written only when nothing aborted. The date and version strings reappear in the
    // trailer.
    void rechne() {
        e.BerechneKennwerte(e.E.OutEdit, u);
        if (!u.abbruch)
            e.SchreibeAusgaben(prg, e.E.OutEdit, QStringLiteral("01.02.2026 10:00:00"), QStringLiteral("Version 1.36 32bit"));
    }
    std::vector<std::string> datei(const char* name) const { return LiesZeilen(ToPath(prg + "/AUS/" + name)); }
    // The hand JMW of the 12-sector series: weights 0.25 and 0.75 for sectors 0 and 30, times
    // U_ref / class speed = 2 / 3. For (2, 1): 2/3 (0.25 * 37 + 0.75 * 4) = 8.16667.
    static double jmw(int i, int j) { return 2.0 / 3.0 * (0.25 * (12 * (i + 1) + j) + 0.75 * ((i + 1) + j)); }

public:

    QTemporaryDir dir;
    QString prg;
    Umgebung u;
    TStatKennwerte e;
};

TEST_F(EngineTest, StatisticsFileAndPointListOfTwelveSectors) {
    rechne();
    ASSERT_TRUE(u.boxen.isEmpty()) << u.boxen.join("\n").toStdString();
    // The engine locks once and leaves the release to the caller.
    EXPECT_EQ(u.gesperrt, 1);
    EXPECT_EQ(u.freigegeben, 0);  // the caller releases after success
    // On success, this note about the wind statistics is the only log line.
    EXPECT_EQ(u.zeilen, QStringList({"Bei der Windstatistik handelt es sich um KEINE FREILANDstatistik"}));
    // One vprof32 run, one cslice32 run for the geometry head and one per sector layer.
    EXPECT_EQ(u.programme.size(), 1 + 12 + 1);
    EXPECT_EQ(u.fortschritte.first(), "Erzeuge Konfigurationsdatei aus : " + prg + "/aus/konz_30.ZWK");
    EXPECT_TRUE(u.fortschritte.contains("Lese für Winkel 0 Konz.feld: " + prg + "/aus/konz_0.ZWK"));
    // Eleven points, because the building cell (1, 1) of the 4 x 3 grid is skipped.
    EXPECT_EQ(u.fortschritte.last(), QStringLiteral("Berechne Punkt: 11 von 11"));
    EXPECT_DOUBLE_EQ(static_cast<double>(e.Uref), 2.0);
    // Only the control files stay; layers, their geometry and the head are gone.
    EXPECT_EQ(QDir(prg).entryList(QDir::Files, QDir::Name), QStringList({"konz.LOG", "~CSLICEO.~IN", "~vprof.~in"}));
    // The vprof input holds the log's speed, anemometer height, stability, z0 and reference
    // height, then the appended line.
    EXPECT_EQ(read_file(ToPath(prg + "/~vprof.~in")), "    3.00\n   10.00\n    0.00\n   10.00\n   10.00\n   2.000  vprof [m/s]\n");

    const auto skw = datei("neu.skw");
    // 10 geometry lines, the column header and one line per cell of the 4 x 3 grid.
    ASSERT_GE(skw.size(), 10u + 1 + 12);
    EXPECT_EQ(skw[0], "   4   3   2   90.00");
    EXPECT_EQ(skw[9], "NOX                     0.00    0.00    0.00");
    EXPECT_EQ(skw[10], "ENDE 0    JMW(NOX)  Perzentil(NOX) JMW(NO2)  Perzentil(NO2)");
    // Cell (0, 0): 2/3 (0.25 * 12 + 0.75 * 1) = 2.5. Its NO2 value is 2.5 (103 / 132.5 + 0.005),
    // and its coordinates are x0 + 5 and y0 + 5.
    EXPECT_EQ(skw[11], "0 0" + RealToText(12, 5, jmw(0, 0)) + RealToText(12, 5, -999) +
                           RealToText(12, 5, jmw(0, 0) * (103 / (jmw(0, 0) + 130) + 0.005)) +
                           "  -999.00000     1005.00     2005.00        5.00        5.00");
    // (2, 1): JMW = 2/3 (0.25 c_0 + 0.75 c_30), c_0 = 12 * 3 + 1, c_30 = 3 + 1
    EXPECT_EQ(skw[11 + 6], "2 1     8.16667  -999.00000     6.12889  -999.00000     1025.00     2015.00       25.00       15.00");
    // The building cell keeps -999 in all four value columns.
    EXPECT_EQ(skw[11 + 5], "1 1  -999.00000  -999.00000  -999.00000  -999.00000     1015.00     2015.00       15.00       15.00");
    EXPECT_EQ(skw[23], "! Erstellt am  : 01.02.2026 10:00:00");
    const std::vector<std::string> trailer(skw.begin() + 24, skw.end());
    const std::vector<std::string> erwartet = {
        "! Gerechnet mit: Version 1.36 32bit",
        "! Er wurde gerechnet ohne verkehrserzeugter Turbulenz",
        "! Perzentilwert[%]    :98",
        "! Zeitfunktion f\xfcr Perzentilberechnung (EGX-Werte)",
        "!   Faktor1: 1.00000", "!   Faktor2: 1.00000", "!   Faktor3: 1.00000", "!   Faktor4: 1.00000",
        "!   Faktor5: 1.00000",
        "!   Hfkt1  : 0.14881", "!   Hfkt2  : 0.14881", "!   Hfkt3  : 0.14881", "!   Hfkt4  : 0.14881",
        "!   Hfkt5  : 0.40476",
        "! Vorbelastung I1V [\xb5g/m\xb3] :   0.00000",
        "!              I2V [\xb5g/m\xb3] :   0.00000",
        "! ZEPHLO-Log-Datei     :konz.LOG",
        "! Windstatistikdatei   :" + ToPath(prg) + "/EIN/test.wnd",
        "! Ausgabedatei         :" + ToPath(prg) + "/AUS/neu.skw",
        "! Pfad f\xfcr zwk-Dateien :" + ToPath(prg) + "/aus",
        "! Er wurde mit den Standard-Windgeschwindigkeitsstufen gerechnet",
    };
    EXPECT_EQ(trailer, erwartet);

    // The point list is written beside the statistics file with the extension PKT.
    const auto pkt = datei("neu.PKT");
    ASSERT_EQ(pkt.size(), 12u);  // header and 11 computed points (the building cell is left out)
    EXPECT_EQ(pkt[0], "lfdNr  RW x [m]   HW y [m]     PktName  I1V-Bzl I1V-Rss I1V-No2 I2V-No2");
    EXPECT_EQ(pkt[0].size(), 71u);
    // Points are numbered in row order without the building cell, so Pkt6 is (2, 1).
    EXPECT_EQ(pkt[1], "    1     1005.0     2005.0      Pkt1    0.00    0.00     0.0     0.0");
    EXPECT_EQ(pkt[6], "    6     1025.0     2015.0      Pkt6    0.00    0.00     0.0     0.0");  // (2, 1)
    // Without single values, no EZW file is written.
    EXPECT_FALSE(file_exists(ToPath(prg + "/AUS/neu.EZW")));
}

TEST_F(EngineTest, WindowBuildingsTrafficAndSpeedsFromFile) {
    serie(12, "");  // no reference height: 100 m
    e.E.CBxalle = false;
    e.E.SExmin = 1;
    e.E.SExmax = 2;
    e.RechneInGebaeuden = true;
    e.E.Verkehr = true;
    // The trailer prints these as exponent 0.350, threshold 3.800 and constant 1.000.
    e.V = {0.35L, 0, 3.8L, 1};
    // Class speeds replacing the standard ones; class 4 is 2.5 m/s here and is listed in the
    // trailer.
    e.x = {1, 1.5L, 2, 2.5L, 4.5L, 6, 7.5L, 9, 12};
    e.RechenwerteAusDatei = true;
    e.I1V = 20;  // entered as NO2, used as NOx
    rechne();
    ASSERT_TRUE(u.boxen.isEmpty()) << u.boxen.join("\n").toStdString();
    bool ok = false;
    // The flag filled by the conversion is not checked here.
    const long double i1v = NOxAusNO2JMW(20, ok);
    EXPECT_EQ(e.I1V, i1v);
    // With buildings computed, columns 1 and 2 times three rows give six points.
    EXPECT_EQ(e.Punktliste.size(), 6u);  // i = 1, 2 in three rows
    // Class speed 2.5 m/s at 100 m: u = 2.5 * 10^0.31, below 3.8? No: 5.1 > 3.8, so 1 / u.
    const double uu = 2.5 * std::pow(10.0, 0.31);
    const auto skw = datei("neu.skw");
    // The building cell (1, 1) has c_0 = 12 * 2 + 1 = 25 and c_30 = 2 + 1 = 3.
    const double j11 = static_cast<double>(i1v) + 2.0 / uu * (0.25 * (12 * 2 + 1) + 0.75 * (2 + 1));
    EXPECT_EQ(skw[11 + 2].substr(0, 15), "1 1" + RealToText(12, 5, j11));  // building cell computed
    const auto anfang = std::find(skw.begin(), skw.end(), "! Erstellt am  : 01.02.2026 10:00:00");
    ASSERT_NE(anfang, skw.end());
    const std::vector<std::string> trailer(anfang, skw.end());
    // With traffic and speeds from file, the trailer grows to 35 lines.
    ASSERT_EQ(trailer.size(), 35u);
    EXPECT_EQ(trailer[2], "! Er wurde gerechnet mit verkehrserzeugter Turbulenz");
    EXPECT_EQ(trailer[3], "!   Parameter: Exponent                      :    0.350");
    EXPECT_EQ(trailer[4], "!              Schwellengeschwindigkeit [m/s]:    3.800");
    EXPECT_EQ(trailer[6], "!              Konstante                     :    1.000");
    EXPECT_EQ(trailer[19], "! Vorbelastung I1V [\xb5g/m\xb3] :" + RealToText(10, 5, i1v));
    EXPECT_EQ(trailer[25], "! Die Rechenwerte der Windgeschwindigkeitsstufen wurden aus Datei gelesen");
    EXPECT_EQ(trailer[26], "!   U_fld (1..9)[m/s]:       1.00");
    // Each further class speed is indented by 21 blanks under the first.
    EXPECT_EQ(trailer[27], "! " + std::string(21, ' ') + "      1.50");
    EXPECT_EQ(skw.back(), "! " + std::string(21, ' ') + "     12.00");
}

// Single values for the row j = 2 only, with the 36-sector series.
TEST_F(EngineTest, SingleValuesOfThirtySixSectors) {
    serie(36);
    e.E.CBEinzelWert = true;
    e.E.CByalle = false;
    e.E.SEymin = 2;
    e.E.SEymax = 2;
    rechne();
    ASSERT_TRUE(u.boxen.isEmpty()) << u.boxen.join("\n").toStdString();
    const auto ezw = datei("neu.EZW");
    // Four points of row 2, none of them a building, each with a name line plus 36 sectors times 6
    // stability classes = 217 lines.
    ASSERT_EQ(ezw.size(), 4u * 217);
    EXPECT_EQ(ezw[0], "1    1005.0     2025.0      Pkt1");
    // Cell (0, 2) in sector 1 has concentration 1 + 2 = 3. The single value is U_ref times c, with
    // no class speed.
    EXPECT_EQ(ezw[1], "1 10 " + RealToText(10, 4, 2.0 * (1 + 2)));   // sector 1, class 1: U_ref c = 2 * 3
    EXPECT_EQ(ezw[6], "6 10 " + RealToText(10, 4, 2.0 * (1 + 2)));   // the value does not depend on O
    // The last sector is labelled 360, and its value is 2 (36 + 2).
    EXPECT_EQ(ezw[216], "6 360 " + RealToText(10, 4, 2.0 * (36 + 2)));
    // The next point is (1, 2), 10 m further east.
    EXPECT_EQ(ezw[217], "2    1015.0     2025.0      Pkt2");
}

// A percentile over more than 100 pairs, with a background for it and a
// time function of its own, against the formulas worked through plainly:
// pairs {t f_k, h_k F / N}, summed from the top until they reach
// T = (100 - P) / 100, the pair just above, the total with the background,
// and the NO2 share of it.
TEST_F(EngineTest, PercentileOfManyPairsWithBackgroundAndTimeFunction) {
    // Stability class 3 of every sector and speed class is used; F(L, O, P)
    // in units of 1e-5.
    auto F = [](int L, int O, int P) { return O == 3 ? 100 * ((3 * L + 7 * P) % 17 + 1) : 0; };
    // As Windstatistik does for 12 columns, column 1 holds sector 12 (direction 0) and column k
    // holds sector k - 1.
    std::string wind = "Test 10.0 m\n";
    for (int O = 1; O <= 6; ++O)
        for (int P = 1; P <= 9; ++P) {
            for (int k = 1; k <= 12; ++k) wind += " " + std::to_string(F(k == 1 ? 12 : k - 1, O, P));
            wind += "\n";
        }
    write_file_atomic(ToPath(prg + "/EIN/test.wnd"), wind + "1.0\n");
    const long double f[] = {2.0L, 1.25L, 0.5L, 0.75L}, h[] = {0.1L, 0.15L, 0.3L, 0.25L};
    // Four time slices of factor f and share h. Ableiten must run after them to fill the fifth.
    for (int k = 0; k < 4; ++k) e.Zeit.s[static_cast<size_t>(k)] = {f[k], h[k]};
    e.Zeit.Ableiten();
    e.E.Perzentil = 95;
    e.I1V = 0;
    e.I2V = 30;  // entered as NO2
    e.E.CBxalle = e.E.CByalle = false;
    e.E.SExmin = e.E.SExmax = 2;  // the cell (2, 1) alone
    e.E.SEymin = e.E.SEymax = 1;
    rechne();
    ASSERT_TRUE(u.boxen.isEmpty()) << u.boxen.join("\n").toStdString();
    ASSERT_EQ(e.Punktliste.size(), 1u);

    // By hand. Slice 5: h5 = 1 - 0.8 = 0.2, f5 = (1 - 0.725) / 0.2 = 1.375.
    const double fk[] = {2.0, 1.25, 0.5, 0.75, 1.375}, hk[] = {0.1, 0.15, 0.3, 0.25, 0.2};
    // The standard class speeds. Class 4 is 3.0 m/s, as jmw() assumes.
    const double x[] = {1.0, 1.5, 2.0, 3.0, 4.5, 6.0, 7.5, 9.0, 12.0};
    // The total frequency, used to turn each class into a share.
    double N = 0;
    for (int L = 1; L <= 12; ++L)
        for (int O = 1; O <= 6; ++O)
            for (int P = 1; P <= 9; ++P) N += F(L, O, P) * 1e-5;
    // Reference height = anemometer height of the statistics, S = 1: the
    // factor is 1 / x_P; U_ref = 2 and the cell's concentration is 3 L + 1.
    double jmwErwartet = 0;
    std::vector<std::pair<double, double>> paare;
    for (int L = 1; L <= 12; ++L)
        for (int O = 1; O <= 6; ++O)
            for (int P = 1; P <= 9; ++P) {
                if (F(L, O, P) == 0) continue;
                // For cell (2, 1), sector L has concentration 3 L + 1, so t = 2 (3 L + 1) / x_P. F
                // = 0 classes are skipped above.
                const double t = 2.0 * (3 * L + 1) / x[P - 1], anteil = F(L, O, P) * 1e-5 / N;
                jmwErwartet += t * anteil;
                // Every class yields one pair per slice, with concentration scaled by f_k and
                // share by h_k.
                for (int k = 0; k < 5; ++k) paare.push_back({t * fk[k], hk[k] * anteil});
            }
    // F is never 0 in class 3, so there are 12 * 9 * 5 = 540 pairs.
    ASSERT_GT(paare.size(), 100u);
    // The selected pair: sorted from the top, the one just above the pair
    // whose frequency makes the sum reach T = 0.05. Pairs of equal
    // concentration may come in either order; the fixture keeps the choice
    // away from them (the pair that reaches T is lower than the one chosen)
    // and the sum away from T.
    auto gewaehlt = [&](bool aufsteigendeHaeufigkeit) {
        auto sortiert = paare;
        std::sort(sortiert.begin(), sortiert.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return aufsteigendeHaeufigkeit ? a.second < b.second : a.second > b.second;
        });
        double summe = 0;
        for (size_t q = 0; q < sortiert.size(); ++q) {
            summe += sortiert[q].second;
            if (summe >= 0.05) {
                // These three checks keep T = 0.05 clear of the sum on both sides, and keep the
                // chosen pair strictly above the reaching one.
                EXPECT_GT(summe - 0.05, 1e-9);
                EXPECT_GT(0.05 - (summe - sortiert[q].second), 1e-9);
                EXPECT_TRUE(q > 0 && sortiert[q - 1].first > sortiert[q].first * (1 + 1e-6));
                // If the very first pair reaches T, there is no pair above it and -999 is
                // returned.
                return q > 0 ? sortiert[q - 1].first : -999.0;
            }
        }
        return sortiert.back().first;
    };
    const double zusatz = gewaehlt(true);
    // Both tie orders must select the same value.
    ASSERT_EQ(zusatz, gewaehlt(false));
    ASSERT_GT(zusatz, 0);
    // The background, entered as NO2, as NOx: the positive root.
    const double A = (115.641 - 30) / 0.078;
    // B solves B² + 2 A B = 119 * 30 / 0.039, the positive root.
    const double B = std::sqrt(A * A + 119 * 30 / 0.039) - A;
    EXPECT_NEAR(static_cast<double>(e.I2V), B, 1e-9 * B);
    // The percentile of background and additional load.
    const double hi = std::max(B, zusatz), lo = std::min(B, zusatz), r = lo / hi, sP = 1 - 0.01 * 95;
    double xi = 1, alt = 0;
    // A fixed-point iteration from xi = 1 that stops when a step changes xi by at most 1e-6. g
    // becomes 1 where the exponential would fall below 1e-20.
    do {
        alt = xi;
        const double ex = std::log(sP) * (alt / r - 1);
        const double g = ex >= std::log(1e-20) ? 1 - std::exp(ex) : 1;
        xi = std::log(1 - r * g) / std::log(sP) + 1;
    } while (std::fabs(xi - alt) > 1e-6);
    const double perzentil = xi * hi;
    // The NO2 share is capped at 1.
    const double no2 = perzentil * std::min(1.0, 111 / (perzentil + 119) + 0.039);

    const TStatPunkt& p = e.Punktliste[0];
    EXPECT_NEAR(static_cast<double>(p.JMW), jmwErwartet, 1e-9 * jmwErwartet);
    EXPECT_NEAR(static_cast<double>(p.PerzentilWert), perzentil, 1e-5 * perzentil);
    EXPECT_GT(perzentil, std::max(B, zusatz));  // the background adds to the load
    // The statistics file: (2, 1) with JMW, percentile and their NO2 values.
    const auto skw = datei("neu.skw");
    ASSERT_GE(skw.size(), 12u);
    // The line is split at blanks, since the values are parsed as numbers, not compared as
    // fixed-width text.
    const std::vector<std::string> worte = [&] {
        std::vector<std::string> w;
        std::istringstream in(skw[11]);
        for (std::string t; in >> t;) w.push_back(t);
        return w;
    }();
    ASSERT_GE(worte.size(), 6u) << skw[11];
    EXPECT_EQ(worte[0] + " " + worte[1], "2 1");
    EXPECT_NEAR(std::stod(worte[2]), jmwErwartet, 1e-5);
    // Relative plus absolute tolerance allows for the five printed decimals.
    EXPECT_NEAR(std::stod(worte[3]), perzentil, 1e-5 * perzentil + 1e-5);
    EXPECT_NEAR(std::stod(worte[4]), jmwErwartet * std::min(1.0, 103 / (jmwErwartet + 130) + 0.005), 1e-5);
    EXPECT_NEAR(std::stod(worte[5]), no2, 1e-5 * no2 + 1e-5);
    EXPECT_TRUE(std::find(skw.begin(), skw.end(), "! Perzentilwert[%]    :95") != skw.end());
}

// Each case rebuilds the series and engine, plants an old statistics file and applies one fault.
// It then expects an abort, one release, the given message and log line, and no new or temporary
// files.
TEST_F(EngineTest, ErrorsStopBeforeAnyOutput) {
    struct Fall {
        const char* was;
        std::function<void(EngineTest&)> vorbereiten;
        QString box;
        QString logZeile;
    };
    // The result path in the engine's spelling: the DirEdit folder "aus" and an upper-case
    // extension.
    const QString zwk = prg + "/aus/konz_150.ZWK";
    // Writes one value of the run log.
    auto logWert = [](const char* section, const char* key, const char* value) {
        // Returns a case setup that overwrites a single key of the run log.
        return [=](EngineTest& t) { IniFile(ToPath(t.prg + "/konz.LOG")).write_string(section, key, value); };
    };
    const Fall faelle[] = {
        {"no run log", [](EngineTest& t) { remove_file(ToPath(t.prg + "/konz.LOG")); },
         "StatKennDLG: LOG-Datei " + prg + "/konz.LOG existiert nicht !", "FEHLER: LOG-Datei " + prg + "/konz.LOG existiert nicht !"},
        {"no anemometer height", [](EngineTest& t) { write_file_atomic(ToPath(t.prg + "/konz.LOG"), "[Anstroemung]\nGeschwindigkeit=3\n"); },
         "StatKennDLG: Kein gültiger Wert für Anemometerhöhe in LOG-Datei",
         "FEHLER: Kein gültiger Wert für Anemometerhöhe in LOG-Datei"},
        {"wind speed that is no number", logWert("Anstroemung", "Geschwindigkeit", "3,00"),
         "StatKennDLG: " + prg + "/konz.LOG, Zeile 3: Zahl von 0.10 bis 20.00 für Geschwindigkeit in [Anstroemung] erwartet, gefunden '3,00'",
         "FEHLER: " + prg + "/konz.LOG, Zeile 3: Zahl von 0.10 bis 20.00 für Geschwindigkeit in [Anstroemung] erwartet, gefunden '3,00'"},
        {"empty stratification", logWert("Anstroemung", "Stabilitaet", ""),
         "StatKennDLG: " + prg + "/konz.LOG, Zeile 4: Zahl von -10.00 bis 10.00 für Stabilitaet in [Anstroemung] erwartet, der Wert ist leer",
         "FEHLER: " + prg + "/konz.LOG, Zeile 4: Zahl von -10.00 bis 10.00 für Stabilitaet in [Anstroemung] erwartet, der Wert ist leer"},
        {"run log is a folder", [](EngineTest& t) {
             remove_file(ToPath(t.prg + "/konz.LOG"));
             QDir(t.prg).mkdir("konz.LOG");
         },
         "StatKennDLG: Die Datei " + prg + "/konz.LOG kann nicht gelesen werden: es ist ein Ordner.",
         "FEHLER: Die Datei " + prg + "/konz.LOG kann nicht gelesen werden: es ist ein Ordner."},
        {"reference height 0", logWert("Anstroemung", "Referenzhoehe", "0"),
         "StatKennDLG: " + prg + "/konz.LOG, Zeile 6: Zahl von 0.10 bis 2010.00 für Referenzhoehe in [Anstroemung] erwartet, gefunden '0'",
         "FEHLER: " + prg + "/konz.LOG, Zeile 6: Zahl von 0.10 bis 2010.00 für Referenzhoehe in [Anstroemung] erwartet, gefunden '0'"},
        {"reference height 1e999", logWert("Anstroemung", "Referenzhoehe", "1e999"),
         "StatKennDLG: " + prg + "/konz.LOG, Zeile 6: Zahl von 0.10 bis 2010.00 für Referenzhoehe in [Anstroemung] erwartet, gefunden '1e999'",
         "FEHLER: " + prg + "/konz.LOG, Zeile 6: Zahl von 0.10 bis 2010.00 für Referenzhoehe in [Anstroemung] erwartet, gefunden '1e999'"},
        {"empty prefix of a direction", logWert("Ausgabedatei", "Winkel150", ""),
         "Eingabekonzentrationsdatei " + prg + "/aus/.ZWK existiert nicht !",
         "FEHLER: Eingabekonzentrationsdatei " + prg + "/aus/.ZWK existiert nicht !"},
        {"missing direction", [](EngineTest& t) {
             IniFile ini(ToPath(t.prg + "/konz.LOG"));
             ini.delete_key("Ausgabedatei", "Winkel150");
         },
         "Eingabekonzentrationsdatei für Winkel 150 Grad noch nicht berechnet!",
         "FEHLER: Eingabekonzentrationsdatei für Winkel 150 Grad noch nicht berechnet!"},
        {"missing result", [](EngineTest& t) { remove_file(ToPath(t.prg + "/AUS/konz_150.zwk")); },
         "Eingabekonzentrationsdatei " + zwk + " existiert nicht !", "FEHLER: Eingabekonzentrationsdatei " + zwk + " existiert nicht !"},
        {"layer too high", [](EngineTest& t) { t.e.E.SEk = 3; },
         "Gewählter Höhenlevel ist größer als zulässiger Höhenlevel ! Maximaler Höhenlevel: Nz = 2",
         "FEHLER: Gewählter Höhenlevel ist größer als zulässiger Höhenlevel ! Maximaler Höhenlevel: Nz = 2"},
        {"layer not written", [](EngineTest& t) { t.u.schichten.erase("konz_150.zwk"); },
         "StatKennDLG: Fehler beim Lesen der Windfeld-Datei: " + zwk, "Fehler beim Lesen der Windfeld-Datei: " + zwk},
        {"layer of another grid",
         [](EngineTest& t) {
             const std::string s = Schicht(5);
             // Only the header and the first row of four cells remain, so the field no longer
             // matches the first sector's grid.
             t.u.schichten["konz_150.zwk"] = s.substr(0, s.find("   0   1"));  // the first row only
         },
         "StatKennDLG: Konzentrationsfeld passt nicht zum Rechengitter des ersten Winkels: " + zwk,
         "FEHLER: Konzentrationsfeld passt nicht zum Rechengitter des ersten Winkels: " + zwk},
        {"layer with a line that does not read",
         [](EngineTest& t) {
             std::string s = Schicht(5);
             s[s.find("   2   1")] = '\t';
             t.u.schichten["konz_150.zwk"] = s;
         },
         "StatKennDLG: Fehler beim Lesen der Windfeld-Datei: " + zwk,
         "  Konzentrationsschicht, Zeile 8: ganze Zahl für i erwartet, gefunden '\\x09'"},
        {"index file missing", [](EngineTest& t) { t.e.E.CBausDatei = true; t.e.E.IndexEdit = "EIN/keine.ind"; },
         "Indexdatei EIN/keine.ind existiert nicht !", "Indexdatei EIN/keine.ind existiert nicht !"},
        {"no cell selected", [](EngineTest& t) {
             t.e.E.CBausDatei = true;
             t.e.E.IndexEdit = "EIN/x.ind";
             // Index 9 9 lies outside the 4 x 3 grid, so no cell is selected.
             write_file_atomic(ToPath(t.prg + "/EIN/x.ind"), "9 9\n");
         },
         "Gewählte Indizes für Berechnungsgebiet ergeben keine Berechnungspunkte für statistische Kennwerte !",
         "Gewählte Indizes für Berechnungsgebiet ergeben keine Berechnungspunkte für statistische Kennwerte !"},
    };
    for (const Fall& f : faelle) {
        EngineTest& t = *this;
        // Removes the folder left by the "run log is a folder" case; when none exists, the call
        // does nothing.
        QDir(prg).rmdir("konz.LOG");
        serie(12);
        // A fresh engine, so that settings such as SEk or CBausDatei from the previous case do not
        // carry over.
        e = TStatKennwerte{};
        e.E.LOGEdit = QStringLiteral("konz.LOG");
        e.E.WndEdit = prg + "/EIN/test.wnd";
        e.E.DirEdit = prg + "/aus";
        e.E.OutEdit = prg + "/AUS/neu.skw";
        write_file_atomic(ToPath(prg + "/AUS/neu.skw"), "old\n");
        u.boxen.clear();
        u.zeilen.clear();
        // Reset because gibFrei set abbruch in the previous case.
        u.abbruch = false;
        u.freigegeben = 0;
        f.vorbereiten(t);
        rechne();
        EXPECT_TRUE(u.abbruch) << f.was;
        EXPECT_EQ(u.freigegeben, 1) << f.was;
        EXPECT_EQ(u.boxen.value(0), f.box) << f.was;
        EXPECT_EQ(u.zeilen.isEmpty() ? QString() : u.zeilen.last(), f.logZeile) << f.was;
        EXPECT_EQ(read_file(ToPath(prg + "/AUS/neu.skw")), "old\n") << f.was;
        EXPECT_FALSE(file_exists(ToPath(prg + "/AUS/neu.PKT"))) << f.was;
        // No ~K head or layer files may be left behind.
        EXPECT_EQ(QDir(prg).entryList({"~K*"}, QDir::Files), QStringList()) << f.was;  // no head, no layer
    }
}

TEST_F(EngineTest, CancelDuringThePointsKeepsTheOldFiles) {
    write_file_atomic(ToPath(prg + "/AUS/neu.skw"), "old\n");
    int punkte = 0;
    // Cancels at the third message pump that follows a "Berechne Punkt" progress text.
    u.beiNachricht = [&] {
        if (u.fortschritte.last().startsWith("Berechne Punkt") && ++punkte == 3) u.abbruch = true;
    };
    rechne();
    // A cancel releases once and shows no message; the old statistics file stays.
    EXPECT_EQ(u.freigegeben, 1);
    EXPECT_TRUE(u.boxen.isEmpty());
    EXPECT_EQ(read_file(ToPath(prg + "/AUS/neu.skw")), "old\n");
    EXPECT_EQ(QDir(prg).entryList({"~K*"}, QDir::Files), QStringList());
}

// A program folder with a blank, a comma and an umlaut, and a file named
// like the part of its path before the blank: the control files carry the
// whole names as Latin-1 text, and the geometry head goes into a file of its
// own in the program folder, not beside the statistics file.
class EngineInFolderWithBlanksTest : public EngineTest {
protected:
    EngineInFolderWithBlanksTest() : EngineTest(QStringLiteral("mit blank, ü")) {}
};

TEST_F(EngineInFolderWithBlanksTest, ControlFilesCarryWholeLatin1Names) {
    // A file named like the path up to the blank, which must stay untouched.
    const std::string fremd = ToPath(dir.path() + "/mit");
    write_file_atomic(fremd, "fremd\n");
    rechne();
    ASSERT_TRUE(u.boxen.isEmpty()) << u.boxen.join("\n").toStdString();
    EXPECT_EQ(read_file(fremd), "fremd\n");
    // The ü is the single Latin-1 byte 0xFC, as the control files carry it.
    const std::string ordner = ToPath(dir.path()) + "/mit blank, \xfc";
    // One head run and twelve layer runs.
    ASSERT_EQ(u.steuerungen.size(), 13u);
    // The head run writes ~K101010.~in into the program folder with index -999. The first layer
    // run uses ~K101011 with index 0.
    EXPECT_EQ(u.steuerungen[0], ordner + "/AUS/konz_30.zwk\n" + ordner + "/~K101010.~in\n" + ordner + "\n~K101010\n-999\n");
    EXPECT_EQ(u.steuerungen[1], ordner + "/AUS/konz_30.zwk\n" + ordner + "/~K101011.~in\n" + ordner + "\n~K101011\n0\n");
    EXPECT_EQ(datei("neu.skw")[0], "   4   3   2   90.00");
    // The AUS folder holds only the two outputs; the head file is not written beside them.
    EXPECT_EQ(QDir(prg + "/AUS").entryList({"neu*"}, QDir::Files), QStringList({"neu.PKT", "neu.skw"}));
    EXPECT_EQ(QDir(prg).entryList(QDir::Files, QDir::Name), QStringList({"konz.LOG", "~CSLICEO.~IN", "~vprof.~in"}));
}

}  // namespace
}  // namespace zephlo::statistik
