// The upwind advection and the three momentum equations written out plainly,
// term by term in the order of their formulas, with one tridiag_solve per
// line. The model's routines must agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>

#include "model/advection.h"
#include "model/edge_viscosity.h"
#include "model/tridiag.h"
#include "reference_case.h"

namespace zephlo {
namespace {

namespace plain {

// Added to every interpolation distance, so that the divisor stays nonzero when both faces being
// weighed are closed.
constexpr float kEps = 1.0e-15f;

// Turns a 0/1 face mask into a factor that zeroes the terms of closed faces.
float m(int32_t mask) { return static_cast<float>(mask); }

// Donor-cell flux through a side with transport velocity q.
float flux(float q, float before, float after) {
    // Picks the upstream value. For q = 2.5, before = 2, after = 3: 0.5 * (5 * 2 + 0 * 3) = 5 = q
    // * before. For q = -2.5 only the second term remains, giving -2.5 * after. For q = 0 the
    // result is 0.
    return 0.5f * ((q + std::fabs(q)) * before + (q - std::fabs(q)) * after);
}

// Explicit upwind step for the u faces i = 2..ni-1, j = 2..nj-2, k = 2..nk-2. The result goes to
// u_old, which the momentum solve later reads as the advected value.
void advect_u(ModelState& s) {
    const Real3 &u = s.u, &v = s.v, &w = s.w;
    const float dt = s.run.dt;
    for (int i = 2; i <= s.ni - 1; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                // The west and east transport speeds are plain averages of neighbouring u faces.
                const float uw = 0.5f * (u(i - 1, j, k) + u(i, j, k));
                const float ue = 0.5f * (u(i, j, k) + u(i + 1, j, k));
                // v and w are interpolated to the u position from columns i-1 and i. Each value is
                // weighted by the other column's hx, and the sum is divided by cx(i-1).
                const float vs = (s.hx(i) * v(i - 1, j, k) + s.hx(i - 1) * v(i, j, k)) / s.cx(i - 1);
                const float vn = (s.hx(i) * v(i - 1, j + 1, k) + s.hx(i - 1) * v(i, j + 1, k)) / s.cx(i - 1);
                const float wb = (s.hx(i) * w(i - 1, j, k) + s.hx(i - 1) * w(i, j, k)) / s.cx(i - 1);
                const float wt = (s.hx(i) * w(i - 1, j, k + 1) + s.hx(i - 1) * w(i, j, k + 1)) / s.cx(i - 1);
                const float fw = flux(uw, u(i - 1, j, k), u(i, j, k));
                const float fe = flux(ue, u(i, j, k), u(i + 1, j, k));
                const float fs = flux(vs, u(i, j - 1, k), u(i, j, k));
                const float fn = flux(vn, u(i, j, k), u(i, j + 1, k));
                // At k = 2 the bottom flux is zero, so the layer below the ground is never read.
                const float fb = k == 2 ? 0.0f : flux(wb, u(i, j, k - 1), u(i, j, k));
                const float ft = flux(wt, u(i, j, k), u(i, j, k + 1));
                // The divisors are the width of the u cell along x (cx(i-1)), and the plain dy and
                // dz of the row and layer.
                s.u_old(i, j, k) =
                    u(i, j, k) + dt * ((fw - fe) / s.cx(i - 1) + (fs - fn) / s.dy(j) + (fb - ft) / s.dz(k));
            }
}

// Mirrors advect_u for the v faces j = 2..nj-1, interpolating u and w along y with hy and cy(j-1).
void advect_v(ModelState& s) {
    const Real3 &u = s.u, &v = s.v, &w = s.w;
    const float dt = s.run.dt;
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 1; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                const float uw = (s.hy(j) * u(i, j - 1, k) + s.hy(j - 1) * u(i, j, k)) / s.cy(j - 1);
                const float ue = (s.hy(j) * u(i + 1, j - 1, k) + s.hy(j - 1) * u(i + 1, j, k)) / s.cy(j - 1);
                const float vs = 0.5f * (v(i, j - 1, k) + v(i, j, k));
                const float vn = 0.5f * (v(i, j, k) + v(i, j + 1, k));
                const float wb = (s.hy(j) * w(i, j - 1, k) + s.hy(j - 1) * w(i, j, k)) / s.cy(j - 1);
                const float wt = (s.hy(j) * w(i, j - 1, k + 1) + s.hy(j - 1) * w(i, j, k + 1)) / s.cy(j - 1);
                const float fw = flux(uw, v(i - 1, j, k), v(i, j, k));
                const float fe = flux(ue, v(i, j, k), v(i + 1, j, k));
                const float fs = flux(vs, v(i, j - 1, k), v(i, j, k));
                const float fn = flux(vn, v(i, j, k), v(i, j + 1, k));
                const float fb = k == 2 ? 0.0f : flux(wb, v(i, j, k - 1), v(i, j, k));
                const float ft = flux(wt, v(i, j, k), v(i, j, k + 1));
                // The divisors are dx(i) across, cy(j-1) along the v cell and dz(k) vertically.
                s.v_old(i, j, k) =
                    v(i, j, k) + dt * ((fw - fe) / s.dx(i) + (fs - fn) / s.cy(j - 1) + (fb - ft) / s.dz(k));
            }
}

// Upwind step for the w faces from level 3 to nk-2. u and v are interpolated along z with hz and
// cz(k-1).
void advect_w(ModelState& s) {
    const Real3 &u = s.u, &v = s.v, &w = s.w;
    const float dt = s.run.dt;
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 3; k <= s.nk - 2; ++k) {
                const float uw = (s.hz(k) * u(i, j, k - 1) + s.hz(k - 1) * u(i, j, k)) / s.cz(k - 1);
                const float ue = (s.hz(k) * u(i + 1, j, k - 1) + s.hz(k - 1) * u(i + 1, j, k)) / s.cz(k - 1);
                const float vs = (s.hz(k) * v(i, j, k - 1) + s.hz(k - 1) * v(i, j, k)) / s.cz(k - 1);
                const float vn = (s.hz(k) * v(i, j + 1, k - 1) + s.hz(k - 1) * v(i, j + 1, k)) / s.cz(k - 1);
                const float wb = 0.5f * (w(i, j, k - 1) + w(i, j, k));
                const float wt = 0.5f * (w(i, j, k) + w(i, j, k + 1));
                const float fw = flux(uw, w(i - 1, j, k), w(i, j, k));
                const float fe = flux(ue, w(i, j, k), w(i + 1, j, k));
                const float fs = flux(vs, w(i, j - 1, k), w(i, j, k));
                const float fn = flux(vn, w(i, j, k), w(i, j + 1, k));
                // The loop starts at k = 3, so w(k-1) is at most the level-2 face, and unlike u
                // and v the bottom flux needs no special case.
                const float fb = flux(wb, w(i, j, k - 1), w(i, j, k));
                const float ft = flux(wt, w(i, j, k), w(i, j, k + 1));
                s.w_old(i, j, k) =
                    w(i, j, k) + dt * ((fw - fe) / s.dx(i) + (fs - fn) / s.dy(j) + (fb - ft) / s.cz(k - 1));
            }
}

// Coefficients of one momentum cell kept for the horizontal passes.
struct Coefficients {
    // The west, east, south and north coefficients of each face, filled during the vertical pass
    // and read back by horizontal_line.
    Real3 cw, ce, cs, cn;
    // Each array spans the full ni × nj × nk grid, so the state's indices can be used directly.
    explicit Coefficients(const ModelState& s) {
        for (Real3* a : {&cw, &ce, &cs, &cn}) a->allocate(s.ni, s.nj, s.nk);
    }
};

// One line of a horizontal pass: rows first..last of the component f along
// axis (0 x, 1 y) through (i, j, k); lo and hi the stored coefficients.
void horizontal_line(ModelState& s, Real3& star, const Real3& f, const Int3& mask, const Real3& lo, const Real3& hi,
                     int axis, int i, int j, int k, int first, int last) {
    // Builds one tridiagonal row per point p = first..last, in rows r = 1..n.
    const int n = last - first + 1;
    for (int p = first; p <= last; ++p) {
        const int ii = axis == 0 ? p : i, jj = axis == 1 ? p : j;
        const int di = axis == 0 ? 1 : 0, dj = axis == 1 ? 1 : 0;
        const int r = p - first + 1;
        // The mask multiplies both coefficients, so a closed face gets a = c = 0 and b = 1 and
        // solves to its own value in star.
        const float a = m(mask(ii, jj, k)) * lo(ii, jj, k);
        const float c = m(mask(ii, jj, k)) * hi(ii, jj, k);
        s.tri_a(r) = a;
        s.tri_c(r) = c;
        s.tri_b(r) = 1.0f - a - c;
        // Subtracts the explicit difference along this axis that the vertical pass already added
        // to star, using the same coefficients, so the solve replaces it with an implicit one.
        s.tri_d(r) = star(ii, jj, k) - a * (f(ii, jj, k) - f(ii - di, jj - dj, k)) +
                     c * (f(ii + di, jj + dj, k) - f(ii, jj, k));
    }
    // Folds each end coefficient into the diagonal. Because a + b + c = 1, this treats the point
    // outside the line as equal to the end value, so the line needs no outside data.
    s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
    s.tri_b(n) = s.tri_b(n) + s.tri_c(n);
    // tridiag_solve takes rows 1..n of tri_a, tri_b, tri_c and tri_d and leaves the solution in
    // tri_x.
    tridiag_solve(s, n);
    for (int p = first; p <= last; ++p) {
        const int ii = axis == 0 ? p : i, jj = axis == 1 ? p : j;
        star(ii, jj, k) = s.tri_x(p - first + 1);
    }
}

// Advects u, then solves each column (i, j) implicitly in k with the horizontal terms explicit,
// storing the horizontal coefficients as it goes. It then repeats the horizontal terms implicitly
// with one line solve along x per (j, k) and one along y per (i, k), in that order.
void momentum_u(ModelState& s) {
    advect_u(s);
    const Real3 &u = s.u, &v = s.v, &w = s.w, &K = s.km;
    const Int3 &mu = s.mask_u, &mv = s.mask_v, &mw = s.mask_w;
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Coefficients co(s);
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 1; ++i) {
            for (int k = 2; k <= nk - 2; ++k) {
                // Normal-stress terms along x with a factor of 2, using K of the cells on either
                // side of the face, i-1 and i.
                const float cw = -2.0f * K(i - 1, j, k) * dt / (s.cx(i - 1) * s.dx(i - 1));
                const float ce = -2.0f * K(i, j, k) * dt / (s.cx(i - 1) * s.dx(i));
                float ks, kn;
                // Fills ks and kn, which scale the south and north diffusion and cross terms
                // below.
                u_south_north_exchange(s, i, j, k, ks, kn);
                // When the neighbouring face is closed, only this cell's hy(j) counts in the
                // distance.
                const float ss = s.hy(j) + m(mu(i, j - 1, k)) * s.hy(j - 1);
                const float sn = s.hy(j) + m(mu(i, j + 1, k)) * s.hy(j + 1);
                const float cs = -ks * dt / (s.dy(j) * ss);
                const float cn = -kn * dt / (s.dy(j) * sn);
                float kb, kt;
                u_vertical_exchange(s, i, j, k, kb, kt);
                const float sb = s.hz(k) + m(mu(i, j, k - 1)) * s.hz(k - 1);
                const float st = s.hz(k) + m(mu(i, j, k + 1)) * s.hz(k + 1);
                // Masking a and c together with tri_d means a closed face solves to exactly 0.
                const float a = -m(mu(i, j, k)) * kb * dt / (s.dz(k) * sb);
                const float c = -m(mu(i, j, k)) * kt * dt / (s.dz(k) * st);
                // Sums hx over whichever of the two w faces beside it are open. This sum is the
                // distance for the w difference along x in the cross term.
                const float sig_b = m(mw(i, j, k)) * s.hx(i) + m(mw(i - 1, j, k)) * s.hx(i - 1) + kEps;
                const float sig_t = m(mw(i, j, k + 1)) * s.hx(i) + m(mw(i - 1, j, k + 1)) * s.hx(i - 1) + kEps;
                // Explicit cross term: the difference of the top and bottom K-weighted
                // x-derivatives of w, divided by dz(k).
                const float xw = dt / s.dz(k) *
                                 (kt * (w(i, j, k + 1) - w(i - 1, j, k + 1)) / sig_t -
                                  kb * (w(i, j, k) - w(i - 1, j, k)) / sig_b);
                const float sig_s = m(mv(i, j, k)) * s.hx(i) + m(mv(i - 1, j, k)) * s.hx(i - 1) + kEps;
                const float sig_n = m(mv(i, j + 1, k)) * s.hx(i) + m(mv(i - 1, j + 1, k)) * s.hx(i - 1) + kEps;
                const float xv = dt / s.dy(j) *
                                 (kn * (v(i, j + 1, k) - v(i - 1, j + 1, k)) / sig_n -
                                  ks * (v(i, j, k) - v(i - 1, j, k)) / sig_s);
                // Level k = 2 maps to row 1, so there are nk-3 rows up to level nk-2.
                const int r = k - 1;
                s.tri_a(r) = a;
                s.tri_b(r) = 1.0f - a - c;
                s.tri_c(r) = c;
                // The right side holds the advected value from u_old, the explicit horizontal
                // diffusion and both cross terms, all multiplied by the face mask.
                s.tri_d(r) = m(mu(i, j, k)) *
                             (s.u_old(i, j, k) + cw * (u(i, j, k) - u(i - 1, j, k)) - ce * (u(i + 1, j, k) - u(i, j, k)) +
                              cs * (u(i, j, k) - u(i, j - 1, k)) - cn * (u(i, j + 1, k) - u(i, j, k)) + xv + xw);
                co.cw(i, j, k) = cw;
                co.ce(i, j, k) = ce;
                co.cs(i, j, k) = cs;
                co.cn(i, j, k) = cn;
            }
            const int n = nk - 3;
            // The top neighbour u(i, j, nk-1) is known, so its c-term moves to the right side.
            // Since c ≤ 0, raising that value raises tri_d.
            s.tri_d(n) = s.tri_d(n) - s.tri_c(n) * u(i, j, nk - 1);
            tridiag_solve(s, n);
            for (int k = 2; k <= nk - 2; ++k) s.u_new(i, j, k) = s.tri_x(k - 1);
        }
    // The x pass covers i = 2..ni-1 and needs i only as a placeholder, hence the 0. The y pass
    // that follows covers j = 2..nj-2.
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) horizontal_line(s, s.u_new, u, mu, co.cw, co.ce, 0, 0, j, k, 2, ni - 1);
    for (int i = 2; i <= ni - 1; ++i)
        for (int k = 2; k <= nk - 2; ++k) horizontal_line(s, s.u_new, u, mu, co.cs, co.cn, 1, i, 0, k, 2, nj - 2);
}

// Mirror of momentum_u for v: the normal-stress factor of 2 is on the south and north terms, and
// the horizontal passes run along y first, then along x.
void momentum_v(ModelState& s) {
    advect_v(s);
    const Real3 &u = s.u, &v = s.v, &w = s.w, &K = s.km;
    const Int3 &mu = s.mask_u, &mv = s.mask_v, &mw = s.mask_w;
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Coefficients co(s);
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 1; ++j) {
            for (int k = 2; k <= nk - 2; ++k) {
                const float cs = -2.0f * K(i, j - 1, k) * dt / (s.cy(j - 1) * s.dy(j - 1));
                const float cn = -2.0f * K(i, j, k) * dt / (s.cy(j - 1) * s.dy(j));
                float kw, ke;
                // Fills kw and ke, which scale the west and east terms for v.
                v_west_east_exchange(s, i, j, k, kw, ke);
                const float sw = s.hx(i) + m(mv(i - 1, j, k)) * s.hx(i - 1);
                const float se = s.hx(i) + m(mv(i + 1, j, k)) * s.hx(i + 1);
                const float cw = -kw * dt / (s.dx(i) * sw);
                const float ce = -ke * dt / (s.dx(i) * se);
                float kb, kt;
                v_vertical_exchange(s, i, j, k, kb, kt);
                const float sb = s.hz(k) + m(mv(i, j, k - 1)) * s.hz(k - 1);
                const float st = s.hz(k) + m(mv(i, j, k + 1)) * s.hz(k + 1);
                const float a = -m(mv(i, j, k)) * kb * dt / (s.dz(k) * sb);
                const float c = -m(mv(i, j, k)) * kt * dt / (s.dz(k) * st);
                // Distances for the u difference along y: hy of whichever neighbouring u faces are
                // open, plus kEps.
                const float sig_w = m(mu(i, j, k)) * s.hy(j) + m(mu(i, j - 1, k)) * s.hy(j - 1) + kEps;
                const float sig_e = m(mu(i + 1, j, k)) * s.hy(j) + m(mu(i + 1, j - 1, k)) * s.hy(j - 1) + kEps;
                const float xu = dt / s.dx(i) *
                                 (ke * (u(i + 1, j, k) - u(i + 1, j - 1, k)) / sig_e -
                                  kw * (u(i, j, k) - u(i, j - 1, k)) / sig_w);
                const float sig_b = m(mw(i, j - 1, k)) * s.hy(j - 1) + m(mw(i, j, k)) * s.hy(j) + kEps;
                const float sig_t = m(mw(i, j - 1, k + 1)) * s.hy(j - 1) + m(mw(i, j, k + 1)) * s.hy(j) + kEps;
                const float xw = dt / s.dz(k) *
                                 (kt * (w(i, j, k + 1) - w(i, j - 1, k + 1)) / sig_t -
                                  kb * (w(i, j, k) - w(i, j - 1, k)) / sig_b);
                const int r = k - 1;
                s.tri_a(r) = a;
                s.tri_b(r) = 1.0f - a - c;
                s.tri_c(r) = c;
                s.tri_d(r) = m(mv(i, j, k)) *
                             (s.v_old(i, j, k) + cw * (v(i, j, k) - v(i - 1, j, k)) - ce * (v(i + 1, j, k) - v(i, j, k)) +
                              cs * (v(i, j, k) - v(i, j - 1, k)) - cn * (v(i, j + 1, k) - v(i, j, k)) + xu + xw);
                co.cw(i, j, k) = cw;
                co.ce(i, j, k) = ce;
                co.cs(i, j, k) = cs;
                co.cn(i, j, k) = cn;
            }
            const int n = nk - 3;
            // As for u, the known value at level nk-1 moves to the right side of the last row.
            s.tri_d(n) = s.tri_d(n) - s.tri_c(n) * v(i, j, nk - 1);
            tridiag_solve(s, n);
            for (int k = 2; k <= nk - 2; ++k) s.v_new(i, j, k) = s.tri_x(k - 1);
        }
    for (int k = 2; k <= nk - 2; ++k)
        for (int i = 2; i <= ni - 2; ++i) horizontal_line(s, s.v_new, v, mv, co.cs, co.cn, 1, i, 0, k, 2, nj - 1);
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 1; ++j) horizontal_line(s, s.v_new, v, mv, co.cw, co.ce, 0, 0, j, k, 2, ni - 2);
}

// Solves w on levels 3 to nk-2. The vertical terms are the normal stress, with K of the cells
// below (k-1) and above (k), and the horizontal passes run along y, then along x.
void momentum_w(ModelState& s) {
    advect_w(s);
    const Real3 &u = s.u, &v = s.v, &w = s.w, &K = s.km;
    const Int3 &mu = s.mask_u, &mv = s.mask_v, &mw = s.mask_w;
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Coefficients co(s);
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 2; ++i) {
            for (int k = 3; k <= nk - 2; ++k) {
                const float a = -m(mw(i, j, k)) * 2.0f * K(i, j, k - 1) * dt / (s.cz(k - 1) * s.dz(k - 1));
                const float c = -m(mw(i, j, k)) * 2.0f * K(i, j, k) * dt / (s.cz(k - 1) * s.dz(k));
                float kw, ke;
                w_west_east_exchange(s, i, j, k, kw, ke);
                const float sw = s.hx(i) + m(mw(i - 1, j, k)) * s.hx(i - 1);
                const float se = s.hx(i) + m(mw(i + 1, j, k)) * s.hx(i + 1);
                const float cw = -kw * dt / (s.dx(i) * sw);
                const float ce = -ke * dt / (s.dx(i) * se);
                float ks, kn;
                // Fills ks and kn for the south and north w terms.
                w_lateral_exchange(s, i, j, k, ks, kn);
                const float ss = s.hy(j) + m(mw(i, j - 1, k)) * s.hy(j - 1);
                const float sn = s.hy(j) + m(mw(i, j + 1, k)) * s.hy(j + 1);
                const float cs = -ks * dt / (s.dy(j) * ss);
                const float cn = -kn * dt / (s.dy(j) * sn);
                // Distances for the u difference along z, weighted by hz of the open u faces below
                // and above.
                const float sig_w = m(mu(i, j, k - 1)) * s.hz(k - 1) + m(mu(i, j, k)) * s.hz(k) + kEps;
                const float sig_e = m(mu(i + 1, j, k - 1)) * s.hz(k - 1) + m(mu(i + 1, j, k)) * s.hz(k) + kEps;
                const float xu = dt / s.dx(i) *
                                 (ke * (u(i + 1, j, k) - u(i + 1, j, k - 1)) / sig_e -
                                  kw * (u(i, j, k) - u(i, j, k - 1)) / sig_w);
                const float sig_s = m(mv(i, j, k - 1)) * s.hz(k - 1) + m(mv(i, j, k)) * s.hz(k) + kEps;
                const float sig_n = m(mv(i, j + 1, k - 1)) * s.hz(k - 1) + m(mv(i, j + 1, k)) * s.hz(k) + kEps;
                const float xv = dt / s.dy(j) *
                                 (kn * (v(i, j + 1, k) - v(i, j + 1, k - 1)) / sig_n -
                                  ks * (v(i, j, k) - v(i, j, k - 1)) / sig_s);
                // Level k = 3 maps to row 1, so there are nk-4 rows.
                const int r = k - 2;
                s.tri_a(r) = a;
                s.tri_b(r) = 1.0f - a - c;
                s.tri_c(r) = c;
                s.tri_d(r) = m(mw(i, j, k)) *
                             (s.w_old(i, j, k) + cw * (w(i, j, k) - w(i - 1, j, k)) - ce * (w(i + 1, j, k) - w(i, j, k)) +
                              cs * (w(i, j, k) - w(i, j - 1, k)) - cn * (w(i, j + 1, k) - w(i, j, k)) + xu + xv);
                co.cw(i, j, k) = cw;
                co.ce(i, j, k) = ce;
                co.cs(i, j, k) = cs;
                co.cn(i, j, k) = cn;
            }
            // Unlike u and v, nothing is moved to the right side of the last row here.
            const int n = nk - 4;
            tridiag_solve(s, n);
            for (int k = 3; k <= nk - 2; ++k) s.w_new(i, j, k) = s.tri_x(k - 2);
        }
    for (int k = 3; k <= nk - 2; ++k)
        for (int i = 2; i <= ni - 2; ++i) horizontal_line(s, s.w_new, w, mw, co.cs, co.cn, 1, i, 0, k, 2, nj - 2);
    for (int k = 3; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) horizontal_line(s, s.w_new, w, mw, co.cw, co.ce, 0, 0, j, k, 2, ni - 2);
}

}  // namespace plain

using test::first_difference;
using test::same_bits;

// Three seeds, with the second argument true only for seed 8. The state is copied before either
// path runs, so both start from identical inputs.
TEST(MomentumReference, SameBitsAsThePlainFormulas) {
    for (const uint32_t seed : {3u, 8u, 21u}) {
        SCOPED_TRACE(seed);
        ModelState s = test::reference_case(seed, seed == 8u);
        ModelState ref = s;
        momentum_u(s);
        momentum_v(s);
        momentum_w(s);
        plain::momentum_u(ref);
        plain::momentum_v(ref);
        plain::momentum_w(ref);
        // All six outputs must match bit for bit. first_difference names the first cell that
        // differs.
        EXPECT_TRUE(same_bits(s.u_old, ref.u_old)) << "advected u " << first_difference(s.u_old, ref.u_old);
        EXPECT_TRUE(same_bits(s.v_old, ref.v_old)) << "advected v " << first_difference(s.v_old, ref.v_old);
        EXPECT_TRUE(same_bits(s.w_old, ref.w_old)) << "advected w " << first_difference(s.w_old, ref.w_old);
        EXPECT_TRUE(same_bits(s.u_new, ref.u_new)) << "u " << first_difference(s.u_new, ref.u_new);
        EXPECT_TRUE(same_bits(s.v_new, ref.v_new)) << "v " << first_difference(s.v_new, ref.v_new);
        EXPECT_TRUE(same_bits(s.w_new, ref.w_new)) << "w " << first_difference(s.w_new, ref.w_new);
    }
}

}  // namespace
}  // namespace zephlo
