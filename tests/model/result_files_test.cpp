// Binary result files: record layout, bit-exact round trip, partial reads of
// the dispersion run, errors for missing and short files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>
#include <random>
#include <string>

#include "common/errors.h"
#include "common/paths.h"
#include "common/record_file.h"
#include "dispersion_grid.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "record_patch.h"

namespace zephlo {
namespace {

using test::TempDir;

// Fills every array with distinct random bit patterns (finite floats of both signs).
struct Filler {
    // The generator has a fixed seed and every call of filled_state makes a new Filler, so two
    // states built by it get the same values, bit for bit, as long as the order of fill calls
    // stays the same.
    std::mt19937 rng{12345};
    // Uniform in [-1000, 1000): finite, of both signs, and rarely equal to one another, so a value
    // that lands in the wrong place during a round trip shows up as a difference.
    float real() { return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng); }
    // rng() % 200 gives 0..199; subtracting 50 gives -50..149, so the integer arrays get negative
    // values too until filled_state overwrites them.
    int32_t integer() { return static_cast<int32_t>(rng() % 200) - 50; }
    // Arrays are indexed from 1, so each loop runs from 1 up to the extent, never from 0.
    void fill(Real1& a) { for (int i = 1; i <= a.size(); ++i) a(i) = real(); }
    void fill(Real2& a) { for (int j = 1; j <= a.n2(); ++j) for (int i = 1; i <= a.n1(); ++i) a(i, j) = real(); }
    void fill(Int2& a) { for (int j = 1; j <= a.n2(); ++j) for (int i = 1; i <= a.n1(); ++i) a(i, j) = integer(); }
    // k is outermost and i innermost, the same order in which diff3 walks and the files hold the
    // fields; changing it changes which random value lands in which cell.
    void fill(Real3& a) {
        for (int k = 1; k <= a.n3(); ++k)
            for (int j = 1; j <= a.n2(); ++j)
                for (int i = 1; i <= a.n1(); ++i) a(i, j, k) = real();
    }
    void fill(Int3& a) {
        for (int k = 1; k <= a.n3(); ++k)
            for (int j = 1; j <= a.n2(); ++j)
                for (int i = 1; i <= a.n1(); ++i) a(i, j, k) = integer();
    }
};

// The state has 7 x 6 x 5 grid lines. It is first filled with raw random values, then clamped into
// the ranges the readers accept, so that a round trip passes every check the reader makes.
ModelState filled_state() {
    ModelState s;
    s.ni = 7;
    s.nj = 6;
    s.nk = 5;
    // allocate sizes every array from ni, nj and nk, so the three sizes must be set first.
    s.allocate();
    Filler f;
    // Fills run in a fixed sequence that draws from one generator; the later clamping steps draw
    // from it too, so every step after this point depends on this order.
    for (Real1* a : {&s.x, &s.y, &s.z, &s.u_in, &s.v_in}) f.fill(*a);
    for (Real2* a : {&s.z0, &s.dep, &s.fm_vface, &s.fm_uface, &s.fm_ground, &s.fh_ground, &s.ustar_ground})
        f.fill(*a);
    for (Real3* a : {&s.u, &s.v, &s.w, &s.p, &s.kh, &s.km, &s.e, &s.eps, &s.s2, &s.n2, &s.source, &s.c}) f.fill(*a);
    // What the readers accept: increasing grid lines (z(1) = z(2), the layer
    // below the ground), roof indices 2..nk, roughness, source terms,
    // surface-layer values, exchange coefficients, E, epsilon, S^2,
    // concentrations and deposits not negative, N^2 within +-1 1/s^2, source types 0..4; random within those
    // bounds.
    for (Real2* a : {&s.fm_vface, &s.fm_uface, &s.fm_ground, &s.fh_ground, &s.ustar_ground, &s.dep})
        for (int j = 1; j <= a->n2(); ++j)
            for (int i = 1; i <= a->n1(); ++i) (*a)(i, j) = std::fabs((*a)(i, j));
    // Fields the readers refuse below zero are folded to their absolute value; n2 is missing from
    // this list because negative N^2 is allowed.
    for (Real3* a : {&s.kh, &s.km, &s.e, &s.eps, &s.s2, &s.source, &s.c})
        for (int k = 1; k <= a->n3(); ++k)
            for (int j = 1; j <= a->n2(); ++j)
                for (int i = 1; i <= a->n1(); ++i) (*a)(i, j, k) = std::fabs((*a)(i, j, k));
    // Scales N^2 from [-1000, 1000) down to [-1, 1), inside the +-1 1/s^2 range that the
    // turbulence reader checks.
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) s.n2(i, j, k) *= 1.0e-3f;
    // Each line lies 0.5 m plus up to 10 m above the one before it, so the lines strictly
    // increase. For example, x(1) = 200 followed by a draw of -400 gives x(2) = 200 + 0.5 + 4 =
    // 204.5.
    for (Real1* a : {&s.x, &s.y, &s.z})
        for (int i = 2; i <= a->size(); ++i) (*a)(i) = (*a)(i - 1) + 0.5f + std::fabs(f.real()) * 0.01f;
    // z is rebuilt after the loop above has already set it: the two lowest lines are both 0, which
    // makes the layer below the ground zero thick, and strict growth starts at z(3).
    s.z(1) = 0.0f;
    s.z(2) = 0.0f;
    for (int i = 3; i <= s.nk; ++i) s.z(i) = s.z(i - 1) + 0.5f + std::fabs(f.real()) * 0.01f;
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) {
            // rng() % (nk - 1) gives 0..3 for nk = 5, so the roof index lies in 2..5, which is the
            // accepted range 2..nk.
            s.level(i, j) = 2 + static_cast<int32_t>(f.rng() % static_cast<unsigned>(s.nk - 1));
            s.z0(i, j) = std::fabs(s.z0(i, j));
        }
    // Source types are drawn in 0..4, the five types the concentration reader accepts; any other
    // value is refused, as the damaged-record case with 7 shows.
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) s.source_type(i, j, k) = static_cast<int32_t>(f.rng() % 5u);
    // Header scalars get fixed, distinct values; each one is then checked bit for bit after
    // reading, so a reader that skipped a value or swapped two of them would fail the test.
    s.config_name = "EIN/beispiel.inp";
    s.rotation = 12.5f;
    s.z0w = 0.05f;
    s.div_criterion = 1.5e-4f;
    s.ref_speed = 3.25f;
    s.n2_run = 1.2e-4f;
    s.substance = "NOX";
    s.substance_value = 0.5f;
    s.settling = 0.002f;
    s.deposition = 0.003f;
    s.c_max = 4.5e-7f;
    // The highest source layer, 3, lies within the range the concentration reader accepts for this
    // grid.
    s.max_source_layer = 3;
    return s;
}

// Compares the bytes rather than the values, so a NaN matches itself and -0 does not match +0,
// which == cannot tell apart.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares a sub-range bit for bit; returns the number of differing values.
template <typename A>
int diff3(const A& a, const A& b, int imax, int jmax, int kmax) {
    // Counts the cells that differ over 1..imax x 1..jmax x 1..kmax. Callers pass each field's own
    // staggered extents, so array cells outside the stored part are never compared.
    int n = 0;
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i)
                if (std::memcmp(&a(i, j, k), &b(i, j, k), sizeof a(i, j, k)) != 0) ++n;
    return n;
}
// The two-dimensional form of diff3, used for per-column fields such as roof indices, roughness
// and the surface-layer values.
template <typename A>
int diff2(const A& a, const A& b, int imax, int jmax) {
    int n = 0;
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i)
            if (std::memcmp(&a(i, j), &b(i, j), sizeof a(i, j)) != 0) ++n;
    return n;
}
// Uses same_bits on each float, so NaN and signed zeros are judged by their bytes, just as in
// diff2 and diff3.
int diff1(const Real1& a, const Real1& b, int n) {
    int d = 0;
    for (int i = 1; i <= n; ++i) d += !same_bits(a(i), b(i));
    return d;
}

// Counts whole records, the header records included, by skipping each one until the reader reports
// the end.
int count_records(const std::string& path) {
    RecordReader r(path);
    int n = 0;
    // A file that ends partway through a record would make skip_record fail rather than be
    // counted.
    while (!r.at_end()) {
        r.skip_record();
        ++n;
    }
    return n;
}

// Checks the header records that every result file holds. The substance block applies only to
// concentration files, so the flow-run test passes false.
void expect_same_header(const ModelState& a, const ModelState& b, bool substance) {
    EXPECT_EQ(b.config_name, a.config_name);
    EXPECT_EQ(b.ni, a.ni);
    EXPECT_EQ(b.nj, a.nj);
    EXPECT_EQ(b.nk, a.nk);
    EXPECT_TRUE(same_bits(b.rotation, a.rotation));
    EXPECT_EQ(diff1(a.x, b.x, a.ni) + diff1(a.y, b.y, a.nj) + diff1(a.z, b.z, a.nk), 0);
    // Roof indices and roughness are per column: (ni - 1) x (nj - 1) columns, one less than the
    // grid lines on each axis.
    EXPECT_EQ(diff2(a.level, b.level, a.ni - 1, a.nj - 1), 0);
    EXPECT_EQ(diff2(a.z0, b.z0, a.ni - 1, a.nj - 1), 0);
    EXPECT_TRUE(same_bits(b.z0w, a.z0w));
    if (!substance) return;
    EXPECT_EQ(b.substance, a.substance);
    EXPECT_TRUE(same_bits(b.substance_value, a.substance_value));
    EXPECT_TRUE(same_bits(b.settling, a.settling));
    EXPECT_TRUE(same_bits(b.deposition, a.deposition));
    // Sources and their types are stored per cell, (ni - 1) x (nj - 1) x (nk - 1).
    EXPECT_EQ(diff3(a.source, b.source, a.ni - 1, a.nj - 1, a.nk - 1), 0);
    EXPECT_EQ(diff3(a.source_type, b.source_type, a.ni - 1, a.nj - 1, a.nk - 1), 0);
}

// Covers both closures. The E-epsilon closure adds four turbulence records, so the record count
// and the fields compared both depend on eeps.
TEST(ResultFiles, FlowRunRoundTripIsBitExact) {
    TempDir dir;
    for (bool eeps : {false, true}) {
        ModelState a = filled_state();
        a.run.flow = true;
        a.run.eeps = eeps;
        a.run.time = 1234.5f;
        a.run.time_limit = 3600.0f;
        a.run.files.wind_out = dir.file("run.zwu");
        a.run.files.turbulence_out = dir.file("run.zwt");
        ResultSet set;
        // Builds the file contents in memory as (path, bytes) pairs and writes nothing yet; a flow
        // run yields the wind file first and the turbulence file second.
        write_result_files(a, set);
        ASSERT_EQ(set.size(), 2u);
        EXPECT_EQ(set[0].first, a.run.files.wind_out);
        EXPECT_EQ(set[1].first, a.run.files.turbulence_out);
        // Only here do the bytes reach the disk, for the whole set together.
        write_files_atomic(set);
        // A wind file has 13 records: the header records, then time, u, v, w, pressure, divergence
        // criterion, inflow profile and reference speed.
        EXPECT_EQ(count_records(a.run.files.wind_out), 13);
        // The mixing-length file ends with K_m at record 10; E-epsilon adds E, epsilon, S^2 and
        // N^2 as records 11 to 14.
        EXPECT_EQ(count_records(a.run.files.turbulence_out), eeps ? 14 : 10);
        EXPECT_FALSE(file_exists(dir.file("run.zwk")));

        // A default state has no grid, so read_wind_file takes the sizes and grid lines from the
        // file; this is how a tool reads a result.
        ModelState b;  // no grid yet: takes the stored one
        b.run.files.wind_in = a.run.files.wind_out;
        b.run.files.turbulence_in = a.run.files.turbulence_out;
        float t = 0, tl = 0;
        // t and tl receive the stored model time and time limit, which the test compares with the
        // values written.
        read_wind_file(b, t, tl);
        EXPECT_EQ(t, 1234.5f);
        EXPECT_EQ(tl, 3600.0f);
        expect_same_header(a, b, false);
        // The stored extents are staggered: u lies on x faces (ni x (nj - 1) x (nk - 1)), v on y
        // faces, w on z faces, and p in cells.
        const int ni = a.ni, nj = a.nj, nk = a.nk;
        EXPECT_EQ(diff3(a.u, b.u, ni, nj - 1, nk - 1), 0);
        EXPECT_EQ(diff3(a.v, b.v, ni - 1, nj, nk - 1), 0);
        EXPECT_EQ(diff3(a.w, b.w, ni - 1, nj - 1, nk), 0);
        EXPECT_EQ(diff3(a.p, b.p, ni - 1, nj - 1, nk - 1), 0);
        EXPECT_TRUE(same_bits(b.div_criterion, a.div_criterion));
        EXPECT_EQ(diff1(a.u_in, b.u_in, nk - 1) + diff1(a.v_in, b.v_in, nk - 1), 0);
        EXPECT_TRUE(same_bits(b.ref_speed, a.ref_speed));

        // Starts with the opposite of the stored closure, so the check below proves that the
        // reader set the flag from the file.
        bool stored_eeps = !eeps;
        t = tl = 0;
        // The last argument true asks for what a flow run needs: every record up to K_m, and the
        // E-epsilon fields when the file holds them.
        read_turbulence_file(b, t, tl, stored_eeps, true);
        EXPECT_EQ(stored_eeps, eeps);
        EXPECT_EQ(t, 1234.5f);
        EXPECT_EQ(tl, 3600.0f);
        // The v-face values cover only the inner faces, (ni - 1) x (nj - 2); the u faces cover (ni
        // - 2) x (nj - 1).
        EXPECT_EQ(diff2(a.fm_vface, b.fm_vface, ni - 1, nj - 2), 0);
        EXPECT_EQ(diff2(a.fm_uface, b.fm_uface, ni - 2, nj - 1), 0);
        EXPECT_EQ(diff2(a.fm_ground, b.fm_ground, ni - 1, nj - 1), 0);
        EXPECT_EQ(diff2(a.fh_ground, b.fh_ground, ni - 1, nj - 1), 0);
        EXPECT_EQ(diff2(a.ustar_ground, b.ustar_ground, ni - 1, nj - 1), 0);
        EXPECT_TRUE(same_bits(b.n2_run, a.n2_run));
        EXPECT_EQ(diff3(a.kh, b.kh, ni - 1, nj - 1, nk - 1), 0);
        EXPECT_EQ(diff3(a.km, b.km, ni - 1, nj - 1, nk - 1), 0);
        // E, epsilon, S^2 and N^2 are only in the file under the E-epsilon closure, so they are
        // compared only then.
        if (eeps) {
            EXPECT_EQ(diff3(a.e, b.e, ni - 1, nj - 1, nk - 1), 0);
            EXPECT_EQ(diff3(a.eps, b.eps, ni - 1, nj - 1, nk - 1), 0);
            EXPECT_EQ(diff3(a.s2, b.s2, ni - 1, nj - 1, nk - 1), 0);
            EXPECT_EQ(diff3(a.n2, b.n2, ni - 1, nj - 1, nk - 1), 0);
        }
    }
}

// A dispersion run writes only the concentration result, carrying the substance block and the
// source fields in its header.
TEST(ResultFiles, DispersionRunRoundTripKeepsSubstanceAndSources) {
    TempDir dir;
    ModelState a = filled_state();
    a.run.flow = false;
    a.run.time = 600.0f;
    a.run.time_limit = 900.0f;
    a.run.files.concentration_out = dir.file("disp.zwk");
    ResultSet set;
    write_result_files(a, set);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].first, a.run.files.concentration_out);
    write_files_atomic(set);
    // 11 records: the header records with the substance block, sources, source types, times and
    // scalars, the concentration field and the deposition.
    EXPECT_EQ(count_records(a.run.files.concentration_out), 11);
    EXPECT_FALSE(file_exists(dir.file("disp.zwu")));

    // Because of Filler's fixed seed, b starts bit-equal to a, so the grid checks would pass
    // without reading; clearing the concentration, sources and deposition and changing the
    // substance makes the checks below prove that the file was read.
    ModelState b = filled_state();  // same grid, other values
    b.substance = "SO2";
    b.source.fill(0.0f);
    b.c.fill(0.0f);
    b.dep.fill(0.0f);
    b.c_max = 0;
    b.max_source_layer = 0;
    // Only the concentration input is set, since this reader opens no other file.
    b.run.files.concentration_in = a.run.files.concentration_out;
    float t = 0, tl = 0;
    read_concentration_file(b, t, tl);
    EXPECT_EQ(t, 600.0f);
    EXPECT_EQ(tl, 900.0f);
    expect_same_header(a, b, true);
    EXPECT_TRUE(same_bits(b.c_max, a.c_max));
    // Read back from record 9 (item 4), after it was set to 0 above.
    EXPECT_EQ(b.max_source_layer, 3);
    EXPECT_EQ(diff3(a.c, b.c, a.ni - 1, a.nj - 1, a.nk - 1), 0);
    EXPECT_EQ(diff2(a.dep, b.dep, a.ni - 1, a.nj - 1), 0);
}

// Copies the first n records of a file into another file.
void keep_records(const std::string& from, const std::string& to, int n) {
    // The file must hold at least n whole records, because each step reads the length word at pos.
    const std::string data = read_file(from);
    size_t pos = 0;
    // Each record is framed as a 4-byte length, the payload, then the length again: 8 + len bytes
    // in all.
    for (int r = 0; r < n; ++r) {
        uint32_t len = 0;
        std::memcpy(&len, data.data() + pos, 4);  // little-endian host
        pos += 8 + len;
    }
    // Writes the first n records of the file, byte for byte, so the cut file ends on a record
    // boundary.
    write_file_atomic(to, data.substr(0, pos));
}

// A dispersion run (flow false) needs the turbulence file only up to K_h at record 9, so a file
// cut right after it is enough; a flow run reading the same file fails.
TEST(ResultFiles, DispersionRunReadsTurbulenceOnlyUpToKh) {
    TempDir dir;
    for (bool eeps : {false, true}) {
        ModelState a = filled_state();
        write_turbulence_file(a, dir.file("full.zwt"), 10.0f, 20.0f, eeps);
        // Keeps records 1..9 and drops K_m and everything after it.
        keep_records(dir.file("full.zwt"), dir.file("cut.zwt"), 9);

        ModelState b = filled_state();
        // A marker value: K_m keeps it only if the dispersion read never touches record 10.
        b.km.fill(7.0f);
        b.run.files.turbulence_in = dir.file("cut.zwt");
        float t = 0, tl = 0;
        bool stored = !eeps;
        // ASSERT stops this iteration, because the checks that follow would be meaningless after a
        // throw.
        ASSERT_NO_THROW(read_turbulence_file(b, t, tl, stored, false));
        EXPECT_EQ(stored, eeps);
        EXPECT_EQ(diff3(a.kh, b.kh, a.ni - 1, a.nj - 1, a.nk - 1), 0);
        EXPECT_EQ(b.km(2, 2, 2), 7.0f);  // K_m is not read
        // A flow run needs K_m: the cut file is too short for it.
        EXPECT_THROW(read_turbulence_file(b, t, tl, stored, true), FileError);
    }
    // A flow run with an E-epsilon file cut after K_m lacks E, epsilon, S^2, N^2.
    ModelState a = filled_state();
    write_turbulence_file(a, dir.file("full.zwt"), 10.0f, 20.0f, true);
    // Keeps records 1 to 12, so S^2 and N^2 (records 13 and 14) are missing, and a flow run with
    // the E-epsilon closure must refuse the file.
    keep_records(dir.file("full.zwt"), dir.file("cut.zwt"), 12);
    ModelState b = filled_state();
    b.run.files.turbulence_in = dir.file("cut.zwt");
    float t = 0, tl = 0;
    bool stored = false;
    // stored starts as false, while the file says E-epsilon, so the reader has to switch to the
    // longer record list before it finds the records missing.
    EXPECT_THROW(read_turbulence_file(b, t, tl, stored, true), FileError);
}

// Even the smallest grid must come back: fields on 4 x 4 x 3 grid lines, with u stored as 4 x 3 x
// 2 values.
TEST(ResultFiles, SmallestGridReadsBack) {
    // One configuration cell per axis: 4 x 4 x 3 grid lines. A reader without
    // a grid yet (a tool) takes the stored one.
    TempDir dir;
    ModelState a = test::make_uniform_box(1, 1, 1, 5.0f);
    a.u.fill(1.5f);
    write_wind_file(a, dir.file("one.zwu"), 3.0f, 4.0f);
    ModelState b;
    b.run.files.wind_in = dir.file("one.zwu");
    float t = 0, tl = 0;
    ASSERT_NO_THROW(read_wind_file(b, t, tl));
    EXPECT_EQ(b.ni, 4);
    EXPECT_EQ(b.nj, 4);
    EXPECT_EQ(b.nk, 3);
    // (4, 3, 2) is the last u value (ni x (nj - 1) x (nk - 1) = 4 x 3 x 2), so its value shows the
    // whole record arrived.
    EXPECT_EQ(b.u(4, 3, 2), 1.5f);
    EXPECT_EQ(tl, 4.0f);
}

// Each case points the same state b at another input file and expects FileError.
TEST(ResultFiles, MissingShortAndForeignFilesAreErrors) {
    TempDir dir;
    ModelState a = filled_state();
    write_wind_file(a, dir.file("w.zwu"), 1.0f, 2.0f);
    float t = 0, tl = 0;

    ModelState b = filled_state();
    b.run.files.wind_in = dir.file("none.zwu");
    EXPECT_THROW(read_wind_file(b, t, tl), FileError);

    // Last record missing.
    keep_records(dir.file("w.zwu"), dir.file("short.zwu"), 12);
    // The copy keeps 12 of the 13 records and drops the reference wind speed at the end.
    b.run.files.wind_in = dir.file("short.zwu");
    EXPECT_THROW(read_wind_file(b, t, tl), FileError);

    // A record shorter than the grid needs: the u record of a smaller grid.
    {
        RecordWriter w(dir.file("bad.zwu"));
        // Writes the header records of a, without the substance block, so that the grid checks
        // pass and reading reaches the records that follow.
        write_binary_header(w, a, false);
        w.begin_record();
        w.put_real(1.0f);
        w.put_real(2.0f);
        w.end_record();
        w.begin_record();
        // The record stands where u belongs and holds one value instead of 6 x 5 x 4 = 120, so the
        // reader must refuse it by its length before using it.
        w.put_real(0.0f);  // u: one value only
        w.end_record();
        w.commit();
        b.run.files.wind_in = dir.file("bad.zwu");
        EXPECT_THROW(read_wind_file(b, t, tl), FileError);
    }

    // A file of another grid size cannot go into arrays of this run.
    ModelState other;
    // One more grid line in x than filled_state (8 instead of 7), so the header is sound but does
    // not fit b's arrays.
    other.ni = 8;
    other.nj = 6;
    other.nk = 5;
    other.allocate();
    write_wind_file(other, dir.file("other.zwu"), 1.0f, 2.0f);
    b.run.files.wind_in = dir.file("other.zwu");
    try {
        read_wind_file(b, t, tl);
        FAIL() << "no error for a grid of another size";
    } catch (const FileError& e) {
        // The message has to name the file, here other.zwu, so a user can see which input is at
        // fault.
        EXPECT_NE(std::string(e.what()).find("other.zwu"), std::string::npos) << e.what();
    }
}

// Damaged copies of the three files, one value each, read back by a run of
// the same configuration: 3 x 2 x 2 cells (6 x 5 x 4 grid lines), a
// building of level 2 in configuration cell (2, 1), so model column (3, 2)
// has roof index 4 and all others 2.
TEST(ResultFiles, DamagedRecordsAreRefusedNamingRecordAndPlace) {
    // The expected messages contain exact records, items and places, so they are tied to this
    // configuration's 6 x 5 x 4 grid lines.
    TempDir dir;
    // A lambda rather than one state, so that each case reads into a freshly built configuration.
    auto configuration = [] { return test::make_box({4, 5, 6}, {3, 3}, {2, 3}, {0, 2, 0, 0, 0, 0}); };
    ModelState a = configuration();
    a.u.fill(1.0f);
    a.kh.fill(0.5f);
    a.c.fill(1e-9f);
    a.substance = "NO2";
    a.max_source_layer = 2;
    write_wind_file(a, dir.file("w.zwu"), 10.0f, 20.0f);
    write_turbulence_file(a, dir.file("t.zwt"), 10.0f, 20.0f, true);
    write_concentration_file(a, dir.file("c.zwk"), 10.0f, 20.0f);
    // The expected roof-index messages (a range of 2 to 4, and 4 at column (3, 2)) depend on this
    // building.
    ASSERT_EQ(a.level(3, 2), 4);

    // The kind indexes the source[] and damaged[] name tables below, so the order Wind,
    // Turbulence, Concentration must match them.
    enum Kind { Wind, Turbulence, Concentration };
    struct Case {
        Kind kind;
        // Both counts are 1-based, as patch_record counts: the item counts 4-byte values from the
        // start of the record.
        int record, item;
        bool integer;
        // A double can hold each value used here, integer or float, without loss; it is cast to
        // int32 or float when patched.
        double value;
        std::string message;  // after "<file>, record "
    };
    // NaN and infinities are patched as their float bit patterns; the messages show them as NaN,
    // Infinity and -Infinity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The smallest float above kMaxModelTime, so the upper end of the time range is tested right
    // at its edge.
    const float above_time = std::nextafter(kMaxModelTime, inf);
    // Items are turned into places using these sizes. Record 4 holds one roof index per column, 5
    // x 4 with i fastest, so item 8 is column (3, 2), because 8 = 5 + 3.
    const int ni = 6, nj = 5;
    // More places traced: in record 3, item ni + 3 = 9 is y(3); in u (6 x 4 x 3), item 9 is (3, 2,
    // 1); in record 8 the blocks are 15 v faces, 16 u faces, then 20 each of f_m, f_h and u*, so
    // item 92 is N^2; in the concentration (5 x 4 x 3), item 27 = 20 + 7 is (2, 2, 2).
    const std::vector<Case> cases = {
        {Wind, 2, 4, false, nan, "2: expected a grid rotation from -720 to 720 degrees, found NaN"},
        {Wind, 2, 4, false, 3.4e38, "2: expected a grid rotation from -720 to 720 degrees, found 3.4e+38"},
        {Turbulence, 2, 4, false, 720.5, "2: expected a grid rotation from -720 to 720 degrees, found 720.5"},
        {Concentration, 2, 4, false, -1e6, "2: expected a grid rotation from -720 to 720 degrees, found -1e+06"},
        {Wind, 3, 3, false, nan, "3: expected grid lines from -1e+06 to 1e+06 m, found x(3) = NaN"},
        {Wind, 3, ni + 3, false, 7e18, "3: expected grid lines from -1e+06 to 1e+06 m, found y(3) = 7e+18"},
        {Turbulence, 3, ni, false, 1e30, "3: expected grid lines from -3e+06 to 3e+06 m, found x(6) = 1e+30"},
        {Wind, 3, 3, false, a.x(2), "3: expected increasing grid lines, found x(3) = 4 after 4"},
        {Wind, 3, ni + 2, false, a.y(2) + 0.5, "3: expected the grid lines of the configuration, found y(2) = 3.5"},
        {Wind, 3, ni + nj + 2, false, -1.0, "3: expected increasing grid lines, found z(2) = -1 after 0"},
        {Wind, 4, 8, true, 91, "4, column (3, 2): expected a roof index from 2 to 4, found 91"},
        {Wind, 4, 8, true, INT32_MIN, "4, column (3, 2): expected a roof index from 2 to 4, found -2147483648"},
        {Wind, 4, 1, true, 3, "4, column (1, 1): expected the roof index of the configuration (2), found 3"},
        {Wind, 4, 8, true, 2, "4, column (3, 2): expected the roof index of the configuration (4), found 2"},
        {Wind, 5, 2, false, -0.5, "5: expected finite ground roughness lengths of 0 m or more, found -0.5 at (2, 1)"},
        {Turbulence, 5, 3, false, inf, "5: expected finite ground roughness lengths of 0 m or more, found Infinity at (3, 1)"},
        {Wind, 5, (ni - 1) * (nj - 1) + 1, false, nan, "5: expected a finite wall roughness length of 0 m or more, found NaN"},
        {Wind, 6, 1, false, inf, "6: expected a model time from 0 to 1e+07 s, found Infinity"},
        {Wind, 6, 1, false, 3.4e38, "6: expected a model time from 0 to 1e+07 s, found 3.4e+38"},
        {Wind, 6, 1, false, -1.0, "6: expected a model time from 0 to 1e+07 s, found -1"},
        {Wind, 6, 2, false, nan, "6: expected a time limit from 0 to 1e+07 s, found NaN"},
        {Wind, 6, 2, false, above_time, "6: expected a time limit from 0 to 1e+07 s, found 10000001"},
        {Wind, 7, 9, false, nan, "7: expected values of u from -1000 to 1000 m/s, found NaN at (3, 2, 1)"},
        {Wind, 7, 9, false, 1001.0, "7: expected values of u from -1000 to 1000 m/s, found 1001 at (3, 2, 1)"},
        {Wind, 8, 1, false, -inf, "8: expected values of v from -1000 to 1000 m/s, found -Infinity at (1, 1, 1)"},
        {Wind, 8, 1, false, -1001.0, "8: expected values of v from -1000 to 1000 m/s, found -1001 at (1, 1, 1)"},
        {Wind, 9, 1, false, nan, "9: expected values of w from -1000 to 1000 m/s, found NaN"},
        {Wind, 9, 7, false, 1e10, "9: expected values of w from -1000 to 1000 m/s, found 1e+10 at (2, 2, 1)"},
        {Wind, 10, 1, false, nan, "10: expected finite values of the pressure"},
        {Wind, 11, 1, false, nan, "11: expected a finite divergence criterion"},
        {Wind, 12, 4, false, nan, "12: expected values of the inflow profile v_in from -1000 to 1000 m/s, found NaN at 1"},
        {Wind, 12, 1, false, 2000.0, "12: expected values of the inflow profile u_in from -1000 to 1000 m/s, found 2000 at 1"},
        {Wind, 13, 1, false, nan, "13: expected a reference wind speed from -1000 to 1000 m/s, found NaN"},
        {Wind, 13, 1, false, 5000.0, "13: expected a reference wind speed from -1000 to 1000 m/s, found 5000"},
        {Turbulence, 7, 1, false, nan, "7: expected a model time from 0 to 1e+07 s, found NaN"},
        {Turbulence, 7, 1, false, above_time, "7: expected a model time from 0 to 1e+07 s, found 10000001"},
        {Turbulence, 7, 2, false, -1.0, "7: expected a time limit from 0 to 1e+07 s, found -1"},
        {Turbulence, 7, 2, false, 3.4e38, "7: expected a time limit from 0 to 1e+07 s, found 3.4e+38"},
        {Turbulence, 8, 1, false, nan, "8: expected values of f_m of the v faces from 0 to 10000, found NaN at (1, 1)"},
        {Turbulence, 8, (ni - 1) * (nj - 2) + 1, false, -1.0, "8: expected values of f_m of the u faces from 0 to 10000"},
        {Turbulence, 8, (ni - 1) * (nj - 2) + (ni - 2) * (nj - 1) + 2, false, 1e5,
         "8: expected values of f_m of the ground from 0 to 10000, found 1e+05 at (2, 1)"},
        {Turbulence, 8, (ni - 1) * (nj - 2) + (ni - 2) * (nj - 1) + (ni - 1) * (nj - 1) + 1, false, -0.5,
         "8: expected values of f_h of the ground from 0 to 10000, found -0.5 at (1, 1)"},
        {Turbulence, 8, (ni - 1) * (nj - 2) + (ni - 2) * (nj - 1) + 2 * (ni - 1) * (nj - 1) + 1, false, 1e4,
         "8: expected values of u* of the ground from 0 to 1000 m/s, found 10000 at (1, 1)"},
        {Turbulence, 8, (ni - 1) * (nj - 2) + (ni - 2) * (nj - 1) + 3 * (ni - 1) * (nj - 1) + 1, false, 2.0,
         "8: expected a buoyancy frequency N^2 from -1 to 1 1/s^2, found 2"},
        {Turbulence, 9, 1, false, inf, "9: expected values of K_h from 0 to 1e+05 m^2/s, found Infinity at (1, 1, 1)"},
        {Turbulence, 9, 2, false, -2.05e11, "9: expected values of K_h from 0 to 1e+05 m^2/s, found -2.05e+11 at (2, 1, 1)"},
        {Turbulence, 10, 1, false, nan, "10: expected values of K_m from 0 to 1e+05 m^2/s, found NaN"},
        {Turbulence, 10, 1, false, 2e5, "10: expected values of K_m from 0 to 1e+05 m^2/s, found 2e+05"},
        {Turbulence, 11, 1, false, nan, "11: expected values of E from 0 to 1e+06 m^2/s^2, found NaN"},
        {Turbulence, 11, 1, false, -1.0, "11: expected values of E from 0 to 1e+06 m^2/s^2, found -1"},
        {Turbulence, 12, 1, false, 1e9, "12: expected values of epsilon from 0 to 1e+08 m^2/s^3, found 1e+09"},
        {Turbulence, 13, 1, false, -1.0, "13: expected values of S^2 from 0 to 1e+08 1/s^2, found -1"},
        {Turbulence, 14, 1, false, nan, "14: expected values of N^2 from -1 to 1 1/s^2, found NaN"},
        {Turbulence, 14, 1, false, -1.5, "14: expected values of N^2 from -1 to 1 1/s^2, found -1.5"},
        {Concentration, 4, 8, true, -5, "4, column (3, 2): expected a roof index from 2 to 4"},
        {Concentration, 6, 7, false, nan, "6: expected a settling velocity from 0 to 10 m/s, found NaN"},
        {Concentration, 6, 7, false, 3.4e38, "6: expected a settling velocity from 0 to 10 m/s, found 3.4e+38"},
        {Concentration, 6, 7, false, -1.0, "6: expected a settling velocity from 0 to 10 m/s, found -1"},
        {Concentration, 6, 7, false, 11.0, "6: expected a settling velocity from 0 to 10 m/s, found 11"},
        {Concentration, 6, 7, false, 1e6, "6: expected a settling velocity from 0 to 10 m/s, found 1e+06"},
        {Concentration, 6, 8, false, 10.5, "6: expected a deposition velocity from 0 to 10 m/s, found 10.5"},
        {Concentration, 6, 6, false, inf, "6: expected a finite substance value, found Infinity"},
        // Substance names the level files could not carry as one word:
        // "NO\v2" and "NO 2" over the stored "NO2".
        {Concentration, 6, 1, true, 0x320B4F4E,
         "6: expected a substance name of one word without control characters, found 'NO\\x0b2'"},
        {Concentration, 6, 1, true, 0x32204F4E,
         "6: expected a substance name of one word without control characters, found 'NO 2'"},
        {Concentration, 7, 1, false, nan, "7: expected values of the source term from 0 to 1e+15 kg/kg per second, found NaN at (1, 1, 1)"},
        {Concentration, 7, 2, false, -1e-9, "7: expected values of the source term from 0 to 1e+15 kg/kg per second, found -1e-09 at (2, 1, 1)"},
        {Concentration, 7, 2, false, 3.4028234e38, "7: expected values of the source term from 0 to 1e+15 kg/kg per second, found 3.4028235e+38 at (2, 1, 1)"},
        {Concentration, 7, 2, false, 1.1e15, "7: expected values of the source term from 0 to 1e+15 kg/kg per second, found 1.1e+15 at (2, 1, 1)"},
        {Concentration, 8, 2, true, 7, "8, cell (2, 1, 1): expected a source type from 0 to 4, found 7"},
        {Concentration, 9, 1, false, nan, "9: expected a model time from 0 to 1e+07 s, found NaN"},
        {Concentration, 9, 1, false, 1e30, "9: expected a model time from 0 to 1e+07 s, found 1e+30"},
        {Concentration, 9, 1, false, -5.0, "9: expected a model time from 0 to 1e+07 s, found -5"},
        {Concentration, 9, 2, false, above_time, "9: expected a time limit from 0 to 1e+07 s, found 10000001"},
        {Concentration, 9, 2, false, -1.0, "9: expected a time limit from 0 to 1e+07 s, found -1"},
        {Concentration, 9, 3, false, nan, "9: expected a largest concentration from 0 to 1e+15 kg/kg, found NaN"},
        {Concentration, 9, 3, false, 1e33, "9: expected a largest concentration from 0 to 1e+15 kg/kg, found 1e+33"},
        {Concentration, 9, 3, false, -1e-9, "9: expected a largest concentration from 0 to 1e+15 kg/kg, found -1e-09"},
        {Concentration, 9, 4, true, 99, "9: expected a highest source layer from 0 to 3, found 99"},
        // Cells outside the computed ones (i = 2..4, j = 2..3, k = 2) are
        // never below zero; a computed cell is judged with the field.
        {Concentration, 10, 1, false, nan, "10: expected values of the concentration from 0 to 1e+15 kg/kg, found NaN at (1, 1, 1)"},
        {Concentration, 10, 1, false, -1000.0, "10: expected values of the concentration from 0 to 1e+15 kg/kg, found -1000 at (1, 1, 1)"},
        {Concentration, 10, 8, false, 1e33, "10: expected values of the concentration from 0 to 1e+15 kg/kg, found 1e+33 at (3, 2, 1)"},
        {Concentration, 10, 27, false, -1e33, "10: expected values of the concentration from -1e+15 to 1e+15 kg/kg, found -1e+33 at (2, 2, 2)"},
        {Concentration, 10, 27, false, -1e-9, "10: the concentration holds 0.3096E-07 kg of substance below zero, 15.4 % of the 0.2012E-06 kg above zero; a result holds at most 2 %"},
        {Concentration, 11, 1, false, inf, "11: expected finite values of the deposition of 0 kg or more, found Infinity at (1, 1)"},
        {Concentration, 11, 2, false, -1.0, "11: expected finite values of the deposition of 0 kg or more, found -1 at (2, 1)"},
        {Concentration, 11, 7, false, inf, "11: expected finite values of the deposition, found Infinity at (2, 2)"},
        {Concentration, 11, 7, false, -1.0, "11: the deposition holds 0.1000E+01 kg of substance below zero, and none above zero; a result holds at most 2 %"},
    };
    // Sound originals written once; each case damages a fresh copy under another name.
    const char* source[] = {"w.zwu", "t.zwt", "c.zwk"};
    const char* damaged[] = {"bad.zwu", "bad.zwt", "bad.zwk"};
    for (const Case& c : cases) {
        // Indexed by Kind, like source[].
        const std::string path = dir.file(damaged[c.kind]);
        // Copying again for each case ensures the file differs from the sound result in one value
        // only.
        write_file_atomic(path, read_file(dir.file(source[c.kind])));
        // Integer records (roof indices, source types, the layer count, substance bytes) get an
        // int32 pattern; all other records get a float.
        if (c.integer)
            test::patch_int(path, c.record, c.item, static_cast<int32_t>(c.value));
        else
            test::patch_real(path, c.record, c.item, static_cast<float>(c.value));
        // All three input paths are set, but only the reader of this case's kind runs, and it
        // opens only its own file.
        ModelState b = configuration();
        b.run.files.wind_in = dir.file("bad.zwu");
        b.run.files.turbulence_in = dir.file("bad.zwt");
        b.run.files.concentration_in = dir.file("bad.zwk");
        float t = 0, tl = 0;
        bool eeps = false;
        // An accepted file leads to ADD_FAILURE, which records the failure but moves on to the
        // next case.
        try {
            if (c.kind == Wind) read_wind_file(b, t, tl);
            if (c.kind == Turbulence) read_turbulence_file(b, t, tl, eeps, true);
            if (c.kind == Concentration) read_concentration_file(b, t, tl);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const FileError& e) {
            // A substring match: the message starts at the record, so cases may leave out the
            // tail, such as the place.
            const std::string expected = path + ", record " + c.message;
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what() << "\nwanted " << expected;
        }
        // Removes the damaged copy so that the next case of another kind cannot read it.
        std::remove(path.c_str());
    }

    // Model times and time limits at the ends of their range and at the time
    // of a stationary dispersion run are read as stored.
    for (const float time : {0.0f, 1.0e6f, kMaxModelTime}) {
        // The time is printed with any failure, since the same checks run for three times.
        SCOPED_TRACE(time);
        // The record holding model time and time limit in the wind, turbulence and concentration
        // files, indexed by kind.
        const int records[] = {6, 7, 9};
        for (int kind = Wind; kind <= Concentration; ++kind) {
            const std::string path = dir.file(damaged[kind]);
            write_file_atomic(path, read_file(dir.file(source[kind])));
            test::patch_real(path, records[kind], 1, time);
            test::patch_real(path, records[kind], 2, time);
            ModelState b = configuration();
            // All three paths point at the one damaged file; the kind decides which reader opens
            // it.
            b.run.files.wind_in = b.run.files.turbulence_in = b.run.files.concentration_in = path;
            // Starting at -1, which no stored time equals, the checks prove the values were read.
            float t = -1, tl = -1;
            bool eeps = false;
            if (kind == Wind) { ASSERT_NO_THROW(read_wind_file(b, t, tl)); }
            if (kind == Turbulence) { ASSERT_NO_THROW(read_turbulence_file(b, t, tl, eeps, true)); }
            if (kind == Concentration) { ASSERT_NO_THROW(read_concentration_file(b, t, tl)); }
            EXPECT_EQ(t, time);
            EXPECT_EQ(tl, time);
            std::remove(path.c_str());
        }
    }

    // A roughness length of -0 is read as 0, as the configuration reader
    // does: its logarithm would not be finite.
    {
        // Negative zero passes a "0 or more" comparison, so the test checks the sign bit that the
        // reader leaves.
        const std::string path = dir.file("bad.zwt");
        write_file_atomic(path, read_file(dir.file("t.zwt")));
        // Item 2 of record 5 is the ground roughness of column (2, 1).
        test::patch_real(path, 5, 2, -0.0f);
        // The item just after the 5 x 4 ground values is the wall roughness length.
        test::patch_real(path, 5, (ni - 1) * (nj - 1) + 1, -0.0f);
        ModelState b = configuration();
        b.run.files.turbulence_in = path;
        float t = 0, tl = 0;
        bool eeps = false;
        ASSERT_NO_THROW(read_turbulence_file(b, t, tl, eeps, true));
        EXPECT_EQ(b.z0(2, 1), 0.0f);
        // EXPECT_EQ above cannot tell -0 from +0; signbit shows the reader stored a positive zero.
        EXPECT_FALSE(std::signbit(b.z0(2, 1)));
        EXPECT_FALSE(std::signbit(b.z0w));
        std::remove(path.c_str());
    }

    // A reader without a configuration (a fresh state) still refuses roof
    // indices outside the range the model writes, and takes sound ones.
    const std::string path = dir.file("bad.zwu");
    // An undamaged copy first, so the fresh state can take its grid and roofs from the file.
    write_file_atomic(path, read_file(dir.file("w.zwu")));
    ModelState fresh;
    fresh.run.files.wind_in = path;
    float t = 0, tl = 0;
    // Without a configuration the stored roof index is taken as it stands: 4 at column (3, 2).
    ASSERT_NO_THROW(read_wind_file(fresh, t, tl));
    EXPECT_EQ(fresh.level(3, 2), 4);
    // 91 lies outside 2..nk, which even a reader with no configuration can check.
    test::patch_int(path, 4, 8, 91);
    // A new state, because fresh already holds a grid and so would compare against it.
    ModelState other;
    other.run.files.wind_in = path;
    EXPECT_THROW(read_wind_file(other, t, tl), FileError);
}

// Every record the model reads has the length its grid gives, as wslice32
// holds it: a record one value longer (its framing sound, +Infinity
// appended) is refused naming file and record, and so is a closure flag other
// than 0 and 1, which would otherwise be taken for the mixing-length closure.
// Grid of 6 x 5 x 4 lines: 60 cells; u 72, v 75, w 80 values.
// The configuration name (record 1) reaches the run log, messages and the
// results of the reading run: a control byte in it is refused by every
// reader, naming file, record and the text found, as the substance name
// is. Blanks within, DEL and every byte from 0x80 up (Latin-1 letters,
// 0xff among them) may be part of a configuration prefix, and so of a name
// the model writes: those read back as written, less the padding blanks.
TEST(ResultFiles, ConfigurationNamesWithControlBytesAreRefused) {
    // Same configuration as the damaged-record test, so the record numbers match.
    TempDir dir;
    auto configuration = [] { return test::make_box({4, 5, 6}, {3, 3}, {2, 3}, {0, 2, 0, 0, 0, 0}); };
    // Writes all three results with the given name in record 1; K_h and the substance are set so
    // the readers' other checks pass.
    auto write_all = [&dir, &configuration](const std::string& name) {
        ModelState a = configuration();
        a.config_name = name;
        a.kh.fill(0.5f);
        a.substance = "NO2";
        write_wind_file(a, dir.file("w.zwu"), 10.0f, 20.0f);
        // The mixing-length closure is enough here: a dispersion run reads only up to K_h.
        write_turbulence_file(a, dir.file("t.zwt"), 10.0f, 20.0f, false);
        write_concentration_file(a, dir.file("c.zwk"), 10.0f, 20.0f);
    };
    // Each reader as the model uses it: a follow-up flow run reads the wind
    // result, a dispersion run the turbulence result up to K_h, a follow-up
    // dispersion run the concentration result.
    auto read = [&dir](const char* file, ModelState& b) {
        b.run.files.wind_in = b.run.files.turbulence_in = b.run.files.concentration_in = dir.file(file);
        float t = 0, tl = 0;
        bool eeps = false;
        const std::string f = file;
        if (f == "w.zwu") read_wind_file(b, t, tl);
        // Reads as a dispersion run does, with flow false, stopping after K_h.
        if (f == "t.zwt") read_turbulence_file(b, t, tl, eeps, false);
        if (f == "c.zwk") read_concentration_file(b, t, tl);
    };
    // Each stored text is patched into the 80-byte record 1, padded with blanks or cut to 80
    // bytes.
    const struct {
        const char* what;
        // A name shorter than 80 bytes gets blanks after it from patch_text; the NUL-padding case
        // fills all 80 bytes itself.
        std::string stored;  // the 80 bytes of the record
        const char* shown;   // after "found "
    } refused[] = {
        {"ESC sequence", "EIN/\x1b[31mrot.inp", "'EIN/\\x1b[31mrot.inp' (control byte 0x1b at character 5)"},
        {"BEL", "EIN/klang\a.inp", "'EIN/klang\\x07.inp' (control byte 0x07 at character 10)"},
        {"NUL in the middle", std::string("EIN/ha\0lb.inp", 13), "'EIN/ha\\x00lb.inp' (control byte 0x00 at character 7)"},
        {"NUL padding", std::string("EIN/voll.inp") + std::string(68, '\0'),
         "'EIN/voll.inp\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
         "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00...' (control byte 0x00 at character 13)"},
        {"NUL after the padding blanks", std::string("EIN/spaet.inp") + std::string(66, ' ') + '\0',
         "(control byte 0x00 at character 80)"},
        {"tab", "EIN/a\tb.inp", "'EIN/a\\x09b.inp' (control byte 0x09 at character 6)"},
        {"line feed", "EIN/a.inp\nFalsche Zeile", "(control byte 0x0a at character 10)"},
    };
    // Written once; after each case the sound bytes are put back at the end of the inner loop.
    write_all("EIN/beispiel.inp");
    for (const auto& c : refused) {
        for (const char* file : {"w.zwu", "t.zwt", "c.zwk"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + file);
            const std::string path = dir.file(file);
            const std::string sound = read_file(path);
            // Replaces only the first 80 bytes of record 1, which leaves its framing unchanged.
            test::patch_text(path, 1, c.stored, 80);
            ModelState b = configuration();
            try {
                read(file, b);
                ADD_FAILURE() << "accepted";
            } catch (const FileError& e) {
                const std::string expected =
                    path + ", record 1: expected a configuration name without control characters, found ";
                const std::string what = e.what();
                // rfind with position 0 matches only at the start, so the message must begin with
                // the file, record and rule.
                EXPECT_EQ(what.rfind(expected, 0), 0u) << what;
                EXPECT_NE(what.find(c.shown), std::string::npos) << what << "\nwanted " << c.shown;
            }
            // Puts the sound file back so that the next case damages only its own byte.
            write_file_atomic(path, sound);
        }
    }

    // Every byte a configuration prefix can carry, in names of at most 80
    // bytes, and the name padded as the writer pads it.
    std::vector<std::string> written;
    // first takes the values 0x20, 0x68, 0xb0 and 0xf8; each name takes up to 72 consecutive bytes
    // from first, so the names have 80, 80, 80 and 16 bytes (0xf8..0xff is only 8 bytes). Together
    // they cover every byte from 0x20 to 0xff, DEL among them.
    for (int first = 0x20; first <= 0xff; first += 72) {
        std::string name = "EIN/";
        // A cast to char, so bytes from 0x80 up are stored as they are, whatever the sign of char.
        for (int c = first; c < first + 72 && c <= 0xff; ++c) name += static_cast<char>(c);
        written.push_back(name + ".inp");
    }
    // A blank inside the name and high bytes side by side; the blank must be kept when the padding
    // blanks are removed.
    written.push_back("EIN/Gr\xfc\xdf \xff.inp");
    written.push_back("EIN/\xff\xff\xff\xff\xff\xff\xff\xff.inp");
    for (const std::string& name : written) {
        // Record 1 holds 80 bytes, so a longer name would be cut and could not read back equal.
        ASSERT_LE(name.size(), 80u);
        write_all(name);
        for (const char* file : {"w.zwu", "t.zwt", "c.zwk"}) {
            SCOPED_TRACE(std::string(file) + ", name of " + std::to_string(name.size()) + " bytes");
            ModelState b = configuration();
            ASSERT_NO_THROW(read(file, b));
            // The name comes back without the padding blanks but with its own inner ones.
            EXPECT_EQ(b.config_name, name);
        }
    }
}

// Each record gets one value too many, with sound framing, so only a reader that knows each
// record's length can notice it.
TEST(ResultFiles, RecordsOfAnotherLengthAndUnknownClosureFlagsAreRefused) {
    TempDir dir;
    // The same 6 x 5 x 4 grid lines as above: 60 cells, hence 240-byte cell records.
    auto configuration = [] { return test::make_box({4, 5, 6}, {3, 3}, {2, 3}, {0, 2, 0, 0, 0, 0}); };
    ModelState a = configuration();
    a.kh.fill(0.5f);
    write_wind_file(a, dir.file("w.zwu"), 10.0f, 20.0f);
    write_turbulence_file(a, dir.file("t.zwt"), 10.0f, 20.0f, true);
    const float inf = std::numeric_limits<float>::infinity();

    // The sizes follow from the grid: u has 6 x 4 x 3 = 72 values, 288 bytes, and one more gives
    // 292; the surface-layer record has 15 + 16 + 3 x 20 + 1 = 92 values, 368 bytes.
    const struct {
        bool wind;
        int record;
        const char* message;  // after "<file>, record "
    } longer[] = {
        {true, 6, "6: expected the model time and the time limit (8 bytes), found 12 bytes"},
        {true, 7, "7: expected the u component (288 bytes), found 292 bytes"},
        {true, 8, "8: expected the v component (300 bytes), found 304 bytes"},
        {true, 9, "9: expected the w component (320 bytes), found 324 bytes"},
        {true, 10, "10: expected the pressure (240 bytes), found 244 bytes"},
        {true, 11, "11: expected the divergence criterion (4 bytes), found 8 bytes"},
        {true, 12, "12: expected the inflow profile (24 bytes), found 28 bytes"},
        {true, 13, "13: expected the reference wind speed (4 bytes), found 8 bytes"},
        {false, 6, "6: expected the closure flag (4 bytes), found 8 bytes"},
        {false, 7, "7: expected the model time and the time limit (8 bytes), found 12 bytes"},
        // f_m of 5 x 3 v faces and 4 x 4 u faces, f_m, f_h, u* of 5 x 4 columns, N^2.
        {false, 8, "8: expected the surface-layer values (368 bytes), found 372 bytes"},
        {false, 9, "9: expected K_h (240 bytes), found 244 bytes"},
        {false, 10, "10: expected K_m (240 bytes), found 244 bytes"},
        {false, 11, "11: expected E (240 bytes), found 244 bytes"},
        {false, 12, "12: expected epsilon (240 bytes), found 244 bytes"},
        {false, 13, "13: expected S^2 (240 bytes), found 244 bytes"},
        {false, 14, "14: expected N^2 (240 bytes), found 244 bytes"},
    };
    // A fresh copy for each case, so only the one record is longer.
    for (const auto& c : longer) {
        SCOPED_TRACE(c.message);
        const std::string path = dir.file(c.wind ? "long.zwu" : "long.zwt");
        write_file_atomic(path, read_file(dir.file(c.wind ? "w.zwu" : "t.zwt")));
        // Appends +Infinity and updates both length words of the record, so its framing remains
        // sound.
        test::lengthen_record(path, c.record, &inf);
        ModelState b = configuration();
        // Both paths point at the copy; the flag c.wind chooses the reader.
        b.run.files.wind_in = b.run.files.turbulence_in = path;
        float t = 0, tl = 0;
        bool eeps = false;
        try {
            if (c.wind) read_wind_file(b, t, tl);
            else read_turbulence_file(b, t, tl, eeps, true);
            ADD_FAILURE() << "accepted";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path + ", record " + c.message), std::string::npos) << e.what();
        }
    }

    // Closure flags: 0 and 1 are read as the closures, every other is refused,
    // by a flow run and by a dispersion run alike.
    const struct {
        // sound tells whether the flag must be accepted, and eeps which closure the reader must
        // then report.
        int32_t flag;
        bool sound, eeps;
    } flags[] = {{0, true, false}, {1, true, true}, {7, false, false}, {-1, false, false}, {2, false, false},
                 {INT32_MIN, false, false}};
    // Each flag is read both as a flow run and as a dispersion run, because the dispersion run
    // stops after K_h but still reads the flag in record 6.
    for (const auto& c : flags)
        for (bool flow : {true, false}) {
            SCOPED_TRACE(std::to_string(c.flag) + (flow ? " flow run" : " dispersion run"));
            const std::string path = dir.file("flag.zwt");
            // A fresh file per case, written with the closure the flag should report, so that the
            // records after it match when the flag is sound.
            ModelState written = configuration();
            written.kh.fill(0.5f);
            write_turbulence_file(written, path, 10.0f, 20.0f, c.eeps);
            // Record 6 holds the closure flag alone, as item 1.
            test::patch_int(path, 6, 1, c.flag);
            ModelState b = configuration();
            b.run.files.turbulence_in = path;
            float t = 0, tl = 0;
            // The opposite of the expected closure, so the check proves that the reader set it.
            bool eeps = !c.eeps;
            // For flags 0 and 1 the file must be read and eeps must follow the flag; the error
            // branch below is then skipped.
            if (c.sound) {
                ASSERT_NO_THROW(read_turbulence_file(b, t, tl, eeps, flow));
                EXPECT_EQ(eeps, c.eeps);
                continue;
            }
            try {
                read_turbulence_file(b, t, tl, eeps, flow);
                ADD_FAILURE() << "accepted";
            } catch (const FileError& e) {
                // std::to_string gives -2147483648 for INT32_MIN, the same text the message must
                // contain.
                EXPECT_NE(std::string(e.what()).find(
                              path + ", record 6: expected a closure flag of 0 (mixing-length closure) or 1 "
                                     "(E-epsilon closure), found " + std::to_string(c.flag)),
                          std::string::npos)
                    << e.what();
            }
        }
}

// The source term's rule: within its bound and giving a finite emission,
// which cells wide enough can turn infinite even within the bound.
TEST(ResultFiles, SourceTermsAreHeldToTheirBoundAndAFiniteEmission) {
    // Each case calls sound_source_term with a term, a source type and one width for all three
    // axes.
    const struct {
        float s;
        int32_t type;
        float d;  // width of the cell each way, m
        bool sound;
    } cases[] = {
        {0.0f, 0, 1.0f, true},          {1.0e15f, 1, 1.0f, true},  {1.0e15f, 4, 1.0e4f, true},
        {1.1e15f, 1, 1.0f, false},      {-1.0e-9f, 1, 1.0f, false}, {std::nanf(""), 2, 1.0f, false},
        {1.0e15f, 1, 1.0e6f, false},    {1.0e15f, 3, 1.0e8f, false},
    };
    // The bound is inclusive: 1e15 is sound in a 1 m or 1e4 m cell, while 1.1e15, a negative term
    // and NaN are refused; 1e15 in cells of 1e6 m and 1e8 m is refused as well.
    for (const auto& c : cases)
        EXPECT_EQ(sound_source_term(c.s, c.type, c.d, c.d, c.d), c.sound) << c.s << " " << c.type << " " << c.d;

    // The header of a stored result holds every source term to it: a point
    // source at the bound in a cell of 2e6 x 2e6 x 1e6 m (grid lines within
    // their bounds) would restore an infinite emission.
    TempDir dir;
    // A single configuration cell of 2e6 x 2e6 x 1e6 m, so that a term within its bound still
    // fails sound_source_term.
    ModelState a = test::make_box({2.0e6f}, {2.0e6f}, {1.0e6f});
    // Four grid lines per axis, 2e6 m apart, so cell (2, 2, 2) spans -1e6 to 1e6 m in x and y.
    const float lines[] = {-3.0e6f, -1.0e6f, 1.0e6f, 3.0e6f};
    for (int n = 1; n <= 4; ++n) a.x(n) = a.y(n) = lines[n - 1];
    a.substance = "NO2";
    a.source(2, 2, 2) = 1.0e15f;
    a.source_type(2, 2, 2) = 1;
    a.max_source_layer = 2;
    const std::string path = dir.file("c.zwk");
    write_concentration_file(a, path, 10.0f, 20.0f);
    // A fresh state takes its grid from the file, so only the stored header can reject the term.
    ModelState b;
    b.run.files.concentration_in = path;
    float t = 0, tl = 0;
    try {
        read_concentration_file(b, t, tl);
        ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
        // An exact match: the message names the file, the record, the cell and the term.
        EXPECT_EQ(std::string(e.what()),
                  path + ", record 7, cell (2, 2, 2): expected a source term that gives a finite emission, found 1e+15");
    }
    // A term a thousand times smaller restores a finite emission.
    a.source(2, 2, 2) = 1.0e12f;
    write_concentration_file(a, path, 10.0f, 20.0f);
    ModelState c;
    c.run.files.concentration_in = path;
    EXPECT_NO_THROW(read_concentration_file(c, t, tl));
}

// The set is written as a whole: when one file cannot be created, no file of the set changes.
TEST(ResultFiles, FailedWriteLeavesEarlierFileUnchanged) {
    TempDir dir;
    ModelState a = filled_state();
    write_wind_file(a, dir.file("keep.zwu"), 1.0f, 2.0f);
    // The sound bytes from an earlier run, to compare with afterwards.
    const std::string before = read_file(dir.file("keep.zwu"));
    // The turbulence file cannot be created (its folder does not exist): the
    // wind file of the same set is not written either, and the earlier wind
    // file of its name keeps its bytes.
    a.run.flow = true;
    a.run.files.wind_out = dir.file("keep.zwu");
    // The folder missing does not exist, so creating this file fails while the wind file's path is
    // valid.
    a.run.files.turbulence_out = dir.file("missing/new.zwt");
    ResultSet set;
    // The set is built in memory; nothing is written yet.
    write_result_files(a, set);
    // Makes sure the new wind bytes differ from the old, so unchanged bytes after the failure
    // prove the wind file was not replaced.
    ASSERT_NE(set.at(0).second, before);
    // The turbulence file fails, and the whole write throws FileError.
    EXPECT_THROW(write_files_atomic(set), FileError);
    // The old wind file keeps every byte, although its new contents came first in the set.
    EXPECT_EQ(read_file(dir.file("keep.zwu")), before);
}

}  // namespace
}  // namespace zephlo
