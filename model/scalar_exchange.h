#pragma once
// Exchange coefficients of a cell-centred scalar on the six faces of cell
// (i, j, k), m^2/s.
//
// Between free cells K_h is interpolated linearly to the face and multiplied
// by the face mask, so a closed face gives 0 there. With no_walls == 0 each
// closed face then takes the coefficient of the wall law that links the cell
// centre to that surface: walls normal to x and y and ceilings or passage
// floors use the wall factor times the speed parallel to the surface; the
// ground or roof under the first free cell of a column uses
// hz(k) * |V| / (f_h * f_m) of that column. Any other no_walls leaves the
// surface terms out (the concentration step), so nothing diffuses into walls.
//
// The routine reads the neighbours i+-1, j+-1, k+-1: call it for interior
// cells only.
#include <cmath>

#include "model/state.h"

namespace zephlo {

[[gnu::always_inline]]
inline void scalar_face_exchange(const ModelState& s, int i, int j, int k, float& k_west, float& k_east,
                                 float& k_south, float& k_north, float& k_below, float& k_above,
                                 int no_walls) {
    const int open_w = s.mask_u(i, j, k), open_e = s.mask_u(i + 1, j, k);
    const int open_s = s.mask_v(i, j, k), open_n = s.mask_v(i, j + 1, k);
    const int open_b = s.mask_w(i, j, k), open_t = s.mask_w(i, j, k + 1);
    const float kh = s.kh(i, j, k);

    k_west = static_cast<float>(open_w) * (s.hx(i - 1) * kh + s.hx(i) * s.kh(i - 1, j, k)) / s.cx(i - 1);
    k_east = static_cast<float>(open_e) * (s.hx(i) * s.kh(i + 1, j, k) + s.hx(i + 1) * kh) / s.cx(i);
    k_south = static_cast<float>(open_s) * (s.hy(j - 1) * kh + s.hy(j) * s.kh(i, j - 1, k)) / s.cy(j - 1);
    k_north = static_cast<float>(open_n) * (s.hy(j) * s.kh(i, j + 1, k) + s.hy(j + 1) * kh) / s.cy(j);
    k_below = static_cast<float>(open_b) * (s.hz(k - 1) * kh + s.hz(k) * s.kh(i, j, k - 1)) / s.cz(k - 1);
    k_above = static_cast<float>(open_t) * (s.hz(k) * s.kh(i, j, k + 1) + s.hz(k + 1) * kh) / s.cz(k);

    if (no_walls != 0) return;
    if (open_w == 1 && open_e == 1 && open_s == 1 && open_n == 1 && open_b == 1 && open_t == 1) return;

    const float um = 0.5f * (s.u(i, j, k) + s.u(i + 1, j, k));
    const float vm = 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k));
    const float wm = 0.5f * (s.w(i, j, k) + s.w(i, j, k + 1));

    if (open_w == 0 || open_e == 0) {
        const float term = s.fx(i) * std::sqrt(vm * vm + wm * wm);
        if (open_w == 0) k_west += term;
        if (open_e == 0) k_east += term;
    }
    if (open_s == 0 || open_n == 0) {
        const float term = s.fy(j) * std::sqrt(um * um + wm * wm);
        if (open_s == 0) k_south += term;
        if (open_n == 0) k_north += term;
    }
    if (open_b == 0 || open_t == 0) {
        const float speed = std::sqrt(um * um + vm * vm);
        if (open_b == 0) {
            if (k >= s.level(i, j))
                k_below += s.hz(k) * speed / (s.fh_ground(i, j) * s.fm_ground(i, j));
            else
                k_below += s.fz(k) * speed;
        }
        if (open_t == 0) k_above += s.fz(k) * speed;
    }
}

}  // namespace zephlo
