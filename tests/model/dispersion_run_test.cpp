// Whole program runs on the example data: a flow run, then dispersion runs
// through its stored wind field (new, stopped and follow-up runs).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/record_file.h"
#include "dispersion_grid.h"
#include "flow_case.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "record_patch.h"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

std::string value_line(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(69, ' ');
    return line + value + "\n";
}

struct Control {
    char model = 'a';
    int istart = 1;
    int isteps = 500;
    std::string abbr = "s";
    int nik = 1;
    std::string konf = "quellen";
    std::string out = "ausbr";
    std::string wind = "quellen";
    std::string conc;
    std::string uv0 = "3.00";  // new flow runs
};

std::string control_text(const Control& c) {
    std::string t = "Steuerparameterdatei fuer Modell ZEPHLO\nErzeugt am: 01.01.2024 12:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", std::string(1, c.model));
    t += value_line("Konfigurationsdatei (prefix)", c.konf);
    t += value_line("istart (1: Neustart, 0: Folgelauf)", std::to_string(c.istart));
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", std::to_string(c.isteps));
    if (c.model == 's' && c.istart == 1) {
        t += value_line("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10");
        t += value_line("zanem  (Anemometerhoehe in m)", "10.0");
        t += value_line("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", c.uv0);
        t += value_line("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", "240.00");
        t += value_line("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", "0.00");
        t += value_line("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", "k");
    }
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", c.abbr);
    if (c.model != 's') t += value_line("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", std::to_string(c.nik));
    t += value_line("Ausgabedateien      (prefix)", c.out);
    if (!(c.model == 's' && c.istart == 1)) t += value_line("Binaer-Eingabedatei Windfeld (prefix)", c.wind);
    if (c.model != 's' && c.istart == 0) t += value_line("Binaer-Eingabedatei Konzentration (prefix)", c.conc);
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n"
         "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

// One program folder for the whole suite: the example data and the result
// of a short flow run over the configuration with sources.
class ExampleRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        fs::copy(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN", fs::path(dir_->path()) / "EIN");
        fs::create_directory(fs::path(dir_->path()) / "AUS");
        Control flow;
        flow.model = 's';
        flow.isteps = 40;
        flow.abbr = "300";
        flow.out = "quellen";
        ASSERT_EQ(run(flow), 0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Runs the model in the program folder with the given control file.
    static int run(const Control& c, std::string* console = nullptr) {
        write_file_atomic(dir_->file("zephlo.ini"), control_text(c));
        const fs::path here = fs::current_path();
        fs::current_path(dir_->path());
        testing::internal::CaptureStdout();
        const int status = run_model();
        const std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        fs::current_path(here);
        return status;
    }
    static std::string file(const std::string& name) { return dir_->file(name); }

    static ModelState read_concentration(const std::string& prefix, float& time, float& limit) {
        ModelState s;
        s.run.files.concentration_in = file("AUS/" + prefix + ".zwk");
        read_concentration_file(s, time, limit);
        return s;
    }

    static int step_lines(const std::string& log) {
        // Dispersion step lines follow the "=====" header line.
        const size_t h = log.find("=====");
        if (h == std::string::npos) return 0;
        int n = 0;
        for (size_t p = log.find('\n', h); p != std::string::npos && p + 1 < log.size(); p = log.find('\n', p + 1))
            if (log.compare(p + 1, 10, "          ") != 0 && std::isdigit(static_cast<unsigned char>(log[p + 10]))) ++n;
        return n;
    }

    // Concentrations of the computed cells and the deposit of a result.
    struct Field {
        float c_max = 0, lowest = 0, deposit_max = 0;
        bool finite = true;
    };
    static Field field(const std::string& prefix) {
        float t = 0, limit = 0;
        const ModelState s = read_concentration(prefix, t, limit);
        Field f;
        f.c_max = s.c_max;
        for (int i = 2; i <= s.ni - 2; ++i)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int k = 2; k <= s.nk - 2; ++k) {
                    f.lowest = std::fmin(f.lowest, s.c(i, j, k));
                    f.finite = f.finite && std::isfinite(s.c(i, j, k));
                }
        for (int i = 1; i <= s.ni - 1; ++i)
            for (int j = 1; j <= s.nj - 1; ++j) {
                f.deposit_max = std::fmax(f.deposit_max, s.dep(i, j));
                f.finite = f.finite && std::isfinite(s.dep(i, j));
            }
        return f;
    }

    // A copy of quellen.inp with another substance line.
    static void write_substance(const std::string& konf, const std::string& line) {
        std::string inp = read_file(file("EIN/quellen.inp"));
        const std::string substance = "NOx    1.00    0.00    0.00";
        const size_t at = inp.find(substance);
        ASSERT_NE(at, std::string::npos);
        inp.replace(at, substance.size(), line);
        write_file_atomic(file("EIN/" + konf + ".inp"), inp);
    }

    static test::TempDir* dir_;
};

test::TempDir* ExampleRuns::dir_ = nullptr;

TEST_F(ExampleRuns, DispersionWithAllSourceTypesReachesStationarity) {
    Control c;
    ASSERT_EQ(run(c), 0);
    const std::string log = read_file(file("AUS/ausbr.pra"));
    EXPECT_NE(log.find(" ---> Stationaritaetskriterium erreicht !\n"), std::string::npos) << log;
    EXPECT_GT(step_lines(log), 10);
    EXPECT_LT(step_lines(log), 500);
    float t = 0, limit = 0;
    ModelState s = read_concentration("ausbr", t, limit);
    EXPECT_GT(t, 0.0f);
    EXPECT_GT(s.c_max, 0.0f);
    std::set<int> types;
    bool finite = true;
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                types.insert(s.source_type(i, j, k));
                finite = finite && std::isfinite(s.c(i, j, k));
            }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(finite);
    const std::string table = read_file(file("AUS/ausbr.kon"));
    EXPECT_EQ(table.rfind("\n   Massenkonzentration (mg/m**3) *", 0), 0u);  // nothing deposited
}

TEST_F(ExampleRuns, StoppedRunLeavesTheEarlierResultUnchanged) {
    Control c;
    c.out = "halt";
    c.abbr = "20";
    ASSERT_EQ(run(c), 0);
    const std::string zwk = read_file(file("AUS/halt.zwk")), kon = read_file(file("AUS/halt.kon"));
    write_file_atomic(file("KILL.ME"), "Kill me as soon as possible\n");
    c.abbr = "s";
    EXPECT_EQ(run(c), 0);
    remove_file(file("KILL.ME"));
    EXPECT_EQ(read_file(file("AUS/halt.zwk")), zwk);
    EXPECT_EQ(read_file(file("AUS/halt.kon")), kon);
    EXPECT_EQ(read_file(file("AUS/halt.pra")).find("Konzentrations-"), std::string::npos);  // no step line
}

TEST_F(ExampleRuns, FollowUpRunsContinueTheStoredTimeAndLimit) {
    // A dispersion run to 20 s, then a follow-up whose own limit has no effect:
    // the stored limit is reached, so it stops after one step.
    Control c;
    c.out = "erst";
    c.abbr = "20";
    ASSERT_EQ(run(c), 0);
    float t1 = 0, l1 = 0;
    const ModelState first = read_concentration("erst", t1, l1);
    EXPECT_EQ(l1, 20.0f);
    EXPECT_GE(t1, 20.0f);

    Control f = c;
    f.istart = 0;
    f.abbr = "999";
    f.conc = "erst";
    f.out = "folge";
    ASSERT_EQ(run(f), 0);
    float t2 = 0, l2 = 0;
    const ModelState second = read_concentration("folge", t2, l2);
    EXPECT_EQ(l2, 20.0f);
    EXPECT_GT(t2, t1);
    EXPECT_LT(t2 - t1, 5.0f);  // one time step
    EXPECT_EQ(step_lines(read_file(file("AUS/folge.pra"))), 1);
    EXPECT_NE(read_file(file("AUS/folge.pra")).find(" ---> Zeitlimit erreicht !"), std::string::npos);
    EXPECT_GT(second.c_max, 0.5f * first.c_max);  // carried on, not restarted from zero

    // A follow-up flow run continues the time and limit of the flow result.
    float tw = 0, lw = 0;
    {
        ModelState w;
        w.run.files.wind_in = file("AUS/quellen.zwu");
        read_wind_file(w, tw, lw);
    }
    Control g;
    g.model = 's';
    g.istart = 0;
    g.isteps = 3;
    g.abbr = "999";
    g.out = "weiter";
    ASSERT_EQ(run(g), 0);
    ModelState w;
    w.run.files.wind_in = file("AUS/weiter.zwu");
    float tn = 0, ln = 0;
    read_wind_file(w, tn, ln);
    EXPECT_EQ(ln, lw);
    EXPECT_EQ(lw, 300.0f);
    EXPECT_GT(tn, tw);
    EXPECT_LT(tn - tw, 3 * 5.0f + 0.01f);
}

// The time step follows the wind only, so deposition can ask for more than
// the lowest air cell holds (vd dt / dz above 1). The cell then gives up what
// it holds and no more: the run stays sound, with no cell below zero, and its
// peak stays below that of the same run without deposition.
TEST_F(ExampleRuns, DepositionFasterThanTheTimeStepTakesAtMostWhatACellHolds) {
    Control slow;
    slow.model = 's';
    slow.abbr = "300";
    slow.uv0 = "0.30";
    slow.out = "langsam";
    ASSERT_EQ(run(slow), 0);
    struct Case {
        const char* substance;
        const char* wind;
        const char* abbr;
    };
    const Case cases[] = {
        {"NOx    1.00    0.00    0.32", "langsam", "s"},   // dt 3.16 s: vd dt / dz = 1.01 in the 1 m layers
        {"NOx    1.00    0.00   10.00", "quellen", "s"},   // dt 0.27 s: 2.7
        {"NOx    1.00    0.00   10.00", "quellen", "20"},
        {"NOx    1.00    0.05   10.00", "quellen", "20"},  // with settling
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.substance) + ", wind " + k.wind + ", " + k.abbr);
        write_substance("absetz", k.substance);
        Control c;
        c.konf = "absetz";
        c.wind = k.wind;
        c.abbr = k.abbr;
        c.out = "absetz";
        ASSERT_EQ(run(c), 0);
        EXPECT_NE(read_file(file("AUS/absetz.pra")).find(" erreicht !\n"), std::string::npos);
        const Field f = field("absetz");
        c.konf = "quellen";
        c.out = "ohne";
        ASSERT_EQ(run(c), 0);
        const Field without = field("ohne");
        EXPECT_TRUE(f.finite);
        EXPECT_GE(f.lowest, 0.0f);
        EXPECT_GT(f.c_max, 0.0f);
        EXPECT_LE(f.c_max, without.c_max);
        EXPECT_GT(f.deposit_max, 0.0f);
    }
}

// A 0.5 m column between 100 m cells. The antidiffusive velocities at the
// column's faces take many times what a cell holds; unbounded, the field
// beside it swung below zero and back with a growing swing until a cell of
// step 179 held more than ten times what the domain had ever held. Bounded,
// the run settles: stationary at step 928, nothing below zero, and its result
// is read by a follow-up run; a time limit of 20 s ends it soundly too.
TEST_F(ExampleRuns, AThinColumnBetweenWideCellsRunsToASettledEnd) {
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "tests" / "model" / "data" / "duenn.inp", file("EIN/duenn.inp"),
                  fs::copy_options::overwrite_existing);
    Control flow;
    flow.model = 's';
    flow.konf = "duenn";
    flow.abbr = "300";
    flow.out = "duenn";
    ASSERT_EQ(run(flow), 0);

    for (const auto& [abbr, steps] : {std::pair<const char*, int>{"s", 928}, {"20", 305}}) {
        SCOPED_TRACE(abbr);
        Control c;
        c.konf = "duenn";
        c.wind = "duenn";
        c.out = "duenn";
        c.abbr = abbr;
        c.isteps = 2000;
        c.nik = 2;
        std::string console;
        ASSERT_EQ(run(c, &console), 0) << console;
        const std::string log = read_file(file("AUS/duenn.pra"));
        EXPECT_EQ(step_lines(log), steps);
        const Field f = field("duenn");
        EXPECT_TRUE(f.finite);
        EXPECT_GT(f.c_max, 0.0f);
        EXPECT_EQ(f.lowest, 0.0f);
        Control follow = c;
        follow.istart = 0;
        follow.conc = "duenn";
        follow.out = "folge";
        follow.isteps = 5;
        EXPECT_EQ(run(follow), 0);
    }
}

// A field that grows ends the run in the step that shows it: message with
// step and cell on the console and in the run log, exit status 1, no tables
// and no result files, earlier results of the same name unchanged. Here the
// start field of a follow-up run holds far more in its top layer than the
// domain below: the top layer is a fixed value, so the diffusion carries it
// down, and a cell of the first step holds more than ten times what the
// domain has ever held.
TEST_F(ExampleRuns, GrowingFieldEndsTheRunWithoutResults) {
    Control start;
    start.out = "oben";
    start.isteps = 5;
    start.abbr = "99999";
    ASSERT_EQ(run(start), 0);
    test::fill_top_layer(file("AUS/oben.zwk"), 1.0e-3f);

    for (const char* abbr : {"s", "20"}) {
        SCOPED_TRACE(abbr);
        Control c;
        c.out = "wachsen";
        c.abbr = abbr;
        ASSERT_EQ(run(c), 0);  // an earlier sound result of the same name
        const std::string zwk = read_file(file("AUS/wachsen.zwk")), kon = read_file(file("AUS/wachsen.kon"));
        c.istart = 0;
        c.conc = "oben";
        std::string console;
        EXPECT_EQ(run(c, &console), 1);
        const std::string log = read_file(file("AUS/wachsen.pra"));
        for (const std::string& text : {console, log}) {
            const size_t m = text.find(" zephlo32: Fehler: step 1, cell (");
            ASSERT_NE(m, std::string::npos) << text;
            EXPECT_NE(text.find(" mg/m**3, more than 10 times the substance the domain has ever held (", m),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("erreicht"), std::string::npos) << text;
        }
        EXPECT_EQ(read_file(file("AUS/wachsen.zwk")), zwk);
        EXPECT_EQ(read_file(file("AUS/wachsen.kon")), kon);

        c.out = "neu";
        EXPECT_EQ(run(c), 1);
        EXPECT_FALSE(fs::exists(file("AUS/neu.zwk")));
        EXPECT_FALSE(fs::exists(file("AUS/neu.kon")));
    }
}

// A folder in the way of the last file a run writes ends the run before its
// first file is written: exit status 1, the folder named, and the earlier
// results of the same names (run log and tables too) as they were.
TEST_F(ExampleRuns, AFolderInTheWayOfTheLastResultEndsTheRunBeforeAnythingIsWritten) {
    Control flow;
    flow.model = 's';
    flow.isteps = 3;
    flow.out = "weg";
    Control dispersion;
    dispersion.abbr = "20";
    dispersion.out = "weg";
    const struct {
        Control control;
        std::vector<std::string> files;  // in the order the run writes them, the last one made a folder
    } cases[] = {
        {flow, {"weg.prs", "weg.uvw", "weg.tur", "weg.zwu", "weg.zwt"}},
        {dispersion, {"weg.pra", "weg.kon", "weg.zwk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.back());
        ASSERT_EQ(run(c.control), 0);
        std::vector<std::string> before;
        for (const std::string& name : c.files) before.push_back(read_file(file("AUS/" + name)));
        fs::remove(file("AUS/" + c.files.back()));
        fs::create_directory(file("AUS/" + c.files.back()));
        Control again = c.control;
        again.isteps = 5;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(again), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  " zephlo32: Fehler: AUS/" + c.files.back() + ": cannot be written (Is a directory)\n");
        for (size_t n = 0; n + 1 < c.files.size(); ++n)
            EXPECT_TRUE(read_file(file("AUS/" + c.files[n])) == before[n]) << c.files[n] << " was replaced";
        EXPECT_TRUE(fs::is_directory(file("AUS/" + c.files.back())));
    }
}


// The target whose rename fails (once, with EIO) in the set a run writes; a
// rename onto any other name, and the later one that puts the earlier file
// back, goes through.
std::string failing_target;
int failing_renames = 0;
int rename_failing_once(const char* from, const char* to) {
    if (failing_renames > 0 && failing_target == to) {
        --failing_renames;
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}
int link_refused(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// The result files of a run are one set: when one of them cannot be put in
// place, the tables and binary results written before it in the set give way
// again, so that every result file of the prefix keeps what an earlier run
// left (a follow-up run would otherwise read a wind and a turbulence result
// of two runs), no temporary file stays, the exit status is 1, and the run
// log and standard error name the file. Without hard links the earlier files
// are renamed aside while the set is renamed, and come back as well. The
// same run without the fault then replaces every file of the set.
TEST(ResultSet, AFileThatCannotBePutInPlaceLeavesEveryEarlierResultOfThePrefix) {
    Control flow;
    flow.model = 's';
    flow.isteps = 2;
    flow.out = "weg";
    Control dispersion;
    dispersion.isteps = 2;
    dispersion.out = "weg";
    const struct {
        const char* name;
        Control control;
        std::vector<std::string> results;  // in the order of the set
        std::string log;
        std::string failing;
        bool links = true;
    } cases[] = {
        {"flow, the second table", flow, {"weg.uvw", "weg.tur", "weg.zwu", "weg.zwt"}, "weg.prs", "weg.tur"},
        {"flow, the last binary result", flow, {"weg.uvw", "weg.tur", "weg.zwu", "weg.zwt"}, "weg.prs", "weg.zwt"},
        {"flow without hard links", flow, {"weg.uvw", "weg.tur", "weg.zwu", "weg.zwt"}, "weg.prs", "weg.zwt",
         false},
        {"dispersion, the binary result", dispersion, {"weg.kon", "weg.zwk"}, "weg.pra", "weg.zwk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::copy(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN", fs::path(dir.path()) / "EIN");
        fs::create_directory(fs::path(dir.path()) / "AUS");
        auto run = [&dir](const Control& control, std::string* errors = nullptr) {
            write_file_atomic(dir.file("zephlo.ini"), control_text(control));
            int status = -1;
            test::in_folder(dir.path(), [&] {
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                status = run_model();
                testing::internal::GetCapturedStdout();
                const std::string err = testing::internal::GetCapturedStderr();
                if (errors) *errors = err;
            });
            return status;
        };
        auto names = [&dir] {
            std::set<std::string> found;
            for (const auto& e : fs::directory_iterator(dir.file("AUS"))) found.insert(e.path().filename().string());
            return found;
        };
        if (c.control.model != 's') {
            Control wind = flow;
            wind.out = "quellen";
            ASSERT_EQ(run(wind), 0);
        }
        ASSERT_EQ(run(c.control), 0);
        std::vector<std::string> before;
        for (const std::string& name : c.results) before.push_back(read_file(dir.file("AUS/" + name)));
        const std::set<std::string> present = names();

        Control again = c.control;
        again.isteps = 3;
        failing_target = "AUS/" + c.failing;
        failing_renames = 1;
        set_rename_for_tests(rename_failing_once);
        if (!c.links) set_link_for_tests(link_refused);
        std::string errors;
        const int status = run(again, &errors);
        set_rename_for_tests(nullptr);
        set_link_for_tests(nullptr);
        EXPECT_EQ(failing_renames, 0) << "the rename was not tried";

        EXPECT_EQ(status, 1);
        const std::string message = " zephlo32: Fehler: AUS/" + c.failing + ": cannot be replaced (Input/output error)";
        EXPECT_EQ(errors, message + "\n");
        const std::string log = read_file(dir.file("AUS/" + c.log));
        EXPECT_EQ(log.substr(log.size() - message.size() - 1), message + "\n") << log;
        for (size_t n = 0; n < c.results.size(); ++n)
            EXPECT_TRUE(read_file(dir.file("AUS/" + c.results[n])) == before[n]) << c.results[n] << " was replaced";
        EXPECT_EQ(names(), present) << "a temporary file or a second name stays";

        ASSERT_EQ(run(again), 0);
        for (size_t n = 0; n < c.results.size(); ++n)
            EXPECT_FALSE(read_file(dir.file("AUS/" + c.results[n])) == before[n]) << c.results[n] << " kept";
        EXPECT_EQ(names(), present);
    }
}

}  // namespace
}  // namespace zephlo
