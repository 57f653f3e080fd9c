// Flow-run figures for the example configuration (data/EIN, "stroem.ini") and
// for a 29 x 29 x 25 grid with buildings: time per flow step of the driver's
// own time loop (model/driver.cpp, with its field checks, step line and run
// log) split by routine group, pressure sweeps per step, steps and time to
// stationarity, cell updates per second of one pressure sweep, and checksums
// of the final state and of the result files of a whole program run (to
// compare builds).
//
// Usage: flow_bench [source folder] (default: the source folder of the build).
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/list_reader.h"
#include "model/control_file.h"
#include "model/routines.h"

#ifndef ZEPHLO_SOURCE_DIR
#define ZEPHLO_SOURCE_DIR "."
#endif

using namespace zephlo;
namespace fs = std::filesystem;
using bench::Clock;
using bench::fnv;
using bench::seconds_since;

namespace {

uint64_t state_hash(const ModelState& s) {
    uint64_t h = bench::kFnvStart;
    for (const Real3* a : {&s.u, &s.v, &s.w, &s.p, &s.km, &s.kh, &s.e, &s.eps}) h = fnv(h, *a);
    return h;
}

uint64_t file_hash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fnv(bench::kFnvStart, buf.data(), buf.size());
}

std::string label(const std::string& value) { return std::string(69, '.') + value; }

// A 29 x 29 x 25 configuration with a few blocks of buildings.
void write_grid29(const std::string& dir) {
    std::ofstream c(dir + "/EIN/grid29.inp");
    c << "29 29 25 0.0 0.0 0.0\n";
    for (int axis = 0; axis < 2; ++axis) {
        float x = 0.0f;
        for (int m = 0; m <= 29; ++m) {
            c << ' ' << x;
            x += (m % 4 == 0) ? 6.0f : 4.0f;
        }
        c << '\n';
    }
    float z = 0.0f;
    for (int k = 0; k <= 25; ++k) {
        c << ' ' << z;
        z += 1.5f + 0.25f * static_cast<float>(k);
    }
    c << '\n';
    for (int row = 29; row >= 1; --row) {
        for (int col = 1; col <= 29; ++col) {
            int level = 0;
            if (col >= 8 && col <= 11 && row >= 8 && row <= 12) level = 6;
            if (col >= 15 && col <= 17 && row >= 14 && row <= 22) level = 9;
            if (col >= 20 && col <= 25 && row >= 6 && row <= 8) level = 4;
            if (col >= 6 && col <= 9 && row >= 20 && row <= 23) level = 12;
            c << ' ' << level;
        }
        c << '\n';
    }
    c << "j\n10.0 1.0\n";
    std::ofstream z2(dir + "/zephlo.ini");
    z2 << "Steuerparameterdatei\nErzeugt am: heute\n";
    for (const char* v : {"s", "grid29", "1", "2000", "10", "10.0", "3.00", "250.00", "0.00", "e", "s", "grid29"})
        z2 << label(v) << '\n';
    z2 << " \n \nx\nx\n";
}

struct Folder {
    std::string dir;
    explicit Folder(const std::string& name) {
        dir = (fs::temp_directory_path() / ("zephlo-bench-" + name)).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/EIN");
        fs::create_directories(dir + "/AUS");
    }
    ~Folder() { fs::remove_all(dir); }
};

std::string report;  // printed at the end, after the program's own console lines

void add(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void add(const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    report += line;
}

// Time per part of the driver's own step (model/driver.cpp), as the time
// loop reports the parts, and the pressure sweeps of the projections.
struct PartTimer : StepTimer {
    explicit PartTimer(const ModelState& state) : s(state) {}
    void done(StepPart part) override {
        const auto now = Clock::now();
        seconds[static_cast<int>(part)] += std::chrono::duration<double>(now - last).count();
        last = now;
        if (part == StepPart::Projection) sweeps += s.sor_sweeps;
    }
    const ModelState& s;
    Clock::time_point last = Clock::now();
    double seconds[6] = {};
    long sweeps = 0;
};

void measure(const std::string& name, const std::string& dir) {
    const auto old = fs::current_path();
    fs::current_path(dir);
    ModelState s;
    set_up_run(s);
    write_start_parameters(s);  // the run log, which every step writes to as well
    PartTimer timer(s);
    const auto t_run = Clock::now();
    run_time_loop(s, &timer);
    const int steps = s.run.step;
    if (s.log) {
        std::fclose(s.log);
        s.log = nullptr;
    }
    const long sweeps = timer.sweeps;
    auto part = [&](StepPart p) { return timer.seconds[static_cast<int>(p)]; };
    const double t_closure = part(StepPart::Closure), t_momentum = part(StepPart::Momentum),
                 t_projection = part(StepPart::Projection);
    const double t_rest = part(StepPart::StopTest) + part(StepPart::TimeStep) + part(StepPart::Finish);
    const double total = seconds_since(t_run);
    const uint64_t h = state_hash(s);

    // One projection of 50 sweeps on the final state.
    ModelState q = s;
    q.div_criterion = 0.0f;
    q.u_new = q.u;
    q.v_new = q.v;
    q.w_new = q.w;
    const auto t0 = Clock::now();
    pressure_sor(q);
    const double t_sor = seconds_since(t0);
    const double cells = static_cast<double>(s.ni - 3) * (s.nj - 3) * (s.nk - 3);

    add("%s: grid %d x %d x %d cells, closure %s\n", name.c_str(), s.nx, s.ny, s.nz,
                s.run.eeps ? "E-eps" : "mixing length");
    add("  steps to stationarity %d (stationary: %s), total %.3f s, %.3f ms per step\n", steps,
                s.run.stationary ? "yes" : "no", total, 1e3 * total / steps);
    add("  per step: closure %.3f ms, momentum %.3f ms, projection %.3f ms, rest %.3f ms\n",
                1e3 * t_closure / steps, 1e3 * t_momentum / steps, 1e3 * t_projection / steps, 1e3 * t_rest / steps);
    add("  rest: stop test and time step %.3f ms, boundary values, field checks, stationarity and step line %.3f ms\n",
        1e3 * (part(StepPart::StopTest) + part(StepPart::TimeStep)) / steps, 1e3 * part(StepPart::Finish) / steps);
    add("  pressure sweeps per step %.2f\n", static_cast<double>(sweeps) / steps);
    add("  one sweep (with correction and divergence): %.3f ms, %.3g cell updates/s\n", 1e3 * t_sor / 50.0,
                cells * 50.0 / t_sor);
    add("  state checksum %016llx\n", static_cast<unsigned long long>(h));

    // The whole program on the same folder; checksums of its result files.
    const auto t_prog = Clock::now();
    const int status = run_model();
    const double prog = seconds_since(t_prog);
    std::fflush(stdout);
    report += "  program run status " + std::to_string(status) + ", " + std::to_string(prog) + " s\n";
    for (const auto& e : fs::directory_iterator("AUS")) {
        const std::string ext = e.path().extension().string();
        if (ext == ".prs") continue;  // holds no field values
        char line[128];
        std::snprintf(line, sizeof line, "  %s %016llx\n", e.path().filename().string().c_str(),
                      static_cast<unsigned long long>(file_hash(e.path().string())));
        report += line;
    }
    fs::current_path(old);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string src = argc > 1 ? argv[1] : ZEPHLO_SOURCE_DIR;
    {
        Folder f("example");
        for (const auto& e : fs::directory_iterator(src + "/data/EIN"))
            fs::copy_file(e.path(), f.dir + "/EIN/" + e.path().filename().string());
        fs::copy_file(src + "/data/EIN/stroem.ini", f.dir + "/zephlo.ini");
        measure("example (strasse, stroem.ini)", f.dir);
    }
    {
        Folder f("grid29");
        fs::copy_file(src + "/data/EIN/qurel.tab", f.dir + "/EIN/qurel.tab");
        write_grid29(f.dir);
        measure("grid 29x29x25 with buildings", f.dir);
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}
