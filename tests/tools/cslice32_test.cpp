// cslice32: level files and geometry file of a concentration result, run as a
// process on result files written in the model's record layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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
    using zephlo::tools::fmt_pe;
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
    for (const auto& c : cases) EXPECT_EQ(fmt_pe(c.value), c.text) << c.value;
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

TEST(CsliceTest, PathsEndAtABlankOrCommaButKeepSlashes) {
    CsliceFolder f;
    write_text(f.dir / "~CSLICEO.~IN", "AUS/res.zwk, rest\nAUS/geo.skw extra\n  AUS\n~K101010\n 0 ,junk\n");
    auto r = f.run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(exists(f.dir / "AUS/geo.skw"));
    EXPECT_EQ(f.level_files(), std::vector<std::string>{"00"});

    // A path is not cut after 80 characters.
    CsliceFolder l;
    const std::string deep = "AUS/" + std::string(90, 'd');
    ::mkdir((l.dir / deep).c_str(), 0755);
    l.control(0, "AUS/res.zwk", deep + "/geo.skw", deep);
    r = l.run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(exists(l.dir / (deep + "/geo.skw")));
    EXPECT_TRUE(exists(l.dir / (deep + "/~K101010.~00")));

    // A blank inside a path cuts it; the result file is then not found.
    CsliceFolder g;
    ::rename((g.dir / "AUS/res.zwk").c_str(), (g.dir / "AUS/my res.zwk").c_str());
    g.control(-1, "AUS/my res.zwk");
    r = g.run();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("AUS/my"), std::string::npos) << r.output;
    EXPECT_FALSE(exists(g.dir / "AUS/geo.skw"));
}

// Bad input ends the program with a message and a non-zero status and leaves
// no level or geometry file; files already there stay as they were.
TEST(CsliceTest, BadInputLeavesNoFiles) {
    enum Fault { NoControl, NoResult, Truncated, LastRecordCut, WindFile, ShortControl, BadSelector, UnwritableFolder };
    const struct {
        Fault fault;
        const char* message;
    } cases[] = {
        {NoControl, "~CSLICEO.~IN"},  {NoResult, "AUS/res.zwk"}, {Truncated, "res.zwk, record 10"}, {LastRecordCut, "res.zwk, record 11"},
        {WindFile, "record 6"},       {ShortControl, "~CSLICEO.~IN"}, {BadSelector, "~CSLICEO.~IN"},
        {UnwritableFolder, "OUT/geo.skw"},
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
            case UnwritableFolder:
                // A file in place of the folder: no one can write there, root neither.
                write_text(f.dir / "OUT", "not a folder\n");
                // The level files could be written, the geometry file not:
                // none of them may appear.
                f.control(-1, "AUS/res.zwk", "OUT/geo.skw", "AUS");
                break;
        }
        const auto r = f.run();
        EXPECT_NE(r.status, 0) << "fault " << c.fault;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "fault " << c.fault << ": " << r.output;
        EXPECT_FALSE(exists(f.dir / "AUS/geo.skw")) << "fault " << c.fault;
        EXPECT_FALSE(exists(f.dir / "AUS/~K101010.~00")) << "fault " << c.fault;
        EXPECT_EQ(read_text(f.dir / "AUS/~K101010.~01"), "earlier\n") << "fault " << c.fault;
        EXPECT_EQ(tooltest::list_dir(f.dir / "AUS").size(), c.fault == NoResult ? 1u : 2u)
            << "no temporary file is left, fault " << c.fault;
    }
}

}  // namespace
