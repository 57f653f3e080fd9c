// Binary result files (.zwu, .zwt, .zwk) as the model reads them for a
// follow-up flow run, a dispersion run and a follow-up dispersion run (each
// with its first time step), and as the converters cslice32 and wslice32
// read them, on a small grid.
//
// Role byte r % 4: the file the input replaces: 0 "AUS/klein.zwu", 1
// "AUS/klein.zwt" (E-epsilon closure), 2 "AUS/klein.zwt" (the baseline
// turbulence file of role 1 written by a mixing-length run), 3
// "AUS/klein.zwk".
#include <cstdint>
#include <exception>

#include "harness.h"
#include "model/routines.h"
#include "model/state.h"
#include "tools/cslice32.h"
#include "tools/wslice32.h"

namespace {

fuzz::Baseline g_base;

std::string follow_up_flow_control() {
    return fuzz::control_file({{"Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "s"},
                               {"Konfigurationsdatei (prefix)", "klein"},
                               {"istart (1: Neustart, 0: Folgelauf)", "0"},
                               {"isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", "1"},
                               {"abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s"},
                               {"Ausgabedateien      (prefix)", "folge"},
                               {"Binaer-Eingabedatei Windfeld (prefix)", "klein"}});
}

std::string dispersion_control(bool follow_up) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "a"},
        {"Konfigurationsdatei (prefix)", "klein"},
        {"istart (1: Neustart, 0: Folgelauf)", follow_up ? "0" : "1"},
        {"isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", "1"},
        {"abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s"},
        {"nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", "2"},
        {"Ausgabedateien      (prefix)", "folge"},
        {"Binaer-Eingabedatei Windfeld (prefix)", "klein"}};
    if (follow_up) lines.push_back({"Binaer-Eingabedatei Konzentration (prefix)", "klein"});
    return fuzz::control_file(lines);
}

void model_run(const std::string& control) {
    fuzz::write_file("zephlo.ini", control);
    try {
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        fuzz::run_steps(s, 1);
    } catch (const std::exception&) {
        // A refused file ends the program with its message.
    }
}

void tool(void (*body)()) {
    try {
        body();
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::program_folder();
    const auto results = fuzz::make_small_results();
    g_base.add("EIN/klein.inp", fuzz::small_configuration());
    for (const auto& [path, bytes] : results) g_base.add(path, bytes);
    g_base.add("~CSLICEO.~IN", "AUS/klein.zwk\nAUS/kgeo.~in\nAUS\nkonz\n-1\n");
    g_base.add("~WSLICEV.~IN", "AUS/klein.zwu\nAUS\nwind\n");
    if (fuzz::seeds_wanted()) {
        fuzz::write_seed("wind", 0, g_base.get("AUS/klein.zwu"));
        fuzz::write_seed("turbulence-eeps", 1, g_base.get("AUS/klein.zwt"));
        fuzz::write_seed("turbulence-mixing-length", 2, g_base.get("AUS/kleink.zwt"));
        fuzz::write_seed("concentration", 3, g_base.get("AUS/klein.zwk"));
        fuzz::finish_seeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::split_input(data, size, 4);
    g_base.restore();
    switch (in.role) {
        case 0:
            fuzz::write_file("AUS/klein.zwu", in.file);
            model_run(follow_up_flow_control());
            model_run(dispersion_control(false));
            tool(zephlo::tools::wslice32_main);
            break;
        case 1:
        case 2:
            fuzz::write_file("AUS/klein.zwt", in.file);
            model_run(follow_up_flow_control());
            model_run(dispersion_control(false));
            break;
        default:
            fuzz::write_file("AUS/klein.zwk", in.file);
            model_run(dispersion_control(true));
            tool(zephlo::tools::cslice32_main);
            break;
    }
    return 0;
}
