// Readers of the graphics window: configuration and geometry files, the
// head and the statistics of a statistics file, wind and concentration
// level files.
#include "common/paths.h"
#include "graphics/graph_view.h"
#include "graphics/result_files.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace zephlo {
namespace {

// Each test gets its own temporary folder and an empty record d. write stores the text under the
// given name in that folder and returns the full path, so the result can go straight to a reader;
// writing a name again gives that file the new text.
class ReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string write(const char* name, const std::string& text) {
        const std::string p = dir.path().toStdString() + "/" + name;
        write_file_atomic(p, text);
        return p;
    }
    // d is shared by every reader call within one test, so a later call works on what an earlier
    // one left in it; a test that needs an untouched record declares its own.
    TGraphDaten d;
};

// The editor's layout, with comment lines in front, per-cell roughness
// classes and sources with comments.
const char* kKonfiguration =
    "! erste Bemerkung\n"
    "  !zweite\n"
    "   3   2   2  90.0    12345.0     5678.0\n"
    "    0.0   10.0   25.0   30.0\n"
    "    0.0    5.0   20.0\n"
    "    0.0    3.0    9.0\n"
    "  0  2  0\n"
    "  1  0  0\n"
    "x\n"
    " 1.00000000000000E+0000\n"
    "  1  2  3\n"
    "  0  4  5\n"
    "SO2        1.00    0.00    0.01\n"
    "pq   1   2   1 1.00000000000000E+0001 Punktquelle. Einheit: [mg/s]\n"
    "lx   3   1   2 2.50000000000000E+0000 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n";

TEST_F(ReaderTest, ConfigurationWithCommentsClassesAndSources) {
    const auto r = LiesKonfiguration(write("k.inp", kKonfiguration), d);
    EXPECT_TRUE(r.fehler.empty()) << r.fehler;
    EXPECT_EQ(d.nx, 3);
    EXPECT_EQ(d.ny, 2);
    EXPECT_EQ(d.nz, 2);
    EXPECT_EQ(d.DrehWinkel, 90.0L);
    EXPECT_EQ(d.XLinie[2], 25.0);
    EXPECT_EQ(d.YLinie[2], 20.0);
    EXPECT_EQ(d.ZLinie[2], 9.0);
    ASSERT_EQ(d.GebaeudeZellen.size(), 2u);  // the northern row comes first
    // From the row "0 2 0" only the middle cell has a level, so it becomes i=1, j=1, level 2. From
    // "1 0 0" only the cell i=0, j=0 is kept; cells with level 0 give no entry.
    EXPECT_EQ(d.GebaeudeZellen[0].i, 1);
    EXPECT_EQ(d.GebaeudeZellen[0].j, 1);
    EXPECT_EQ(d.GebaeudeZellen[0].Hoehenstufe, 2);
    EXPECT_EQ(d.GebaeudeZellen[1].i, 0);
    EXPECT_EQ(d.GebaeudeZellen[1].j, 0);
    EXPECT_EQ(d.Substanz, "SO2");
    ASSERT_EQ(d.QuellZellen.size(), 2u);
    // The type keeps the first three characters of the source line, blank included.
    EXPECT_EQ(d.QuellZellen[0].Typ, "pq ");
    EXPECT_EQ(d.QuellZellen[1].Typ, "lx ");
    // The source's i, j and k are taken as the numbers written on its line: 3, 1 and 2.
    EXPECT_EQ(d.QuellZellen[1].i, 3);
    EXPECT_EQ(d.QuellZellen[1].k, 2);
    EXPECT_EQ(d.QuellZellen[1].q, 2.5);
}

TEST_F(ReaderTest, GeometryOfTheWindToolAndAStatisticsHead) {
    const std::string geometrie =
        "   3   2   4   45.00\n  -10.0    0.0   10.0   20.0\n   -5.0    0.0    5.0\n    0.0    1.0    2.0    3.0    4.0\n"
        "  0  0  0\n  0  3  0\nj\n     0.0     0.0\n";
    auto r = LiesKonfiguration(write("u.~in", geometrie + "ENDE\n"), d);
    EXPECT_TRUE(r.fehler.empty());
    EXPECT_EQ(d.Substanz, "ENDE");
    EXPECT_TRUE(d.QuellZellen.empty());
    EXPECT_EQ(d.GebaeudeZellen.size(), 1u);

    const std::string skw = geometrie + "NOX                     0.00    0.00    0.00\n"
                            "pq   2   1   1  1.0000E+01\n"
                            "ENDE 1     JMW     Perzentil\n"
                            "1 0    12.50000    40.00000      5.00      6.00      7.00      8.00\n"
                            "2 1  -999.00000     0.00000      5.00      6.00      7.00      8.00\n"
                            "0 1     3.00000    -1.00000      5.00      6.00      7.00      8.00\n"
                            "! Erstellt am  : 01.02.2026\n";
    // In the statistics file, each value line holds i, j and then the value columns. LiesKennwerte
    // picks one column by its index, keeps only its positive values and reports their maximum.
    const std::string name = write("s.skw", skw);
    r = LiesKonfiguration(name, d);
    EXPECT_TRUE(r.fehler.empty());
    EXPECT_EQ(d.Substanz, "NOX");
    ASSERT_EQ(d.QuellZellen.size(), 1u);  // the "ENDE" line ends the sources
    double maximum = 0;
    // Column 0 holds 12.5, -999 and 3.0. Two cells remain, and the maximum is 12.5.
    LiesKennwerte(name, 0, d, maximum);
    EXPECT_EQ(d.KennwertLevel, 1);
    EXPECT_EQ(maximum, 12.5);
    ASSERT_EQ(d.WertZellen.size(), 2u);
    EXPECT_EQ(d.WertZellen[1].i, 0);
    EXPECT_EQ(d.WertZellen[1].Wert, 3.0);
    LiesKennwerte(name, 1, d, maximum);
    EXPECT_EQ(maximum, 40.0);
    EXPECT_EQ(d.WertZellen.size(), 1u);  // 0 and -1 are not kept
    // Index 3 is the fourth value after i and j, which is 6.00 on every row.
    LiesKennwerte(name, 3, d, maximum);  // the RW/HW columns of a file without NO2
    EXPECT_EQ(maximum, 6.0);
}

TEST_F(ReaderTest, UnusableFilesGetAClearReasonAndLargeGridsAreNotRead) {
    const struct {
        const char* text;
        const char* fehler;
    } cases[] = {
        {"Dies ist keine Konfiguration\n", "kein lesbares Rechengitter"},
        {"", "kein lesbares Rechengitter"},
        {"   0   2   2\n", "kein lesbares Rechengitter"},
        {"  30   2   2   0.0\n", "höchstens 29 Zellen"},
        {"   2   2  31   0.0\n", "höchstens 29 Zellen"},
        {"   2   2   2   0.0\n 0.0 1.0 2.0\n 0.0 1.0\n", "nicht alle Gitterlinien"},
        {"   2   1   1   0.0\n 0.0 1.0 2.0\n 5.0 5.0\n 0.0 1.0\n", "ohne Ausdehnung"},
        {"   2   2 2000000000   0.0\n", "höchstens 29 Zellen"},
        {"   2   1   1   0.0\n 0.0 2.0 1.0\n 0.0 1.0\n 0.0 1.0\n", "streng aufsteigen"},
        {"   2   1   1   0.0\n 0.0 1.0 2.0\n 0.0 1.0 \n 0.0 1.0\n", ""},
        {"   1   2   1   0.0\n 0.0 1.0\n 0.0 1.0 1.0\n 0.0 1.0\n", "streng aufsteigen"},
        {"   1   1   1   0.0\n -1e308 1e308\n 0.0 1.0\n 0.0 1.0\n", "nicht darstellen"},
        {"   1   1   1   0.0\n 0.0 1e300\n 0.0 1e-300\n 0.0 1.0\n", "nicht darstellen"},
    };
    for (const auto& c : cases) {
        TGraphDaten leer;
        // Every case reads into a fresh record, so the count check below sees only what that case
        // left.
        const auto r = LiesKonfiguration(write("x.dat", c.text), leer);
        // The only case that must succeed has a trailing blank after its y lines.
        if (*c.fehler == '\0') {
            EXPECT_TRUE(r.fehler.empty()) << c.text << " -> " << r.fehler;
            continue;
        }
        EXPECT_NE(r.fehler.find(c.fehler), std::string::npos) << c.text << " -> " << r.fehler;
        // Nothing loops over the counts of a grid that is refused.
        if (r.fehler.find("höchstens") != std::string::npos) { EXPECT_LE(leer.nz, 29) << c.text; }
    }
    // A missing file throws instead of returning a reason.
    EXPECT_THROW(LiesKonfiguration(dir.path().toStdString() + "/fehlt.inp", d), std::exception);
}

TEST_F(ReaderTest, RotationFromLineOneAndLevelBoundariesAsFarAsTheyGo) {
    // A hand-written line 1 without the angle means no rotation; an angle is
    // kept modulo 360.
    const struct {
        const char* zeile1;
        long double winkel;
    } cases[] = {{"   2   1   3", 0}, {"   2   1   3   x", 0}, {"   2   1   3  450.0", 90}, {"   2   1   3  -30.5", -30.5}};
    for (const auto& c : cases) {
        TGraphDaten g;
        // Only two of the four level boundaries: the plan can still be drawn.
        const auto r = LiesKonfiguration(write("w.inp", std::string(c.zeile1) + "\n 0 1 2\n 0 1\n 0 4"), g);
        EXPECT_TRUE(r.fehler.empty()) << c.zeile1 << " -> " << r.fehler;
        EXPECT_EQ(g.DrehWinkel, c.winkel) << c.zeile1;
        EXPECT_EQ(g.nz, 3);
        EXPECT_EQ(g.ZLinie[1], 4.0);
        EXPECT_EQ(g.XLinie[2], 2.0);
    }
    // The ends of the range the model and the editor hold the rotation to,
    // two turns either way, are kept modulo 360; an angle beyond them (up to
    // one beyond any float) is refused, as the model refuses it.
    for (const auto& [zeile1, winkel] : {std::pair{"   2   1   3  720.0", 0.0L}, std::pair{"   2   1   3 -720.0", -0.0L}}) {
        TGraphDaten g;
        EXPECT_TRUE(LiesKonfiguration(write("w.inp", std::string(zeile1) + "\n 0 1 2\n 0 1\n 0 4"), g).fehler.empty());
        // -0.0L compares equal to 0, so this line holds for either sign of zero.
        EXPECT_EQ(g.DrehWinkel, winkel) << zeile1;
    }
    for (const char* winkel : {"1e4000", "720.1", "-1000", "3.4e38"}) {
        TGraphDaten g;
        const auto r = LiesKonfiguration(write("w.inp", std::string("   2   1   3 ") + winkel + "\n 0 1 2\n 0 1\n 0 4"), g);
        EXPECT_NE(r.fehler.find("w.inp: Der Drehwinkel in Zeile 1 liegt nicht zwischen -720 und 720 Grad."),
                  std::string::npos)
            << winkel << " -> " << r.fehler;
    }
}

// Runde rounds halves to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values
// beyond ±2^30, infinity included, are clamped to ±2^30, and NaN gives 0.
TEST(GraphRounding, HalvesToEvenAndSaturates) {
    const struct {
        double x;
        int n;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e300, 1 << 30}, {-1e300, -(1 << 30)},
                 {INFINITY, 1 << 30}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(Runde(c.x), c.n) << c.x;
}

TEST_F(ReaderTest, TruncatedConfigurationKeepsWhatWasRead) {
    // The second building row reads "4" for i=0 and then meets "x". Reading stops there without a
    // reason. Both cells read so far are kept, and the substance stays empty.
    const auto r = LiesKonfiguration(write("t.inp", "   3   2   2   0.0\n 0 1 2 3\n 0 1 2\n 0 1 2\n  0  2  0\n  4  x\n"), d);
    EXPECT_TRUE(r.fehler.empty());
    ASSERT_EQ(d.GebaeudeZellen.size(), 2u);
    EXPECT_EQ(d.GebaeudeZellen[1].Hoehenstufe, 4);
    EXPECT_TRUE(d.Substanz.empty());
}

TEST_F(ReaderTest, WindLevels) {
    double wmin = 0, wmax = 0;
    // Each line holds i, j, u, v and w. wmin and wmax cover w alone: here w takes 0.01, -0.25, 0.3
    // and -9, so the results are -9 and 0.3, although u reaches 3.0.
    LiesWindfeld(write("u.~00", "   0   0     1.00    -2.00   0.0100\n   1   0     3.00     0.50  -0.2500\n"
                                "   2   0     1.50     0.00   0.3000 trailing text\n  \n   3   0 9 9 -9\n\n"),
                 d, wmin, wmax);
    ASSERT_EQ(d.WindZellen.size(), 4u);  // fields past the fifth and blank lines are passed over
    EXPECT_EQ(d.WindZellen[1].u, 3.0);
    EXPECT_EQ(d.WindZellen[1].v, 0.5);
    EXPECT_EQ(d.WindZellen[3].i, 3);
    EXPECT_EQ(wmin, -9);
    EXPECT_EQ(wmax, 0.3);
    // A file without lines empties the cells and leaves the start values 99 and -99, so the
    // minimum lies above the maximum.
    LiesWindfeld(write("u.~01", ""), d, wmin, wmax);
    EXPECT_TRUE(d.WindZellen.empty());
    EXPECT_EQ(wmin, 99);
    EXPECT_EQ(wmax, -99);
    EXPECT_THROW(LiesWindfeld(dir.path().toStdString() + "/u.~02", d, wmin, wmax), std::exception);
}

// A level-file line that does not hold its fields is refused with the file
// and the line, and nothing of the level is kept; values too wide for their
// columns that run together are the case the converters once wrote.
TEST_F(ReaderTest, LevelLinesThatDoNotHoldTheirFieldsAreRefused) {
    const std::string gut = "   0   0     1.00    -2.00   0.0100\n";
    const struct {
        bool wind;
        std::string text;
        const char* meldung;
    } cases[] = {
        {true, gut + "  16  18   -14.10    35.98-102.3662\n", "Zeile 2: Zahl für v erwartet, gefunden '35.98-102.3662'"},
        {true, gut + "   1   2    -0.59-100.0000\n", "Zeile 2: Zahl für u erwartet, gefunden '-0.59-100.0000'"},
        {true, gut + "   1   2     3.00 -1000.00-1000.0000\n", "Zeile 2: Zahl für v erwartet, gefunden '-1000.00-1000.0000'"},
        {true, gut + "   1   2     3.00     0.50\n", "Zeile 2: Zahl für w erwartet, Zeilenende gefunden"},
        {true, gut + "   x\n   3   0  9 9 9\n", "Zeile 2: ganze Zahl für i erwartet, gefunden 'x'"},
        {true, gut + "\n   3\n   0  9 9 9\n", "Zeile 3: ganze Zahl für j erwartet, Zeilenende gefunden"},
        {true, gut + "   1   2     3.00     0.50   nan\n", "Zeile 2: Zahl für w erwartet, gefunden 'nan'"},
        {false, "NOX  1.0\n   0  12-1.2900E+12\n", "Zeile 2: ganze Zahl für j erwartet, gefunden '12-1.2900E+12'"},
        {false, "NOX  1.0\n   0   1  1.0E+00\n  12  13\n", "Zeile 3: Zahl für die Konzentration erwartet, Zeilenende gefunden"},
        {false, "NOX  1.0\n   0   1  1.0E+00\n  12  13  2.5E+00-1.0E+00\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5E+00-1.0E+00'"},
    };
    for (const auto& c : cases) {
        const std::string name = write(c.wind ? "u.~00" : "k.~00", c.text);
        TGraphDaten g;
        double a = 0, b = 0;
        try {
            if (c.wind) LiesWindfeld(name, g, a, b);
            else LiesKonzentration(name, g, a);
            ADD_FAILURE() << c.text << " was read";
        } catch (const std::exception& e) {
            // The message must match exactly: the file's path, ", " and then the line and field.
            EXPECT_EQ(std::string(e.what()), name + ", " + c.meldung) << c.text;
        }
        // A refused file leaves no cells and keeps the start value: 99 for the wind minimum, -99
        // for the concentration maximum.
        EXPECT_TRUE(g.WindZellen.empty() && g.WertZellen.empty()) << c.text;
        EXPECT_EQ(a, c.wind ? 99 : -99) << c.text;
    }
}

TEST_F(ReaderTest, ConcentrationLevelsKeepOnlyPositiveValues) {
    double maximum = 0;
    // The values 0, 25, -999 and 0.001 are read; only 25 and 0.001 are kept, so there are two
    // cells, the second at i=3, and the maximum is 25.
    LiesKonzentration(write("k.~00", "NOX                   1.2345E+02\n   0   0  0.0000E+00\n   1   0  2.5000E+01\n"
                                     "   2   0 -9.9900E+02\n   3   0  1.0000E-03\n"),
                      d, maximum);
    EXPECT_EQ(d.Substanz, "NOX");
    EXPECT_EQ(maximum, 25.0);  // the maximum of the header line is not used
    ASSERT_EQ(d.WertZellen.size(), 2u);
    EXPECT_EQ(d.WertZellen[1].i, 3);
    // When no value is positive, no cell remains and the maximum stays at -99.
    LiesKonzentration(write("k.~01", "NOX  0.0\n   0   0 -9.9900E+02\n   1   0 -1.0000E+02\n"), d, maximum);
    EXPECT_TRUE(d.WertZellen.empty());
    EXPECT_EQ(maximum, -99);
}

// The level number is appended after ".~" with two digits.
TEST(ResultFiles, LevelNamesAndNormalisation) {
    EXPECT_EQ(LevelDateiName("~U101500", 0), "~U101500.~00");
    EXPECT_EQ(LevelDateiName("~U101500", 9), "~U101500.~09");
    EXPECT_EQ(LevelDateiName("~U101500", 12), "~U101500.~12");
    TGraphDaten d;
    d.nx = 2;
    d.ny = 1;
    d.XLinie[0] = -10;
    d.XLinie[1] = 0;
    d.XLinie[2] = 50;
    d.YLinie[0] = 20;
    d.YLinie[1] = 80;
    // Both extents are 60 (-10..50 and 20..80), and Massstab comes out as 5 (300/60). The origin
    // is set to the lower corner (-10, 20), and each line becomes (value - origin) * 5. For
    // example, x=50 gives (50+10)*5 = 300.
    NormiereKoordinaten(d);
    EXPECT_EQ(d.Massstab, 5.0);
    EXPECT_EQ(d.XUrsprung, -10);
    EXPECT_EQ(d.YUrsprung, 20);
    EXPECT_EQ(d.XLinie[2], 300.0);
    EXPECT_EQ(d.YLinie[0], 0.0);
    EXPECT_EQ(d.YLinie[1], 300.0);
}

}  // namespace
}  // namespace zephlo
