// First-order upwind (donor-cell) advection of the velocity components in flux
// form on their own staggered cells. The transport velocities come from the
// current level of all three components; the result goes into the previous
// level of the advected component, which the swap of the time levels later
// overwrites.
#include "model/advection.h"

#include <cmath>

namespace zephlo {

namespace {

// Donor-cell flux through one side: q the transport velocity (positive toward
// increasing index), before/after the values on the lower/higher index side.
inline float donor_flux(float q, float before, float after) {
    const float aq = std::fabs(q);
    return 0.5f * ((q + aq) * before + (q - aq) * after);
}

}  // namespace

void advect_u_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    Real3& out = s.u_old;
    for (int k = 2; k <= nk - 2; ++k) {
        const float lz = s.dz(k);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ly = s.dy(j);
            for (int i = 2; i <= ni - 1; ++i) {
                const float hi = s.hx(i), him = s.hx(i - 1), lx = s.cx(i - 1);
                const float uc = u(i, j, k);
                const float uw = 0.5f * (u(i - 1, j, k) + uc);
                const float ue = 0.5f * (uc + u(i + 1, j, k));
                const float vs = (hi * v(i - 1, j, k) + him * v(i, j, k)) / lx;
                const float vn = (hi * v(i - 1, j + 1, k) + him * v(i, j + 1, k)) / lx;
                const float wt = (hi * w(i - 1, j, k + 1) + him * w(i, j, k + 1)) / lx;
                const float fw = donor_flux(uw, u(i - 1, j, k), uc);
                const float fe = donor_flux(ue, uc, u(i + 1, j, k));
                const float fs = donor_flux(vs, u(i, j - 1, k), uc);
                const float fn = donor_flux(vn, uc, u(i, j + 1, k));
                float fb = 0.0f;
                if (k > 2) {
                    const float wb = (hi * w(i - 1, j, k) + him * w(i, j, k)) / lx;
                    fb = donor_flux(wb, u(i, j, k - 1), uc);
                }
                const float ft = donor_flux(wt, uc, u(i, j, k + 1));
                out(i, j, k) = uc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz);
            }
        }
    }
}

void advect_v_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    Real3& out = s.v_old;
    for (int k = 2; k <= nk - 2; ++k) {
        const float lz = s.dz(k);
        for (int j = 2; j <= nj - 1; ++j) {
            const float hj = s.hy(j), hjm = s.hy(j - 1), ly = s.cy(j - 1);
            for (int i = 2; i <= ni - 2; ++i) {
                const float lx = s.dx(i);
                const float vc = v(i, j, k);
                const float uw = (hj * u(i, j - 1, k) + hjm * u(i, j, k)) / ly;
                const float ue = (hj * u(i + 1, j - 1, k) + hjm * u(i + 1, j, k)) / ly;
                const float vs = 0.5f * (v(i, j - 1, k) + vc);
                const float vn = 0.5f * (vc + v(i, j + 1, k));
                const float wt = (hj * w(i, j - 1, k + 1) + hjm * w(i, j, k + 1)) / ly;
                const float fw = donor_flux(uw, v(i - 1, j, k), vc);
                const float fe = donor_flux(ue, vc, v(i + 1, j, k));
                const float fs = donor_flux(vs, v(i, j - 1, k), vc);
                const float fn = donor_flux(vn, vc, v(i, j + 1, k));
                float fb = 0.0f;
                if (k > 2) {
                    const float wb = (hj * w(i, j - 1, k) + hjm * w(i, j, k)) / ly;
                    fb = donor_flux(wb, v(i, j, k - 1), vc);
                }
                const float ft = donor_flux(wt, vc, v(i, j, k + 1));
                out(i, j, k) = vc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz);
            }
        }
    }
}

void advect_w_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    Real3& out = s.w_old;
    for (int k = 3; k <= nk - 2; ++k) {
        const float hk = s.hz(k), hkm = s.hz(k - 1), lz = s.cz(k - 1);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ly = s.dy(j);
            for (int i = 2; i <= ni - 2; ++i) {
                const float lx = s.dx(i);
                const float wc = w(i, j, k);
                const float uw = (hk * u(i, j, k - 1) + hkm * u(i, j, k)) / lz;
                const float ue = (hk * u(i + 1, j, k - 1) + hkm * u(i + 1, j, k)) / lz;
                const float vs = (hk * v(i, j, k - 1) + hkm * v(i, j, k)) / lz;
                const float vn = (hk * v(i, j + 1, k - 1) + hkm * v(i, j + 1, k)) / lz;
                const float wb = 0.5f * (w(i, j, k - 1) + wc);
                const float wt = 0.5f * (wc + w(i, j, k + 1));
                const float fw = donor_flux(uw, w(i - 1, j, k), wc);
                const float fe = donor_flux(ue, wc, w(i + 1, j, k));
                const float fs = donor_flux(vs, w(i, j - 1, k), wc);
                const float fn = donor_flux(vn, wc, w(i, j + 1, k));
                const float fb = donor_flux(wb, w(i, j, k - 1), wc);
                const float ft = donor_flux(wt, wc, w(i, j, k + 1));
                out(i, j, k) = wc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz);
            }
        }
    }
}

}  // namespace zephlo
