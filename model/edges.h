#pragma once
// Velocity components at the storage points of the other components: u at v
// and w faces, v at u and w faces, w at u and v faces. Each value is the mean
// over the cell extent of the component, interpolated linearly to the face and
// multiplied by that face's mask, so a closed face gives exactly 0.
//
// The two letters after "at" name the pair of components: xy is u with v, xz
// u with w, yz v with w. The ut/vt/wt forms read the transport velocities of
// the dispersion advection instead of the current wind.
//
// Horizontal indices are clamped to 2..n-1 (first the upper bound, then any
// value below 3 becomes 2); vertical ones only to at most nk-1. The clamped
// index is used for the mask as well.
#include "model/state.h"

namespace zephlo {

namespace edge_detail {

// Row or column clamp to 2..n-1.
inline int clamp_lateral(int m, int n) {
    int c = m >= n - 1 ? n - 1 : m;
    if (c < 3) c = 2;
    return c;
}

// Layer clamp: at most nk-1, no lower bound.
inline int clamp_vertical(int k, int nk) { return k >= nk - 1 ? nk - 1 : k; }

// f (a u-type field) at the v face (i, j, k).
inline float x_field_at_v_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int jc = clamp_lateral(j, s.nj);
    const float lo = 0.5f * (f(i, jc - 1, k) + f(i + 1, jc - 1, k));
    const float hi = 0.5f * (f(i, jc, k) + f(i + 1, jc, k));
    const float val = s.ay(jc - 1) * hi + s.by(jc) * lo;
    return static_cast<float>(s.mask_v(i, jc, k)) * val;
}

// f (a u-type field) at the w face (i, j, k).
inline float x_field_at_w_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int kc = clamp_vertical(k, s.nk);
    const float lo = 0.5f * (f(i, j, kc - 1) + f(i + 1, j, kc - 1));
    const float hi = 0.5f * (f(i, j, kc) + f(i + 1, j, kc));
    const float val = s.az(kc - 1) * hi + s.bz(kc) * lo;
    return static_cast<float>(s.mask_w(i, j, kc)) * val;
}

// f (a v-type field) at the u face (i, j, k).
inline float y_field_at_u_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int ic = clamp_lateral(i, s.ni);
    const float lo = 0.5f * (f(ic - 1, j, k) + f(ic - 1, j + 1, k));
    const float hi = 0.5f * (f(ic, j, k) + f(ic, j + 1, k));
    const float val = s.ax(ic - 1) * hi + s.bx(ic) * lo;
    return static_cast<float>(s.mask_u(ic, j, k)) * val;
}

// f (a v-type field) at the w face (i, j, k).
inline float y_field_at_w_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int kc = clamp_vertical(k, s.nk);
    const float lo = 0.5f * (f(i, j, kc - 1) + f(i, j + 1, kc - 1));
    const float hi = 0.5f * (f(i, j, kc) + f(i, j + 1, kc));
    const float val = s.az(kc - 1) * hi + s.bz(kc) * lo;
    return static_cast<float>(s.mask_w(i, j, kc)) * val;
}

// f (a w-type field) at the u face (i, j, k).
inline float z_field_at_u_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int ic = clamp_lateral(i, s.ni);
    const float lo = 0.5f * (f(ic - 1, j, k) + f(ic - 1, j, k + 1));
    const float hi = 0.5f * (f(ic, j, k) + f(ic, j, k + 1));
    const float val = s.ax(ic - 1) * hi + s.bx(ic) * lo;
    return static_cast<float>(s.mask_u(ic, j, k)) * val;
}

// f (a w-type field) at the v face (i, j, k).
inline float z_field_at_v_face(const ModelState& s, const Real3& f, int i, int j, int k) {
    const int jc = clamp_lateral(j, s.nj);
    const float lo = 0.5f * (f(i, jc - 1, k) + f(i, jc - 1, k + 1));
    const float hi = 0.5f * (f(i, jc, k) + f(i, jc, k + 1));
    const float val = s.ay(jc - 1) * hi + s.by(jc) * lo;
    return static_cast<float>(s.mask_v(i, jc, k)) * val;
}

}  // namespace edge_detail

// ---- current wind u, v, w ----

// u at the centre of the v face (i, j, k).
inline float u_at_xy_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::x_field_at_v_face(s, s.u, i, j, k);
}
// u at the centre of the w face (i, j, k).
inline float u_at_xz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::x_field_at_w_face(s, s.u, i, j, k);
}
// v at the centre of the u face (i, j, k).
inline float v_at_xy_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::y_field_at_u_face(s, s.v, i, j, k);
}
// v at the centre of the w face (i, j, k).
inline float v_at_yz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::y_field_at_w_face(s, s.v, i, j, k);
}
// w at the centre of the u face (i, j, k).
inline float w_at_xz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::z_field_at_u_face(s, s.w, i, j, k);
}
// w at the centre of the v face (i, j, k).
inline float w_at_yz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::z_field_at_v_face(s, s.w, i, j, k);
}

// ---- transport velocities ut, vt, wt of the dispersion advection ----

inline float ut_at_xy_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::x_field_at_v_face(s, s.ut, i, j, k);
}
inline float ut_at_xz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::x_field_at_w_face(s, s.ut, i, j, k);
}
inline float vt_at_xy_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::y_field_at_u_face(s, s.vt, i, j, k);
}
inline float vt_at_yz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::y_field_at_w_face(s, s.vt, i, j, k);
}
inline float wt_at_xz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::z_field_at_u_face(s, s.wt, i, j, k);
}
inline float wt_at_yz_edge(const ModelState& s, int i, int j, int k) {
    return edge_detail::z_field_at_v_face(s, s.wt, i, j, k);
}

}  // namespace zephlo
