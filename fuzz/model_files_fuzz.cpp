// Model control and configuration files: the set-up of a run of zephlo32
// (control file, configuration, passage file, transfer table, initial state)
// and, for a small grid, its first time step.
//
// Role byte r: r % 4 is the file the input replaces (0 the control file
// "zephlo.ini", 1 the configuration it names, 2 the passage file ".001" of
// that configuration, 3 "EIN/qurel.tab"); (r / 4) % 3 the run whose files
// are the baseline (0 flow run "stroem.ini" with "strasse", 1 flow run
// "stroemq.ini" with "quellen", 2 dispersion run "ausbr.ini" with "quellen"
// and the wind results of "quellen").
#include <cstdint>
#include <exception>
#include <filesystem>

#include "harness.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "model/state.h"

namespace {

struct RunFiles {
    const char* control;
    const char* configuration;
};
constexpr RunFiles kRuns[3] = {{"stroem.ini", "EIN/strasse.inp"}, {"stroemq.ini", "EIN/quellen.inp"},
                               {"ausbr.ini", "EIN/quellen.inp"}};

fuzz::Baseline g_base;

// One step when the grid is small enough to keep the fuzzer fast.
void first_step(zephlo::ModelState& s) {
    if (static_cast<long>(s.ni) * s.nj * s.nk > 20000) return;
    fuzz::run_steps(s, 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::program_folder();
    for (const char* name : {"strasse.inp", "strasse.001", "quellen.inp", "qurel.tab"})
        g_base.add(std::string("EIN/") + name, fuzz::delivered(name));
    g_base.add("EIN/quellen.001", "");  // the role "passage file" of the runs with "quellen"
    // Wind results of "quellen" for the dispersion run, from the set-up of its flow run.
    g_base.restore();
    fuzz::write_file("zephlo.ini", fuzz::delivered("stroemq.ini"));
    {
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        zephlo::write_wind_file(s, "AUS/quellen.zwu", s.run.time, s.run.time_limit);
        zephlo::write_turbulence_file(s, "AUS/quellen.zwt", s.run.time, s.run.time_limit, s.run.eeps);
    }
    g_base.add("AUS/quellen.zwu", fuzz::read_file("AUS/quellen.zwu"));
    g_base.add("AUS/quellen.zwt", fuzz::read_file("AUS/quellen.zwt"));

    if (fuzz::seeds_wanted()) {
        for (unsigned run = 0; run < 3; ++run) {
            const std::string tag = "run" + std::to_string(run);
            fuzz::write_seed(tag + "-control", run * 4 + 0, fuzz::delivered(kRuns[run].control));
            fuzz::write_seed(tag + "-configuration", run * 4 + 1, g_base.get(kRuns[run].configuration));
        }
        fuzz::write_seed("run0-passage", 2, fuzz::delivered("strasse.001"));
        fuzz::write_seed("run0-qurel", 3, fuzz::delivered("qurel.tab"));
        fuzz::finish_seeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::split_input(data, size, 12);
    const unsigned role = in.role % 4;
    const RunFiles& run = kRuns[in.role / 4];
    g_base.restore();
    fuzz::write_file("zephlo.ini", role == 0 ? in.file : fuzz::delivered(run.control));
    const std::string configuration = run.configuration;
    if (role == 1) fuzz::write_file(configuration, in.file);
    if (role == 2) fuzz::write_file(configuration.substr(0, configuration.size() - 4) + ".001", in.file);
    if (role == 3) fuzz::write_file("EIN/qurel.tab", in.file);
    try {
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        first_step(s);
    } catch (const std::exception&) {
        // A refused file ends the program with its message: the expected outcome.
    }
    return 0;
}
