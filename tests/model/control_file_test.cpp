// Reading of the control file and the driver's start and stop behaviour.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/list_reader.h"
#include "model/control_file.h"
#include "model/routines.h"

namespace fs = std::filesystem;
using namespace zephlo;

namespace {

// One value line: the label padded to 69 characters, the value from column 70.
std::string value_line(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(69, ' ');
    return line + value + "\n";
}

struct Values {
    std::string modell = "s", konf = "abc", istart = "1", isteps = "100", z0 = "10", zanem = "10.0",
                uv0 = "3.00", winku = "270.00", dtdz = "0.00", eeps = "e", abbr = "s", nik = "1", aus = "abc",
                wind = "wind", konz = "konz";
};

// Writes a control file with the lines the front end writes for the run kind.
std::string control_text(const Values& v) {
    const bool flow = v.modell == "s" || v.modell == "S";
    std::string t = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 14.12.2026 10:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", v.modell);
    t += value_line("Konfigurationsdatei (prefix)", v.konf);
    t += value_line("istart (1: Neustart, 0: Folgelauf)", v.istart);
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", v.isteps);
    if (flow && v.istart == "1") {
        t += value_line("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", v.z0);
        t += value_line("zanem  (Anemometerhoehe in m)", v.zanem);
        t += value_line("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", v.uv0);
        t += value_line("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", v.winku);
        t += value_line("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", v.dtdz);
        t += value_line("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", v.eeps);
    }
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", v.abbr);
    if (!flow) t += value_line("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", v.nik);
    t += value_line("Ausgabedateien      (prefix)", v.aus);
    if (!(flow && v.istart != "0")) t += value_line("Binaer-Eingabedatei Windfeld (prefix)", v.wind);
    if (v.istart == "0" && !flow) t += value_line("Binaer-Eingabedatei Konzentrationsfeld (prefix)", v.konz);
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

// Reads the control file the way the driver does, without the configuration.
ModelState read_control(const std::string& text, int* lines_left = nullptr) {
    ModelState s;
    ListReader control("zephlo.ini", text);
    read_run_kind(s, control);
    read_config_name(s, control);
    read_run_parameters(s, control);
    read_result_names(s, control);
    if (lines_left) {
        std::string line;
        *lines_left = 0;
        while (control.read_line(line)) ++*lines_left;
    }
    return s;
}

}  // namespace

TEST(ControlFile, ReadsExactlyTheLinesOfEachRunKind) {
    struct Case {
        const char* name;
        std::string modell, istart;
        bool flow, follow_up;
        std::map<std::string, std::string> names;  // expected file names, empty when unused
    };
    const std::vector<Case> cases = {
        {"new flow", "s", "1", true, false,
         {{"log", "AUS/abc.prs"}, {"wind_out", "AUS/abc.zwu"}, {"turb_out", "AUS/abc.zwt"},
          {"uvw", "AUS/abc.uvw"}, {"tur", "AUS/abc.tur"}, {"wind_in", ""}, {"conc_in", ""}, {"conc_out", ""}}},
        {"follow-up flow", "s", "0", true, true,
         {{"log", "AUS/abc.prs"}, {"wind_out", "AUS/abc.zwu"}, {"wind_in", "AUS/wind.zwu"},
          {"turb_in", "AUS/wind.zwt"}, {"conc_in", ""}}},
        {"new dispersion", "a", "1", false, false,
         {{"log", "AUS/abc.pra"}, {"conc_out", "AUS/abc.zwk"}, {"kon", "AUS/abc.kon"}, {"wind_in", "AUS/wind.zwu"},
          {"turb_in", "AUS/wind.zwt"}, {"conc_in", ""}, {"wind_out", ""}}},
        {"follow-up dispersion", "a", "0", false, true,
         {{"log", "AUS/abc.pra"}, {"conc_out", "AUS/abc.zwk"}, {"wind_in", "AUS/wind.zwu"},
          {"conc_in", "AUS/konz.zwk"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        v.modell = c.modell;
        v.istart = c.istart;
        int left = -1;
        const ModelState s = read_control(control_text(v), &left);
        EXPECT_EQ(left, 4);  // the four closing lines are not read
        EXPECT_EQ(s.run.flow, c.flow);
        EXPECT_EQ(s.run.follow_up, c.follow_up);
        EXPECT_EQ(s.run.steps, 100);
        EXPECT_EQ(s.run.files.configuration, "EIN/abc.inp");
        EXPECT_EQ(s.run.criterion, Criterion::Stationary);
        EXPECT_EQ(s.run.nik, c.flow ? 0 : 1);
        const FileNames& f = s.run.files;
        const std::map<std::string, std::string> got = {
            {"log", f.run_log},          {"wind_out", f.wind_out}, {"turb_out", f.turbulence_out},
            {"uvw", f.wind_table},       {"tur", f.turbulence_table}, {"kon", f.concentration_table},
            {"wind_in", f.wind_in},      {"turb_in", f.turbulence_in}, {"conc_in", f.concentration_in},
            {"conc_out", f.concentration_out}};
        for (const auto& [key, value] : c.names) EXPECT_EQ(got.at(key), value) << key;
    }
}

TEST(ControlFile, InflowValuesClosureAndCriterion) {
    Values v;
    v.z0 = "25";
    v.zanem = "12.5";
    v.uv0 = "3.25";
    v.winku = "225.50";
    v.dtdz = "-0.65";
    v.eeps = "k";
    v.abbr = "3600";
    const ModelState s = read_control(control_text(v));
    EXPECT_FLOAT_EQ(s.run.z0ein, 0.25f);
    EXPECT_FLOAT_EQ(s.run.zanem, 12.5f);
    EXPECT_FLOAT_EQ(s.run.uv0, 3.25f);
    EXPECT_FLOAT_EQ(s.run.winku, 225.5f);
    EXPECT_FLOAT_EQ(s.run.dtdz, -0.65f);
    EXPECT_FALSE(s.run.eeps);
    EXPECT_EQ(s.run.criterion, Criterion::TimeLimit);
    EXPECT_EQ(s.run.time_limit, 3600.0f);

    v.abbr = "10800";
    v.eeps = "e";
    const ModelState t = read_control(control_text(v));
    EXPECT_EQ(t.run.time_limit, 10800.0f);
    EXPECT_TRUE(t.run.eeps);
    // Only the lower-case letter means stationarity; "S" is not a number.
    v.abbr = "S";
    EXPECT_THROW(read_control(control_text(v)), FileError);
}

TEST(ControlFile, ValuesAreCutAtTheEndOfTheirColumns) {
    Values v;
    v.uv0 = "3.123456789";  // columns 70-76 hold "3.12345"
    v.konf = "abcdefghij";  // columns 70-77 hold 8 characters
    v.isteps = "1234567";   // columns 70-74 hold "12345"
    v.modell = "S";
    const ModelState s = read_control(control_text(v));
    EXPECT_TRUE(s.run.flow);
    EXPECT_FLOAT_EQ(s.run.uv0, 3.12345f);
    EXPECT_EQ(s.run.files.configuration, "EIN/abcdefgh.inp");
    EXPECT_EQ(s.run.steps, 12345);
    // A leading blank of a prefix stays, trailing blanks go.
    v.aus = " x";
    EXPECT_EQ(read_control(control_text(v)).run.files.run_log, "AUS/ x.prs");
}

TEST(ControlFile, BadValuesAndEarlyEndNameTheFileAndLine) {
    Values v;
    v.isteps = "zehn";
    try {
        read_control(control_text(v));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("zephlo.ini, line 6"), std::string::npos) << e.what();
    }
    const std::string text = control_text(Values());
    const std::string cut = text.substr(0, text.find("Ausgabedateien"));
    try {
        read_control(cut);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("end of file"), std::string::npos) << e.what();
    }
}

// Runs the whole program in a fresh temporary working folder.
class DriverRun : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("zephlo_driver_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "EIN");
        fs::create_directories(dir_ / "AUS");
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path old_, dir_;
};

TEST_F(DriverRun, MissingControlFilePrintsTheHintAndWritesNothing) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_model(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" ZEPHLO Version 3.41\n  mit festen Feldgrenzen: 90x90x50\n \n \n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Bitte lesen Sie in der Datei README.TXT\n die Anweisungen zum Start von ZEPHLO !!\n \n"
                       " Programm-Ausfuehrung gestoppt...\n \n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::is_empty(dir_ / "AUS"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(DriverRun, StopFileBeforeTheStartEndsBeforeStepOne) {
    // A 3 x 3 x 3 domain with one building.
    write(dir_ / "EIN" / "abc.inp",
          "   3   3   3   0.0        0.0        0.0\n"
          "    0.0   10.0   20.0   30.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   20.0\n"
          "  0  0  0\n  0  2  0\n  0  0  0\n"
          "j\n  0.10000000000000E+0002  0.10000000000000E+0001\n");
    write(dir_ / "AUS" / "abc.zwu", "earlier result");
    write(dir_ / "zephlo.ini", control_text(Values()));
    write(dir_ / "KILL.ME", "Kill me as soon as possible\n");
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_model(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Zeitschr."), std::string::npos) << out;  // no step line
    const std::string log = read(dir_ / "AUS" / "abc.prs");
    EXPECT_EQ(log.rfind(" STARTPARAMETER\n", 0), 0u) << log;
    EXPECT_EQ(log.find("Stationaritaetskriterium erreicht"), std::string::npos);
    EXPECT_EQ(read(dir_ / "AUS" / "abc.zwu"), "earlier result");
    EXPECT_FALSE(fs::exists(dir_ / "AUS" / "abc.zwt"));
    EXPECT_FALSE(fs::exists(dir_ / "AUS" / "abc.uvw"));
    EXPECT_TRUE(fs::exists(dir_ / "KILL.ME"));  // the model never deletes it
}

TEST_F(DriverRun, UnreadableControlFileEndsWithAnErrorAndWritesNothing) {
    Values v;
    v.isteps = "zehn";
    write(dir_ / "zephlo.ini", control_text(v));
    write(dir_ / "EIN" / "abc.inp",
          "   3   3   3   0.0        0.0        0.0\n"
          "    0.0   10.0   20.0   30.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   20.0\n"
          "  0  0  0\n  0  0  0\n  0  0  0\nj\n 10.0 1.0\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_NE(run_model(), 0);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zephlo.ini, line 6"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(dir_ / "AUS"));
}

namespace {

const char* kSmallDomain =
    "   6   5   6   0.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0   60.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0    2.0    5.0    9.0   14.0   22.0   35.0\n"
    "  0  0  0  0  0  0\n  0  0  0  0  0  0\n  0  0  3  0  0  0\n  0  0  0  0  0  0\n  0  0  0  0  0  0\n"
    "j\n  0.10000000000000E+0002  0.10000000000000E+0001\n";

int count_step_lines(const std::string& log) {
    int n = 0;
    std::istringstream in(log);
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        if (line.find("=====") != std::string::npos) { table = true; continue; }
        if (table && line.size() > 20 && line.find("--->") == std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST_F(DriverRun, StepCountsCriteriaAndFollowUpTimeLimit) {
    write(dir_ / "EIN" / "abc.inp", kSmallDomain);
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    struct Case {
        const char* name;
        std::string istart, isteps, abbr;
        int step_lines;
        const char* end;  // expected last line of the log
    };
    const std::vector<Case> cases = {
        // No step at all: tables, end message and results for the initial state.
        {"step count 0", "1", "0", "s", 0, " "},
        // The first step already reaches the limit: exactly one step.
        {"limit reached at once", "1", "50", "1", 1, " ---> Zeitlimit erreicht !"},
        // A follow-up run continues the stored time and limit; its own limit has no effect.
        {"follow-up after the limit", "0", "50", "9999", 1, " ---> Zeitlimit erreicht !"},
        // Never stationary within three steps: the step count ends the run, the end message is empty.
        {"step count exhausted", "1", "2", "s", 2, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        v.istart = c.istart;
        v.isteps = c.isteps;
        v.abbr = c.abbr;
        v.wind = "abc";
        write(dir_ / "zephlo.ini", control_text(v));
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_model(), 0);
        testing::internal::GetCapturedStdout();
        const std::string log = read(dir_ / "AUS" / "abc.prs");
        EXPECT_EQ(count_step_lines(log), c.step_lines) << log;
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        EXPECT_EQ(last, std::string(c.end) + "\n");
        for (const char* ext : {"uvw", "tur", "zwu", "zwt"})
            EXPECT_TRUE(fs::exists(dir_ / "AUS" / (std::string("abc.") + ext))) << ext;
    }
}
