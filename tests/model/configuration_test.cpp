#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "temp_dir.h"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

class Configuration : public ::testing::Test {
protected:
    // Writes the configuration and reads it into a fresh state.
    void read(const std::string& text, bool flow) {
        const std::string path = (dir_ / "abc.inp").string();
        std::ofstream(path, std::ios::binary) << text;
        s_ = ModelState();
        s_.run.flow = flow;
        s_.run.files.configuration = path;
        read_configuration(s_);
    }

    // The FileError message of reading text; empty when it was accepted.
    std::string error_of(const std::string& text, bool flow) {
        try {
            read(text, flow);
        } catch (const FileError& e) {
            return e.what();
        }
        return "";
    }

    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    ModelState s_;
};

// 7 x 4 cells, 3 layers: a trough one cell wide in column 2 between buildings
// and a lone pit in cell (5, 3).
const std::string kPits =
    "   7   4   3  12.5    35000.0   420000.0\n"
    "    0.0    5.0   10.0   14.0   18.0   22.0   27.0   33.0\n"
    "    0.0    4.0    8.0   12.0   16.0\n"
    "    0.0    2.0    5.0    9.0\n"
    "  2  0  2  3  3  3  1\n"
    "  2  0  2  3  0  2  1\n"
    "  2  0  2  3  3  3  1\n"
    "  2  0  2  1  1  1  1\n"
    "j\n"
    " 1.00000000000000E+0001 5.00000000000000E+0000\n";

TEST_F(Configuration, WidensTheGridAndFillsPits) {
    read(kPits, true);
    EXPECT_EQ(s_.nx, 7);
    EXPECT_EQ(s_.ny, 4);
    EXPECT_EQ(s_.nz, 3);
    EXPECT_EQ(s_.ni, 10);
    EXPECT_EQ(s_.nj, 7);
    EXPECT_EQ(s_.nk, 5);
    EXPECT_FLOAT_EQ(s_.rotation, 12.5f);

    const float x[] = {-5, 0, 5, 10, 14, 18, 22, 27, 33, 39};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(s_.x(i), x[i - 1]) << i;
    const float y[] = {-4, 0, 4, 8, 12, 16, 20};
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(s_.y(j), y[j - 1]) << j;
    const float z[] = {0, 0, 2, 5, 9};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s_.z(k), z[k - 1]) << k;

    // Expected levels on the widened grid, northernmost model row (6) first.
    const int expected[6][9] = {
        {2, 2, 0, 2, 3, 3, 3, 1, 1},
        {2, 2, 0, 2, 3, 3, 3, 1, 1},
        {2, 2, 0, 2, 3, 2, 2, 1, 1},  // the pit is raised to its lowest neighbour
        {2, 2, 0, 2, 3, 3, 3, 1, 1},
        {2, 2, 0, 2, 1, 1, 1, 1, 1},
        {2, 2, 0, 2, 1, 1, 1, 1, 1},
    };
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 9; ++i) EXPECT_EQ(s_.level(i, j), expected[6 - j][i - 1]) << i << "," << j;
}

TEST_F(Configuration, UniformRoughness) {
    read(kPits, true);
    EXPECT_FLOAT_EQ(s_.z0w, 0.05f);
    for (int j = 1; j <= s_.nj - 1; ++j)
        for (int i = 1; i <= s_.ni - 1; ++i) ASSERT_FLOAT_EQ(s_.z0(i, j), 0.1f) << i << "," << j;
}

TEST_F(Configuration, NegativeZeroRoughnessIsZero) {
    // ln(z / -0) is not a number; "-0.0" means a length of 0.
    read(kPits.substr(0, kPits.find("j\n")) + "j\n -0.0 -0.0\n", true);
    EXPECT_FALSE(std::signbit(s_.z0(3, 3)));
    EXPECT_FALSE(std::signbit(s_.z0w));
    const std::string classes = "  0  1  2  3  4  5  6\n";
    read(kPits.substr(0, kPits.find("j\n")) + "n\n -0.0\n" + classes + classes + classes + classes, true);
    EXPECT_FALSE(std::signbit(s_.z0w));
    EXPECT_FALSE(std::signbit(s_.z0(2, 2)));  // class 0: the wall length
}

TEST_F(Configuration, RoughnessClassesPerCell) {
    read("   4   2   2   0.0        0.0        0.0\n"
         "    0.0   10.0   20.0   30.0   40.0\n"
         "    0.0   10.0   20.0\n"
         "    0.0    3.0    8.0\n"
         "  0  0  0  0\n"
         "  0  2  0  0\n"
         "k\n"
         " 2.00000000000000E+0000\n"
         "  0  1  2  3\n"
         "  4  5  6  0\n",
         true);
    EXPECT_FLOAT_EQ(s_.z0w, 0.02f);
    // Model rows 1..4 (south to north), columns 1..6, boundaries widened.
    const float expected[4][6] = {
        {0.25f, 0.25f, 0.5f, 1.0f, 0.02f, 0.02f},
        {0.25f, 0.25f, 0.5f, 1.0f, 0.02f, 0.02f},
        {0.02f, 0.02f, 0.01f, 0.05f, 0.1f, 0.1f},
        {0.02f, 0.02f, 0.01f, 0.05f, 0.1f, 0.1f},
    };
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(s_.z0(i, j), expected[j - 1][i - 1]) << i << "," << j;
    // No pit filling on classes, but on the levels: cell (2, 1) is a lone building.
    EXPECT_EQ(s_.level(3, 3), 0);
    EXPECT_EQ(s_.level(3, 2), 2);
}

// 3 x 3 cells, 2 layers; cells 10 m x 5 m, layers 2 m and 4 m thick.
const std::string kSourceGrid =
    "   3   3   2   0.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0\n"
    "    0.0    5.0   10.0   15.0\n"
    "    0.0    2.0    6.0\n"
    "  0  0  0\n"
    "  0  0  0\n"
    "  0  0  0\n"
    "j\n"
    " 5.00000000000000E+0000 1.00000000000000E+0000\n";

// kSourceGrid with a first cell of a cubic millimetre.
const std::string kTinyCellGrid =
    "   3   3   2   0.0        0.0        0.0\n"
    "    0.0  0.001   20.0   30.0\n"
    "    0.0  0.001   10.0   15.0\n"
    "    0.0  0.001    6.0\n"
    "  0  0  0\n"
    "  0  0  0\n"
    "  0  0  0\n"
    "j\n"
    " 5.00000000000000E+0000 1.00000000000000E+0000\n";

TEST_F(Configuration, SourcesAddUpPerCell) {
    read(kSourceGrid +
             "NO2       46.00    0.00    0.01\n"
             "pq   1   1   1 1.00000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
             "pq   1   1   1 5.00000000000000E+0001 Punktquelle. Einheit: [mg/s]\n"
             "lx   2   1   2 3.00000000000000E+0000 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n"
             "ly   3   2   1 2.00000000000000E+0000 Linienquelle in y-Richtung. Einheit: [mg/(ms)]\n"
             "fq   2   3   2 4.00000000000000E-0001 Fl\xe4" "chenquelle. Einheit: [mg/(m\xb2s)]\n"
             "xx   1   2   1 7.00000000000000E+0000 ignored\n"
             "pq   3   3   1 1.00000000000000E+0001\n"
             "lx   3   3   1 1.00000000000000E+0000\n"
             "\n",
         false);
    EXPECT_EQ(s_.substance, "NO2");
    EXPECT_FLOAT_EQ(s_.substance_value, 46.0f);
    EXPECT_FLOAT_EQ(s_.settling, 0.0f);
    EXPECT_FLOAT_EQ(s_.deposition, 0.01f);
    EXPECT_EQ(s_.max_source_layer, 3);

    // Emission in kg/kg per second: 1e-6 q / (1.29 V), times the source's length or area.
    auto rate = [](double q, double volume) { return 1e-6 * q / (1.29 * volume); };
    struct Cell {
        int i, j, k, type;
        double value;
    };
    const std::vector<Cell> cells = {
        {2, 2, 2, 1, rate(150.0, 100.0)},
        {3, 2, 3, 2, 10.0 * rate(3.0, 200.0)},
        {4, 3, 2, 3, 5.0 * rate(2.0, 100.0)},
        {3, 4, 3, 4, 50.0 * rate(0.4, 200.0)},
        {4, 4, 2, 2, rate(10.0, 100.0) + 10.0 * rate(1.0, 100.0)},  // code of the last source
    };
    double total = 0.0;
    for (int k = 1; k <= s_.nk; ++k)
        for (int j = 1; j <= s_.nj; ++j)
            for (int i = 1; i <= s_.ni; ++i) total += s_.source(i, j, k);
    double expected_total = 0.0;
    for (const Cell& c : cells) {
        EXPECT_NEAR(s_.source(c.i, c.j, c.k), c.value, 1e-6 * c.value) << c.i << "," << c.j << "," << c.k;
        EXPECT_EQ(s_.source_type(c.i, c.j, c.k), c.type) << c.i << "," << c.j << "," << c.k;
        expected_total += c.value;
    }
    EXPECT_NEAR(total, expected_total, 1e-6 * expected_total);  // the ignored type added nothing
    EXPECT_EQ(s_.source_type(2, 3, 2), 0);
}

TEST_F(Configuration, EndeMeansNoSources) {
    for (const char* name : {"ENDE", "ende"}) {
        read(kSourceGrid + name + "     0.00    0.00    0.00\npq   1   1   1 1.00000000000000E+0002\n", false);
        EXPECT_EQ(s_.max_source_layer, 0);
        for (int k = 1; k <= s_.nk; ++k)
            for (int j = 1; j <= s_.nj; ++j)
                for (int i = 1; i <= s_.ni; ++i) ASSERT_EQ(s_.source(i, j, k), 0.0f);
    }
}

TEST_F(Configuration, FlowRunStopsAfterTheRoughness) {
    const std::string text = kSourceGrid + "this is no substance line\n";
    EXPECT_EQ(error_of(text, true), "");
    EXPECT_NE(error_of(text, false).find("line 10"), std::string::npos);
}

TEST_F(Configuration, RejectsBadInputNamingFileAndLine) {
    struct Case {
        std::string text;
        bool flow;
        std::string where;  // part of the message
    };
    const std::string grid_tail = kSourceGrid.substr(kSourceGrid.find("    0.0   10.0"));
    const std::vector<Case> cases = {
        {"  88   3   2   0.0\n" + grid_tail, true, "line 1"},
        {"   3  88   2   0.0\n" + grid_tail, true, "line 1"},
        {"   3   3  49   0.0\n" + grid_tail, true, "line 1"},
        {"   0   3   2   0.0\n" + grid_tail, true, "line 1"},
        {"   3   3   2   0.0\n    0.0   1O.0   20.0   30.0\n", true, "line 2"},
        {"   3   3   2   0.0\n    0.0   10.0\n", true, "end of file"},  // x lines run short
        {kSourceGrid.substr(0, kSourceGrid.find("  0  0  0\n  0  0  0\n  0  0  0")) + "  0  0  0\n  0  3  0\n  0  0  0\n",
         true, "line 6"},  // level above nz
        {kSourceGrid.substr(0, kSourceGrid.find("  0  0  0\n  0  0  0\n  0  0  0")) + "  0  0  0\n  0 -1  0\n  0  0  0\n",
         true, "line 6"},
        {kSourceGrid.substr(0, kSourceGrid.find("j\n")) + "n\n 1.0\n  0  1  2\n  3  7  4\n  1  1  1\n", true,
         "line 11"},  // class outside 0..6
        {kSourceGrid, false, "end of file"},  // no substance line
        {kSourceGrid + "NO2 0 0 0\npq   4   1   1 1.0\n", false, "line 11"},
        {kSourceGrid + "NO2 0 0 0\npq   1   1   0 1.0\n", false, "line 11"},
        {kSourceGrid + "NO2 0 0 0\npq   1   1   1 1.0\nfq   1   2   3 1.0\n", false, "line 12"},
        {kSourceGrid + "NO2 0 0 0\npq   1   1\n", false, "end of file"},  // source line cut short
        // A rotation is an angle: two turns either way, as the wind direction
        // (3.4e38 degrees would turn the inflow by an angle that is not finite).
        {"   3   3   2 3.4E+38        0.0        0.0\n", true,
         "line 1: expected a grid rotation from -720 to 720 degrees, found 3.4e+38"},
        {"   3   3   2 -720.1\n", true, "line 1: expected a grid rotation from -720 to 720 degrees, found -720.1"},
        {"   3   3   2 1e30\n", true, "line 1: expected a grid rotation from -720 to 720 degrees, found 1e+30"},
        // Cells of zero or negative width, height or depth.
        {"   3   3   2   0.0\n    0.0   10.0   10.0   30.0\n", true, "line 2: expected x grid lines that increase"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   15.0   10.0\n", true,
         "line 3: expected y grid lines that increase, found 10 after 15"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   15.0\n    0.0    2.0    2.0\n",
         true, "line 4: expected layer boundaries that increase"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   15.0\n   -1.0    2.0    6.0\n",
         true, "line 4: expected the ground height 0.0 or above"},
        // Lines beyond the bound, where the squares of the spacings would
        // no longer be finite.
        {"   3   3   2   0.0\n 0.0 1.0e38 2.0e38 3.0e38\n", true,
         "line 2: expected x grid lines from -1e+06 to 1e+06 m, found 1e+38"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n 0 7e+18 1.4e+19 2.1e+19\n", true,
         "line 3: expected y grid lines from -1e+06 to 1e+06 m, found 7e+18"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   15.0\n    0.0    2.0 1000000.1\n",
         true, "line 4: expected layer boundaries up to 1e+06 m, found 1000000.1"},
        // Lines so close that the squares of the spacings would underflow,
        // or closer than a millimetre.
        {"   3   3   2   0.0\n 0 7e-30 1.4e-29 1.9e-29\n", true,
         "line 2: expected x grid lines at least 0.001 m apart, found 7e-30 after 0"},
        {"   3   3   2   0.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   15.0\n    0.0    2.0 2.0009\n", true,
         "line 4: expected layer boundaries at least 0.001 m apart, found 2.0009 after 2"},
        // Lines whose mirrored boundary line rounds onto them (the boundary
        // cell lies in the next coarser binade of single precision).
        {"   3   3   2   0.0\n -524288.0 -524287.96875 -524280.0 -524270.0\n", true,
         "line 2: expected x grid lines whose boundary"},
        // Negative roughness lengths: ground, wall, wall of the class form.
        {kSourceGrid.substr(0, kSourceGrid.find("j\n")) + "j\n -10.0 1.0\n", true,
         "line 9: expected a ground roughness length of 0 cm or more, found -10"},
        {kSourceGrid.substr(0, kSourceGrid.find("j\n")) + "j\n 10.0 -1.0\n", true, "line 9: expected a wall"},
        {kSourceGrid.substr(0, kSourceGrid.find("j\n")) + "n\n -2.0\n  0  1  2\n  3  1  4\n  1  1  1\n", true,
         "line 9: expected a wall"},
        // Settling and deposition velocities beyond 0..10 m/s, also for a
        // substance without sources (the settling enters the time step).
        {kSourceGrid + "NO2 0 1e30 0\npq   1   1   1 1.0\n", false,
         "line 10: expected a settling velocity from 0 to 10 m/s, found 1e+30"},
        {kSourceGrid + "NO2 0 1e6 0\n", false, "line 10: expected a settling velocity from 0 to 10 m/s"},
        {kSourceGrid + "NO2 0 10.01 0\n", false, "line 10: expected a settling velocity from 0 to 10 m/s"},
        {kSourceGrid + "NO2 0 -0.01 0\n", false, "line 10: expected a settling velocity from 0 to 10 m/s, found -0.01"},
        {kSourceGrid + "ENDE 0 -1 0\n", false, "line 10: expected a settling velocity"},
        {kSourceGrid + "NO2 0 0 -0.5\n", false, "line 10: expected a deposition velocity from 0 to 10 m/s, found -0.5"},
        {kSourceGrid + "NO2 0 0 100\n", false, "line 10: expected a deposition velocity from 0 to 10 m/s, found 100"},
        // Substance names that the level files could not carry as one word.
        {kSourceGrid + "NO\vx 0 0 0\n", false,
         "line 10: expected a substance name of one word without control characters, found 'NO\\x0bx'"},
        {kSourceGrid + "NO\x01x 0 0 0\n", false, "line 10: expected a substance name of one word"},
        {kSourceGrid + "NO\x1f 0 0 0\n", false, "line 10: expected a substance name of one word"},
        {kSourceGrid + "NO\rx 0 0 0\n", false, "found 'NO\\x0dx'"},
        {kSourceGrid + std::string("NO\0x 0 0 0\n", 12), false, "found 'NO\\x00x'"},
        {kSourceGrid + "NO\x7f 0 0 0\n", false, "found 'NO\\x7f'"},
        // Negative source strengths, also of a type that adds nothing.
        {kSourceGrid + "NO2 0 0 0\npq   1   1   1 -150.0\n", false,
         "line 11: expected a source strength from 0 to 1e+12, found -150"},
        {kSourceGrid + "NO2 0 0 0\npq   1   1   1 1.0\nfq   1   2   2 -1e-3 Fl\xe4" "chenquelle\n", false,
         "line 12: expected a source strength from 0 to 1e+12, found -0.001"},
        {kSourceGrid + "NO2 0 0 0\nxx   1   1   1 -1.0 ignored\n", false, "line 11: expected a source strength"},
        // Strengths within single precision beyond the bound of a strength,
        // and strengths within it whose source term, added up in a cell of a
        // cubic millimetre, lies beyond what the concentration result holds.
        {kSourceGrid + "NO2 0 0 0\nfq   1   1   1 3.4E+0038\n", false,
         "line 11: expected a source strength from 0 to 1e+12, found 3.4e+38"},
        {kSourceGrid + "NO2 0 0 0\nfq   1   1   1 1e36\n", false, "line 11: expected a source strength from 0 to 1e+12"},
        {kSourceGrid + "NO2 0 0 0\nfq   1   1   1 1.0001e12\n", false, "line 11: expected a source strength from 0"},
        {kTinyCellGrid + "NO2 0 0 0\npq   1   1   1 1e12\npq   1   1   1 1e12\n", false,
         "line 12: expected a source strength that gives a source term from 0 to 1e+15 kg/kg per second and a finite "
         "emission, found 1e+12 (source term 1.5503874e+15 in the cell)"},
        // A NUL byte is shown escaped, and the message goes on after it.
        {kSourceGrid.substr(0, kSourceGrid.find("  0  0  0\n  0  0  0\n  0  0  0")) + "  0  0  0\n  0  1" +
             std::string(1, '\0') + "x  0\n  0  0  0\n",
         true, "line 6: expected an integer, found '1\\x00x'"},
    };
    for (const Case& c : cases) {
        const std::string message = error_of(c.text, c.flow);
        EXPECT_NE(message.find("abc.inp"), std::string::npos) << c.text << "\n-> " << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << c.text << "\n-> " << message;
    }
    s_ = ModelState();
    s_.run.files.configuration = (dir_ / "missing.inp").string();
    EXPECT_THROW(read_configuration(s_), FileError);
}

// Rotations at the ends of their range are read as written.
TEST_F(Configuration, RotationsOfTwoTurnsAreRead) {
    for (const char* rotation : {" -720.0", " 720.0", " -0.0", " 359.9"}) {
        std::string text = kSourceGrid;
        text.replace(12, 6, rotation);
        ASSERT_EQ(error_of(text, true), "") << rotation;
        EXPECT_EQ(s_.rotation, std::stof(rotation)) << rotation;
    }
}

// Lines at the bound of a configuration's grid lines give boundary lines up
// to three times as far out; the model's binary results hold them, and its
// reader reads them back.
TEST_F(Configuration, GridLinesAtTheirBoundAreReadAndStored) {
    ASSERT_EQ(error_of("   1   1   1   0.0\n -1000000.0 1000000.0\n -1000000.0 1000000.0\n    0.0 1000000.0\n  0\n"
                       "j\n 10.0 1.0\n",
                       true),
              "");
    EXPECT_EQ(s_.x(1), -3.0e6f);
    EXPECT_EQ(s_.x(4), 3.0e6f);
    EXPECT_EQ(s_.y(1), -3.0e6f);
    EXPECT_EQ(s_.z(3), 1.0e6f);
    s_.level.fill(2);  // the roof indices of the set-up
    const std::string path = (dir_ / "abc.zwu").string();
    write_wind_file(s_, path, 0.0f, 0.0f);
    RecordReader f(path);
    const ResultHeader h = read_result_header(f, "wind result", false);
    EXPECT_EQ(h.xl(1), -3.0e6f);
    EXPECT_EQ(h.yl(4), 3.0e6f);
}

// Grid lines and layer boundaries 1 mm apart as written are read, closer
// ones refused, at any position; the boundary lines mirrored from them are
// held to the same rule. Lines whose texts differ by a millimetre but read as
// one float (1000000.000 and 1000000.001) are refused.
TEST_F(Configuration, GridLinesAMillimetreApartAsWrittenAreRead) {
    const std::string cells = kSourceGrid.substr(kSourceGrid.find("  0  0  0\n"));
    const std::string x = "    0.0   10.0   20.0   30.0";
    const std::string y = "    0.0    5.0   10.0   15.0";
    const std::string z = "    0.0    2.0    6.0";
    const struct {
        std::string x, y, z;
        const char* message;  // "" when read
    } cases[] = {
        {"0.000 0.001 0.002 0.003", y, z, ""},
        {x, "10.000 10.001 10.002 10.003", z, ""},
        {x, y, "10.000 10.001 10.002", ""},
        {x, y, "0.0 1000.000 1000.001", ""},
        {"1000.000 1000.001 1000.002 1000.003", "-1000.003 -1000.002 -1000.001 -1000.000", z, ""},
        {"0 0.001 0.002 0.0029", y, z, "line 2: expected x grid lines at least 0.001 m apart, found 0.0029 after 0.002"},
        {"0 0.0009 1 2", y, z, "line 2: expected x grid lines at least 0.001 m apart, found 9e-04 after 0"},
        {x, "10.000 10.001 10.0019 11", z, "line 3: expected y grid lines at least 0.001 m apart, found 10.0019 after 10.001"},
        {x, y, "0 10.000 10.0009", "line 4: expected layer boundaries at least 0.001 m apart, found 10.0009 after 10"},
        // One float apart at 1e6 (0.0625 m), and texts that read as one float.
        {"999999.8125 999999.875 999999.9375 1000000", y, z, ""},
        {"999999.9375 1000000.000 1000000.001 1000000.002", y, z, "line 2: expected x grid lines that increase, found 1e+06 after 1e+06"},
        {x, y, "0 999999.999 1000000.000", "line 4: expected layer boundaries that increase, found 1e+06 after 1e+06"},
        // Lines 0.9 mm apart as written, though their floats lie 1 mm apart.
        {"0.0 0.001 0.0019 5", y, z, "line 2: expected x grid lines at least 0.001 m apart, found 0.0019 after 0.001"},
        // A boundary cell whose mirrored line rounds onto the edge: the last
        // cell is 0.03125 m wide as written, but 2 * 524288 - 524287.96875 =
        // 524288.03125 lies halfway between two floats and rounds to 524288.
        {"524200 524250 524287.96875 524288", y, z,
         "line 2: expected x grid lines whose boundary cells are at least 0.001 m wide, found 524200 to 524288"},
        {x, "-524288 -524287.96875 -524250 -524200", z,
         "line 3: expected y grid lines whose boundary cells are at least 0.001 m wide, found -524288 to -524200"},
    };
    for (const auto& c : cases) {
        const std::string text = "   3   3   2   0.0\n" + c.x + "\n" + c.y + "\n" + c.z + "\n" + cells;
        const std::string message = error_of(text, true);
        if (std::string(c.message).empty()) {
            EXPECT_EQ(message, "") << c.x << " / " << c.y << " / " << c.z;
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.x << " / " << c.y << " / " << c.z << "\n-> " << message;
        }
    }
    // The first case as the model holds it: the boundary lines mirrored one
    // cell out, the last a rounding closer than 1 mm (0.0039999997).
    ASSERT_EQ(error_of("   3   3   2   0.0\n0.000 0.001 0.002 0.003\n" + y + "\n" + z + "\n" + cells, true), "");
    EXPECT_EQ(s_.x(1), -0.001f);
    EXPECT_EQ(s_.x(6), 2.0f * 0.003f - 0.002f);
    EXPECT_LT(s_.x(6) - s_.x(5), 0.001f);

    // Its binary results read back through the readers of the model and the
    // tools, which hold stored lines to the same rule, with the shortest
    // decimal of each float taken as written.
    s_.level.fill(2);
    const ModelState kept = s_;
    const std::string path = (dir_ / "abc.zwu").string();
    const struct {
        int line;      // x line changed before writing, 0: none
        float value;
        const char* message;  // "" when read
    } stored[] = {
        {0, 0.0f, ""},
        {1, -0.00100001f, ""},  // not the mirror, but 1 mm as written
        {1, -0.0009f, "record 3: expected grid lines at least 0.001 m apart, found x(2) = 0 after -9e-04"},
        {6, 0.0039f, "record 3: expected grid lines at least 0.001 m apart, found x(6) = 0.0039 after 0.003"},
        {6, 0.004f, ""},
        {4, 0.0019f, "record 3: expected grid lines at least 0.001 m apart, found x(4) = 0.0019 after 0.001"},
        {4, 0.0021f, "record 3: expected grid lines at least 0.001 m apart, found x(5) = 0.003 after 0.0021"},
        {4, 0.002f, ""},
    };
    for (const auto& c : stored) {
        s_ = kept;
        if (c.line != 0) s_.x(c.line) = c.value;
        write_wind_file(s_, path, 0.0f, 0.0f);
        RecordReader f(path);
        std::string message;
        try {
            read_result_header(f, "wind result", false);
        } catch (const FileError& e) {
            message = e.what();
        }
        if (std::string(c.message).empty()) {
            EXPECT_EQ(message, "") << c.line << " = " << c.value;
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.line << " = " << c.value << "\n-> " << message;
        }
    }
}

// The ends of the ranges of the substance line and the sources are accepted;
// a negative zero reads as no emission.
TEST_F(Configuration, SubstanceAndSourceRangesIncludeTheirEnds) {
    const struct {
        const char* lines;
        float settling, deposition;
    } cases[] = {
        {"NO2 0 10.0 10.0\npq   1   1   1 0.0\n", 10.0f, 10.0f},
        {"NO2 0 0.0 0.0\npq   1   1   1 -0.0\n", 0.0f, 0.0f},
        {"NO2 0 -0.0 0.001\npq   1   1   1 -1e-50\n", 0.0f, 0.001f},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(error_of(kSourceGrid + c.lines, false), "") << c.lines;
        EXPECT_EQ(s_.settling, c.settling) << c.lines;
        EXPECT_EQ(s_.deposition, c.deposition) << c.lines;
        EXPECT_EQ(s_.source(2, 2, 2), 0.0f) << c.lines;
        EXPECT_EQ(s_.source_type(2, 2, 2), 1) << c.lines;
    }
}

// The example data delivered in EIN.
TEST(ExampleConfigurations, ReadAndSetUp) {
    const std::string ein = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    ModelState s;
    s.run.flow = true;
    s.run.files.configuration = ein + "strasse.inp";
    read_configuration(s);
    EXPECT_EQ(s.ni, 28);
    EXPECT_EQ(s.nj, 23);
    EXPECT_EQ(s.nk, 18);
    build_obstacle_masks(s);
    grid_metrics(s);
    wall_distance(s);
    EXPECT_EQ(s.max_roof, 12);
    // The gateway of the passage file: open ground-floor faces through the block.
    for (int j = 8; j <= 10; ++j) EXPECT_EQ(s.mask_v(9, j, 2), 1) << j;
    EXPECT_EQ(s.mask_v(9, 8, 5), 0);
    EXPECT_EQ(s.mask_v(10, 8, 2), 0);
    // The street canyon between the rows of buildings.
    EXPECT_EQ(s.level(10, 12), 2);
    EXPECT_GT(s.level(10, 10), 2);
    EXPECT_GT(s.level(10, 13), 2);

    ModelState d;
    d.run.flow = false;
    d.run.files.configuration = ein + "quellen.inp";
    read_configuration(d);
    bool kinds[5] = {};
    int cells = 0;
    for (int k = 1; k <= d.nk; ++k)
        for (int j = 1; j <= d.nj; ++j)
            for (int i = 1; i <= d.ni; ++i)
                if (d.source(i, j, k) > 0.0f) {
                    kinds[d.source_type(i, j, k)] = true;
                    ++cells;
                }
    EXPECT_TRUE(kinds[1] && kinds[2] && kinds[3] && kinds[4]);
    EXPECT_EQ(cells, 1 + 2 * 25 + 9 + 9);
    EXPECT_EQ(d.max_source_layer, 12);
    float lo = 1e9f, hi = 0.0f;
    for (int j = 1; j <= d.nj - 1; ++j)
        for (int i = 1; i <= d.ni - 1; ++i) {
            lo = std::min(lo, d.z0(i, j));
            hi = std::max(hi, d.z0(i, j));
        }
    EXPECT_FLOAT_EQ(lo, 0.01f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
}

}  // namespace
}  // namespace zephlo
