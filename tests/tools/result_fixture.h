#pragma once
// Small binary result files written record by record in the model's layout,
// for the converter tests: a configuration of nx = 3, ny = 2, nz = 2 cells
// widened to ni = 6, nj = 5, nk = 4 grid lines.
#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/record_file.h"

namespace tooltest {

struct FixtureGrid {
    int32_t ni = 6, nj = 5, nk = 4;
    float rotation = 12.5f;
    std::vector<float> x{-10.0f, 0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    std::vector<float> y{-5.0f, 0.0f, 5.0f, 10.0f, 15.0f};
    std::vector<float> z{0.0f, 0.0f, 3.0f, 6.0f};
    // Roof index per column (i fastest); a building of level 1 in the
    // configuration's cell (2, 2), that is model cell (3, 3).
    std::vector<int32_t> roof() const {
        std::vector<int32_t> r(static_cast<size_t>((ni - 1) * (nj - 1)), 2);
        r[at2(3, 3)] = 3;
        return r;
    }
    size_t at2(int i, int j) const { return static_cast<size_t>((i - 1) + (ni - 1) * (j - 1)); }
    size_t cell(int i, int j, int k) const {
        return static_cast<size_t>((i - 1) + (ni - 1) * ((j - 1) + (nj - 1) * (k - 1)));
    }
    size_t cells() const { return static_cast<size_t>((ni - 1) * (nj - 1) * (nk - 1)); }
};

inline void write_header(zephlo::RecordWriter& w, const FixtureGrid& g) {
    w.begin_record();
    w.put_text("EIN/fixture.inp", 80);
    w.end_record();
    w.begin_record();
    w.put_int(g.ni);
    w.put_int(g.nj);
    w.put_int(g.nk);
    w.put_real(g.rotation);
    w.end_record();
    w.begin_record();
    w.put_reals(g.x.data(), g.x.size());
    w.put_reals(g.y.data(), g.y.size());
    w.put_reals(g.z.data(), g.z.size());
    w.end_record();
    const std::vector<int32_t> roof = g.roof();
    w.begin_record();
    w.put_ints(roof.data(), roof.size());
    w.end_record();
    std::vector<float> z0(roof.size(), 0.1f);
    w.begin_record();
    w.put_reals(z0.data(), z0.size());
    w.put_real(0.01f);
    w.end_record();
}

// Source term that a configuration source of emission q (mg/s, mg/(m s) or
// mg/(m2 s) by type) gives in the model cell (i, j, k).
inline float source_term(const FixtureGrid& g, int code, float q, int i, int j, int k) {
    const float dx = g.x[i] - g.x[i - 1], dy = g.y[j] - g.y[j - 1], dz = g.z[k] - g.z[k - 1];
    const float s = 1.0e-6f * q / (1.29f * (dx * dy * dz));
    switch (code) {
        case 2: return dx * s;
        case 3: return dy * s;
        case 4: return dx * dy * s;
        default: return s;
    }
}

// Concentration of a cell in the fixture, kg/kg.
inline float fixture_c(int i, int j, int k) { return static_cast<float>(i + 10 * j + 100 * k) * 1.0e-9f; }

struct FixtureSource {
    int code, i, j, k;  // model cell
    float q;            // emission as in the configuration
};

inline std::vector<FixtureSource> fixture_sources() {
    return {{1, 2, 2, 2, 10.0f}, {2, 4, 3, 3, 4.0f}, {3, 5, 2, 2, 2.5f}, {4, 3, 4, 2, 0.5f}};
}

inline void write_concentration_file(const std::string& path, const FixtureGrid& g = FixtureGrid(),
                                     const std::vector<FixtureSource>& sources = fixture_sources(),
                                     const std::string& substance = "NOX") {
    zephlo::RecordWriter w(path);
    write_header(w, g);
    w.begin_record();
    w.put_text(substance, 20);
    w.put_real(1.5f);
    w.put_real(0.25f);
    w.put_real(0.01f);
    w.end_record();
    std::vector<float> src(g.cells(), 0.0f);
    std::vector<int32_t> type(g.cells(), 0);
    for (const FixtureSource& s : sources) {
        src[g.cell(s.i, s.j, s.k)] = source_term(g, s.code, s.q, s.i, s.j, s.k);
        type[g.cell(s.i, s.j, s.k)] = s.code;
    }
    w.begin_record();
    w.put_reals(src.data(), src.size());
    w.end_record();
    w.begin_record();
    w.put_ints(type.data(), type.size());
    w.end_record();
    w.begin_record();
    w.put_real(600.0f);
    w.put_real(600.0f);
    w.put_real(fixture_c(5, 4, 3));
    w.put_int(sources.empty() ? 0 : 3);
    w.end_record();
    std::vector<float> c(g.cells());
    for (int k = 1; k <= g.nk - 1; ++k)
        for (int j = 1; j <= g.nj - 1; ++j)
            for (int i = 1; i <= g.ni - 1; ++i) c[g.cell(i, j, k)] = fixture_c(i, j, k);
    w.begin_record();
    w.put_reals(c.data(), c.size());
    w.end_record();
    std::vector<float> dep(static_cast<size_t>((g.ni - 1) * (g.nj - 1)), 0.0f);
    w.begin_record();
    w.put_reals(dep.data(), dep.size());
    w.end_record();
    w.commit();
}

// Face winds of the fixture: u(i, j, k) = i + 0.01 j + 0.1 k on x faces,
// v = -(j + 0.01 i) - 0.1 k on y faces, w = 0.001 (i + j) + 0.01 k on z faces.
inline float fixture_u(int i, int j, int k) { return static_cast<float>(i) + 0.01f * j + 0.1f * k; }
inline float fixture_v(int i, int j, int k) { return -(static_cast<float>(j) + 0.01f * i) - 0.1f * k; }
inline float fixture_w(int i, int j, int k) { return 0.001f * static_cast<float>(i + j) + 0.01f * k; }

inline void write_wind_file(const std::string& path, const FixtureGrid& g = FixtureGrid()) {
    zephlo::RecordWriter w(path);
    write_header(w, g);
    w.begin_record();
    w.put_real(1200.0f);
    w.put_real(3600.0f);
    w.end_record();
    std::vector<float> u, v, ww;
    for (int k = 1; k <= g.nk - 1; ++k)
        for (int j = 1; j <= g.nj - 1; ++j)
            for (int i = 1; i <= g.ni; ++i) u.push_back(fixture_u(i, j, k));
    for (int k = 1; k <= g.nk - 1; ++k)
        for (int j = 1; j <= g.nj; ++j)
            for (int i = 1; i <= g.ni - 1; ++i) v.push_back(fixture_v(i, j, k));
    for (int k = 1; k <= g.nk; ++k)
        for (int j = 1; j <= g.nj - 1; ++j)
            for (int i = 1; i <= g.ni - 1; ++i) ww.push_back(fixture_w(i, j, k));
    for (const auto* f : {&u, &v, &ww}) {
        w.begin_record();
        w.put_reals(f->data(), f->size());
        w.end_record();
    }
    std::vector<float> p(g.cells(), 0.0f);
    w.begin_record();
    w.put_reals(p.data(), p.size());
    w.end_record();
    w.begin_record();
    w.put_real(1.0e-4f);
    w.end_record();
    std::vector<float> inflow(static_cast<size_t>(2 * (g.nk - 1)), 1.0f);
    w.begin_record();
    w.put_reals(inflow.data(), inflow.size());
    w.end_record();
    w.begin_record();
    w.put_real(3.0f);
    w.end_record();
    w.commit();
}

// Overwrites the 4-byte item `index` (0-based) of record `record` (1-based)
// of a record file with the bits of `value` (an int32_t or a float).
template <typename T>
inline void patch_record_index(const std::string& path, int record, size_t index, T value) {
    static_assert(sizeof(T) == 4);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::streamoff pos = 0;
    for (int r = 1;; ++r) {
        f.seekg(pos);
        uint32_t length = 0;
        f.read(reinterpret_cast<char*>(&length), 4);
        if (!f) throw std::runtime_error(path + " has no record " + std::to_string(record));
        if (r == record) {
            if (4 * (index + 1) > length) throw std::runtime_error("record too short");
            f.seekp(pos + 4 + static_cast<std::streamoff>(4 * index));
            f.write(reinterpret_cast<const char*>(&value), 4);
            return;
        }
        pos += 8 + static_cast<std::streamoff>(length);
    }
}

// Faults of the common header (records 1 to 5) that both converters refuse,
// with a part of the expected message. Record 1 holds "EIN/fixture.inp" in
// items 0-3 and the writer's padding blanks in items 4-19. The fixture's x, y and z lines are
// items 0-5, 6-10 and 11-14 of record 3; its column (3, 3) is item 12 of
// records 4 and 5; item 20 of record 5 is the wall roughness.
struct HeaderFault {
    const char* name;
    int record;
    size_t index;
    bool is_int;
    int32_t i;
    float f;
    const char* message;
};

inline std::vector<HeaderFault> header_faults() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Four bytes of text as the int32_t whose little-endian bytes they are.
    auto text4 = [](const char (&b)[5]) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
                                    static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24);
    };
    return {
        // Control bytes in the configuration name, which reaches messages
        // and logs: refused as in the model's readers.
        {"configuration name with an ESC sequence", 1, 1, true, text4("\x1b[31"), 0,
         "record 1: expected a configuration name without control characters, found 'EIN/\\x1b[31ure.inp' "
         "(control byte 0x1b at character 5)"},
        {"configuration name with BEL", 1, 2, true, text4("ur\a."), 0,
         "found 'EIN/fixtur\\x07.inp' (control byte 0x07 at character 11)"},
        {"configuration name with NUL in the middle", 1, 1, true, text4("fi\0t"), 0,
         "found 'EIN/fi\\x00ture.inp' (control byte 0x00 at character 7)"},
        // NUL padding after the blanks: beyond the 40 characters quoted.
        {"configuration name padded with NUL", 1, 19, true, 0, 0,
         "found 'EIN/fixture.inp                         ...' (control byte 0x00 at character 77)"},
        {"no configuration cell", 2, 0, true, 3, 0, "record 2: expected grid sizes of 4 to"},
        {"grid beyond the model's", 2, 2, true, 2000000000, 0, "found 6 x 5 x 2000000000"},
        {"rotation NaN", 2, 3, false, 0, nan, "record 2: expected a grid rotation from -720 to 720 degrees, found NaN"},
        {"rotation infinite", 2, 3, false, 0, -inf, "found -Infinity"},
        // An angle of more than two turns: 3.4e38 would turn the inflow by an angle that is not finite.
        {"rotation 3.4e38", 2, 3, false, 0, 3.4e38f,
         "record 2: expected a grid rotation from -720 to 720 degrees, found 3.4e+38"},
        {"rotation just beyond two turns", 2, 3, false, 0, -720.5f,
         "record 2: expected a grid rotation from -720 to 720 degrees, found -720.5"},
        {"x line NaN", 3, 2, false, 0, nan, "record 3: expected grid lines from -1e+06 to 1e+06 m, found x(3) = NaN"},
        // Lines whose spacings would square beyond single precision.
        {"x line 1e18", 3, 2, false, 0, 1.0e18f, "record 3: expected grid lines from -1e+06 to 1e+06 m, found x(3) = 1e+18"},
        {"x boundary line beyond the widened grid", 3, 0, false, 0, -3.5e6f,
         "record 3: expected grid lines from -3e+06 to 3e+06 m, found x(1) = -3500000"},
        {"y boundary line beyond the widened grid", 3, 10, false, 0, 1.0e30f,
         "record 3: expected grid lines from -3e+06 to 3e+06 m, found y(5) = 1e+30"},
        {"x lines half a millimetre apart", 3, 2, false, 0, 0.0005f,
         "record 3: expected grid lines at least 0.001 m apart, found x(3) = 5e-04 after 0"},
        {"layer half a millimetre thick", 3, 13, false, 0, 0.0005f,
         "record 3: expected grid lines at least 0.001 m apart, found z(3) = 5e-04 after 0"},
        {"top beyond the bound", 3, 14, false, 0, 2.0e6f, "record 3: expected grid lines from -1e+06 to 1e+06 m, found z(4) = 2e+06"},
        {"zero-width cell", 3, 3, false, 0, 10.0f, "record 3: expected increasing grid lines, found x(4) = 10 after 10"},
        {"decreasing y lines", 3, 8, false, 0, -1.0f, "expected increasing grid lines, found y(3) = -1 after 0"},
        {"infinite top", 3, 14, false, 0, inf, "expected grid lines from -1e+06 to 1e+06 m, found z(4) = Infinity"},
        {"z below the ground", 3, 13, false, 0, -3.0f, "expected increasing grid lines, found z(3) = -3 after 0"},
        {"roof index INT_MIN", 4, 12, true, INT32_MIN, 0,
         "record 4, column (3, 3): expected a roof index from 2 to 4, found -2147483648"},
        {"roof below the ground", 4, 0, true, 1, 0, "record 4, column (1, 1): expected a roof index from 2 to 4, found 1"},
        {"roof above the grid", 4, 19, true, 5, 0, "record 4, column (5, 4): expected a roof index from 2 to 4, found 5"},
        {"ground roughness NaN", 5, 0, false, 0, nan,
         "record 5: expected finite ground roughness lengths of 0 m or more, found NaN at (1, 1)"},
        {"ground roughness infinite", 5, 7, false, 0, inf,
         "record 5: expected finite ground roughness lengths of 0 m or more, found Infinity at (3, 2)"},
        {"negative ground roughness", 5, 19, false, 0, -0.1f, "found -0.1 at (5, 4)"},
        {"wall roughness NaN", 5, 20, false, 0, nan,
         "record 5: expected a finite wall roughness length of 0 m or more, found NaN"},
    };
}

inline void apply(const std::string& path, const HeaderFault& f) {
    if (f.is_int)
        patch_record_index(path, f.record, f.index, f.i);
    else
        patch_record_index(path, f.record, f.index, f.f);
}

}  // namespace tooltest
