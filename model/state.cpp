/*
 * Sizes every grid array of ModelState from ni, nj and nk, which must already hold the widened
 * grid's sizes. Axis metrics follow their axis, surface fields take ni by nj, and volume fields
 * and masks take ni by nj by nk.
 */
#include "model/state.h"

namespace zephlo {

void ModelState::allocate() {
    for (Real1* a : {&x, &dx, &hx, &cx, &ax, &bx, &gx, &fx}) a->allocate(ni);
    for (Real1* a : {&y, &dy, &hy, &cy, &ay, &by, &gy, &fy}) a->allocate(nj);
    for (Real1* a : {&z, &dz, &hz, &cz, &az, &bz, &gz, &fz}) a->allocate(nk);
    for (Real1* a : {&u_in, &v_in}) a->allocate(nk);
    // Longest grid line plus one: with ni = 90, nj = 60 and nk = 50 it is 91, so the batched
    // vectors below get 91 * kLineBatch = 728 entries.
    const int line = (ni > nj ? (ni > nk ? ni : nk) : (nj > nk ? nj : nk)) + 1;
    for (Real1* a : {&tri_a, &tri_b, &tri_c, &tri_d, &tri_x, &tri_w}) a->allocate(line);
    for (Real1* a : {&lines_a, &lines_b, &lines_c, &lines_d, &lines_x, &lines_w}) a->allocate(line * kLineBatch);

    level.allocate(ni, nj);
    for (Real2* a : {&z0, &z0u, &z0v, &dep, &fm_vface, &fm_uface, &fm_ground, &fh_ground, &ustar_ground})
        a->allocate(ni, nj);
    for (Int3* a : {&mask_u, &mask_v, &mask_w, &source_type}) a->allocate(ni, nj, nk);
    for (Real3* a : {&wall_dist, &source, &u, &v, &w, &u_new, &v_new, &w_new, &u_old, &v_old, &w_old, &p,
                     &km, &kh, &e, &eps, &s2, &n2, &ustar_wall_x, &ustar_wall_y, &ustar_wall_z, &c,
                     &diff_1, &diff_2, &diff_3, &diff_4})
        a->allocate(ni, nj, nk);
    for (Real3* a : {&pres_ax, &pres_ay, &pres_ab, &pres_at, &pres_ac, &div, &pres_rhs, &tke_work, &pres_beta,
                     &pres_gamma})
        a->allocate(ni, nj, nk);
    // Boundary outflow flags span one lateral face plane each: west and east are indexed by (j,
    // k), south and north by (i, k).
    for (Int2* a : {&out_west, &out_east}) a->allocate(nj, nk);
    for (Int2* a : {&out_south, &out_north}) a->allocate(ni, nk);
    for (Real3* a : {&c_work, &c_coef_w, &c_coef_e, &c_coef_s, &c_coef_n, &c_coef_b, &c_coef_t, &c1, &c2,
                     &ut, &vt, &wt, &ua, &va, &wa})
        a->allocate(ni, nj, nk);
}

}  // namespace zephlo
