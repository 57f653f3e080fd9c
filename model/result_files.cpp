#include "model/result_files.h"

#include <string>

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

void get_range(RecordReader& f, Int2& a, int imax, int jmax) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) a(i, j) = f.get_int();
}

void get_range(RecordReader& f, Real2& a, int imax, int jmax) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) a(i, j) = f.get_real();
}

void get_range(RecordReader& f, Real3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) a(i, j, k) = f.get_real();
}

void get_range(RecordReader& f, Int3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) a(i, j, k) = f.get_int();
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

void get_cell_field(RecordReader& f, ModelState& s, Real3& a) {
    f.next_record();
    get_range(f, a, s.ni - 1, s.nj - 1, s.nk - 1);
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
    const float rotation = f.get_real();
    // One configuration cell per axis gives 4 x 4 x 3 grid lines (a boundary
    // cell on each horizontal side, the layer below the ground).
    if (ni < 4 || nj < 4 || nk < 3 || ni > kMaxI || nj > kMaxJ || nk > kMaxK)
        throw FileError(f.path() + ", record 2: expected grid sizes of 4 to " + std::to_string(kMaxI) + " x 4 to " +
                        std::to_string(kMaxJ) + " x 3 to " + std::to_string(kMaxK) + " grid lines, found " +
                        std::to_string(ni) + " x " + std::to_string(nj) + " x " + std::to_string(nk));
    if (s.ni == 0 && s.nj == 0 && s.nk == 0) {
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
    s.config_name = name;
    s.rotation = rotation;

    f.next_record();
    f.get_reals(s.x.data(), static_cast<size_t>(ni));
    f.get_reals(s.y.data(), static_cast<size_t>(nj));
    f.get_reals(s.z.data(), static_cast<size_t>(nk));

    f.next_record();
    get_range(f, s.level, ni - 1, nj - 1);

    f.next_record();
    get_range(f, s.z0, ni - 1, nj - 1);
    s.z0w = f.get_real();

    if (!with_substance) return;
    f.next_record();
    s.substance = trim_right(f.get_text(kSubstanceLength));
    s.substance_value = f.get_real();
    s.settling = f.get_real();
    s.deposition = f.get_real();

    f.next_record();
    get_range(f, s.source, ni - 1, nj - 1, nk - 1);

    f.next_record();
    get_range(f, s.source_type, ni - 1, nj - 1, nk - 1);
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
    time = f.get_real();
    time_limit = f.get_real();

    f.next_record();
    get_range(f, s.u, ni, nj - 1, nk - 1);
    f.next_record();
    get_range(f, s.v, ni - 1, nj, nk - 1);
    f.next_record();
    get_range(f, s.w, ni - 1, nj - 1, nk);
    get_cell_field(f, s, s.p);

    f.next_record();
    s.div_criterion = f.get_real();

    f.next_record();
    f.get_reals(s.u_in.data(), static_cast<size_t>(nk - 1));
    f.get_reals(s.v_in.data(), static_cast<size_t>(nk - 1));

    f.next_record();
    s.ref_speed = f.get_real();
}

void read_turbulence_file(ModelState& s, float& time, float& time_limit, bool& eeps, bool flow_run) {
    RecordReader f(s.run.files.turbulence_in);
    read_binary_header(f, s, false);
    const int ni = s.ni, nj = s.nj;

    f.next_record();
    eeps = f.get_int() == 1;

    f.next_record();
    time = f.get_real();
    time_limit = f.get_real();

    f.next_record();
    get_range(f, s.fm_vface, ni - 1, nj - 2);
    get_range(f, s.fm_uface, ni - 2, nj - 1);
    get_range(f, s.fm_ground, ni - 1, nj - 1);
    get_range(f, s.fh_ground, ni - 1, nj - 1);
    get_range(f, s.ustar_ground, ni - 1, nj - 1);
    s.n2_run = f.get_real();

    get_cell_field(f, s, s.kh);
    if (!flow_run) return;
    get_cell_field(f, s, s.km);
    if (eeps) {
        get_cell_field(f, s, s.e);
        get_cell_field(f, s, s.eps);
        get_cell_field(f, s, s.s2);
        get_cell_field(f, s, s.n2);
    }
}

void read_concentration_file(ModelState& s, float& time, float& time_limit) {
    RecordReader f(s.run.files.concentration_in);
    read_binary_header(f, s, true);

    f.next_record();
    time = f.get_real();
    time_limit = f.get_real();
    s.c_max = f.get_real();
    s.max_source_layer = f.get_int();

    get_cell_field(f, s, s.c);

    f.next_record();
    get_range(f, s.dep, s.ni - 1, s.nj - 1);
}

}  // namespace zephlo
