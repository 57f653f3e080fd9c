/*
 * Writes and reads the binary result files of a run: the wind, turbulence and concentration
 * results. Every file begins with a common header: the configuration name, grid sizes and
 * rotation, grid lines, roof indices and roughness lengths, followed for concentration results by
 * the substance, source terms and source types. write_binary_header writes that header;
 * read_result_header reads it and checks every value, refusing with a FileError that names the
 * path and the record. read_binary_header then either gives a state without a grid the stored one,
 * or requires the stored grid to equal the configured one, and copies the header into the state.
 * Each record is opened through next_record_checked with the byte count the header's sizes
 * predict, so truncated or foreign files fail before their values are read.
 */
#include "model/result_files.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/limits.h"
#include "common/paths.h"
#include "common/text.h"
#include "model/routines.h"

namespace zephlo {

namespace {

// Width of the configuration name field in record 1; the writer pads to it, and record 1 must be
// exactly this many bytes.
constexpr int kNameLength = 80;
// Width of the substance name in record 6, which holds this text plus three 4-byte floats, hence
// the expected kSubstanceLength + 12 bytes.
constexpr int kSubstanceLength = 20;

// Sub-ranges of the grid arrays (1-based, i fastest, then j, then k).
void put_range(RecordWriter& f, const Int2& a, int imax, int jmax) {
    // Writes the first imax x jmax entries with i fastest; callers pass ni - 1 and nj - 1 for
    // column fields, so the record sizes the reader expects (4 bytes per value) follow from these
    // bounds.
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) f.put_int(a(i, j));
}

// Same order as the integer version, for real column fields such as z0 and the deposited mass.
void put_range(RecordWriter& f, const Real2& a, int imax, int jmax) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i) f.put_real(a(i, j));
}

// Three-dimensional order: k slowest, then j, then i, which every reader loop in this file
// repeats.
void put_range(RecordWriter& f, const Real3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) f.put_real(a(i, j, k));
}

// Integer cell fields such as the source types, in the same k, j, i order as the real ones.
void put_range(RecordWriter& f, const Int3& a, int imax, int jmax, int kmax) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i) f.put_int(a(i, j, k));
}

// ---- checks of what is read: every refusal names the file and the record ----

[[noreturn]] void bad_record(const RecordReader& f, const std::string& what) {
    // Uses the number of the record currently open, so the caller must have opened the record it
    // complains about.
    throw FileError(f.path() + ", record " + std::to_string(f.record_number()) + ": " + what);
}

// where: "column (i, j)" or "cell (i, j, k)".
[[noreturn]] void bad_record(const RecordReader& f, const std::string& where, const std::string& what) {
    // Same message as above with a place inserted between the record and the complaint.
    throw FileError(f.path() + ", record " + std::to_string(f.record_number()) + ", " + where + ": " + what);
}

// Place text of a column, e.g. cell(3, 7) gives "(3, 7)".
std::string cell(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }
// Place text of a cell, e.g. cell(2, 5, 1) gives "(2, 5, 1)".
std::string cell(int i, int j, int k) {
    return "(" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")";
}

// Ranges of the stored fields (common/limits.h).
constexpr StoredRange kSubstanceVelocityRange{0.0f, kMaxSubstanceVelocity, "m/s"};

// One value; `what` takes its article ("divergence criterion": "a finite divergence criterion").
float get_single(RecordReader& f, const char* what, const StoredRange& range = kAnyFinite) {
    // The place lambda returns an empty text, which refuse_stored treats as a single value and so
    // words with "a" rather than "values of".
    return check_stored(f, what, f.get_real(), range, [] { return std::string(); });
}

// Reads a column field in the writer's order, checking each value against the range and naming its
// column if refused.
void get_field(RecordReader& f, Real2& a, int imax, int jmax, const char* what, const StoredRange& range = kAnyFinite) {
    for (int j = 1; j <= jmax; ++j)
        for (int i = 1; i <= imax; ++i)
            a(i, j) = check_stored(f, what, f.get_real(), range, [&] { return cell(i, j); });
}

// Three-dimensional counterpart of the column reader above, naming the cell (i, j, k) of a refused
// value.
void get_field(RecordReader& f, Real3& a, int imax, int jmax, int kmax, const char* what,
               const StoredRange& range = kAnyFinite) {
    for (int k = 1; k <= kmax; ++k)
        for (int j = 1; j <= jmax; ++j)
            for (int i = 1; i <= imax; ++i)
                a(i, j, k) = check_stored(f, what, f.get_real(), range, [&] { return cell(i, j, k); });
}

// Grid lines of one axis (record 3): increasing by at least kMinGridSpacing
// and within the bounds of a configuration's lines, the boundary lines of x
// and y (1 and n) within those of the widened grid; z(2), the ground, may lie
// any distance above z(1), the bottom of the layer below it, or equal it. The
// rules are those of a configuration (grid_line_within, grid_lines_apart and,
// for the boundary cells of x and y, boundary_line_apart of common/limits.h),
// the spacing taken between the shortest decimals of the stored floats.
std::vector<float> get_grid_lines(RecordReader& f, int n, char axis) {
    // Reads n lines in order and checks each as soon as it is read, so the first bad line is the
    // one reported.
    std::vector<float> v(static_cast<size_t>(n));
    // With fewer than 4 lines there are no separate boundary cells, so all gaps fall under the
    // ordinary spacing rule.
    const bool widened = axis != 'z' && n >= 4;  // boundary lines 1 and n mirrored from 2, 3 and n-1, n-2
    // 1-based access to lines already read; only indices up to the current i are valid.
    auto at = [&v](int i) { return v[static_cast<size_t>(i - 1)]; };
    // Reports line i against its predecessor; the caller chooses which pair is named.
    auto too_close = [&f, axis](int i, float line, float before) {
        bad_record(f, "expected grid lines at least " + float_text(kMinGridSpacing) + " m apart, found " +
                          std::string(1, axis) + "(" + std::to_string(i) + ") = " + float_text(line) + " after " +
                          float_text(before));
    };
    // The loop reads exactly n values, matching the record size 4 * (ni + nj + nk) already checked
    // by the caller.
    for (int i = 1; i <= n; ++i) {
        const float line = f.get_real();
        v[static_cast<size_t>(i - 1)] = line;
        const std::string here = std::string(1, axis) + "(" + std::to_string(i) + ")";
        // The two boundary lines of x and y may reach out to kMaxWidenedGridLine; inner lines and
        // all z lines stay within kMaxGridLine.
        const float bound = axis != 'z' && (i == 1 || i == n) ? kMaxWidenedGridLine : kMaxGridLine;
        if (!grid_line_within(line, bound))
            bad_record(f, "expected grid lines from " + float_text(-bound) + " to " + float_text(bound) +
                              " m, found " + here + " = " + float_text(line));
        // The 0 for i = 1 is never compared, since every later check requires i > 1.
        const float before = i > 1 ? v[static_cast<size_t>(i - 2)] : 0.0f;
        // Only z(2), the ground, may coincide with the line below it.
        const bool may_equal = axis == 'z' && i == 2;
        // Written as a negated comparison, so a NaN line fails this check as well.
        if (i > 1 && !(line > before || (may_equal && line == before)))
            bad_record(f, "expected increasing grid lines, found " + here + " = " + float_text(line) + " after " +
                              float_text(before));
        // Gaps of the boundary cells (1 to 2 and n-1 to n in a widened axis) are skipped here and
        // checked by boundary_line_apart once the neighbouring inner line is known. With n = 4, i
        // = 2 is skipped; i = 3 checks the gap from 2 to 3 and calls boundary_line_apart(x3, x2,
        // x1); i = 4 calls boundary_line_apart(x2, x3, x4).
        if (i > 1 && !may_equal && !(widened && (i == 2 || i == n)) && !grid_lines_apart(before, line))
            too_close(i, line, before);
        // The boundary cells once their inner neighbours have passed.
        if (widened && i == 3 && !boundary_line_apart(line, before, at(1))) too_close(2, before, at(1));
        // At i = n the inner neighbour at(n - 2) was read earlier in this loop, so the last
        // boundary cell can now be judged.
        if (widened && i == n && !boundary_line_apart(at(n - 2), before, line)) too_close(i, line, before);
    }
    return v;
}

// With a configuration, the stored grid must be the one the run computes on.
void check_same_lines(const std::string& path, const std::vector<float>& stored, const Real1& own, char axis) {
    // The stored vector has the configured count, because read_binary_header compares the sizes
    // before calling this.
    for (size_t n = 0; n < stored.size(); ++n) {
        const int i = static_cast<int>(n) + 1;
        // Exact float comparison: a line that differs only by rounding is refused too.
        if (stored[n] != own(i))
            throw FileError(path + ", record 3: expected the grid lines of the configuration, found " +
                            std::string(1, axis) + "(" + std::to_string(i) + ") = " + float_text(stored[n]) +
                            " where the configuration has " + float_text(own(i)));
    }
}

// Removes trailing blanks only; an all-blank or empty field becomes the empty string, since npos
// leads to erase(0).
std::string trim_right(std::string text) {
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// A name record's text (the configuration name, the substance name): the
// field without the blanks the writer pads it with, refused with file,
// record and the text found where `sound` refuses it, before it reaches a
// log line, a message or a file of the reader. The quoted text is cut after
// 40 characters, so the first control byte is also named with its place.
// `expected` takes its article.
std::string get_name(RecordReader& f, int length, bool (*sound)(std::string_view), const char* expected) {
    // Trailing blanks are trimmed before `sound` judges the text, so padding never makes a name
    // unsound.
    std::string name = trim_right(f.get_text(length));
    if (sound(name)) return name;
    std::string found = quote_found(name);
    // Names only the first byte below 0x20; when `sound` refuses the text for another reason, the
    // message holds just the quoted text.
    for (size_t n = 0; n < name.size(); ++n) {
        const auto c = static_cast<unsigned char>(name[n]);
        if (c >= 0x20) continue;
        // Two hex digits from the high and low nibble: for byte 0x1b, c >> 4 is 1 and c & 15 is
        // 11, giving "0x1b".
        static const char* hex = "0123456789abcdef";
        found += std::string(" (control byte 0x") + hex[c >> 4] + hex[c & 15] + " at character " +
                 std::to_string(n + 1) + ")";
        break;
    }
    // bad_record never returns, so the function needs no return after it.
    bad_record(f, std::string("expected ") + expected + ", found " + found);
}

// About the bytes of a file of the header and the given number of 3-d and
// 2-d fields (at most a little more), so that its buffer is taken once.
size_t file_bytes(const ModelState& s, bool with_substance, size_t fields3, size_t fields2) {
    // Counts 4 bytes per value. Cells get the requested 3-d fields plus 2 for source and source
    // type; the plane gets the 2-d fields plus 2 for roof indices and z0, and 64 + 1024 bytes
    // cover the small records. Using ni x nj rather than the cell counts rounds up. For ni = nj =
    // 10, nk = 5 and 4 fields: 4 * (500 * 4 + 100 * 2 + 64) + 1024 = 10080.
    const size_t plane = static_cast<size_t>(s.ni) * static_cast<size_t>(s.nj);
    const size_t cells = plane * static_cast<size_t>(s.nk);
    return 4 * (cells * (fields3 + (with_substance ? 2 : 0)) + plane * (fields2 + 2) + 64) + 1024;
}

// One record holding a cell field over (ni-1) x (nj-1) x (nk-1) values, the size next_*_record
// expects as h.cells().
void put_cell_field(RecordWriter& f, const ModelState& s, const Real3& a) {
    f.begin_record();
    put_range(f, a, s.ni - 1, s.nj - 1, s.nk - 1);
    f.end_record();
}

}  // namespace

// Record order and sizes here must stay in step with read_result_header: 1 name, 2 sizes and
// rotation (16 bytes), 3 all grid lines, 4 roof indices, 5 roughness lengths plus the wall value.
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

    // Flow results end the header at record 5; concentration results add record 6 (substance), 7
    // (source terms) and 8 (source types).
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

// Chooses one of three wordings: a range equal to kAnyFinite asks only for finite values; a range
// whose high end is unbounded asks for "low or more"; any other range gives "from low to high". A
// single value (empty place) gets the article, a field gets "values of" and " at <place>". An
// empty unit string adds no unit.
void refuse_stored(const RecordReader& f, const char* what, float v, const StoredRange& range,
                   const std::string& where) {
    const bool single = where.empty();
    std::string expected;
    // Only the bounds are compared with kAnyFinite; its unit is not consulted.
    if (range.low == kAnyFinite.low && range.high == kAnyFinite.high) {
        expected = single ? std::string("a finite ") + what : std::string("finite values of ") + what;
    } else if (range.high == kAnyFinite.high) {
        expected = (single ? std::string("a finite ") + what : std::string("finite values of ") + what) + " of " +
                   float_text(range.low) + (*range.unit ? std::string(" ") + range.unit : std::string()) + " or more";
    } else {
        expected = (single ? std::string("a ") + what : std::string("values of ") + what) + " from " +
                   float_text(range.low) + " to " + float_text(range.high) +
                   (*range.unit ? std::string(" ") + range.unit : std::string());
    }
    bad_record(f, "expected " + expected + ", found " + float_text(v) + (single ? std::string() : " at " + where));
}

// Builds the message for a field whose mass below zero is too large a share of the mass above it,
// stating the share and the allowed bound.
std::string below_zero_text(const FieldJudgement& r, const char* field) {
    // Masses in exponent notation with blanks trimmed, followed by " kg".
    auto kg = [](double m) { return trim_blanks(fmt_e(m, 12, 4)) + " kg"; };
    // A percentage with three significant digits ("73.4 %", "2 %"); a share
    // just beyond the bound gets the digits that set it apart ("2.0004 %").
    auto percent = [](double share, int digits) {
        // Shortest general form with the given significant digits, e.g. 73.4 with 3 digits.
        char b[32];
        const auto end = std::to_chars(b, b + sizeof b, 100.0 * share, std::chars_format::general, digits).ptr;
        return std::string(b, end) + " %";
    };
    // The bound text also serves as the reference the share must differ from.
    const std::string bound = percent(kBelowZeroShare, 3);
    std::string t = std::string(field) + " holds " + kg(r.below) + " of substance below zero, ";
    // A share is stated only when some mass lies above zero; otherwise the message says there is
    // none. If the bound prints as "2 %", a share of 2.0004 % prints as "2 %" with 3 and 4 digits,
    // so the loop stops at 5 and prints "2.0004 %".
    if (r.above > 0.0) {
        int digits = 3;
        while (digits < 17 && percent(r.share(), digits) == bound) ++digits;
        t += percent(r.share(), digits) + " of the " + kg(r.above) + " above zero";
    } else {
        t += "and none above zero";
    }
    return t + "; a result holds at most " + bound;
}

// Both times lie in one 8-byte record and share kModelTimeRange.
void get_model_times(RecordReader& f, float& time, float& time_limit) {
    time = get_single(f, "model time", kModelTimeRange);
    time_limit = get_single(f, "time limit", kModelTimeRange);
}

// The record is not yet open, so the place is record_number() + 1. Three failures are told apart:
// the end of the file, an incomplete record (the reader's error is wrapped with this context), and
// a complete record whose remaining() size right after opening differs from `bytes`.
void next_record_checked(RecordReader& f, long long bytes, const char* what, const char* kind) {
    const std::string place = f.path() + ", record " + std::to_string(f.record_number() + 1);
    if (f.at_end())
        throw FileError(place + ": expected " + what + " (" + std::to_string(bytes) +
                        " bytes), found the end of the file; the file is truncated or not a " + kind + " file");
    try {
        f.next_record();
    } catch (const FileError& e) {
        throw FileError(place + ": expected " + what + ", found an incomplete record; the file is truncated or not a " +
                        kind + " file (" + e.what() + ")");
    }
    const long long found = static_cast<long long>(f.remaining());
    if (found != bytes)
        throw FileError(place + ": expected " + what + " (" + std::to_string(bytes) + " bytes), found " +
                        std::to_string(found) + " bytes; the file is not a " + kind + " file or is damaged");
}

// Sizes use long long so the product of three grid sizes cannot overflow int. u lies on x faces,
// giving ni x (nj-1) x (nk-1) values, and v and w are staggered likewise. For ni = nj = 10, nk =
// 5, record 7 is 4 * 10 * 9 * 4 = 1440 bytes. Record 12 holds u_in and v_in, hence 8 bytes per
// level.
void next_wind_record(RecordReader& f, const ResultHeader& h, int record) {
    constexpr const char* kind = "wind result";
    const long long ni = h.ni, nj = h.nj, nk = h.nk;
    switch (record) {
        case 6: return next_record_checked(f, 8, "the model time and the time limit", kind);
        case 7: return next_record_checked(f, 4 * ni * (nj - 1) * (nk - 1), "the u component", kind);
        case 8: return next_record_checked(f, 4 * (ni - 1) * nj * (nk - 1), "the v component", kind);
        case 9: return next_record_checked(f, 4 * (ni - 1) * (nj - 1) * nk, "the w component", kind);
        case 10: return next_record_checked(f, 4LL * static_cast<long long>(h.cells()), "the pressure", kind);
        case 11: return next_record_checked(f, 4, "the divergence criterion", kind);
        case 12: return next_record_checked(f, 8 * (nk - 1), "the inflow profile", kind);
        case 13: return next_record_checked(f, 4, "the reference wind speed", kind);
        default: throw FileError(f.path() + ": a wind result has no record " + std::to_string(record));
    }
}

// Record 8 holds the v-face and u-face f_m, three ground fields of (ni-1) x (nj-1) values and one
// N^2 value, matching turbulence_file_content.
void next_turbulence_record(RecordReader& f, const ResultHeader& h, int record) {
    constexpr const char* kind = "turbulence result";
    const long long ni = h.ni, nj = h.nj;
    const long long cells = 4LL * static_cast<long long>(h.cells());
    switch (record) {
        case 6: return next_record_checked(f, 4, "the closure flag", kind);
        case 7: return next_record_checked(f, 8, "the model time and the time limit", kind);
        case 8:
            return next_record_checked(
                f, 4 * ((ni - 1) * (nj - 2) + (ni - 2) * (nj - 1) + 3 * (ni - 1) * (nj - 1) + 1),
                "the surface-layer values", kind);
        case 9: return next_record_checked(f, cells, "K_h", kind);
        case 10: return next_record_checked(f, cells, "K_m", kind);
        case 11: return next_record_checked(f, cells, "E", kind);
        case 12: return next_record_checked(f, cells, "epsilon", kind);
        case 13: return next_record_checked(f, cells, "S^2", kind);
        case 14: return next_record_checked(f, cells, "N^2", kind);
        default: throw FileError(f.path() + ": a turbulence result has no record " + std::to_string(record));
    }
}

// Any value other than 0 or 1 is refused rather than read as a boolean.
bool read_closure_flag(RecordReader& f, const ResultHeader& h) {
    next_turbulence_record(f, h, 6);
    const int32_t flag = f.get_int();
    if (flag != 0 && flag != 1)
        bad_record(f, "expected a closure flag of 0 (mixing-length closure) or 1 (E-epsilon closure), found " +
                          std::to_string(flag));
    return flag == 1;
}

// Reads and checks the header without a ModelState, so the header can be judged on its own before
// a state is touched.
ResultHeader read_result_header(RecordReader& f, const char* kind, bool with_substance) {
    ResultHeader h;
    next_record_checked(f, kNameLength, "the configuration name", kind);
    h.config_name = get_name(f, kNameLength, is_name_text, "a configuration name without control characters");

    next_record_checked(f, 16, "the grid sizes and the rotation", kind);
    h.ni = f.get_int();
    h.nj = f.get_int();
    h.nk = f.get_int();
    // One configuration cell per axis gives 4 x 4 x 3 grid lines (a boundary
    // cell on each horizontal side, the layer below the ground).
    if (h.ni < 4 || h.nj < 4 || h.nk < 3 || h.ni > kMaxI || h.nj > kMaxJ || h.nk > kMaxK)
        bad_record(f, "expected grid sizes of 4 to " + std::to_string(kMaxI) + " x 4 to " + std::to_string(kMaxJ) +
                          " x 3 to " + std::to_string(kMaxK) + " grid lines, found " + std::to_string(h.ni) + " x " +
                          std::to_string(h.nj) + " x " + std::to_string(h.nk) + "; the file is not a " + kind +
                          " file or is damaged");
    // The rotation is read only after the sizes have passed their check.
    h.rotation = get_single(f, "grid rotation", kRotationRange);
    // Counts in long long so the record sizes for the largest allowed grids do not overflow.
    const long long columns = static_cast<long long>(h.ni - 1) * (h.nj - 1);
    const long long cells = columns * (h.nk - 1);

    // Record 3 holds all x, then y, then z lines in one record, read in that order.
    next_record_checked(f, 4LL * (h.ni + h.nj + h.nk), "the grid lines", kind);
    h.x = get_grid_lines(f, h.ni, 'x');
    h.y = get_grid_lines(f, h.nj, 'y');
    h.z = get_grid_lines(f, h.nk, 'z');

    // Roof indices become array indices of every run kind: each must be one
    // the model writes (building level 0..nk-2, plus 2).
    next_record_checked(f, 4 * columns, "the roof indices", kind);
    // Each roof index is stored under h.column(i, j), in the writer's j, i order.
    h.roof.resize(static_cast<size_t>(columns));
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            // Accepted from 2 to nk, since later code uses these values as array indices.
            const int32_t roof = f.get_int();
            if (roof < 2 || roof > h.nk)
                bad_record(f, "column " + cell(i, j), "expected a roof index from 2 to " + std::to_string(h.nk) +
                                  ", found " + std::to_string(roof));
            h.roof[h.column(i, j)] = roof;
        }

    // Roughness lengths as the configuration gives them: finite, not
    // negative, -0 as 0.
    next_record_checked(f, 4 * columns + 4, "the roughness lengths", kind);
    // accept_roughness both judges the value and stores it into the header, mapping -0 to 0.
    h.z0.resize(static_cast<size_t>(columns));
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            const float v = f.get_real();
            if (!accept_roughness(v, h.z0[h.column(i, j)]))
                bad_record(f, "expected finite ground roughness lengths of 0 m or more, found " + float_text(v) +
                                  " at " + cell(i, j));
        }
    // The wall roughness is the last value of record 5, after the column values.
    const float wall = f.get_real();
    if (!accept_roughness(wall, h.z0w))
        bad_record(f, "expected a finite wall roughness length of 0 m or more, found " + float_text(wall));

    // Wind and turbulence headers end here.
    if (!with_substance) return h;
    next_record_checked(f, kSubstanceLength + 12, "the substance", kind);
    h.substance =
        get_name(f, kSubstanceLength, is_single_word, "a substance name of one word without control characters");
    // The substance value accepts any finite number, while both velocities are limited to
    // kSubstanceVelocityRange.
    h.substance_value = get_single(f, "substance value");
    h.settling = get_single(f, "settling velocity", kSubstanceVelocityRange);
    h.deposition = get_single(f, "deposition velocity", kSubstanceVelocityRange);

    // Source terms are read in k, j, i order and each is range-checked as it is read.
    next_record_checked(f, 4 * cells, "the source term", kind);
    h.source.resize(static_cast<size_t>(cells));
    for (int k = 1; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i)
                h.source[h.cell(i, j, k)] =
                    check_stored(f, "the source term", f.get_real(), kSourceTermRange, [&] { return cell(i, j, k); });

    // Source types are accepted only from 0 to 4.
    next_record_checked(f, 4 * cells, "the source types", kind);
    h.source_type.resize(static_cast<size_t>(cells));
    for (int k = 1; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i) {
                const int32_t type = f.get_int();
                if (type < 0 || type > 4)
                    bad_record(f, "cell " + cell(i, j, k),
                               "expected a source type from 0 to 4, found " + std::to_string(type));
                h.source_type[h.cell(i, j, k)] = type;
            }
    // The emission the converter restores from each source term: the grid
    // lines and the source terms are finite, but their product may not be.
    for (int k = 1; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i) {
                // This runs after record 8 because it needs each cell's type and size. The message
                // names record 7 explicitly, since the reader is already past it.
                const float s = h.source[h.cell(i, j, k)];
                if (!sound_source_term(s, h.source_type[h.cell(i, j, k)], h.xl(i + 1) - h.xl(i),
                                       h.yl(j + 1) - h.yl(j), h.zl(k + 1) - h.zl(k)))
                    throw FileError(f.path() + ", record 7, cell " + cell(i, j, k) +
                                    ": expected a source term that gives a finite emission, found " + float_text(s));
            }
    return h;
}

// Returns the checked header and also copies it into s, allocating the state's arrays first if it
// has no grid.
ResultHeader read_binary_header(RecordReader& f, ModelState& s, bool with_substance, const char* kind) {
    const ResultHeader h = read_result_header(f, kind, with_substance);
    const int ni = h.ni, nj = h.nj, nk = h.nk;
    // A state counts as configured unless all three sizes are zero.
    const bool configured = !(s.ni == 0 && s.nj == 0 && s.nk == 0);
    if (!configured) {
        // A state without a grid yet (a tool or a test) takes the stored one.
        s.ni = ni;
        s.nj = nj;
        s.nk = nk;
        // Arrays are allocated before the copy below writes into them.
        s.allocate();
    } else {
        // A configured run accepts only its own grid: equal sizes, identical grid lines and
        // identical roof indices.
        if (ni != s.ni || nj != s.nj || nk != s.nk)
            throw FileError(f.path() + ", record 2: expected the grid of the configuration (" + std::to_string(s.ni) +
                            " x " + std::to_string(s.nj) + " x " + std::to_string(s.nk) + " grid lines), found " +
                            std::to_string(ni) + " x " + std::to_string(nj) + " x " + std::to_string(nk));
        check_same_lines(f.path(), h.x, s.x, 'x');
        check_same_lines(f.path(), h.y, s.y, 'y');
        check_same_lines(f.path(), h.z, s.z, 'z');
        // The obstacle masks of the run were built from its own roof indices.
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i)
                if (h.roof_index(i, j) != s.level(i, j))
                    throw FileError(f.path() + ", record 4, column " + cell(i, j) +
                                    ": expected the roof index of the configuration (" + std::to_string(s.level(i, j)) +
                                    "), found " + std::to_string(h.roof_index(i, j)));
    }

    // Grid lines are copied even when configured, where they are already equal to the stored ones.
    s.config_name = h.config_name;
    s.rotation = h.rotation;
    for (int i = 1; i <= ni; ++i) s.x(i) = h.xl(i);
    for (int j = 1; j <= nj; ++j) s.y(j) = h.yl(j);
    for (int k = 1; k <= nk; ++k) s.z(k) = h.zl(k);
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i) {
            // Roof indices are copied only into an unconfigured state; a configured one already
            // holds the same values.
            if (!configured) s.level(i, j) = h.roof_index(i, j);
            s.z0(i, j) = h.z0[h.column(i, j)];
        }
    s.z0w = h.z0w;

    // Substance data and sources are copied only for concentration results.
    if (!with_substance) return h;
    s.substance = h.substance;
    s.substance_value = h.substance_value;
    s.settling = h.settling;
    s.deposition = h.deposition;
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i) {
                s.source(i, j, k) = h.source[h.cell(i, j, k)];
                s.source_type(i, j, k) = h.source_type[h.cell(i, j, k)];
            }
    return h;
}

// Builds the whole file in memory; the records after the header are 6 times, 7 u, 8 v, 9 w, 10
// pressure, 11 divergence criterion, 12 inflow profiles and 13 reference speed, with the sizes
// next_wind_record expects.
std::string wind_file_content(const ModelState& s, const std::string& path, float time, float time_limit) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    RecordWriter f(path);
    // Four 3-d fields (u, v, w, p) and no extra 2-d fields for the size estimate.
    f.reserve(file_bytes(s, false, 4, 0));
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
    return f.take();
}

// After the header come record 6 with the closure flag and record 7 with the times; record 8 holds
// the surface layer, 9 K_h and 10 K_m, and with eeps also 11 to 14 for E, epsilon, S^2 and N^2.
std::string turbulence_file_content(const ModelState& s, const std::string& path, float time, float time_limit,
                                    bool eeps) {
    const int ni = s.ni, nj = s.nj;
    RecordWriter f(path);
    // Two or six 3-d fields, and the five 2-d fields of record 8.
    f.reserve(file_bytes(s, false, eeps ? 6 : 2, 5));
    write_binary_header(f, s, false);

    f.begin_record();
    f.put_int(eeps ? 1 : 0);
    f.end_record();

    f.begin_record();
    f.put_real(time);
    f.put_real(time_limit);
    f.end_record();

    f.begin_record();
    // The order of these five fields and the trailing N^2 must match the reader and the size
    // formula of record 8.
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
    return f.take();
}

// After the substance header, record 9 holds times, the largest concentration and the source layer
// (16 bytes), record 10 the concentration and record 11 the deposited mass.
std::string concentration_file_content(const ModelState& s, const std::string& path, float time, float time_limit) {
    RecordWriter f(path);
    f.reserve(file_bytes(s, true, 1, 1));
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
    return f.take();
}

// The content is built completely before write_file_atomic is called, so an error while building
// writes nothing.
void write_wind_file(const ModelState& s, const std::string& path, float time, float time_limit) {
    write_file_atomic(path, wind_file_content(s, path, time, time_limit));
}

// Same pattern for the turbulence file; eeps decides whether records 11 to 14 are written.
void write_turbulence_file(const ModelState& s, const std::string& path, float time, float time_limit, bool eeps) {
    write_file_atomic(path, turbulence_file_content(s, path, time, time_limit, eeps));
}

// Same pattern for the concentration file.
void write_concentration_file(const ModelState& s, const std::string& path, float time, float time_limit) {
    write_file_atomic(path, concentration_file_content(s, path, time, time_limit));
}

// A flow run produces the wind and turbulence results; any other run produces the concentration
// result only. Contents are collected as path and text pairs in `set`.
void write_result_files(const ModelState& s, ResultSet& set) {
    const FileNames& f = s.run.files;
    const RunState& r = s.run;
    if (r.flow) {
        set.emplace_back(f.wind_out, wind_file_content(s, f.wind_out, r.time, r.time_limit));
        set.emplace_back(f.turbulence_out, turbulence_file_content(s, f.turbulence_out, r.time, r.time_limit, r.eeps));
    } else {
        set.emplace_back(f.concentration_out, concentration_file_content(s, f.concentration_out, r.time, r.time_limit));
    }
}

// The header is checked against the configuration first; records 6 to 9 are then read straight
// into s, so a failure there can leave s partly updated.
void read_wind_file(ModelState& s, float& time, float& time_limit) {
    RecordReader f(s.run.files.wind_in);
    const ResultHeader h = read_binary_header(f, s, false, "wind result");
    const int ni = s.ni, nj = s.nj, nk = s.nk;

    next_wind_record(f, h, 6);
    get_model_times(f, time, time_limit);

    next_wind_record(f, h, 7);
    get_field(f, s.u, ni, nj - 1, nk - 1, "u", kSpeedRange);
    next_wind_record(f, h, 8);
    get_field(f, s.v, ni - 1, nj, nk - 1, "v", kSpeedRange);
    next_wind_record(f, h, 9);
    get_field(f, s.w, ni - 1, nj - 1, nk, "w", kSpeedRange);
    read_wind_records_10_to_13(f, h, &s);
}

// With s null every record is still opened and checked, but its values are discarded, which lets a
// caller validate a wind file without a state.
void read_wind_records_10_to_13(RecordReader& f, const ResultHeader& h, ModelState* s) {
    const int ni = h.ni, nj = h.nj, nk = h.nk;
    next_wind_record(f, h, 10);
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i) {
                const float p = check_stored(f, "the pressure", f.get_real(), kAnyFinite, [&] { return cell(i, j, k); });
                if (s) s->p(i, j, k) = p;
            }

    next_wind_record(f, h, 11);
    const float div_criterion = get_single(f, "divergence criterion");
    if (s) s->div_criterion = div_criterion;

    next_wind_record(f, h, 12);
    // u_in is read before v_in, the order in which wind_file_content writes them; a refused value
    // is placed by its level k.
    for (const auto& [what, in] : {std::pair{"the inflow profile u_in", s ? &s->u_in : nullptr},
                                   std::pair{"the inflow profile v_in", s ? &s->v_in : nullptr}})
        for (int k = 1; k <= nk - 1; ++k) {
            const float v = check_stored(f, what, f.get_real(), kSpeedRange, [&] { return std::to_string(k); });
            if (in) (*in)(k) = v;
        }

    next_wind_record(f, h, 13);
    const float ref_speed = get_single(f, "reference wind speed", kSpeedRange);
    if (s) s->ref_speed = ref_speed;
}

// Reading stops after K_h when flow_run is false, leaving the later records unread; with flow_run
// true, the closure flag decides whether records 11 to 14 are read.
void read_turbulence_file(ModelState& s, float& time, float& time_limit, bool& eeps, bool flow_run) {
    RecordReader f(s.run.files.turbulence_in);
    const ResultHeader h = read_binary_header(f, s, false, "turbulence result");
    const int ni = s.ni, nj = s.nj, nk = s.nk;

    eeps = read_closure_flag(f, h);

    next_turbulence_record(f, h, 7);
    get_model_times(f, time, time_limit);

    next_turbulence_record(f, h, 8);
    get_field(f, s.fm_vface, ni - 1, nj - 2, "f_m of the v faces", kSurfaceLayerRange);
    get_field(f, s.fm_uface, ni - 2, nj - 1, "f_m of the u faces", kSurfaceLayerRange);
    get_field(f, s.fm_ground, ni - 1, nj - 1, "f_m of the ground", kSurfaceLayerRange);
    get_field(f, s.fh_ground, ni - 1, nj - 1, "f_h of the ground", kSurfaceLayerRange);
    get_field(f, s.ustar_ground, ni - 1, nj - 1, "u* of the ground", kFrictionVelocityRange);
    s.n2_run = get_single(f, "buoyancy frequency N^2", kBuoyancyRange);

    next_turbulence_record(f, h, 9);
    get_field(f, s.kh, ni - 1, nj - 1, nk - 1, "K_h", kExchangeRange);
    if (!flow_run) return;
    next_turbulence_record(f, h, 10);
    get_field(f, s.km, ni - 1, nj - 1, nk - 1, "K_m", kExchangeRange);
    if (eeps) {
        next_turbulence_record(f, h, 11);
        get_field(f, s.e, ni - 1, nj - 1, nk - 1, "E", kEnergyRange);
        next_turbulence_record(f, h, 12);
        get_field(f, s.eps, ni - 1, nj - 1, nk - 1, "epsilon", kDissipationRange);
        next_turbulence_record(f, h, 13);
        get_field(f, s.s2, ni - 1, nj - 1, nk - 1, "S^2", kDeformationRange);
        next_turbulence_record(f, h, 14);
        get_field(f, s.n2, ni - 1, nj - 1, nk - 1, "N^2", kBuoyancyRange);
    }
}

// Reads records 9 to 11 into a StoredConcentration without touching a state. Each field is judged
// as a whole after reading: first any value outside its range is refused with its place, then a
// field whose below-zero mass is too large is refused.
StoredConcentration read_concentration_records(RecordReader& f, const ResultHeader& h) {
    constexpr const char* kind = "concentration result";
    StoredConcentration r;
    next_record_checked(f, 16, "the model time, the time limit, the largest concentration and the source layer", kind);
    get_model_times(f, r.time, r.time_limit);
    r.c_max = get_single(f, "largest concentration", kLargestConcentrationRange);
    // The highest source layer must lie from 0 to nk - 1.
    r.max_source_layer = f.get_int();
    if (r.max_source_layer < 0 || r.max_source_layer > h.nk - 1)
        bad_record(f, "expected a highest source layer from 0 to " + std::to_string(h.nk - 1) + ", found " +
                          std::to_string(r.max_source_layer));

    next_record_checked(f, 4LL * static_cast<long long>(h.cells()), "the concentration", kind);
    r.c.resize(h.cells());
    f.get_reals(r.c.data(), r.c.size());
    // The judges take the header's grid lines, so the judgement uses the stored grid, not the
    // state's.
    const FieldGrid grid{h.ni, h.nj, h.nk, h.x.data(), h.y.data(), h.z.data()};
    const FieldJudgement c = judge_concentration_field(grid, [&](int i, int j, int k) { return r.c[h.cell(i, j, k)]; });
    if (c.outside) refuse_stored(f, "the concentration", c.value, c.range, cell(c.i, c.j, c.k));
    if (!c.sound) bad_record(f, below_zero_text(c, "the concentration"));

    // Deposited mass has one value per column, (ni-1) x (nj-1).
    next_record_checked(f, 4LL * (h.ni - 1) * (h.nj - 1), "the deposited mass", kind);
    r.dep.resize(static_cast<size_t>(h.ni - 1) * static_cast<size_t>(h.nj - 1));
    f.get_reals(r.dep.data(), r.dep.size());
    const FieldJudgement d = judge_deposit_columns(grid, [&](int i, int j) { return r.dep[h.column(i, j)]; });
    if (d.outside) refuse_stored(f, "the deposition", d.value, d.range, cell(d.i, d.j));
    if (!d.sound) bad_record(f, below_zero_text(d, "the deposition"));
    return r;
}

// The header is copied into s by read_binary_header; time, c_max, c and dep are copied only after
// records 9 to 11 have all passed their checks.
void read_concentration_file(ModelState& s, float& time, float& time_limit) {
    RecordReader f(s.run.files.concentration_in);
    const ResultHeader h = read_binary_header(f, s, true, "concentration result");
    const StoredConcentration r = read_concentration_records(f, h);
    time = r.time;
    time_limit = r.time_limit;
    s.c_max = r.c_max;
    s.max_source_layer = r.max_source_layer;
    for (int k = 1; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i) s.c(i, j, k) = r.c[h.cell(i, j, k)];
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) s.dep(i, j) = r.dep[h.column(i, j)];
}

}  // namespace zephlo
