#include "model/smolarkiewicz.h"

#include <cmath>

#include "model/edges.h"

namespace zephlo {

namespace {

constexpr float kGuard = 1.0e-15f;

inline float pos(float x) { return x > 0.0f ? x : 0.0f; }
inline float neg(float x) { return x < 0.0f ? x : 0.0f; }

// Courant number of what a donor-cell step takes out of a cell through its
// faces: the velocities that leave the cell, each over the cell's width, times
// the time step (tx = dt/dx and so on). The ground face of layer 2 carries no
// flux, so the caller passes 0 for wb there.
inline float outflow_courant(float uw, float ue, float vs, float vn, float wb, float wt, float tx, float ty,
                             float tz) {
    return tx * (pos(ue) - neg(uw)) + ty * (pos(vn) - neg(vs)) + tz * (pos(wt) - neg(wb));
}

// Donor-cell step: out = D(c; U, V, W) at the computed cells. The flux through
// the ground face of layer 2 is left out. With kCheck, the step also tells
// whether the faces take more than kMaxOutflowCourant out of some cell; the
// result is the same either way.
template <bool kCheck>
bool upstream_step(ModelState& s, const Real3& c, const Real3& U, const Real3& V, const Real3& W, float dt,
                   Real3& out) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    bool exceeded = false;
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
                const float tx = dt / s.dx(i);
                out(i, j, k) = cc + tx * (fw - fe) + ty * (fs - fn) + tz * (fb - ft);
                if constexpr (kCheck) {
                    const float taken = outflow_courant(uw, ue, vs, vn, k == 2 ? 0.0f : wb, wt, tx, ty, tz);
                    exceeded |= taken > kMaxOutflowCourant;
                }
            }
        }
    }
    return exceeded;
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

// The antidiffusive velocity a of a face whose transport velocity is U, cut
// to kMaxAntidiffusiveRatio times |U| where it is larger, its sign kept
// (counted in `cut`); unbounded, or a NaN, a as it is.
template <bool kBounded>
inline float at_most(float a, float U, long& cut) {
    if constexpr (kBounded) {
        const float limit = kMaxAntidiffusiveRatio * std::fabs(U);
        if (a > limit) {
            ++cut;
            return limit;
        }
        if (a < -limit) {
            ++cut;
            return -limit;
        }
    }
    return a;
}

// Antidiffusive velocities of one pass from s.c1 and the transport velocities;
// returns the number of faces where a velocity was cut.
template <bool kBounded>
long antidiffusive_velocities(ModelState& s, float dt) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    long cut = 0;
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
                const float anti = A - static_cast<float>(s.mask_u(i, j, k)) * dt * U *
                                        (gy * vbar / (N + S) + gz * wbar / (T + B));
                s.ua(i, j, k) = at_most<kBounded>(anti, U, cut);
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
                const float anti = A - static_cast<float>(s.mask_v(i, j, k)) * dt * V *
                                        (gx * ubar / (E + W) + gz * wbar / (T + B));
                s.va(i, j, k) = at_most<kBounded>(anti, V, cut);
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
                const float anti = A - static_cast<float>(s.mask_w(i, j, k)) * dt * Wf *
                                        (gy * vbar / (N + S) + gx * ubar / (E + W));
                s.wa(i, j, k) = at_most<kBounded>(anti, Wf, cut);
            }
    }
    return cut;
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

// Each face leaves exactly one cell (its sign tells which), and scaling keeps
// the sign, so the order of the cells does not matter and a cell's incoming
// faces are left alone. The factor is lowered by single units in the last
// place until the scaled sum, computed as the step's check computes it, lies
// within the bound.
long bound_corrective_outflow(ModelState& s, float dt) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    long limited = 0;
    for (int k = 2; k <= nk - 2; ++k) {
        const float tz = dt / s.dz(k);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ty = dt / s.dy(j);
            for (int i = 2; i <= ni - 2; ++i) {
                const float tx = dt / s.dx(i);
                float& uw = s.ua(i, j, k);
                float& ue = s.ua(i + 1, j, k);
                float& vs = s.va(i, j, k);
                float& vn = s.va(i, j + 1, k);
                float& wb = s.wa(i, j, k);
                float& wt = s.wa(i, j, k + 1);
                const float wb_flux = k == 2 ? 0.0f : wb;
                const float taken = outflow_courant(uw, ue, vs, vn, wb_flux, wt, tx, ty, tz);
                if (!(taken > kMaxOutflowCourant)) continue;
                // f is 0 only when the sum overflows; the faces that leave
                // the cell then carry nothing.
                auto scaled = [](float v, bool leaves, float f) { return leaves ? (f > 0.0f ? v * f : 0.0f) : v; };
                float f = kMaxOutflowCourant / taken;
                for (;;) {
                    const float t = outflow_courant(scaled(uw, uw < 0.0f, f), scaled(ue, ue > 0.0f, f),
                                                    scaled(vs, vs < 0.0f, f), scaled(vn, vn > 0.0f, f),
                                                    scaled(wb_flux, wb_flux < 0.0f, f), scaled(wt, wt > 0.0f, f), tx,
                                                    ty, tz);
                    if (t <= kMaxOutflowCourant || f == 0.0f) break;
                    f = std::nextafter(f, 0.0f);
                }
                uw = scaled(uw, uw < 0.0f, f);
                ue = scaled(ue, ue > 0.0f, f);
                vs = scaled(vs, vs < 0.0f, f);
                vn = scaled(vn, vn > 0.0f, f);
                if (k > 2) wb = scaled(wb, wb < 0.0f, f);
                wt = scaled(wt, wt > 0.0f, f);
                ++limited;
            }
        }
    }
    return limited;
}

void advect_smolarkiewicz(ModelState& s, float dt, int nik, bool bounded) {
    upstream_step<false>(s, s.c_work, s.u, s.v, s.w, dt, s.c1);
    s.c_bounds = 0;
    if (nik <= 0) return;  // c_adv = c1

    boundary_copies(s, s.c1);
    set_transport(s, s.u, s.v, s.w);
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int pass = 1; pass <= nik; ++pass) {
        if (!bounded) {
            antidiffusive_velocities<false>(s, dt);
            upstream_step<false>(s, s.c1, s.ua, s.va, s.wa, dt, s.c2);
        } else {
            s.c_bounds += antidiffusive_velocities<true>(s, dt);
            if (upstream_step<true>(s, s.c1, s.ua, s.va, s.wa, dt, s.c2)) {
                // The velocities would take more out of some cell than it
                // holds: bounded there, and the step is made again.
                s.c_bounds += bound_corrective_outflow(s, dt);
                upstream_step<false>(s, s.c1, s.ua, s.va, s.wa, dt, s.c2);
            }
        }
        boundary_copies(s, s.c2);
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 1; j <= nj - 1; ++j)
                for (int i = 1; i <= ni - 1; ++i) s.c1(i, j, k) = s.c2(i, j, k);
        set_transport(s, s.ua, s.va, s.wa);
    }
}

}  // namespace zephlo
