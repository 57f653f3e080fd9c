// The Smolarkiewicz advection and the concentration step written out plainly,
// step by step in the order of their description (with the diffusion sweeps
// leaving the boundary face out of the explicit parts at the ends of the
// horizontal lines), one tridiag_solve per line, and with the bounds of the
// corrective passes as a plain sequence: every antidiffusive velocity cut to
// its ratio, then every cell's outflow scaled (bound_corrective_outflow),
// then the corrective step. The model's routines, which check the outflow in
// the step and make it again only where it is exceeded, must agree bit for
// bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/edges.h"
#include "model/scalar_exchange.h"
#include "model/smolarkiewicz.h"
#include "model/tridiag.h"
#include "reference_case.h"

namespace zephlo {
namespace {

namespace plain {

// Added to denominators and to neighbouring face values so that an all-zero field still gives
// finite ratios: with c1 zero everywhere, F is 0 and A divides by 2·0 + kEps, giving 0 rather than
// NaN.
constexpr float kEps = 1.0e-15f;

// plus and minus split a face velocity by sign so that each flux takes the upwind cell. At face i
// with U = 2, fw = 2·c(i-1); with U = -2, fw = -2·c(i).
float plus(float x) { return std::max(x, 0.0f); }
float minus(float x) { return std::min(x, 0.0f); }
// Turns a mask value into a float multiplier, so a mask of 0 removes the term it multiplies.
float m(int32_t mask) { return static_cast<float>(mask); }

// The upstream operator D(c; U, V, W) at every computed cell, into out.
void upstream(ModelState& s, const Real3& c, const Real3& U, const Real3& V, const Real3& W, float dt, Real3& out) {
    // Only computed cells 2..ni-2 are written, but the fluxes read i-1 and i+1, so the boundary
    // ring must already hold values. Example: U(i) = 2, c(i-1) = 1 and U(i+1) = 1, c(i) = 3 give
    // fw = 2 and fe = 3.
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                const float fw = plus(U(i, j, k)) * c(i - 1, j, k) + minus(U(i, j, k)) * c(i, j, k);
                const float fe = plus(U(i + 1, j, k)) * c(i, j, k) + minus(U(i + 1, j, k)) * c(i + 1, j, k);
                const float fs = plus(V(i, j, k)) * c(i, j - 1, k) + minus(V(i, j, k)) * c(i, j, k);
                const float fn = plus(V(i, j + 1, k)) * c(i, j, k) + minus(V(i, j + 1, k)) * c(i, j + 1, k);
                // The bottom face of the lowest layer carries no flux, so nothing crosses the
                // ground even where W there is nonzero.
                const float fb = k == 2 ? 0.0f : plus(W(i, j, k)) * c(i, j, k - 1) + minus(W(i, j, k)) * c(i, j, k);
                const float ft = plus(W(i, j, k + 1)) * c(i, j, k) + minus(W(i, j, k + 1)) * c(i, j, k + 1);
                // Flux form with inflow minus outflow per direction: with dt = 1, dx = 2, fw = 2
                // and fe = 3, the x part adds -0.5 to c.
                out(i, j, k) = c(i, j, k) + dt / s.dx(i) * (fw - fe) + dt / s.dy(j) * (fs - fn) +
                               dt / s.dz(k) * (fb - ft);
            }
}

// Zero-gradient values on the horizontal ring for layers 2..nk-2. The j loop runs after the i loop
// and over i = 1..ni-1, so the corners copy the side values set just before.
void copies(ModelState& s, Real3& c) {
    for (int k = 2; k <= s.nk - 2; ++k) {
        for (int j = 2; j <= s.nj - 2; ++j) {
            c(1, j, k) = c(2, j, k);
            c(s.ni - 1, j, k) = c(s.ni - 2, j, k);
        }
        for (int i = 1; i <= s.ni - 1; ++i) {
            c(i, 1, k) = c(i, 2, k);
            c(i, s.nj - 1, k) = c(i, s.nj - 2, k);
        }
    }
}

// Transport velocities from a, b, c over the ranges of the first pass.
void transport(ModelState& s, const Real3& a, const Real3& b, const Real3& c) {
    // Inner faces take a, b, c and the outermost faces 1 and ni (nj, nk) are zeroed, so the
    // following antidiffusive pass sees no transport through them.
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 1; j <= s.nj - 1; ++j) {
            for (int i = 2; i <= s.ni - 1; ++i) s.ut(i, j, k) = a(i, j, k);
            s.ut(1, j, k) = 0.0f;
            s.ut(s.ni, j, k) = 0.0f;
        }
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int i = 1; i <= s.ni - 1; ++i) {
            for (int j = 2; j <= s.nj - 1; ++j) s.vt(i, j, k) = b(i, j, k);
            s.vt(i, 1, k) = 0.0f;
            s.vt(i, s.nj, k) = 0.0f;
        }
    for (int i = 1; i <= s.ni - 1; ++i)
        for (int j = 1; j <= s.nj - 1; ++j) {
            for (int k = 2; k <= s.nk - 2; ++k) s.wt(i, j, k) = c(i, j, k);
            s.wt(i, j, 1) = 0.0f;
            s.wt(i, j, s.nk) = 0.0f;
        }
}

// An antidiffusive velocity cut to kMaxAntidiffusiveRatio times the
// transport velocity U of its face.
float cut(float a, float U) {
    // With limit L = ratio·|U|, a value inside [-L, L] is kept and a larger one becomes L with the
    // sign of a. Example: a = -5, L = 3 gives -3. U = 0 gives L = 0, so any nonzero a becomes a
    // signed zero.
    const float limit = kMaxAntidiffusiveRatio * std::fabs(U);
    return std::fabs(a) > limit ? std::copysign(limit, a) : a;
}

// Computes ua, va and wa from the first-pass field c1 and the transport velocities ut, vt, wt. The
// cross terms read those velocities at cell edges through the *_at_*_edge helpers.
void antidiffusive(ModelState& s, float dt) {
    const Real3& c1 = s.c1;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int i = 2; i <= ni - 1; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                // Interpolates c1 to the x face between i-1 and i with weights ax(i-1) and bx(i).
                // It is reused in the rows j±1 and layers k±1 for the cross gradients.
                auto F = [&](int jj, int kk) { return s.ax(i - 1) * c1(i, jj, kk) + s.bx(i) * c1(i - 1, jj, kk); };
                const float U = s.ut(i, j, k);
                // The main term (|U|dx - dt·U²)·gradient/(2F) vanishes at Courant number 1.
                // Example: |U| = 2, dx = 4, dt = 2 gives 8 - 8 = 0.
                const float A = (std::fabs(U) * s.dx(i) - dt * (U * U)) *
                                ((c1(i, j, k) - c1(i - 1, j, k)) / s.cx(i - 1)) / (2.0f * F(j, k) + kEps);
                // Neighbour face values are shifted by kEps so that the sums N+S and T+B in the
                // cross terms stay nonzero. B is 0 in the lowest layer, so that gradient is taken
                // against the ground.
                const float S = F(j - 1, k) + kEps, N = F(j + 1, k) + kEps;
                const float Gy = (N - S) / (s.cy(j - 1) + s.cy(j));
                const float B = k == 2 ? 0.0f : F(j, k - 1) + kEps, T = F(j, k + 1) + kEps;
                const float Gz = (T - B) / (s.cz(k - 1) + s.cz(k));
                // The cross terms are multiplied by mask_u, so where it is 0 only the main term A
                // is kept. The result is cut to the ratio of this face's U.
                s.ua(i, j, k) = cut(A - m(s.mask_u(i, j, k)) * dt * U *
                                            (Gy * vt_at_xy_edge(s, i, j, k) / (N + S) + Gz * wt_at_xz_edge(s, i, j, k) / (T + B)),
                                    U);
            }
    // Same as ua with the roles of x and y exchanged; the faces run j = 2..nj-1.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 1; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                auto F = [&](int ii, int kk) { return s.ay(j - 1) * c1(ii, j, kk) + s.by(j) * c1(ii, j - 1, kk); };
                const float V = s.vt(i, j, k);
                const float A = (std::fabs(V) * s.dy(j) - dt * (V * V)) *
                                ((c1(i, j, k) - c1(i, j - 1, k)) / s.cy(j - 1)) / (2.0f * F(i, k) + kEps);
                const float W = F(i - 1, k) + kEps, E = F(i + 1, k) + kEps;
                const float Gx = (E - W) / (s.cx(i - 1) + s.cx(i));
                const float B = k == 2 ? 0.0f : F(i, k - 1) + kEps, T = F(i, k + 1) + kEps;
                const float Gz = (T - B) / (s.cz(k - 1) + s.cz(k));
                s.va(i, j, k) = cut(A - m(s.mask_v(i, j, k)) * dt * V *
                                            (Gx * ut_at_xy_edge(s, i, j, k) / (E + W) + Gz * wt_at_yz_edge(s, i, j, k) / (T + B)),
                                    V);
            }
    // wa on the ground face k = 2 stays 0, so no corrective flux crosses the ground; faces start
    // at k = 3.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j) {
            s.wa(i, j, 2) = 0.0f;
            for (int k = 3; k <= nk - 2; ++k) {
                auto F = [&](int ii, int jj) { return s.az(k - 1) * c1(ii, jj, k) + s.bz(k) * c1(ii, jj, k - 1); };
                const float Wv = s.wt(i, j, k);
                const float A = (std::fabs(Wv) * s.dz(k) - dt * (Wv * Wv)) *
                                ((c1(i, j, k) - c1(i, j, k - 1)) / s.cz(k - 1)) / (2.0f * F(i, j) + kEps);
                const float S = F(i, j - 1) + kEps, N = F(i, j + 1) + kEps;
                const float Gy = (N - S) / (s.cy(j - 1) + s.cy(j));
                const float W = F(i - 1, j) + kEps, E = F(i + 1, j) + kEps;
                const float Gx = (E - W) / (s.cx(i - 1) + s.cx(i));
                s.wa(i, j, k) = cut(A - m(s.mask_w(i, j, k)) * dt * Wv *
                                            (Gy * vt_at_yz_edge(s, i, j, k) / (N + S) + Gx * ut_at_xz_edge(s, i, j, k) / (E + W)),
                                    Wv);
            }
        }
}

// c_adv into s.c1 from c0 = s.c_work.
void advect(ModelState& s, float dt, int nik) {
    // First pass with the model winds from c_work into c1. With nik ≤ 0 the result is plain
    // upstream, and ua, va, wa are left as they were.
    upstream(s, s.c_work, s.u, s.v, s.w, dt, s.c1);
    if (nik <= 0) return;
    // The ring must hold values before antidiffusive reads c1 at i±1 and j±1.
    copies(s, s.c1);
    transport(s, s.u, s.v, s.w);
    for (int p = 1; p <= nik; ++p) {
        antidiffusive(s, dt);
        // Comes after antidiffusive has set all three velocity fields and before the corrective
        // upstream step that uses them.
        bound_corrective_outflow(s, dt);
        upstream(s, s.c1, s.ua, s.va, s.wa, dt, s.c2);
        copies(s, s.c2);
        // Copies the corrected field, ring included, back into c1, so the next pass and the caller
        // read it there.
        for (int i = 1; i <= s.ni - 1; ++i)
            for (int j = 1; j <= s.nj - 1; ++j)
                for (int k = 2; k <= s.nk - 2; ++k) s.c1(i, j, k) = s.c2(i, j, k);
        // The next pass transports with this pass's antidiffusive velocities.
        transport(s, s.ua, s.va, s.wa);
    }
}

// Adds sources, then applies deposition and settling, then advection into c1. Diffusion follows as
// a vertical implicit sweep with explicit horizontal parts, then y and x sweeps. Last come the
// step statistics and the outflow boundaries.
void concentration_step(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float dt = s.run.dt;
    Real3 &c = s.c, &cs = s.c_work;
    Real3 &aW = s.c_coef_w, &aE = s.c_coef_e, &aS = s.c_coef_s, &aN = s.c_coef_n, &aB = s.c_coef_b, &aT = s.c_coef_t;
    // Diffusion coefficients are built only on step 1 and kept in the c_coef_* fields. Steps 2 and
    // later reuse them unchanged.
    if (s.run.step == 1)
        for (int i = 2; i <= ni - 2; ++i)
            for (int j = 2; j <= nj - 2; ++j)
                for (int k = 2; k <= nk - 2; ++k) {
                    float KW, KE, KS, KN, KB, KT;
                    scalar_face_exchange(s, i, j, k, KW, KE, KS, KN, KB, KT, 1);
                    // Example: dt = 1, K = 2, dx = 4, hx(i) = hx(i-1) = 1, mask 1 gives -2/(4·2) =
                    // -0.25. With mask 0 only hx(i) is used. All coefficients come out negative,
                    // which makes the diagonals 1 - a - a' exceed 1.
                    aW(i, j, k) = -dt * KW / (s.dx(i) * (s.hx(i) + m(s.mask_u(i, j, k)) * s.hx(i - 1)));
                    aE(i, j, k) = -dt * KE / (s.dx(i) * (s.hx(i) + m(s.mask_u(i + 1, j, k)) * s.hx(i + 1)));
                    aS(i, j, k) = -dt * KS / (s.dy(j) * (s.hy(j) + m(s.mask_v(i, j, k)) * s.hy(j - 1)));
                    aN(i, j, k) = -dt * KN / (s.dy(j) * (s.hy(j) + m(s.mask_v(i, j + 1, k)) * s.hy(j + 1)));
                    aB(i, j, k) = -dt * KB / (s.dz(k) * (s.hz(k) + m(s.mask_w(i, j, k)) * s.hz(k - 1)));
                    aT(i, j, k) = -dt * KT / (s.dz(k) * (s.hz(k) + m(s.mask_w(i, j, k + 1)) * s.hz(k + 1)));
                }
    // Explicit source step into c_work, which advect reads as its start field.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) cs(i, j, k) = c(i, j, k) + dt * s.source(i, j, k);
    const float vs = s.settling, vd = s.deposition;
    // Acts on layer r = level(i,j) of each column, only when settling or deposition is positive.
    if (vs > 0.0f || vd > 0.0f)
        for (int i = 2; i <= ni - 2; ++i)
            for (int j = 2; j <= nj - 2; ++j) {
                const int r = s.level(i, j);
                const float b = cs(i, j, r);
                // Deposition removes the fraction vd·dt/dz(r) of that cell. Example: vd = 0.005,
                // dt = 10, dz = 2 leaves 0.975·b.
                const float b1 = (1.0f - vd * dt / s.dz(r)) * b;
                cs(i, j, r) = b1;
                // dep adds the factor 1.29 times volume times rate. The settling part uses b1, the
                // value after deposition, and the deposition part uses b, the value before it.
                s.dep(i, j) = s.dep(i, j) + 1.29f * vs * dt * s.dx(i) * s.dy(j) * b1 + 1.29f * vd * dt * s.dx(i) * s.dy(j) * b;
                // Each layer moves toward the one above by vs·dt/dz(k), going upward so that each
                // cell reads its upper neighbour before that neighbour changes. Example: 1 and 3
                // with a factor of 0.1 give 1.2.
                for (int k = r; k <= nk - 2; ++k) cs(i, j, k) = cs(i, j, k) + (cs(i, j, k + 1) - cs(i, j, k)) * vs * dt / s.dz(k);
            }
    // Advects c_work, which already holds sources and settling, into s.c1.
    advect(s, dt, s.run.nik);
    const Real3& cadv = s.c1;

    // Vertical lines; the explicit parts leave out the boundary faces of the
    // first and last row of every horizontal line.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j) {
            // Horizontal diffusion enters explicitly as differences of the old c, and vertical
            // diffusion is implicit. Row k-1 holds layer k, giving rows 1..nk-3.
            for (int k = 2; k <= nk - 2; ++k) {
                const float cc = c(i, j, k);
                float d = cadv(i, j, k);
                // Because a is negative, a neighbour larger than cc raises d. Example: aW = -0.25,
                // c(i-1) = 4, cc = 2 adds 0.5.
                if (i != 2) d = d - aW(i, j, k) * (c(i - 1, j, k) - cc);
                if (i != ni - 2) d = d - aE(i, j, k) * (c(i + 1, j, k) - cc);
                if (j != 2) d = d - aS(i, j, k) * (c(i, j - 1, k) - cc);
                if (j != nj - 2) d = d - aN(i, j, k) * (c(i, j + 1, k) - cc);
                s.tri_a(k - 1) = aB(i, j, k);
                s.tri_b(k - 1) = 1.0f - aB(i, j, k) - aT(i, j, k);
                s.tri_c(k - 1) = aT(i, j, k);
                s.tri_d(k - 1) = d;
            }
            // The fixed top value c(nk-1) is moved to the right-hand side of the last row, so it
            // acts as a given boundary value.
            s.tri_d(nk - 3) = s.tri_d(nk - 3) - aT(i, j, nk - 2) * c(i, j, nk - 1);
            tridiag_solve(s, nk - 3);
            for (int k = 2; k <= nk - 2; ++k) cs(i, j, k) = s.tri_x(k - 1);
        }
    // Lines in y.
    for (int k = 2; k <= nk - 2; ++k)
        for (int i = 2; i <= ni - 2; ++i) {
            for (int j = 2; j <= nj - 2; ++j) {
                // mu, from mask_w of the face above, scales all of this row's y exchange. Where it
                // is 0, the row becomes identity with d = cs, and cs stays as it was.
                const float mu = m(s.mask_w(i, j, k + 1));
                const float cc = c(i, j, k);
                float d = cs(i, j, k);
                // With mu = 1, these terms cancel the explicit y part that the vertical sweep
                // subtracted, so y exchange ends up implicit only.
                if (j != 2) d = d + mu * aS(i, j, k) * (c(i, j - 1, k) - cc);
                if (j != nj - 2) d = d + mu * aN(i, j, k) * (c(i, j + 1, k) - cc);
                s.tri_a(j - 1) = mu * aS(i, j, k);
                s.tri_b(j - 1) = 1.0f - mu * aS(i, j, k) - mu * aN(i, j, k);
                s.tri_c(j - 1) = mu * aN(i, j, k);
                s.tri_d(j - 1) = d;
            }
            // Folding the outer coefficient into the diagonal sets the outside neighbour equal to
            // the end cell, so no flux crosses the boundary face. Example: a = -0.25, b = 1.5
            // gives a diagonal of 1.25.
            s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
            s.tri_b(nj - 3) = s.tri_b(nj - 3) + s.tri_c(nj - 3);
            tridiag_solve(s, nj - 3);
            for (int j = 2; j <= nj - 2; ++j) cs(i, j, k) = s.tri_x(j - 1);
        }
    // Lines in x.
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) {
            // Same as the y sweep along x, and it cancels the explicit x part of the vertical
            // sweep.
            for (int i = 2; i <= ni - 2; ++i) {
                const float mu = m(s.mask_w(i, j, k + 1));
                const float cc = c(i, j, k);
                float d = cs(i, j, k);
                if (i != 2) d = d + mu * aW(i, j, k) * (c(i - 1, j, k) - cc);
                if (i != ni - 2) d = d + mu * aE(i, j, k) * (c(i + 1, j, k) - cc);
                s.tri_a(i - 1) = mu * aW(i, j, k);
                s.tri_b(i - 1) = 1.0f - mu * aW(i, j, k) - mu * aE(i, j, k);
                s.tri_c(i - 1) = mu * aE(i, j, k);
                s.tri_d(i - 1) = d;
            }
            s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
            s.tri_b(ni - 3) = s.tri_b(ni - 3) + s.tri_c(ni - 3);
            tridiag_solve(s, ni - 3);
            for (int i = 2; i <= ni - 2; ++i) cs(i, j, k) = s.tri_x(i - 1);
        }
    // Step values and the new field.
    float cmax = 0.0f, dcmax = 0.0f, mnew = 0.0f, mold = 0.0f;
    // cmax starts at 0, so it is never negative. The mass weight is grouped as dz·(1.29·dx)·dy;
    // float rounding depends on that grouping, and the comparison is bitwise.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                dcmax = std::max(dcmax, std::fabs(cs(i, j, k) - c(i, j, k)));
                cmax = std::max(cmax, cs(i, j, k));
                const float mass = s.dz(k) * (1.29f * s.dx(i)) * s.dy(j);
                mnew = mnew + cs(i, j, k) * mass;
                mold = mold + c(i, j, k) * mass;
                // c is overwritten only after its old value has entered mold.
                c(i, j, k) = cs(i, j, k);
            }
    s.c_max = cmax;
    s.c_change_max = dcmax;
    // The 1e-30 keeps the division finite when the new mass is 0; zero old and new mass give 0.
    s.c_rel_change = std::fabs(mnew - mold) / (mnew + 1.0e-30f);
    // Outflow boundaries.
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            // Where flow leaves across a face, the boundary cell is extrapolated linearly from the
            // two inner cells and clipped at zero. Example: 3 and 5 give 1; 1 and 4 give -2,
            // clipped to 0.
            if (s.v(i, 2, k) < 0.0f) c(i, 1, k) = std::max(2.0f * c(i, 2, k) - c(i, 3, k), 0.0f);
            if (s.v(i, nj - 1, k) > 0.0f) c(i, nj - 1, k) = std::max(2.0f * c(i, nj - 2, k) - c(i, nj - 3, k), 0.0f);
        }
    // Runs after the y boundaries and over j = 1..nj-1, so the corners are extrapolated from the
    // row values just set.
    for (int j = 1; j <= nj - 1; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            if (s.u(2, j, k) < 0.0f) c(1, j, k) = std::max(2.0f * c(2, j, k) - c(3, j, k), 0.0f);
            if (s.u(ni - 1, j, k) > 0.0f) c(ni - 1, j, k) = std::max(2.0f * c(ni - 2, j, k) - c(ni - 3, j, k), 0.0f);
        }
}

}  // namespace plain

using test::first_difference;
using test::same_bits;

// The reference case with a concentration field that is zero in part of the
// domain (so that the guarded face values meet exact zeros), 0 outside the
// computed cells.
void fill_concentration(ModelState& s, Real3& f, uint32_t seed) {
    // A seeded generator gives both states the same field. Cells with i + j < 7 stay exactly zero.
    test::Random r(seed);
    f.fill(0.0f);
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) f(i, j, k) = i + j < 7 ? 0.0f : r.next(0.0f, 2.0e-6f);
}

// Runs nik 0, 1 and 2, each with two seeds and two calls per seed. bounds sums s.c_bounds over
// those calls and is checked only when nik > 0.
TEST(SmolarkiewiczReference, SameBitsAsThePlainFormulas) {
    for (const int nik : {0, 1, 2}) {
        long bounds = 0;
        for (const uint32_t seed : {4u, 9u}) {
            SCOPED_TRACE(testing::Message() << "nik " << nik << ", seed " << seed);
            ModelState s = test::reference_case(seed, false);
            // The copy is taken before any call, so both states start from the same work fields.
            ModelState ref = s;
            for (int call = 0; call < 2; ++call) {  // the second call starts from the work fields of the first
                fill_concentration(s, s.c_work, seed + call);
                // Both routines advect the same start field.
                ref.c_work = s.c_work;
                advect_smolarkiewicz(s, s.run.dt, nik);
                bounds += s.c_bounds;
                plain::advect(ref, ref.run.dt, nik);
                // same_bits compares bit patterns, so any rounding difference fails.
                EXPECT_TRUE(same_bits(s.c1, ref.c1)) << "c_adv " << first_difference(s.c1, ref.c1);
                EXPECT_TRUE(same_bits(s.ua, ref.ua)) << "ua " << first_difference(s.ua, ref.ua);
                EXPECT_TRUE(same_bits(s.va, ref.va)) << "va " << first_difference(s.va, ref.va);
                EXPECT_TRUE(same_bits(s.wa, ref.wa)) << "wa " << first_difference(s.wa, ref.wa);
            }
        }
        // The field's edge next to the empty corner makes the bounds act.
        if (nik > 0) {
            EXPECT_GT(bounds, 0) << "nik " << nik;
        }
    }
}

TEST(ConcentrationReference, SameBitsAsThePlainFormulas) {
    struct Case { int nik; float vs, vd; };
    // The cases are: no corrective pass and no settling; settling only; and settling with
    // deposition.
    for (const Case c : {Case{0, 0.0f, 0.0f}, Case{1, 0.02f, 0.0f}, Case{2, 0.01f, 0.005f}}) {
        SCOPED_TRACE(testing::Message() << "nik " << c.nik << ", vs " << c.vs << ", vd " << c.vd);
        ModelState s = test::reference_case(6, false);
        s.settling = c.vs;
        s.deposition = c.vd;
        s.source(3, 3, 2) = 1.0e-6f;  // ground
        s.source(6, 5, 4) = 3.0e-7f;  // aloft
        s.source(4, 4, 3) = 2.0e-7f;  // in the passage
        s.source(5, 4, 2) = 1.0e-7f;  // inside a building
        s.source(9, 7, 5) = 5.0e-7f;  // near the north-east corner
        // A follow-up run: values everywhere, boundary ring and top layer too.
        fill_concentration(s, s.c, 31);
        // A nonzero top layer makes the top boundary term of the vertical sweep act.
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) s.c(i, j, s.nk - 1) = 1.0e-8f;
        ModelState ref = s;
        // Three steps, so that steps 2 and 3 run on the coefficients kept from step 1.
        for (int n = 1; n <= 3; ++n) {
            // Both states get the same step number and pass count before each step.
            for (ModelState* t : {&s, &ref}) {
                t->run.step = n;
                t->run.nik = c.nik;
            }
            concentration_step(s);
            plain::concentration_step(ref);
            EXPECT_TRUE(same_bits(s.c, ref.c)) << "step " << n << ": c " << first_difference(s.c, ref.c);
            EXPECT_TRUE(same_bits(s.dep, ref.dep)) << "step " << n;
            // The step statistics must match exactly, not just within a tolerance.
            EXPECT_EQ(s.c_max, ref.c_max);
            EXPECT_EQ(s.c_change_max, ref.c_change_max);
            EXPECT_EQ(s.c_rel_change, ref.c_rel_change);
        }
    }
}

}  // namespace
}  // namespace zephlo
