// Peak resident memory of the model: each run started as a program of its
// own in a temporary program folder, its peak taken from the resource use
// the kernel reports when it ends (ru_maxrss). Runs the example job (the
// delivered flow runs and the dispersion run through the wind field of the
// second) and a flow run of a cube on a grid near the build-time maxima
// (a wind table of several MB), with both turbulence closures. Prints, per
// run, the peak in MB and the largest file it wrote.
//
//   model_memory_bench [model program]   (default: the zephlo32 built with it)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A control line: label padded to 69 characters, then the value.
std::string value_line(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(69, ' ');
    return line + value + "\n";
}

std::string flow_control(const std::string& konf, char closure, int steps, const std::string& out) {
    std::string t = "Steuerparameterdatei\nErzeugt am: 01.01.2024 12:00:00\n";
    t += value_line("Steuerparameter", "s");
    t += value_line("Konfigurationsdatei (prefix)", konf);
    t += value_line("istart", "1");
    t += value_line("isteps", std::to_string(steps));
    t += value_line("z0ein", "10");
    t += value_line("zanem", "10.0");
    t += value_line("uv0", "3.00");
    t += value_line("winku", "270.00");
    t += value_line("dtdz", "0.00");
    t += value_line("eeps", std::string(1, closure));
    t += value_line("abbr", "s");
    t += value_line("Ausgabedateien (prefix)", out);
    return t + " \n \nx\nx\n";
}

// A cube of 20 m in the middle of a grid of nx x ny x nz cells (5 m across,
// 2 m layers up to 30 m, then growing).
std::string cube_configuration(int nx, int ny, int nz) {
    std::ostringstream c;
    c << nx << ' ' << ny << ' ' << nz << " 0.0 0.0 0.0\n";
    for (int n : {nx, ny}) {
        for (int m = 0; m <= n; ++m) c << ' ' << 5 * m << ".0";
        c << '\n';
    }
    float z = 0.0f, dz = 2.0f;
    for (int m = 0; m <= nz; ++m) {
        c << ' ' << z;
        if (z >= 30.0f) dz *= 1.1f;
        z += dz;
    }
    c << '\n';
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const bool cube = i >= nx / 2 - 2 && i < nx / 2 + 2 && j >= ny / 2 - 2 && j < ny / 2 + 2;
            c << ' ' << (cube ? 10 : 0);
        }
        c << '\n';
    }
    c << "j\n10.0 1.0\n";
    return c.str();
}

// Runs the model in prg with the given control file; returns its peak
// resident memory in kB, or -1 when it failed.
long run_model(const std::string& model, const fs::path& prg, const std::string& control) {
    std::ofstream(prg / "zephlo.ini", std::ios::binary) << control;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::chdir(prg.c_str()) != 0) ::_exit(127);
        std::FILE* null = std::freopen("/dev/null", "w", stdout);
        (void)null;
        ::execl(model.c_str(), model.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    if (::wait4(child, &status, 0, &use) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return use.ru_maxrss;
}

// The largest file a run wrote: its extension and size in MB.
std::pair<std::string, double> largest_result(const fs::path& aus, const std::string& prefix) {
    std::pair<std::string, double> largest{"", 0.0};
    for (const auto& e : fs::directory_iterator(aus)) {
        const double mb = static_cast<double>(e.file_size()) / 1.0e6;
        if (e.path().stem() == prefix && mb > largest.second) largest = {e.path().extension().string(), mb};
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string model = fs::absolute(argc > 1 ? argv[1] : ZEPHLO_MODEL_PROGRAM).string();
    char tmpl[] = "/tmp/zephlo-memory-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const fs::path prg = tmpl;
    fs::copy(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN", prg / "EIN");
    fs::create_directory(prg / "AUS");
    std::ofstream(prg / "EIN" / "wuerfel.inp", std::ios::binary) << cube_configuration(86, 86, 46);

    struct Run {
        const char* what;
        std::string control;
        const char* prefix;
    };
    const std::string data = ZEPHLO_SOURCE_DIR "/data/EIN/";
    const std::vector<Run> runs{
        {"example job: stroem.ini (E-eps)", read_text(data + "stroem.ini"), "strasse"},
        {"example job: stroemq.ini (mixing length)", read_text(data + "stroemq.ini"), "quellen"},
        {"example job: ausbr.ini (dispersion)", read_text(data + "ausbr.ini"), "ausbr"},
        {"cube 86x86x46, 5 steps, mixing length", flow_control("wuerfel", 'k', 5, "wuerfelk"), "wuerfelk"},
        {"cube 86x86x46, 5 steps, E-eps", flow_control("wuerfel", 'e', 5, "wuerfele"), "wuerfele"},
    };
    std::printf("model: %s\n", model.c_str());
    int failed = 0;
    for (const Run& r : runs) {
        const long kb = run_model(model, prg, r.control);
        if (kb < 0) {
            std::printf("%-44s failed\n", r.what);
            ++failed;
            continue;
        }
        const auto [extension, mb] = largest_result(prg / "AUS", r.prefix);
        std::printf("%-44s peak %6.1f MB, largest result file %s %5.1f MB\n", r.what, static_cast<double>(kb) / 1024.0,
                    extension.c_str(), mb);
    }
    fs::remove_all(prg);
    return failed ? 1 : 0;
}
