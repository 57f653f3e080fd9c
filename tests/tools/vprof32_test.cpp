// vprof32: the speed at the reference height written as line 6 of the
// exchange file, run as a process in a program folder with the delivered
// transfer table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/fixed_format.h"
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

TEST(VprofTest, BadInputEndsWithoutAnAnswer) {
    enum Fault { NoExchangeFile, NoTable, BadValue, TooFewLines, GroundAnemometer, NegativeRoughness };
    const struct {
        Fault fault;
        const char* message;
    } cases[] = {
        {NoExchangeFile, "~vprof.~in"}, {NoTable, "qurel.tab"}, {BadValue, "line 3"}, {TooFewLines, "~vprof.~in"},
        {GroundAnemometer, "line 2: expected an anemometer height above the ground"},
        {NegativeRoughness, "line 4: expected a roughness length"}};
    for (const auto& c : cases) {
        VprofFolder f;
        f.inputs(2.0f, 10.0f, 0.0f, 10.0f, 100.0f);
        switch (c.fault) {
            case NoExchangeFile: ::unlink((f.dir / "~vprof.~in").c_str()); break;
            case NoTable: ::unlink((f.dir / "EIN/qurel.tab").c_str()); break;
            case BadValue: write_text(f.dir / "~vprof.~in", "2\n10\nstabil\n10\n100\n"); break;
            case TooFewLines: write_text(f.dir / "~vprof.~in", "2\n10\n0\n10\n"); break;
            case GroundAnemometer: f.inputs(2.0f, 0.0f, 0.0f, 10.0f, 100.0f); break;
            case NegativeRoughness: f.inputs(2.0f, 10.0f, 0.0f, -5.0f, 100.0f); break;
        }
        const std::string before = exists(f.dir / "~vprof.~in") ? read_text(f.dir / "~vprof.~in") : "";
        const auto r = f.run();
        EXPECT_NE(r.status, 0) << "fault " << c.fault;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "fault " << c.fault << ": " << r.output;
        if (c.fault == NoExchangeFile) {
            EXPECT_FALSE(exists(f.dir / "~vprof.~in"));
        } else {
            EXPECT_EQ(read_text(f.dir / "~vprof.~in"), before) << "fault " << c.fault;
        }
        EXPECT_EQ(tooltest::list_dir(f.dir.path()).size(), c.fault == NoExchangeFile ? 1u : 2u)
            << "no temporary file is left, fault " << c.fault;
    }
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
    EXPECT_EQ(vprof_exchange_text("1\n2\n3\n4\n5\n6 old\n", 5, 1.5f), "1\n2\n3\n4\n5\n   1.500  vprof [m/s]\n");
    EXPECT_EQ(vprof_exchange_text("1\r\n2\r\n3\r\n4\r\n5", 5, 12.3456f),
              "1\r\n2\r\n3\r\n4\r\n5\r\n  12.346  vprof [m/s]\r\n");
}

}  // namespace
