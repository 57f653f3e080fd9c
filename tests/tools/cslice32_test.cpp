// cslice32: level files and geometry file of a concentration result, run as a
// process on result files written in the model's record layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "common/list_reader.h"
#include "result_fixture.h"
#include "tool_process.h"
#include "tools/cslice32.h"

namespace {

using tooltest::exists;
using tooltest::lines_of;
using tooltest::read_text;
using tooltest::run_program;
using tooltest::TempDir;
using tooltest::write_text;

// A program folder with AUS/res.zwk and a control file for it.
struct CsliceFolder {
    TempDir dir;
    CsliceFolder() {
        ::mkdir((dir / "AUS").c_str(), 0755);
        tooltest::write_concentration_file(dir / "AUS/res.zwk");
    }
    void control(int selector, const std::string& result = "AUS/res.zwk", const std::string& geometry = "AUS/geo.skw",
                 const std::string& folder = "AUS", const std::string& base = "~K101010") {
        write_text(dir / "~CSLICEO.~IN", result + "\n" + geometry + "\n" + folder + "\n" + base + "\n" +
                                             std::to_string(selector) + "\n");
    }
    tooltest::RunResult run() { return run_program(tooltest::tool("cslice32"), dir.path()); }
    std::vector<std::string> level_files() {
        std::vector<std::string> found;
        for (const std::string& n : tooltest::list_dir(dir / "AUS"))
            if (n.rfind("~K101010.~", 0) == 0) found.push_back(n.substr(n.size() - 2));
        return found;
    }
};

TEST(FormatTest, ScaledExponentForm) {
    using zephlo::tools::put_scaled;
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "  0.0000E+00"},    {-0.0f, "  0.0000E+00"},  {1.2345e-3f, "  1.2345E-03"},
        {-2.5f, " -2.5000E+00"},   {1.0e10f, "  1.0000E+10"}, {9.99996f, "  1.0000E+01"},
        {123456.0f, "  1.2346E+05"}, {1.0e-30f, "  1.0000E-30"},
        // Exact binary halves round away from zero, as in every other file.
        {1.03125f, "  1.0313E+00"},  {-8477.25f, " -8.4773E+03"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(put_scaled(text, c.value)) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    EXPECT_EQ(zephlo::tools::level_file_name("AUS", "~K1", 7), "AUS/~K1.~07");
    EXPECT_EQ(zephlo::tools::level_file_name("AUS", "~K1", 12), "AUS/~K1.~12");
}

TEST(CsliceTest, LayerSelectorChoosesTheLevelFiles) {
    const struct {
        int selector;
        std::vector<std::string> files;
    } cases[] = {
        {-1, {"00", "01"}}, {0, {"00"}}, {1, {"01"}}, {2, {"01"}}, {99, {"01"}}, {2147483647, {"01"}}, {-999, {}},
    };
    for (const auto& c : cases) {
        CsliceFolder f;
        f.control(c.selector);
        const auto r = f.run();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(f.level_files(), c.files) << "selector " << c.selector;
        EXPECT_TRUE(exists(f.dir / "AUS/geo.skw")) << "selector " << c.selector;
    }
}

TEST(CsliceTest, LevelFileHasHeaderAndEveryCellOfTheWidenedGrid) {
    CsliceFolder f;
    f.control(-1);
    ASSERT_EQ(f.run().status, 0);
    const auto l0 = lines_of(read_text(f.dir / "AUS/~K101010.~00"));
    const auto l1 = lines_of(read_text(f.dir / "AUS/~K101010.~01"));
    ASSERT_EQ(l0.size(), 1u + 5 * 4);  // (nx+2)(ny+2) cells for nx = 3, ny = 2
    ASSERT_EQ(l1.size(), 1u + 5 * 4);
    // Largest concentration 3.45e-7 kg/kg in ug/m3.
    EXPECT_EQ(l0[0], "NOX                   4.4505E+02");
    EXPECT_EQ(l1[0], l0[0]);
    // i runs fastest, then j; 0-based on the widened grid.
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 4; ++i) {
            const std::string& line = l0[static_cast<size_t>(1 + i + 5 * j)];
            ASSERT_EQ(line.size(), 20u);
            EXPECT_EQ(std::atoi(line.substr(0, 4).c_str()), i);
            EXPECT_EQ(std::atoi(line.substr(4, 4).c_str()), j);
            const double expected = 1.29e9 * tooltest::fixture_c(i + 1, j + 1, 2);
            EXPECT_NEAR(std::atof(line.substr(8).c_str()), expected, 1e-4 * expected);
        }
    EXPECT_EQ(l0[1], "   0   0  2.7219E+02");
    EXPECT_EQ(l0[20], "   4   3  3.1605E+02");
    EXPECT_EQ(l1[1], "   0   0  4.0119E+02");
}

TEST(CsliceTest, GeometryFileDescribesTheWidenedGridAndRestoresTheEmissions) {
    CsliceFolder f;
    f.control(-999);
    ASSERT_EQ(f.run().status, 0);
    const auto g = lines_of(read_text(f.dir / "AUS/geo.skw"));
    const std::vector<std::string> head{
        "   5   4   2   12.50",
        "   -10.0     0.0    10.0    20.0    30.0    40.0",
        "    -5.0     0.0     5.0    10.0    15.0",
        "     0.0     3.0     6.0",
        "  0  0  0  0  0",
        "  0  0  1  0  0",
        "  0  0  0  0  0",
        "  0  0  0  0  0",
        "j",
        "     0.0     0.0",
        "NOX                     1.50    0.25    0.01",
    };
    ASSERT_EQ(g.size(), head.size() + 4);
    for (size_t n = 0; n < head.size(); ++n) EXPECT_EQ(g[n], head[n]) << "line " << n + 1;
    // Layers outer, rows, columns inner; cells 1-based on the widened grid.
    const struct {
        const char* start;
        double q;
    } sources[] = {{"pq   2   2   1", 10.0}, {"ly   5   2   1", 2.5}, {"fq   3   4   1", 0.5}, {"lx   4   3   2", 4.0}};
    for (size_t n = 0; n < 4; ++n) {
        const std::string& line = g[head.size() + n];
        ASSERT_EQ(line.size(), 26u) << line;
        EXPECT_EQ(line.substr(0, 14), sources[n].start);
        EXPECT_NEAR(std::atof(line.substr(14).c_str()), sources[n].q, 1e-4 * sources[n].q) << line;
    }
}

TEST(CsliceTest, GeometryOfAResultWithoutSourcesEndsWithTheSubstanceLine) {
    CsliceFolder f;
    tooltest::write_concentration_file(f.dir / "AUS/res.zwk", tooltest::FixtureGrid(), {}, "ENDE");
    f.control(-999);
    ASSERT_EQ(f.run().status, 0);
    const auto g = lines_of(read_text(f.dir / "AUS/geo.skw"));
    ASSERT_EQ(g.size(), 11u);
    EXPECT_EQ(g.back(), "ENDE                    1.50    0.25    0.01");
}

TEST(CsliceTest, GeometryFileReadsBackAsAConfiguration) {
    // The model's free-format reading of a configuration: the same values in
    // the same lines.
    CsliceFolder f;
    f.control(-999);
    ASSERT_EQ(f.run().status, 0);
    zephlo::ListReader in(f.dir / "AUS/geo.skw");
    in.begin();
    EXPECT_EQ(in.read_int(), 5);
    EXPECT_EQ(in.read_int(), 4);
    EXPECT_EQ(in.read_int(), 2);
    // read_reals and read_ints begin a statement of their own.
    EXPECT_EQ(in.read_reals(6).front(), -10.0f);
    EXPECT_EQ(in.read_reals(5).back(), 15.0f);
    EXPECT_EQ(in.read_reals(3)[1], 3.0f);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(in.read_ints(5)[2], row == 1 ? 1 : 0);
    in.begin();
    EXPECT_EQ(in.read_word(), "j");
    EXPECT_EQ(in.read_reals(2), std::vector<float>({0.0f, 0.0f}));
    in.begin();
    EXPECT_EQ(in.read_word(), "NOX");
    EXPECT_EQ(in.read_real(), 1.5f);
    EXPECT_EQ(in.read_real(), 0.25f);
    EXPECT_EQ(in.read_real(), 0.01f);
    in.begin();
    EXPECT_EQ(in.read_word(), "pq");
    EXPECT_EQ(in.read_int(), 2);
    EXPECT_EQ(in.read_int(), 2);
    EXPECT_EQ(in.read_int(), 1);
    EXPECT_NEAR(in.read_real(), 10.0f, 1e-4f);
}

TEST(CsliceTest, FileNamesAreFoundWhateverTheCase) {
    CsliceFolder f;
    write_text(f.dir / "AUS/GEO.SKW", "old\n");
    f.control(0, "aus/RES.ZWK", "Aus/geo.skw", "aus");
    const auto r = f.run();
    ASSERT_EQ(r.status, 0) << r.output;
    // The existing geometry file of another case is replaced, not duplicated.
    EXPECT_FALSE(exists(f.dir / "AUS/geo.skw"));
    EXPECT_NE(read_text(f.dir / "AUS/GEO.SKW"), "old\n");
    EXPECT_TRUE(exists(f.dir / "AUS/~K101010.~00"));
}

// Folder names as users have them: on disk in UTF-8, in the control file in
// Latin-1 (the file text of the front end).
const std::string kUmlautFolder = "Pr\xc3\xbc" "f, ordner";
const std::string kUmlautFolderText = "Pr\xfc" "f, ordner";

TEST(CsliceTest, ControlFileHoldsOneItemPerLine) {
    const std::string deep = "AUS/" + std::string(90, 'd');
    const struct {
        const char* name;
        std::string folder;   // created and given a copy of the result (UTF-8)
        std::string control;  // bytes of the control file
        std::vector<std::string> written;
    } cases[] = {
        {"blank, comma and umlaut, trailing blanks and CR LF", kUmlautFolder,
         kUmlautFolderText + "/res.zwk  \r\n" + kUmlautFolderText + "/geo 1,2.skw\r\n" + kUmlautFolderText +
             " \r\n~K 1,2\t\r\n 0 ,junk\r\n",
         {kUmlautFolder + "/geo 1,2.skw", kUmlautFolder + "/~K 1,2.~00"}},
        {"path beyond 80 characters", deep, deep + "/res.zwk\n" + deep + "/geo.skw\n" + deep + "\n~K101010\n0\n",
         {deep + "/geo.skw", deep + "/~K101010.~00"}},
        {"a name that starts like an existing file", "AUS",
         "AUS/res.zwk\nAUS/mit blank.skw\nAUS\n~K101010\n-999\n", {"AUS/mit blank.skw"}},
    };
    for (const auto& c : cases) {
        CsliceFolder f;
        ::mkdir((f.dir / c.folder).c_str(), 0755);
        if (c.folder != "AUS") write_text(f.dir / (c.folder + "/res.zwk"), read_text(f.dir / "AUS/res.zwk"));
        // A file whose name is the path's first word stays untouched.
        write_text(f.dir / "AUS/mit", "unrelated\n");
        write_text(f.dir / "~CSLICEO.~IN", c.control);
        const auto r = f.run();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.output;
        for (const std::string& w : c.written) EXPECT_TRUE(exists(f.dir / w)) << c.name << ": " << w;
        EXPECT_EQ(read_text(f.dir / "AUS/mit"), "unrelated\n") << c.name;
    }
}

// Bad input ends the program with a message and a non-zero status and leaves
// no level or geometry file; files already there stay as they were.
TEST(CsliceTest, BadInputLeavesNoFiles) {
    enum Fault {
        NoControl, NoResult, Truncated, LastRecordCut, WindFile, ShortControl, BadSelector, EmptyLine, EmptySelector,
        ControlCharacter, C1InName, UnwritableFolder, GeometryIsProgramFolder, GeometryIsResultFolder, LevelIsFolder,
        GeometryIsALevelFile
    };
    const struct {
        Fault fault;
        const char* message;
        size_t in_the_way = 0;  // folders in AUS that the run found there
    } cases[] = {
        {NoControl, "~CSLICEO.~IN"},
        {NoResult, "AUS/res.zwk"},
        {Truncated, "res.zwk, record 10"},
        {LastRecordCut, "res.zwk, record 11"},
        {WindFile, "record 6"},
        {ShortControl, "~CSLICEO.~IN, line 4: expected the base name of the level files, found the end of the file"},
        {BadSelector, "~CSLICEO.~IN, line 5: expected the layer selector (an integer), found 'alle'"},
        {EmptyLine, "~CSLICEO.~IN, line 2: expected the path of the geometry file, found an empty line"},
        {EmptySelector, "~CSLICEO.~IN, line 5: expected the layer selector, found an empty line"},
        {ControlCharacter, "~CSLICEO.~IN, line 2: expected the path of the geometry file without control characters, "
                           "found 'AUS/geo\\x00.skw'"},
        // Names reach the console with control characters escaped.
        {C1InName, "cslice32: AUS/r\\xc2\\x85s.zwk: the concentration result file does not exist\n"},
        {UnwritableFolder, "OUT/geo.skw"},
        // A folder where a file of the set belongs: every file of the set is
        // written, only that one cannot take its place.
        {GeometryIsProgramFolder, "cslice32: .: cannot be written (Is a directory)"},
        {GeometryIsResultFolder, "cslice32: AUS/: cannot be written (Is a directory)"},
        {LevelIsFolder, "cslice32: AUS/~K2.~01: cannot be written (Is a directory)", 1},
        // The geometry file names a level file of the set in another spelling.
        {GeometryIsALevelFile,
         "cslice32: aus/~k101010.~01: cannot be written (the same file is named before as AUS/~K101010.~01)"},
    };
    for (const auto& c : cases) {
        CsliceFolder f;
        f.control(-1);
        write_text(f.dir / "AUS/~K101010.~01", "earlier\n");
        switch (c.fault) {
            case NoControl: ::unlink((f.dir / "~CSLICEO.~IN").c_str()); break;
            case NoResult: ::unlink((f.dir / "AUS/res.zwk").c_str()); break;
            case Truncated:
                tooltest::cut_file(f.dir / "AUS/res.zwk", 200);
                break;
            case LastRecordCut:
                tooltest::cut_file(f.dir / "AUS/res.zwk", 10);
                break;
            case WindFile: tooltest::write_wind_file(f.dir / "AUS/res.zwk"); break;
            case ShortControl: write_text(f.dir / "~CSLICEO.~IN", "AUS/res.zwk\nAUS/geo.skw\nAUS\n"); break;
            case BadSelector:
                write_text(f.dir / "~CSLICEO.~IN", "AUS/res.zwk\nAUS/geo.skw\nAUS\n~K101010\nalle\n");
                break;
            case EmptyLine: write_text(f.dir / "~CSLICEO.~IN", "AUS/res.zwk\n   \nAUS\n~K101010\n-1\n"); break;
            case EmptySelector: write_text(f.dir / "~CSLICEO.~IN", "AUS/res.zwk\nAUS/geo.skw\nAUS\n~K101010\n\n-1\n"); break;
            case ControlCharacter: {
                static const char text[] = "AUS/res.zwk\nAUS/geo\0.skw\nAUS\n~K101010\n-1\n";
                write_text(f.dir / "~CSLICEO.~IN", std::string(text, sizeof text - 1));
                break;
            }
            case C1InName: f.control(-1, "AUS/r\x85s.zwk"); break;
            case UnwritableFolder:
                // A file in place of the folder: no one can write there, root neither.
                write_text(f.dir / "OUT", "not a folder\n");
                // The level files could be written, the geometry file not:
                // none of them may appear.
                f.control(-1, "AUS/res.zwk", "OUT/geo.skw", "AUS");
                break;
            case GeometryIsProgramFolder: f.control(-1, "AUS/res.zwk", ".", "AUS"); break;
            case GeometryIsResultFolder: f.control(-1, "AUS/res.zwk", "AUS/", "AUS"); break;
            case LevelIsFolder:
                ::mkdir((f.dir / "AUS/~K2.~01").c_str(), 0755);
                f.control(-1, "AUS/res.zwk", "AUS/geo.skw", "AUS", "~K2");
                break;
            case GeometryIsALevelFile: f.control(-1, "AUS/res.zwk", "aus/~k101010.~01", "AUS"); break;
        }
        const auto r = f.run();
        EXPECT_NE(r.status, 0) << "fault " << c.fault;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "fault " << c.fault << ": " << r.output;
        EXPECT_FALSE(exists(f.dir / "AUS/geo.skw")) << "fault " << c.fault;
        EXPECT_FALSE(exists(f.dir / "AUS/~K101010.~00")) << "fault " << c.fault;
        EXPECT_FALSE(exists(f.dir / "AUS/~K2.~00")) << "fault " << c.fault;
        EXPECT_EQ(read_text(f.dir / "AUS/~K101010.~01"), "earlier\n") << "fault " << c.fault;
        EXPECT_EQ(tooltest::list_dir(f.dir / "AUS").size(), (c.fault == NoResult ? 1u : 2u) + c.in_the_way)
            << "no temporary file is left, fault " << c.fault;
        for (const std::string& n : tooltest::list_dir(f.dir.path()))
            EXPECT_NE(n[0], '.') << "temporary file left: " << n << ", fault " << c.fault;
    }
}

// A result whose header or values the model cannot have written is refused
// with file, record and what was expected; nothing is written.
TEST(CsliceTest, BrokenResultsAreRefused) {
    std::vector<tooltest::HeaderFault> faults = tooltest::header_faults();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Source (2, 2, 2) is item 26 of records 7 and 10.
    const std::vector<tooltest::HeaderFault> values{
        {"substance value NaN", 6, 5, false, 0, nan, "record 6: expected a finite substance value, found NaN"},
        {"settling velocity 3.4e38", 6, 6, false, 0, 3.4e38f,
         "record 6: expected a settling velocity from 0 to 10 m/s, found 3.4e+38"},
        {"settling velocity -1", 6, 6, false, 0, -1.0f, "record 6: expected a settling velocity from 0 to 10 m/s, found -1"},
        {"deposition velocity 11", 6, 7, false, 0, 11.0f,
         "record 6: expected a deposition velocity from 0 to 10 m/s, found 11"},
        // Source terms, largest concentration, concentrations and deposits
        // under the rule the model holds its results to (model/result_files.h).
        {"source term infinite", 7, 0, false, 0, inf,
         "record 7: expected values of the source term from 0 to 1e+15 kg/kg per second, found Infinity at (1, 1, 1)"},
        {"negative source term", 7, 26, false, 0, -1.0e-9f,
         "record 7: expected values of the source term from 0 to 1e+15 kg/kg per second, found -1e-09 at (2, 2, 2)"},
        {"source term beyond the bound", 7, 26, false, 0, 1.0e38f,
         "record 7: expected values of the source term from 0 to 1e+15 kg/kg per second, found 1e+38 at (2, 2, 2)"},
        {"largest source term of single precision", 7, 26, false, 0, 3.4028234e38f,
         "record 7: expected values of the source term from 0 to 1e+15 kg/kg per second, found 3.4028235e+38 at (2, 2, 2)"},
        {"source type beyond the kinds", 8, 26, true, 7, 0,
         "record 8, cell (2, 2, 2): expected a source type from 0 to 4, found 7"},
        {"negative source type", 8, 0, true, -1, 0,
         "record 8, cell (1, 1, 1): expected a source type from 0 to 4, found -1"},
        {"model time NaN", 9, 0, false, 0, nan, "record 9: expected a model time from 0 to 1e+07 s, found NaN"},
        {"largest concentration NaN", 9, 2, false, 0, nan,
         "record 9: expected a largest concentration from 0 to 1e+15 kg/kg, found NaN"},
        {"largest concentration beyond the bound", 9, 2, false, 0, 1.0e33f,
         "record 9: expected a largest concentration from 0 to 1e+15 kg/kg, found 1e+33"},
        {"highest source layer beyond the grid", 9, 3, true, 4, 0,
         "record 9: expected a highest source layer from 0 to 3, found 4"},
        {"concentration NaN", 10, 59, false, 0, nan, "to 1e+15 kg/kg, found NaN at (5, 4, 3)"},
        {"concentration beyond the bound", 10, 26, false, 0, 1.0e33f, "to 1e+15 kg/kg, found 1e+33 at (2, 2, 2)"},
        {"boundary cell below zero", 10, 0, false, 0, -1000.0f,
         "to 1e+15 kg/kg, found -1000 at (1, 1, 1)"},
        {"deposit below zero", 11, 3, false, 0, -1.0f,
         "record 11: expected finite values of the deposition of 0 kg or more, found -1 at (4, 1)"},
        {"deposit infinite", 11, 0, false, 0, inf,
         "record 11: expected finite values of the deposition of 0 kg or more, found Infinity at (1, 1)"},
    };
    faults.insert(faults.end(), values.begin(), values.end());
    for (const auto& fault : faults) {
        CsliceFolder f;
        f.control(-1);
        tooltest::apply(f.dir / "AUS/res.zwk", fault);
        write_text(f.dir / "AUS/~K101010.~01", "earlier\n");
        const auto r = f.run();
        EXPECT_EQ(r.status, 1) << fault.name;
        EXPECT_NE(r.output.find("AUS/res.zwk, record " + std::to_string(fault.record)), std::string::npos)
            << fault.name << ": " << r.output;
        EXPECT_NE(r.output.find(fault.message), std::string::npos) << fault.name << ": " << r.output;
        EXPECT_EQ(tooltest::list_dir(f.dir / "AUS"), (std::vector<std::string>{"res.zwk", "~K101010.~01"}))
            << fault.name;
        EXPECT_EQ(read_text(f.dir / "AUS/~K101010.~01"), "earlier\n") << fault.name;
    }
}

// Line 1 of every level file and the substance line of the geometry file
// carry the substance name as one word, which the graphics split at blanks
// and control bytes: a stored name that is not one word is refused.
TEST(CsliceTest, SubstanceNamesThatAreNotOneWordAreRefused) {
    const struct {
        std::string name;
        const char* shown;
    } refused[] = {
        {"NO\vx", "'NO\\x0bx'"},   {"NO\x01x", "'NO\\x01x'"}, {"NO\x1f", "'NO\\x1f'"},
        {"NO\rx", "'NO\\x0dx'"},   {std::string("NO\0x", 4), "'NO\\x00x'"}, {"NO\nx", "'NO\\x0ax'"},
        {"NO\x7f", "'NO\\x7f'"},   {"NO x", "'NO x'"},          {" NOX", "' NOX'"},
        {"", "''"},
    };
    for (const auto& c : refused) {
        CsliceFolder f;
        tooltest::write_concentration_file(f.dir / "AUS/res.zwk", tooltest::FixtureGrid(), tooltest::fixture_sources(),
                                           c.name);
        f.control(-1);
        const auto r = f.run();
        EXPECT_EQ(r.status, 1) << c.shown;
        EXPECT_NE(r.output.find("AUS/res.zwk, record 6: expected a substance name of one word without control "
                                "characters, found " +
                                std::string(c.shown)),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(tooltest::list_dir(f.dir / "AUS"), std::vector<std::string>{"res.zwk"}) << c.shown;
    }
    // Latin-1 letters are part of a word.
    CsliceFolder f;
    tooltest::write_concentration_file(f.dir / "AUS/res.zwk", tooltest::FixtureGrid(), tooltest::fixture_sources(),
                                       "Stickoxid\xe4");
    f.control(0);
    ASSERT_EQ(f.run().status, 0);
    EXPECT_EQ(read_text(f.dir / "AUS/~K101010.~00").substr(0, 20), "Stickoxid\xe4          ");
}

// Header values that the model's readers take but whose text is wider than
// its field in the geometry file (which is read like a configuration, split
// at blanks) keep a blank before them, as the editor writes a configuration:
// every line holds its values as separate words.
TEST(CsliceTest, GeometryValuesWiderThanTheirFieldsStayApart) {
    const struct {
        tooltest::HeaderFault fault;
        size_t line;        // of the geometry file, from 0
        size_t word;        // of that line, from 0
        const char* text;
        size_t words;       // on that line
    } cases[] = {
        {{"x grid line 1e6", 3, 5, false, 0, 1.0e6f, ""}, 1, 5, "1000000.0", 6},
        {{"x grid line -1e4", 3, 0, false, 0, -1.0e4f, ""}, 1, 0, "-10000.0", 6},
        // A boundary line lies up to one cell beyond the lines a configuration holds.
        {{"x boundary line -3e6", 3, 0, false, 0, -3.0e6f, ""}, 1, 0, "-3000000.0", 6},
        {{"rotation -720", 2, 3, false, 0, -720.0f, ""}, 0, 3, "-720.00", 4},
        {{"substance value 1e10", 6, 5, false, 0, 1.0e10f, ""}, 0, 1, "10000000000.00", 4},
    };
    auto words_of = [](const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    };
    for (const auto& c : cases) {
        CsliceFolder f;
        f.control(-1);
        tooltest::apply(f.dir / "AUS/res.zwk", c.fault);
        const auto r = f.run();
        ASSERT_EQ(r.status, 0) << c.fault.name << ": " << r.output;
        std::vector<std::string> lines = lines_of(read_text(f.dir / "AUS/geo.skw"));
        if (c.fault.record == 6) {  // the substance line follows the two roughness zeros
            const auto zeros = std::find(lines.begin(), lines.end(), "j");
            ASSERT_NE(zeros, lines.end());
            lines.erase(lines.begin(), zeros + 2);
        }
        ASSERT_GT(lines.size(), c.line) << c.fault.name;
        const std::vector<std::string> words = words_of(lines[c.line]);
        ASSERT_EQ(words.size(), c.words) << c.fault.name << ": " << lines[c.line];
        EXPECT_EQ(words[c.word], c.text) << c.fault.name << ": " << lines[c.line];
    }
}

// A level base name of 240 bytes gives level files of 244 bytes: written
// whole, as a short name writes them.
TEST(CsliceTest, LongNamesAreWrittenWhole) {
    const std::string base(240, 'K');
    CsliceFolder f, usual;
    f.control(-1, "AUS/res.zwk", "AUS/" + base, "AUS", base);
    usual.control(-1);
    const auto r = f.run();
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(usual.run().status, 0);
    EXPECT_EQ(tooltest::list_dir(f.dir / "AUS"), (std::vector<std::string>{base, base + ".~00", base + ".~01", "res.zwk"}));
    EXPECT_EQ(read_text(f.dir / ("AUS/" + base + ".~01")), read_text(usual.dir / "AUS/~K101010.~01"));
    EXPECT_EQ(read_text(f.dir / ("AUS/" + base)), read_text(usual.dir / "AUS/geo.skw"));
}

}  // namespace
