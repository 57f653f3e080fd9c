/*
 * Creates one temporary program folder per process, fills its EIN subfolder from the source tree's
 * data/EIN, makes it the working folder and deletes it at exit. Baseline keeps the files that are
 * rewritten before each input. split_input and the seed helpers share one layout: a role byte,
 * then the file. small_configuration, control_file, run_steps and make_small_results run three
 * small model runs in order to produce binary result files for baselines. Call program_folder
 * before using any relative path.
 */
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "model/result_files.h"
#include "model/routines.h"
#include "model/state.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Empty until program_folder has made the folder, so remove_folder knows whether there is anything
// to delete.
std::string g_folder;

void remove_folder() {
    // The error_code overload reports failure instead of throwing, which matters because this runs
    // as an atexit handler.
    std::error_code ec;
    if (!g_folder.empty()) fs::remove_all(g_folder, ec);
}

}  // namespace

const std::string& program_folder() {
    if (g_folder.empty()) {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "zephlo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        // Once this is set, later calls return the folder without repeating the set-up.
        g_folder = pattern;
        fs::create_directories(g_folder + "/EIN");
        fs::create_directories(g_folder + "/AUS");
        // The folder was just created, so copy_file never finds an existing target here.
        for (const auto& e : fs::directory_iterator(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN"))
            fs::copy_file(e.path(), g_folder + "/EIN/" + e.path().filename().string());
        std::atexit(remove_folder);
        // From here on, the relative paths used by the targets and the model resolve inside the
        // program folder.
        fs::current_path(g_folder);
    }
    return g_folder;
}

std::string read_file(const std::string& path) {
    // No error is raised for a missing or unreadable file; the result is then an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    // trunc keeps a shorter file from ending in bytes left over from a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string delivered(const std::string& name) { return read_file(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/" + name); }

// A linear search; if a path was added twice, the first entry wins.
const std::string& Baseline::get(const std::string& path) const {
    for (const auto& [p, bytes] : files)
        if (p == path) return bytes;
    throw std::runtime_error("no baseline file " + path);
}

void Baseline::restore() const {
    // Resets the working folder in case a run moved it.
    fs::current_path(program_folder());
    // Only listed files are rewritten; other files left behind by a previous input stay in place.
    for (const auto& [path, bytes] : files) write_file(program_folder() + "/" + path, bytes);
}

Input split_input(const uint8_t* data, size_t size, unsigned roles) {
    Input in;
    // An empty input gives role 0 and an empty file.
    if (size == 0) return in;
    // Example: with roles 12, a first byte of 13 gives role 1, and the file is every byte after
    // the first.
    in.role = data[0] % roles;
    in.file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return in;
}

bool seeds_wanted() { return std::getenv("ZEPHLO_FUZZ_SEEDS") != nullptr; }

void write_seed(const std::string& name, unsigned role, const std::string& file) {
    // Called only when seeds_wanted is true.
    const std::string folder = std::getenv("ZEPHLO_FUZZ_SEEDS");
    fs::create_directories(folder);
    // Same layout that split_input reads back: the role byte, then the file.
    write_file(folder + "/" + name, std::string(1, static_cast<char>(role)) + file);
}

void finish_seeds() {
    std::fflush(nullptr);
    // Exits with status 0 before any input is fuzzed.
    std::exit(0);
}

std::string small_configuration() {
    return "   4   4   3  90.0  3456780.0  5432100.0\n"
           "    0.0   10.0   20.0   30.0   40.0\n"
           "    0.0   10.0   20.0   30.0   40.0\n"
           "    0.0    2.0    5.0   10.0\n"
           "  0  0  0  0\n"
           "  0  2  0  0\n"
           "  0  0  0  0\n"
           "  0  0  0  0\n"
           "j\n"
           " 1.00000000000000E+0001 5.00000000000000E+0000\n"
           "NOx    1.00    0.00    0.00\n"
           "pq   3   3   1 1.50000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
           "lx   1   1   1 3.00000000000000E-0002 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n";
}

std::string control_file(const std::vector<std::pair<std::string, std::string>>& lines) {
    // Two header lines come before the value lines.
    std::string text = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 12.05.2003 14:32:10\n";
    for (const auto& [label, value] : lines) {
        std::string line = label;
        // Pads the label to 69 characters so the value starts in column 70; a longer label is cut
        // to 69.
        line.resize(69, ' ');
        text += line + value + "\n";
    }
    text += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n"
            "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return text;
}

namespace {

// closure is the value of the eeps line: make_small_results passes "e" or "k".
std::string flow_control(const char* closure) {
    return control_file({{"Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "s"},
                         {"Konfigurationsdatei (prefix)", "klein"},
                         {"istart (1: Neustart, 0: Folgelauf)", "1"},
                         {"isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", "3"},
                         {"z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10"},
                         {"zanem  (Anemometerhoehe in m)", "10.0"},
                         {"uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", "3.00"},
                         {"winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", "240.00"},
                         {"dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", "0.00"},
                         {"eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", closure},
                         {"abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s"},
                         {"Ausgabedateien      (prefix)", "klein"}});
}

std::string dispersion_control() {
    return control_file({{"Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", "a"},
                         {"Konfigurationsdatei (prefix)", "klein"},
                         {"istart (1: Neustart, 0: Folgelauf)", "1"},
                         {"isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", "3"},
                         {"abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s"},
                         {"nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", "1"},
                         {"Ausgabedateien      (prefix)", "klein"},
                         {"Binaer-Eingabedatei Windfeld (prefix)", "klein"}});
}

}  // namespace

// dt is recomputed each step before time advances; run.flow selects the flow or the concentration
// step.
void run_steps(zephlo::ModelState& s, int n) {
    for (int step = 1; step <= n; ++step) {
        s.run.step = step;
        s.run.dt = zephlo::time_step(s);
        s.run.time += s.run.dt;
        if (s.run.flow)
            zephlo::advance_flow(s);
        else
            zephlo::concentration_step(s);
    }
}

std::vector<std::pair<std::string, std::string>> make_small_results() {
    // The relative paths below need the program folder as the working folder.
    fs::current_path(program_folder());
    write_file("EIN/klein.inp", small_configuration());
    {
        // Each block rewrites zephlo.ini just before set_up_run reads it. The dispersion block
        // comes last, after AUS/klein.zwu has been written, because its control file names klein
        // as its wind input.
        write_file("zephlo.ini", flow_control("e"));
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        run_steps(s, 3);
        zephlo::write_wind_file(s, "AUS/klein.zwu", s.run.time, s.run.time_limit);
        zephlo::write_turbulence_file(s, "AUS/klein.zwt", s.run.time, s.run.time_limit, true);
    }
    {
        write_file("zephlo.ini", flow_control("k"));
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        run_steps(s, 3);
        zephlo::write_turbulence_file(s, "AUS/kleink.zwt", s.run.time, s.run.time_limit, false);
    }
    {
        write_file("zephlo.ini", dispersion_control());
        zephlo::ModelState s;
        zephlo::set_up_run(s);
        run_steps(s, 3);
        zephlo::write_concentration_file(s, "AUS/klein.zwk", s.run.time, s.run.time_limit);
    }
    // Removes the control file so it does not stay in the folder after this call.
    fs::remove("zephlo.ini");
    std::vector<std::pair<std::string, std::string>> out;
    // The paths are relative to the program folder, ready for Baseline::add.
    for (const char* p : {"AUS/klein.zwu", "AUS/klein.zwt", "AUS/kleink.zwt", "AUS/klein.zwk"})
        out.emplace_back(p, read_file(p));
    return out;
}

}  // namespace fuzz
