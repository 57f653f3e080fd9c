#include "model/concentration.h"

#include <cmath>

#include "common/fixed_format.h"
#include "common/text.h"
#include "model/routines.h"
#include "model/run_failure.h"
#include "model/run_log.h"
#include "model/scalar_exchange.h"
#include "model/smolarkiewicz.h"
#include "model/tridiag.h"

namespace zephlo {

namespace {

constexpr float kDensity = 1.29f;  // air, kg/m^3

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

// Air mass of a computed cell, kg, as the step values count it.
float cell_air_mass(const ModelState& s, int i, int j, int k) { return s.dz(k) * (kDensity * s.dx(i)) * s.dy(j); }

// Substance the step adds to what the domain has held: at step 1 the airborne
// mass of the start (positive values), in every step what the sources emit.
// The sources are fixed for the run, so their rate is summed once.
void book_held_mass(ModelState& s, float dt) {
    if (s.run.step == 1) {
        double start = 0.0, rate = 0.0;
        for (int i = 2; i <= s.ni - 2; ++i)
            for (int j = 2; j <= s.nj - 2; ++j)
                for (int k = 2; k <= s.nk - 2; ++k) {
                    const double m = cell_air_mass(s, i, j, k);
                    if (s.c(i, j, k) > 0.0f) start += static_cast<double>(s.c(i, j, k)) * m;
                    rate += static_cast<double>(s.source(i, j, k)) * m;
                }
        s.c_mass_held = start;
        s.c_emission_rate = rate;
    }
    s.c_mass_held += static_cast<double>(dt) * s.c_emission_rate;
}

std::string mg_m3(float c) { return trim_blanks(fmt_e(static_cast<double>(c) * kMixingRatioToMgM3, 12, 4)); }

// A cell may hold at most this multiple of what the domain has ever held.
constexpr double kHeldMargin = 10.0;

// The new field of a sound run is finite, its airborne mass is not negative,
// and no cell holds more than the domain has ever held; anything else ends
// the run before it can claim stationarity or write results.
void check_new_field(const ModelState& s, float m_new) {
    const Real3& c = s.c;
    int li = 2, lj = 2, lk = 2;  // lowest value
    for (int i = 2; i <= s.ni - 2; ++i)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int k = 2; k <= s.nk - 2; ++k) {
                const float v = c(i, j, k);
                if (!std::isfinite(v))
                    throw RunFailure(step_and_cell(s, i, j, k) + ": concentration " + mg_m3(v) +
                                     " mg/m**3 is not finite");
                const double mass = static_cast<double>(v) * cell_air_mass(s, i, j, k);
                if (mass > kHeldMargin * s.c_mass_held)
                    throw RunFailure(step_and_cell(s, i, j, k) + ": concentration " + mg_m3(v) +
                                     " mg/m**3, more substance than the domain has ever held (" +
                                     trim_blanks(fmt_e(s.c_mass_held, 12, 4)) + " kg)");
                if (v < c(li, lj, lk)) {
                    li = i;
                    lj = j;
                    lk = k;
                }
            }
    if (!(m_new >= 0.0f))
        throw RunFailure(step_and_cell(s, li, lj, lk) + ": concentration " + mg_m3(c(li, lj, lk)) +
                         " mg/m**3, airborne mass " + trim_blanks(fmt_e(m_new, 12, 4)) + " kg is negative");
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

    book_held_mass(s, dt);

    // 2. Sources.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) cs(i, j, k) = c(i, j, k) + dt * s.source(i, j, k);

    // 3. Dry deposition and gravitational settling.
    const float vs = s.settling, vd = s.deposition;
    if (vs > 0.0f || vd > 0.0f) {
        for (int i = 2; i <= ni - 2; ++i)
            for (int j = 2; j <= nj - 2; ++j) {
                const int r = s.level(i, j);
                // A building up to the top layer leaves no computed air cell in
                // the column; the top layer of c* must stay 0 for the advection.
                if (r > nk - 2) continue;
                const float b = cs(i, j, r);
                const float b1 = (1.0f - vd * dt / s.dz(r)) * b;
                cs(i, j, r) = b1;
                s.dep(i, j) = s.dep(i, j) + kDensity * vs * dt * s.dx(i) * s.dy(j) * b1 +
                              kDensity * vd * dt * s.dx(i) * s.dy(j) * b;
                for (int k = r; k <= nk - 2; ++k)
                    cs(i, j, k) = cs(i, j, k) + (cs(i, j, k + 1) - cs(i, j, k)) * vs * dt / s.dz(k);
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
                const float m = s.dz(k) * (kDensity * s.dx(i)) * s.dy(j);
                m_new = m_new + cn * m;
                m_old = m_old + co * m;
                c(i, j, k) = cn;
            }
    s.c_max = c_max;
    s.c_change_max = dc_max;
    check_new_field(s, m_new);
    s.c_rel_change = std::fabs(m_new - m_old) / (m_new + 1.0e-30f);

    // 7. Outflow boundaries on the new field.
    outflow_boundaries(s);
}

}  // namespace zephlo
