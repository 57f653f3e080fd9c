// Pressure projection by line over-relaxation: horizontal Gauss-Seidel sweeps
// over the columns, each column's vertical line solved exactly. Before the
// sweeps the mass budget of the domain is balanced by a pressure gradient at
// the outflow faces of the lateral boundary.
#include "model/pressure.h"

#include <cmath>

#include "model/tridiag.h"

namespace zephlo {

namespace {

// Sweeps per call are capped, and pressure_sor returns after the cap even when the divergence is
// still above the criterion.
constexpr int kMaxSweeps = 50;

inline float fmask(int32_t m) { return static_cast<float>(m); }

// Boundary pressures from the inner neighbours, the outflow flags and the
// boundary gradient delta.
void boundary_pressures(ModelState& s, float delta) {
    // Each lateral boundary cell copies its inner neighbour, adding delta times the centre
    // distance only at open outflow faces. With cx(ni-2) = 10 and delta = 0.02, an open east
    // outflow face gives p(ni-1) = p(ni-2) + 0.2.
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Real3& p = s.p;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) {
            p(1, j, k) = p(2, j, k) + static_cast<float>(s.mask_u(2, j, k) * s.out_west(j, k)) * s.cx(1) * delta;
            p(ni - 1, j, k) = p(ni - 2, j, k) +
                              static_cast<float>(s.mask_u(ni - 1, j, k) * s.out_east(j, k)) * s.cx(ni - 2) * delta;
        }
    for (int k = 2; k <= nk - 2; ++k)
        for (int i = 1; i <= ni - 1; ++i) {
            // The end cells of the south and north rows copy cells set by the west and east pass
            // above, so that pass must run first.
            const bool corner = i == 1 || i == ni - 1;
            const int fs = corner ? 0 : s.out_south(i, k);
            const int fn = corner ? 0 : s.out_north(i, k);
            p(i, 1, k) = p(i, 2, k) + static_cast<float>(s.mask_v(i, 2, k) * fs) * s.cy(1) * delta;
            p(i, nj - 1, k) = p(i, nj - 2, k) + static_cast<float>(s.mask_v(i, nj - 1, k) * fn) * s.cy(nj - 2) * delta;
        }
}

// Mass balance of the lateral boundary from the predicted velocities: sets the
// outflow flags and returns the boundary gradient (0 when no face is an
// outflow face: zero gradient then).
float boundary_balance(ModelState& s, float rho_dt) {
    // The four sums are volume fluxes through the open faces of each side, positive toward +x or
    // +y, so f_e - f_w + f_n - f_s is the net outflow. a_out adds up the open area of leaving
    // faces. A net 2 m³/s over 100 m² gives 0.02 rho/dt.
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    float f_w = 0.0f, f_e = 0.0f, f_s = 0.0f, f_n = 0.0f, a_out = 0.0f;
    s.out_west.fill(0);
    s.out_east.fill(0);
    s.out_south.fill(0);
    s.out_north.fill(0);
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            const float uf = s.u(2, j, k);
            const float a = fmask(s.mask_u(2, j, k)) * s.dz(k) * s.dy(j);
            f_w = f_w + uf * a;
            if (uf < 0.0f) {
                s.out_west(j, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            const float uf = s.u(ni - 1, j, k);
            const float a = fmask(s.mask_u(ni - 1, j, k)) * s.dz(k) * s.dy(j);
            f_e = f_e + uf * a;
            if (uf > 0.0f) {
                s.out_east(j, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            const float vf = s.v(i, 2, k);
            const float a = fmask(s.mask_v(i, 2, k)) * s.dz(k) * s.dx(i);
            f_s = f_s + vf * a;
            if (vf < 0.0f) {
                s.out_south(i, k) = 1;
                a_out = a_out + a;
            }
        }
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            const float vf = s.v(i, nj - 1, k);
            const float a = fmask(s.mask_v(i, nj - 1, k)) * s.dz(k) * s.dx(i);
            f_n = f_n + vf * a;
            if (vf > 0.0f) {
                s.out_north(i, k) = 1;
                a_out = a_out + a;
            }
        }
    // The negated test also treats a NaN area as no outflow.
    if (!(a_out > 0.0f)) {
        // No outflow face: the balance cannot be formed; zero boundary gradient.
        s.out_west.fill(0);
        s.out_east.fill(0);
        s.out_south.fill(0);
        s.out_north.fill(0);
        return 0.0f;
    }
    return rho_dt * ((f_e - f_w) + (f_n - f_s)) / a_out;
}

// The previous location is passed in because max_divergence leaves it as it was when every |div|
// is 0.
void record_divergence(ModelState& s) {
    divergence_field(s);
    int32_t i = s.max_div_i, j = s.max_div_j, k = s.max_div_k;
    float dmax = 0.0f;
    max_divergence(s, dmax, i, j, k);
    s.max_div = dmax;
    s.max_div_i = i;
    s.max_div_j = j;
    s.max_div_k = k;
}

// A cell takes part in the line solve when one of its lateral faces is open;
// the others keep their pressure.
inline bool takes_part(const ModelState& s, size_t o, ptrdiff_t sj) {
    // At offset o, mu[o] and mu[o+1] are the cell's west and east u faces, and mv[o] and mv[o+sj]
    // its south and north v faces. Open w faces alone do not make a cell take part.
    const int32_t* mu = s.mask_u.data();
    const int32_t* mv = s.mask_v.data();
    return mu[o] + mu[o + 1] + mv[o] + mv[o + sj] > 0;
}

// Matrix of the column line (i, j) as the sweep assembles it: rows 1..n for
// k = 2..nk-2, zero gradient at both ends.
void column_matrix(const ModelState& s, int i, int j, float* a, float* b, float* c) {
    // Row r holds layer k = r + 1, and a cell that does not take part gets an identity row.
    // Folding a[1] into b[1] and c[n] into b[n] ties the pressures below layer 2 and above nk-2 to
    // their neighbours.
    const int nk = s.nk;
    const int n = nk - 3;
    const ptrdiff_t sj = s.ni;
    for (int k = 2; k <= nk - 2; ++k) {
        const int r = k - 1;
        if (takes_part(s, s.p.index(i, j, k), sj)) {
            a[r] = s.pres_ab(i, j, k);
            b[r] = s.pres_ac(i, j, k);
            c[r] = s.pres_at(i, j, k);
        } else {
            a[r] = 0.0f;
            b[r] = 1.0f;
            c[r] = 0.0f;
        }
    }
    b[1] = b[1] + a[1];
    b[n] = b[n] + c[n];
}

// The matrices of the column lines do not change during a run: their pivots
// and eliminated super-diagonals are formed once, exactly as the line solver
// forms them, and each sweep only substitutes its right-hand sides.
void column_pivots(ModelState& s) {
    // Thomas elimination: beta is each row's pivot and gamma = c/beta, both stored at layer r + 1.
    // They depend on the masks and on pres_ab, pres_ac and pres_at, so they must be rebuilt
    // whenever those change.
    float a[kMaxK + 2], b[kMaxK + 2], c[kMaxK + 2];
    const int n = s.nk - 3;
    for (int j = 2; j <= s.nj - 2; ++j)
        for (int i = 2; i <= s.ni - 2; ++i) {
            column_matrix(s, i, j, a, b, c);
            float beta = b[1];
            float gamma = c[1] / b[1];
            s.pres_beta(i, j, 2) = beta;
            s.pres_gamma(i, j, 2) = gamma;
            for (int r = 2; r <= n; ++r) {
                beta = b[r] - a[r] * gamma;
                gamma = c[r] / beta;
                s.pres_beta(i, j, r + 1) = beta;
                s.pres_gamma(i, j, r + 1) = gamma;
            }
        }
}

// One Gauss-Seidel sweep of vertical lines over the columns.
void sweep(ModelState& s, bool i_down, bool j_down) {
    // Each column reads its neighbours' current pressures, so columns already solved in this sweep
    // feed the later ones in the order chosen by i_down and j_down.
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const int n = nk - 3;
    const float omega = s.sor_omega;
    const float keep = 1.0f - omega;
    const ptrdiff_t sj = ni;
    const ptrdiff_t sk = static_cast<ptrdiff_t>(ni) * nj;
    float* p = s.p.data();
    const float* rhs = s.pres_rhs.data();
    const float* ax = s.pres_ax.data();
    const float* ay = s.pres_ay.data();
    const float* ab = s.pres_ab.data();
    const float* beta = s.pres_beta.data();
    const float* gamma = s.pres_gamma.data();
    float d[kMaxK + 2], y[kMaxK + 2], a[kMaxK + 2];
    bool part[kMaxK + 2];
    for (int jj = 2; jj <= nj - 2; ++jj) {
        const int j = j_down ? nj - jj : jj;
        const float dyj = s.dy(j);
        for (int ii = 2; ii <= ni - 2; ++ii) {
            const int i = i_down ? ni - ii : ii;
            const float dxi = s.dx(i);
            const size_t o2 = s.p.index(i, j, 2);
            for (int r = 1; r <= n; ++r) {
                const size_t o = o2 + static_cast<size_t>(r - 1) * sk;
                part[r] = takes_part(s, o, sj);
                if (part[r]) {
                    a[r] = ab[o];
                    // The horizontal neighbours move to the right-hand side: ax[o] couples the
                    // east cell and ax[o-1] the west, and ay does the same north and south.
                    d[r] = rhs[o] - (ax[o] * p[o + 1] + ax[o - 1] * p[o - 1]) / dxi -
                           (ay[o] * p[o + sj] + ay[o - sj] * p[o - sj]) / dyj;
                } else {
                    a[r] = 0.0f;
                    d[r] = p[o];
                }
            }
            // Substitution with the stored pivots (the line solver's passes 2 and 3).
            y[1] = d[1] / beta[o2];
            for (int r = 2; r <= n; ++r) {
                const size_t o = o2 + static_cast<size_t>(r - 1) * sk;
                y[r] = (d[r] - a[r] * y[r - 1]) / beta[o];
            }
            for (int r = n - 1; r >= 1; --r) y[r] = y[r] - gamma[o2 + static_cast<size_t>(r - 1) * sk] * y[r + 1];
            for (int r = 1; r <= n; ++r) {
                if (!part[r]) continue;
                const size_t o = o2 + static_cast<size_t>(r - 1) * sk;
                // Only cells that take part are relaxed: with omega = 1.5, y = 2 and p = 1, the
                // new pressure is 2.5.
                p[o] = omega * y[r] + keep * p[o];
            }
        }
    }
}

}  // namespace

// Each coupling is 0 across a closed face, and pres_ac is minus the sum of the six couplings.
void pressure_coefficients(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 1; i <= ni - 2; ++i) s.pres_ax(i, j, k) = fmask(s.mask_u(i + 1, j, k)) / s.cx(i);
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 1; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) s.pres_ay(i, j, k) = fmask(s.mask_v(i, j + 1, k)) / s.cy(j);
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                const float ab = fmask(s.mask_w(i, j, k)) / (s.cz(k - 1) * s.dz(k));
                const float at = fmask(s.mask_w(i, j, k + 1)) / (s.cz(k) * s.dz(k));
                s.pres_ab(i, j, k) = ab;
                s.pres_at(i, j, k) = at;
                s.pres_ac(i, j, k) = -(s.pres_ax(i - 1, j, k) + s.pres_ax(i, j, k)) / s.dx(i) -
                                     (s.pres_ay(i, j - 1, k) + s.pres_ay(i, j, k)) / s.dy(j) - ab - at;
            }
    const float dx2 = s.dx(1) * s.dx(1);
    const float dy2 = s.dy(1) * s.dy(1);
    // With dx(1) = dy(1) = 10, h = 10.
    const float h = std::sqrt(2.0f * dx2 * dy2 / (dx2 + dy2));
    s.div_criterion = 0.1f * s.run.uv0 / h;
    const float half_pi = 2.0f * std::atan(1.0f);
    const float a = half_pi * h / s.z(nk);
    // Truncation keeps omega in tenths between 1.0 (large a) and 2.0 (a near 0); a = 1 gives n =
    // 13 and omega = 1.3.
    const int n = static_cast<int>(20.0f * (1.0f + a * a) / (1.0f + 2.0f * a * a));
    s.sor_omega = static_cast<float>(n) / 10.0f;
    // The pivots are formed from the coefficients just set, so this call must stay last.
    column_pivots(s);
}

void divergence_field(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const ptrdiff_t sj = ni;
    const ptrdiff_t sk = static_cast<ptrdiff_t>(ni) * nj;
    for (int k = 2; k <= nk - 2; ++k) {
        const float dzk = s.dz(k);
        for (int j = 2; j <= nj - 2; ++j) {
            const float dyj = s.dy(j);
            const size_t o = s.div.index(2, j, k);
            const float* __restrict u = s.u.data() + o;
            const float* __restrict v = s.v.data() + o;
            const float* __restrict w = s.w.data() + o;
            const float* __restrict dx = s.dx.data() + 1;  // dx(i) at [i - 2]
            float* __restrict dv = s.div.data() + o;
            // m = 0..ni-4 covers cells i = 2..ni-2. u[m+1] - u[m] is the east minus the west face,
            // and v and w step a row or a layer to reach the north and top faces.
            for (int m = 0; m <= ni - 4; ++m)
                dv[m] = (u[m + 1] - u[m]) / dx[m] + (v[m + sj] - v[m]) / dyj + (w[m + sk] - w[m]) / dzk;
        }
    }
}

void max_divergence(const ModelState& s, float& dmax, int32_t& im, int32_t& jm, int32_t& km) {
    dmax = 0.0f;
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                const float d = std::fabs(s.div(i, j, k));
                // The strict test keeps the first cell in loop order on ties.
                if (d > dmax) {
                    dmax = d;
                    im = i;
                    jm = j;
                    km = k;
                }
            }
}

namespace {

// One row of faces m = 0..count-1: out = star - mask*((p - p_prev)/dist) / rho_dt.
inline void correct_row(float* __restrict out, const float* __restrict star, const int32_t* __restrict mask,
                        const float* __restrict p, ptrdiff_t back, const float* __restrict dist, ptrdiff_t dist_step,
                        int count, float rho_dt) {
    for (int m = 0; m < count; ++m)
        out[m] = star[m] - static_cast<float>(mask[m]) * ((p[m] - p[m - back]) / dist[m * dist_step]) / rho_dt;
}

}  // namespace

// Each face becomes its predicted value minus dt/rho times the pressure gradient across it, and a
// closed face keeps its predicted value. Every call starts again from u_new, v_new and w_new, so
// repeated calls do not accumulate; w is written only for k = 3..nk-2.
void velocity_correction(ModelState& s, float rdt) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float rho_dt = kAirDensity * rdt;
    const ptrdiff_t sj = ni;
    const ptrdiff_t sk = static_cast<ptrdiff_t>(ni) * nj;
    const float* p = s.p.data();
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) {
            const size_t o = s.u.index(2, j, k);
            correct_row(s.u.data() + o, s.u_new.data() + o, s.mask_u.data() + o, p + o, 1, s.cx.data(), 1, ni - 2,
                        rho_dt);
        }
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 1; ++j) {
            const size_t o = s.v.index(2, j, k);
            correct_row(s.v.data() + o, s.v_new.data() + o, s.mask_v.data() + o, p + o, sj, s.cy.data() + (j - 2), 0,
                        ni - 3, rho_dt);
        }
    for (int k = 3; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) {
            const size_t o = s.w.index(2, j, k);
            correct_row(s.w.data() + o, s.w_new.data() + o, s.mask_w.data() + o, p + o, sk, s.cz.data() + (k - 2), 0,
                        ni - 3, rho_dt);
        }
}

// The call returns at once, halving the criterion, when the field already meets it. Otherwise the
// boundary gradient is fixed once. Each sweep is then followed by boundary pressures, vertical
// ghost layers, a velocity correction and a new divergence check.
void pressure_sor(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float c0 = s.div_criterion;
    s.sor_sweeps = 0;
    record_divergence(s);
    if (s.max_div < c0) {
        s.div_criterion = s.div_criterion * 0.5f;
        return;
    }
    const float rdt = 1.0f / s.run.dt;
    const float rho_dt = kAirDensity * rdt;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) s.pres_rhs(i, j, k) = rho_dt * s.div(i, j, k);

    const float delta = boundary_balance(s, rho_dt);
    s.pres_delta = delta;
    boundary_pressures(s, delta);

    // The sweep directions follow the flow at the top of corner column (1, 1): a westward u sweeps
    // from east to west.
    const bool j_down = s.v(1, 1, nk - 1) < 0.0f;
    const bool i_down = s.u(1, 1, nk - 1) < 0.0f;
    for (int sw = 1; sw <= kMaxSweeps; ++sw) {
        sweep(s, i_down, j_down);
        boundary_pressures(s, delta);
        // Layers 1 and nk-1 copy their neighbours, giving a zero vertical gradient in every
        // column, boundary columns included.
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i) {
                s.p(i, j, 1) = s.p(i, j, 2);
                s.p(i, j, nk - 1) = s.p(i, j, nk - 2);
            }
        velocity_correction(s, rdt);
        record_divergence(s);
        s.sor_sweeps = sw;
        if (s.max_div < c0) {
            // A criterion met within fewer than 10 sweeps is halved for the next call; one met
            // more slowly is kept.
            if (sw < 10) s.div_criterion = s.div_criterion * 0.5f;
            return;
        }
    }
}

}  // namespace zephlo
