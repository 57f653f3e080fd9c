#include "model/result_files.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "common/errors.h"
#include "model/routines.h"

namespace zephlo {

namespace {

constexpr int kNameLength = 80;
constexpr int kSubstanceLength = 20;

// Sub-ranges of the grid arrays (1-based, i fastest, then j, then k).
void put_range(RecordWriter& f, const Int2& a, int imax, int jmax) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) f.put_int(a(i, j));
}

void put_range(RecordWriter& f, const Real2& a, int imax, int jmax) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) f.put_real(a(i, j));
}

void put_range(RecordWriter& f, const Real3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) f.put_real(a(i, j, k));
}

void put_range(RecordWriter& f, const Int3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) f.put_int(a(i, j, k));
}

void get_range(RecordReader& f, Int3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) a(i, j, k) = f.get_int();
}

// ---- checks of what is read: every refusal names the file and the record ----

[[noreturn]] void bad_record(const RecordReader& f, const std::string& what) {
    throw FileError(f.path() + ", record " + std::to_string(f.record_number()) + ": " + what);
}

// where: "column (i, j)" or "cell (i, j, k)".
[[noreturn]] void bad_record(const RecordReader& f, const std::string& where, const std::string& what) {
    throw FileError(f.path() + ", record " + std::to_string(f.record_number()) + ", " + where + ": " + what);
}

std::string show(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string cell(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }
std::string cell(int i, int j, int k) {
    return "(" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")";
}

float get_finite(RecordReader& f, const char* what) {
    const float v = f.get_real();
    if (!std::isfinite(v)) bad_record(f, std::string("expected a finite ") + what + ", found " + show(v));
    return v;
}

// One value of a field; `where` names its place, formed only for a refusal.
template <typename Where>
float get_finite_at(RecordReader& f, const char* what, Where where) {
    const float v = f.get_real();
    if (!std::isfinite(v))
        bad_record(f, std::string("expected finite values of ") + what + ", found " + show(v) + " at " + where());
    return v;
}

void get_finite(RecordReader& f, Real1& a, int n, const char* what) {
    for (int i = 1; i <= n; ++i) a(i) = get_finite_at(f, what, [&] { return std::to_string(i); });
}

void get_finite(RecordReader& f, Real2& a, int imax, int jmax, const char* what) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) a(i, j) = get_finite_at(f, what, [&] { return cell(i, j); });
}

void get_finite(RecordReader& f, Real3& a, int imax, int jmax, int kmax, const char* what) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) a(i, j, k) = get_finite_at(f, what, [&] { return cell(i, j, k); });
}

// Grid lines of one axis (record 3): finite and increasing; z(1), the
// bottom of the layer below the ground, may equal z(2).
std::vector<float> get_grid_lines(RecordReader& f, int n, char axis) {
    std::vector<float> v(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        v[i] = f.get_real();
        const std::string here = std::string(1, axis) + "(" + std::to_string(i) + ")";
        if (!std::isfinite(v[i])) bad_record(f, "expected finite grid lines, found " + here + " = " + show(v[i]));
        const bool may_equal = axis == 'z' && i == 2;
        if (i > 1 && !(v[i] > v[i - 1] || (may_equal && v[i] == v[i - 1])))
            bad_record(f, "expected increasing grid lines, found " + here + " = " + show(v[i]) + " after " +
                              show(v[i - 1]));
    }
    return v;
}

// With a configuration, the stored grid must be the one the run computes on.
void check_same_lines(const RecordReader& f, const std::vector<float>& stored, const Real1& own, char axis) {
    for (size_t i = 1; i < stored.size(); ++i)
        if (stored[i] != own(static_cast<int>(i)))
            bad_record(f, std::string("expected the grid lines of the configuration, found ") + axis + "(" +
                              std::to_string(i) + ") = " + show(stored[i]) + " where the configuration has " +
                              show(own(static_cast<int>(i))));
}

std::string trim_right(std::string text) {
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

void put_cell_field(RecordWriter& f, const ModelState& s, const Real3& a) {
    f.begin_record();
    put_range(f, a, s.ni - 1, s.nj - 1, s.nk - 1);
    f.end_record();
}

}  // namespace

void write_binary_header(RecordWriter& f, const ModelState& s, bool with_substance) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    f.begin_record();
    f.put_text(s.config_name, kNameLength);
    f.end_record();

    f.begin_record();
    f.put_int(ni);
    f.put_int(nj);
    f.put_int(nk);
    f.put_real(s.rotation);
    f.end_record();

    f.begin_record();
    f.put_reals(s.x.data(), static_cast<size_t>(ni));
    f.put_reals(s.y.data(), static_cast<size_t>(nj));
    f.put_reals(s.z.data(), static_cast<size_t>(nk));
    f.end_record();

    f.begin_record();
    put_range(f, s.level, ni - 1, nj - 1);
    f.end_record();

    f.begin_record();
    put_range(f, s.z0, ni - 1, nj - 1);
    f.put_real(s.z0w);
    f.end_record();

    if (!with_substance) return;
    f.begin_record();
    f.put_text(s.substance, kSubstanceLength);
    f.put_real(s.substance_value);
    f.put_real(s.settling);
    f.put_real(s.deposition);
    f.end_record();

    f.begin_record();
    put_range(f, s.source, ni - 1, nj - 1, nk - 1);
    f.end_record();

    f.begin_record();
    put_range(f, s.source_type, ni - 1, nj - 1, nk - 1);
    f.end_record();
}

void read_binary_header(RecordReader& f, ModelState& s, bool with_substance) {
    f.next_record();
    std::string name = trim_right(f.get_text(kNameLength));

    f.next_record();
    const int ni = f.get_int(), nj = f.get_int(), nk = f.get_int();
    const float rotation = get_finite(f, "grid rotation");
    // One configuration cell per axis gives 4 x 4 x 3 grid lines (a boundary
    // cell on each horizontal side, the layer below the ground).
    if (ni < 4 || nj < 4 || nk < 3 || ni > kMaxI || nj > kMaxJ || nk > kMaxK)
        throw FileError(f.path() + ", record 2: expected grid sizes of 4 to " + std::to_string(kMaxI) + " x 4 to " +
                        std::to_string(kMaxJ) + " x 3 to " + std::to_string(kMaxK) + " grid lines, found " +
                        std::to_string(ni) + " x " + std::to_string(nj) + " x " + std::to_string(nk));
    const bool configured = !(s.ni == 0 && s.nj == 0 && s.nk == 0);
    if (!configured) {
        // A state without a grid yet (a tool or a test) takes the stored one.
        s.ni = ni;
        s.nj = nj;
        s.nk = nk;
        s.allocate();
    } else if (ni != s.ni || nj != s.nj || nk != s.nk) {
        throw FileError(f.path() + ", record 2: expected the grid of the configuration (" + std::to_string(s.ni) +
                        " x " + std::to_string(s.nj) + " x " + std::to_string(s.nk) + " grid lines), found " +
                        std::to_string(ni) + " x " + std::to_string(nj) + " x " + std::to_string(nk));
    }

    f.next_record();
    const std::vector<float> x = get_grid_lines(f, ni, 'x');
    const std::vector<float> y = get_grid_lines(f, nj, 'y');
    const std::vector<float> z = get_grid_lines(f, nk, 'z');
    if (configured) {
        check_same_lines(f, x, s.x, 'x');
        check_same_lines(f, y, s.y, 'y');
        check_same_lines(f, z, s.z, 'z');
    }

    // Roof indices become array indices of every run kind: each must be one
    // the model writes (building level 0..nk-2, plus 2) and, with a
    // configuration, the one its obstacle masks were built from.
    f.next_record();
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i) {
            const int32_t roof = f.get_int();
            if (roof < 2 || roof > nk)
                bad_record(f, "column " + cell(i, j), "expected a roof index from 2 to " + std::to_string(nk) +
                                  ", found " + std::to_string(roof));
            if (configured && roof != s.level(i, j))
                bad_record(f, "column " + cell(i, j), "expected the roof index of the configuration (" +
                                  std::to_string(s.level(i, j)) + "), found " + std::to_string(roof));
            if (!configured) s.level(i, j) = roof;
        }

    s.config_name = name;
    s.rotation = rotation;
    for (int i = 1; i <= ni; ++i) s.x(i) = x[static_cast<size_t>(i)];
    for (int j = 1; j <= nj; ++j) s.y(j) = y[static_cast<size_t>(j)];
    for (int k = 1; k <= nk; ++k) s.z(k) = z[static_cast<size_t>(k)];

    f.next_record();
    get_finite(f, s.z0, ni - 1, nj - 1, "the ground roughness");
    s.z0w = get_finite(f, "wall roughness");
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i)
            if (!(s.z0(i, j) >= 0.0f))
                bad_record(f, "expected ground roughness lengths of 0 m or more, found " + show(s.z0(i, j)) +
                                  " at " + cell(i, j));
    if (!(s.z0w >= 0.0f)) bad_record(f, "expected a wall roughness length of 0 m or more, found " + show(s.z0w));

    if (!with_substance) return;
    f.next_record();
    s.substance = trim_right(f.get_text(kSubstanceLength));
    s.substance_value = get_finite(f, "substance value");
    s.settling = get_finite(f, "settling velocity");
    s.deposition = get_finite(f, "deposition velocity");

    f.next_record();
    get_finite(f, s.source, ni - 1, nj - 1, nk - 1, "the source term");

    f.next_record();
    get_range(f, s.source_type, ni - 1, nj - 1, nk - 1);
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i)
                if (s.source_type(i, j, k) < 0 || s.source_type(i, j, k) > 4)
                    bad_record(f, "cell " + cell(i, j, k), "expected a source type from 0 to 4, found " +
                                      std::to_string(s.source_type(i, j, k)));
}

void write_wind_file(const ModelState& s, const std::string& path, float time, float time_limit) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    RecordWriter f(path);
    write_binary_header(f, s, false);

    f.begin_record();
    f.put_real(time);
    f.put_real(time_limit);
    f.end_record();

    f.begin_record();
    put_range(f, s.u, ni, nj - 1, nk - 1);
    f.end_record();
    f.begin_record();
    put_range(f, s.v, ni - 1, nj, nk - 1);
    f.end_record();
    f.begin_record();
    put_range(f, s.w, ni - 1, nj - 1, nk);
    f.end_record();
    put_cell_field(f, s, s.p);

    f.begin_record();
    f.put_real(s.div_criterion);
    f.end_record();

    f.begin_record();
    f.put_reals(s.u_in.data(), static_cast<size_t>(nk - 1));
    f.put_reals(s.v_in.data(), static_cast<size_t>(nk - 1));
    f.end_record();

    f.begin_record();
    f.put_real(s.ref_speed);
    f.end_record();
    f.commit();
}

void write_turbulence_file(const ModelState& s, const std::string& path, float time, float time_limit, bool eeps) {
    const int ni = s.ni, nj = s.nj;
    RecordWriter f(path);
    write_binary_header(f, s, false);

    f.begin_record();
    f.put_int(eeps ? 1 : 0);
    f.end_record();

    f.begin_record();
    f.put_real(time);
    f.put_real(time_limit);
    f.end_record();

    f.begin_record();
    put_range(f, s.fm_vface, ni - 1, nj - 2);
    put_range(f, s.fm_uface, ni - 2, nj - 1);
    put_range(f, s.fm_ground, ni - 1, nj - 1);
    put_range(f, s.fh_ground, ni - 1, nj - 1);
    put_range(f, s.ustar_ground, ni - 1, nj - 1);
    f.put_real(s.n2_run);
    f.end_record();

    put_cell_field(f, s, s.kh);
    put_cell_field(f, s, s.km);
    if (eeps) {
        put_cell_field(f, s, s.e);
        put_cell_field(f, s, s.eps);
        put_cell_field(f, s, s.s2);
        put_cell_field(f, s, s.n2);
    }
    f.commit();
}

void write_concentration_file(const ModelState& s, const std::string& path, float time, float time_limit) {
    RecordWriter f(path);
    write_binary_header(f, s, true);

    f.begin_record();
    f.put_real(time);
    f.put_real(time_limit);
    f.put_real(s.c_max);
    f.put_int(s.max_source_layer);
    f.end_record();

    put_cell_field(f, s, s.c);

    f.begin_record();
    put_range(f, s.dep, s.ni - 1, s.nj - 1);
    f.end_record();
    f.commit();
}

void write_result_files(ModelState& s) {
    if (s.run.flow) {
        write_wind_file(s, s.run.files.wind_out, s.run.time, s.run.time_limit);
        write_turbulence_file(s, s.run.files.turbulence_out, s.run.time, s.run.time_limit, s.run.eeps);
    } else {
        write_concentration_file(s, s.run.files.concentration_out, s.run.time, s.run.time_limit);
    }
}

void read_wind_file(ModelState& s, float& time, float& time_limit) {
    RecordReader f(s.run.files.wind_in);
    read_binary_header(f, s, false);
    const int ni = s.ni, nj = s.nj, nk = s.nk;

    f.next_record();
    time = get_finite(f, "model time");
    time_limit = get_finite(f, "time limit");

    f.next_record();
    get_finite(f, s.u, ni, nj - 1, nk - 1, "u");
    f.next_record();
    get_finite(f, s.v, ni - 1, nj, nk - 1, "v");
    f.next_record();
    get_finite(f, s.w, ni - 1, nj - 1, nk, "w");
    f.next_record();
    get_finite(f, s.p, ni - 1, nj - 1, nk - 1, "the pressure");

    f.next_record();
    s.div_criterion = get_finite(f, "divergence criterion");

    f.next_record();
    get_finite(f, s.u_in, nk - 1, "the inflow profile");
    get_finite(f, s.v_in, nk - 1, "the inflow profile");

    f.next_record();
    s.ref_speed = get_finite(f, "reference wind speed");
}

void read_turbulence_file(ModelState& s, float& time, float& time_limit, bool& eeps, bool flow_run) {
    RecordReader f(s.run.files.turbulence_in);
    read_binary_header(f, s, false);
    const int ni = s.ni, nj = s.nj, nk = s.nk;

    f.next_record();
    eeps = f.get_int() == 1;

    f.next_record();
    time = get_finite(f, "model time");
    time_limit = get_finite(f, "time limit");

    f.next_record();
    get_finite(f, s.fm_vface, ni - 1, nj - 2, "the surface layer");
    get_finite(f, s.fm_uface, ni - 2, nj - 1, "the surface layer");
    get_finite(f, s.fm_ground, ni - 1, nj - 1, "the surface layer");
    get_finite(f, s.fh_ground, ni - 1, nj - 1, "the surface layer");
    get_finite(f, s.ustar_ground, ni - 1, nj - 1, "the surface layer");
    s.n2_run = get_finite(f, "buoyancy frequency");

    f.next_record();
    get_finite(f, s.kh, ni - 1, nj - 1, nk - 1, "K_h");
    if (!flow_run) return;
    f.next_record();
    get_finite(f, s.km, ni - 1, nj - 1, nk - 1, "K_m");
    if (eeps) {
        f.next_record();
        get_finite(f, s.e, ni - 1, nj - 1, nk - 1, "E");
        f.next_record();
        get_finite(f, s.eps, ni - 1, nj - 1, nk - 1, "epsilon");
        f.next_record();
        get_finite(f, s.s2, ni - 1, nj - 1, nk - 1, "S^2");
        f.next_record();
        get_finite(f, s.n2, ni - 1, nj - 1, nk - 1, "N^2");
    }
}

void read_concentration_file(ModelState& s, float& time, float& time_limit) {
    RecordReader f(s.run.files.concentration_in);
    read_binary_header(f, s, true);
    const int ni = s.ni, nj = s.nj, nk = s.nk;

    f.next_record();
    time = get_finite(f, "model time");
    time_limit = get_finite(f, "time limit");
    s.c_max = get_finite(f, "largest concentration");
    s.max_source_layer = f.get_int();
    if (s.max_source_layer < 0 || s.max_source_layer > nk - 1)
        bad_record(f, "expected a highest source layer from 0 to " + std::to_string(nk - 1) + ", found " +
                          std::to_string(s.max_source_layer));

    f.next_record();
    get_finite(f, s.c, ni - 1, nj - 1, nk - 1, "the concentration");

    f.next_record();
    get_finite(f, s.dep, ni - 1, nj - 1, "the deposition");
}

}  // namespace zephlo
