// E-epsilon closure: squared deformation rate and buoyancy frequency of every
// interior cell, and the exchange coefficients from E and epsilon.
#include "model/e_eps.h"

#include "model/edges.h"
#include "model/routines.h"

namespace zephlo {

void copy_lateral_exchange(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 1; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            s.km(i, 1, k) = s.km(i, 2, k);
            s.kh(i, 1, k) = s.kh(i, 2, k);
            s.km(i, nj - 1, k) = s.km(i, nj - 2, k);
            s.kh(i, nj - 1, k) = s.kh(i, nj - 2, k);
        }
        // This column copy runs after the row copy above, so the corner cells take values the row
        // copy has just filled: km(1, 1, k) = km(2, 1, k), which was copied from km(2, 2, k).
        for (int j = 1; j <= nj - 1; ++j) {
            s.km(1, j, k) = s.km(2, j, k);
            s.kh(1, j, k) = s.kh(2, j, k);
            s.km(ni - 1, j, k) = s.km(ni - 2, j, k);
            s.kh(ni - 1, j, k) = s.kh(ni - 2, j, k);
        }
    }
}

// Fills s2 with the squared deformation rate of each cell in rows and columns 2..n-2 and layers
// 2..nk-2: twice the squared normal gradients plus the squared sums of each cross-gradient pair.
// It also sets n2 in the same cells to the single value n2_run.
void shear_production(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float n2 = s.n2_run;
    for (int k = 2; k <= nk - 2; ++k) {
        for (int j = 2; j <= nj - 2; ++j) {
            // v and w at the east face of the previous cell, which is this
            // cell's west face, when that cell formed them (have_west).
            bool have_west = false;
            float v_west = 0.0f, w_west = 0.0f;
            for (int i = 2; i <= ni - 2; ++i) {
                // Gradients along the flow direction.
                const float dudx = (s.u(i + 1, j, k) - s.u(i, j, k)) / s.dx(i);
                const float dvdy = (s.v(i, j + 1, k) - s.v(i, j, k)) / s.dy(j);
                const float dwdz = (s.w(i, j, k + 1) - s.w(i, j, k)) / s.dz(k);

                // Cross gradients in x; beside a wall the wall-law gradient.
                float dvdx, dwdx;
                if (s.mask_u(i, j, k) == 1 && s.mask_u(i + 1, j, k) == 1) {
                    const float v_east = v_at_xy_edge(s, i + 1, j, k);
                    const float w_east = w_at_xz_edge(s, i + 1, j, k);
                    // After a walled cell, or at the start of a row, the west values are formed
                    // anew. Otherwise the east values of the previous cell are reused.
                    if (!have_west) {
                        v_west = v_at_xy_edge(s, i, j, k);
                        w_west = w_at_xz_edge(s, i, j, k);
                    }
                    dvdx = (v_east - v_west) / s.dx(i);
                    dwdx = (w_east - w_west) / s.dx(i);
                    v_west = v_east;
                    w_west = w_east;
                    have_west = true;
                } else {
                    // Wall law. Both cross gradients take the same value; for example,
                    // ustar_wall_x = 0.2 and hx = 1 give 0.2 / 0.4 = 0.5.
                    dvdx = s.ustar_wall_x(i, j, k) / (0.4f * s.hx(i));
                    dwdx = dvdx;
                    // Forces the next open cell to interpolate its own west values rather than
                    // reuse stale ones.
                    have_west = false;
                }

                // Cross gradients in y.
                float dudy, dwdy;
                if (s.mask_v(i, j, k) == 1 && s.mask_v(i, j + 1, k) == 1) {
                    dudy = (u_at_xy_edge(s, i, j + 1, k) - u_at_xy_edge(s, i, j, k)) / s.dy(j);
                    dwdy = (w_at_yz_edge(s, i, j + 1, k) - w_at_yz_edge(s, i, j, k)) / s.dy(j);
                } else {
                    dudy = s.ustar_wall_y(i, j, k) / (0.4f * s.hy(j));
                    dwdy = dudy;
                }

                // Vertical cross gradients; in the first free cell from the
                // cell-centre winds of this layer and the one above.
                float dudz, dvdz;
                // In the cell whose layer is the column's level index, the gradient is taken
                // between layer-centre means of this layer and the one above, over the spacing
                // cz(k).
                if (k == s.level(i, j)) {
                    const float u0 = 0.5f * (s.u(i, j, k) + s.u(i + 1, j, k));
                    const float u1 = 0.5f * (s.u(i, j, k + 1) + s.u(i + 1, j, k + 1));
                    const float v0 = 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k));
                    const float v1 = 0.5f * (s.v(i, j, k + 1) + s.v(i, j + 1, k + 1));
                    dudz = (u1 - u0) / s.cz(k);
                    dvdz = (v1 - v0) / s.cz(k);
                } else {
                    dudz = (u_at_xz_edge(s, i, j, k + 1) - u_at_xz_edge(s, i, j, k)) / s.dz(k);
                    dvdz = (v_at_yz_edge(s, i, j, k + 1) - v_at_yz_edge(s, i, j, k)) / s.dz(k);
                }

                const float sxy = dudy + dvdx;
                const float sxz = dudz + dwdx;
                const float syz = dvdz + dwdy;
                s.s2(i, j, k) =
                    sxy * sxy + sxz * sxz + syz * syz + 2.0f * (dudx * dudx + dvdy * dvdy + dwdz * dwdz);
                s.n2(i, j, k) = n2;
            }
        }
    }
}

// Updates K_m and K_h in layers 2..nk-1, one more layer than shear_production covers. Cells whose
// lower and upper w faces are both closed keep their old values.
void exchange_coefficients(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 1; ++k) {
        for (int j = 2; j <= nj - 2; ++j) {
            for (int i = 2; i <= ni - 2; ++i) {
                if (s.mask_w(i, j, k) != 1 && s.mask_w(i, j, k + 1) != 1) continue;
                const float e = s.e(i, j, k);
                // For example, e = 1 and eps = 0.09 give kk = 1. With an old km of 0.5, the
                // relaxed km is 0.9·0.5 + 0.1·1 = 0.55.
                float kk = 0.09f * (e * e) / s.eps(i, j, k);
                if (kk <= 0.001f) kk = 0.001f;
                // Only a tenth of the new value enters each step. The old value held in km is part
                // of the result.
                const float km = 0.9f * s.km(i, j, k) + 0.1f * kk;
                float kh = kPrandtl * km;
                if (kh <= 0.00135f) kh = 0.00135f;
                s.km(i, j, k) = km;
                s.kh(i, j, k) = kh;
            }
        }
    }
    // Runs last so the lateral boundary cells take this step's interior values.
    copy_lateral_exchange(s);
}

}  // namespace zephlo
