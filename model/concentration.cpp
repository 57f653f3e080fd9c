#include "model/concentration.h"

#include <cmath>

#include "model/routines.h"
#include "model/run_guards.h"
#include "model/scalar_exchange.h"
#include "model/smolarkiewicz.h"
#include "model/tridiag.h"

namespace zephlo {

namespace {

// Outflow boundaries: linear extrapolation from the two cells inside, cut off
// at 0, where the wind leaves the domain; inflow boundaries keep their value.
void outflow_boundaries(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Real3& c = s.c;
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            if (s.v(i, 2, k) < 0.0f) c(i, 1, k) = std::fmax(2.0f * c(i, 2, k) - c(i, 3, k), 0.0f);
            if (s.v(i, nj - 1, k) > 0.0f) c(i, nj - 1, k) = std::fmax(2.0f * c(i, nj - 2, k) - c(i, nj - 3, k), 0.0f);
        }
    for (int j = 1; j <= nj - 1; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            if (s.u(2, j, k) < 0.0f) c(1, j, k) = std::fmax(2.0f * c(2, j, k) - c(3, j, k), 0.0f);
            if (s.u(ni - 1, j, k) > 0.0f) c(ni - 1, j, k) = std::fmax(2.0f * c(ni - 2, j, k) - c(ni - 3, j, k), 0.0f);
        }
}

}  // namespace

void concentration_coefficients(ModelState& s, float dt) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                float kw, ke, ks, kn, kb, kt;
                scalar_face_exchange(s, i, j, k, kw, ke, ks, kn, kb, kt, 1);
                const float mw = static_cast<float>(s.mask_u(i, j, k)), me = static_cast<float>(s.mask_u(i + 1, j, k));
                const float ms = static_cast<float>(s.mask_v(i, j, k)), mn = static_cast<float>(s.mask_v(i, j + 1, k));
                const float mb = static_cast<float>(s.mask_w(i, j, k)), mt = static_cast<float>(s.mask_w(i, j, k + 1));
                s.c_coef_w(i, j, k) = -dt * kw / (s.dx(i) * (s.hx(i) + mw * s.hx(i - 1)));
                s.c_coef_e(i, j, k) = -dt * ke / (s.dx(i) * (s.hx(i) + me * s.hx(i + 1)));
                s.c_coef_s(i, j, k) = -dt * ks / (s.dy(j) * (s.hy(j) + ms * s.hy(j - 1)));
                s.c_coef_n(i, j, k) = -dt * kn / (s.dy(j) * (s.hy(j) + mn * s.hy(j + 1)));
                s.c_coef_b(i, j, k) = -dt * kb / (s.dz(k) * (s.hz(k) + mb * s.hz(k - 1)));
                s.c_coef_t(i, j, k) = -dt * kt / (s.dz(k) * (s.hz(k) + mt * s.hz(k + 1)));
            }
}

void concentration_step(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float dt = s.run.dt;
    Real3& c = s.c;
    Real3& cs = s.c_work;  // c*

    // 1. Implicit coefficients with the time step of step 1, kept for the run.
    if (s.run.step == 1) concentration_coefficients(s, dt);

    book_held_substance(s, dt);

    // 2. Sources.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) cs(i, j, k) = c(i, j, k) + dt * s.source(i, j, k);

    // 3. Dry deposition and gravitational settling. The time step follows the
    // wind, so a layer may be thinner than what deposition or settling remove
    // in one step (vd dt or vs dt above dz): a cell then gives up what it
    // holds and no more, and a face passes at most the content of the cell
    // above it. Where both stay within the layer, the plain factors apply.
    const float vs = s.settling, vd = s.deposition;
    if (vs > 0.0f || vd > 0.0f) {
        const float fall = vs * dt;  // settling distance of one step, m
        for (int i = 2; i <= ni - 2; ++i)
            for (int j = 2; j <= nj - 2; ++j) {
                const int r = s.level(i, j);
                // A building up to the top layer leaves no computed air cell in
                // the column; the top layer of c* must stay 0 for the advection.
                if (r > nk - 2) continue;
                const float b = cs(i, j, r);
                const float taken = vd * dt / s.dz(r);  // share taken by dry deposition
                float b1, dry;
                if (taken <= 1.0f) {
                    b1 = (1.0f - taken) * b;
                    dry = kAirDensity * vd * dt * s.dx(i) * s.dy(j) * b;
                } else {
                    b1 = 0.0f;
                    dry = kAirDensity * s.dz(r) * s.dx(i) * s.dy(j) * b;
                }
                cs(i, j, r) = b1;
                const float settled = fall <= s.dz(r) ? kAirDensity * vs * dt * s.dx(i) * s.dy(j) * b1
                                                      : kAirDensity * s.dz(r) * s.dx(i) * s.dy(j) * b1;
                s.dep(i, j) = s.dep(i, j) + settled + dry;
                for (int k = r; k <= nk - 2; ++k) {
                    if (fall <= s.dz(k) && fall <= s.dz(k + 1)) {
                        cs(i, j, k) = cs(i, j, k) + (cs(i, j, k + 1) - cs(i, j, k)) * vs * dt / s.dz(k);
                    } else {
                        // Heights of the air column that leave the cell through
                        // its bottom face and enter it through its top face.
                        const float out = std::fmin(fall, s.dz(k)), in = std::fmin(fall, s.dz(k + 1));
                        cs(i, j, k) = cs(i, j, k) + (in * cs(i, j, k + 1) - out * cs(i, j, k)) / s.dz(k);
                    }
                }
            }
    }

    // 4. Advection; the result is in s.c1 at the computed cells.
    advect_smolarkiewicz(s, dt, s.run.nik);
    const Real3& cadv = s.c1;

    // 5. Diffusion by alternating directions; the explicit parts use c.
    const Real3 &aw = s.c_coef_w, &ae = s.c_coef_e, &as = s.c_coef_s, &an = s.c_coef_n, &ab = s.c_coef_b,
                &at = s.c_coef_t;
    // 5.1 vertical lines
    {
        const int n = nk - 3;
        for (int i = 2; i <= ni - 2; ++i)
            for (int j = 2; j <= nj - 2; ++j) {
                for (int k = 2; k <= nk - 2; ++k) {
                    const int m = k - 1;
                    const float cc = c(i, j, k);
                    s.tri_a(m) = ab(i, j, k);
                    s.tri_c(m) = at(i, j, k);
                    s.tri_b(m) = 1.0f - ab(i, j, k) - at(i, j, k);
                    // At the ends of the horizontal lines the explicit parts
                    // leave out the boundary face, as the zero-gradient end
                    // rows of sweeps 2 and 3 do; otherwise the sweeps together
                    // diffuse backwards along the boundary rows.
                    float d = cadv(i, j, k);
                    if (i > 2) d = d - aw(i, j, k) * (c(i - 1, j, k) - cc);
                    if (i < ni - 2) d = d - ae(i, j, k) * (c(i + 1, j, k) - cc);
                    if (j > 2) d = d - as(i, j, k) * (c(i, j - 1, k) - cc);
                    if (j < nj - 2) d = d - an(i, j, k) * (c(i, j + 1, k) - cc);
                    s.tri_d(m) = d;
                }
                s.tri_d(n) = s.tri_d(n) - at(i, j, nk - 2) * c(i, j, nk - 1);
                tridiag_solve(s, n);
                for (int k = 2; k <= nk - 2; ++k) cs(i, j, k) = s.tri_x(k - 1);
            }
    }
    // 5.2 lines in y
    {
        const int n = nj - 3;
        for (int k = 2; k <= nk - 2; ++k)
            for (int i = 2; i <= ni - 2; ++i) {
                for (int j = 2; j <= nj - 2; ++j) {
                    const int m = j - 1;
                    const float mu = static_cast<float>(s.mask_w(i, j, k + 1));
                    const float cc = c(i, j, k);
                    const float sub = mu * as(i, j, k), sup = mu * an(i, j, k);
                    s.tri_a(m) = sub;
                    s.tri_c(m) = sup;
                    s.tri_b(m) = 1.0f - sub - sup;
                    float d = cs(i, j, k);
                    if (j > 2) d = d + sub * (c(i, j - 1, k) - cc);
                    if (j < nj - 2) d = d + sup * (c(i, j + 1, k) - cc);
                    s.tri_d(m) = d;
                }
                s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
                s.tri_b(n) = s.tri_b(n) + s.tri_c(n);
                tridiag_solve(s, n);
                for (int j = 2; j <= nj - 2; ++j) cs(i, j, k) = s.tri_x(j - 1);
            }
    }
    // 5.3 lines in x
    {
        const int n = ni - 3;
        for (int k = 2; k <= nk - 2; ++k)
            for (int j = 2; j <= nj - 2; ++j) {
                for (int i = 2; i <= ni - 2; ++i) {
                    const int m = i - 1;
                    const float mu = static_cast<float>(s.mask_w(i, j, k + 1));
                    const float cc = c(i, j, k);
                    const float sub = mu * aw(i, j, k), sup = mu * ae(i, j, k);
                    s.tri_a(m) = sub;
                    s.tri_c(m) = sup;
                    s.tri_b(m) = 1.0f - sub - sup;
                    float d = cs(i, j, k);
                    if (i > 2) d = d + sub * (c(i - 1, j, k) - cc);
                    if (i < ni - 2) d = d + sup * (c(i + 1, j, k) - cc);
                    s.tri_d(m) = d;
                }
                s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
                s.tri_b(n) = s.tri_b(n) + s.tri_c(n);
                tridiag_solve(s, n);
                for (int i = 2; i <= ni - 2; ++i) cs(i, j, k) = s.tri_x(i - 1);
            }
    }

    // 6. Step values and the new field.
    float c_max = 0.0f, dc_max = 0.0f, m_new = 0.0f, m_old = 0.0f;
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                const float cn = cs(i, j, k), co = c(i, j, k);
                const float change = std::fabs(cn - co);
                if (change > dc_max) dc_max = change;
                if (cn > c_max) c_max = cn;
                const float m = cell_air_mass(s, i, j, k);
                m_new = m_new + cn * m;
                m_old = m_old + co * m;
                c(i, j, k) = cn;
            }
    s.c_max = c_max;
    s.c_change_max = dc_max;
    s.c_rel_change = std::fabs(m_new - m_old) / (m_new + 1.0e-30f);
    check_concentration_field(s, m_new);

    // 7. Outflow boundaries on the new field.
    outflow_boundaries(s);
}

}  // namespace zephlo
