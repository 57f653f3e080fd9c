#pragma once
// A flow run set up from files in a temporary working folder: the test writes
// a configuration and a control file, the set-up runs the model's routines in
// the driver's order, and flow_step advances one step as the driver does.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/list_reader.h"
#include "model/control_file.h"
#include "model/routines.h"
#include "model/state.h"
#include "temp_dir.h"

namespace zephlo::test {

struct FlowLayout {
    std::vector<float> x, y, z;          // grid lines of the configuration
    std::vector<std::vector<int>> rows;  // building levels, northernmost row first
    float rotation = 0.0f;
    int z0_cm = 10;                      // inflow and ground roughness, cm
    float z0w_cm = 1.0f;
    int steps = 300;
    float zanem = 10.0f, uv0 = 3.0f, winku = 180.0f, dtdz = 0.0f;
    char closure = 'e';
    std::string abbr = "s";
};

inline std::string label_line(const std::string& value) { return std::string(69, '.') + value; }

inline std::string fixed(float v) {
    std::string t = std::to_string(v);  // test data only; the model reads it locale-free
    return t;
}

// Temporary program folder with EIN (configuration, transfer table) and AUS.
class FlowCase {
public:
    explicit FlowCase(const FlowLayout& layout) {
        const std::string& dir = tmp_.path();
        namespace fs = std::filesystem;
        fs::create_directories(dir + "/EIN");
        fs::create_directories(dir + "/AUS");
        fs::copy_file(std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN/qurel.tab", dir + "/EIN/qurel.tab");
        const int nx = static_cast<int>(layout.x.size()) - 1;
        const int ny = static_cast<int>(layout.y.size()) - 1;
        const int nz = static_cast<int>(layout.z.size()) - 1;
        std::ofstream c(dir + "/EIN/case.inp");
        c << nx << ' ' << ny << ' ' << nz << ' ' << fixed(layout.rotation) << " 0.0 0.0\n";
        for (const auto* axis : {&layout.x, &layout.y, &layout.z}) {
            for (float v : *axis) c << ' ' << fixed(v);
            c << '\n';
        }
        for (const auto& row : layout.rows) {
            for (int v : row) c << ' ' << v;
            c << '\n';
        }
        c << "j\n" << layout.z0_cm << ".0 " << fixed(layout.z0w_cm) << '\n';
        std::ofstream z(dir + "/zephlo.ini");
        z << "Steuerparameterdatei\nErzeugt am: heute\n";
        for (const std::string& v :
             {std::string("s"), std::string("case"), std::string("1"), std::to_string(layout.steps),
              std::to_string(layout.z0_cm), fixed(layout.zanem).substr(0, 7), fixed(layout.uv0).substr(0, 7),
              fixed(layout.winku).substr(0, 7), fixed(layout.dtdz).substr(0, 7), std::string(1, layout.closure), layout.abbr,
              std::string("result")})
            z << label_line(v) << '\n';
        z << " \n \nx\nx\n";
    }
    const std::string& dir() const { return tmp_.path(); }

private:
    TempDir tmp_;
};

// Runs f with the working folder set to dir.
template <typename F>
void in_folder(const std::string& dir, F f) {
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    try {
        f();
    } catch (...) {
        std::filesystem::current_path(old);
        throw;
    }
    std::filesystem::current_path(old);
}

// The driver's set-up of a flow run, run in the case's folder.
inline void set_up(ModelState& s, const FlowCase& fc) {
    in_folder(fc.dir(), [&] { set_up_run(s); });
}

// One flow step as the driver computes it (without the step line).
inline void flow_step(ModelState& s) {
    s.run.step += 1;
    s.run.dt = time_step(s);
    s.run.time += s.run.dt;
    advance_flow(s);
}

inline std::vector<float> lines(float start, float step, int n) {
    std::vector<float> v;
    for (int m = 0; m <= n; ++m) v.push_back(start + step * static_cast<float>(m));
    return v;
}

}  // namespace zephlo::test
