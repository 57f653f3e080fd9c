#pragma once
// A surface transfer table for the tests of the inflow profile and the
// initial state: neutral rows follow the logarithmic law U/u* = ln(z/z0)/0.4
// exactly, stable rows give larger and unstable rows smaller values.
#include <cmath>

#include "model/state.h"

namespace zephlo::test {

inline SurfaceTransferTable make_transfer_table() {
    SurfaceTransferTable t;
    const float rib[18] = {-5.5f, -4.0f, -3.0f, -2.0f, -1.5f, -1.0f, -0.5f, -0.2f, -0.1f,
                           0.0f,  0.05f, 0.1f,  0.2f,  0.3f,  0.5f,  1.0f,  2.0f,  3.0f};
    const float lnz[7] = {1.0f, 2.0f, 4.0f, 6.0f, 8.0f, 12.0f, 17.0f};
    for (int i = 1; i <= 18; ++i) t.rib_axis[i] = rib[i - 1];
    for (int m = 1; m <= 7; ++m) t.lnz_axis[m] = lnz[m - 1];
    for (int i = 1; i <= 18; ++i)
        for (int m = 1; m <= 7; ++m) {
            const float neutral = lnz[m - 1] / 0.4f;
            const float r = rib[i - 1];
            const float fm = r >= 0.0f ? neutral * (1.0f + 5.0f * r) : neutral / (1.0f + std::sqrt(-r));
            t.fm[i][m] = fm;
            t.fh[i][m] = 0.9f * fm;
        }
    return t;
}

}  // namespace zephlo::test
