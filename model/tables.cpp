#include "model/tables.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/fixed_format.h"
#include "model/routines.h"

namespace zephlo {

float table_scale_factor(float max_value) {
    if (!(max_value > 0.0f)) max_value = 0.0f;  // at least 0 (and a NaN counts as 0)
    float f = 1.0e15f;
    // The bound on the passes only matters for an infinite maximum.
    for (int pass = 0; pass < 64 && !(f * max_value < 1.0e4f); ++pass) f = f * 0.1f;
    return f;
}

std::string table_value(float value) {
    const float t = std::trunc(value);
    // Written in full; only a value beyond the integer range is cut to it.
    long long n;
    if (t >= 9.2e18f)
        n = 9200000000000000000LL;
    else if (t <= -9.2e18f)
        n = -9200000000000000000LL;
    else if (std::isnan(t))
        n = 0;
    else
        n = static_cast<long long>(t);
    return fmt_i(n, 6);
}

namespace {

// One field of a table: the value of each (column, row, layer) as written.
struct TableLayout {
    int i0, i1;  // columns, west to east
    int j0, j1;  // rows, written from j1 (north) down to j0 (south)
    bool face_x = false, face_y = false;  // labels at grid lines instead of cell centres
};

float x_label(const ModelState& s, int i, bool face) { return face ? s.x(i) : s.x(i) + s.hx(i); }
float y_label(const ModelState& s, int j, bool face) { return face ? s.y(j) : s.y(j) + s.hy(j); }

std::string position(float metres) { return table_value(metres * 10.0f); }

void title_line(std::string& out, const std::string& title, float time) {
    out += "\n";
    out += title + kept_apart(fmt_f(time, 7, 1)) + " sec Simulationszeit\n";
}

void scaled_title(std::string& out, const std::string& title, float shown_factor, float time) {
    out += "\n";
    out += title + fmt_scale_e(shown_factor, 7) + " nach" + kept_apart(fmt_f(time, 7, 1)) + " sec Simulationszeit\n";
    out += "\n";
}

// Writes one layer: optional height line, rows north to south, then the y
// and x label lines. value(i, j) gives the number before truncation.
template <typename Value>
void layer(std::string& out, const ModelState& s, const TableLayout& t, bool height_line, float height,
           bool blank_after_height, Value value) {
    out += "\n";
    if (height_line) out += "   z =" + kept_apart(fmt_f(height, 7, 2)) + " m\n";
    if (blank_after_height) out += "\n";
    for (int j = t.j1; j >= t.j0; --j) {
        std::string line = position(y_label(s, j, t.face_y));
        for (int i = t.i0; i <= t.i1; ++i) line += table_value(value(i, j));
        out += line + "\n";
    }
    out += "     y\n";
    std::string xs = "     x";
    for (int i = t.i0; i <= t.i1; ++i) xs += position(x_label(s, i, t.face_x));
    out += xs + "\n";
}

// Room for a table of so many layers of six-character values (a little
// more than they take), so that a large table is not moved from buffer to
// buffer as it grows.
void reserve_layers(std::string& out, const ModelState& s, int layers) {
    const size_t line = 6 * static_cast<size_t>(s.ni + 1) + 1;
    out.reserve(static_cast<size_t>(layers) * (static_cast<size_t>(s.nj + 1) * line + 64) + 1024);
}

float cell_centre_z(const ModelState& s, int k) { return s.z(k) + s.hz(k); }

// Largest value of a cell field over i = 2..ni-2, j = 2..nj-2, k = k0..k1 (at least 0).
float field_max(const ModelState& s, const Real3& a, int k0, int k1) {
    float m = 0.0f;
    for (int k = k0; k <= k1; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i)
                if (a(i, j, k) > m) m = a(i, j, k);
    return m;
}

// A scaled table of a cell field on i = 2..ni-2, j = 2..nj-2, layers k0..k1.
void scaled_cell_table(std::string& out, const ModelState& s, const std::string& title, const Real3& a,
                       float f_max, int k0, int k1, float time) {
    const float f = table_scale_factor(f_max);
    scaled_title(out, title, f, time);
    const TableLayout t{2, s.ni - 2, 2, s.nj - 2};
    for (int k = k0; k <= k1; ++k)
        layer(out, s, t, true, cell_centre_z(s, k), true, [&](int i, int j) { return f * a(i, j, k); });
}

}  // namespace

void write_wind_tables(const ModelState& s, ResultSet& set) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float time = s.run.time;
    std::string out;
    reserve_layers(out, s, 5 * nk);

    title_line(out, "   U (mm/s) nach", time);
    {
        const TableLayout t{2, ni - 1, 2, nj - 2, true, false};
        for (int k = 2; k <= nk - 1; ++k)
            layer(out, s, t, true, cell_centre_z(s, k), true, [&](int i, int j) { return s.u(i, j, k) * 1000.0f; });
    }

    title_line(out, "   V (mm/s) nach", time);
    {
        const TableLayout t{2, ni - 2, 2, nj - 1, false, true};
        for (int k = 2; k <= nk - 1; ++k)
            layer(out, s, t, true, cell_centre_z(s, k), true, [&](int i, int j) { return s.v(i, j, k) * 1000.0f; });
    }

    title_line(out, "   W (mm/s) nach", time);
    {
        const TableLayout t{2, ni - 2, 2, nj - 2};
        for (int k = 3; k <= nk - 2; ++k)
            layer(out, s, t, true, s.z(k), true, [&](int i, int j) { return s.w(i, j, k) * 1000.0f; });
    }

    title_line(out, "   Horizontalwind (mm/s) nach", time);
    {
        const TableLayout t{2, ni - 2, 2, nj - 2};
        for (int k = 2; k <= nk - 1; ++k)
            layer(out, s, t, true, cell_centre_z(s, k), true, [&](int i, int j) {
                const float ub = 0.5f * (s.u(i, j, k) + s.u(i + 1, j, k));
                const float vb = 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k));
                const float wb = 0.5f * (s.w(i, j, k) + s.w(i, j, k + 1));
                return std::sqrt(ub * ub + vb * vb + wb * wb) * 1000.0f;
            });
    }

    scaled_cell_table(out, s, "   Stoerdruck (Pa) *", s.p, field_max(s, s.p, 2, nk - 1), 2, nk - 2, time);
    set.emplace_back(s.run.files.wind_table, std::move(out));
}

void write_turbulence_tables(const ModelState& s, ResultSet& set) {
    const int nk = s.nk;
    const float time = s.run.time;
    std::string out;
    reserve_layers(out, s, (s.run.eeps ? 3 : 1) * nk);
    scaled_cell_table(out, s, "   Austauschkoeffizient (m**2/s) *", s.km, field_max(s, s.km, 2, nk - 1), 2, nk - 1,
                      time);
    if (s.run.eeps) {
        scaled_cell_table(out, s, "   Turbulenzenergie (m**2/s**2) *", s.e, field_max(s, s.e, 2, nk - 1), 2, nk - 1,
                          time);
        scaled_cell_table(out, s, "   Dissipation (m**2/s**3) *", s.eps, field_max(s, s.eps, 2, nk - 1), 2, nk - 1,
                          time);
    }
    set.emplace_back(s.run.files.turbulence_table, std::move(out));
}

void write_concentration_tables(const ModelState& s, ResultSet& set) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float time = s.run.time;
    std::string out;
    reserve_layers(out, s, nk + 1);
    const TableLayout t{2, ni - 2, 2, nj - 2};

    float dep_max = 0.0f;
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 2; ++i)
            if (s.dep(i, j) > dep_max) dep_max = s.dep(i, j);
    if (dep_max > 0.0f) {
        const float f = table_scale_factor(dep_max);
        scaled_title(out, "   An der Oberflaeche deponierte Masse (mg) *", f / 1.0e6f, time);
        layer(out, s, t, false, 0.0f, true, [&](int i, int j) { return f * s.dep(i, j); });
    }

    const float f = table_scale_factor(s.c_max);
    scaled_title(out, "   Massenkonzentration (mg/m**3) *", f / 1.0e6f, time);
    for (int k = 2; k <= nk - 1; ++k)
        layer(out, s, t, true, cell_centre_z(s, k), false, [&](int i, int j) { return f * kAirDensity * s.c(i, j, k); });
    set.emplace_back(s.run.files.concentration_table, std::move(out));
}

}  // namespace zephlo
