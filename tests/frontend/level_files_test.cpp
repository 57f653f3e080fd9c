// The converters' level files as the graphics window and the statistics read
// them: one table of lines, each read through both, which must agree on
// every line (taken with the same cells, or refused for the same reason).
#include "common/paths.h"
#include "graphics/result_files.h"
#include "shell/level_datei.h"
#include "statistics/stat_dateien.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephlo {
namespace {

const std::string kKopf = "NOX                   1.2345E+02\n";
const std::string kErste = "   0   0  1.0000E+00\n";

// One case of the table, read by both readers.
struct Fall {
    const char* was;
    std::string text;   // the whole file
    // The reason alone, without the file's name: the graphics' message puts the name and ", " in
    // front of it, and the statistics' grund() gives it bare.
    std::string grund;  // why it is refused; empty: it is read
    // Checked only when grund is empty: 2 is the first cell plus the line under test.
    size_t zellen = 0;  // cells read when it is read
};

// Expected reasons write control bytes as \x followed by two hex digits. A tab between i and j is
// refused as '1\x090', so only blanks separate fields, and a CR is taken as a line end only right
// before the LF.
std::vector<Fall> Faelle() {
    const std::string k = kKopf + kErste;  // a good head and first cell; the line under test follows
    // "Fortran forms" must read as 1, 0 and 25: a leading sign and a D exponent are accepted
    // (.25D2 is 0.25 × 10² = 25), which the check on 25.0f below relies on.
    return {
        {"as written", k + "   1   0  2.5000E+01\n", "", 2},
        {"CR LF line ends", "NOX  1.0\r\n" + std::string("   0   0  1.0000E+00\r\n   1   0  2.5000E+01\r\n"), "", 2},
        {"a further field", k + "   1   0  2.5000E+01 rest\n", "", 2},
        {"blanks only and an empty line", k + "   \n\n   1   0  2.5000E+01\n", "", 2},
        {"Fortran forms", k + "  +1  -0  .25D2\n", "", 2},
        {"tab between i and j", k + "   1\t0  2.5000E+01\n", "Zeile 3: ganze Zahl für i erwartet, gefunden '1\\x090'"},
        {"tab in front", k + "\t1   0  2.5000E+01\n", "Zeile 3: ganze Zahl für i erwartet, gefunden '\\x091'"},
        {"tab between j and the value", k + "   1   0\t2.5000E+01\n",
         "Zeile 3: ganze Zahl für j erwartet, gefunden '0\\x092.5000E+01'"},
        {"tab after the value", k + "   1   0  2.5000E+01\t\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5000E+01\\x09'"},
        {"CR within the line", k + "   1   0  2.5000E+01\r   2   0  1.0000E+00\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5000E+01\\x0d'"},
        {"two CR before LF", k + "   1   0  2.5000E+01\r\r\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5000E+01\\x0d'"},
        {"control byte in the value", k + "   1   0  2.5\x01" "000E+01\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5\\x01000E+01'"},
        {"NUL in a field that is not used", k + "   1   0  2.5000E+01 x" + std::string(1, '\0') + "\n",
         "Zeile 3: Text ohne Steuerzeichen erwartet, gefunden 'x\\x00'"},
        {"DEL in a field that is not used", k + "   1   0  2.5000E+01 \x7f\n",
         "Zeile 3: Text ohne Steuerzeichen erwartet, gefunden '\\x7f'"},
        {"value missing", k + "   1   0\n", "Zeile 3: Zahl für die Konzentration erwartet, Zeilenende gefunden"},
        {"j missing", k + "   1\n", "Zeile 3: ganze Zahl für j erwartet, Zeilenende gefunden"},
        {"value across the line end", k + "   1   0\n  2.5000E+01\n",
         "Zeile 3: Zahl für die Konzentration erwartet, Zeilenende gefunden"},
        {"value not a number", k + "   1   0  x\n", "Zeile 3: Zahl für die Konzentration erwartet, gefunden 'x'"},
        {"values run together", k + "   1   0  2.5000E+01-1.0000E+00\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2.5000E+01-1.0000E+00'"},
        {"decimal comma", k + "   1   0  2,5\n", "Zeile 3: Zahl für die Konzentration erwartet, gefunden '2,5'"},
        {"nan", k + "   1   0  nan\n", "Zeile 3: Zahl für die Konzentration erwartet, gefunden 'nan'"},
        {"beyond single precision", k + "   1   0  1.0000E+39\n",
         "Zeile 3: Zahl für die Konzentration erwartet, gefunden '1.0000E+39'"},
        {"i not an integer", k + "   1.0   0  2.5000E+01\n", "Zeile 3: ganze Zahl für i erwartet, gefunden '1.0'"},
        {"i in hexadecimal", k + "  $1   0  2.5000E+01\n", "Zeile 3: ganze Zahl für i erwartet, gefunden '$1'"},
        {"i beyond 32 bits", k + "   2147483648   0  2.5000E+01\n",
         "Zeile 3: ganze Zahl für i erwartet, gefunden '2147483648'"},
        {"last line without its end", k + "   1   0  2.5000E+01", "Zeile 3: Zeilenende erwartet, Dateiende gefunden"},
        {"tab in the head", "NOX\t1.0\n" + kErste, "Zeile 1: Stoffname erwartet, gefunden 'NOX\\x091.0'"},
        {"empty head", "\n" + kErste, "Zeile 1: Stoffname erwartet, Zeilenende gefunden"},
        {"empty file", "", "Zeile 1: Stoffname erwartet, Dateiende gefunden"},
    };
}

TEST(LevelFiles, GraphicsAndStatisticsGiveEveryLineTheSameVerdict) {
    QTemporaryDir dir;
    int n = 0;
    for (const Fall& f : Faelle()) {
        // Each case gets its own file (k1.~00, k2.~00, ...), so a leftover from an earlier case is
        // never read.
        const std::string name = dir.path().toStdString() + "/k" + std::to_string(++n) + ".~00";
        write_file_atomic(name, f.text);

        TGraphDaten g;
        // Starts at 0, so the -99 expected after a refusal can only come from the graphics reader
        // itself.
        double maximum = 0;
        std::string grafik;  // what() of the graphics' refusal
        try {
            LiesKonzentration(name, g, maximum);
        } catch (const FileError& e) {
            grafik = e.what();
        }
        std::string substanz;
        std::vector<statistik::TKonzZelle> zellen;
        std::string statistik;  // the reason of the statistics' refusal
        try {
            statistik::LeseKonzSchicht(QString::fromStdString(name), substanz, zellen);
        } catch (const LevelZeilenFehler& e) {
            statistik = e.grund();
            EXPECT_EQ(std::string(e.what()), name + ", " + e.grund()) << f.was;
        }

        if (f.grund.empty()) {
            EXPECT_EQ(grafik, "") << f.was;
            EXPECT_EQ(statistik, "") << f.was;
            EXPECT_EQ(g.Substanz, "NOX") << f.was;
            EXPECT_EQ(substanz, "NOX") << f.was;
            // Asserted, so that the indexing below stays within both vectors.
            ASSERT_EQ(g.WertZellen.size(), f.zellen) << f.was;
            ASSERT_EQ(zellen.size(), f.zellen) << f.was;
            for (size_t z = 0; z < f.zellen; ++z) {
                EXPECT_EQ(g.WertZellen[z].i, zellen[z].I) << f.was;
                EXPECT_EQ(g.WertZellen[z].j, zellen[z].J) << f.was;
                // The graphics' value is cast to float and must equal the statistics' value
                // exactly, so both readers must round the text the same way.
                EXPECT_EQ(static_cast<float>(g.WertZellen[z].Wert), zellen[z].Konz) << f.was;
            }
            // Every case that is read ends with the value 25, whatever its spelling.
            EXPECT_EQ(zellen.back().Konz, 25.0f) << f.was;
        } else {
            EXPECT_EQ(grafik, name + ", " + f.grund) << f.was;
            EXPECT_EQ(statistik, f.grund) << f.was;
            EXPECT_TRUE(g.WertZellen.empty()) << f.was;  // nothing of a refused level is shown
            // A refused level leaves the maximum at -99 even though no cell was read.
            EXPECT_EQ(maximum, -99) << f.was;
        }
    }
}

// The wind files of wslice32 (no head, three values) follow the same rule.
TEST(LevelFiles, WindLinesFollowTheSameRule) {
    QTemporaryDir dir;
    const std::string name = dir.path().toStdString() + "/u.~00";
    write_file_atomic(name, "   0   0     1.00    -2.00   0.0100\r\n   1   0     3.00     0.50  -0.2500\r\n");
    TGraphDaten g;
    double wmin = 0, wmax = 0;
    LiesWindfeld(name, g, wmin, wmax);
    ASSERT_EQ(g.WindZellen.size(), 2u);
    // -0.25 is the smaller of the third values (0.0100 and -0.2500), not the -2.00 found among u
    // and v.
    EXPECT_EQ(wmin, -0.25);
    // The same name is written again with a tab between u and v.
    write_file_atomic(name, "   0   0     1.00\t-2.00   0.0100\n");
    try {
        // The same g is passed again while it still holds the two cells of the first read.
        LiesWindfeld(name, g, wmin, wmax);
        ADD_FAILURE() << "a tab was taken as a separator";
    } catch (const LevelZeilenFehler& e) {
        EXPECT_EQ(e.grund(), "Zeile 1: Zahl für u erwartet, gefunden '1.00\\x09-2.00'");
    }
    // The refused read leaves no cells behind, not even those of the earlier read.
    EXPECT_TRUE(g.WindZellen.empty());
}

}  // namespace
}  // namespace zephlo
