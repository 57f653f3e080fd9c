// Surface transfer table: reading "EIN/qurel.tab" and the bilinear lookup of
// U/u* (momentum) and the scalar profile value.
#include "model/transfer_table.h"

#include <string>
#include <utility>
#include <vector>

#include "common/limits.h"
#include "model/result_files.h"

#include "common/errors.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "model/routines.h"

namespace zephlo {

namespace {

using Table = float[SurfaceTransferTable::kRows + 1][SurfaceTransferTable::kCols + 1];

[[noreturn]] void reject(const ListReader& in, const std::string& what) {
    throw FileError(in.name() + ", line " + std::to_string(in.line_number()) + ": " + what);
}

// One table: per column two statements, rows 1..9 and rows 10..18. Every
// entry is a profile value U/u* (or its scalar form) that the lookup divides
// a wind speed by: at least kMinTransferTableValue, and at most the bound of
// the surface-layer values f_m and f_h, which the lookup interpolates from the
// entries and the flow run stores (real tables stay below 1000).
void read_table(ListReader& in, Table& t) {
    for (int m = 1; m <= SurfaceTransferTable::kCols; ++m) {
        for (int half = 0; half < 2; ++half) {
            in.begin();
            for (int i = 1 + 9 * half; i <= 9 + 9 * half; ++i) {
                t[i][m] = in.read_real();
                if (!(t[i][m] >= kMinTransferTableValue && t[i][m] <= kMaxSurfaceLayerValue))
                    reject(in, "expected a table value from " + float_text(kMinTransferTableValue) + " to " +
                                   float_text(kMaxSurfaceLayerValue) + ", found " + float_text(t[i][m]));
            }
        }
    }
}

// The lookup clamps its inputs to these ranges (ln(z/z0) is never negative:
// z and z0 are not).
constexpr float kRibLow = -5.5f, kRibHigh = 3.0f, kLnzHigh = 17.0f;

// An axis that ends before the lookup's clamp makes it extrapolate beyond
// the entries. On every cell of the axes the lookup is bilinear, so its
// values over the input range lie between those at the corners of the cells
// within the range: f_m and f_h there must lie within the bound of the
// surface-layer values. Refuses the table (at the line of the last axis)
// otherwise.
void check_extrapolation(const ListReader& in, SurfaceTransferTable t) {
    std::vector<float> ribs{kRibLow, -1.0e-30f, kRibHigh};  // -1e-30: the scalar table just below 0
    for (int i = 1; i <= SurfaceTransferTable::kRows; ++i)
        if (t.rib_axis[i] >= kRibLow && t.rib_axis[i] <= kRibHigh) ribs.push_back(t.rib_axis[i]);
    std::vector<float> lnzs{0.0f, kLnzHigh};
    for (int m = 1; m <= SurfaceTransferTable::kCols; ++m)
        if (t.lnz_axis[m] <= kLnzHigh) lnzs.push_back(t.lnz_axis[m]);
    const StoredRange range{0.0f, kMaxSurfaceLayerValue, ""};
    for (const float rib : ribs)
        for (const float lnz : lnzs) {
            t.rib = rib;
            t.lnz = lnz;
            float fm = 0.0f, fh = 0.0f;
            surface_table_lookup(t, fm, fh);
            for (const auto& [name, v] : {std::pair{"f_m", fm}, std::pair{"f_h", fh}})
                if (!in_range(v, range))
                    reject(in, std::string("expected axes whose lookup keeps f_m and f_h from 0 to ") +
                                   float_text(kMaxSurfaceLayerValue) + " up to Ri_B = " + float_text(kRibHigh) +
                                   " and ln(z/z0) = " + float_text(kLnzHigh) + ", found " + name + " = " +
                                   float_text(v) + " at Ri_B = " + float_text(rib) + ", ln(z/z0) = " + float_text(lnz));
        }
}

// Bilinear form of the lookup on one table (j = 1: the first column scaled
// down linearly to 0 at ln(z/z0) = 0).
inline float interpolate(const Table& t, int i, int j, float wx, float wz) {
    if (j == 1) return ((1.0f - wx) * t[i - 1][1] + wx * t[i][1]) * wz;
    return t[i - 1][j - 1] + (t[i][j - 1] - t[i - 1][j - 1]) * wx + (t[i - 1][j] - t[i - 1][j - 1]) * wz +
           (t[i][j] - t[i - 1][j] - t[i][j - 1] + t[i - 1][j - 1]) * wx * wz;
}

}  // namespace

void read_transfer_table(SurfaceTransferTable& t, const std::string& path) {
    ListReader in(path);
    read_table(in, t.fm);
    read_table(in, t.fh);

    in.begin();
    for (int i = 1; i <= SurfaceTransferTable::kRows; ++i) t.rib_axis[i] = in.read_real();
    // The lookup clamps Ri_B to -5.5 .. 3.0 and needs a row below every value
    // it interpolates at, and strictly ascending axes (it divides by the steps).
    if (!(t.rib_axis[1] <= -5.5f)) reject(in, "expected a first Ri_B axis value of -5.5 or lower");
    for (int i = 2; i <= SurfaceTransferTable::kRows; ++i)
        if (!(t.rib_axis[i] > t.rib_axis[i - 1])) reject(in, "expected strictly ascending Ri_B axis values");

    in.begin();
    for (int m = 1; m <= SurfaceTransferTable::kCols; ++m) t.lnz_axis[m] = in.read_real();
    if (!(t.lnz_axis[1] > 0.0f)) reject(in, "expected a positive first ln(z/z0) axis value");
    for (int m = 2; m <= SurfaceTransferTable::kCols; ++m)
        if (!(t.lnz_axis[m] > t.lnz_axis[m - 1])) reject(in, "expected strictly ascending ln(z/z0) axis values");
    check_extrapolation(in, t);
}

void read_transfer_table(ModelState& s) { read_transfer_table(s.transfer, kTransferTablePath); }

void surface_table_lookup(const SurfaceTransferTable& t, float& f_m, float& f_h) {
    constexpr int nr = SurfaceTransferTable::kRows;
    constexpr int nc = SurfaceTransferTable::kCols;
    float r = t.rib;
    if (r < kRibLow) r = kRibLow;
    if (r > kRibHigh) r = kRibHigh;
    float sl = t.lnz;
    if (sl > kLnzHigh) sl = kLnzHigh;

    int i = nr;
    for (int k = 1; k <= nr; ++k) {
        if (t.rib_axis[k] > r) {
            i = k;
            break;
        }
    }
    int j = nc;
    for (int m = 1; m <= nc; ++m) {
        if (t.lnz_axis[m] > sl) {
            j = m;
            break;
        }
    }

    const float wx = (r - t.rib_axis[i - 1]) / (t.rib_axis[i] - t.rib_axis[i - 1]);
    float wz;
    if (j == 1)
        wz = sl / t.lnz_axis[1];
    else
        wz = (sl - t.lnz_axis[j - 1]) / (t.lnz_axis[j] - t.lnz_axis[j - 1]);

    f_m = interpolate(t.fm, i, j, wx, wz);
    f_h = (t.rib < 0.0f) ? interpolate(t.fh, i, j, wx, wz) : f_m;
    f_h = f_h / kPrandtl;
}

}  // namespace zephlo
