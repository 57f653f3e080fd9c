// Time per step of the delivered dispersion run through the configuration
// "quellen" (data/EIN: the wind field of stroemq.ini, then ausbr.ini with nik 1
// and 2), and what the bounds of the corrective advection passes cost in it.
//
// The dispersion run is stepped by the driver's own time loop. After each
// step the advection of that step's working field is made again, in turns
// with and without the bounds, several times each (the fastest of the
// repeats counts); the difference of the two times is the bounds' cost, given
// per step and as a share of the whole step. The run itself always uses the
// bounds; the table also gives the places they acted at and a checksum of the
// last field, to compare builds.
//
// Usage: dispersion_step_bench [steps] (default 120, the run's stationary end).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/paths.h"
#include "model/routines.h"
#include "model/smolarkiewicz.h"
#include "model/state.h"

#ifndef ZEPHLO_SOURCE_DIR
#define ZEPHLO_SOURCE_DIR "."
#endif

using namespace zephlo;
namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

namespace {

// Replaces the value of the control-file line that starts with `label`.
std::string with_value(std::string control, const std::string& label, const std::string& value) {
    const size_t at = control.find("\n" + label);
    if (at == std::string::npos) return control;
    const size_t end = control.find('\n', at + 1);
    control.replace(at + 1 + 69, end - (at + 1 + 69), value);
    return control;
}

class StepClock : public StepTimer {
public:
    StepClock(ModelState& s, int repeats) : s_(s), repeats_(repeats) {}
    void done(StepPart part) override {
        if (part != StepPart::Finish) return;
        step_seconds += seconds_since(start_);
        limited += s_.c_bounds;
        // The step's working field is still in c_work; its advection again,
        // unbounded and bounded in turns.
        // The fastest of the repeats counts, so that other work on the
        // machine weighs less.
        double fastest[2] = {1e30, 1e30};
        for (int r = 0; r < repeats_; ++r) {
            for (const bool bounded : {r % 2 == 0, r % 2 != 0}) {
                const Clock::time_point t0 = Clock::now();
                advect_smolarkiewicz(s_, s_.run.dt, s_.run.nik, bounded);
                fastest[bounded] = std::min(fastest[bounded], seconds_since(t0));
            }
        }
        with_bound += fastest[1];
        without_bound += fastest[0];
        ++steps;
        start_ = Clock::now();
    }
    void start() { start_ = Clock::now(); }

    double step_seconds = 0.0, with_bound = 0.0, without_bound = 0.0;
    long limited = 0;
    int steps = 0;

private:
    ModelState& s_;
    int repeats_;
    Clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 120;
    const int repeats = 10;
    char name[] = "/tmp/zephlo-dispersion-bench-XXXXXX";
    if (!::mkdtemp(name)) return 2;
    const fs::path dir = name;
    fs::copy(fs::path(ZEPHLO_SOURCE_DIR) / "data/EIN", dir / "EIN");
    fs::create_directories(dir / "AUS");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    // The console lines of the runs go nowhere; the table to the standard
    // output as it was.
    FILE* table = ::fdopen(::dup(1), "w");
    if (!table || !std::freopen("/dev/null", "w", stdout)) return 2;

    write_file_atomic("zephlo.ini", read_file("EIN/stroemq.ini"));
    const Clock::time_point flow_start = Clock::now();
    if (run_model() != 0) {
        std::fprintf(table, "the flow run failed\n");
        return 1;
    }
    std::fprintf(table, "flow run stroemq.ini: %.1f s\n", seconds_since(flow_start));
    std::fprintf(table, "%4s %6s %12s %14s %14s %12s %12s %10s %18s\n", "nik", "steps", "step (ms)", "adv. bound (ms)",
                 "adv. plain (ms)", "bound (ms)", "share step", "bounds", "last field");
    for (const int nik : {1, 2}) {
        std::string control = read_file("EIN/ausbr.ini");
        control = with_value(control, "isteps", std::to_string(steps));
        control = with_value(control, "abbr", "99999");
        control = with_value(control, "nik", std::to_string(nik));
        write_file_atomic("zephlo.ini", control);
        ModelState s;
        StepClock clock(s, repeats);
        set_up_run(s);
        clock.start();
        run_time_loop(s, &clock);
        const double n = clock.steps, per = 1000.0 / n, adv = per;
        const double bound = (clock.with_bound - clock.without_bound) * adv;
        std::fprintf(table, "%4d %6d %12.3f %14.3f %14.3f %12.4f %11.2f%% %10ld %018llx\n", nik, clock.steps,
                     clock.step_seconds * per, clock.with_bound * adv, clock.without_bound * adv, bound,
                     100.0 * bound / (clock.step_seconds * per), clock.limited,
                     static_cast<unsigned long long>(bench::fnv(bench::kFnvStart, s.c)));
    }
    fs::current_path(here);
    fs::remove_all(dir);
    return 0;
}
