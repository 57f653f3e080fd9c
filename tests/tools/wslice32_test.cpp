// wslice32: level files of cell-mean winds and the geometry file of a wind
// result, run as a process on result files in the model's record layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "common/errors.h"
#include "result_fixture.h"
#include "tool_process.h"
#include "tools/wslice32.h"

namespace {

using tooltest::exists;
using tooltest::lines_of;
using tooltest::read_text;
using tooltest::run_program;
using tooltest::TempDir;
using tooltest::write_text;

struct WsliceFolder {
    TempDir dir;
    explicit WsliceFolder(const tooltest::FixtureGrid& g = tooltest::FixtureGrid()) {
        ::mkdir((dir / "AUS").c_str(), 0755);
        tooltest::write_wind_file(dir / "AUS/res.zwu", g);
        control();
    }
    void control(const std::string& result = "AUS/res.zwu", const std::string& folder = "AUS") {
        write_text(dir / "~WSLICEV.~IN", result + "\n" + folder + "\n~U101010\n");
    }
    tooltest::RunResult run() { return run_program(tooltest::tool("wslice32"), dir.path()); }
    std::vector<std::string> outputs() {
        std::vector<std::string> found;
        for (const std::string& n : tooltest::list_dir(dir / "AUS"))
            if (n.rfind("~U101010.", 0) == 0) found.push_back(n.substr(9));
        return found;
    }
};

TEST(WsliceTest, OneLevelFilePerLayerWithFaceMeans) {
    WsliceFolder f;
    const auto r = f.run();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(f.outputs(), (std::vector<std::string>{"~00", "~01", "~in"}));
    const auto l0 = lines_of(read_text(f.dir / "AUS/~U101010.~00"));
    ASSERT_EQ(l0.size(), 5u * 4);  // no header line
    EXPECT_EQ(l0[0], "   0   0     1.71    -1.71   0.0320");
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 4; ++i) {
            const std::string& line = l0[static_cast<size_t>(i + 5 * j)];
            ASSERT_EQ(line.size(), 35u) << line;
            EXPECT_EQ(std::atoi(line.substr(0, 4).c_str()), i);
            EXPECT_EQ(std::atoi(line.substr(4, 4).c_str()), j);
            const int mi = i + 1, mj = j + 1;
            EXPECT_NEAR(std::atof(line.substr(8, 9).c_str()),
                        0.5 * (tooltest::fixture_u(mi, mj, 2) + tooltest::fixture_u(mi + 1, mj, 2)), 0.005);
            EXPECT_NEAR(std::atof(line.substr(17, 9).c_str()),
                        0.5 * (tooltest::fixture_v(mi, mj, 2) + tooltest::fixture_v(mi, mj + 1, 2)), 0.005);
            // w on the cell's top face.
            EXPECT_NEAR(std::atof(line.substr(26).c_str()), tooltest::fixture_w(mi, mj, 3), 0.00005);
        }
    const auto l1 = lines_of(read_text(f.dir / "AUS/~U101010.~01"));
    ASSERT_EQ(l1.size(), 20u);
    EXPECT_EQ(l1[19], "   4   3     5.84    -4.85   0.0490");
}

TEST(WsliceTest, FaceMeanOfOneAndThreeIsTwo) {
    zephlo::tools::WindResult r;
    auto& h = r.header;
    h.ni = 4;
    h.nj = 4;
    h.nk = 3;
    r.u.assign(4 * 3 * 2, 0.0f);
    r.v.assign(3 * 4 * 2, 0.0f);
    r.w.assign(3 * 3 * 3, 0.0f);
    // Cell (2, 2, 2): u = 1 on its west face, 3 on its east face.
    r.u[(2 - 1) + 4 * ((2 - 1) + 3 * (2 - 1))] = 1.0f;
    r.u[(3 - 1) + 4 * ((2 - 1) + 3 * (2 - 1))] = 3.0f;
    const auto lines = lines_of(zephlo::tools::wind_level_text(r, 2));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4], "   1   1     2.00     0.00   0.0000");
    EXPECT_EQ(lines[3], "   0   1     0.50     0.00   0.0000");
}

TEST(WsliceTest, GeometryFileEndsWithEndeAfterTheTwoZeros) {
    WsliceFolder f;
    ASSERT_EQ(f.run().status, 0);
    const std::string g = read_text(f.dir / "AUS/~U101010.~in");
    EXPECT_EQ(g,
              "   5   4   2   12.50\n"
              "   -10.0     0.0    10.0    20.0    30.0    40.0\n"
              "    -5.0     0.0     5.0    10.0    15.0\n"
              "     0.0     3.0     6.0\n"
              "  0  0  0  0  0\n"
              "  0  0  1  0  0\n"
              "  0  0  0  0  0\n"
              "  0  0  0  0  0\n"
              "j\n"
              "     0.0     0.0\n"
              "ENDE\n");
}

TEST(WsliceTest, TenLayersGiveLevelFiles00To09) {
    tooltest::FixtureGrid g;
    g.nk = 12;
    g.z = {0, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 20};
    WsliceFolder f(g);
    ASSERT_EQ(f.run().status, 0);
    std::vector<std::string> expected;
    for (int n = 0; n <= 9; ++n) expected.push_back("~0" + std::to_string(n));
    expected.push_back("~in");
    EXPECT_EQ(f.outputs(), expected);
    EXPECT_EQ(lines_of(read_text(f.dir / "AUS/~U101010.~in"))[0], "   5   4  10   12.50");
}

TEST(WsliceTest, BadInputLeavesNoFiles) {
    enum Fault {
        NoControl, NoResult, Truncated, LastRecordCut, ConcentrationFile, EmptyLine, ShortControl, UnwritableFolder,
        GeometryIsFolder, LevelIsFolder
    };
    const struct {
        Fault fault;
        const char* message;
        const char* in_the_way = nullptr;  // a folder in AUS where a file of the set belongs
    } cases[] = {
        {NoControl, "~WSLICEV.~IN"},
        {NoResult, "AUS/res.zwu"},
        {Truncated, "res.zwu, record 9"},
        {LastRecordCut, "res.zwu, record 13"},
        {ConcentrationFile, "record 6"},
        {EmptyLine, "~WSLICEV.~IN, line 2: expected the folder of the level files and the geometry file, found an "
                    "empty line"},
        {ShortControl, "~WSLICEV.~IN, line 3: expected the base name of the level files, found the end of the file"},
        {UnwritableFolder, "~U101010"},
        {GeometryIsFolder, "wslice32: AUS/~U101010.~in: cannot be written (Is a directory)", "~in"},
        {LevelIsFolder, "wslice32: AUS/~U101010.~01: cannot be written (Is a directory)", "~01"},
    };
    for (const auto& c : cases) {
        WsliceFolder f;
        switch (c.fault) {
            case NoControl: ::unlink((f.dir / "~WSLICEV.~IN").c_str()); break;
            case NoResult: ::unlink((f.dir / "AUS/res.zwu").c_str()); break;
            case Truncated:
                // Cut inside the w record: records 10 to 13 take 240 + 4 + 24 + 4
                // bytes of data and 32 of frames; 20 more reach into record 9.
                tooltest::cut_file(f.dir / "AUS/res.zwu", 324);
                break;
            case LastRecordCut:
                tooltest::cut_file(f.dir / "AUS/res.zwu", 6);
                break;
            case ConcentrationFile: tooltest::write_concentration_file(f.dir / "AUS/res.zwu"); break;
            case EmptyLine: write_text(f.dir / "~WSLICEV.~IN", "AUS/res.zwu\n\t \r\nAUS\n~U101010\n"); break;
            case ShortControl: write_text(f.dir / "~WSLICEV.~IN", "AUS/res.zwu\nAUS\n"); break;
            case UnwritableFolder:
                // A file in place of the folder: no one can write there, root neither.
                write_text(f.dir / "OUT", "not a folder\n");
                f.control("AUS/res.zwu", "OUT");
                break;
            case GeometryIsFolder:
            case LevelIsFolder: ::mkdir((f.dir / "AUS/~U101010." + std::string(c.in_the_way)).c_str(), 0755); break;
        }
        const auto r = f.run();
        EXPECT_NE(r.status, 0) << "fault " << c.fault;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "fault " << c.fault << ": " << r.output;
        EXPECT_EQ(f.outputs(), c.in_the_way ? std::vector<std::string>{c.in_the_way} : std::vector<std::string>{})
            << "fault " << c.fault;
        EXPECT_EQ(tooltest::list_dir(f.dir / "AUS").size(), (c.fault == NoResult ? 0u : 1u) + (c.in_the_way ? 1u : 0u))
            << "fault " << c.fault;
    }
}

TEST(WsliceTest, ControlFileHoldsOneItemPerLine) {
    // Folder names on disk in UTF-8, in the control file in Latin-1.
    const std::string folder = "Pr\xc3\xbc" "f, ordner", text = "Pr\xfc" "f, ordner";
    const struct {
        const char* name;
        std::string control;
        std::string written;  // geometry file
    } cases[] = {
        {"blank, comma and umlaut, trailing blanks and CR LF", text + "/my res,1.zwu \r\n" + text + "\r\n~U 1,2  \r\n",
         folder + "/~U 1,2.~in"},
        {"absolute paths", "", folder + "/~U101010.~in"},
    };
    for (const auto& c : cases) {
        WsliceFolder f;
        ::mkdir((f.dir / folder).c_str(), 0755);
        ::rename((f.dir / "AUS/res.zwu").c_str(), (f.dir / (folder + "/my res,1.zwu")).c_str());
        // A file named like the path's first word stays untouched.
        write_text(f.dir / "Pr\xc3\xbc" "f,", "unrelated\n");
        write_text(f.dir / "~WSLICEV.~IN", !c.control.empty() ? c.control
                                                                : f.dir.path() + "/" + text + "/my res,1.zwu\n" +
                                                                      f.dir.path() + "/" + text + "\n~U101010\n");
        const auto r = f.run();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.output;
        EXPECT_TRUE(exists(f.dir / c.written)) << c.name;
        EXPECT_EQ(tooltest::list_dir(f.dir / folder).size(), 4u) << c.name << ": the result, two levels, the geometry";
        EXPECT_EQ(read_text(f.dir / "Pr\xc3\xbc" "f,"), "unrelated\n") << c.name;
    }
}

// A result whose header or values the model cannot have written is refused
// with file, record and what was expected; nothing is written.
TEST(WsliceTest, BrokenResultsAreRefused) {
    std::vector<tooltest::HeaderFault> faults = tooltest::header_faults();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<tooltest::HeaderFault> values{
        {"u NaN", 7, 0, false, 0, nan, "record 7: expected values of u from -1000 to 1000 m/s, found NaN at (1, 1, 1)"},
        {"u beyond the bound", 7, 7, false, 0, 3.0e38f,
         "record 7: expected values of u from -1000 to 1000 m/s, found 3e+38 at (2, 2, 1)"},
        {"v infinite", 8, 24, false, 0, -inf,
         "record 8: expected values of v from -1000 to 1000 m/s, found -Infinity at (5, 5, 1)"},
        {"w NaN", 9, 59, false, 0, nan, "record 9: expected values of w from -1000 to 1000 m/s, found NaN at (5, 4, 3)"},
        {"w of 1e10 m/s", 9, 6, false, 0, 1.0e10f,
         "record 9: expected values of w from -1000 to 1000 m/s, found 1e+10 at (2, 2, 1)"},
        {"model time 3.4e38", 6, 0, false, 0, 3.4e38f, "record 6: expected a model time from 0 to 1e+07 s, found 3.4e+38"},
        {"model time below 0", 6, 0, false, 0, -1.0f, "record 6: expected a model time from 0 to 1e+07 s, found -1"},
        {"time limit beyond its bound", 6, 1, false, 0, std::nextafter(zephlo::kMaxModelTime, inf),
         "record 6: expected a time limit from 0 to 1e+07 s, found 10000001"},
        // Records 10 to 13 are not converted, but refused where the model's
        // readers (dispersion run, follow-up flow run) refuse them.
        {"pressure NaN", 10, 0, false, 0, nan, "record 10: expected finite values of the pressure, found NaN at (1, 1, 1)"},
        {"pressure infinite", 10, 59, false, 0, -inf,
         "record 10: expected finite values of the pressure, found -Infinity at (5, 4, 3)"},
        {"divergence criterion infinite", 11, 0, false, 0, inf,
         "record 11: expected a finite divergence criterion, found Infinity"},
        {"inflow u NaN", 12, 0, false, 0, nan,
         "record 12: expected values of the inflow profile u_in from -1000 to 1000 m/s, found NaN at 1"},
        {"inflow v infinite", 12, 5, false, 0, inf,
         "record 12: expected values of the inflow profile v_in from -1000 to 1000 m/s, found Infinity at 3"},
        {"reference speed NaN", 13, 0, false, 0, nan,
         "record 13: expected a reference wind speed from -1000 to 1000 m/s, found NaN"},
        {"reference speed beyond the bound", 13, 0, false, 0, 2000.0f,
         "record 13: expected a reference wind speed from -1000 to 1000 m/s, found 2000"},
    };
    faults.insert(faults.end(), values.begin(), values.end());
    for (const auto& fault : faults) {
        WsliceFolder f;
        tooltest::apply(f.dir / "AUS/res.zwu", fault);
        const auto r = f.run();
        EXPECT_EQ(r.status, 1) << fault.name;
        EXPECT_NE(r.output.find("AUS/res.zwu, record " + std::to_string(fault.record)), std::string::npos)
            << fault.name << ": " << r.output;
        EXPECT_NE(r.output.find(fault.message), std::string::npos) << fault.name << ": " << r.output;
        EXPECT_TRUE(f.outputs().empty()) << fault.name;
    }
}

// Every wind within the stored bound is written into its level-file field
// with a blank before it: w keeps four decimals where they fit and gives up
// as many as it must where they do not (a w that rounds to -100 m/s or less,
// or to 1000 m/s, in 9 characters; a positive w below 1000 m/s keeps four);
// u and v fit with their two decimals up
// to the bound (v = -1000 on both faces of a cell). The lines keep their 35
// characters, so a reader by columns finds the same fields as one that splits
// at blanks.
TEST(WsliceTest, WindsWithinTheStoredBoundFitTheirFields) {
    struct Patch {
        int record;
        size_t index;
        float value;
    };
    // Offsets: v(i, j, k) at (i-1) + 5((j-1) + 5(k-1)), w(i, j, k) at
    // (i-1) + 5((j-1) + 4(k-1)); w(2, 2, 3) is the w of line 6 of level 00,
    // cell (1, 1).
    const struct {
        const char* name;
        std::vector<Patch> patches;
        const char* w;  // the w field of cell (1, 1) of level 00
    } cases[] = {
        {"w -101.662155", {{9, 46, -101.662155f}}, " -101.662"},
        {"w -999.99", {{9, 46, -999.99f}}, " -999.990"},
        {"w -100", {{9, 46, -100.0f}}, " -100.000"},
        {"w 1000", {{9, 46, 1000.0f}}, " 1000.000"},
        {"v -1000 and w -1000", {{8, 31, -1000.0f}, {8, 36, -1000.0f}, {9, 46, -1000.0f}}, " -1000.00"},
        {"w 99.9999 as before", {{9, 46, 99.9999f}}, "  99.9999"},
        {"w 500.1234 keeps four decimals", {{9, 46, 500.1234f}}, " 500.1234"},
        {"w 999.9999 keeps four decimals", {{9, 46, 999.9999f}}, " 999.9999"},
        {"w -99.99996 rounds to -100", {{9, 46, -99.99996f}}, " -100.000"},
        {"model time and time limit at their bound", {{6, 0, zephlo::kMaxModelTime}, {6, 1, zephlo::kMaxModelTime}},
         "   0.0340"},
    };
    for (const auto& c : cases) {
        WsliceFolder f;
        for (const Patch& p : c.patches) tooltest::patch_record_index(f.dir / "AUS/res.zwu", p.record, p.index, p.value);
        const auto r = f.run();
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;
        const auto lines = lines_of(read_text(f.dir / "AUS/~U101010.~00"));
        ASSERT_EQ(lines.size(), 20u) << c.name;
        EXPECT_EQ(lines[6].substr(26), c.w) << c.name;
        for (const std::string& line : lines) {
            ASSERT_EQ(line.size(), 35u) << c.name << ": " << line;
            for (size_t col : {8u, 17u, 26u}) EXPECT_EQ(line[col], ' ') << c.name << ": " << line;
        }
    }
    // A w that no number of decimals fits (beyond what a result holds) is
    // refused with the result, the record and the cell.
    zephlo::tools::WindResult big;
    big.path = "AUS/big.zwu";
    big.header.ni = big.header.nj = 3;
    big.header.nk = 3;
    big.u.assign(3 * 2 * 2, 0.0f);
    big.v.assign(2 * 3 * 2, 0.0f);
    big.w.assign(2 * 2 * 3, 0.0f);
    big.w[1 + 2 * (1 + 2 * 2)] = -1.0e7f;
    try {
        zephlo::tools::wind_level_text(big, 2);
        ADD_FAILURE() << "w -1e7 was written";
    } catch (const zephlo::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("AUS/big.zwu, record 9, cell (2, 2, 3): expected a value of w that fits "
                                             "the 9 characters of its field in the level file, found -1e+07"),
                  std::string::npos)
            << e.what();
    }
}

// The cell indices go into their fields of 4 through the fitting writer: i
// may fill its field at the start of the line, j keeps a blank before it; an
// index beyond (a grid no result of the model has) is refused.
TEST(WsliceTest, CellIndicesThatDoNotFitTheirFieldsAreRefused) {
    auto result = [](int ni, int nj) {
        zephlo::tools::WindResult r;
        r.path = "AUS/wide.zwu";
        r.header.ni = ni;
        r.header.nj = nj;
        r.header.nk = 3;
        r.u.assign(static_cast<size_t>(ni) * (nj - 1) * 2, 0.0f);
        r.v.assign(static_cast<size_t>(ni - 1) * nj * 2, 0.0f);
        r.w.assign(static_cast<size_t>(ni - 1) * (nj - 1) * 3, 0.0f);
        return r;
    };
    EXPECT_EQ(lines_of(zephlo::tools::wind_level_text(result(10001, 2), 2)).back(), "9999   0     0.00     0.00   0.0000");
    EXPECT_EQ(lines_of(zephlo::tools::wind_level_text(result(2, 1000), 2)).back(), "   0 998     0.00     0.00   0.0000");
    for (const auto& [ni, nj, found] : {std::tuple{10002, 2, "10000"}, std::tuple{2, 1002, "1000"}}) {
        try {
            zephlo::tools::wind_level_text(result(ni, nj), 2);
            ADD_FAILURE() << found << " was written";
        } catch (const zephlo::FileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("AUS/wide.zwu, record 2: expected a cell index that fits the 4 "
                                                         "characters of its field in the level file, found ") +
                                                 found);
        }
    }
}

// A base name of 240 bytes gives level files of 244 bytes and a geometry
// file of 243: all written whole.
TEST(WsliceTest, LongNamesAreWrittenWhole) {
    WsliceFolder f;
    const std::string base(240, 'U');
    write_text(f.dir / "~WSLICEV.~IN", "AUS/res.zwu\nAUS\n" + base + "\n");
    const auto r = f.run();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(tooltest::list_dir(f.dir / "AUS"),
              (std::vector<std::string>{base + ".~00", base + ".~01", base + ".~in", "res.zwu"}));
    WsliceFolder usual;
    ASSERT_EQ(usual.run().status, 0);
    for (const char* ext : {".~00", ".~01", ".~in"})
        EXPECT_EQ(read_text(f.dir / ("AUS/" + base + ext)), read_text(usual.dir / (std::string("AUS/~U101010") + ext)));
}

}  // namespace
