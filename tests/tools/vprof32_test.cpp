// vprof32: the speed at the reference height written as line 6 of the
// exchange file, run as a process in a program folder with the delivered
// transfer table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "common/fixed_format.h"
#include "common/text.h"
#include "model/profile.h"
#include "model/transfer_table.h"
#include "tool_process.h"
#include "tools/vprof32.h"

namespace {

using tooltest::exists;
using tooltest::lines_of;
using tooltest::read_text;
using tooltest::run_program;
using tooltest::TempDir;
using tooltest::write_text;

const std::string kTable = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab";

struct VprofFolder {
    TempDir dir;
    VprofFolder() {
        ::mkdir((dir / "EIN").c_str(), 0755);
        write_text(dir / "EIN/qurel.tab", read_text(kTable));
    }
    // Lines 1 to 5 as the front end writes them: 8 characters, 2 decimals.
    void inputs(float u, float z_anem, float dtdz, float z0_cm, float z_ref, const std::string& tail = "") {
        std::string t;
        for (float v : {u, z_anem, dtdz, z0_cm, z_ref}) t += zephlo::fmt_f(v, 8, 2) + "\n";
        write_text(dir / "~vprof.~in", t + tail);
    }
    tooltest::RunResult run() { return run_program(tooltest::tool("vprof32"), dir.path()); }
    std::vector<std::string> lines() { return lines_of(read_text(dir / "~vprof.~in")); }
    double answer() { return std::atof(lines().at(5).c_str()); }
};

TEST(VprofTest, ReferenceHeightAtTheAnemometerRepeatsTheSpeed) {
    const struct {
        float u, z, dtdz, z0;
    } cases[] = {{3.5f, 10.0f, 0.0f, 10.0f}, {1.23f, 25.0f, 1.0f, 50.0f}, {7.89f, 4.0f, -1.5f, 2.0f}};
    for (const auto& c : cases) {
        VprofFolder f;
        f.inputs(c.u, c.z, c.dtdz, c.z0, c.z);
        const auto r = f.run();
        ASSERT_EQ(r.status, 0) << r.output;
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[5], zephlo::fmt_f(c.u, 8, 3) + "  vprof [m/s]");
    }
}

TEST(VprofTest, SecondRunReplacesTheAnswer) {
    VprofFolder f;
    f.inputs(2.0f, 10.0f, 0.0f, 10.0f, 100.0f, "old answer\nand more\n");
    ASSERT_EQ(f.run().status, 0);
    const double first = f.answer();
    EXPECT_GT(first, 2.0);  // the wind grows with height
    EXPECT_EQ(f.lines().size(), 6u);
    // The front end's lines 1 to 5 stay byte for byte; only the speed changes.
    std::string text = read_text(f.dir / "~vprof.~in");
    text.replace(0, 8, zephlo::fmt_f(4.0f, 8, 2));
    write_text(f.dir / "~vprof.~in", text);
    ASSERT_EQ(f.run().status, 0);
    const auto lines = f.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "   10.00");
    EXPECT_NEAR(f.answer(), 2.0 * first, 0.0015);
}

TEST(VprofTest, StableStratificationIncreasesTheRatioAboveTheAnemometer) {
    auto ratio = [](float dtdz) {
        VprofFolder f;
        f.inputs(2.0f, 10.0f, dtdz, 10.0f, 100.0f);
        EXPECT_EQ(f.run().status, 0);
        return f.answer() / 2.0;
    };
    const double unstable = ratio(-1.0f), neutral = ratio(0.0f), stable = ratio(1.0f);
    EXPECT_GT(neutral, 1.0);
    EXPECT_GT(stable, neutral);
    EXPECT_GT(neutral, unstable);
    // Below the anemometer the speed is smaller.
    VprofFolder f;
    f.inputs(2.0f, 10.0f, 0.0f, 10.0f, 3.0f);
    ASSERT_EQ(f.run().status, 0);
    EXPECT_LT(f.answer(), 2.0);
}

// Bad input ends with a message naming file and line, exit status 1 and the
// exchange file as it was: no answer on line 6 or elsewhere.
TEST(VprofTest, BadInputEndsWithoutAnAnswer) {
    const struct {
        const char* name;
        const char* inputs;  // the exchange file; nullptr: none
        const char* message;
        const char* every_entry = nullptr;  // the entry of every coefficient of the transfer table
    } cases[] = {
        {"no exchange file", nullptr, "~vprof.~in: the profile exchange file does not exist"},
        {"not a number", "2\n10\nstabil\n10\n100\n", "~vprof.~in, line 3: expected a stratification (a number), found 'stabil'"},
        {"too few lines", "2\n10\n0\n10\n", "~vprof.~in, line 5: expected a reference height, found the end of the file"},
        // A blank line would shift the values and the answer by a line.
        {"blank line", "    2.00\n\n   10.00\n    0.00\n   10.00\n  100.00\n", "~vprof.~in, line 2: expected an anemometer "
                                                                            "height, found an empty line"},
        {"blank line with CR", "2\r\n10\r\n0\r\n  \r\n10\r\n100\r\n", "line 4: expected a roughness length, found an empty line"},
        {"anemometer on the ground", "2\n0\n0\n10\n100\n", "line 2: expected an anemometer height from 0.1 to 2010 m, found 0"},
        {"anemometer at 1e-45 m", "2\n1e-45\n0\n10\n100\n", "line 2: expected an anemometer height from 0.1 to 2010 m, found 1e-45"},
        // Heights within the profile column and above the roughness length.
        {"reference height beyond the column", "100\n0.1\n0\n1000\n10000\n",
         "line 5: expected a reference height from 0.1 to 2010 m, found 10000"},
        {"anemometer above the column", "2\n2010.01\n0\n10\n100\n", "line 2: expected an anemometer height from 0.1 to 2010 m"},
        {"anemometer within the roughness", "100\n0.1\n0\n1000\n100\n",
         "line 2: expected an anemometer height above the roughness length of 10 m (line 4), found 0.1"},
        {"anemometer at the roughness length", "2\n10\n0\n1000\n100\n",
         "line 2: expected an anemometer height above the roughness length of 10 m (line 4), found 10"},
        {"reference height at the roughness length", "2\n20\n0\n500\n5\n",
         "line 5: expected a reference height above the roughness length of 5 m (line 4), found 5"},
        // A height at the roughness length of 10 cm, as the front end writes it.
        {"anemometer at a roughness length of 10 cm", "    3.00\n    0.10\n    0.00\n   10.00\n   10.00\n",
         "line 2: expected an anemometer height above the roughness length of 0.1 m (line 4), found 0.1"},
        // Fractional lengths: the height written as the length in m.
        {"anemometer at a roughness length of 10.40 cm", "    3.00\n  0.1040\n    0.00\n   10.40\n   10.00\n",
         "line 2: expected an anemometer height above the roughness length of 0.104 m (line 4), found 0.104"},
        {"reference height at a roughness length of 10.23 cm", "3\n2\n0\n10.23\n0.1023\n",
         "line 5: expected a reference height above the roughness length of 0.1023 m (line 4), found 0.1023"},
        // Within every range, but the answer lies beyond the speeds the
        // model stores (and would not fit its 8 characters either).
        {"answer beyond the stored bound", "100\n0.1\n100\n0\n10\n",
         "~vprof.~in: the profile gives a speed at the reference height beyond the model's bound of 1000 m/s for these "
         "inputs (found 2665.17"},
        {"answer beyond its field", "100\n0.1\n100\n0\n2010\n",
         "~vprof.~in: the profile gives a speed at the reference height beyond the model's bound of 1000 m/s for these "
         "inputs (found 13914.507 m/s)"},
        {"negative roughness", "2\n10\n0\n-5\n100\n", "line 4: expected a roughness length from 0 to 1000 cm, found -5"},
        {"roughness 99999 cm", "2\n10\n0\n99999\n100\n", "line 4: expected a roughness length from 0 to 1000 cm"},
        {"speed 3.4e38", "3.4e38\n10\n0\n10\n100\n", "line 1: expected a wind speed from 0 to 100 m/s, found 3.4e+38"},
        {"negative speed", "-2\n10\n0\n10\n100\n", "line 1: expected a wind speed from 0 to 100 m/s, found -2"},
        {"stratification 1e30", "2\n10\n-1e30\n10\n100\n", "line 3: expected a stratification from -100 to 100 K/100 m"},
        {"reference height below the ground", "2\n10\n0\n10\n-5\n", "line 5: expected a reference height from 0.1"},
        {"beyond the float range", "2\n10\n0\n10\n1e39\n", "line 5: expected a reference height (a number), found '1e39'"},
        // Tables whose profile gives no answer (all zeros) or a wrong one
        // (all 1e-30) are refused where they are read, with file and line.
        {"table of zeros", "2\n10\n0\n10\n100\n", "EIN/qurel.tab, line 1: expected a table value from 1 to 10000, found 0",
         "0.0"},
        {"table of 1e-30", "3\n10\n0\n10\n20\n",
         "EIN/qurel.tab, line 1: expected a table value from 1 to 10000, found 1e-30", "1e-30"},
        {"no transfer table", "2\n10\n0\n10\n100\n", "qurel.tab"},
    };
    for (const auto& c : cases) {
        VprofFolder f;
        if (c.inputs) write_text(f.dir / "~vprof.~in", c.inputs);
        if (std::string(c.name) == "no transfer table") ::unlink((f.dir / "EIN/qurel.tab").c_str());
        if (c.every_entry) {
            // Every coefficient the same, the axes as delivered.
            std::string table;
            const auto lines = lines_of(read_text(f.dir / "EIN/qurel.tab"));
            for (size_t n = 0; n < lines.size(); ++n) {
                std::string l = lines[n];
                if (n + 2 < lines.size()) {
                    l.clear();
                    for (int m = 0; m < 9; ++m) l += std::string(" ") + c.every_entry;
                }
                table += l + "\n";
            }
            write_text(f.dir / "EIN/qurel.tab", table);
        }
        const auto r = f.run();
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.rfind("vprof32: ", 0), 0u) << c.name << ": " << r.output;
        if (c.inputs) {
            EXPECT_EQ(read_text(f.dir / "~vprof.~in"), c.inputs) << c.name;
        } else {
            EXPECT_FALSE(exists(f.dir / "~vprof.~in"));
        }
        EXPECT_EQ(tooltest::list_dir(f.dir.path()).size(), c.inputs ? 2u : 1u) << "no temporary file is left, " << c.name;
    }
}

// The answer the model's profile gives for these inputs, as line 6 holds it.
std::string profile_answer(float u, float z_anem, float dtdz, float z0_cm, float z_ref) {
    zephlo::SurfaceTransferTable table;
    zephlo::read_transfer_table(table, kTable);
    zephlo::ProfileColumn col;
    zephlo::profile_model(col, table, 0.01f * z0_cm, zephlo::buoyancy_n2(dtdz));
    return zephlo::fmt_f(zephlo::profile_scaled(col, u, z_anem, z_ref), 8, 3) + "  vprof [m/s]";
}

// Lines 1 to 5 are one number each, read as the first word of the line; the
// answer is always line 6, the computed profile at the reference height, in a
// program folder with a blank, a comma and an umlaut too.
TEST(VprofTest, AnswerIsAlwaysLineSix) {
    const struct {
        const char* name;
        std::string inputs;
        float u, z_anem, dtdz, z0_cm, z_ref;
    } cases[] = {
        {"as the front end writes", "    2.00\n   10.00\n    0.00\n   10.00\n  100.00\n", 2, 10, 0, 10, 100},
        {"words after the number, CR LF, an old answer", "2.0 m/s\r\n10,x\r\n1.5\r\n10 cm\r\n25\r\n   9.999  vprof [m/s]\r\n",
         2, 10, 1.5f, 10, 25},
        {"at the upper ends of the ranges", "100\n2010\n100\n1000\n10.1\n", 100, 2010, 100, 1000, 10.1f},
        {"at the lower ends of the ranges", "0\n0.1\n-100\n0\n2010\n", 0, 0.1f, -100, 0, 2010},
        {"below the anemometer, unstable", "3.5\n40\n-2\n50\n4\n", 3.5f, 40, -2, 50, 4},
        {"smooth ground", "2\n10\n0\n0.00\n100\n", 2, 10, 0, 0, 100},
        // -0 is the roughness 0, as in every reader of the system.
        {"roughness -0", "2\n10\n0\n-0.00\n100\n", 2, 10, 0, 0, 100},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string folder = dir / "Pr\xc3\xbc" "f, ordner";
        ::mkdir(folder.c_str(), 0755);
        ::mkdir((folder + "/EIN").c_str(), 0755);
        write_text(folder + "/EIN/qurel.tab", read_text(kTable));
        write_text(folder + "/~vprof.~in", c.inputs);
        const auto r = run_program(tooltest::tool("vprof32"), folder);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;
        const auto lines = lines_of(read_text(folder + "/~vprof.~in"));
        ASSERT_EQ(lines.size(), 6u) << c.name;
        EXPECT_EQ(lines_of(c.inputs)[4], lines[4]) << c.name;
        EXPECT_EQ(lines[5].substr(0, 21), profile_answer(c.u, c.z_anem, c.dtdz, c.z0_cm, c.z_ref)) << c.name;  // without a CR
        EXPECT_NE(c.z_ref, c.z_anem) << c.name << ": the answer would only repeat the speed";
    }
    // On smooth ground 2 m/s at 10 m are 2.371 m/s at 100 m.
    EXPECT_EQ(profile_answer(2, 10, 0, 0, 100), "   2.371  vprof [m/s]");
}

TEST(VprofTest, ExchangeFileFoundWhateverTheCase) {
    VprofFolder f;
    f.inputs(2.0f, 10.0f, 0.0f, 10.0f, 10.0f);
    ::rename((f.dir / "~vprof.~in").c_str(), (f.dir / "~VPROF.~IN").c_str());
    ::rename((f.dir / "EIN").c_str(), (f.dir / "Ein").c_str());
    const auto r = f.run();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(exists(f.dir / "~vprof.~in"));
    EXPECT_EQ(lines_of(read_text(f.dir / "~VPROF.~IN")).at(5), "   2.000  vprof [m/s]");
}

TEST(VprofTest, AnswerKeepsTheLineEndsOfTheInputs) {
    using zephlo::tools::vprof_exchange_text;
    EXPECT_EQ(vprof_exchange_text("1\n2\n3\n4\n5\n6 old\n", 1.5f), "1\n2\n3\n4\n5\n   1.500  vprof [m/s]\n");
    EXPECT_EQ(vprof_exchange_text("1\r\n2\r\n3\r\n4\r\n5", 12.3456f),
              "1\r\n2\r\n3\r\n4\r\n5\r\n  12.346  vprof [m/s]\r\n");
}

}  // namespace

namespace zephlo::tools {
namespace {

// Roughness lengths far below any real ground, down to the denormals of single
// precision: each gives the answer of the logarithmic law below the first
// level (4.4 m/s here, nearing its limit as the length shrinks) or is refused
// with its line, never a wrong answer. Below the first level the profile grows
// towards level 1 as the roughness length shrinks, so every answer lies
// between that of the largest length and the profile's value at level 1 (the
// limit of the law), and shrinking the length never lowers it.
TEST(VprofTest, TinyRoughnessLengthsGiveTheLawsAnswerOrAreRefused) {
    // 5 m/s at 10 m, neutral, asked for at 0.1 m: both through the law's
    // quotient ln((h + z0)/z0), which overflows single precision for a length
    // below about 1e-36 cm.
    auto answer = [](float z0_cm, std::string& output) {
        VprofFolder f;
        f.inputs(5.0f, 10.0f, 0.0f, 0.0f, 0.1f);
        // The roughness length in its shortest form, as the front end's 2
        // decimals could not carry it.
        const std::string text = "5\n10\n0\n" + float_text(z0_cm) + "\n0.1\n";
        write_text(f.dir / "~vprof.~in", text);
        const auto r = f.run();
        output = r.output;
        if (r.status != 0) {
            EXPECT_EQ(read_text(f.dir / "~vprof.~in"), text) << "refused, the file stays as it was";
            return -1.0;
        }
        return f.answer();
    };
    // The limit: the column is the same for every one of these lengths (its
    // surface layer caps ln(z/z0)), and the law's quotient of logarithms
    // tends to 1, so the profile tends to its value at level 1 (1 m).
    SurfaceTransferTable table;
    read_transfer_table(table, kTable);
    ProfileColumn col;
    profile_model(col, table, 1e-32f, buoyancy_n2(0.0f));
    const double limit = profile_scaled(col, 5.0f, 10.0f, 1.0f);

    // Every power of ten, the smallest normal number and its neighbour below,
    // the denormals around the smallest length carried in metres.
    const float denorm = std::numeric_limits<float>::denorm_min();
    std::vector<float> lengths = {1e-30f, 1e-31f, 1e-32f, 1e-33f, 1e-34f, 1e-35f, 1e-36f, 1e-37f,
                                  1e-38f, 1e-39f, 1e-40f, 1e-41f, 1e-42f, 1e-43f, 1e-44f, 1e-45f,
                                  1.17549435e-38f, 1.1754942e-38f, 2e-40f, 7.2e-44f, 7.1e-44f, 7e-44f, 2 * denorm};
    std::sort(lengths.begin(), lengths.end(), std::greater<float>());  // shrinking

    std::string output;
    const double largest = answer(lengths.front(), output);
    ASSERT_GT(largest, 4.0) << output;
    double before = largest;
    for (float z0 : lengths) {
        const double a = answer(z0, output);
        if (z0 < kVprofMinPositiveRoughness) {
            EXPECT_EQ(a, -1.0) << z0;
            EXPECT_NE(output.find("~vprof.~in, line 4: expected a roughness length of 0 or from 7.1e-44 to 1000 cm (a "
                                  "smaller one is 0 m in single precision), found " + float_text(z0)),
                      std::string::npos)
                << output;
            continue;
        }
        EXPECT_TRUE(a >= before && a <= limit + 0.0005) << z0 << ": " << a << " (" << output << ")";
        before = a;
    }
    std::printf("answers from %.3f (1e-30 cm) to %.3f (7.1e-44 cm), limit %.3f m/s\n", largest, before, limit);
    EXPECT_GT(before, largest);

    // Lengths whose quotient stays finite give the answers they always gave.
    EXPECT_EQ(answer(1e-36f, output), 4.428) << output;
    EXPECT_EQ(answer(1e-30f, output), 4.406) << output;
    EXPECT_EQ(answer(0.01f, output), 3.120) << output;
    // Judged as written: lengths that single precision reads as 0 are no 0
    // (the law's answer for 0 is not theirs), and only a zero written as zero
    // gives the answer of 0.
    const double zero = answer(0.0f, output);
    ASSERT_GT(zero, 0.0) << output;
    const std::string fifty = "0." + std::string(49, '0') + "1";
    for (const std::string& text : {std::string("1e-46"), std::string("5e-46"), std::string("1e-300"), fifty,
                                    std::string("-1e-46")}) {
        SCOPED_TRACE(text);
        VprofFolder f;
        const std::string input = "5\n10\n0\n" + text + "\n0.1\n";
        write_text(f.dir / "~vprof.~in", input);
        const auto r = f.run();
        EXPECT_EQ(r.status, 1) << r.output;
        const std::string expected = text[0] == '-' ? "expected a roughness length from 0 to 1000 cm, found "
                                                    : "expected a roughness length of 0 or from 7.1e-44 to 1000 cm (a "
                                                      "smaller one is 0 m in single precision), found ";
        EXPECT_NE(r.output.find("~vprof.~in, line 4: " + expected + text + "\n"), std::string::npos) << r.output;
        EXPECT_EQ(read_text(f.dir / "~vprof.~in"), input);
    }
    for (const char* text : {"0", "0.", "-0.0", ".000", "0.00E-99", "0d5", "+0.0000000000000000000000000000000000"}) {
        SCOPED_TRACE(text);
        VprofFolder f;
        write_text(f.dir / "~vprof.~in", std::string("5\n10\n0\n") + text + "\n0.1\n");
        const auto r = f.run();
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(f.answer(), zero);
    }

    // The smallest positive length is carried in metres, the next smaller not.
    EXPECT_GT(0.01f * kVprofMinPositiveRoughness, 0.0f);
    EXPECT_EQ(0.01f * std::nextafter(kVprofMinPositiveRoughness, 0.0f), 0.0f);
}

}  // namespace
}  // namespace zephlo::tools
