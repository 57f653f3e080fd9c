// The configuration editor without a window: coordinates, the configuration
// and reference files, grid operations, border rows and cell editing.
#include "common/errors.h"
#include "common/paths.h"
#include "editor/konf_data.h"
#include "editor_fixtures.h"
#include "editor/konf_edit.h"
#include "editor/konf_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "model/routines.h"
#include "model/state.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

namespace zephlo {
namespace {

// Whether the model reads `text` as the configuration of a flow or a
// dispersion run, written as file e.inp in dir.
bool ModelReads(const std::filesystem::path& dir, const std::string& text, bool flow) {
    // Each call writes the same file name in dir, so one temporary directory serves every case of
    // a test, and each text replaces the one before it.
    const std::filesystem::path file = dir / "e.inp";
    write_file_atomic(file.string(), text);
    ModelState m;
    m.run.flow = flow;
    m.run.files.configuration = file.string();
    // Only FileError counts as a refusal; any other exception leaves this function and fails the
    // calling test.
    try {
        read_configuration(m);
    } catch (const FileError&) {
        return false;
    }
    return true;
}


// Paint-box point of a view position (display units before zooming).
Vec2 Box(const KonfDaten& k, Vec2 view) { return {view.x * k.Zoom, view.y * k.Zoom}; }

// After ResetGeoref with the reference at (1000, 2000), a point 250 m east maps to pixel x 500 and
// one 250 m south maps to pixel y 500. That is two pixels per metre, with pixel y growing
// southward. PixelToWorld inverts this: (500, 500) gives (1250, 1750).
TEST(EditorCoordinates, DefaultGeoreferenceAndExtents) {
    KonfDaten k;
    k.RefX = 1000;
    k.RefY = 2000;
    k.ResetGeoref();
    Vec2 p = k.WorldToPixel({1250, 2000});
    EXPECT_NEAR(p.x, 500, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    p = k.WorldToPixel({1000, 1750});
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 500, 1e-9);
    const Vec2 m = k.PixelToWorld({500, 500});
    EXPECT_NEAR(m.x, 1250, 1e-9);
    EXPECT_NEAR(m.y, 1750, 1e-9);

    // A 300 m by 300 m domain is drawn 600 display units on each side, two per metre. The display
    // y range runs from -600 up to 0. Zoom 0.5 scales view positions to paint-box points, as Box
    // does. The view origin lies 600 units below the north-west corner at (10, 10).
    KonfDaten d = Domain(10, 10, 10, 300, 300, 100);
    EXPECT_NEAR(d.AnzeigeLaengeX, 600, 1e-9);
    EXPECT_NEAR(d.AnzeigeLaengeY, 600, 1e-9);
    EXPECT_NEAR(d.AnzeigeMinX, 0, 1e-9);
    EXPECT_NEAR(d.AnzeigeMaxX, 600, 1e-9);
    EXPECT_NEAR(d.AnzeigeMinY, -600, 1e-9);
    EXPECT_NEAR(d.AnzeigeMaxY, 0, 1e-9);
    EXPECT_NEAR(d.AnsichtUrsprung.x, 10, 1e-9);
    EXPECT_NEAR(d.AnsichtUrsprung.y, 610, 1e-9);
    EXPECT_NEAR(d.NordWest.x, 10, 1e-9);
    EXPECT_NEAR(d.NordWest.y, 10, 1e-9);
    EXPECT_NEAR(d.Zoom, 0.5, 1e-12);
}

// The right angles and 37 degrees all take the same path through GridToDisplay and GridToModel.
// Every grid line must come back to its metre value within 1e-9.
TEST(EditorCoordinates, GridRoundTripForEveryQuadrant) {
    for (Real alpha : {0.0L, 90.0L, 180.0L, 270.0L, 37.0L}) {
        KonfDaten k = Domain(4, 3, 3, 40, 30, 20, alpha);
        const Real x[] = {0, 7, 19, 33, 40}, y[] = {0, 4, 11, 30};
        for (int i = 0; i <= 4; ++i) k.XLinien[i].Modell = x[i];
        for (int j = 0; j <= 3; ++j) k.YLinien[j].Modell = y[j];
        k.GridToDisplay();
        // The north edge is display entry 0 and belongs to the northernmost metre line.
        EXPECT_NEAR(k.YLinien[0].Anzeige, 0, 1e-9) << alpha;
        EXPECT_NEAR(k.YLinien[1].Anzeige, (30 - 11) * k.AnzeigeLaengeY / 30, 1e-9) << alpha;
        k.GridToModel();
        for (int i = 0; i <= 4; ++i) EXPECT_NEAR(k.XLinien[i].Modell, x[i], 1e-9) << alpha;
        for (int j = 0; j <= 3; ++j) EXPECT_NEAR(k.YLinien[j].Modell, y[j], 1e-9) << alpha;
    }
}

// A zero-length line with both ends at (3, 3) yields 0, not the distance to the point (7, 9).
TEST(EditorCoordinates, PointLineDistanceAndCellOrder) {
    EXPECT_EQ(PointLineDistance(0, 0, 0, 10, 0, 5), 0);
    EXPECT_EQ(PointLineDistance(3, 3, 3, 3, 7, 9), 0);
    EXPECT_NEAR(PointLineDistance(0, 0, 0, 10, 2, 5), 2, 1e-12);  // east of a north-south line
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    // Zelle counts rows from the south while Zellen holds the north row first. So Zelle(1, 1) is
    // the first cell of the last row, and Zelle(5, 5) is the last cell of the first row.
    EXPECT_EQ(&k.Zelle(1, 1), &k.Zellen.back().front());
    EXPECT_EQ(&k.Zelle(5, 5), &k.Zellen.front().back());
}

// ---- configuration file ----

const std::string kSmall =
    "   5   5   3  90.0    35000.0   420000.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0    2.0    5.0   10.0\n"
    "  0  0  0  0  0\n"
    "  0  0  2  0  0\n"
    "  0  3  3  0  0\n"
    "  0  0  0  0  0\n"
    "  0  0  0  0  0\n"
    "j\n"
    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
    "NOx 1.00000000000000E+0000 5.00000000000000E-0003 1.50000000000000E-0003\n"
    "pq   3   3   1 1.50000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
    "fq   6   3   1 5.00000000000000E-0004 Fl\xe4" "chenquelle. Einheit: [mg/(m\xb2s)]\n"
    "lx   2   2   2 3.00000000000000E-0002 \n";

// kSmall holds a source in column 6 of a 5-column grid, which the reader drops, so the written
// text lacks the fq line.
TEST(EditorFile, ReadsTheEditorsLayoutAndWritesItBack) {
    KonfDaten k;
    ReadKonfText("EIN/small.inp", kSmall, k);
    EXPECT_EQ(k.nx, 5);
    EXPECT_EQ(k.nz, 3);
    EXPECT_EQ(k.Drehung, 90);  // degrees as read
    EXPECT_EQ(k.RefX, 35000);
    // Building rows are listed north first. The value 2 in the second row, column 3, is therefore
    // Zelle(3, 4) of 5 rows. The 3 in the third row, column 2, is Zelle(2, 3).
    EXPECT_EQ(k.Zelle(3, 4).Level, 2);
    EXPECT_EQ(k.Zelle(2, 3).Level, 3);
    EXPECT_EQ(k.RauhigkeitsModus, 'j');
    EXPECT_EQ(k.z0Boden, 10);
    EXPECT_EQ(k.Stoff, "NOx");
    ASSERT_EQ(k.Quellen.size(), 2u);  // the source in column 6 lies outside the grid
    EXPECT_EQ(k.Quellen[0].Kommentar, "Punktquelle. Einheit: [mg/s]");
    EXPECT_EQ(k.Quellen[1].Kommentar, "");
    EXPECT_EQ(k.Quellen[1].Typ, "lx");

    // The rotation is held in degrees as read and converted with GradZuDrehung before writing, as
    // the window does. Only then does the written text match the 90.0 that was read.
    k.Drehung = KonfDaten::GradZuDrehung(k.Drehung);
    std::string expected = kSmall;
    // Erasing from "fq" up to "lx" removes exactly the dropped source's line from the expected
    // text.
    expected.erase(expected.find("fq"), expected.find("lx") - expected.find("fq"));
    EXPECT_EQ(KonfText(k), expected);
    // Reading and writing again changes nothing.
    KonfDaten again;
    // A second read and write of the editor's own output must reproduce it byte for byte.
    ReadKonfText("x", KonfText(k), again);
    again.Drehung = KonfDaten::GradZuDrehung(again.Drehung);
    EXPECT_EQ(KonfText(again), expected);
}

TEST(EditorFile, FlowOnlyFileClassesAndLineEnds) {
    // Cutting kSmall before "NOx" leaves a file that ends after the roughness lines. The reader
    // then reports the substance as ENDE and finds no sources.
    std::string text = kSmall.substr(0, kSmall.find("NOx"));
    KonfDaten k;
    ReadKonfText("a", text, k);
    EXPECT_EQ(k.Stoff, "ENDE");
    EXPECT_TRUE(k.Quellen.empty());

    // Per-cell roughness classes, CR LF line ends.
    std::string classes = kSmall.substr(0, kSmall.find("j\n")) + "n\n 5.00000000000000E+0000\n";
    for (int r = 0; r < 5; ++r) classes += "  1  2  3  4  0\n";
    std::string crlf;
    // Each LF becomes CR LF, so the reader must strip the CR before parsing the fields.
    for (char c : classes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    KonfDaten c;
    ReadKonfText("b", crlf, c);
    EXPECT_EQ(c.RauhigkeitsModus, 'n');
    EXPECT_EQ(c.z0Wand, 5);
    // Every class row is "1 2 3 4 0", so column 4 of the south row holds class 4.
    EXPECT_EQ(c.Zelle(4, 1).Klasse, 4);
    c.Drehung = KonfDaten::GradZuDrehung(c.Drehung);
    // The writer uses LF line ends. For a flow-only file it appends an ENDE line with three zero
    // values.
    EXPECT_EQ(KonfText(c), classes + "ENDE 0.00000000000000E+0000 0.00000000000000E+0000 0.00000000000000E+0000\n");
}

// Each case replaces the first occurrence of from with to in kSmall. The error must name the file
// and contain the expected text, which in most cases is just the line number.
TEST(EditorFile, BadFilesAreRefusedWithFileAndLine) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;
    } cases[] = {
        {"too many cells", "   5   5   3", "  30   5   3", "Zeile 1"},
        {"no rotation", "  90.0    35000.0   420000.0", "", "Zeile 1"},
        {"grid line no number", "   30.0   40.0   50.0\n    0.0", "   30.0   4x.0   50.0\n    0.0", "Zeile 2"},
        {"descending grid", "    0.0    2.0    5.0   10.0", "    0.0    6.0    5.0   10.0", "Zeile 4"},
        {"level above nz", "  0  3  3  0  0", "  0  3  4  0  0", "Zeile 7"},
        {"bad source cell", "pq   3   3   1", "pq   3   x   1", "Zeile 13"},
        {"bad strength", "1.50000000000000E+0002", "1,5", "Zeile 13"},
        {"endless strength", "1.50000000000000E+0002", "inf", "Zeile 13"},
        // Values no real domain reaches, and what the file cannot hold.
        {"huge reference", "    35000.0", " 1e22", "Zeile 1"},
        {"endless angle", "  90.0    35000.0", "  1e400    35000.0", "Zeile 1"},
        {"huge angle", "  90.0    35000.0", "  1e7    35000.0", "Zeile 1"},
        {"huge grid line", "   40.0   50.0\n    0.0   10.0", "   40.0   1e300\n    0.0   10.0", "Zeile 2"},
        {"narrow cell", "    0.0    2.0    5.0   10.0", "    0.0    2.0    2.05   10.0", "Zeile 4"},
        // The values found shown as written, the editor's own spacing named as such.
        {"grid line 1 mm from the one before", "    0.0    2.0    5.0   10.0", "    0.0    0.001    5.0   10.0",
         "Zeile 4: Gitterhöhe mindestens 0.1 m größer als die vorige ('0.0'; der Editor schreibt Gitterlinien mit "
         "einer Nachkommastelle) erwartet, gefunden '0.001'"},
        {"grid line just beyond the bound", "   40.0   50.0\n    0.0   10.0", "   40.0   1000000.04\n    0.0   10.0",
         "Zeile 2: x-Gitterlinie von -1000000 bis 1000000 m erwartet, gefunden '1000000.04'"},
        // The model reads single precision: what lies beyond it is refused.
        {"control byte in the substance name", "NOx 1.00000000000000E+0000", "N\vOx 1.00000000000000E+0000",
         "Zeile 12: Stoffname ohne Steuerzeichen erwartet, gefunden 'N\\x0bOx'"},
        {"endless substance value", "NOx 1.00000000000000E+0000", "NOx 1e400", "Zeile 12: endlicher Stoffwert"},
        {"substance value beyond the model", "5.00000000000000E-0003", "-1e39", "Zeile 12: endlicher Stoffwert"},
        {"roughness beyond the model", " 1.00000000000000E+0001 ", " 1e39 ", "Zeile 11: Bodenrauhigkeit von 0 bis"},
        {"negative roughness", " 1.00000000000000E+0000\n", " -0.5\n", "Zeile 11: Wandrauhigkeit von 0 bis"},
        {"roughness just below 0", " 1.00000000000000E+0000\n", " -0.001\n",
         "Zeile 11: Wandrauhigkeit von 0 bis 3.4E+38 cm erwartet, gefunden '-0.001'"},
        {"roughness just beyond the model", " 1.00000000000000E+0001 ", " 3.40282357e38 ",
         "Zeile 11: Bodenrauhigkeit von 0 bis 3.4E+38 cm erwartet, gefunden '3.40282357e38'"},
        {"strength beyond the model", "1.50000000000000E+0002", "1e39", "Zeile 13"},
        // Settling and deposition velocities beyond 0..10 m/s, negative strengths.
        {"settling of 1e30", "5.00000000000000E-0003", "1e30",
         "Zeile 12: Sinkgeschwindigkeit von 0 bis 10 m/s erwartet, gefunden '1e30'"},
        {"settling of 1e6", "5.00000000000000E-0003", "1e6", "Zeile 12: Sinkgeschwindigkeit von 0 bis 10 m/s"},
        {"negative settling", "5.00000000000000E-0003", "-0.01", "Zeile 12: Sinkgeschwindigkeit von 0 bis 10 m/s"},
        {"deposition of 100", "1.50000000000000E-0003", "100.00",
         "Zeile 12: Depositionsgeschwindigkeit von 0 bis 10 m/s erwartet, gefunden '100.00'"},
        {"negative deposition", "1.50000000000000E-0003", "-0.5", "Zeile 12: Depositionsgeschwindigkeit"},
        {"negative strength", "1.50000000000000E+0002", "-150",
         "Zeile 13: Quellstärke von 0 bis 1e+12 erwartet, gefunden '-150'"},
        {"strength beyond its bound", "1.50000000000000E+0002", "1.1E+12",
         "Zeile 13: Quellstärke von 0 bis 1e+12 erwartet, gefunden '1.1E+12'"},
        {"negative area strength", "5.00000000000000E-0004", "-5E-4", "Zeile 14: Quellstärke von 0 bis"},
    };
    for (const Case& c : cases) {
        std::string text = kSmall;
        const size_t at = text.find(c.from);
        // If from no longer occurs in kSmall, the case would silently test the unchanged file, so
        // it must stop here.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        KonfDaten k;
        try {
            // Reaching the next line means the corrupted text was read without complaint.
            ReadKonfText("EIN/bad.inp", text, k);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("EIN/bad.inp"), std::string::npos) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    KonfDaten k;
    try {
        // The text is cut before the third building row. The reader must report the end of the
        // file (Dateiende) rather than accept a partial grid.
        ReadKonfText("EIN/cut.inp", kSmall.substr(0, kSmall.find("  0  3  3")), k);
        ADD_FAILURE() << "a file that ends in the building rows was accepted";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos) << e.what();
    }
}

// Every configuration the editor writes reads back, in the editor and in the
// model, to the same values: fields that fill their width (an angle of -100
// or 1000, an east edge at 10010 m, a substance value of 10000 and more) and
// small values of the substance line included.
TEST(EditorFile, ExtremeValuesReadBackAlikeInTheEditorAndTheModel) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/zephlo-editor-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // -720 and 720 are the ends of the accepted rotation range. 359.9 checks that a fractional
    // angle survives the one-decimal field.
    for (Real alpha : {-720.0L, 720.0L, 359.9L}) {  // the ends of the range and a fraction
        KonfDaten k = Domain(3, 3, 3, 30, 30, 30, alpha);
        // 10010 m and 99999.9 m fill the widths of the grid-line fields, and 0.1 m steps are the
        // smallest the one-decimal form keeps apart.
        const Real xs[] = {0, 0.1, 5000, 10010}, ys[] = {0, 0.1, 0.2, 0.3}, zs[] = {0, 0.1, 1000, 99999.9L};
        for (int i = 0; i <= 3; ++i) {
            k.XLinien[i].Modell = xs[i];
            k.YLinien[i].Modell = ys[i];
            k.ZLinien[i].Modell = zs[i];
        }
        // A reference of almost -1e9 m fills the reference field, and 5432100 is a large positive
        // value.
        k.RefX = -999999999.9L;
        k.RefY = 5432100;
        k.Zelle(2, 2).Level = 3;
        k.z0Boden = 2.5L;
        k.z0Wand = 0.001L;
        k.Stoff = "NO2";
        k.StoffWerte = {12345.678L, 0.005L, 0.0015L};
        // A strength of 123456789.125 and one of 1e-20 test that the exponent format keeps every
        // digit and very small magnitudes. The empty comment and "x" test short comments.
        k.Quellen = {{"pq", 1, 1, 1, 123456789.125L, "Punktquelle. Einheit: [mg/s]"},
                     {"fq", 3, 3, 3, 1e-20L, ""},
                     {"lx", 2, 3, 1, 10000, "x"}};
        const std::string text = KonfText(k);
        // CheckKonfWritable must accept everything in this loop, because these values are within
        // range.
        ASSERT_NO_THROW(CheckKonfWritable("e.inp", k)) << text;

        KonfDaten e;
        ReadKonfText("e.inp", text, e);
        // The degrees as read are kept because the model's rotation is compared against them, not
        // against the converted Drehung.
        const Real grad = e.Drehung;  // as read
        e.Drehung = KonfDaten::GradZuDrehung(grad);
        EXPECT_EQ(KonfText(e), text) << alpha;  // nothing moves on a second save

        const fs::path file = dir / "e.inp";
        write_file_atomic(file.string(), text);
        ModelState m;
        m.run.flow = false;
        m.run.files.configuration = file.string();
        ASSERT_NO_THROW(read_configuration(m)) << text;
        EXPECT_EQ(m.nx, e.nx);
        // The model stores the rotation as the degrees read, in single precision.
        EXPECT_EQ(m.rotation, static_cast<float>(grad)) << alpha;
        EXPECT_NEAR(grad, alpha, 0.05) << alpha;
        for (int i = 0; i <= 3; ++i) {
            // The model indexes its grid lines two above the editor's: editor line i is model line
            // i + 2.
            EXPECT_EQ(m.x(i + 2), static_cast<float>(e.XLinien[i].Modell)) << i;
            EXPECT_EQ(m.y(i + 2), static_cast<float>(e.YLinien[i].Modell)) << i;
            EXPECT_EQ(m.z(i + 2), static_cast<float>(e.ZLinien[i].Modell)) << i;
        }
        // Model cell indices are one above the editor's, so editor cell (2, 2) is model cell (3,
        // 3).
        EXPECT_EQ(m.level(3, 3), e.Zelle(2, 2).Level);
        // The editor keeps the ground roughness in cm, as its messages name it, and the model
        // holds it multiplied by 0.01f.
        EXPECT_EQ(m.z0(2, 2), static_cast<float>(e.z0Boden) * 0.01f);
        EXPECT_EQ(m.substance, e.Stoff);
        EXPECT_EQ(m.substance_value, static_cast<float>(e.StoffWerte[0]));
        EXPECT_EQ(m.settling, static_cast<float>(e.StoffWerte[1]));
        EXPECT_EQ(m.deposition, static_cast<float>(e.StoffWerte[2]));
        EXPECT_EQ(e.StoffWerte[1], 0.005L);
        EXPECT_EQ(e.StoffWerte[2], 0.0015L);
        // The three sources land one index above their editor cells. pq at (1,1,1) shows as type
        // 1, fq at (3,3,3) as type 4, and lx at (2,3,1) as type 2.
        EXPECT_EQ(m.source_type(2, 2, 2), 1);
        EXPECT_EQ(m.source_type(4, 4, 4), 4);
        EXPECT_EQ(m.source_type(3, 4, 2), 2);
        ASSERT_EQ(e.Quellen.size(), 3u);
        // The editor reads strengths back exactly, even though the model holds them only in single
        // precision.
        EXPECT_EQ(e.Quellen[0].Staerke, 123456789.125L);
        EXPECT_EQ(e.Quellen[1].Staerke, Real(1e-20));
    }
    fs::remove_all(dir);
    // A rotation beyond two turns is neither written nor read.
    for (Real alpha : {720.1L, -1000.0L, 1000000.0L}) {
        const KonfDaten k = Domain(3, 3, 3, 30, 30, 30, alpha);
        EXPECT_THROW(CheckKonfWritable("e.inp", k), FileError) << alpha;
        std::string text = KonfText(k);
        KonfDaten e;
        try {
            ReadKonfText("e.inp", text, e);
            ADD_FAILURE() << "read: " << text;
        } catch (const FileError& err) {
            EXPECT_NE(std::string(err.what()).find("e.inp, Zeile 1: Drehung der x-Achse von -720 bis 720 Grad erwartet"),
                      std::string::npos)
                << err.what();
        }
    }
}

// Grid lines within -1e6 to 1e6 m, compared in single precision as the model
// reads them: what the editor opens and saves the model reads, what the
// editor refuses the model refuses too.
TEST(EditorFile, GridLineBoundAgreesWithTheModel) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/zephlo-editor-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // Two rows of two building levels, mode 'j', and the two roughness values: the tail of a 2 by
    // 2 by 1 file without substance lines.
    const std::string cells = "  0  0\n  0  0\nj\n 10 1\n";
    const struct {
        const char* x;
        bool accepted;
    } cases[] = {
        {"-1000000.0 0.0 1000000.0", true},
        {"0 10 1000000.01", true},       // 1e6 in single precision
        {"-1000000.03 0 10", true},
        {"0 10 1000000.04", false},      // 1000000.0625
        {"0 10 1000000.1", false},
        {"-1000000.1 0 10", false},
        {"0 10 1e300", false},
    };
    // Floats near 1e6 lie 0.0625 apart. 1000000.03 therefore rounds to 1000000 and passes, while
    // 1000000.04 rounds to 1000000.0625 and is refused. Each case is judged by the reader, by the
    // save check and by the model, and all three must agree.
    for (const auto& c : cases) {
        // The header declares a 2 by 2 by 1 grid at rotation 90 and reference (0, 0). The case
        // supplies the three x lines, and fixed y and z lines follow.
        const std::string text = std::string("   2   2   1  90.0 0.0 0.0\n ") + c.x + "\n 0 10 20\n 0 10\n" + cells;
        bool read = true, saved = true;
        try {
            KonfDaten e;
            ReadKonfText("e.inp", text, e);
            // The reader's verdict includes the save check of what it read, so a value read but
            // not savable also counts as refused.
            e.Drehung = KonfDaten::GradZuDrehung(e.Drehung);  // as the window takes it
            CheckKonfWritable("e.inp", e);
        } catch (const FileError& error) {
            read = false;
            EXPECT_NE(std::string(error.what()).find("x-Gitterlinie von -1000000 bis 1000000 m"), std::string::npos)
                << error.what();
        }
        // This path sets the x lines directly from the case's words, so CheckKonfWritable sees the
        // unrounded long double values rather than what the reader produced.
        KonfDaten k = Domain(2, 2, 1, 20, 20, 10);
        std::istringstream words(c.x);
        for (int i = 0; i <= 2; ++i) {
            std::string word;
            words >> word;
            // std::stold parses into long double, keeping digits such as 1000000.01 that a double
            // would still hold but a float would not.
            k.XLinien[i].Modell = std::stold(word);
        }
        try {
            CheckKonfWritable("e.inp", k);
        } catch (const FileError& error) {
            saved = false;
            EXPECT_NE(std::string(error.what()).find("x-Gitterlinie"), std::string::npos) << error.what();
        }
        const bool modelled = ModelReads(dir, text, true);
        EXPECT_EQ(read, c.accepted) << c.x;
        EXPECT_EQ(saved, c.accepted) << c.x;
        EXPECT_EQ(modelled, c.accepted) << c.x;
    }
    fs::remove_all(dir);
}

// Settling and deposition velocities of 0 to 10 m/s and strengths of 0 to
// 1e12, compared in single precision: what the editor saves the model reads,
// what it refuses the model refuses too.
TEST(EditorFile, SubstanceAndSourceRangesAgreeWithTheModel) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/zephlo-editor-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const struct {
        Real settling, deposition, strength;
        bool accepted;
    } cases[] = {
        {0, 0, 0, true},
        {10, 10, 1e12L, true},
        {0, 0, 1.00000001e12L, true},  // 1e12 in single precision
        {0, 0, 1.0001e12L, false},
        {0, 0, 1e30L, false},
        {10.000000001L, 0, 1, true},  // 10 in single precision
        {-1e-50L, 0, -1e-50L, true},  // -0 in single precision
        {10.00001L, 0, 1, false},
        {-0.001L, 0, 1, false},
        {0, 12, 1, false},
        {0, -0.5L, 1, false},
        {0, 0, -1e-3L, false},
        {0, 0, -150, false},
    };
    // Each case is judged three ways: by CheckKonfWritable, by reading the written text back, and
    // by the model. The three verdicts must agree with accepted.
    for (const auto& c : cases) {
        KonfDaten k = Domain(3, 3, 2, 30, 30, 20);
        k.Stoff = "NO2";
        // StoffWerte holds the substance value, the settling velocity and the deposition velocity
        // in that order, as the model comparison in the extreme-values test shows.
        k.StoffWerte = {1, c.settling, c.deposition};
        k.Quellen = {{"pq", 2, 2, 1, c.strength, "Punktquelle. Einheit: [mg/s]"}};
        bool saved = true;
        try {
            CheckKonfWritable("e.inp", k);
        } catch (const FileError&) {
            saved = false;
        }
        // The text is written even when the check refused it, so that the reader and the model see
        // the same out-of-range values.
        const std::string text = KonfText(k);
        bool read = true;
        try {
            KonfDaten e;
            ReadKonfText("e.inp", text, e);
        } catch (const FileError&) {
            read = false;
        }
        const bool modelled = ModelReads(dir, text, false);
        EXPECT_EQ(saved, c.accepted) << text;
        EXPECT_EQ(read, c.accepted) << text;
        EXPECT_EQ(modelled, c.accepted) << text;
    }
    fs::remove_all(dir);
}

// A value the file cannot carry is refused before anything is written.
TEST(EditorFile, UnwritableValuesAreRefusedWithAMessage) {
    // NaN cannot come from a file, so these cases reach the check only through values set in
    // memory.
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const struct {
        const char* what;
        // Each case changes a fresh domain in one way. The message must name the value that cannot
        // be saved.
        std::function<void(KonfDaten&)> change;
        const char* message;
    } cases[] = {
        {"NaN grid line", [&](KonfDaten& k) { k.XLinien[2].Modell = nan; }, "x-Gitterlinie 2"},
        {"NaN angle", [&](KonfDaten& k) { k.Drehung = nan; }, "Drehung"},
        {"endless reference", [](KonfDaten& k) { k.RefY = std::numeric_limits<Real>::infinity(); }, "Referenzkoordinate y"},
        {"NaN substance value", [&](KonfDaten& k) { k.StoffWerte[1] = nan; }, "Stoffwert"},
        {"NaN roughness", [&](KonfDaten& k) { k.z0Boden = nan; }, "Bodenrauhigkeit"},
        // Finite as an extended real, but beyond the model's numbers (and
        // beyond the written form): shown short.
        {"huge substance value", [](KonfDaten& k) { k.StoffWerte[0] = 1e400L; },
         "Ein Stoffwert ist nicht speicherbar (1.0000E400)"},
        {"strength beyond the model", [](KonfDaten& k) { k.Quellen.push_back({"pq", 1, 1, 1, -4e38L, "x"}); },
         "Eine Quellstärke ist nicht speicherbar (-4.0000E38)"},
        // Velocities beyond 0..10 m/s, negative strengths.
        {"settling too fast", [](KonfDaten& k) { k.StoffWerte[1] = 12; },
         "Die Sinkgeschwindigkeit muss zwischen 0 und 10 m/s liegen (gefunden 12)"},
        {"negative deposition", [](KonfDaten& k) { k.StoffWerte[2] = -0.5L; },
         "Die Depositionsgeschwindigkeit muss zwischen 0 und 10 m/s liegen (gefunden -0.5)"},
        {"negative strength", [](KonfDaten& k) { k.Quellen.push_back({"pq", 1, 1, 1, -150, "x"}); },
         "Eine Quellstärke muss zwischen 0 und 1e+12 liegen (gefunden -150)"},
        // Just beyond a bound: the value is shown apart from it.
        {"settling a step too fast", [](KonfDaten& k) { k.StoffWerte[1] = 10.000001L; },
         "Die Sinkgeschwindigkeit muss zwischen 0 und 10 m/s liegen (gefunden 10.000001)"},
        {"strength a step too strong", [](KonfDaten& k) { k.Quellen.push_back({"pq", 1, 1, 1, 1.0000001e12L, "x"}); },
         "Eine Quellstärke muss zwischen 0 und 1e+12 liegen (gefunden 1000000126976)"},
        // 5.06 and 5.14 would both be written as 5.1.
        {"lines that round alike", [](KonfDaten& k) {
             // With one decimal, both heights are written as 5.1, so the text the check produces
             // would fail to read back. The check reports that read error with its line.
             k.ZLinien[1].Modell = 5.06L;
             k.ZLinien[2].Modell = 5.14L;
         }, "ließe sich die Datei nicht wieder lesen (Zeile 4: Gitterhöhe"},
    };
    // A new domain per case keeps one case's change from hiding the next case's error.
    for (const auto& c : cases) {
        KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
        c.change(k);
        try {
            CheckKonfWritable("EIN/k.inp", k);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& e) {
            const std::string m = e.what();
            // The message starts with the file name "EIN/k.inp", which is nine characters, and
            // says the file was not saved.
            EXPECT_EQ(m.substr(0, 9), "EIN/k.inp") << c.what;
            EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find("nicht gespeichert"), std::string::npos) << c.what << ": " << m;
        }
    }
}

// The default comments of new sources, as the system writes them (Latin-1).
TEST(EditorFile, DefaultCommentsOfTheFourSourceTypes) {
    EXPECT_EQ(DefaultKommentar("pq"), "Punktquelle. Einheit: [mg/s]");
    EXPECT_EQ(DefaultKommentar("fq"), "Fl\xe4" "chenquelle. Einheit: [mg/(m\xb2s)]");
    EXPECT_EQ(DefaultKommentar("lx"), "Linienquelle in x-Richtung. Einheit: [mg/(ms)]");
    // A leading blank and upper case still select the y-line comment. An unknown type gets an
    // empty comment.
    EXPECT_EQ(DefaultKommentar(" LY"), "Linienquelle in y-Richtung. Einheit: [mg/(ms)]");
    EXPECT_EQ(DefaultKommentar("xx"), "");
}

// A default KonfDaten writes its control points and ends with FALSE, meaning no bitmap. The first
// line names the configuration file in Latin-1.
TEST(EditorFile, ReferenceFile) {
    KonfDaten k;
    const std::string text = ReferenzText(k, "/p/EIN/konf.inp");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Referendaten f\xfcr Datei: /p/EIN/konf.inp\n");
    // One control-point line of the default georeference, four values in the exponent form.
    EXPECT_NE(text.find(" 0.00000000000000E+0000  5.00000000000000E+0002  0.00000000000000E+0000 "
                        "-2.50000000000000E+0002\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "FALSE\n");
    // The reference path lies in EIN under the program directory. It keeps the configuration's
    // base name and takes the extension REF.
    EXPECT_EQ(ReferenzPfad("/prg", "/data/Konf.Inp"), "/prg/EIN/Konf.REF");

    // Complete: the control points are taken.
    KonfDaten moved;
    // Shifting RefX by 100 before ResetGeoref moves control point 2 from x 250 to 350.
    // ApplyReferenzText must carry that point over.
    moved.RefX = 100;
    moved.ResetGeoref();
    KonfDaten target;
    EXPECT_TRUE(ApplyReferenzText(ReferenzText(moved, "x"), target));
    EXPECT_EQ(target.Passpunkte[2].xKoordinate, 350);
    EXPECT_NE(target.DetKoord, 0);

    // "TRUE" without the divisor line: incomplete, no bitmap, points unchanged.
    std::string cut = ReferenzText(moved, "x");
    // A lower-case "true" followed by a bitmap name but no divisor line is incomplete. Nothing is
    // applied, and the defaults of 250 and no bitmap remain.
    cut.replace(cut.find("FALSE"), 5, "true\nkarte.bmp");
    KonfDaten other;
    EXPECT_FALSE(ApplyReferenzText(cut, other));
    EXPECT_FALSE(other.BitmapVorhanden);
    EXPECT_EQ(other.Passpunkte[2].xKoordinate, 250);

    // Control points that span no triangle (or are not finite) would give
    // NaN grid lines: incomplete, the points stay.
    const std::string zero = "Referendaten f\xfcr Datei: x\n0 0 0 0\n0 0 0 0\n0 0 0 0\nFALSE\n";
    const std::string line = "Referendaten f\xfcr Datei: x\n0 0 0 0\n1 1 1 1\n2 2 2 2\nFALSE\n";
    const std::string endless = "Referendaten f\xfcr Datei: x\n0 0 0 0\n0 500 0 -250\n500 0 1e400 0\nFALSE\n";
    const std::string huge = "Referendaten f\xfcr Datei: x\n0 0 1e22 0\n0 500 1e22 -250\n500 0 1e22 0\nFALSE\n";
    for (const std::string& bad : {zero, line, endless, huge}) {
        KonfDaten d;
        EXPECT_FALSE(ApplyReferenzText(bad, d)) << bad;
        EXPECT_EQ(d.Passpunkte[1].yPixel, 500);
        EXPECT_EQ(d.DetPixel, -250000);
    }
    // The text of the reference file keeps the name of a bitmap that could
    // not be loaded.
    KonfDaten fehlt;
    // The byte after "Stra" is a Latin-1 character, written to the file unchanged.
    fehlt.BitmapDatei = "/mnt/karten/Stra\xdf" "e.bmp";
    fehlt.BitmapTeiler = 2;
    // The bitmap is marked as not loaded, but its name and divisor are still written after TRUE.
    fehlt.BitmapFehlt = true;
    const std::string kept = ReferenzText(fehlt, "x");
    EXPECT_EQ(kept.substr(kept.find("TRUE")), "TRUE\n/mnt/karten/Stra\xdf" "e.bmp\n 2.00000000000000E+0000\n");
}

// ---- border rows ----

TEST(EditorBorderRows, LevelsAndMeshWidth) {
    // The domain is 4 columns by 5 rows, 10 m cells, 2 display units per metre.
    KonfDaten k = Domain(4, 5, 5, 40, 50, 20);
    // A middle row [3, 0, 0, 3]: two problems in that row.
    k.Zellen[2][0].Level = 3;
    k.Zellen[2][3].Level = 3;
    EXPECT_EQ(CountBorderLevels(k), 2);
    FixBorderLevels(k);
    for (const TZelle& c : k.Zellen[2]) EXPECT_EQ(c.Level, 0);

    // The north row differs from the one south of it in every column.
    for (TZelle& c : k.Zellen[0]) c.Level = 2;
    EXPECT_EQ(CountBorderLevels(k), 4);

    // The x lines become 0, 10, 25, 32.5, 40. The west cells are 10 and 15 m wide and differ, so
    // only sides[0] is flagged. The east cells are both 7.5 m.
    k.XLinien[1].Modell = 10;
    k.XLinien[2].Modell = 25;
    k.XLinien[3].Modell = 32.5;  // east side: 40 - 32.5 = 7.5 and 32.5 - 25 = 7.5
    const auto sides = MeshSides(k);
    EXPECT_TRUE(sides[0]);
    EXPECT_FALSE(sides[1]);
    EXPECT_FALSE(sides[2]);
    EXPECT_FALSE(sides[3]);

    int questions = 0;
    bool geaendert = false;
    // The callback is asked once per kind of problem, levels first and then mesh width. Answering
    // yes applies each correction and sets geaendert.
    const int n = CheckBorderRows(k, geaendert, [&](const QString& text) {
        ++questions;
        if (questions == 1)
            EXPECT_EQ(text, QStringLiteral("Es wurde(n) 4 Randbox(en) gefunden, die nicht das Kriterium gleicher "
                                           "Gebäudehöhe erfüllen!  Korrigieren?"));
        else
            EXPECT_EQ(text, QStringLiteral("An 1 Seite(n) des Rechengebietes ist im Randbereich die Maschenweite "
                                           "nicht konstant!  Korrigieren?"));
        return true;
    });
    // 4 border levels plus 1 side give 5.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(k.Zellen[0][1].Level, 0);
    EXPECT_NEAR(k.XLinien[1].Modell, 12.5, 1e-12);
    EXPECT_TRUE(k.XLinien[0].Fest && k.XLinien[1].Fest && k.XLinien[2].Fest);
    EXPECT_FALSE(k.XLinien[3].Fest);
    // The display is recomputed with the metres: 12.5 m times 2 units gives 25.
    EXPECT_NEAR(k.XLinien[1].Anzeige, 25, 1e-9);  // display follows (2 units per metre)
    // Nothing left to find; No answers change nothing.
    geaendert = false;
    // After the corrections nothing remains to report. Answering no never changes anything.
    EXPECT_EQ(CheckBorderRows(k, geaendert, [](const QString&) { return false; }), 0);
    EXPECT_FALSE(geaendert);
}

// ---- grid lines ----

TEST(EditorGridLines, DragStopsAtTheMinimumWidthBetweenFixedLines) {
    KonfDaten k = Domain(10, 5, 3, 100, 50, 20);  // 10 m cells, 20 display units
    k.XLinien[2].Fest = true;
    k.XLinien[6].Fest = true;
    const Real y = k.NordWest.y + 30;
    GridPick pick = PickGridLines(k, Box(k, {k.NordWest.x + k.XLinien[3].Anzeige + 1, y}));
    ASSERT_EQ(pick.f, 3);
    // Fixing the picked y line keeps the drag from also moving a y line.
    k.YLinien[pick.g].Fest = true;  // keep the y line out of the way
    // Drag far to the east: lines 4 and 5 squeeze to MinAnzeigeX (2 units = 1 m).
    DragGridLines(k, pick, Box(k, {k.NordWest.x + k.XLinien[3].Anzeige + 500, y}));
    EXPECT_NEAR(k.XLinien[3].Anzeige, k.XLinien[6].Anzeige - 3 * k.MinAnzeigeX, 1e-9);
    EXPECT_NEAR(k.XLinien[5].Anzeige - k.XLinien[4].Anzeige, k.MinAnzeigeX, 1e-9);
    EXPECT_NEAR(k.XLinien[6].Modell, 60, 1e-9);
    EXPECT_NEAR(k.XLinien[2].Modell, 20, 1e-9);
    EXPECT_NEAR(k.XLinien[3].Modell, 57, 1e-9);
}

TEST(EditorGridLines, BorderLinesMoveTheDomain) {
    {
        KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
        // After SetGridParams the display positions and draw extents are recomputed before
        // picking, so the pick uses the new layout.
        SetGridParams(k, 90, 1000, 500, 10, 1);
        k.GridToDisplay();
        k.ComputeDrawExtents();
        const Real y = k.NordWest.y + 50;
        const Vec2 east{k.NordWest.x + k.XLinien[5].Anzeige, y};
        GridPick pick = PickGridLines(k, Box(k, east));
        ASSERT_EQ(pick.f, 5);
        k.YLinien[pick.g].Fest = true;
        // 40 display units at 2 per metre move the east edge 20 m outward. The domain grows to 70
        // m while the reference, at the west edge, stays.
        DragGridLines(k, pick, Box(k, east + Vec2{40, 0}));  // 20 m outward
        EXPECT_NEAR(k.LaengeX, 70, 1e-9);
        EXPECT_NEAR(k.XLinien[5].Modell, 70, 1e-9);
        EXPECT_NEAR(k.RefX, 1000, 1e-9);
        EXPECT_NEAR(k.RefY, 500, 1e-9);
    }
    {
        KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
        k.XLinien[1].Fest = true;
        const Real y = k.NordWest.y + 50;
        const Vec2 west{k.NordWest.x, y};
        GridPick pick = PickGridLines(k, Box(k, west));
        ASSERT_EQ(pick.f, 0);
        k.YLinien[pick.g].Fest = true;
        // Moving the west edge 10 m west shifts RefX to -10. The west line stays at display 0.
        DragGridLines(k, pick, Box(k, west + Vec2{-20, 0}));  // 10 m to the west
        EXPECT_NEAR(k.RefX, -10, 1e-9);
        EXPECT_NEAR(k.RefY, 0, 1e-9);
        EXPECT_EQ(k.XLinien[0].Anzeige, 0);
        // Lines from the first fixed line on keep their map positions.
        EXPECT_NEAR(k.RefX + k.XLinien[1].Modell, 10, 1e-9);
        EXPECT_NEAR(k.RefX + k.XLinien[5].Modell, 50, 1e-9);
        EXPECT_NEAR(k.LaengeX, 60, 1e-9);
    }
}

TEST(EditorGridLines, DoubleClickTogglesTheNearerLineTiesGoToY) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
    k.Zoom = 1;
    GridPick pick = PickGridLines(k, Box(k, k.NordWest + Vec2{k.XLinien[2].Anzeige + 3, k.YLinien[3].Anzeige + 3}));
    EXPECT_TRUE(ToggleFixedLine(k, pick));
    EXPECT_TRUE(k.YLinien[3].Fest);
    // At 1 unit from the x line and 5 from the y line, the x line is nearer and is toggled. The
    // return value false marks an x line.
    pick = PickGridLines(k, Box(k, k.NordWest + Vec2{k.XLinien[2].Anzeige + 1, k.YLinien[3].Anzeige + 5}));
    EXPECT_FALSE(ToggleFixedLine(k, pick));
    EXPECT_TRUE(k.XLinien[2].Fest);
}

// ---- cells and sources ----

TEST(EditorCells, CellUnderTheMouse) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
    // With 20 display units per 10 m cell, 25 lies in the second cell, index 1. CellColumnAt and
    // CellRowAt count from 0, unlike Zelle.
    k.Zoom = 1;  // paint-box points equal view positions
    int col = 0, row = 0;
    const Vec2 nw = k.NordWest;
    struct Case {
        Real a, b;
        bool inside;
        int col, row;
    } cases[] = {
        {25, 25, true, 1, 1},
        {20, 25, true, 0, 1},   // exactly on x line 1: the cell west of it
        {0, 25, false, 0, 0},   // on the west edge: no column
        {99, 99, true, 4, 4},
        {100, 5, false, 0, 0},  // on the east edge
    };
    for (const Case& c : cases) {
        // The column is compared only when the point lies inside. Outside cases check just the
        // refusal.
        const bool in = CellColumnAt(k, Box(k, nw + Vec2{c.a, c.b}), col);
        EXPECT_EQ(in, c.inside) << c.a;
        if (in) {
            EXPECT_EQ(col, c.col) << c.a;
        }
        if (c.inside) {
            ASSERT_TRUE(CellRowAt(k, Box(k, nw + Vec2{c.a, c.b}), row));
            EXPECT_EQ(row, c.row);
        }
    }
}

TEST(EditorCells, SourcesOfMarkedCells) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
    k.Quellen.push_back({"pq", 2, 4, 3, 5, "eigene"});
    k.Quellen.push_back({"pq", 2, 4, 1, 7, "unten"});
    // Column 1 and row 1 from the north are cell (2, 4) of 5 rows. Of its two sources, the one at
    // index 1 is returned.
    EXPECT_EQ(FindSourceAt(k, 1, 1), 1);  // the lower layer
    EXPECT_EQ(FindSourceAt(k, 0, 0), -1);

    k.Zelle(2, 4).Markiert = true;  // holds the layer-1 source
    k.Zelle(5, 1).Markiert = true;  // empty
    // Marked cells receive an fq source of strength 2.5. The source already in cell (2, 4) at
    // layer 1 is changed in place and keeps its comment. The empty cell (5, 1) gets a new source
    // with the default comment, and marks are cleared afterwards.
    AssignSources(k, 1, 1, 2.5L, "SO2");
    ASSERT_EQ(k.Quellen.size(), 3u);
    EXPECT_EQ(k.Quellen[1].Typ, "fq");
    EXPECT_EQ(k.Quellen[1].Staerke, 2.5L);
    EXPECT_EQ(k.Quellen[1].Kommentar, "unten");
    EXPECT_EQ(k.Quellen[2].I, 5);
    EXPECT_EQ(k.Quellen[2].J, 1);
    EXPECT_EQ(k.Quellen[2].Kommentar, DefaultKommentar("fq"));
    EXPECT_EQ(k.Stoff, "SO2");
    EXPECT_FALSE(AnyMarked(k));

    // Strength 0 deletes the source of that cell and layer and adds none.
    k.Zelle(2, 4).Markiert = true;
    k.Zelle(1, 1).Markiert = true;
    // Strength 0 removes the layer-3 source of cell (2, 4), so "unten" moves to index 0. Cell (1,
    // 1) had none and gains none.
    AssignSources(k, 0, 3, 0, "SO2");
    ASSERT_EQ(k.Quellen.size(), 2u);
    EXPECT_EQ(k.Quellen[0].Kommentar, "unten");

    k.Zelle(3, 3).Markiert = true;
    // AssignLevel sets the level of every marked cell and clears their marks.
    AssignLevel(k, 2);
    EXPECT_EQ(k.Zelle(3, 3).Level, 2);
    EXPECT_FALSE(k.Zelle(3, 3).Markiert);
}

TEST(EditorCells, StatusTextsAndNumbers) {
    EXPECT_EQ(GeneralNumber(150, '.'), QStringLiteral("150"));
    EXPECT_EQ(GeneralNumber(0.03L, '.'), QStringLiteral("0.03"));
    EXPECT_EQ(GeneralNumber(1.5e-6L, '.'), QStringLiteral("1.5E-6"));
    // 123456 switches to the exponent form with five significant digits. Smaller values such as
    // 150 and 0.03 stay plain, and the last argument is the decimal separator.
    EXPECT_EQ(GeneralNumber(123456, '.'), QStringLiteral("1.2346E+5"));
    EXPECT_EQ(GeneralNumber(2.25L, ','), QStringLiteral("2,25"));

    KonfDaten k = Domain(5, 5, 3, 50, 50, 20);
    k.Zelle(2, 4).Level = 2;
    k.Quellen.push_back({"pq", 2, 4, 1, 150, ""});
    int col = 0, row = 0;
    // 30 units from the north-west corner is 15 m east and 15 m south of the 50 m north edge,
    // giving y 35. That point is cell i 2, j 4, which holds the level-2 building and the 150 mg/s
    // point source.
    const StatusTexte t = StatusTexts(k, Box(k, k.NordWest + Vec2{30, 30}), col, row, '.');
    EXPECT_EQ(t.label1, QStringLiteral(" x: 15.00 i: 2 Dx: 10.0 Höhe: 13.3, Punktquelle, q: 150 mg/s"));
    EXPECT_EQ(t.label2, QStringLiteral(" y: 35.00 j: 4 Dy: 10.0"));
}

}  // namespace
}  // namespace zephlo
