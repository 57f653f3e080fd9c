// The converters on real results of zephlo32: a flow run and a dispersion run
// of a small configuration in a temporary program folder, then cslice32,
// wslice32 and vprof32 on what the model wrote.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "common/fixed_format.h"
#include "common/limits.h"
#include "common/record_file.h"
#include "model/routines.h"
#include "model/state.h"
#include "result_fixture.h"
#include "tests/model/record_patch.h"
#include "tool_process.h"
#include "tools/vprof32.h"

namespace {

using tooltest::exists;
using tooltest::lines_of;
using tooltest::read_text;
using tooltest::run_program;
using tooltest::write_text;

// nx = 4, ny = 3, nz = 4; a building of level 2 in cell (2, 2); a point source
// of 10 mg/s, a line source along x of 2 mg/(m s) and an area source of
// 0.5 mg/(m2 s).
const char* kConfiguration =
    "   4   3   4   0.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0   40.0\n"
    "    0.0   10.0   20.0   30.0\n"
    "    0.0    2.0    4.0    7.0   10.0\n"
    "  0  0  0  0\n"
    "  0  2  0  0\n"
    "  0  0  0  0\n"
    "j\n"
    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
    "NOX     0.00    0.00    0.00\n"
    "pq   1   1   1 1.00000000000000E+0001 Punktquelle. Einheit: [mg/s]\n"
    "lx   3   3   2 2.00000000000000E+0000 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n"
    "fq   4   2   1 5.00000000000000E-0001 Fl\xe4" "chenquelle. Einheit: [mg/(m\xb2s)]\n";

std::string value_line(const char* label, const std::string& value) { return zephlo::pad_right(label, 69) + value + "\n"; }

std::string control_file(bool flow) {
    std::string t = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 01.02.2026 10:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", flow ? "s" : "a");
    t += value_line("Konfigurationsdatei (prefix)", "konf");
    t += value_line("istart (1: Neustart, 0: Folgelauf)", "1");
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", flow ? "30" : "20");
    if (flow) {
        t += value_line("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10");
        t += value_line("zanem  (Anemometerhoehe in m)", "10.0");
        t += value_line("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", "3.00");
        t += value_line("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", "0.00");
        t += value_line("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", "0.00");
        t += value_line("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", "k");
    }
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s");
    if (!flow) t += value_line("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", "1");
    t += value_line("Ausgabedateien      (prefix)", flow ? "wind" : "konz");
    if (!flow) t += value_line("Binaer-Eingabedatei Windfeld (prefix)", "wind");
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

class ConvertersOnModelResults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<tooltest::TempDir>();
        ::mkdir((*dir_ / "EIN").c_str(), 0755);
        ::mkdir((*dir_ / "AUS").c_str(), 0755);
        write_text(*dir_ / "EIN/qurel.tab", read_text(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab"));
        write_text(*dir_ / "EIN/konf.inp", kConfiguration);
        const std::string model = std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32";
        for (bool flow : {true, false}) {
            write_text(*dir_ / "zephlo.ini", control_file(flow));
            const auto r = run_program(model, dir_->path());
            model_ok_ = model_ok_ && r.status == 0;
            model_output_ += r.output;
        }
        model_ok_ = model_ok_ && exists(*dir_ / "AUS/wind.zwu") && exists(*dir_ / "AUS/konz.zwk");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override { ASSERT_TRUE(model_ok_) << "zephlo32 did not produce its results:\n" << model_output_; }

    static std::string path(const std::string& name) { return *dir_ / name; }

    static tooltest::RunResult cslice(int selector, const std::string& base) {
        write_text(path("~CSLICEO.~IN"),
                   "AUS/konz.zwk\nAUS/" + base + ".skw\nAUS\n" + base + "\n" + std::to_string(selector) + "\n");
        return run_program(tooltest::tool("cslice32"), dir_->path());
    }

    static std::vector<std::string> outputs(const std::string& base) {
        std::vector<std::string> found;
        for (const std::string& n : tooltest::list_dir(path("AUS")))
            if (n.rfind(base + ".", 0) == 0) found.push_back(n.substr(base.size() + 1));
        return found;
    }

    static inline std::unique_ptr<tooltest::TempDir> dir_;
    static inline bool model_ok_ = true;
    static inline std::string model_output_;
};

TEST_F(ConvertersOnModelResults, CsliceSelectorsAndLevelFiles) {
    const struct {
        int selector;
        const char* base;
        std::vector<std::string> files;
    } cases[] = {
        {-1, "~K000001", {"skw", "~00", "~01", "~02", "~03"}},
        {0, "~K000002", {"skw", "~00"}},
        {99, "~K000003", {"skw", "~03"}},
        {-999, "~K000004", {"skw"}},
    };
    for (const auto& c : cases) {
        const auto r = cslice(c.selector, c.base);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(outputs(c.base), c.files) << "selector " << c.selector;
    }
    // Level files: header, then (nx+2)(ny+2) cells with i fastest.
    for (const char* layer : {"00", "01", "02", "03"}) {
        const auto lines = lines_of(read_text(path(std::string("AUS/~K000001.~") + layer)));
        ASSERT_EQ(lines.size(), 1u + 6 * 5);
        EXPECT_EQ(lines[0].substr(0, 20), "NOX                 ");
        const double max = std::atof(lines[0].substr(20).c_str());
        EXPECT_GT(max, 0.0);
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 5; ++i) {
                const std::string& line = lines[static_cast<size_t>(1 + i + 6 * j)];
                ASSERT_EQ(line.size(), 20u);
                EXPECT_EQ(std::atoi(line.substr(0, 4).c_str()), i);
                EXPECT_EQ(std::atoi(line.substr(4, 4).c_str()), j);
                EXPECT_LE(std::atof(line.substr(8).c_str()), max * 1.0001);
            }
    }
    // The point source's cell (configuration cell (1, 1), lowest layer) has
    // received substance.
    const auto l0 = lines_of(read_text(path("AUS/~K000001.~00")));
    EXPECT_GT(std::atof(l0[1 + 1 + 6 * 1].substr(8).c_str()), 0.0);
    // The single-layer files equal the matching files of the full set.
    EXPECT_EQ(read_text(path("AUS/~K000002.~00")), read_text(path("AUS/~K000001.~00")));
    EXPECT_EQ(read_text(path("AUS/~K000003.~03")), read_text(path("AUS/~K000001.~03")));
}

TEST_F(ConvertersOnModelResults, CsliceGeometryRestoresTheConfiguration) {
    ASSERT_EQ(cslice(-999, "~K000005").status, 0);
    const auto g = lines_of(read_text(path("AUS/~K000005.skw")));
    ASSERT_EQ(g.size(), 4u + 5 + 3 + 3);
    EXPECT_EQ(g[0], "   6   5   4    0.00");
    EXPECT_EQ(g[1], "   -10.0     0.0    10.0    20.0    30.0    40.0    50.0");
    EXPECT_EQ(g[3], "     0.0     2.0     4.0     7.0    10.0");
    EXPECT_EQ(g[6], "  0  0  2  0  0  0");  // the building in the widened grid
    EXPECT_EQ(g[9], "j");
    EXPECT_EQ(g[10], "     0.0     0.0");
    EXPECT_EQ(g[11], "NOX                     0.00    0.00    0.00");
    const struct {
        const char* start;
        double q;
    } sources[] = {{"pq   2   2   1", 10.0}, {"fq   5   3   1", 0.5}, {"lx   4   4   2", 2.0}};
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(g[12 + n].substr(0, 14), sources[n].start);
        EXPECT_NEAR(std::atof(g[12 + n].substr(14).c_str()), sources[n].q, 1e-4 * sources[n].q) << g[12 + n];
    }

    // The model reads it as a configuration of the widened grid, with the
    // same source terms in the same cells.
    zephlo::ModelState original, widened;
    original.run.flow = widened.run.flow = false;
    original.run.files.configuration = path("EIN/konf.inp");
    widened.run.files.configuration = path("AUS/~K000005.skw");
    zephlo::read_configuration(original);
    zephlo::read_configuration(widened);
    EXPECT_EQ(widened.nx, 6);
    EXPECT_EQ(widened.ny, 5);
    EXPECT_EQ(widened.nz, 4);
    EXPECT_EQ(widened.level(4, 4), 2);
    for (int k = 1; k <= original.nk - 1; ++k)
        for (int j = 2; j <= original.nj - 2; ++j)
            for (int i = 2; i <= original.ni - 2; ++i) {
                EXPECT_NEAR(widened.source(i + 1, j + 1, k), original.source(i, j, k), 1e-4f * original.source(i, j, k));
                EXPECT_EQ(widened.source_type(i + 1, j + 1, k), original.source_type(i, j, k));
            }
}

TEST_F(ConvertersOnModelResults, WsliceLevelFilesAndGeometry) {
    write_text(path("~WSLICEV.~IN"), "AUS/wind.zwu\nAUS\n~U000001\n");
    const auto r = run_program(tooltest::tool("wslice32"), dir_->path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(outputs("~U000001"), (std::vector<std::string>{"~00", "~01", "~02", "~03", "~in"}));
    const std::string g = read_text(path("AUS/~U000001.~in"));
    const std::string tail = "j\n     0.0     0.0\nENDE\n";
    ASSERT_GE(g.size(), tail.size());
    EXPECT_EQ(g.substr(g.size() - tail.size()), tail);

    // Compare one cell with the wind record of the result file.
    zephlo::RecordReader in(path("AUS/wind.zwu"));
    in.skip_record();
    in.next_record();
    const int ni = in.get_int(), nj = in.get_int(), nk = in.get_int();
    for (int n = 3; n <= 6; ++n) in.skip_record();
    in.next_record();
    std::vector<float> u(static_cast<size_t>(ni * (nj - 1) * (nk - 1)));
    in.get_reals(u.data(), u.size());
    auto uat = [&](int i, int j, int k) { return u[static_cast<size_t>((i - 1) + ni * ((j - 1) + (nj - 1) * (k - 1)))]; };
    for (int layer = 0; layer <= 3; ++layer) {
        const auto lines = lines_of(read_text(path("AUS/~U000001.~0" + std::to_string(layer))));
        ASSERT_EQ(lines.size(), 6u * 5);
        // Cell i = 4, j = 2 (0-based), model cell (5, 3).
        const std::string& line = lines[4 + 6 * 2];
        EXPECT_EQ(line.substr(0, 8), "   4   2");
        EXPECT_EQ(line.substr(8, 9), zephlo::fmt_f(0.5f * (uat(5, 3, layer + 2) + uat(6, 3, layer + 2)), 9, 2));
    }
}

TEST_F(ConvertersOnModelResults, VprofEqualsTheModelsInflowScaling) {
    // Inflow profile u_in and grid of the flow result; the grid angle equals
    // the wind direction, so u_in = -u_ref at each layer's centre height.
    zephlo::RecordReader in(path("AUS/wind.zwu"));
    in.skip_record();
    in.next_record();
    const int ni = in.get_int(), nj = in.get_int(), nk = in.get_int();
    in.next_record();
    std::vector<float> grid(static_cast<size_t>(ni + nj + nk));
    in.get_reals(grid.data(), grid.size());
    const float* z = grid.data() + ni + nj - 1;  // z[k] = z(k)
    for (int n = 4; n <= 11; ++n) in.skip_record();
    in.next_record();
    std::vector<float> u_in(static_cast<size_t>(nk - 1));
    in.get_reals(u_in.data(), u_in.size());

    for (int k = 2; k <= nk - 1; ++k) {
        const float h = z[k] + 0.5f * (z[k + 1] - z[k]);
        const zephlo::tools::VprofInput input{3.0f, 10.0f, 0.0f, 10.0f, h};
        EXPECT_EQ(zephlo::tools::vprof_speed(input, path("EIN/qurel.tab")), -u_in[static_cast<size_t>(k - 1)])
            << "layer " << k << ", h = " << h;
    }
    // The program: centre of model layer 3 at 3 m.
    write_text(path("~vprof.~in"), "    3.00\n   10.00\n    0.00\n   10.00\n    3.00\n");
    const auto r = run_program(tooltest::tool("vprof32"), dir_->path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(lines_of(read_text(path("~vprof.~in"))).at(5), zephlo::fmt_f(-u_in[2], 8, 3) + "  vprof [m/s]");
}

// The example data delivered in data/EIN: a flow run of "quellen" (stroemq.ini)
// and the dispersion run "ausbr" through it (ausbr.ini), both cut to a few
// time steps.
class ConvertersOnExampleData : public ::testing::Test {
protected:
    static std::string with_steps(const std::string& control, const char* steps) {
        std::string out;
        for (const std::string& line : lines_of(control))
            out += (line.rfind("isteps", 0) == 0 ? line.substr(0, 69) + steps : line) + "\n";
        return out;
    }
    static void SetUpTestSuite() {
        dir_ = std::make_unique<tooltest::TempDir>();
        ::mkdir((*dir_ / "EIN").c_str(), 0755);
        ::mkdir((*dir_ / "AUS").c_str(), 0755);
        const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
        for (const char* name : {"qurel.tab", "quellen.inp", "stroemq.ini", "ausbr.ini"})
            write_text(*dir_ / (std::string("EIN/") + name), read_text(data + name));
        const std::string model = std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32";
        for (const char* control : {"stroemq.ini", "ausbr.ini"}) {
            write_text(*dir_ / "zephlo.ini", with_steps(read_text(data + control), "30"));
            const auto r = run_program(model, dir_->path());
            model_ok_ = model_ok_ && r.status == 0;
            model_output_ += r.output;
        }
        model_ok_ = model_ok_ && exists(*dir_ / "AUS/quellen.zwu") && exists(*dir_ / "AUS/ausbr.zwk");
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override { ASSERT_TRUE(model_ok_) << "zephlo32 did not produce its results:\n" << model_output_; }
    static std::string path(const std::string& name) { return *dir_ / name; }

    static inline std::unique_ptr<tooltest::TempDir> dir_;
    static inline bool model_ok_ = true;
    static inline std::string model_output_;
};

TEST_F(ConvertersOnExampleData, CsliceLevelFilesAndGeometry) {
    // nx = 25, ny = 20, nz = 16: level files of 27 x 22 cells.
    const struct {
        int selector;
        std::vector<std::string> layers;
    } cases[] = {{-1, {}}, {0, {"00"}}, {16, {"15"}}, {-999, {}}};
    for (const auto& c : cases) {
        for (const std::string& n : tooltest::list_dir(path("AUS")))
            if (n.rfind("~K", 0) == 0) ::unlink(path("AUS/" + n).c_str());
        write_text(path("~CSLICEO.~IN"),
                   "AUS/ausbr.zwk\nAUS/~K120000.skw\nAUS\n~K120000\n" + std::to_string(c.selector) + "\n");
        const auto r = run_program(tooltest::tool("cslice32"), dir_->path());
        ASSERT_EQ(r.status, 0) << r.output;
        std::vector<std::string> expected{"~K120000.skw"};
        std::vector<std::string> layers = c.layers;
        if (c.selector == -1)
            for (int n = 0; n <= 15; ++n) layers.push_back((n < 10 ? "0" : "") + std::to_string(n));
        for (const std::string& l : layers) expected.push_back("~K120000.~" + l);
        std::vector<std::string> found;
        for (const std::string& n : tooltest::list_dir(path("AUS")))
            if (n.rfind("~K", 0) == 0) found.push_back(n);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "selector " << c.selector;
        for (const std::string& l : layers) {
            const auto lines = lines_of(read_text(path("AUS/~K120000.~" + l)));
            ASSERT_EQ(lines.size(), 1u + 27 * 22) << l;
            EXPECT_EQ(lines[0].substr(0, 20), "NOx                 ");
            EXPECT_EQ(lines[27].substr(0, 8), "  26   0");
            EXPECT_EQ(lines[28].substr(0, 8), "   0   1");
            EXPECT_EQ(lines.back().substr(0, 8), "  26  21");
        }
    }

    // The geometry file restores every source of the configuration on the
    // widened grid: mg/s, mg/(m s) and mg/(m2 s) as given.
    std::map<std::tuple<int, int, int>, std::pair<std::string, double>> expected;
    for (const std::string& line : lines_of(read_text(path("EIN/quellen.inp")))) {
        const std::string type = line.substr(0, 2);
        if (type != "pq" && type != "lx" && type != "ly" && type != "fq") continue;
        std::istringstream in(line.substr(2));
        int i, j, k;
        double q;
        in >> i >> j >> k >> q;
        auto& e = expected[{i + 1, j + 1, k}];
        e.first = type;
        e.second += q;
    }
    ASSERT_EQ(expected.size(), 69u);
    const auto g = lines_of(read_text(path("AUS/~K120000.skw")));
    ASSERT_EQ(g.size(), 4u + 22 + 3 + expected.size());
    EXPECT_EQ(g[0], "  27  22  16   90.00");
    EXPECT_EQ(g[26], "j");
    EXPECT_EQ(g[27], "     0.0     0.0");
    EXPECT_EQ(g[28], "NOx                     1.00    0.00    0.00");
    for (size_t n = 29; n < g.size(); ++n) {
        std::istringstream in(g[n].substr(2));
        int i, j, k;
        double q;
        in >> i >> j >> k >> q;
        const auto it = expected.find({i, j, k});
        ASSERT_NE(it, expected.end()) << g[n];
        EXPECT_EQ(g[n].substr(0, 2), it->second.first) << g[n];
        EXPECT_NEAR(q, it->second.second, 1e-4 * it->second.second) << g[n];
    }

    // Read as a configuration, it is the widened grid with the buildings and
    // the source terms of the model's own reading of the configuration.
    zephlo::ModelState original, widened;
    original.run.flow = widened.run.flow = false;
    original.run.files.configuration = path("EIN/quellen.inp");
    widened.run.files.configuration = path("AUS/~K120000.skw");
    zephlo::read_configuration(original);
    zephlo::read_configuration(widened);
    ASSERT_EQ(widened.nx, 27);
    ASSERT_EQ(widened.ny, 22);
    ASSERT_EQ(widened.nz, 16);
    for (int j = 1; j <= original.nj - 1; ++j)
        for (int i = 1; i <= original.ni - 1; ++i) {
            EXPECT_EQ(widened.level(i + 1, j + 1), original.level(i, j)) << i << "," << j;
            EXPECT_EQ(widened.x(i + 1), original.x(i));
            EXPECT_EQ(widened.y(j + 1), original.y(j));
            for (int k = 2; k <= original.nk - 1; ++k)
                EXPECT_NEAR(widened.source(i + 1, j + 1, k), original.source(i, j, k), 1e-4f * original.source(i, j, k));
        }
}

// Sources, concentrations and deposits beyond the rule of the concentration
// result (model/result_files.h), in the configuration of a new dispersion
// run or in the stored result a follow-up run continues: the run ends with
// exit status 1 and a message naming file and line or record and cell,
// writes no result and no Infinity, and so never leaves a result that
// cslice32 refuses.
TEST_F(ConvertersOnExampleData, DispersionRunRefusesWhatItsConverterWouldRefuse) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    // Item of cell (i, j, k) in records 7 and 10 and of column (i, j) in
    // record 11: 27 x 22 x 17 cells.
    auto cell = [](int i, int j, int k) { return static_cast<size_t>((i - 1) + 27 * ((j - 1) + 22 * (k - 1))); };
    struct Case {
        const char* name;
        const char* source_line;  // added to quellen.inp for a new run, or
        int record;               // the record of the stored result patched
        size_t index;             // for a follow-up run
        float value;
        const char* message;
        bool stored_sound = false;  // the patched result itself is one cslice32 converts
        float largest = 0.0f;       // when not 0, also stored as record 9's largest concentration
    };
    const Case cases[] = {
        {"area source of 3.4e38 mg/(m2 s)", "fq  13  10   1 3.4E+0038", 0, 0, 0.0f,
         "EIN/fehler.inp, line 117: expected a source strength from 0 to 1e+12, found 3.4e+38"},
        {"area source of 1e36 mg/(m2 s)", "fq  13  10   1 1e36", 0, 0, 0.0f,
         "EIN/fehler.inp, line 117: expected a source strength from 0 to 1e+12, found 1e+36"},
        // A stored source term at its bound drives the concentration beyond
        // the stored bound: the end of the run refuses to write it.
        {"source term at its bound", nullptr, 7, cell(14, 11, 2), 1.0e15f,
         " mg/m**3 lies outside the range the result file holds, ", true},
        {"largest source term", nullptr, 7, cell(14, 11, 2), 3.4028234e38f,
         "AUS/damaged.zwk, record 7: expected values of the source term from 0 to 1e+15 kg/kg per second, found "
         "3.4028235e+38 at (14, 11, 2)"},
        {"concentration of 1e33", nullptr, 10, cell(14, 11, 2), 1.0e33f, "found 1e+33 at (14, 11, 2)"},
        {"west boundary cell below zero", nullptr, 10, cell(1, 13, 15), -1000.0f, "found -1000 at (1, 13, 15)"},
        {"below-ground cell below zero", nullptr, 10, cell(21, 7, 1), -1000.0f, "found -1000 at (21, 7, 1)"},
        // A computed cell is judged with the field: its substance below zero
        // against the substance above zero.
        {"interior cell below zero", nullptr, 10, cell(2, 13, 15), -1000.0f,
         "AUS/damaged.zwk, record 10: the concentration holds 0.2890E+06 kg of substance below zero, 1.94e+10 % of "
         "the 0.1487E-02 kg above zero; a result holds at most 2 %"},
        // However large the largest concentration that record 9 claims: the
        // field is judged as stored.
        {"cell below zero under a largest concentration of 1e15", nullptr, 10, cell(1, 13, 15), -1.0e12f,
         "to 1e+15 kg/kg, found -1e+12 at (1, 13, 15)", false, 1.0e15f},
        {"computed cell of -1e10 under a largest concentration of 1e14", nullptr, 10, cell(2, 13, 15), -1.0e10f,
         "AUS/damaged.zwk, record 10: the concentration holds 0.2890E+13 kg of substance below zero, 1.94e+17 % of "
         "the 0.1487E-02 kg above zero; a result holds at most 2 %", false, 1.0e14f},
        {"negative deposit", nullptr, 11, cell(3, 4, 1), -1.0f,
         "AUS/damaged.zwk, record 11: the deposition holds 0.1000E+01 kg of substance below zero, and none above "
         "zero; a result holds at most 2 %"},
        {"negative deposit outside the computed columns", nullptr, 11, cell(1, 4, 1), -1.0f,
         "AUS/damaged.zwk, record 11: expected finite values of the deposition of 0 kg or more, found -1 at (1, 4)"},
        // Record 9 holds the model time (item 0) and the time limit (item 1).
        {"model time 3.4e38", nullptr, 9, 0, 3.4e38f,
         "AUS/damaged.zwk, record 9: expected a model time from 0 to 1e+07 s, found 3.4e+38"},
        {"model time 1e30", nullptr, 9, 0, 1.0e30f, "record 9: expected a model time from 0 to 1e+07 s, found 1e+30"},
        {"model time -5", nullptr, 9, 0, -5.0f, "record 9: expected a model time from 0 to 1e+07 s, found -5"},
        {"model time just beyond its bound", nullptr, 9, 0, std::nextafter(zephlo::kMaxModelTime, 2.0e7f),
         "record 9: expected a model time from 0 to 1e+07 s, found 10000001"},
        {"time limit 3.4e38", nullptr, 9, 1, 3.4e38f,
         "AUS/damaged.zwk, record 9: expected a time limit from 0 to 1e+07 s, found 3.4e+38"},
    };
    const std::string control = with_steps(read_text(data + "ausbr.ini"), "60");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path("AUS/folge.zwk").c_str());
        std::string run;
        for (const std::string& line : lines_of(control)) {
            if (c.source_line && line.rfind("Konfigurationsdatei", 0) == 0) {
                run += line.substr(0, 69) + "fehler\n";
            } else if (!c.source_line && line.rfind("istart", 0) == 0) {
                run += line.substr(0, 69) + "0\n";
            } else if (line.rfind("Ausgabedateien", 0) == 0) {
                run += line.substr(0, 69) + "folge\n";
            } else {
                run += line + "\n";
                if (!c.source_line && line.rfind("Binaer-Eingabedatei Windfeld", 0) == 0)
                    run += zephlo::pad_right("Binaer-Eingabedatei Konzentration (prefix)", 69) + "damaged\n";
            }
        }
        write_text(path("zephlo.ini"), run);
        if (c.source_line) {
            std::string inp = read_text(data + "quellen.inp");
            ASSERT_EQ(lines_of(inp).size(), 116u);
            write_text(path("EIN/fehler.inp"), inp + c.source_line + "\n");
        } else {
            write_text(path("AUS/damaged.zwk"), read_text(path("AUS/ausbr.zwk")));
            tooltest::patch_record_index(path("AUS/damaged.zwk"), c.record, c.index, c.value);
            if (c.largest != 0.0f) tooltest::patch_record_index(path("AUS/damaged.zwk"), 9, 2, c.largest);
        }
        const auto r = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Infinity"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("NaN"), std::string::npos) << r.output;
        EXPECT_FALSE(exists(path("AUS/folge.zwk")));
        if (c.source_line || c.stored_sound) continue;
        // cslice32 refuses the damaged result with the same message.
        write_text(path("~CSLICEO.~IN"), "AUS/damaged.zwk\nAUS/~K130000.skw\nAUS\n~K130000\n-1\n");
        const auto t = run_program(tooltest::tool("cslice32"), dir_->path());
        EXPECT_EQ(t.status, 1) << t.output;
        EXPECT_NE(t.output.find(c.message), std::string::npos) << t.output;
        EXPECT_FALSE(exists(path("AUS/~K130000.skw")));
    }

    // A follow-up run continues from 0, from the model time of a stationary
    // run, 1e6 s, and from the bound (its steps of less than 0.5 s leave the
    // time there): it ends with exit status 0 and writes a result that
    // cslice32 converts.
    for (const float time : {0.0f, 1.0e6f, zephlo::kMaxModelTime}) {
        SCOPED_TRACE(time);
        ::unlink(path("AUS/folge.zwk").c_str());
        write_text(path("AUS/damaged.zwk"), read_text(path("AUS/ausbr.zwk")));
        tooltest::patch_record_index(path("AUS/damaged.zwk"), 9, 0, time);
        const auto r = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
        EXPECT_EQ(r.status, 0) << r.output;
        write_text(path("~CSLICEO.~IN"), "AUS/folge.zwk\nAUS/~K130000.skw\nAUS\n~K130000\n-1\n");
        const auto t = run_program(tooltest::tool("cslice32"), dir_->path());
        EXPECT_EQ(t.status, 0) << t.output;
    }
}

// A follow-up flow run continues from the model time of its turbulence
// result. From the bound, its first step (of about 0.6 s, a second at that
// time) carries the time beyond what the results hold: the run ends with
// exit status 1 and writes no result, so no follow-up of it is refused. Its
// message shows the time (10000001 s) apart from the bound.
TEST_F(ConvertersOnExampleData, FollowUpRunEndsWithinTheModelTimeBound) {
    std::string control;
    for (const std::string& line : lines_of(read_text(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/stroemq.ini"))) {
        if (line.rfind("istart", 0) == 0) {
            control += line.substr(0, 69) + "0\n";
        } else if (line.rfind("isteps", 0) == 0) {
            control += line.substr(0, 69) + "2\n";
        } else if (line.rfind("Ausgabedateien", 0) == 0) {
            control += line.substr(0, 69) + "folgew\n" + zephlo::pad_right("Binaer-Eingabedatei Windfeld (prefix)", 69) +
                       "zeit\n";
        } else if (line.size() < 69 || line.rfind("abbr", 0) == 0 || line.rfind("Steuerparameter", 0) == 0 ||
                   line.rfind("Konfigurationsdatei", 0) == 0) {
            control += line + "\n";  // the inflow lines 7 to 12 belong to a new run only
        }
    }
    const struct {
        float time;
        int status;
    } cases[] = {{1.0e6f, 0}, {zephlo::kMaxModelTime, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ::unlink(path("AUS/folgew.zwu").c_str());
        ::unlink(path("AUS/folgew.zwt").c_str());
        write_text(path("zephlo.ini"), control);
        write_text(path("AUS/zeit.zwu"), read_text(path("AUS/quellen.zwu")));
        write_text(path("AUS/zeit.zwt"), read_text(path("AUS/quellen.zwt")));
        tooltest::patch_record_index(path("AUS/zeit.zwu"), 6, 0, c.time);
        tooltest::patch_record_index(path("AUS/zeit.zwt"), 7, 0, c.time);
        const auto r = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_EQ(exists(path("AUS/folgew.zwu")), c.status == 0);
        EXPECT_EQ(exists(path("AUS/folgew.zwt")), c.status == 0);
        if (c.status != 0) {
            EXPECT_NE(r.output.find("step 1: model time 0.10000001E+08 s lies outside the range the result files hold, "
                                    "0.00000000E+00 to 0.10000000E+08 s"),
                      std::string::npos)
                << r.output;
        }
    }
}

// The records of the wind and turbulence results hold the lengths their grid
// gives, and the closure flag is 0 or 1, for the model as for wslice32: a
// dispersion run and a follow-up flow run refuse a damaged input with exit
// status 1, naming file and record, and write nothing (no run log, no
// table, no result); wslice32 refuses the same wind result with the same
// message. quellen: 28 x 23 x 18 grid lines, u 28 x 22 x 17 values.
TEST_F(ConvertersOnExampleData, ModelReadsResultsAsStrictlyAsWslice) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    auto with = [](const std::string& control, bool flow) {
        std::string out;
        for (const std::string& line : lines_of(control)) {
            if (line.rfind("Ausgabedateien", 0) == 0) {
                out += line.substr(0, 69) + "folge\n";
                if (flow) out += zephlo::pad_right("Binaer-Eingabedatei Windfeld (prefix)", 69) + "lang\n";
            } else if (line.rfind("Binaer-Eingabedatei Windfeld", 0) == 0) {
                out += line.substr(0, 69) + "lang\n";
            } else if (line.rfind("isteps", 0) == 0) {
                out += line.substr(0, 69) + "2\n";
            } else if (flow && line.rfind("istart", 0) == 0) {
                out += line.substr(0, 69) + "0\n";
            } else if (!flow || line.size() < 69 || line.rfind("abbr", 0) == 0 ||
                       line.rfind("Steuerparameter", 0) == 0 || line.rfind("Konfigurationsdatei", 0) == 0) {
                out += line + "\n";  // a follow-up flow run has no inflow lines
            }
        }
        return out;
    };
    const std::string dispersion = with(read_text(data + "ausbr.ini"), false);
    const std::string follow_up = with(read_text(data + "stroemq.ini"), true);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        bool flow;          // follow-up flow run, else dispersion run
        bool wind;          // the wind result is damaged, else the turbulence result
        int record;
        bool flag;          // the closure flag is set to value, else the record gets one value more
        int32_t value;
        const char* message;
    } cases[] = {
        {"u one value longer", false, true, 7, false, 0,
         "AUS/lang.zwu, record 7: expected the u component (41888 bytes), found 41892 bytes"},
        {"u one value longer, follow-up", true, true, 7, false, 0,
         "AUS/lang.zwu, record 7: expected the u component (41888 bytes), found 41892 bytes"},
        {"time record longer", false, true, 6, false, 0,
         "AUS/lang.zwu, record 6: expected the model time and the time limit (8 bytes), found 12 bytes"},
        {"reference speed longer", false, true, 13, false, 0,
         "AUS/lang.zwu, record 13: expected the reference wind speed (4 bytes), found 8 bytes"},
        {"K_h longer", false, false, 9, false, 0, "AUS/lang.zwt, record 9: expected K_h ("},
        {"K_m longer", true, false, 10, false, 0, "AUS/lang.zwt, record 10: expected K_m ("},
        {"closure flag 7", true, false, 6, true, 7,
         "AUS/lang.zwt, record 6: expected a closure flag of 0 (mixing-length closure) or 1 (E-epsilon closure), "
         "found 7"},
        {"closure flag -1", true, false, 6, true, -1,
         "AUS/lang.zwt, record 6: expected a closure flag of 0 (mixing-length closure) or 1 (E-epsilon closure), "
         "found -1"},
        {"closure flag 7 of a dispersion run", false, false, 6, true, 7, "AUS/lang.zwt, record 6: expected a closure flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {".prs", ".pra", ".zwu", ".zwt", ".zwk", ".uvw", ".tur", ".kon"})
            ::unlink(path(std::string("AUS/folge") + ext).c_str());
        write_text(path("AUS/lang.zwu"), read_text(path("AUS/quellen.zwu")));
        write_text(path("AUS/lang.zwt"), read_text(path("AUS/quellen.zwt")));
        const std::string damaged = path(c.wind ? "AUS/lang.zwu" : "AUS/lang.zwt");
        if (c.flag)
            tooltest::patch_record_index(damaged, c.record, 0, c.value);
        else
            zephlo::test::lengthen_record(damaged, c.record, &inf);
        write_text(path("zephlo.ini"), c.flow ? follow_up : dispersion);
        const std::vector<std::string> before = tooltest::list_dir(path("AUS"));
        const auto r = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(tooltest::list_dir(path("AUS")), before) << "something was written";
        if (!c.wind) continue;
        write_text(path("~WSLICEV.~IN"), "AUS/lang.zwu\nAUS\n~U130000\n");
        const auto t = run_program(tooltest::tool("wslice32"), dir_->path());
        EXPECT_EQ(t.status, 1) << t.output;
        EXPECT_NE(t.output.find(c.message), std::string::npos) << t.output;
        EXPECT_FALSE(exists(path("AUS/~U130000.~in")));
    }
    ::unlink(path("AUS/lang.zwu").c_str());
    ::unlink(path("AUS/lang.zwt").c_str());
}

// A control file of the example data with the value of each line whose
// label begins with a key replaced, or the line dropped for kDrop; a value
// may carry further lines after its own.
const char* const kDrop = "";
std::string edited_control(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    for (const std::string& line : lines_of(text)) {
        const auto v = std::find_if(values.begin(), values.end(),
                                    [&line](const auto& kv) { return line.rfind(kv.first, 0) == 0; });
        if (v == values.end())
            out += line + "\n";
        else if (!v->second.empty())
            out += line.substr(0, 69) + v->second + "\n";
    }
    return out;
}

std::string value_after(const char* label, const std::string& value) {
    return "\n" + zephlo::pad_right(label, 69) + value;
}

// The configuration name of a result (record 1) reaches the run log and
// messages: a control byte in it is refused by a dispersion run reading the
// turbulence result, a follow-up flow run reading either result, a
// follow-up dispersion run reading the concentration result, and by wslice32
// and cslice32, with exit status 1, file, record and the name shown with
// its control bytes as \xNN; nothing is written and no raw control byte
// reaches the output.
TEST_F(ConvertersOnExampleData, ConfigurationNamesWithControlBytesAreRefusedByEveryReader) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    const std::vector<std::pair<std::string, std::string>> no_inflow{
        {"z0ein", kDrop}, {"zanem", kDrop}, {"uv0", kDrop}, {"winku", kDrop}, {"dtdz", kDrop}, {"eeps", kDrop}};
    auto follow_up_flow = no_inflow;
    follow_up_flow.insert(follow_up_flow.end(),
                          {{"istart", "0"},
                           {"isteps", "2"},
                           {"Ausgabedateien", "folge" + value_after("Binaer-Eingabedatei Windfeld (prefix)", "lang")}});
    const std::string follow_flow = edited_control(read_text(data + "stroemq.ini"), follow_up_flow);
    const std::string dispersion = edited_control(
        read_text(data + "ausbr.ini"),
        {{"isteps", "2"}, {"Ausgabedateien", "folge"}, {"Binaer-Eingabedatei Windfeld", "lang"}});
    const std::string follow_dispersion = edited_control(
        read_text(data + "ausbr.ini"),
        {{"istart", "0"},
         {"isteps", "2"},
         {"Ausgabedateien", "folge"},
         {"Binaer-Eingabedatei Windfeld",
          "quellen" + value_after("Binaer-Eingabedatei Konzentration (prefix)", "lang")}});
    std::string shown_nuls;  // the 25 that fill the 40 characters quoted
    for (int n = 0; n < 25; ++n) shown_nuls += "\\x00";
    const struct {
        const char* name;
        std::string stored;  // the 80 bytes of record 1
        std::string shown;   // after "found "
    } names[] = {
        {"ESC sequence", "EIN/\x1b[31mquellen.inp", "'EIN/\\x1b[31mquellen.inp' (control byte 0x1b at character 5)"},
        {"BEL", "EIN/quellen\a.inp", "'EIN/quellen\\x07.inp' (control byte 0x07 at character 12)"},
        {"NUL in the middle", std::string("EIN/que\0llen.inp", 16),
         "'EIN/que\\x00llen.inp' (control byte 0x00 at character 8)"},
        {"NUL padding", "EIN/quellen.inp" + std::string(65, '\0'),
         "'EIN/quellen.inp" + shown_nuls + "...' (control byte 0x00 at character 16)"},
    };
    const struct {
        const char* run;
        const std::string* control;
        const char* damaged;
    } runs[] = {
        {"dispersion run", &dispersion, "AUS/lang.zwt"},
        {"follow-up flow run, wind result", &follow_flow, "AUS/lang.zwu"},
        {"follow-up flow run, turbulence result", &follow_flow, "AUS/lang.zwt"},
        {"follow-up dispersion run", &follow_dispersion, "AUS/lang.zwk"},
    };
    auto no_raw_control = [](const std::string& output) {
        return output.find_first_of(std::string("\x1b\a\0", 3)) == std::string::npos;
    };
    // The outputs of an earlier run go, so that every run that writes shows.
    auto remove_outputs = [] {
        for (const std::string& f : tooltest::list_dir(path("AUS")))
            if (f.rfind("folge.", 0) == 0 || f.rfind("~U130000", 0) == 0 || f.rfind("~K130000", 0) == 0)
                ::unlink(path("AUS/" + f).c_str());
    };
    for (const auto& n : names) {
        const std::string message =
            ", record 1: expected a configuration name without control characters, found " + n.shown;
        for (const auto& r : runs) {
            SCOPED_TRACE(std::string(n.name) + ", " + r.run);
            write_text(path("AUS/lang.zwu"), read_text(path("AUS/quellen.zwu")));
            write_text(path("AUS/lang.zwt"), read_text(path("AUS/quellen.zwt")));
            write_text(path("AUS/lang.zwk"), read_text(path("AUS/ausbr.zwk")));
            zephlo::test::patch_text(path(r.damaged), 1, n.stored, 80);
            write_text(path("zephlo.ini"), *r.control);
            remove_outputs();
            const std::vector<std::string> before = tooltest::list_dir(path("AUS"));
            const auto m = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
            EXPECT_EQ(m.status, 1) << m.output;
            EXPECT_NE(m.output.find(r.damaged + message), std::string::npos) << m.output;
            EXPECT_TRUE(no_raw_control(m.output)) << m.output;
            EXPECT_EQ(tooltest::list_dir(path("AUS")), before) << "something was written";
        }
        // The converters on the same damaged results.
        SCOPED_TRACE(n.name);
        write_text(path("~WSLICEV.~IN"), "AUS/lang.zwu\nAUS\n~U130000\n");
        write_text(path("~CSLICEO.~IN"), "AUS/lang.zwk\nAUS/~K130000.skw\nAUS\n~K130000\n-1\n");
        for (const char* tool : {"wslice32", "cslice32"}) {
            const std::string damaged = tool[0] == 'w' ? "AUS/lang.zwu" : "AUS/lang.zwk";
            write_text(path(damaged), read_text(path(tool[0] == 'w' ? "AUS/quellen.zwu" : "AUS/ausbr.zwk")));
            zephlo::test::patch_text(path(damaged), 1, n.stored, 80);
            remove_outputs();
            const std::vector<std::string> before = tooltest::list_dir(path("AUS"));
            const auto t = run_program(tooltest::tool(tool), dir_->path());
            EXPECT_EQ(t.status, 1) << tool << ": " << t.output;
            EXPECT_NE(t.output.find(damaged + message), std::string::npos) << tool << ": " << t.output;
            EXPECT_TRUE(no_raw_control(t.output)) << tool << ": " << t.output;
            EXPECT_EQ(tooltest::list_dir(path("AUS")), before) << tool << " wrote something";
        }
    }
    remove_outputs();
    for (const char* ext : {".zwu", ".zwt", ".zwk"}) ::unlink(path(std::string("AUS/lang") + ext).c_str());
}

// A configuration whose name holds Latin-1 letters (0xff, the letter y with
// diaeresis, among them) and a blank, as a prefix of the control file may:
// the model writes the name into every result, and every reader of them
// takes it: a follow-up flow run, a dispersion run, a follow-up dispersion
// run, wslice32 and cslice32 end with exit status 0, and the follow-up runs
// show the name in their run log.
TEST_F(ConvertersOnExampleData, ConfigurationNameTheModelWritesIsReadByEveryReader) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    const std::string prefix = "Gr\xfc\xdf \xffy";  // Latin-1, as the control file holds it
    const std::string name = "EIN/" + prefix + ".inp";
    write_text(path("EIN/Gr\xc3\xbc\xc3\x9f \xc3\xbfy.inp"), read_text(data + "quellen.inp"));  // UTF-8 on disk
    const std::string flow = read_text(data + "stroemq.ini");
    const std::string disp = read_text(data + "ausbr.ini");
    std::vector<std::pair<std::string, std::string>> follow_up_flow{
        {"z0ein", kDrop}, {"zanem", kDrop}, {"uv0", kDrop}, {"winku", kDrop}, {"dtdz", kDrop}, {"eeps", kDrop}};
    follow_up_flow.insert(follow_up_flow.end(),
                          {{"Konfigurationsdatei", prefix},
                           {"istart", "0"},
                           {"isteps", "2"},
                           {"Ausgabedateien",
                            "umlautf" + value_after("Binaer-Eingabedatei Windfeld (prefix)", "umlaut")}});
    const struct {
        const char* run;
        std::string control;
        const char* log;  // of a follow-up run, which shows the stored name
    } runs[] = {
        {"flow run",
         edited_control(flow, {{"Konfigurationsdatei", prefix}, {"isteps", "2"}, {"Ausgabedateien", "umlaut"}}),
         nullptr},
        {"follow-up flow run", edited_control(flow, follow_up_flow), "AUS/umlautf.prs"},
        {"dispersion run",
         edited_control(disp, {{"Konfigurationsdatei", prefix},
                               {"isteps", "2"},
                               {"Ausgabedateien", "umlautk"},
                               {"Binaer-Eingabedatei Windfeld", "umlaut"}}),
         nullptr},
        {"follow-up dispersion run",
         edited_control(disp, {{"Konfigurationsdatei", prefix},
                               {"istart", "0"},
                               {"isteps", "2"},
                               {"Ausgabedateien", "umlautd"},
                               {"Binaer-Eingabedatei Windfeld",
                                "umlaut" + value_after("Binaer-Eingabedatei Konzentration (prefix)", "umlautk")}}),
         "AUS/umlautd.pra"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        write_text(path("zephlo.ini"), r.control);
        const auto m = run_program(std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32", dir_->path());
        ASSERT_EQ(m.status, 0) << m.output;
        if (r.log) {
            const std::string log = read_text(path(r.log));
            EXPECT_NE(log.find(" Konfigurationsdatei"), std::string::npos) << log;
            EXPECT_NE(log.find(name), std::string::npos) << log;
        }
    }
    for (const char* result :
         {"AUS/umlaut.zwu", "AUS/umlaut.zwt", "AUS/umlautf.zwu", "AUS/umlautk.zwk", "AUS/umlautd.zwk"}) {
        zephlo::RecordReader in(path(result));
        in.next_record();
        EXPECT_EQ(in.get_text(80), zephlo::pad_right(name, 80)) << result;
    }
    write_text(path("~WSLICEV.~IN"), "AUS/umlautf.zwu\nAUS\n~U140000\n");
    const auto w = run_program(tooltest::tool("wslice32"), dir_->path());
    EXPECT_EQ(w.status, 0) << w.output;
    write_text(path("~CSLICEO.~IN"), "AUS/umlautd.zwk\nAUS/~K140000.skw\nAUS\n~K140000\n0\n");
    const auto c = run_program(tooltest::tool("cslice32"), dir_->path());
    EXPECT_EQ(c.status, 0) << c.output;
    for (const std::string& n : tooltest::list_dir(path("AUS")))
        if (n.rfind("umlaut", 0) == 0 || n.rfind("~U14", 0) == 0 || n.rfind("~K14", 0) == 0)
            ::unlink(path("AUS/" + n).c_str());
}

TEST_F(ConvertersOnExampleData, WsliceWritesEveryLayer) {
    write_text(path("~WSLICEV.~IN"), "AUS/quellen.zwu\nAUS\n~U120000\n");
    const auto r = run_program(tooltest::tool("wslice32"), dir_->path());
    ASSERT_EQ(r.status, 0) << r.output;
    for (int n = 0; n <= 15; ++n) {
        const std::string name = path(std::string("AUS/~U120000.~") + (n < 10 ? "0" : "") + std::to_string(n));
        ASSERT_TRUE(exists(name)) << name;
        EXPECT_EQ(lines_of(read_text(name)).size(), 27u * 22);
    }
    EXPECT_FALSE(exists(path("AUS/~U120000.~16")));
    const auto g = lines_of(read_text(path("AUS/~U120000.~in")));
    ASSERT_EQ(g.size(), 4u + 22 + 3);
    EXPECT_EQ(g[g.size() - 3], "j");
    EXPECT_EQ(g[g.size() - 2], "     0.0     0.0");
    EXPECT_EQ(g.back(), "ENDE");
}

// A control file of the example data with some of its lines changed: each
// line that starts with a key of `set` takes the value, and `after` adds lines
// behind the line that starts with its key. A line whose value is "-" is left
// out (the inflow lines of a follow-up flow run).
std::string edited(const std::string& control, const std::vector<std::pair<std::string, std::string>>& set,
                   const std::vector<std::pair<std::string, std::string>>& after = {}) {
    std::string out;
    for (const std::string& line : lines_of(control)) {
        std::string l = line + "\n";
        for (const auto& [key, value] : set)
            if (line.rfind(key, 0) == 0) l = value == "-" ? "" : line.substr(0, 69) + value + "\n";
        for (const auto& [key, added] : after)
            if (line.rfind(key, 0) == 0) l += zephlo::pad_right(added.substr(0, added.find('=')), 69) +
                                              added.substr(added.find('=') + 1) + "\n";
        out += l;
    }
    return out;
}

// Every input of the model and the tools that is a FIFO (or a symbolic link
// to one, a socket) is refused at once, named as not a regular file, with exit
// status 1 and nothing written: the model's control file, configuration,
// passage file, transfer table, the wind and turbulence input of a dispersion
// run, the concentration input of a follow-up dispersion run, the turbulence
// input of a follow-up flow run whose output prefix is its input prefix, the
// tools' control and exchange files, their result files and vprof32's
// transfer table. A program that waited for a writer would be ended by the
// time limit and fail.
TEST_F(ConvertersOnExampleData, FifoAtAnyInputIsRefusedAtOnce) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    const std::string flow = read_text(data + "stroemq.ini");
    const std::string dispersion = read_text(data + "ausbr.ini");
    const std::vector<std::pair<std::string, std::string>> follow_up_flow{
        {"istart", "0"}, {"isteps", "2"}, {"z0ein", "-"}, {"zanem", "-"}, {"uv0", "-"}, {"winku", "-"},
        {"dtdz", "-"}, {"eeps", "-"}, {"Ausgabedateien", "fifo"}};
    const std::string model = std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32";
    enum Kind { Fifo, LinkToFifo, Socket };
    const struct Case {
        const char* name;
        std::string program;
        std::string control;  // zephlo.ini of a model run
        const char* tool_file;  // name and content of a tool's control file
        std::string tool_control;
        const char* input;  // the name made a FIFO (or a link to one, a socket)
        Kind kind;
        std::vector<const char*> copies;  // input names that get the example's files (to, from)
    } cases[] = {
        {"control file", model, "", nullptr, "", "zephlo.ini", Fifo, {}},
        {"configuration", model, edited(flow, {{"Konfigurationsdatei", "fifo"}, {"Ausgabedateien", "fifo"}}),
         nullptr, "", "EIN/fifo.inp", Fifo, {}},
        {"configuration through a link", model,
         edited(flow, {{"Konfigurationsdatei", "fifo"}, {"Ausgabedateien", "fifo"}}), nullptr, "", "EIN/fifo.inp",
         LinkToFifo, {}},
        {"configuration as a socket", model,
         edited(flow, {{"Konfigurationsdatei", "fifo"}, {"Ausgabedateien", "fifo"}}), nullptr, "", "EIN/fifo.inp",
         Socket, {}},
        {"passage file", model, edited(flow, {{"Konfigurationsdatei", "fifo"}, {"Ausgabedateien", "fifo"}}), nullptr,
         "", "EIN/fifo.001", Fifo, {"EIN/fifo.inp", "EIN/quellen.inp"}},
        {"transfer table", model, edited(flow, {{"Ausgabedateien", "fifo"}}), nullptr, "", "EIN/qurel.tab", Fifo, {}},
        {"wind input", model, edited(dispersion, {{"Ausgabedateien", "fifo"}, {"Binaer-Eingabedatei Windfeld", "fifo"}}),
         nullptr, "", "AUS/fifo.zwu", Fifo, {"AUS/fifo.zwt", "AUS/quellen.zwt"}},
        {"turbulence input", model,
         edited(dispersion, {{"Ausgabedateien", "fifo"}, {"Binaer-Eingabedatei Windfeld", "fifo"}}), nullptr, "",
         "AUS/fifo.zwt", Fifo, {"AUS/fifo.zwu", "AUS/quellen.zwu"}},
        {"concentration input", model,
         edited(dispersion, {{"istart", "0"}, {"Ausgabedateien", "fifo"}},
                {{"Binaer-Eingabedatei Windfeld", "Binaer-Eingabedatei Konzentration (prefix)=fifo"}}),
         nullptr, "", "AUS/fifo.zwk", Fifo, {}},
        {"turbulence input of a follow-up flow run", model,
         edited(flow, follow_up_flow, {{"Ausgabedateien", "Binaer-Eingabedatei Windfeld (prefix)=fifo"}}), nullptr, "",
         "AUS/fifo.zwt", Fifo, {"AUS/fifo.zwu", "AUS/quellen.zwu"}},
        {"cslice32 control file", tooltest::tool("cslice32"), "", nullptr, "", "~CSLICEO.~IN", Fifo, {}},
        {"cslice32 result", tooltest::tool("cslice32"), "", "~CSLICEO.~IN", "AUS/fifo.zwk\nAUS/~K1.skw\nAUS\n~K1\n-1\n",
         "AUS/fifo.zwk", Fifo, {}},
        {"cslice32 result through a link", tooltest::tool("cslice32"), "", "~CSLICEO.~IN",
         "AUS/fifo.zwk\nAUS/~K1.skw\nAUS\n~K1\n-1\n", "AUS/fifo.zwk", LinkToFifo, {}},
        {"wslice32 control file", tooltest::tool("wslice32"), "", nullptr, "", "~WSLICEV.~IN", Fifo, {}},
        {"wslice32 result", tooltest::tool("wslice32"), "", "~WSLICEV.~IN", "AUS/fifo.zwu\nAUS\n~U1\n", "AUS/fifo.zwu",
         Fifo, {}},
        {"vprof32 exchange file", tooltest::tool("vprof32"), "", nullptr, "", "~vprof.~in", Fifo, {}},
        {"vprof32 transfer table", tooltest::tool("vprof32"), "", "~vprof.~in",
         "    3.00\n   10.00\n    0.00\n   10.00\n   20.00\n", "EIN/qurel.tab", Fifo, {}},
    };
    const std::string table = read_text(path("EIN/qurel.tab"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"zephlo.ini", "~CSLICEO.~IN", "~WSLICEV.~IN", "~vprof.~in", "EIN/qurel.tab"})
            ::unlink(path(name).c_str());
        write_text(path("EIN/qurel.tab"), table);
        if (!c.control.empty()) write_text(path("zephlo.ini"), c.control);
        if (c.tool_file) write_text(path(c.tool_file), c.tool_control);
        for (size_t n = 0; n + 1 < c.copies.size(); n += 2) write_text(path(c.copies[n]), read_text(path(c.copies[n + 1])));
        ::unlink(path(c.input).c_str());
        if (c.kind == Fifo) {
            ASSERT_EQ(::mkfifo(path(c.input).c_str(), 0644), 0);
        } else if (c.kind == LinkToFifo) {
            ASSERT_EQ(::mkfifo(path("AUS/real_fifo").c_str(), 0644), 0);
            ASSERT_EQ(::symlink(path("AUS/real_fifo").c_str(), path(c.input).c_str()), 0);
        } else {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const std::string name = path(c.input);
            ASSERT_LT(name.size(), sizeof a.sun_path);
            std::strcpy(a.sun_path, name.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ::close(fd);
        }
        const std::vector<std::string> before = tooltest::list_dir(path("AUS")), top = tooltest::list_dir(path(""));
        const auto r = run_program(c.program, dir_->path(), 10);
        EXPECT_FALSE(r.timed_out) << "the program waited for a writer";
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string(c.input) + ": is not a regular file"), std::string::npos) << r.output;
        EXPECT_EQ(tooltest::list_dir(path("AUS")), before) << "something was written";
        EXPECT_EQ(tooltest::list_dir(path("")), top) << "something was written";
        ::unlink(path(c.input).c_str());
        ::unlink(path("AUS/real_fifo").c_str());
        for (size_t n = 0; n + 1 < c.copies.size(); n += 2) ::unlink(path(c.copies[n]).c_str());
    }
    for (const char* name : {"zephlo.ini", "~CSLICEO.~IN", "~WSLICEV.~IN", "~vprof.~in"}) ::unlink(path(name).c_str());
    write_text(path("EIN/qurel.tab"), table);
}

// A dispersion run whose files do not fit on the disk (a file size limit
// makes every write beyond it fail, as a full disk does): the error ends the
// run with exit status 1 and goes into its run log after the last step line
// and the end message (a blank line: the run ends by its step count). The
// tables and the binary result are one set: every result file of the prefix
// keeps what the earlier run left, whether the concentration table (53 kB)
// exceeds the limit or only the binary result (129 kB) does, and no temporary
// file stays. Without the limit the run replaces both.
TEST_F(ConvertersOnExampleData, RunThatCannotWriteItsResultsSaysSoInItsLog) {
    const std::string data = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/";
    const std::string model = std::string(ZEPHLO_BINARY_DIR) + "/model/zephlo32";
    tooltest::TempDir dir;
    ::mkdir((dir / "EIN").c_str(), 0755);
    ::mkdir((dir / "AUS").c_str(), 0755);
    for (const char* name : {"qurel.tab", "quellen.inp"})
        write_text(dir / (std::string("EIN/") + name), read_text(data + name));
    write_text(dir / "zephlo.ini", edited(read_text(data + "stroemq.ini"), {{"isteps", "3"}}));
    ASSERT_EQ(run_program(model, dir.path(), 60).status, 0);
    const std::string dispersion = read_text(data + "ausbr.ini");
    write_text(dir / "zephlo.ini", edited(dispersion, {{"isteps", "8"}, {"Ausgabedateien", "voll"}}));
    ASSERT_EQ(run_program(model, dir.path(), 60).status, 0);
    const std::string table = read_text(dir / "AUS/voll.kon"), result = read_text(dir / "AUS/voll.zwk");
    const std::vector<std::string> names = tooltest::list_dir(dir / "AUS");

    write_text(dir / "zephlo.ini", edited(dispersion, {{"isteps", "5"}, {"Ausgabedateien", "voll"}}));
    const struct {
        rlim_t limit;
        const char* failed;
    } cases[] = {{20000, "AUS/voll.kon"}, {65536, "AUS/voll.zwk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed);
        const auto r = run_program(model, dir.path(), 60, c.limit);
        EXPECT_EQ(r.status, 1) << r.output;
        const std::string error = std::string(" zephlo32: Fehler: ") + c.failed + ": cannot be written (File too large)";
        EXPECT_NE(r.output.find(error + "\n"), std::string::npos) << r.output;
        const std::vector<std::string> log = lines_of(read_text(dir / "AUS/voll.pra"));
        ASSERT_GE(log.size(), 8u);
        EXPECT_EQ(log.back(), error);
        EXPECT_EQ(log[log.size() - 2], " ");
        EXPECT_EQ(log[log.size() - 3], " ") << "the end message";
        EXPECT_EQ(log[log.size() - 4].substr(0, 10), "         5") << "the last step line";
        EXPECT_TRUE(read_text(dir / "AUS/voll.kon") == table) << "the table was replaced";
        EXPECT_TRUE(read_text(dir / "AUS/voll.zwk") == result) << "the binary result was replaced";
        EXPECT_EQ(tooltest::list_dir(dir / "AUS"), names) << "a temporary file stays";
    }
    ASSERT_EQ(run_program(model, dir.path(), 60).status, 0);
    EXPECT_FALSE(read_text(dir / "AUS/voll.kon") == table);
    EXPECT_FALSE(read_text(dir / "AUS/voll.zwk") == result);
}

// The tools under a file size limit (as "ulimit -f" sets it) that their
// files exceed: each ends with exit status 1 and the file named, writes
// nothing and leaves no temporary file; the exchange file of vprof32 keeps
// its lines.
TEST_F(ConvertersOnExampleData, ToolsThatCannotWriteTheirFilesSaySoAndLeaveNothing) {
    const struct {
        const char* program;
        const char* control_file;
        const char* control;
        rlim_t limit;
        const char* failed;
    } cases[] = {
        {"cslice32", "~CSLICEO.~IN", "AUS/ausbr.zwk\nAUS/~K140000.skw\nAUS\n~K140000\n-1\n", 1000, "AUS/~K140000."},
        {"wslice32", "~WSLICEV.~IN", "AUS/quellen.zwu\nAUS\n~U140000\n", 1000, "AUS/~U140000."},
        {"vprof32", "~vprof.~in", "    3.00\n   10.00\n    0.00\n   10.00\n    2.75\n", 64, "~vprof.~in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        write_text(path(c.control_file), c.control);
        const std::vector<std::string> before = tooltest::list_dir(path("AUS")), top = tooltest::list_dir(path(""));
        const auto r = run_program(tooltest::tool(c.program), dir_->path(), 60, c.limit);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string(c.program) + ": " + c.failed), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(": cannot be written (File too large)"), std::string::npos) << r.output;
        EXPECT_EQ(tooltest::list_dir(path("AUS")), before);
        EXPECT_EQ(tooltest::list_dir(path("")), top);
        EXPECT_EQ(read_text(path(c.control_file)), c.control);
        ::unlink(path(c.control_file).c_str());
    }
}

TEST_F(ConvertersOnExampleData, VprofMatchesTheInflowSpeed) {
    // Inflow speed of the flow run at the centre of model layer 4 (2.75 m).
    zephlo::RecordReader in(path("AUS/quellen.zwu"));
    in.skip_record();
    in.next_record();
    in.get_int();
    in.get_int();
    const int nk = in.get_int();
    for (int n = 3; n <= 11; ++n) in.skip_record();
    in.next_record();
    std::vector<float> uv(static_cast<size_t>(2 * (nk - 1)));
    in.get_reals(uv.data(), uv.size());
    const double speed = std::hypot(uv[3], uv[static_cast<size_t>(nk - 1 + 3)]);
    write_text(path("~vprof.~in"), "    3.00\n   10.00\n    0.00\n   10.00\n    2.75\n");
    const auto r = run_program(tooltest::tool("vprof32"), dir_->path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NEAR(std::atof(lines_of(read_text(path("~vprof.~in"))).at(5).c_str()), speed, 0.0006);
}

}  // namespace
