// The input files of the statistics and the dialog's settings: small files
// written by the test, read back and checked value by value.
#include "statistics/stat_dateien.h"

#include "common/errors.h"
#include "statistics/stat_einstellungen.h"

#include "common/paths.h"
#include "shell/level_datei.h"
#include "shell/platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace zephlo::statistik {
namespace {

// Records every message by channel: `fehler`, `warnung` and `information` all land in `boxen`, and
// `log` lands in `zeilen`. The tests can then check both the text and whether a reader shows a
// message or only logs it.
struct MelderProtokoll : TStatMelder {
    QStringList boxen, zeilen;
    void fehler(const QString& t) override { boxen << t; }
    void warnung(const QString& t) override { boxen << t; }
    void information(const QString& t) override { boxen << t; }
    void log(const QString& l) override { zeilen << l; }
};

// Each test gets a fresh temporary folder and an empty message recorder. All files are written
// into that folder and read back from it.
class DateienTest : public ::testing::Test {
protected:
    QString pfad(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // Writes `text` to the named file in the temporary folder and returns its path. Writing the
    // same name again replaces the content, so the tests reuse names such as "a.wnd" for
    // successive cases.
    QString schreibe(const char* name, const std::string& text) const {
        write_file_atomic(ToPath(pfad(name)), text);
        return pfad(name);
    }
    QTemporaryDir dir;
    MelderProtokoll m;
};

// A wind statistics with `spalten` columns: value of (column k, O, P) is
// 100 * O + 10 * P + k.
std::string Windstatistik(int spalten, const std::string& titel = "Test 10.0 m", const std::string& zeile56 = "2.5") {
    std::string t = titel + "\n";
    for (int O = 1; O <= 6; ++O)
        for (int P = 1; P <= 9; ++P) {
            for (int k = 1; k <= spalten; ++k) t += " " + std::to_string(100 * O + 10 * P + k);
            t += "\r\n";  // line ends of either kind
        }
    if (!zeile56.empty()) t += zeile56 + "\n";
    return t;
}

TEST_F(DateienTest, WindStatisticsLayouts) {
    // The column count picks the layout. 36 columns give 10° sectors from 10 to 360, and 18
    // columns give 20° sectors from 20 to 360. 12 columns give 30° sectors from 0 to 330, and
    // there the columns are shifted by one: column 2 feeds sector 1 and column 1 feeds the last
    // sector.
    struct Fall {
        int spalten, w, erster, letzter;
        int spalteVonSektor1;  // column that lands in sector 1
    } faelle[] = {{36, 10, 10, 360, 1}, {18, 20, 20, 360, 1}, {12, 30, 0, 330, 2}};
    for (const Fall& f : faelle) {
        TWindstatistik ws;
        ASSERT_TRUE(LeseWindstatistik(schreibe("a.wnd", Windstatistik(f.spalten)), ws, m)) << f.spalten;
        EXPECT_EQ(ws.w, f.w);
        EXPECT_EQ(ws.Sektoren(), f.spalten);
        EXPECT_EQ(ws.ErsterWinkel, f.erster);
        EXPECT_EQ(ws.LetzterWinkel, f.letzter);
        // The height 10.0 is the second word of the title "Test 10.0 m".
        EXPECT_DOUBLE_EQ(static_cast<double>(ws.zs), 10.0);
        EXPECT_FALSE(ws.Freiland);
        EXPECT_DOUBLE_EQ(static_cast<double>(ws.S), 2.5);
        // (O = 2, P = 3) of sector 1
        EXPECT_NEAR(static_cast<double>(ws.F[0][1][2]), (230 + f.spalteVonSektor1) * 1e-5, 1e-18);
        EXPECT_NEAR(static_cast<double>(ws.F[static_cast<size_t>(ws.Sektoren() - 1)][5][8]),
                    (690 + (f.spalten == 12 ? 1 : f.spalten)) * 1e-5, 1e-18);
    }
    // No layout, including the shifted 12-column one, may raise a message box.
    EXPECT_TRUE(m.boxen.isEmpty());
}

TEST_F(DateienTest, WindStatisticsFaultsAndSpecialLines) {
    TWindstatistik ws;
    // 37 words: no layout, no error from the reader.
    EXPECT_TRUE(LeseWindstatistik(schreibe("a.wnd", Windstatistik(37)), ws, m));
    // A width of 0 is the only sign that no layout matched, because the reader still returns true.
    // A caller therefore has to check `w` itself.
    EXPECT_EQ(ws.w, 0);
    EXPECT_TRUE(m.boxen.isEmpty());
    // Lower-case "freiland", line 56 missing or not a number: S = 1.
    ASSERT_TRUE(LeseWindstatistik(schreibe("a.wnd", Windstatistik(12, "Stat 10.0 freiland", "")), ws, m));
    EXPECT_TRUE(ws.Freiland);
    EXPECT_DOUBLE_EQ(static_cast<double>(ws.S), 1.0);
    ASSERT_TRUE(LeseWindstatistik(schreibe("a.wnd", Windstatistik(12, "Stat 10.0", "abc")), ws, m));
    EXPECT_DOUBLE_EQ(static_cast<double>(ws.S), 1.0);
    EXPECT_TRUE(m.boxen.isEmpty());

    // The first " 112" is column 2 of the first data line (O = 1, P = 1), so exactly one frequency
    // gets a decimal point.
    std::string dezimal = Windstatistik(12);
    dezimal.replace(dezimal.find(" 112"), 4, " 12.5");
    std::string kurz = Windstatistik(12, "Test 10.0", "");
    kurz.resize(kurz.rfind(" 611"));  // last data lines missing
    const std::pair<const char*, std::string> fehlerhaft[] = {
        {"decimal point in a frequency", dezimal},
        {"height not a number", Windstatistik(12, "Test zehn")},
        {"height zero", Windstatistik(12, "Test 0")},
        {"missing data lines", kurz},
        {"scaling factor zero", Windstatistik(12, "Test 10", "0")},
    };
    // Every malformed file must give false and exactly one box naming the file, whatever the
    // reason. The list is cleared first so that each case is checked on its own.
    for (const auto& [was, text] : fehlerhaft) {
        m.boxen.clear();
        const QString name = schreibe("b.wnd", text);
        EXPECT_FALSE(LeseWindstatistik(name, ws, m)) << was;
        EXPECT_EQ(m.boxen, QStringList({"Windstatistikdatei " + name + " ist fehlerhaft !"})) << was;
    }
    m.zeilen.clear();
    // A missing wind statistics file is reported on the log channel, with a trailing space in the
    // text. A missing parameter file, by contrast, is shown as a box.
    EXPECT_FALSE(LeseWindstatistik(pfad("fehlt.wnd"), ws, m));
    EXPECT_EQ(m.zeilen, QStringList({"Windstatistikdatei " + pfad("fehlt.wnd") + " existiert nicht ! "}));
}

TEST_F(DateienTest, TrafficParameterFile) {
    const std::string klassen = "K 1 a 1 2 3 4 5\nK 2 b 1 2 3 4 5\nK 3 c 1 2 3 4 5\nK 4 d 1 2 3 4 5\nK 5 e 1 2 3 4 5\nK 6 f 1 2 3 4 5\n";
    TVerkehrsParameter p;
    ASSERT_TRUE(LeseParameterdatei(schreibe("p.par", "Titel\n" + klassen + "Kopf\n0.4 0.5 3.0 1.2\n"), p, m));
    EXPECT_DOUBLE_EQ(static_cast<double>(p.a), 0.4);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.du), 0.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.us), 3.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.K), 1.2);
    EXPECT_TRUE(m.zeilen.isEmpty());

    // Line 4 with three words: the parameters come from line 8, result false.
    std::string kaputt = klassen;
    kaputt.replace(kaputt.find("K 3 c 1 2 3 4 5"), 15, "K 3 c");
    p = TVerkehrsParameter{};
    const QString name = schreibe("q.par", "Titel\n" + kaputt + "0.2 0.3 2.0 1.0\n0.9 0.9 9.0 9.0\n");
    EXPECT_FALSE(LeseParameterdatei(name, p, m));
    EXPECT_DOUBLE_EQ(static_cast<double>(p.a), 0.2);
    EXPECT_EQ(m.zeilen, QStringList({"Parameterdatei " + name + " ist fehlerhaft !"}));

    m.zeilen.clear();
    // A negative du is refused. The test expects the "Negative Parameter" text both as a box and
    // as a log line, followed by the general "ist fehlerhaft" log line, in that order.
    const QString negativ = schreibe("n.par", "Titel\n" + klassen + "Kopf\n0.4 -0.5 3.0 1.2\n");
    EXPECT_FALSE(LeseParameterdatei(negativ, p, m));
    EXPECT_EQ(m.boxen.last(), "Negative Parameter in " + negativ);
    EXPECT_EQ(m.zeilen, QStringList({"Negative Parameter in " + negativ, "Parameterdatei " + negativ + " ist fehlerhaft !"}));

    EXPECT_FALSE(LeseParameterdatei(pfad("fehlt.par"), p, m));
    EXPECT_EQ(m.boxen.last(), "Parameterdatei " + pfad("fehlt.par") + " existiert nicht ! ");
}

// The files delivered under data/EIN must stay readable. The frequencies of the example wind
// statistics sum to 1 within 1e-12.
TEST_F(DateienTest, DeliveredFilesRead) {
    TVerkehrsParameter p;
    EXPECT_TRUE(LeseParameterdatei(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/vdi_frei.par"), p, m));
    EXPECT_DOUBLE_EQ(static_cast<double>(p.a), 0.35);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.du), 1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.us), 3.8);
    EXPECT_DOUBLE_EQ(static_cast<double>(p.K), 1.0);
    std::array<long double, kStufen> x{};
    ASSERT_EQ(LeseRechenwerte(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/u_rechen.dat"), x), RechenwerteStatus::Gelesen);
    // The delivered speeds file must hold exactly the built-in standard speeds, so changing either
    // one breaks this check.
    EXPECT_EQ(x, kStandardGeschwindigkeiten);
    TWindstatistik ws;
    ASSERT_TRUE(LeseWindstatistik(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/vdi-bsp.wnd"), ws, m));
    EXPECT_EQ(ws.w, 10);
    EXPECT_TRUE(ws.Freiland);
    long double summe = 0;
    for (const auto& s : ws.F)
        for (const auto& o : s)
            for (long double f : o) summe += f;
    EXPECT_NEAR(static_cast<double>(summe), 1.0, 1e-12);
    EXPECT_TRUE(m.boxen.isEmpty());
}

TEST_F(DateienTest, SpeedsIndexLayerAndRunLog) {
    std::array<long double, kStufen> x = kStandardGeschwindigkeiten;
    // Only the first word of each line is read: leading tabs and trailing words are ignored. The
    // ninth line, "8 c", fills x[8].
    EXPECT_EQ(LeseRechenwerte(schreibe("u.dat", "1.1 a\n1.6\n\t2.1 b\n3\n4\n5\n6\n7\n8 c\n"), x), RechenwerteStatus::Gelesen);
    EXPECT_DOUBLE_EQ(static_cast<double>(x[0]), 1.1);
    EXPECT_DOUBLE_EQ(static_cast<double>(x[8]), 8);
    // A word that is no number gives Fehlerhaft, and so does a zero speed on the ninth line.
    EXPECT_EQ(LeseRechenwerte(schreibe("u.dat", "1\n2\nx\n"), x), RechenwerteStatus::Fehlerhaft);
    EXPECT_EQ(LeseRechenwerte(schreibe("u.dat", "1\n2\n3\n4\n5\n6\n7\n8\n0\n"), x), RechenwerteStatus::Fehlerhaft);
    EXPECT_EQ(LeseRechenwerte(pfad("nix.dat"), x), RechenwerteStatus::Fehlt);
    // x[8] is still the 8 from the successful read. Neither the failed reads nor the missing file
    // wrote into the array.
    EXPECT_DOUBLE_EQ(static_cast<double>(x[8]), 8);  // unchanged by the failures

    // Each line needs two integers: "3 4 5" gives (3, 4) with the third word ignored, and " 7 8"
    // gives (7, 8). "3 x", the empty line and "1.5 2" are skipped, which leaves 2 entries.
    const auto index = LeseIndexdatei(schreibe("i.ind", "3 4 5\n3 x\n\n 7 8\n1.5 2\n"));
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].I, 3);
    EXPECT_EQ(index[0].J, 4);
    EXPECT_EQ(index[1].I, 7);
    // A missing index file gives an empty list, with no status or message to tell it apart from an
    // empty file.
    EXPECT_TRUE(LeseIndexdatei(pfad("keine.ind")).empty());

    std::string substanz;
    std::vector<TKonzZelle> zellen;
    LeseKonzSchicht(schreibe("k.~00", "  NOX  12.3\n   0   0  1.2345E-03\n   1   0 -2.0000E+00 rest\n"), substanz, zellen);
    EXPECT_EQ(substanz, "NOX");
    ASSERT_EQ(zellen.size(), 2u);
    EXPECT_EQ(zellen[0].Konz, 1.2345e-3f);
    EXPECT_EQ(zellen[1].I, 1);
    EXPECT_EQ(zellen[1].Konz, -2.0f);
    // A value that does not read is refused (the table of such lines is in
    // the front end's level-file test).
    EXPECT_THROW(LeseKonzSchicht(schreibe("k.~01", "NOX 1.0\n   0   0  1.0\n   2   0  x\n"), substanz, zellen),
                 LevelZeilenFehler);

    TLaufLog log;
    QString meldung;
    // With Geschwindigkeit present but Anemometerhoehe absent, the status names the missing
    // height. The next line checks the reverse case.
    EXPECT_EQ(LeseLaufLog(schreibe("a.log", "[Anstroemung]\nGeschwindigkeit=3\n"), log, meldung), LaufLogStatus::KeineAnemometerhoehe);
    EXPECT_EQ(LeseLaufLog(schreibe("a.log", "[Anstroemung]\nAnemometerhoehe=10\n"), log, meldung), LaufLogStatus::KeineGeschwindigkeit);
    // CRLF line ends. Stabilitaet, Referenzhoehe and y0 are absent, and the test expects 0, 100
    // and 0 for them. The [Ausgabedatei] keys feed SektorPrefix.
    const QString name = schreibe("b.log",
                                  "[Anstroemung]\r\nAnemometerhoehe=10.00\r\nGeschwindigkeit=3.00\r\nz0ein=\xa7 \xa7 \xa7 \xa7 \r\n"
                                  "[Konfiguration]\r\nx0=3456780.00\r\n[Ausgabedatei]\r\nWinkel0=konz_0\r\nWinkel30=langerprefix\r\nWinkel90=\r\n");
    ASSERT_EQ(LeseLaufLog(name, log, meldung), LaufLogStatus::Ok);
    EXPECT_DOUBLE_EQ(static_cast<double>(log.za), 10);
    EXPECT_DOUBLE_EQ(static_cast<double>(log.Ua), 3);
    EXPECT_EQ(log.Stabilitaet, 0);
    EXPECT_EQ(log.z0ein, 10);
    EXPECT_EQ(log.Href, 100);
    EXPECT_DOUBLE_EQ(static_cast<double>(log.x0), 3456780);
    EXPECT_EQ(log.y0, 0);
    std::string prefix;
    // SektorPrefix looks up "Winkel" plus the angle in [Ausgabedatei] and keeps at most 8
    // characters, so "langerprefix" becomes "langerpr".
    EXPECT_TRUE(SektorPrefix(name, 0, prefix));
    EXPECT_EQ(prefix, "konz_0");
    EXPECT_TRUE(SektorPrefix(name, 30, prefix));
    EXPECT_EQ(prefix, "langerpr");
    // An empty value is no missing key: the empty prefix names a result that does not exist.
    EXPECT_TRUE(SektorPrefix(name, 90, prefix));
    EXPECT_EQ(prefix, "");
    // There is no Winkel60 key, so the result is false. An empty value, as for 90, still gives
    // true.
    EXPECT_FALSE(SektorPrefix(name, 60, prefix));
}

TEST_F(DateienTest, ToolExchangeAndTimeFunctionFiles) {
    // Each of the five values is written right-aligned in 8 characters with two decimals, one per
    // line; for example, -0.5 becomes "   -0.50".
    EXPECT_EQ(VprofEingabe(3, 10, -0.5L, 10, 100), "    3.00\n   10.00\n   -0.50\n   10.00\n  100.00\n");
    // One whole name per line, as Latin-1 text; a name the file cannot carry
    // is refused.
    EXPECT_EQ(CsliceSteuerung("/p/Prüf, ordner/AUS/k_0.ZWK", "/p/Prüf, ordner/~K101010.~in", "/p/Prüf, ordner",
                              "~K101010", -999),
              "/p/Pr\xfc" "f, ordner/AUS/k_0.ZWK\n/p/Pr\xfc" "f, ordner/~K101010.~in\n/p/Pr\xfc" "f, ordner\n~K101010\n-999\n");
    // Besides a character outside Latin-1, a folder name with a trailing blank and a name
    // containing a line break are refused with FileError.
    EXPECT_THROW(CsliceSteuerung("/p/čas/k_0.ZWK", "/p/~K1.~in", "/p", "~K1", 0), FileError);
    EXPECT_THROW(CsliceSteuerung("/p/k_0.ZWK", "/p/~K1.~in", "/p/blank ", "~K1", 0), FileError);
    EXPECT_THROW(CsliceSteuerung("/p/k\n0.ZWK", "/p/~K1.~in", "/p", "~K1", 0), FileError);
    long double u = 0;
    // The answer is read from the sixth line, so five lines give false. With a sixth line, its
    // first number is taken and the words after it are ignored.
    EXPECT_FALSE(LiesVprofAntwort(ToPath(schreibe("v", "1\n2\n3\n4\n5\n")), u));
    EXPECT_TRUE(LiesVprofAntwort(ToPath(schreibe("v", "1\n2\n3\n4\n5\n   5.333  vprof [m/s]\n")), u));
    EXPECT_DOUBLE_EQ(static_cast<double>(u), 5.333);

    TZeitfunktion z;
    z.s[0] = {0.5L, 0.1L};
    z.s[3] = {2.0L, 0.2L};
    z.Ableiten();
    // The timestamp text is inserted as given into the first line. Each slice is written as f and
    // h with four decimals in 8 characters.
    const std::string text = ZeitfunktionText(z, QStringLiteral("01.02.2026 10:00:00"));
    EXPECT_EQ(text.substr(0, text.find('\n')), "Datei erstellt von WinZEPLO am: 01.02.2026 10:00:00");
    EXPECT_NE(text.find("\n  0.5000   0.1000\n"), std::string::npos);
    TZeitfunktion gelesen;
    ASSERT_TRUE(LiesZeitfunktion(ToPath(schreibe("t.egn", text)), gelesen));
    // All five slices must survive writing and reading within 1e-4, the precision of the four
    // written decimals, including those filled in by Ableiten.
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(static_cast<double>(gelesen.s[static_cast<size_t>(k)].f), static_cast<double>(z.s[static_cast<size_t>(k)].f), 1e-4);
        EXPECT_NEAR(static_cast<double>(gelesen.s[static_cast<size_t>(k)].h), static_cast<double>(z.s[static_cast<size_t>(k)].h), 1e-4);
    }
    // Three slice lines only: the load fails and keeps the time function.
    TZeitfunktion bleibt;
    // Header plus three slice lines is too short. The target keeps its prior state, shown by
    // s[0].f still being 1.
    EXPECT_FALSE(LiesZeitfunktion(ToPath(schreibe("t.egb", "Kopf\n 2.0 0.1\n 1.0 0.1\n 1.0 0.1\n")), bleibt));
    EXPECT_EQ(bleibt.s[0].f, 1);
}

// The ini lies in a "config" folder that the test does not create. Unset paths are built from the
// program folder "/prg", with the case of "ein" and "EIN" exactly as checked.
TEST_F(DateienTest, SettingsDefaultsAndRoundTrip) {
    const QString ini = pfad("config/Zephlo.ini");
    TStatEinstellungen e = LeseStatEinstellungen(ini, QStringLiteral("/prg"));
    EXPECT_EQ(e.LOGEdit, QStringLiteral("/prg/ein/stroem.log"));
    EXPECT_EQ(e.OUTEdit, QStringLiteral("/prg/AUS/neu.skw"));
    EXPECT_EQ(e.IndexEdit, QStringLiteral("/prg/EIN/neu.ind"));
    EXPECT_EQ(e.WndEdit, QStringLiteral("/prg/EIN/vdi-bsp.wnd"));
    EXPECT_EQ(e.Edit1, QStringLiteral("3.8"));
    EXPECT_EQ(e.Perzentil, 98);
    EXPECT_EQ(e.xmax, 999);
    EXPECT_TRUE(e.xalle);
    EXPECT_FALSE(LeseRechneInGebaeuden(ini));
    // The default h of slice 5 is 68/168.
    EXPECT_NEAR(static_cast<double>(e.Zeit.s[4].h), 68.0 / 168, 1e-15);

    e.LOGEdit = QStringLiteral("/daten/konz.LOG");
    e.Edit3 = QStringLiteral("12.5");
    e.Zeit.s[1].f = 1.25L;
    e.Level = 3;
    e.xalle = false;
    e.xmin = 2;
    e.Perzentil = 95;
    e.VerkehrserzeuteTurbulenz = true;
    // Slice k is stored under the key number k + 1 with five decimals: s[1].f = 1.25 gives
    // "Konz2=1.25000", and s[4].h = 68/168 gives "Hfkt5=0.40476". RechneInGebaeuden is not written
    // at all.
    SchreibeStatEinstellungen(ini, e);
    const std::string datei = read_file(ToPath(ini));
    EXPECT_NE(datei.find("Konz2=1.25000"), std::string::npos);
    EXPECT_NE(datei.find("Hfkt5=0.40476"), std::string::npos);
    EXPECT_NE(datei.find("VerkehrserzeuteTurbulenz=1"), std::string::npos);
    EXPECT_EQ(datei.find("RechneInGebaeuden"), std::string::npos);
    const TStatEinstellungen z = LeseStatEinstellungen(ini, QStringLiteral("/prg"));
    EXPECT_EQ(z.LOGEdit, e.LOGEdit);
    EXPECT_EQ(z.Edit3, e.Edit3);
    EXPECT_DOUBLE_EQ(static_cast<double>(z.Zeit.s[1].f), 1.25);
    EXPECT_EQ(z.Level, 3);
    EXPECT_FALSE(z.xalle);
    EXPECT_EQ(z.xmin, 2);
    EXPECT_EQ(z.Perzentil, 95);
    // The keys are read from section [stkenndlg]. An unreadable Konz1 or Hfkt2 falls back to its
    // default, 1 or 25/168.
    const QString anders = schreibe("b.ini", "[stkenndlg]\nRechneInGebaeuden=1\nKonz1=abc\nHfkt2=x\n");
    EXPECT_TRUE(LeseRechneInGebaeuden(anders));
    const TStatEinstellungen d = LeseStatEinstellungen(anders, QStringLiteral("/prg"));
    EXPECT_EQ(d.Zeit.s[0].f, 1.0L);
    EXPECT_EQ(d.Zeit.s[1].h, 25.0L / 168.0L);
}

// A number of the run log that does not read or lies outside its range is
// refused with a message naming the log, the line and the text found; a log that exists but cannot be read
// names the reason, as every file the front end cannot read.
TEST_F(DateienTest, RunLogValuesThatAreNoNumbersOrOutOfRangeAndUnreadableLogs) {
    const std::string gut =
        "[Anstroemung]\nAnemometerhoehe=10.00\nGeschwindigkeit=3.00\nStabilitaet=0.50\nz0ein=20.00\nReferenzhoehe=50\n"
        "[Konfiguration]\nx0=1000.00\ny0=2000.00\n[Ausgabedatei]\nWinkel0=konz_0\n";
    // Each key with the range of the parameter it was written from (the
    // reference height: the heights of the inflow profile; the origin: map
    // coordinates), and values outside it.
    const struct {
        const char* section;
        const char* key;
        int line;
        const char* bereich;
        std::vector<std::string> ausserhalb;
    } keys[] = {{"Anstroemung", "Anemometerhoehe", 2, "von 2.00 bis 200.00", {"1.99", "200.01", "1e999"}},
                {"Anstroemung", "Geschwindigkeit", 3, "von 0.10 bis 20.00", {"0.09", "20.01", "1e999", "-3"}},
                {"Anstroemung", "Stabilitaet", 4, "von -10.00 bis 10.00", {"-10.01", "10.01", "-1e999"}},
                {"Anstroemung", "z0ein", 5, "von 1 bis 500", {"0.5", "501", "1e999"}},
                {"Anstroemung", "Referenzhoehe", 6, "von 0.10 bis 2010.00", {"0", "0.09", "2010.01", "1e999"}},
                {"Konfiguration", "x0", 8, "von -1000000000.00 bis 1000000000.00", {"1e999", "-1000000000.01"}},
                {"Konfiguration", "y0", 9, "von -1000000000.00 bis 1000000000.00", {"1e10", "-1e999"}}};
    const QString name = pfad("konz.LOG");
    for (const auto& k : keys) {
        // These wrong values apply to every key: a decimal comma, letters, an empty value, an
        // exponent without digits and a lone minus. The key's own out-of-range values are added to
        // them, including 1e999, which overflows.
        std::vector<std::string> falsch = {"3,00", "abc", "", "1e", "-"};
        falsch.insert(falsch.end(), k.ausserhalb.begin(), k.ausserhalb.end());
        for (const std::string& bad : falsch) {
            SCOPED_TRACE(std::string(k.key) + " = '" + bad + "'");
            std::string text = gut;
            // The value begins just after "key=" and runs to the line end. Only that text is
            // replaced, so every other line stays valid and the message can only concern this key.
            const size_t start = text.find(std::string(k.key) + "=") + std::string(k.key).size() + 1;
            text.replace(start, text.find('\n', start) - start, bad);
            schreibe("konz.LOG", text);
            TLaufLog log;
            QString meldung;
            EXPECT_EQ(LeseLaufLog(name, log, meldung), LaufLogStatus::Fehlerhaft);
            // An empty value is described as "der Wert ist leer" instead of quoting an empty text.
            EXPECT_EQ(meldung, name + ", Zeile " + QString::number(k.line) + ": Zahl " + k.bereich + " für " + k.key +
                                   " in [" + k.section + "] erwartet, " +
                                   (bad.empty() ? QString("der Wert ist leer")
                                                : "gefunden '" + QString::fromStdString(bad) + "'"));
        }
    }
    TLaufLog log;
    QString meldung;
    schreibe("konz.LOG", gut);
    ASSERT_EQ(LeseLaufLog(name, log, meldung), LaufLogStatus::Ok);
    EXPECT_EQ(meldung, QString());
    // 0.5 is exact in binary, so the exact comparison holds.
    EXPECT_EQ(log.Stabilitaet, 0.5L);
    EXPECT_EQ(log.z0ein, 20);
    EXPECT_EQ(log.Href, 50);
    EXPECT_EQ(log.y0, 2000);

    EXPECT_EQ(LeseLaufLog(pfad("keiner.LOG"), log, meldung), LaufLogStatus::Fehlt);
    // A folder of the log's name, and a file whose reading fails (the first
    // page of /proc/self/mem gives an input/output error, for root as well).
    QDir(dir.path()).mkdir("ordner.LOG");
    // A folder of the log's name gives Unlesbar, and the message states that it is a folder.
    EXPECT_EQ(LeseLaufLog(pfad("ordner.LOG"), log, meldung), LaufLogStatus::Unlesbar);
    EXPECT_EQ(meldung, "Die Datei " + pfad("ordner.LOG") + " kann nicht gelesen werden: es ist ein Ordner.");
    meldung.clear();
    EXPECT_EQ(LeseLaufLog("/proc/self/mem", log, meldung), LaufLogStatus::Unlesbar);
    // Only the start of the message is checked, because the reason after the colon is the system's
    // error text.
    EXPECT_TRUE(meldung.startsWith("Die Datei /proc/self/mem kann nicht gelesen werden: ")) << meldung.toStdString();
}

}  // namespace
}  // namespace zephlo::statistik
