// Run log and progress lines: the start-parameter block of the four run
// kinds, the step lines of flow and dispersion runs and the end message.
#include "model/run_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "model/routines.h"
#include "temp_dir.h"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

// Returns the file's lines without their newline characters; a file that cannot be opened gives an
// empty vector, which the size assertions then report as a count mismatch.
std::vector<std::string> read_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A head that reaches up to column 51, then a file name padded to 80 characters.
std::string named(const std::string& head, const std::string& name) {
    // With "EIN/abc.inp" (11 characters) the name is followed by 69 blanks, so every file line of
    // the log is the head plus exactly 80 columns.
    return head + name + std::string(80 - name.size(), ' ');
}

// Each test gets a fresh temporary directory and a fresh ModelState; of the file names set below,
// only the run log is written inside that directory.
class RunLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The run log lies in the AUS folder, so the folder must exist before
        // write_start_parameters opens the log; UnwritableLogIsAnError relies on a folder that is
        // never created.
        fs::create_directories(dir_ / "AUS");
    }
    void TearDown() override {
        // Closes a log a test left open, for example when an ASSERT returned before the test's own
        // fclose or close_run_log; tests that close it themselves set s_.log to null so it is not
        // closed twice.
        if (s_.log) std::fclose(s_.log);
    }

    // A run with the names the control file would give for prefix "abc"
    // (output), "wnd" (wind input) and "kon" (concentration input).
    void set_run(bool flow, bool follow_up) {
        // Only run_log is an absolute path; the other names are compared only as text in the log.
        // The log's extension follows the run kind: .prs for flow, .pra for dispersion.
        RunState& r = s_.run;
        r.flow = flow;
        r.follow_up = follow_up;
        FileNames& f = r.files;
        f.configuration = "EIN/abc.inp";
        f.wind_table = "AUS/abc.uvw";
        f.turbulence_table = "AUS/abc.tur";
        f.concentration_table = "AUS/abc.kon";
        f.run_log = (dir_ / (flow ? "AUS/abc.prs" : "AUS/abc.pra")).string();
        f.wind_out = "AUS/abc.zwu";
        f.turbulence_out = "AUS/abc.zwt";
        f.concentration_out = "AUS/abc.zwk";
        f.wind_in = "AUS/wnd.zwu";
        f.turbulence_in = "AUS/wnd.zwt";
        f.concentration_in = "AUS/kon.zwk";
    }

    // tmp_ is declared before dir_ so it is constructed first; dir_ reads its path in its
    // initializer, and swapping the two members would read an unconstructed object.
    test::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    ModelState s_;
};

TEST_F(RunLog, StartParametersOfTheFourRunKinds) {
    const std::string c52 = "                                                   ";  // up to column 51
    const std::string config = named(" Konfigurationsdatei                               ", "EIN/abc.inp");
    const std::vector<std::string> flow_outputs = {
        named(" Tabellen     Windfeld                             ", "AUS/abc.uvw"),
        named(" Tabellen     Turbulenzfeld                        ", "AUS/abc.tur"),
        named(" Binaerdatei  Windfeld                             ", "AUS/abc.zwu"),
        named(" Binaerdatei  Turbulenzfeld                        ", "AUS/abc.zwt")};
    const std::vector<std::string> dispersion_outputs = {
        named(" Tabellen     Immissionsfeld                       ", "AUS/abc.kon"),
        named(" Binaerdatei  Immissionsfeld                       ", "AUS/abc.zwk")};
    const std::vector<std::string> inputs = {
        named(" Eingabedatei Windfeld                             ", "AUS/wnd.zwu"),
        named(" Eingabedatei Turbulenzfeld                        ", "AUS/wnd.zwt")};
    const std::string concentration_input = named(" Eingabedatei Immissionsfeld                       ", "AUS/kon.zwk");
    const std::vector<std::string> files_head = {" ", " EIN- UND AUSGABEDATEIEN", " -----------------------", config, " "};

    // One run kind: the flags and run parameters put into RunState, and the expected log as parts
    // joined in order, so shared blocks such as files_head are written once.
    struct Case {
        const char* name;
        bool flow, follow_up, eeps;
        int32_t steps, nik;
        Criterion criterion;
        float time_limit;
        std::vector<std::vector<std::string>> expected;  // concatenated
    };
    // The cases show which settings reach the log: the anemometer, wind and stratification lines
    // appear only for the new flow run although every case sets them; "Abbruch nach" appears only
    // under Criterion::TimeLimit, with 600.7 s printed as 600; eeps picks E-eps-Modell over
    // K-Modell; only dispersion runs name the advection, nik 2 adding a correction-step line from
    // column 52; inputs are listed for every run except the new flow run, the concentration input
    // only for the follow-up dispersion run.
    const std::vector<Case> cases = {
        {"new flow run", true, false, true, 9999, 0, Criterion::TimeLimit, 3600.0f,
         {{" STARTPARAMETER", " --------------", " ",
           " Neuer Lauf ueber                                  9999 Zeitschritte",
           " Abbruchkriterium                                  Zeitlimit",
           " Abbruch nach                                      3600 Sekunden",
           " ",
           " Anemometerhoehe                                10.0 m",
           " Windgeschwindigkeit in Anemometerhoehe          3.5 m/s",
           " Windrichtung (0 = N)                          270.0 Grad",
           " Thermische Schichtung                          -0.5 K/100m",
           " ",
           " Turbulenzschliessung                              E-eps-Modell"},
          files_head, flow_outputs, {" ", " "}}},
        {"follow-up flow run", true, true, false, 100, 0, Criterion::Stationary, 0.0f,
         {{" STARTPARAMETER", " --------------", " ",
           " Folgelauf ueber                                   100 Zeitschritte",
           " Abbruchkriterium                                  Stationaritaet",
           " ",
           " Turbulenzschliessung                              K-Modell"},
          files_head, flow_outputs, {" "}, inputs, {" "}}},
        {"new dispersion run", false, false, true, 5, 0, Criterion::TimeLimit, 600.7f,
         {{" STARTPARAMETER", " --------------", " ",
           " Neuer Lauf ueber                                    5 Zeitschritte",
           " Abbruchkriterium                                  Zeitlimit",
           " Abbruch nach                                      600 Sekunden",
           " ",
           " Turbulenzschliessung                              E-eps-Modell",
           " Advektion                                         Upstream"},
          files_head, dispersion_outputs, {" "}, inputs, {" "}}},
        {"follow-up dispersion run", false, true, false, 100, 2, Criterion::Stationary, 1800.0f,
         {{" STARTPARAMETER", " --------------", " ",
           " Folgelauf ueber                                   100 Zeitschritte",
           " Abbruchkriterium                                  Stationaritaet",
           " ",
           " Turbulenzschliessung                              K-Modell",
           " Advektion                                         Smolarkiewicz",
           c52 + "2 Korrekturschritte"},
          files_head, dispersion_outputs, {" "}, inputs, {concentration_input, " "}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the state so no setting of the previous case leaks into this one; the previous
        // log was already closed and nulled below.
        s_ = ModelState();
        set_run(c.flow, c.follow_up);
        RunState& r = s_.run;
        r.eeps = c.eeps;
        r.steps = c.steps;
        r.nik = c.nik;
        r.criterion = c.criterion;
        r.time_limit = c.time_limit;
        r.zanem = 10.0f;
        r.uv0 = 3.5f;
        r.winku = 270.0f;
        r.dtdz = -0.5f;
        write_start_parameters(s_);
        // The log is closed before reading so buffered output reaches the file, and nulled so
        // TearDown does not close it again.
        ASSERT_NE(s_.log, nullptr);
        std::fclose(s_.log);
        s_.log = nullptr;

        std::vector<std::string> expected;
        for (const auto& part : c.expected) expected.insert(expected.end(), part.begin(), part.end());
        const std::vector<std::string> lines = read_lines(r.files.run_log);
        // Asserting the count first keeps the line loop inside both vectors; the message gives the
        // 1-based line number.
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t n = 0; n < lines.size(); ++n) EXPECT_EQ(lines[n], expected[n]) << "line " << n + 1;
    }
}

TEST_F(RunLog, ConfigurationNameFromTheBinaryHeader) {
    set_run(false, false);
    // A set config_name replaces files.configuration ("EIN/abc.inp") on the Konfigurationsdatei
    // line.
    s_.config_name = "EIN/other.inp";
    write_start_parameters(s_);
    std::fclose(s_.log);
    s_.log = nullptr;
    const std::vector<std::string> lines = read_lines(s_.run.files.run_log);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        named(" Konfigurationsdatei                               ", "EIN/other.inp")),
              lines.end());
}

TEST_F(RunLog, FlowStepLinesAndEndMessage) {
    set_run(true, false);
    // An existing log under another case is replaced, not duplicated.
    std::ofstream(dir_ / "AUS/ABC.PRS") << "old run\n";
    s_.run.criterion = Criterion::Stationary;
    write_start_parameters(s_);
    // block counts the start-parameter lines so the step lines can be indexed after them; the log
    // is read under the existing upper-case name, and no lower-case file may appear beside it.
    const size_t block = read_lines(dir_ / "AUS/ABC.PRS").size();
    EXPECT_FALSE(fs::exists(dir_ / "AUS/abc.prs"));

    s_.sor_sweeps = 12;
    s_.max_div = 2.5e-3f;
    s_.max_div_i = 3;
    s_.max_div_j = 4;
    s_.max_div_k = 5;
    s_.rel_u = 1.5f;
    s_.rel_v = 0.25f;
    s_.rel_w = 0.0f;
    s_.run.dt = 2.5f;
    s_.run.time = 2.5f;
    s_.run.step = 1;
    // The step lines go both to standard output and to the log, so the console is captured and
    // compared with the same lines.
    testing::internal::CaptureStdout();
    write_flow_step(s_);
    s_.run.step = 2;
    s_.run.time = 5.0f;
    // A relative change of 123.456 is printed with two decimals as 123.46 and ends in the same
    // column as 1.50 in the line before.
    s_.rel_u = 123.456f;
    write_flow_step(s_);
    // From 1000 s on the time fills its field, and a stationary run ends at
    // 1e6 s: the time keeps a blank before it, apart from the time step.
    s_.rel_u = 0.0f;
    for (const float t : {1234.5f, 1.0e6f}) {
        ++s_.run.step;
        s_.run.time = t;
        write_flow_step(s_);
    }
    const std::string console = testing::internal::GetCapturedStdout();

    // The three header lines come from the first write_flow_step call: the capture began after
    // write_start_parameters, and the log grows by exactly these lines after block. max_div 2.5e-3
    // appears as 0.2500E-02, followed by its cell 3 4 5.
    const std::vector<std::string> expected = {
        "    Zeitschr.  Summe  ****** SOR-Iteration ******   rel. Geschw.-aend. (%)",
        "    Nr. (sec)  (sec)  Schr.  Div. (1/s)   i  j  k      u       v       w",
        "    ======================================================================",
        "      1  2.50   2.50   12    0.2500E-02   3  4  5     1.50    0.25    0.00",
        "      2  2.50   5.00   12    0.2500E-02   3  4  5   123.46    0.25    0.00",
        "      3  2.50 1234.50  12    0.2500E-02   3  4  5     0.00    0.25    0.00",
        "      4  2.50 1000000.00 12    0.2500E-02   3  4  5    0.00    0.25    0.00",
    };
    std::string expected_console;
    for (const std::string& line : expected) expected_console += line + "\n";
    EXPECT_EQ(console, expected_console);

    // Written as the run goes: a stopped run keeps what is in the file now.
    std::vector<std::string> lines = read_lines(dir_ / "AUS/ABC.PRS");
    // The log already holds every step line before the end message, so each line is written when
    // its step is called.
    ASSERT_EQ(lines.size(), block + expected.size());
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(lines[block + n], expected[n]);

    // Ended by the step count without stationarity: a blank line only.
    write_end_message(s_);
    close_run_log(s_);
    // close_run_log leaves s_.log null, so TearDown has nothing left to close.
    EXPECT_EQ(s_.log, nullptr);
    lines = read_lines(dir_ / "AUS/ABC.PRS");
    // The criterion is Stationary and run.stationary stays false, so only the blank line is added.
    ASSERT_EQ(lines.size(), block + expected.size() + 1);
    EXPECT_EQ(lines.back(), " ");
}

TEST_F(RunLog, EndMessages) {
    // The message appears only when the chosen criterion is met: under Stationary the flag decides
    // and the limit is ignored (100 s past a 50 s limit gives none); under TimeLimit a time equal
    // to the limit counts as reached, while 590 s of 600 s gives none even when stationary.
    struct Case { Criterion criterion; bool stationary; float time, limit; std::vector<std::string> tail; };
    const Case cases[] = {
        {Criterion::Stationary, true, 100.0f, 0.0f, {" ", " ---> Stationaritaetskriterium erreicht !"}},
        {Criterion::Stationary, false, 100.0f, 50.0f, {" "}},
        {Criterion::TimeLimit, false, 600.0f, 600.0f, {" ", " ---> Zeitlimit erreicht !"}},
        {Criterion::TimeLimit, true, 590.0f, 600.0f, {" "}},
    };
    for (const Case& c : cases) {
        // Each case starts from a default state; the previous case's log was closed by
        // close_run_log.
        s_ = ModelState();
        set_run(true, true);
        s_.run.criterion = c.criterion;
        s_.run.stationary = c.stationary;
        s_.run.time = c.time;
        s_.run.time_limit = c.limit;
        write_start_parameters(s_);
        const size_t block = read_lines(s_.run.files.run_log).size();
        write_end_message(s_);
        close_run_log(s_);
        const std::vector<std::string> lines = read_lines(s_.run.files.run_log);
        // Everything after the start block must equal the tail; the cast gives the iterator offset
        // a signed type.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(block), lines.end()), c.tail);
    }
}

TEST_F(RunLog, DispersionStepLinesAndTheUnchangingField) {
    set_run(false, false);
    s_.run.criterion = Criterion::TimeLimit;
    s_.run.time_limit = 600.0f;
    write_start_parameters(s_);
    const size_t block = read_lines(s_.run.files.run_log).size();

    testing::internal::CaptureStdout();
    s_.run.step = 1;
    s_.run.time = 5.0f;
    // c_max and c_change_max are printed multiplied by the same factor (1.0e-9 as 0.1290E-02,
    // 5.0e-10 as 0.6450E-03), while c_rel_change 0.25 is printed as 0.2500E+00.
    s_.c_max = 1.0e-9f;
    s_.c_change_max = 5.0e-10f;
    s_.c_rel_change = 0.25f;
    write_dispersion_step(s_);
    // A step that still changes the field leaves the flag and the model time as they are.
    EXPECT_FALSE(s_.run.stationary);
    EXPECT_EQ(s_.run.time, 5.0f);
    // Nothing changes any more: the line still shows the model time, which
    // only then jumps to 1e6 s so that the time limit ends the run.
    s_.run.step = 2;
    s_.run.time = 10.0f;
    s_.c_change_max = 0.0f;
    s_.c_rel_change = 0.0f;
    write_dispersion_step(s_);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s_.run.stationary);
    // With no change left the flag is set and the time becomes 1e6 s, above the 600 s limit, after
    // the line has shown 10.00.
    EXPECT_EQ(s_.run.time, 1.0e6f);
    write_end_message(s_);
    close_run_log(s_);

    const std::vector<std::string> expected = {
        "       Zeits./Zeit    Konzentrations-    Maximale        Relative",
        "        Nr.  (sec)   maximum (mg/m**3)   Aenderung       Aenderung",
        "       ===========================================================",
        "         1    5.00      0.1290E-02      0.6450E-03      0.2500E+00",
        "         2   10.00      0.1290E-02      0.0000E+00      0.0000E+00",
    };
    std::string expected_console;
    for (const std::string& line : expected) expected_console += line + "\n";
    EXPECT_EQ(console, expected_console);
    const std::vector<std::string> lines = read_lines(s_.run.files.run_log);
    // Two lines follow the steps: the blank line and the time-limit message, given because 1e6 s
    // exceeds the 600 s limit.
    ASSERT_EQ(lines.size(), block + expected.size() + 2);
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(lines[block + n], expected[n]);
    EXPECT_EQ(lines.back(), " ---> Zeitlimit erreicht !");
}

TEST_F(RunLog, UnwritableLogIsAnError) {
    set_run(true, false);
    s_.run.files.run_log = (dir_ / "NOFOLDER/abc.prs").string();
    // NOFOLDER is never created, so the log cannot be opened and write_start_parameters throws
    // FileError.
    EXPECT_THROW(write_start_parameters(s_), FileError);
}

}  // namespace
}  // namespace zephlo
