#include "model/smolarkiewicz.h"

#include <cmath>

#include "model/edges.h"

namespace zephlo {

namespace {

constexpr float kGuard = 1.0e-15f;

inline float pos(float x) { return x > 0.0f ? x : 0.0f; }
inline float neg(float x) { return x < 0.0f ? x : 0.0f; }

// Donor-cell step: out = D(c; U, V, W) at the computed cells. The flux through
// the ground face of layer 2 is left out.
void upstream_step(ModelState& s, const Real3& c, const Real3& U, const Real3& V, const Real3& W, float dt,
                   Real3& out) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k) {
        const float tz = dt / s.dz(k);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ty = dt / s.dy(j);
            for (int i = 2; i <= ni - 2; ++i) {
                const float cc = c(i, j, k);
                const float uw = U(i, j, k), ue = U(i + 1, j, k);
                const float vs = V(i, j, k), vn = V(i, j + 1, k);
                const float wb = W(i, j, k), wt = W(i, j, k + 1);
                const float fw = pos(uw) * c(i - 1, j, k) + neg(uw) * cc;
                const float fe = pos(ue) * cc + neg(ue) * c(i + 1, j, k);
                const float fs = pos(vs) * c(i, j - 1, k) + neg(vs) * cc;
                const float fn = pos(vn) * cc + neg(vn) * c(i, j + 1, k);
                const float fb = k == 2 ? 0.0f : pos(wb) * c(i, j, k - 1) + neg(wb) * cc;
                const float ft = pos(wt) * cc + neg(wt) * c(i, j, k + 1);
                out(i, j, k) = cc + dt / s.dx(i) * (fw - fe) + ty * (fs - fn) + tz * (fb - ft);
            }
        }
    }
}

// Zero-gradient copies into the boundary ring, x first, then y (corners from x).
void boundary_copies(ModelState& s, Real3& c) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k) {
        for (int j = 2; j <= nj - 2; ++j) {
            c(1, j, k) = c(2, j, k);
            c(ni - 1, j, k) = c(ni - 2, j, k);
        }
        for (int i = 1; i <= ni - 1; ++i) {
            c(i, 1, k) = c(i, 2, k);
            c(i, nj - 1, k) = c(i, nj - 2, k);
        }
    }
}

// Antidiffusive velocities of one pass from s.c1 and the transport velocities.
void antidiffusive_velocities(ModelState& s, float dt) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& c1 = s.c1;

    // u faces
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 1; ++i) {
                const float a = s.ax(i - 1), b = s.bx(i);
                auto face = [&](int jj, int kk) { return a * c1(i, jj, kk) + b * c1(i - 1, jj, kk); };
                const float U = s.ut(i, j, k);
                const float A = (std::fabs(U) * s.dx(i) - dt * (U * U)) *
                                ((c1(i, j, k) - c1(i - 1, j, k)) / s.cx(i - 1)) / (2.0f * face(j, k) + kGuard);
                const float S = face(j - 1, k) + kGuard, N = face(j + 1, k) + kGuard;
                const float gy = (N - S) / (s.cy(j - 1) + s.cy(j));
                const float vbar = vt_at_xy_edge(s, i, j, k);
                const float B = k == 2 ? 0.0f : face(j, k - 1) + kGuard, T = face(j, k + 1) + kGuard;
                const float gz = (T - B) / (s.cz(k - 1) + s.cz(k));
                const float wbar = wt_at_xz_edge(s, i, j, k);
                s.ua(i, j, k) = A - static_cast<float>(s.mask_u(i, j, k)) * dt * U *
                                        (gy * vbar / (N + S) + gz * wbar / (T + B));
            }

    // v faces
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 1; ++j) {
            const float a = s.ay(j - 1), b = s.by(j);
            for (int i = 2; i <= ni - 2; ++i) {
                auto face = [&](int ii, int kk) { return a * c1(ii, j, kk) + b * c1(ii, j - 1, kk); };
                const float V = s.vt(i, j, k);
                const float A = (std::fabs(V) * s.dy(j) - dt * (V * V)) *
                                ((c1(i, j, k) - c1(i, j - 1, k)) / s.cy(j - 1)) / (2.0f * face(i, k) + kGuard);
                const float W = face(i - 1, k) + kGuard, E = face(i + 1, k) + kGuard;
                const float gx = (E - W) / (s.cx(i - 1) + s.cx(i));
                const float ubar = ut_at_xy_edge(s, i, j, k);
                const float B = k == 2 ? 0.0f : face(i, k - 1) + kGuard, T = face(i, k + 1) + kGuard;
                const float gz = (T - B) / (s.cz(k - 1) + s.cz(k));
                const float wbar = wt_at_yz_edge(s, i, j, k);
                s.va(i, j, k) = A - static_cast<float>(s.mask_v(i, j, k)) * dt * V *
                                        (gx * ubar / (E + W) + gz * wbar / (T + B));
            }
        }

    // w faces; the ground face of layer 2 carries none
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 2; ++i) s.wa(i, j, 2) = 0.0f;
    for (int k = 3; k <= nk - 2; ++k) {
        const float a = s.az(k - 1), b = s.bz(k);
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                auto face = [&](int ii, int jj) { return a * c1(ii, jj, k) + b * c1(ii, jj, k - 1); };
                const float Wf = s.wt(i, j, k);
                const float A = (std::fabs(Wf) * s.dz(k) - dt * (Wf * Wf)) *
                                ((c1(i, j, k) - c1(i, j, k - 1)) / s.cz(k - 1)) / (2.0f * face(i, j) + kGuard);
                const float S = face(i, j - 1) + kGuard, N = face(i, j + 1) + kGuard;
                const float gy = (N - S) / (s.cy(j - 1) + s.cy(j));
                const float vbar = vt_at_yz_edge(s, i, j, k);
                const float W = face(i - 1, j) + kGuard, E = face(i + 1, j) + kGuard;
                const float gx = (E - W) / (s.cx(i - 1) + s.cx(i));
                const float ubar = ut_at_xz_edge(s, i, j, k);
                s.wa(i, j, k) = A - static_cast<float>(s.mask_w(i, j, k)) * dt * Wf *
                                        (gy * vbar / (N + S) + gx * ubar / (E + W));
            }
    }
}

// Transport velocities of the next pass from the given face fields (the wind
// for the first pass, the antidiffusive velocities afterwards).
void set_transport(ModelState& s, const Real3& U, const Real3& V, const Real3& W) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k) {
        for (int j = 1; j <= nj - 1; ++j) {
            for (int i = 2; i <= ni - 1; ++i) s.ut(i, j, k) = U(i, j, k);
            s.ut(1, j, k) = 0.0f;
            s.ut(ni, j, k) = 0.0f;
        }
        for (int i = 1; i <= ni - 1; ++i) {
            for (int j = 2; j <= nj - 1; ++j) s.vt(i, j, k) = V(i, j, k);
            s.vt(i, 1, k) = 0.0f;
            s.vt(i, nj, k) = 0.0f;
        }
    }
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i) {
            for (int k = 2; k <= nk - 2; ++k) s.wt(i, j, k) = W(i, j, k);
            s.wt(i, j, 1) = 0.0f;
            s.wt(i, j, nk) = 0.0f;
        }
}

}  // namespace

void advect_smolarkiewicz(ModelState& s, float dt, int nik) {
    upstream_step(s, s.c_work, s.u, s.v, s.w, dt, s.c1);
    if (nik <= 0) return;  // c_adv = c1

    boundary_copies(s, s.c1);
    set_transport(s, s.u, s.v, s.w);
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int pass = 1; pass <= nik; ++pass) {
        antidiffusive_velocities(s, dt);
        upstream_step(s, s.c1, s.ua, s.va, s.wa, dt, s.c2);
        boundary_copies(s, s.c2);
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 1; j <= nj - 1; ++j)
                for (int i = 1; i <= ni - 1; ++i) s.c1(i, j, k) = s.c2(i, j, k);
        set_transport(s, s.ua, s.va, s.wa);
    }
}

}  // namespace zephlo
