// Surface-layer laws evaluated for the current wind at the start of every flow
// step: f_m at the ground or roof under every u and v face, f_m, f_h and u* of
// every column, and the wall friction velocities beside buildings.
#include "model/surface.h"

#include <cmath>

#include "model/edges.h"
#include "model/routines.h"
#include "model/transfer_table.h"

namespace zephlo {

void surface_layer_values(ModelState& s, float speed, int k, float z0, float& f_m, float& f_h) {
    const float z = s.hz(k);
    s.transfer.rib = (z0 + z) * z * s.n2_run / (speed * speed + 1.0e-15f);
    s.transfer.lnz = std::log((z0 + z) / z0);
    surface_table_lookup(s, f_m, f_h);
}

namespace {

inline float floored(float ustar) { return ustar <= kMinFrictionVelocity ? kMinFrictionVelocity : ustar; }

// Layer of a surface-layer evaluation. A column (or face) whose building reaches
// the top of the grid has no free layer: its roof index is nk, one above the
// grid, where there is neither a wind nor a layer thickness. Its values are
// then taken in the top layer, where every face of the column is closed, so
// they stay finite; nothing reads them beside an open face.
inline int top_layer(const ModelState& s, int k) { return k < s.nk - 1 ? k : s.nk - 1; }

}  // namespace

void surface_wall_friction(ModelState& s) {
    const int ni = s.ni, nj = s.nj;
    // Wall values exist up to the top layer; a building that fills the whole
    // column height has its roof index one above it.
    const int rmax = s.max_roof < s.nk - 1 ? s.max_roof : s.nk - 1;
    float fm = 0.0f, fh = 0.0f;

    // v faces between cells (i, j) and (i, j+1), at the lowest layer free on both sides.
    for (int j = 1; j <= nj - 2; ++j) {
        for (int i = 1; i <= ni - 1; ++i) {
            const int k = top_layer(s, s.level(i, j) > s.level(i, j + 1) ? s.level(i, j) : s.level(i, j + 1));
            const float z0 = k > 2 ? s.z0w : s.z0v(i, j);
            const float uxy = u_at_xy_edge(s, i, j + 1, k);
            const float vf = s.v(i, j + 1, k);
            const float speed = std::sqrt(uxy * uxy + vf * vf);
            surface_layer_values(s, speed, k, z0, fm, fh);
            s.fm_vface(i, j) = fm;
        }
    }

    // u faces between cells (i, j) and (i+1, j).
    for (int j = 1; j <= nj - 1; ++j) {
        for (int i = 1; i <= ni - 2; ++i) {
            const int k = top_layer(s, s.level(i, j) > s.level(i + 1, j) ? s.level(i, j) : s.level(i + 1, j));
            const float z0 = k > 2 ? s.z0w : s.z0u(i, j);
            const float uf = s.u(i + 1, j, k);
            const float vxy = v_at_xy_edge(s, i + 1, j, k);
            const float speed = std::sqrt(uf * uf + vxy * vxy);
            surface_layer_values(s, speed, k, z0, fm, fh);
            s.fm_uface(i, j) = fm;
        }
    }

    for (int j = 1; j <= nj - 1; ++j) {
        for (int i = 1; i <= ni - 1; ++i) {
            const int r = s.level(i, j);

            // Ground or roof under the first free cell.
            {
                const int kg = top_layer(s, r);
                const float um = 0.5f * (s.u(i, j, kg) + s.u(i + 1, j, kg));
                const float vm = 0.5f * (s.v(i, j, kg) + s.v(i, j + 1, kg));
                const float speed = std::sqrt(um * um + vm * vm);
                const float z0 = kg > 2 ? s.z0w : s.z0(i, j);
                surface_layer_values(s, speed, kg, z0, fm, fh);
                s.fm_ground(i, j) = fm;
                s.fh_ground(i, j) = fh;
                s.ustar_ground(i, j) = floored(speed / fm);
            }

            // Walls normal to x: up to the roof of the taller x neighbour.
            for (int k = r; k <= rmax && ((i >= 2 && k <= s.level(i - 1, j)) || (i <= ni - 2 && k <= s.level(i + 1, j)));
                 ++k) {
                const float wm = 0.5f * (s.w(i, j, k) + s.w(i, j, k + 1));
                const float vm = 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k));
                s.ustar_wall_x(i, j, k) = floored(s.gx(i) * std::sqrt(wm * wm + vm * vm));
            }

            // Walls normal to y.
            for (int k = r; k <= rmax && ((j >= 2 && k <= s.level(i, j - 1)) || (j <= nj - 2 && k <= s.level(i, j + 1)));
                 ++k) {
                const float wm = 0.5f * (s.w(i, j, k) + s.w(i, j, k + 1));
                const float um = 0.5f * (s.u(i, j, k) + s.u(i + 1, j, k));
                s.ustar_wall_y(i, j, k) = floored(s.gy(j) * std::sqrt(wm * wm + um * um));
            }

            // Horizontal surfaces (floors and ceilings of passages, roofs).
            for (int k = r; k <= rmax; ++k) {
                const float um = 0.5f * (s.u(i, j, k) + s.u(i + 1, j, k));
                const float vm = 0.5f * (s.v(i, j, k) + s.v(i, j + 1, k));
                s.ustar_wall_z(i, j, k) = floored(s.gz(k) * std::sqrt(um * um + vm * vm));
            }
        }
    }
}

}  // namespace zephlo
