#include "tools/wslice32.h"

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "common/record_file.h"

namespace zephlo::tools {

namespace {
constexpr const char* kKind = "wind result";
}  // namespace

WsliceControl read_wslice_control(const std::string& path) {
    const ControlLines in(path);
    return WsliceControl{in.path(1, "the path of the wind result file"),
                         in.path(2, "the folder of the level files and the geometry file"),
                         in.path(3, "the base name of the level files")};
}

float WindResult::u_at(int i, int j, int k) const {
    const ResultHeader& h = header;
    return u[static_cast<size_t>(i - 1) + static_cast<size_t>(h.ni) * (static_cast<size_t>(j - 1) +
                                                                       static_cast<size_t>(h.nj - 1) * (k - 1))];
}

float WindResult::v_at(int i, int j, int k) const {
    const ResultHeader& h = header;
    return v[static_cast<size_t>(i - 1) + static_cast<size_t>(h.ni - 1) * (static_cast<size_t>(j - 1) +
                                                                           static_cast<size_t>(h.nj) * (k - 1))];
}

float WindResult::w_at(int i, int j, int k) const {
    const ResultHeader& h = header;
    return w[static_cast<size_t>(i - 1) + static_cast<size_t>(h.ni - 1) * (static_cast<size_t>(j - 1) +
                                                                           static_cast<size_t>(h.nj - 1) * (k - 1))];
}

WindResult read_wind_result(const std::string& path) {
    if (!name_exists(path)) throw FileError(path + ": the wind result file does not exist");
    RecordReader in(resolve_path(path));
    WindResult r;
    r.path = path;
    r.header = read_result_header(in, kKind, false);
    const ResultHeader& h = r.header;
    next_wind_record(in, h, 6);
    // Not converted, but held to the range of the model's readers.
    float time = 0.0f, time_limit = 0.0f;
    get_model_times(in, time, time_limit);

    // Velocities within the bounds of the model's readers; their sums (the
    // means of two faces) are then finite too.
    auto read_velocities = [&](std::vector<float>& a, int record, int imax, int jmax, int kmax, const char* what) {
        next_wind_record(in, h, record);
        a.resize(static_cast<size_t>(imax) * jmax * kmax);
        in.get_reals(a.data(), a.size());
        size_t n = 0;
        for (int k = 1; k <= kmax; ++k)
            for (int j = 1; j <= jmax; ++j)
                for (int i = 1; i <= imax; ++i, ++n)
                    check_stored(in, what, a[n], kSpeedRange, [&] {
                        return "(" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")";
                    });
    };
    read_velocities(r.u, 7, h.ni, h.nj - 1, h.nk - 1, "u");
    read_velocities(r.v, 8, h.ni - 1, h.nj, h.nk - 1, "v");
    read_velocities(r.w, 9, h.ni - 1, h.nj - 1, h.nk, "w");

    // Pressure, divergence criterion, inflow profile and reference speed are
    // not converted, but held to what the model's readers accept.
    read_wind_records_10_to_13(in, h, nullptr);
    return r;
}

std::string wind_level_text(const WindResult& r, int k) {
    const ResultHeader& h = r.header;
    std::string t;
    t.reserve(static_cast<size_t>(h.ni - 1) * (h.nj - 1) * 36);
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            const float um = 0.5f * (r.u_at(i, j, k) + r.u_at(i + 1, j, k));
            const float vm = 0.5f * (r.v_at(i, j, k) + r.v_at(i, j + 1, k));
            const float wt = r.w_at(i, j, k + 1);
            auto refuse = [&](int record, int ci, int cj, int ck, const char* what, float value, int width) {
                refuse_field(r.path, record,
                             ", cell (" + std::to_string(ci) + ", " + std::to_string(cj) + ", " + std::to_string(ck) + ")",
                             what, value, width, "level file");
            };
            put_indices(t, r.path, {i - 1, j - 1}, "level file");
            if (!put_f(t, um, 9, 2)) refuse(7, i, j, k, "a mean of u over the cell", um, 9);
            if (!put_f(t, vm, 9, 2)) refuse(8, i, j, k, "a mean of v over the cell", vm, 9);
            // w has four decimals where their text fits the field with its
            // blank: every w from above -100 to below 1000 m/s (" -99.9999",
            // " 500.1234"); a w that rounds to -100 m/s or less keeps three
            // (" -101.662"), and so does one that rounds to 1000 m/s
            // (" 1000.000"); -1000 m/s, the stored bound, keeps two.
            if (!put_f_fitted(t, wt, 9, 4)) refuse(9, i, j, k + 1, "a value of w", wt, 9);
            t += '\n';
        }
    return t;
}

std::string wind_geometry_text(const WindResult& r) { return geometry_text(r.header) + "ENDE\n"; }

std::string wind_geometry_name(const WsliceControl& c) { return c.folder + "/" + c.base + ".~in"; }

void wslice32_main() {
    const WsliceControl control = read_wslice_control(kWsliceControlFile);
    const WindResult r = read_wind_result(control.result);
    std::vector<std::pair<std::string, std::string>> files;
    for (int k = 2; k <= r.header.nk - 1; ++k)
        files.emplace_back(level_file_name(control.folder, control.base, k - 2), wind_level_text(r, k));
    files.emplace_back(wind_geometry_name(control), wind_geometry_text(r));
    write_files_atomic(files);
}

}  // namespace zephlo::tools
