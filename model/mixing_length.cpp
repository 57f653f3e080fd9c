// Mixing-length closure: K_m and K_h from the local deformation of the wind,
// the stratification and a mixing length that grows with the wall distance.
#include <cmath>

#include "model/e_eps.h"
#include "model/edges.h"
#include "model/routines.h"

namespace zephlo {

// Fills km and kh for each interior column, then calls copy_lateral_exchange once every interior
// column is set.
void mixing_length_model(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float n2 = s.n2_run;
    // Asymptotic mixing length, m.
    const float lambda = n2 > 0.0f ? 12.5f : (n2 < 0.0f ? 100.0f : 30.0f);

    for (int j = 2; j <= nj - 2; ++j) {
        for (int i = 2; i <= ni - 2; ++i) {
            const int r = s.level(i, j);
            // Layers 2..r-1 of the column, below level(i, j), get small fixed coefficients.
            for (int k = 2; k <= r - 1; ++k) {
                s.km(i, j, k) = 1.0e-4f;
                s.kh(i, j, k) = 1.35e-4f;
            }
            // Columns whose level is above 2 use z0w; the others use the column's own z0(i, j).
            const float z0 = r > 2 ? s.z0w : s.z0(i, j);

            // Wind at the lower edge of the cell; 0 at the ground or roof.
            float u_below = 0.0f;
            float v_below = 0.0f;
            for (int k = r; k <= nk - 2; ++k) {
                const float sxy = (v_at_xy_edge(s, i + 1, j, k) - v_at_xy_edge(s, i, j, k)) / s.dx(i) +
                                  (u_at_xy_edge(s, i, j + 1, k) - u_at_xy_edge(s, i, j, k)) / s.dy(j);
                const float u_above = u_at_xz_edge(s, i, j, k + 1);
                const float sxz = (w_at_xz_edge(s, i + 1, j, k) - w_at_xz_edge(s, i, j, k)) / s.dx(i) +
                                  (u_above - u_below) / s.dz(k);
                const float v_above = v_at_yz_edge(s, i, j, k + 1);
                const float syz = (v_above - v_below) / s.dz(k) +
                                  (w_at_yz_edge(s, i, j + 1, k) - w_at_yz_edge(s, i, j, k)) / s.dy(j);
                // The top edge of this cell is the bottom edge of the next one, so each edge value
                // is fetched once.
                u_below = u_above;
                v_below = v_above;

                const float dudx = (s.u(i + 1, j, k) - s.u(i, j, k)) / s.dx(i);
                const float dvdy = (s.v(i, j + 1, k) - s.v(i, j, k)) / s.dy(j);
                const float dwdz = (s.w(i, j, k + 1) - s.w(i, j, k)) / s.dz(k);
                const float sn = 2.0f * (dudx * dudx + dvdy * dvdy + dwdz * dwdz);
                const float s2 = sxy * sxy + sxz * sxz + syz * syz + sn;

                const float d = s.wall_dist(i, j, k);
                // Since l = lambda*(z0 + d)/(lambda/kKarman + d), l grows like kKarman*(z0 + d)
                // near the wall and tends to lambda for large d.
                const float l = kKarman * (z0 + d) / (1.0f + kKarman * d / lambda);
                // Where n2 is at least s2, km falls back to 0.001 instead of taking the root of a
                // negative number.
                const float km = n2 < s2 ? l * l * std::sqrt(s2 - n2) : 0.001f;
                s.km(i, j, k) = km;
                s.kh(i, j, k) = kPrandtl * km;
            }
            // The top layer nk-1 copies the layer below.
            s.km(i, j, nk - 1) = s.km(i, j, nk - 2);
            s.kh(i, j, nk - 1) = s.kh(i, j, nk - 2);
        }
    }
    copy_lateral_exchange(s);
}

}  // namespace zephlo
