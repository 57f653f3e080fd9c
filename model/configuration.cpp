// Reading of the configuration file (EIN/<prefix>.inp): grid, building levels,
// roughness and, in a dispersion run, substance and sources. The configuration
// is widened by one boundary cell on every horizontal side and one layer below
// the ground: configuration cell (i, j, k) is model cell (i+1, j+1, k+1).
#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "model/state.h"

namespace zephlo {

namespace {

constexpr int kMaxSources = 10000;

// Roughness length (m) of the classes 1..6; class 0 is the wall roughness.
constexpr float kClassRoughness[7] = {0.0f, 0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f};

[[noreturn]] void reject(const ListReader& in, const std::string& what) {
    throw FileError(in.name() + ", line " + std::to_string(in.line_number()) + ": " + what);
}

void check_count(const ListReader& in, const char* name, int value, int max_cells) {
    if (value < 1 || value > max_cells)
        reject(in, std::string("expected ") + name + " between 1 and " + std::to_string(max_cells) + ", found " +
                       std::to_string(value));
}

// ny rows of nx integers, the northernmost first, into model cells
// 2..ni-2 x nj-2..2, each row one read statement; the values are checked
// against lo..hi.
void read_rows(ListReader& in, ModelState& s, Int2& a, int lo, int hi, const char* what) {
    for (int j = s.nj - 2; j >= 2; --j) {
        in.begin();
        for (int i = 2; i <= s.ni - 2; ++i) {
            const int v = in.read_int();
            if (v < lo || v > hi)
                reject(in, std::string("expected ") + what + " between " + std::to_string(lo) + " and " +
                               std::to_string(hi) + ", found " + std::to_string(v));
            a(i, j) = v;
        }
    }
}

// Boundary cells take the value of their inner neighbour: first the columns
// 1 and ni-1 of rows 2..nj-2, then the rows 1 and nj-1 of all columns (so the
// corners copy the already widened rows).
void widen(const ModelState& s, Int2& a) {
    for (int j = 2; j <= s.nj - 2; ++j) {
        a(1, j) = a(2, j);
        a(s.ni - 1, j) = a(s.ni - 2, j);
    }
    for (int i = 1; i <= s.ni - 1; ++i) {
        a(i, 1) = a(i, 2);
        a(i, s.nj - 1) = a(i, s.nj - 2);
    }
}

// One pass in place: a cell lower than all four neighbours is raised to the
// lowest of them (values changed earlier in the pass count).
void fill_pits(const ModelState& s, Int2& lev) {
    for (int i = 2; i <= s.ni - 2; ++i) {
        for (int j = 2; j <= s.nj - 2; ++j) {
            int low = lev(i - 1, j);
            if (lev(i, j + 1) < low) low = lev(i, j + 1);
            if (lev(i, j - 1) < low) low = lev(i, j - 1);
            if (lev(i + 1, j) < low) low = lev(i + 1, j);
            if (low > lev(i, j)) lev(i, j) = low;
        }
    }
}

// n = ni (or nj): lines 2..n-1 are read, 1 and n extrapolated. Each line must
// lie within kMaxGridLine and at least kMinGridSpacing east (north) of the
// one before (grid_line_within and grid_lines_apart of common/limits.h); the
// mirrored boundary lines must keep their cells apart in single precision
// (boundary_line_apart), so every cell has a width whose square stays finite
// and positive.
void read_grid_lines(ListReader& in, Real1& x, int n, const char* axis) {
    in.begin();
    for (int i = 2; i <= n - 1; ++i) {
        x(i) = in.read_real();
        if (!grid_line_within(x(i)))
            reject(in, std::string("expected ") + axis + " grid lines from " + float_text(-kMaxGridLine) + " to " +
                           float_text(kMaxGridLine) + " m, found " + float_text(x(i)));
        if (i > 2 && !(x(i) > x(i - 1)))
            reject(in, std::string("expected ") + axis + " grid lines that increase, found " + float_text(x(i)) +
                           " after " + float_text(x(i - 1)));
        if (i > 2 && !grid_lines_apart(x(i - 1), x(i)))
            reject(in, std::string("expected ") + axis + " grid lines at least " + float_text(kMinGridSpacing) +
                           " m apart, found " + float_text(x(i)) + " after " + float_text(x(i - 1)));
    }
    x(1) = 2.0f * x(2) - x(3);
    x(n) = 2.0f * x(n - 1) - x(n - 2);
    if (!boundary_line_apart(x(3), x(2), x(1)) || !boundary_line_apart(x(n - 2), x(n - 1), x(n)))
        reject(in, std::string("expected ") + axis + " grid lines whose boundary cells are at least " +
                       float_text(kMinGridSpacing) + " m wide, found " + float_text(x(2)) + " to " +
                       float_text(x(n - 1)));
}

// Layer boundaries 2..nk: the ground (0 or above), then increasing by at
// least kMinGridSpacing, up to kMaxGridLine.
void read_heights(ListReader& in, Real1& z, int nk) {
    in.begin();
    z(1) = 0.0f;
    for (int k = 2; k <= nk; ++k) {
        z(k) = in.read_real();
        if (k == 2 && !(z(k) >= 0.0f)) reject(in, "expected the ground height 0.0 or above, found " + float_text(z(k)));
        if (k > 2 && !(z(k) > z(k - 1)))
            reject(in, "expected layer boundaries that increase, found " + float_text(z(k)) + " after " + float_text(z(k - 1)));
        // Not below the ground from here on, so only the upper bound can fail.
        if (!grid_line_within(z(k)))
            reject(in, "expected layer boundaries up to " + float_text(kMaxGridLine) + " m, found " + float_text(z(k)));
        if (k > 2 && !grid_lines_apart(z(k - 1), z(k)))
            reject(in, "expected layer boundaries at least " + float_text(kMinGridSpacing) + " m apart, found " +
                           float_text(z(k)) + " after " + float_text(z(k - 1)));
    }
}

// A roughness length in cm as read; negative lengths have no logarithmic
// wall law, and "-0.0" is taken as 0.
float read_length(ListReader& in, const char* what) {
    const float v = in.read_real();
    float length = 0.0f;
    if (!accept_roughness(v, length))
        reject(in, std::string("expected a ") + what + " of 0 cm or more, found " + float_text(v));
    return length;
}

float read_velocity(ListReader& in, const char* what) {
    const float v = in.read_real();
    if (!(v >= 0.0f && v <= kMaxSubstanceVelocity))
        reject(in, std::string("expected a ") + what + " from 0 to " + float_text(kMaxSubstanceVelocity) +
                       " m/s, found " + float_text(v));
    return v;
}

void read_roughness(ListReader& in, ModelState& s) {
    in.begin();
    const std::string mode = in.read_word();
    if (mode == "j") {
        in.begin();
        const float ground = read_length(in, "ground roughness length");
        const float wall = read_length(in, "wall roughness length");
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) s.z0(i, j) = ground * 0.01f;
        s.z0w = wall * 0.01f;
        return;
    }
    in.begin();
    s.z0w = read_length(in, "wall roughness length") * 0.01f;
    Int2 cls;
    cls.allocate(s.ni, s.nj);
    read_rows(in, s, cls, 0, 6, "a roughness class");
    widen(s, cls);
    for (int j = 1; j <= s.nj - 1; ++j) {
        for (int i = 1; i <= s.ni - 1; ++i) {
            const int c = cls(i, j);
            s.z0(i, j) = (c == 0) ? s.z0w : kClassRoughness[c];
        }
    }
}

void read_sources(ListReader& in, ModelState& s) {
    s.max_source_layer = 0;
    for (int n = 0; n < kMaxSources; ++n) {
        if (in.at_end()) break;
        in.begin();
        std::string type;
        try {
            type = in.read_word();
        } catch (const FileError&) {
            break;  // only blank lines were left: the end of the list
        }
        const int i = in.read_int();
        const int j = in.read_int();
        const int k = in.read_int();
        const float q = in.read_real();
        if (i < 1 || i > s.nx || j < 1 || j > s.ny || k < 1 || k > s.nz)
            reject(in, "expected a source cell inside the grid (1.." + std::to_string(s.nx) + ", 1.." +
                           std::to_string(s.ny) + ", 1.." + std::to_string(s.nz) + "), found " + std::to_string(i) +
                           " " + std::to_string(j) + " " + std::to_string(k));
        if (!(q >= 0.0f && q <= kMaxSourceStrength))
            reject(in, "expected a source strength from 0 to " + float_text(kMaxSourceStrength) + ", found " +
                           float_text(q));
        const int ci = i + 1, cj = j + 1, ck = k + 1;
        if (ck > s.max_source_layer) s.max_source_layer = ck;

        const float dxi = s.x(ci + 1) - s.x(ci);
        const float dyj = s.y(cj + 1) - s.y(cj);
        const float dzk = s.z(ck + 1) - s.z(ck);
        const float vol = dxi * dyj * dzk;
        const float rate = 1.0e-6f * q / (kAirDensity * vol);

        const std::string code = type.substr(0, 2);
        float add;
        int32_t kind;
        if (code == "pq") {
            add = rate;
            kind = 1;
        } else if (code == "lx") {
            add = dxi * rate;
            kind = 2;
        } else if (code == "ly") {
            add = dyj * rate;
            kind = 3;
        } else if (code == "fq") {
            add = dxi * dyj * rate;
            kind = 4;
        } else {
            continue;
        }
        s.source(ci, cj, ck) += add;
        s.source_type(ci, cj, ck) = kind;
        // The concentration result's rule for the source term of the cell
        // (model/result_files.h), so that the run and its converter accept it.
        if (!sound_source_term(s.source(ci, cj, ck), kind, dxi, dyj, dzk))
            reject(in, "expected a source strength that gives a source term from 0 to " +
                           float_text(kSourceTermRange.high) + " " + kSourceTermRange.unit +
                           " and a finite emission, found " + float_text(q) + " (source term " +
                           float_text(s.source(ci, cj, ck)) + " in the cell)");
    }
}

}  // namespace

void read_configuration(ModelState& s) {
    const std::string& path = s.run.files.configuration;
    ListReader in(path);
    // Stored in the binary results as file text (Latin-1).
    if (!file_text_from_path(path, s.config_name)) s.config_name = path;

    // Line 1: cell counts and rotation; the map origin is not needed here.
    in.begin();
    s.nx = in.read_int();
    check_count(in, "nx", s.nx, kMaxI - 3);
    s.ny = in.read_int();
    check_count(in, "ny", s.ny, kMaxJ - 3);
    s.nz = in.read_int();
    check_count(in, "nz", s.nz, kMaxK - 2);
    s.rotation = in.read_real();
    if (!(std::fabs(s.rotation) <= kMaxAngle))
        reject(in, "expected a grid rotation from " + float_text(-kMaxAngle) + " to " + float_text(kMaxAngle) +
                       " degrees, found " + float_text(s.rotation));
    s.ni = s.nx + 3;
    s.nj = s.ny + 3;
    s.nk = s.nz + 2;
    s.allocate();

    read_grid_lines(in, s.x, s.ni, "x");
    read_grid_lines(in, s.y, s.nj, "y");
    read_heights(in, s.z, s.nk);

    // Levels above nz would close faces beyond the top of the grid; negative
    // levels would put the roof below the layer under the ground.
    read_rows(in, s, s.level, 0, s.nz, "a building level");
    widen(s, s.level);
    fill_pits(s, s.level);

    read_roughness(in, s);
    if (s.run.flow) return;

    // The name goes into line 1 of every level file of the result: one word
    // there as here.
    in.begin();
    std::string name = in.read_word();
    if (!is_single_word(name))
        reject(in, "expected a substance name of one word without control characters, found " + quote_found(name));
    if (name.size() > 20) name.resize(20);
    s.substance = name;
    s.substance_value = in.read_real();
    s.settling = read_velocity(in, "settling velocity");
    s.deposition = read_velocity(in, "deposition velocity");
    s.max_source_layer = 0;
    if (name == "ENDE" || name == "ende") return;
    read_sources(in, s);
}

}  // namespace zephlo
