// Dispersion runs on small grids where a narrow row or column (0.5 to 5 m)
// lies beside 10 m or 100 m ones. There the antidiffusive velocities of the
// corrective advection passes grow to many times the wind; unbounded, a
// corrective step took more out of a cell than it held, and the field swung
// below zero and back, grew until a guard ended the run, or was stored deep
// in a swing. Bounded, every such run ends with exit status 0 and a result
// that its follow-up run and cslice32 read: a run to stationarity settles,
// and an end taken early, in the approach, holds nothing below zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixed_format.h"
#include "common/record_file.h"
#include "model/result_files.h"
#include "tool_process.h"

namespace {

using tooltest::exists;
using tooltest::read_text;
using tooltest::run_program;
using tooltest::write_text;

std::string value_line(const char* label, const std::string& value) { return zephlo::pad_right(label, 69) + value + "\n"; }

// Where the narrow row lies: the southernmost row, the westernmost column,
// the third row or the third column of the 4 x 4 cells.
enum class Narrow { SouthRow, WestColumn, ThirdRow, ThirdColumn };

std::string grid_lines(std::vector<double> lines) {
    std::string t;
    for (double v : lines) {
        char b[16];
        std::snprintf(b, sizeof b, "%7.1f", v);
        t += b;
    }
    return t + "\n";
}

// 4 x 4 x 3 cells of 10 m with one narrow row or column of `width` m; layers
// 0, 2, 5, 10 m; one building cell of level 2; a point source of 150 mg/s in
// cell (3, 3, 1) and a line source along x of 0.03 mg/(m s) in cell (1, 1, 1).
std::string configuration(double width, Narrow narrow) {
    std::vector<double> x{0, 10, 20, 30, 40}, y{0, 10, 20, 30, 40};
    switch (narrow) {
        case Narrow::SouthRow: y[0] = 10 - width; break;
        case Narrow::WestColumn: x[0] = 10 - width; break;
        case Narrow::ThirdRow: y = {0, 10, 20, 20 + width, 30 + width}; break;
        case Narrow::ThirdColumn: x = {0, 10, 20, 20 + width, 30 + width}; break;
    }
    return "   4   4   3  90.0        0.0        0.0\n" + grid_lines(x) + grid_lines(y) + grid_lines({0, 2, 5, 10}) +
           "  0  0  0  0\n  0  2  0  0\n  0  0  0  0\n  0  0  0  0\n"
           "j\n 1.00000000000000E+0001 1.00000000000000E+0000\n"
           "NOx    1.00    0.00    0.00\n"
           "pq   3   3   1 1.50000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
           "lx   1   1   1 3.00000000000000E-0002 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n";
}

// Configuration A: 7 x 6 x 4 cells of 10 m with a row of 1 m, two buildings,
// a point, a line and an area source.
std::string configuration_a() {
    return "   7   6   4  90.0        0.0        0.0\n" + grid_lines({0, 10, 20, 30, 40, 50, 60, 70}) +
           grid_lines({0, 10, 20, 21, 31, 41, 51}) + grid_lines({0, 2, 5, 10, 20}) +
           "  0  0  0  0  0  0  0\n  0  0  0  0  0  0  0\n  0  0  0  0  0  0  0\n"
           "  0  0  2  0  0  0  0\n  0  0  0  0  1  0  0\n  0  0  0  0  0  0  0\nj\n"
           " 1.00000000000000E+0001 1.00000000000000E+0000\n"
           "NOx    1.00    0.00    0.00\n"
           "pq   4   3   1 1.50000000000000E+0002 Punktquelle\n"
           "lx   1   1   1 3.00000000000000E-0002 Linienquelle\n"
           "fq   7   6   1 1.00000000000000E-0003 Flaechenquelle\n";
}

// 4 x 4 x 3 cells of 100 m with a column of 0.5 m as the third, the
// buildings and sources of configuration().
std::string configuration_wide() {
    return "   4   4   3  90.0        0.0        0.0\n" + grid_lines({0, 100, 200, 200.5, 300.5}) +
           grid_lines({0, 100, 200, 300, 400}) + grid_lines({0, 2, 5, 10}) +
           "  0  0  0  0\n  0  2  0  0\n  0  0  0  0\n  0  0  0  0\n"
           "j\n 1.00000000000000E+0001 1.00000000000000E+0000\n"
           "NOx    1.00    0.00    0.00\n"
           "pq   3   3   1 1.50000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
           "lx   1   1   1 3.00000000000000E-0002 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n";
}

struct Inflow {
    const char* direction;  // winku, degrees
    const char* speed;      // uv0, m/s
    const char* dtdz;       // K/100 m
    char closure;           // 'e' or 'k'
};

std::string flow_control(const Inflow& in) {
    std::string t = "Steuerparameterdatei fuer Modell ZEPHLO\nErzeugt am: 01.02.2026 10:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "s");
    t += value_line("Konfigurationsdatei (prefix)", "schmal");
    t += value_line("istart (1: Neustart, 0: Folgelauf)", "1");
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", "500");
    t += value_line("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10");
    t += value_line("zanem  (Anemometerhoehe in m)", "10.0");
    t += value_line("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", in.speed);
    t += value_line("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", in.direction);
    t += value_line("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", in.dtdz);
    t += value_line("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", std::string(1, in.closure));
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s");
    t += value_line("Ausgabedateien      (prefix)", "wind");
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

// How a dispersion run ends: at stationarity ("s"), or after `steps` steps,
// or at a time limit of `seconds`.
struct End {
    int steps = 500;
    const char* criterion = "s";
};
constexpr End kStationary{};
End steps(int n) { return {n, "99999"}; }
End time_limit(const char* seconds) { return {500, seconds}; }

// A new dispersion run ("konz"), or a follow-up run of it ("folge", 5 steps).
std::string dispersion_control(int nik, bool follow_up, End end = kStationary) {
    std::string t = "Steuerparameterdatei fuer Modell ZEPHLO\nErzeugt am: 01.02.2026 10:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "a");
    t += value_line("Konfigurationsdatei (prefix)", "schmal");
    t += value_line("istart (1: Neustart, 0: Folgelauf)", follow_up ? "0" : "1");
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)",
                    follow_up ? "5" : std::to_string(end.steps));
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", follow_up ? "s" : end.criterion);
    t += value_line("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", std::to_string(nik));
    t += value_line("Ausgabedateien      (prefix)", follow_up ? "folge" : "konz");
    t += value_line("Binaer-Eingabedatei Windfeld (prefix)", "wind");
    if (follow_up) t += value_line("Binaer-Eingabedatei Konzentration (prefix)", "konz");
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

struct RunCase {
    std::string name;
    std::string configuration;
    Inflow inflow;
    int nik;
    End end;
    int last_step;  // the step the run ends at
};

// The number of the last step line of a run log, 0 without one.
int last_step_line(const std::string& log) {
    int last = 0;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int step = 0;
        double time = 0.0;
        std::string peak;
        if (fields >> step >> time >> peak && peak.find("E") != std::string::npos) last = step;
    }
    return last;
}

class NarrowRows : public ::testing::Test {
protected:
    void SetUp() override { fresh_folder(); }
    // An empty program folder with the transfer table.
    void fresh_folder() {
        dir_ = std::make_unique<tooltest::TempDir>();
        ::mkdir((*dir_ / "EIN").c_str(), 0755);
        ::mkdir((*dir_ / "AUS").c_str(), 0755);
        write_text(*dir_ / "EIN/qurel.tab", read_text(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab"));
    }
    std::string path(const std::string& name) const { return *dir_ / name; }
    tooltest::RunResult model(const std::string& control) {
        write_text(path("zephlo.ini"), control);
        return run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
    }

    // Runs the flow and the dispersion run of c in a fresh folder: it ends at
    // its step with exit status 0, its result holds no cell below zero, and
    // its follow-up run and cslice32 read the result.
    void check_run(const RunCase& c) {
        SCOPED_TRACE(c.name + ", direction " + c.inflow.direction + ", " + c.inflow.speed + " m/s, " + c.inflow.dtdz +
                     " K/100 m, closure " + c.inflow.closure + ", nik " + std::to_string(c.nik) + ", isteps " +
                     std::to_string(c.end.steps) + ", abbr " + c.end.criterion);
        fresh_folder();
        write_text(path("EIN/schmal.inp"), c.configuration);
        const auto flow = model(flow_control(c.inflow));
        ASSERT_EQ(flow.status, 0) << flow.output;
        const auto run = model(dispersion_control(c.nik, false, c.end));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(last_step_line(read_text(path("AUS/konz.pra"))), c.last_step);
        zephlo::RecordReader f(path("AUS/konz.zwk"));
        const zephlo::ResultHeader h = zephlo::read_result_header(f, "concentration result", true);
        const zephlo::StoredConcentration r = zephlo::read_concentration_records(f, h);
        EXPECT_EQ(*std::min_element(r.c.begin(), r.c.end()), 0.0f);
        EXPECT_GT(r.c_max, 0.0f);
        // Its follow-up run and cslice32 read the result.
        const auto follow = model(dispersion_control(c.nik, true));
        EXPECT_EQ(follow.status, 0) << follow.output;
        write_text(path("~CSLICEO.~IN"), "AUS/konz.zwk\nAUS/~K000001.skw\nAUS\n~K000001\n-1\n");
        const auto slice = run_program(tooltest::tool("cslice32"), dir_->path());
        EXPECT_EQ(slice.status, 0) << slice.output;
        EXPECT_TRUE(exists(path("AUS/~K000001.~01")));
    }

    std::unique_ptr<tooltest::TempDir> dir_;
};

// Runs to stationarity picked from a sweep over these grids (rows of 1, 2, 3
// and 5 m in four places, nik 0 to 2, six directions, three speeds, three
// stratifications, both closures). The comment says how the run ended
// without the bound.
TEST_F(NarrowRows, RunsToStationaritySettle) {
    const struct Case {
        double width;
        Narrow narrow;
        Inflow inflow;
        int nik;
        int last_step;
    } cases[] = {
        {3, Narrow::SouthRow, {"0.00", "0.50", "-1.00", 'e'}, 2, 44},      // settled
        {3, Narrow::SouthRow, {"225.00", "5.00", "-1.00", 'k'}, 2, 51},    // settled, 21 % below zero in step 5
        {2, Narrow::SouthRow, {"45.00", "0.50", "1.00", 'e'}, 2, 82},      // settled
        {2, Narrow::WestColumn, {"45.00", "2.00", "1.00", 'k'}, 2, 80},    // settled, 50 % below zero in step 10
        {1, Narrow::SouthRow, {"225.00", "0.50", "1.00", 'e'}, 1, 101},    // settled
        {1, Narrow::WestColumn, {"0.00", "2.00", "-1.00", 'k'}, 2, 32},    // settled, 218 % below zero in step 16
        {1, Narrow::ThirdRow, {"180.00", "0.50", "1.00", 'k'}, 2, 97},     // settled, 985 % below zero in step 49
        {1, Narrow::SouthRow, {"0.00", "0.50", "-1.00", 'e'}, 0, 132},     // settled
        {5, Narrow::ThirdColumn, {"270.00", "5.00", "0.00", 'e'}, 2, 51},  // settled
        {1, Narrow::SouthRow, {"180.00", "0.50", "-1.00", 'k'}, 2, 104},   // grew: the held mass ended it in step 7
        {3, Narrow::WestColumn, {"45.00", "2.00", "0.00", 'k'}, 2, 60},    // grew: ended in step 6
        {1, Narrow::ThirdColumn, {"270.00", "5.00", "-1.00", 'k'}, 2, 201},  // stationary in a swing, 24 % below zero
    };
    for (const Case& c : cases)
        check_run({std::to_string(c.width) + " m, narrow " + std::to_string(static_cast<int>(c.narrow)),
                   configuration(c.width, c.narrow), c.inflow, c.nik, kStationary, c.last_step});
}

// Runs ended early, at steps where the field without the bound lay deep below
// zero or grew (the comment gives the share of its substance below zero):
// bounded, each such end is sound.
TEST_F(NarrowRows, EndsOnTheWayAreSound) {
    const std::string b = configuration(1, Narrow::ThirdRow);
    const Inflow b_inflow{"180.00", "0.50", "1.00", 'k'};
    const RunCase cases[] = {
        {"configuration A", configuration_a(), {"135.00", "5.00", "-1.00", 'k'}, 1, kStationary, 160},
        {"3 m row", configuration(3, Narrow::SouthRow), {"0.00", "0.50", "-1.00", 'e'}, 2, time_limit("4"), 2},
        {"configuration B", b, b_inflow, 2, steps(48), 48},                       // 73.4 %
        {"configuration B", b, b_inflow, 2, steps(52), 52},                       // 17.4 %
        {"configuration B", b, b_inflow, 2, kStationary, 97},  // without the bounds 91
        {"configuration B", b, {"180.00", "0.50", "0.00", 'k'}, 2, steps(76), 76},  // 36.1 %, growing
        // Without the bounds stationary at step 422 in a swing, 12.4 %.
        {"0.5 m column", configuration_wide(), {"225.00", "2.00", "0.00", 'k'}, 2, kStationary, 435},
        {"0.5 m column", configuration_wide(), {"225.00", "2.00", "0.00", 'k'}, 2, steps(424), 424},  // 5.04 %
    };
    for (const RunCase& c : cases) check_run(c);
}

}  // namespace
