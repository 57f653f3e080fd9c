#pragma once
// Eddy viscosity on the sides of the momentum control volumes that run
// parallel to the cell's own velocity component (the grid edges). Each routine
// gives the value at the lower-index side (k_lo) and at the higher-index side
// (k_hi) of the cell (i, j, k) in its direction.
//
// Where the neighbouring storage point of the same component across a side is
// open, K_m is interpolated bilinearly to the edge (first in the first
// direction named below, then in the second). Where it is closed, the side is a
// wall, the ground or a roof and a logarithmic wall law gives the viscosity from
// the speed parallel to the wall at the cell's own storage point: the wall
// factor of the cell's index normal to the wall times that speed; at the lower
// side of u and v cells whose layer is the column's roof index, the ground or
// roof law speed * hz(k) / f_m^2 with f_m of the face.
//
// No index checks: the momentum equations call them only for their computed
// faces, where every index touched lies inside the grid.
#include <cmath>

#include "model/edges.h"
#include "model/state.h"

namespace zephlo {

namespace edge_detail {

// K_m at the side (y(j), z(k)) of column i: rows j-1, j, then layers k-1, k.
inline float km_rows_layers(const ModelState& s, int i, int j, int k) {
    const float lo = s.ay(j - 1) * s.km(i, j, k - 1) + s.by(j) * s.km(i, j - 1, k - 1);
    const float hi = s.ay(j - 1) * s.km(i, j, k) + s.by(j) * s.km(i, j - 1, k);
    return s.az(k - 1) * hi + s.bz(k) * lo;
}

// K_m at the side (x(i), z(k)) of row j: columns i-1, i, then layers k-1, k.
inline float km_columns_layers(const ModelState& s, int i, int j, int k) {
    const float lo = s.ax(i - 1) * s.km(i, j, k - 1) + s.bx(i) * s.km(i - 1, j, k - 1);
    const float hi = s.ax(i - 1) * s.km(i, j, k) + s.bx(i) * s.km(i - 1, j, k);
    return s.az(k - 1) * hi + s.bz(k) * lo;
}

// K_m at the side (x(i), y(j)) of layer k: columns i-1, i, then rows j-1, j.
inline float km_columns_rows(const ModelState& s, int i, int j, int k) {
    const float lo = s.ax(i - 1) * s.km(i, j - 1, k) + s.bx(i) * s.km(i - 1, j - 1, k);
    const float hi = s.ax(i - 1) * s.km(i, j, k) + s.bx(i) * s.km(i - 1, j, k);
    return s.ay(j - 1) * hi + s.by(j) * lo;
}

}  // namespace edge_detail

// v cell (i, j, k): sides z(k) and z(k+1).
[[gnu::always_inline]]
inline void v_vertical_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_v(i, j, k - 1) == 1;
    const bool open_hi = s.mask_v(i, j, k + 1) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = u_at_xy_edge(s, i, j, k);
        const float vc = s.v(i, j, k);
        vt = std::sqrt(vc * vc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_rows_layers(s, i, j, k);
    } else if (k == s.level(i, j)) {
        const float fm = s.fm_vface(i, j - 1);
        k_lo = vt * s.hz(k) / (fm * fm);
    } else {
        k_lo = vt * s.fz(k);
    }
    if (open_hi) {
        k_hi = edge_detail::km_rows_layers(s, i, j, k + 1);
    } else {
        k_hi = vt * s.fz(k);
    }
}

// u cell (i, j, k): sides z(k) and z(k+1).
[[gnu::always_inline]]
inline void u_vertical_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_u(i, j, k - 1) == 1;
    const bool open_hi = s.mask_u(i, j, k + 1) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = v_at_xy_edge(s, i, j, k);
        const float uc = s.u(i, j, k);
        vt = std::sqrt(uc * uc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_columns_layers(s, i, j, k);
    } else if (k == s.level(i, j)) {
        const float fm = s.fm_uface(i - 1, j);
        k_lo = vt * s.hz(k) / (fm * fm);
    } else {
        k_lo = vt * s.fz(k);
    }
    if (open_hi) {
        k_hi = edge_detail::km_columns_layers(s, i, j, k + 1);
    } else {
        k_hi = vt * s.fz(k);
    }
}

// w cell (i, j, k): sides y(j) and y(j+1).
[[gnu::always_inline]]
inline void w_lateral_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_v(i, j, k) * s.mask_v(i, j, k - 1) == 1;
    const bool open_hi = s.mask_v(i, j + 1, k) * s.mask_v(i, j + 1, k - 1) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = u_at_xz_edge(s, i, j, k);
        const float wc = s.w(i, j, k);
        vt = std::sqrt(wc * wc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_rows_layers(s, i, j, k);
    } else {
        k_lo = vt * s.fy(j);
    }
    if (open_hi) {
        k_hi = edge_detail::km_rows_layers(s, i, j + 1, k);
    } else {
        k_hi = vt * s.fy(j);
    }
}

// w cell (i, j, k): sides x(i) and x(i+1).
[[gnu::always_inline]]
inline void w_west_east_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_u(i, j, k - 1) * s.mask_u(i, j, k) == 1;
    const bool open_hi = s.mask_u(i + 1, j, k) * s.mask_u(i + 1, j, k - 1) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = v_at_yz_edge(s, i, j, k);
        const float wc = s.w(i, j, k);
        vt = std::sqrt(wc * wc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_columns_layers(s, i, j, k);
    } else {
        k_lo = vt * s.fx(i);
    }
    if (open_hi) {
        k_hi = edge_detail::km_columns_layers(s, i + 1, j, k);
    } else {
        k_hi = vt * s.fx(i);
    }
}

// u cell (i, j, k): sides y(j) and y(j+1).
[[gnu::always_inline]]
inline void u_south_north_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_u(i, j - 1, k) == 1;
    const bool open_hi = s.mask_u(i, j + 1, k) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = w_at_xz_edge(s, i, j, k);
        const float uc = s.u(i, j, k);
        vt = std::sqrt(uc * uc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_columns_rows(s, i, j, k);
    } else {
        k_lo = vt * s.fy(j);
    }
    if (open_hi) {
        k_hi = edge_detail::km_columns_rows(s, i, j + 1, k);
    } else {
        k_hi = vt * s.fy(j);
    }
}

// v cell (i, j, k): sides x(i) and x(i+1).
[[gnu::always_inline]]
inline void v_west_east_exchange(const ModelState& s, int i, int j, int k, float& k_lo, float& k_hi) {
    // The speed parallel to the wall is needed only beside a closed side.
    const bool open_lo = s.mask_v(i - 1, j, k) == 1;
    const bool open_hi = s.mask_v(i + 1, j, k) == 1;
    float vt = 0.0f;
    if (!open_lo || !open_hi) {
        const float a = w_at_yz_edge(s, i, j, k);
        const float vc = s.v(i, j, k);
        vt = std::sqrt(vc * vc + a * a);
    }
    if (open_lo) {
        k_lo = edge_detail::km_columns_rows(s, i, j, k);
    } else {
        k_lo = vt * s.fx(i);
    }
    if (open_hi) {
        k_hi = edge_detail::km_columns_rows(s, i + 1, j, k);
    } else {
        k_hi = vt * s.fx(i);
    }
}

}  // namespace zephlo
