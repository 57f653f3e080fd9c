// The share of the substance below zero of dispersion runs ended at every
// step, from which the bound of the concentration result's judgement
// (kBelowZeroShare, model/result_files.h) is chosen.
//
// Each flow run is a run of the model program in a program folder of its
// own. Each dispersion run through its wind field is set up and stepped by
// the model's own driver routines (set_up_run, run_time_loop) with a time
// limit beyond reach, so that it goes on past stationarity; after every step
// the field is judged as a run ended there would be judged: with isteps or a
// time limit at that step, or with criterion s at the first stationary step,
// the run holds exactly this field (the step never looks at how the run is
// to end). --verify n repeats every n-th of these ends as a run of the model
// program of its own (isteps at that step; every other one, where a whole
// number of seconds ends the run there, a time limit; criterion s at the
// first stationary step) and counts where its exit status is not the one
// the sweep predicts.
//
// The runs: small grids with one narrow row or column (0.5 to 5 m) beside
// 10 m cells (4 x 4 x 3 cells in four places and 7 x 6 x 4 cells), one 0.5 m
// column or row between 100 m cells, a 1 m row between 80 m rows (7 x 6 x 5
// cells), and the 4 x 4 x 3 and 7 x 6 x 4 grids with every row 10 m (equal
// cells); point, line and area sources, some with settling and deposition;
// six directions, 0.5, 2 and 5 m/s, -1, 0 and +1 K/100 m, and 6 m/s from
// 260 degrees at -2 K/100 m, both closures; dispersion runs with nik 0, 1
// and 2.
//
// Each run ends as
//   stationary  it meets the stationarity criterion and the step rules hold
//               up to the last step;
//   grows       a step rule ends it (held mass, negative airborne mass, values
//               that are not finite);
//   open        neither within the steps.
// An end at step n is
//   growing     within the last five steps before a step rule ends the run;
//   swinging    where the step changes a cell by a tenth of the largest
//               concentration or more while the airborne mass changes by
//               less than 1 %: substance sloshes between cells above and
//               below zero;
//   sound       otherwise, of a run that does not grow, at or after its first
//               stationary step, where the step meets the stationarity
//               criterion (relative change below 0.001) and changes no cell
//               by 1 % of the largest concentration or more, and no step has
//               swung since the first stationary step or within the last
//               200 steps;
//   after swing such an end within 200 steps after a swing (the field
//               settles again from it);
//   transient   otherwise (on the way, before or between such steps).
// Besides, the ends by criterion s (the first stationary step of a run that
// does not grow) are counted on their own.
// The table gives, per kind of end, the number of ends, the largest and the
// smallest share (substance below zero over substance above zero, of the
// air and of the deposits) and how many the old rule (a cell below -1/1000
// of the field's largest value) and the new one refuse.
//
//   dispersion_share_sweep [--shard k/n] [--steps N] [--verify n] [--rows FILE] [--fields FOLDER]
//                          [--model PROGRAM] [folder]
//   dispersion_share_sweep --compare FOLDER FOLDER
//   dispersion_share_sweep --nik2-against-nik1 FOLDER
// --fields writes the last field of every dispersion run into the folder,
// --compare compares two such folders (of two builds), --nik2-against-nik1
// compares the nik 2 and nik 1 fields of one folder, --model runs another
// model program for the flow runs and the verification than the build's own.
// A line of --rows holds, tab-separated: run, step, kind of end, share of the
// air, share of the deposits, lowest over largest value, refused by the old
// rule, refused by the new one, relative change, largest change over the
// largest value, first stationary step, the step a step rule ended the run
// at (0: none), places the bounds of the corrective passes acted at in the
// step (-1: a build without them), a checksum of c and the deposits, whether
// a cell changes sign from the step before and again to the next, and
// whether the next step after a stationary end changes a cell by more than
// 1 % of the largest value. bench/advection_limit_sweep.sh compares two
// builds from them.
//
// Three shards at once, each with its own folder:
//   for k in 0 1 2; do dispersion_share_sweep --shard $k/3 /tmp/sweep$k > /tmp/sweep$k.txt & done; wait
// then add up the tables (or write one line per end with --rows and total
// them elsewhere).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/paths.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "model/run_guards.h"
#include "model/state.h"

namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) { zephlo::write_file_atomic(path.string(), text); }

std::string value_line(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(69, ' ');
    return line + value + "\n";
}

std::string lines_text(const std::vector<double>& lines) {
    std::string t;
    for (double v : lines) {
        char b[24];
        std::snprintf(b, sizeof b, " %9.1f", v);
        t += b;
    }
    return t + "\n";
}

struct Grid {
    std::string name;
    std::string text;  // the configuration
};

// 4 x 4 x 3 cells of 10 m, one row or column of `w` m; a building of level 2,
// a point source of 150 mg/s and a line source. `place`: 0 southernmost row,
// 1 westernmost column, 2 third row, 3 third column. `deposit` gives the
// substance a settling and a deposition velocity.
Grid narrow_grid(double w, int place, bool deposit) {
    std::vector<double> x{0, 10, 20, 30, 40}, y{0, 10, 20, 30, 40};
    if (place == 0) y[0] = 10 - w;
    if (place == 1) x[0] = 10 - w;
    if (place == 2) y = {0, 10, 20, 20 + w, 30 + w};
    if (place == 3) x = {0, 10, 20, 20 + w, 30 + w};
    char name[64];
    std::snprintf(name, sizeof name, "4x4x3/%s/%gm%s", place == 0 ? "south" : place == 1 ? "west" : place == 2 ? "row3" : "col3",
                  w, deposit ? "/dep" : "");
    std::string t = "   4   4   3  90.0        0.0        0.0\n" + lines_text(x) + lines_text(y) + lines_text({0, 2, 5, 10}) +
                    "  0  0  0  0\n  0  2  0  0\n  0  0  0  0\n  0  0  0  0\nj\n"
                    " 1.00000000000000E+0001 1.00000000000000E+0000\n";
    t += deposit ? "NOx    1.00    0.01    0.01\n" : "NOx    1.00    0.00    0.00\n";
    t += "pq   3   3   1 1.50000000000000E+0002 Punktquelle\n"
         "lx   1   1   1 3.00000000000000E-0002 Linienquelle\n";
    return {name, t};
}

// 7 x 6 x 4 cells of 10 m with a row of `w` m (the third), two buildings and
// point, line and area sources.
Grid seven_by_six(double w) {
    char name[64];
    std::snprintf(name, sizeof name, "7x6x4/row3/%gm", w);
    std::string t = "   7   6   4  90.0        0.0        0.0\n" + lines_text({0, 10, 20, 30, 40, 50, 60, 70}) +
                    lines_text({0, 10, 20, 20 + w, 30 + w, 40 + w, 50 + w}) + lines_text({0, 2, 5, 10, 20}) +
                    "  0  0  0  0  0  0  0\n  0  0  0  0  0  0  0\n  0  0  0  0  0  0  0\n"
                    "  0  0  2  0  0  0  0\n  0  0  0  0  1  0  0\n  0  0  0  0  0  0  0\nj\n"
                    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
                    "NOx    1.00    0.00    0.00\n"
                    "pq   4   3   1 1.50000000000000E+0002 Punktquelle\n"
                    "lx   1   1   1 3.00000000000000E-0002 Linienquelle\n"
                    "fq   7   6   1 1.00000000000000E-0003 Flaechenquelle\n";
    return {name, t};
}

// 7 x 6 x 5 cells: a 1 m row between 80 m rows, 40 m columns, a building of
// level 3 and one of level 1; a point source and two area sources of a
// substance that settles and deposits.
Grid thin_row_80m() {
    std::string t = "   7   6   5  90.0        0.0        0.0\n" + lines_text({0, 40, 80, 120, 160, 200, 240, 280}) +
                    lines_text({0, 80, 160, 161, 241, 321, 401}) + lines_text({0, 2, 5, 10, 18, 30}) +
                    "  0  0  0  0  0  0  0\n  0  0  0  3  0  0  0\n  0  0  0  0  0  0  0\n"
                    "  0  0  0  0  0  0  0\n  0  1  0  0  0  0  0\n  0  0  0  0  0  0  0\nj\n"
                    " 5.00000000000000E+0001 5.00000000000000E+0000\n"
                    "PM10    1.00    0.01    0.05\n"
                    "pq   3   3   1 2.00000000000000E+0002 Punktquelle\n"
                    "fq   6   2   1 1.00000000000000E-0003 Flaechenquelle\n"
                    "fq   6   3   1 1.00000000000000E-0003 Flaechenquelle\n";
    return {"7x6x5/80m/row3/1m/dep", t};
}

// 4 x 4 x 3 cells of 100 m with one column (or row) of 0.5 m as the third.
Grid wide_grid(bool column) {
    std::vector<double> x{0, 100, 200, 300, 400}, y{0, 100, 200, 300, 400};
    (column ? x : y) = {0, 100, 200, 200.5, 300.5};
    std::string t = "   4   4   3  90.0        0.0        0.0\n" + lines_text(x) + lines_text(y) + lines_text({0, 2, 5, 10}) +
                    "  0  0  0  0\n  0  2  0  0\n  0  0  0  0\n  0  0  0  0\nj\n"
                    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
                    "NOx    1.00    0.00    0.00\n"
                    "pq   3   3   1 1.50000000000000E+0002 Punktquelle\n"
                    "lx   1   1   1 3.00000000000000E-0002 Linienquelle\n";
    return {column ? "4x4x3/100m/col3/0.5m" : "4x4x3/100m/row3/0.5m", t};
}

struct Inflow {
    std::string direction, speed, dtdz;
    char closure;
};

std::string flow_control(const Inflow& in) {
    std::string t = "Steuerparameterdatei\nErzeugt am: 01.01.2024 12:00:00\n";
    t += value_line("Steuerparameter", "s");
    t += value_line("Konfigurationsdatei (prefix)", "sweep");
    t += value_line("istart", "1");
    t += value_line("isteps", "2000");
    t += value_line("z0ein", "10");
    t += value_line("zanem", "10.0");
    t += value_line("uv0", in.speed);
    t += value_line("winku", in.direction);
    t += value_line("dtdz", in.dtdz);
    t += value_line("eeps", std::string(1, in.closure));
    t += value_line("abbr", "s");
    t += value_line("Ausgabedateien (prefix)", "wind");
    return t + " \n \nx\nx\n";
}

// A dispersion run of `steps` steps ended by `criterion` ("s" or seconds).
std::string dispersion_control(int nik, int steps, const std::string& criterion) {
    std::string t = "Steuerparameterdatei\nErzeugt am: 01.01.2024 12:00:00\n";
    t += value_line("Steuerparameter", "a");
    t += value_line("Konfigurationsdatei (prefix)", "sweep");
    t += value_line("istart", "1");
    t += value_line("isteps", std::to_string(steps));
    t += value_line("abbr", criterion);
    t += value_line("nik", std::to_string(nik));
    t += value_line("Ausgabedateien (prefix)", "konz");
    t += value_line("Binaer-Eingabedatei Windfeld (prefix)", "wind");
    return t + " \n \nx\nx\n";
}

// Runs the model program in `folder`; its exit status, and its output in `out`.
int run_model(const std::string& model, const fs::path& folder, std::string* out = nullptr) {
    const fs::path log = folder / "console.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        if (!std::freopen(log.c_str(), "w", stdout)) ::_exit(127);
        ::dup2(::fileno(stdout), 2);
        ::execl(model.c_str(), model.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (out) *out = fs::exists(log) ? zephlo::read_file(log.string()) : std::string();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The state of a field after one step.
struct StepRecord {
    double share = 0.0, deposit_share = 0.0;
    bool new_refuses = false, old_refuses = false;
    double lowest_over_largest = 0.0;  // of all cells, as the old rule took it
    double positive = 0.0;             // substance above zero, kg
    float rc = 0.0f;
    double change = 0.0;  // largest change of a cell over the largest concentration
    bool stationary = false;
    long limited = 0;            // places the bounds of the corrective passes acted at (-1: a build without)
    uint64_t fingerprint = 0;    // of every cell of c and dep, to compare builds
    bool alternates = false;     // a cell changes sign from the step before to this one and again to the next
};

// The places the bounds of the corrective passes acted at in the last step,
// or -1 for a build whose advection has no such bounds.
template <typename State>
auto bound_places(const State& s, int) -> decltype(static_cast<long>(s.c_bounds)) {
    return static_cast<long>(s.c_bounds);
}
template <typename State>
long bound_places(const State&, long) {
    return -1;
}

// The old rule: a cell below -1/1000 of the field's largest concentration, a
// deposit below -1/1000 of the largest deposit.
bool old_rule_refuses(const zephlo::ModelState& s, double& ratio) {
    float cmax = 0.0f, cmin = 0.0f, dmax = 0.0f, dmin = 0.0f;
    for (int k = 1; k <= s.nk - 1; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                const float c = s.c(i, j, k);
                if (c > cmax && c <= zephlo::kMaxStoredConcentration) cmax = c;
                cmin = std::min(cmin, c);
            }
    for (int j = 1; j <= s.nj - 1; ++j)
        for (int i = 1; i <= s.ni - 1; ++i) {
            dmax = std::max(dmax, s.dep(i, j));
            dmin = std::min(dmin, s.dep(i, j));
        }
    ratio = cmax > 0.0f ? cmin / cmax : (cmin < 0.0f ? -HUGE_VAL : 0.0);
    return cmin < 0.0f - 1.0e-3f * cmax || dmin < 0.0f - 1.0e-3f * dmax;
}

class Recorder : public zephlo::StepTimer {
public:
    explicit Recorder(zephlo::ModelState& s) : s_(s) {}
    void done(zephlo::StepPart part) override {
        if (part != zephlo::StepPart::Finish) return;
        const zephlo::FieldGrid g{s_.ni, s_.nj, s_.nk, s_.x.data(), s_.y.data(), s_.z.data()};
        const auto c = zephlo::judge_concentration_field(g, [&](int i, int j, int k) { return s_.c(i, j, k); });
        const auto d = zephlo::judge_deposit_columns(g, [&](int i, int j) { return s_.dep(i, j); });
        StepRecord r;
        r.share = c.share();
        r.deposit_share = d.share();
        r.new_refuses = !c.sound || !d.sound;
        r.old_refuses = old_rule_refuses(s_, r.lowest_over_largest);
        r.positive = c.above;
        r.rc = s_.c_rel_change;
        r.change = s_.c_max > 0.0f ? static_cast<double>(s_.c_change_max) / s_.c_max : 0.0;
        r.stationary = s_.run.stationary;
        r.limited = bound_places(s_, 0);
        const size_t cells = static_cast<size_t>(s_.c.n1()) * s_.c.n2() * s_.c.n3();
        r.fingerprint = zephlo::bench::fnv(zephlo::bench::fnv(zephlo::bench::kFnvStart, s_.c), s_.dep);
        // The step before swings when one of its cells lies on the other side
        // of zero than in the steps before and after it, each value at least
        // 1/10000 of the largest concentration of this step away from zero.
        const float tiny = 1.0e-4f * s_.c_max;
        auto side = [tiny](float v) { return v > tiny ? 1 : v < -tiny ? -1 : 0; };
        if (before_.size() == cells && !steps.empty()) {
            for (size_t n = 0; n < cells; ++n) {
                const int a = side(before_[n]), b = side(previous_[n]), c = side(s_.c.data()[n]);
                if (a != 0 && b == -a && c == a) {
                    steps.back().alternates = true;
                    break;
                }
            }
        }
        before_.swap(previous_);
        previous_.assign(s_.c.data(), s_.c.data() + cells);
        steps.push_back(r);
    }
    std::vector<StepRecord> steps;

private:
    zephlo::ModelState& s_;
    std::vector<float> before_, previous_;  // c of the two steps before
};

// The last field of a dispersion run, to compare builds: its name, whether it
// has settled, the extents, the cell widths in x and y and every value of c.
void write_field(const fs::path& path, const std::string& name, bool settled, const zephlo::ModelState& s) {
    std::string t = name + "\n" + (settled ? "1" : "0") + " " + std::to_string(s.ni) + " " + std::to_string(s.nj) + " " +
                    std::to_string(s.nk) + "\n";
    auto put = [&t](const float* p, size_t n) { t.append(reinterpret_cast<const char*>(p), n * sizeof(float)); };
    put(s.dx.data(), s.ni);
    put(s.dy.data(), s.nj);
    put(s.c.data(), static_cast<size_t>(s.c.n1()) * s.c.n2() * s.c.n3());
    zephlo::write_file_atomic(path.string(), t);
}

struct Field {
    std::string name;
    bool settled = false;
    int ni = 0, nj = 0, nk = 0;
    std::vector<float> dx, dy, c;
    float widest_x = 0.0f, widest_y = 0.0f;  // of the computed cells

    float at(const std::vector<float>& field, int i, int j, int k) const {
        return field[static_cast<size_t>(i - 1) + static_cast<size_t>(ni) * ((j - 1) + static_cast<size_t>(nj) * (k - 1))];
    }
    // The largest concentration of the computed cells.
    float peak() const {
        float p = 0.0f;
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 2; j <= nj - 2; ++j)
                for (int i = 2; i <= ni - 2; ++i) p = std::max(p, at(c, i, j, k));
        return p;
    }
    // A column or row narrower than the widest one of the computed cells.
    bool narrow_column(int i) const { return dx[i - 1] < 0.99f * widest_x; }
    bool narrow_row(int j) const { return dy[j - 1] < 0.99f * widest_y; }
    bool equal_cells() const {
        for (int i = 2; i <= ni - 2; ++i)
            if (narrow_column(i)) return false;
        for (int j = 2; j <= nj - 2; ++j)
            if (narrow_row(j)) return false;
        return true;
    }
    // The change of computed cell (i, j, k) from this field to `other`, over
    // this field's peak `p`.
    double change(const Field& other, float p, int i, int j, int k) const {
        return std::fabs(static_cast<double>(at(c, i, j, k)) - at(other.c, i, j, k)) / p;
    }
};

bool read_field(const fs::path& path, Field& f) {
    if (!fs::exists(path)) return false;  // a run that grew writes none
    const std::string t = zephlo::read_file(path.string());
    const size_t line = t.find('\n');
    const size_t header = t.find('\n', line + 1);
    if (line == std::string::npos || header == std::string::npos) return false;
    f.name = t.substr(0, line);
    int settled = 0;
    if (std::sscanf(t.c_str() + line + 1, "%d %d %d %d", &settled, &f.ni, &f.nj, &f.nk) != 4) return false;
    f.settled = settled == 1;
    const size_t cells = static_cast<size_t>(f.ni) * f.nj * f.nk;
    if (t.size() != header + 1 + (f.ni + f.nj + cells) * sizeof(float)) return false;
    const float* p = reinterpret_cast<const float*>(t.data() + header + 1);
    f.dx.assign(p, p + f.ni);
    f.dy.assign(p + f.ni, p + f.ni + f.nj);
    f.c.assign(p + f.ni + f.nj, p + f.ni + f.nj + cells);
    for (int i = 2; i <= f.ni - 2; ++i) f.widest_x = std::max(f.widest_x, f.dx[i - 1]);
    for (int j = 2; j <= f.nj - 2; ++j) f.widest_y = std::max(f.widest_y, f.dy[j - 1]);
    return true;
}

// Compares the last fields of two sweeps (--fields of two builds): how many
// are identical to the bit, and, of the runs that settled in both, the
// largest change of a computed cell over the largest concentration of the
// first, on grids of equal cells and, on the others, outside and in the
// narrow rows and columns (narrower than the widest one).
int compare_fields(const std::string& first, const std::string& second) {
    long compared = 0, identical = 0, settled_both = 0, settled_first_only = 0, settled_second_only = 0;
    // Largest change and where: on grids without a narrow row, and on the
    // others outside and in the narrow rows.
    const char* const kPlaces[] = {"grids of equal cells", "outside narrow rows", "in narrow rows"};
    double largest[3] = {0.0, 0.0, 0.0};
    std::string largest_at[3];
    for (const auto& entry : fs::directory_iterator(first)) {
        Field a, b;
        if (!read_field(entry.path(), a) || !read_field(fs::path(second) / entry.path().filename(), b)) continue;
        ++compared;
        if (a.c == b.c) {
            ++identical;
            if (a.settled && b.settled) ++settled_both;
            continue;
        }
        if (a.settled != b.settled) {
            ++(a.settled ? settled_first_only : settled_second_only);
            continue;
        }
        if (!a.settled) continue;
        ++settled_both;
        const float peak = a.peak();
        if (peak <= 0.0f) continue;
        const bool equal = a.equal_cells();
        for (int k = 2; k <= a.nk - 2; ++k)
            for (int j = 2; j <= a.nj - 2; ++j)
                for (int i = 2; i <= a.ni - 2; ++i) {
                    const double d = a.change(b, peak, i, j, k);
                    const int place = equal ? 0 : a.narrow_column(i) || a.narrow_row(j) ? 2 : 1;
                    if (d > largest[place]) {
                        largest[place] = d;
                        largest_at[place] = a.name + " cell (" + std::to_string(i) + ", " + std::to_string(j) +
                                            ", " + std::to_string(k) + ")";
                    }
                }
    }
    std::printf("fields compared %ld, identical %ld; settled in both %ld, only in the first %ld, only in the second %ld\n",
                compared, identical, settled_both, settled_first_only, settled_second_only);
    for (int place = 0; place < 3; ++place)
        std::printf("largest change of a settled field over its peak, %s: %.4g (%s)\n", kPlaces[place], largest[place],
                    largest_at[place].c_str());
    return 0;
}

// The settled nik 2 field of each run against its settled nik 1 field, from
// the last fields of one sweep (--fields): the largest change of a computed
// cell over the largest concentration of the nik 1 field, counted by size,
// on grids of equal cells and on grids with narrow rows. The corrective
// passes sharpen a plume, so the two differ by some hundredths of the peak on
// grids of equal cells; a nik 2 field that holds its substance back beside
// a narrow row differs by the peak or more.
int nik2_against_nik1(const std::string& folder) {
    const double kSizes[] = {0.1, 0.25, 0.5, 1.0};
    long runs[2] = {0, 0}, above[2][4] = {};
    double largest[2] = {0.0, 0.0}, sum[2] = {0.0, 0.0};
    std::string largest_at[2];
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 2 || name.compare(name.size() - 2, 2, "-1") != 0) continue;
        Field a, b;
        if (!read_field(entry.path(), a) ||
            !read_field(fs::path(folder) / (name.substr(0, name.size() - 2) + "-2"), b) || !a.settled || !b.settled)
            continue;
        const float peak = a.peak();
        if (peak <= 0.0f) continue;
        const int g = a.equal_cells() ? 0 : 1;
        double d = 0.0;
        for (int k = 2; k <= a.nk - 2; ++k)
            for (int j = 2; j <= a.nj - 2; ++j)
                for (int i = 2; i <= a.ni - 2; ++i) d = std::max(d, a.change(b, peak, i, j, k));
        ++runs[g];
        sum[g] += d;
        for (int n = 0; n < 4; ++n) above[g][n] += d > kSizes[n];
        if (d > largest[g]) {
            largest[g] = d;
            largest_at[g] = a.name;
        }
    }
    std::printf("%-20s %6s %6s %6s %6s %6s %8s %8s\n", "settled nik 2 - nik 1", "runs", ">0.1", ">0.25", ">0.5", ">1",
                "mean", "largest");
    for (int g = 0; g < 2; ++g)
        std::printf("%-20s %6ld %6ld %6ld %6ld %6ld %8.4f %8.4f (%s)\n", g ? "narrow rows" : "equal cells", runs[g],
                    above[g][0], above[g][1], above[g][2], above[g][3], runs[g] ? sum[g] / runs[g] : 0.0, largest[g],
                    largest_at[g].c_str());
    return 0;
}

enum Kind { Sound, AfterSwing, Transient, Growing, Swinging, ByCriterion, Kinds };
const char* const kKindNames[] = {"sound", "after swing", "transient", "growing", "swinging", "criterion s"};

struct Tally {
    long ends = 0, old_refused = 0, new_refused = 0;
    double largest = 0.0, smallest = HUGE_VAL;  // share of the air
    double largest_deposit = 0.0;
    std::string largest_at, smallest_at;
    void add(const StepRecord& r, const std::string& where) {
        ++ends;
        old_refused += r.old_refuses;
        new_refused += r.new_refuses;
        if (r.share > largest) {
            largest = r.share;
            largest_at = where;
        }
        if (r.share < smallest) {
            smallest = r.share;
            smallest_at = where;
        }
        largest_deposit = std::max(largest_deposit, r.deposit_share);
    }
};

struct Options {
    int shard = 0, shards = 1, steps = 600, verify = 0;
    std::string rows, fields;
    fs::path folder = fs::temp_directory_path() / "dispersion_share_sweep";
    std::string model = ZEPHLO_MODEL_PROGRAM;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--shard" && a + 1 < argc)
            std::sscanf(argv[++a], "%d/%d", &o.shard, &o.shards);
        else if (arg == "--steps" && a + 1 < argc)
            o.steps = std::atoi(argv[++a]);
        else if (arg == "--verify" && a + 1 < argc)
            o.verify = std::atoi(argv[++a]);
        else if (arg == "--rows" && a + 1 < argc)
            o.rows = argv[++a];
        else if (arg == "--model" && a + 1 < argc)
            o.model = argv[++a];
        else if (arg == "--fields" && a + 1 < argc)
            o.fields = argv[++a];
        else if (arg == "--compare" && a + 2 < argc)
            return compare_fields(argv[a + 1], argv[a + 2]);
        else if (arg == "--nik2-against-nik1" && a + 1 < argc)
            return nik2_against_nik1(argv[a + 1]);
        else
            o.folder = arg;
    }
    o.folder = fs::absolute(o.folder);
    if (!o.fields.empty()) fs::create_directories(o.fields);
    fs::create_directories(o.folder / "EIN");
    fs::create_directories(o.folder / "AUS");
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data/EIN/qurel.tab", o.folder / "EIN/qurel.tab",
                  fs::copy_options::overwrite_existing);
    // The step lines of the in-process runs go nowhere; the table goes to
    // the standard output as it was when the program started.
    const int table_fd = ::dup(1);
    FILE* table = ::fdopen(table_fd, "w");
    if (!std::freopen("/dev/null", "w", stdout)) return 2;
    FILE* rows = o.rows.empty() ? nullptr : std::fopen(o.rows.c_str(), "w");

    std::vector<Grid> grids;
    // Grids of equal cells (a "narrow" row of 10 m), where the corrective
    // passes are expected to need no bound.
    grids.push_back(narrow_grid(10.0, 0, false));
    grids.push_back(narrow_grid(10.0, 0, true));
    grids.push_back(seven_by_six(10.0));
    for (double w : {0.5, 1.0, 2.0, 3.0, 5.0})
        for (int place = 0; place < 4; ++place) grids.push_back(narrow_grid(w, place, false));
    for (double w : {0.5, 1.0, 3.0}) grids.push_back(narrow_grid(w, 0, true));
    for (double w : {0.5, 1.0, 3.0, 5.0}) grids.push_back(seven_by_six(w));
    grids.push_back(wide_grid(true));
    grids.push_back(wide_grid(false));
    grids.push_back(thin_row_80m());
    std::vector<Inflow> inflows;
    for (const char* dir : {"0.00", "45.00", "135.00", "180.00", "225.00", "270.00"})
        for (const char* speed : {"0.50", "2.00", "5.00"})
            for (const char* dtdz : {"-1.00", "0.00", "1.00"})
                for (char closure : {'e', 'k'}) inflows.push_back({dir, speed, dtdz, closure});
    for (char closure : {'e', 'k'}) inflows.push_back({"260.00", "6.00", "-2.00", closure});

    Tally tally[Kinds];
    long newly_refused[Kinds] = {};
    std::vector<std::pair<std::string, std::string>> newly_refused_runs;  // run, its steps (share)
    std::map<std::string, long> runs;  // ends of runs by kind of run
    long verified = 0, verify_mismatch = 0, case_number = 0, end_number = 0;
    for (const Grid& grid : grids)
        for (const Inflow& in : inflows) {
            if (case_number++ % o.shards != o.shard) continue;
            write_text(o.folder / "EIN/sweep.inp", grid.text);
            write_text(o.folder / "zephlo.ini", flow_control(in));
            if (run_model(o.model, o.folder) != 0) {
                ++runs["flow refused"];
                continue;
            }
            for (int nik = 0; nik <= 2; ++nik) {
                const std::string name = grid.name + " " + in.direction + "deg " + in.speed + "m/s " + in.dtdz +
                                         "K " + in.closure + " nik" + std::to_string(nik);
                write_text(o.folder / "zephlo.ini", dispersion_control(nik, o.steps, "99999"));
                zephlo::ModelState s;
                Recorder rec(s);
                bool grows = false;
                float dt = 0.0f;
                const fs::path here = fs::current_path();
                fs::current_path(o.folder);
                try {
                    zephlo::set_up_run(s);
                    zephlo::run_time_loop(s, &rec);
                } catch (const zephlo::RunFailure&) {
                    grows = true;
                } catch (const std::exception& e) {
                    std::fprintf(table, "%s: %s\n", name.c_str(), e.what());
                    fs::current_path(here);
                    continue;
                }
                dt = s.run.dt;
                fs::current_path(here);
                const std::vector<StepRecord>& st = rec.steps;
                if (!o.fields.empty() && !grows) {
                    // Settled: the last 20 steps meet the stationarity
                    // criterion and change no cell by 1 % of the peak.
                    bool settled = st.size() >= 20;
                    for (size_t i = st.size() >= 20 ? st.size() - 20 : 0; i < st.size(); ++i)
                        settled = settled && st[i].rc < 0.001f && st[i].change < 0.01 && !st[i].alternates;
                    write_field(fs::path(o.fields) / (std::to_string(case_number - 1) + "-" + std::to_string(nik)), name,
                                settled, s);
                }
                int last_swing = -1000000;
                const int n = static_cast<int>(st.size());
                int first_stationary = 0;
                for (int i = 0; i < n && !first_stationary; ++i)
                    if (st[i].stationary) first_stationary = i + 1;
                ++runs[grows ? "grows" : first_stationary ? "stationary" : "open"];
                for (int step = 1; step <= n; ++step) {
                    const StepRecord& r = st[step - 1];
                    Kind kind = Transient;
                    const bool swing = r.change >= 0.1 && r.rc < 0.01f;
                    if (swing) last_swing = step;
                    if (grows && step > n - 5)
                        kind = Growing;
                    else if (swing)
                        kind = Swinging;
                    else if (!grows && first_stationary && step >= first_stationary && r.rc < 0.001f && r.change < 0.01)
                        kind = last_swing < first_stationary || step - last_swing > 200 ? Sound : AfterSwing;
                    const std::string where = name + " step " + std::to_string(step);
                    tally[kind].add(r, where);
                    if (!grows && step == first_stationary) tally[ByCriterion].add(r, where);
                    if (r.new_refuses && !r.old_refuses) {
                        // Accepted by the old rule, refused by the new one.
                        ++newly_refused[kind];
                        if (newly_refused_runs.empty() || newly_refused_runs.back().first != name)
                            newly_refused_runs.push_back({name, ""});
                        char b[48];
                        std::snprintf(b, sizeof b, " %d (%.3g)", step, std::max(r.share, r.deposit_share));
                        newly_refused_runs.back().second += b;
                    }
                    // After a stationary end, the next step changes a cell by
                    // more than 1 % of the largest concentration.
                    const bool jumps_after = first_stationary && step >= first_stationary && step < n &&
                                             st[step].change > 0.01;
                    if (rows)
                        std::fprintf(rows,
                                     "%s\t%d\t%s\t%.6g\t%.6g\t%.6g\t%d\t%d\t%.6g\t%.6g\t%d\t%d\t%ld\t%016" PRIx64
                                     "\t%d\t%d\n",
                                     name.c_str(), step, kKindNames[kind], r.share, r.deposit_share,
                                     r.lowest_over_largest, r.old_refuses, r.new_refuses, r.rc, r.change,
                                     first_stationary, grows ? n + 1 : 0, r.limited, r.fingerprint, r.alternates,
                                     jumps_after);
                    // The same end as a run of the model program.
                    if (o.verify > 0 && end_number++ % o.verify == 0) {
                        // Every other end by a time limit, where a whole
                        // number of seconds ends the run at this step.
                        const double t = static_cast<double>(dt);
                        const double limit = std::floor(step * t);
                        const bool by_time = (end_number / o.verify) % 2 == 1 && limit - (step - 1) * t > 1.0e-3 * t &&
                                             step * t - limit > 1.0e-3 * t && step != first_stationary;
                        const std::string limit_text = std::to_string(static_cast<long>(limit));
                        const bool stationary_end = step == first_stationary;
                        write_text(o.folder / "zephlo.ini",
                                   dispersion_control(nik, by_time ? o.steps : step,
                                                      stationary_end ? "s" : by_time ? limit_text : "99999"));
                        std::string out;
                        const int status = run_model(o.model, o.folder, &out);
                        ++verified;
                        if (status != (r.new_refuses ? 1 : 0)) {
                            ++verify_mismatch;
                            std::fprintf(table, "verify: %s %s exit %d, predicted %d\n", where.c_str(),
                                         by_time ? limit_text.c_str() : "isteps", status, r.new_refuses ? 1 : 0);
                        }
                    }
                }
            }
        }

    std::fprintf(table, "runs:");
    for (const auto& [kind, count] : runs) std::fprintf(table, " %s %ld,", kind.c_str(), count);
    std::fprintf(table, " bound %g\n", zephlo::kBelowZeroShare);
    std::fprintf(table, "%-10s %8s %12s %12s %12s %10s %10s\n", "end", "ends", "largest", "smallest", "largest dep",
                 "old refuses", "new refuses");
    for (int k = 0; k < Kinds; ++k) {
        const Tally& t = tally[k];
        std::fprintf(table, "%-10s %8ld %12.4g %12.4g %12.4g %10ld %10ld\n", kKindNames[k], t.ends, t.largest,
                     t.ends ? t.smallest : 0.0, t.largest_deposit, t.old_refused, t.new_refused);
    }
    for (int k = 0; k < Kinds; ++k)
        std::fprintf(table, "%s: largest at %s; smallest at %s\n", kKindNames[k], tally[k].largest_at.c_str(),
                     tally[k].smallest_at.c_str());
    std::fprintf(table, "accepted by the old rule, refused by the new one:");
    for (int k = 0; k < Kinds; ++k) std::fprintf(table, " %s %ld", kKindNames[k], newly_refused[k]);
    std::fprintf(table, "\n");
    for (const auto& [run, steps] : newly_refused_runs) std::fprintf(table, "  %s:%s\n", run.c_str(), steps.c_str());
    if (o.verify > 0) std::fprintf(table, "verified %ld ends as runs of the model program, %ld differ\n", verified, verify_mismatch);
    if (rows) std::fclose(rows);
    std::fclose(table);
    return 0;
}
