// First-order upwind (donor-cell) advection of the velocity components in flux
// form on their own staggered cells. The transport velocities come from the
// current level of all three components; the result goes into the previous
// level of the advected component, which the swap of the time levels later
// overwrites.
#include "model/advection.h"

#include <cstddef>

#include "model/lanes.h"

namespace zephlo {

namespace {

// Donor-cell flux through one side: q the transport velocity (positive toward
// increasing index), before/after the values on the lower/higher index side.
template <typename T>
inline T donor_flux(T q, T before, T after) {
    const T aq = lanes_abs(q);
    return 0.5f * ((q + aq) * before + (q - aq) * after);
}

// The cell loops run along i, four cells at a time (Lanes4) and the rest one
// by one (float), with the same operations for every cell. Pointers are at the
// cell (i, j, k) of the flat arrays (all of the same extents); sj and sk are
// the strides of j and k.
struct Cell {
    const float* u;
    const float* v;
    const float* w;
    float* out;
    ptrdiff_t sj, sk;
};

template <typename T>
inline void u_cell(const Cell& c, const float* hx, const float* cx, bool bottom, float dt, float ly, float lz) {
    const float* u = c.u;
    const float* v = c.v;
    const float* w = c.w;
    const ptrdiff_t sj = c.sj, sk = c.sk;
    const T hi = lanes_load<T>(hx), him = lanes_load<T>(hx - 1), lx = lanes_load<T>(cx - 1);
    const T uc = lanes_load<T>(u);
    const T uim = lanes_load<T>(u - 1), uip = lanes_load<T>(u + 1);
    const T uw = 0.5f * (uim + uc);
    const T ue = 0.5f * (uc + uip);
    const T vs = (hi * lanes_load<T>(v - 1) + him * lanes_load<T>(v)) / lx;
    const T vn = (hi * lanes_load<T>(v - 1 + sj) + him * lanes_load<T>(v + sj)) / lx;
    const T wt = (hi * lanes_load<T>(w - 1 + sk) + him * lanes_load<T>(w + sk)) / lx;
    const T fw = donor_flux(uw, uim, uc);
    const T fe = donor_flux(ue, uc, uip);
    const T fs = donor_flux(vs, lanes_load<T>(u - sj), uc);
    const T fn = donor_flux(vn, uc, lanes_load<T>(u + sj));
    T fb = T{};
    if (!bottom) {
        const T wb = (hi * lanes_load<T>(w - 1) + him * lanes_load<T>(w)) / lx;
        fb = donor_flux(wb, lanes_load<T>(u - sk), uc);
    }
    const T ft = donor_flux(wt, uc, lanes_load<T>(u + sk));
    lanes_store(c.out, uc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz));
}

template <typename T>
inline void v_cell(const Cell& c, const float* dx, float hj, float hjm, bool bottom, float dt, float ly, float lz) {
    const float* u = c.u;
    const float* v = c.v;
    const float* w = c.w;
    const ptrdiff_t sj = c.sj, sk = c.sk;
    const T lx = lanes_load<T>(dx);
    const T vc = lanes_load<T>(v);
    const T vjm = lanes_load<T>(v - sj), vjp = lanes_load<T>(v + sj);
    const T uw = (hj * lanes_load<T>(u - sj) + hjm * lanes_load<T>(u)) / ly;
    const T ue = (hj * lanes_load<T>(u + 1 - sj) + hjm * lanes_load<T>(u + 1)) / ly;
    const T vs = 0.5f * (vjm + vc);
    const T vn = 0.5f * (vc + vjp);
    const T wt = (hj * lanes_load<T>(w - sj + sk) + hjm * lanes_load<T>(w + sk)) / ly;
    const T fw = donor_flux(uw, lanes_load<T>(v - 1), vc);
    const T fe = donor_flux(ue, vc, lanes_load<T>(v + 1));
    const T fs = donor_flux(vs, vjm, vc);
    const T fn = donor_flux(vn, vc, vjp);
    T fb = T{};
    if (!bottom) {
        const T wb = (hj * lanes_load<T>(w - sj) + hjm * lanes_load<T>(w)) / ly;
        fb = donor_flux(wb, lanes_load<T>(v - sk), vc);
    }
    const T ft = donor_flux(wt, vc, lanes_load<T>(v + sk));
    lanes_store(c.out, vc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz));
}

template <typename T>
inline void w_cell(const Cell& c, const float* dx, float hk, float hkm, float dt, float ly, float lz) {
    const float* u = c.u;
    const float* v = c.v;
    const float* w = c.w;
    const ptrdiff_t sj = c.sj, sk = c.sk;
    const T lx = lanes_load<T>(dx);
    const T wc = lanes_load<T>(w);
    const T wkm = lanes_load<T>(w - sk), wkp = lanes_load<T>(w + sk);
    const T uw = (hk * lanes_load<T>(u - sk) + hkm * lanes_load<T>(u)) / lz;
    const T ue = (hk * lanes_load<T>(u + 1 - sk) + hkm * lanes_load<T>(u + 1)) / lz;
    const T vs = (hk * lanes_load<T>(v - sk) + hkm * lanes_load<T>(v)) / lz;
    const T vn = (hk * lanes_load<T>(v + sj - sk) + hkm * lanes_load<T>(v + sj)) / lz;
    const T wb = 0.5f * (wkm + wc);
    const T wt = 0.5f * (wc + wkp);
    const T fw = donor_flux(uw, lanes_load<T>(w - 1), wc);
    const T fe = donor_flux(ue, wc, lanes_load<T>(w + 1));
    const T fs = donor_flux(vs, lanes_load<T>(w - sj), wc);
    const T fn = donor_flux(vn, wc, lanes_load<T>(w + sj));
    const T fb = donor_flux(wb, wkm, wc);
    const T ft = donor_flux(wt, wc, wkp);
    lanes_store(c.out, wc + dt * ((fw - fe) / lx + (fs - fn) / ly + (fb - ft) / lz));
}

// Cell of (i, j, k) in the flat arrays of s, output into out.
inline Cell cell_at(const ModelState& s, Real3& out, int i, int j, int k) {
    const size_t o = s.u.index(i, j, k);
    return {s.u.data() + o, s.v.data() + o, s.w.data() + o, out.data() + o, static_cast<ptrdiff_t>(s.ni),
            static_cast<ptrdiff_t>(s.ni) * s.nj};
}

}  // namespace

void advect_u_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k) {
        const float lz = s.dz(k);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ly = s.dy(j);
            int i = 2;
            for (; i + 3 <= ni - 1; i += 4)
                u_cell<Lanes4>(cell_at(s, s.u_old, i, j, k), &s.hx(i), &s.cx(i), k == 2, dt, ly, lz);
            for (; i <= ni - 1; ++i)
                u_cell<float>(cell_at(s, s.u_old, i, j, k), &s.hx(i), &s.cx(i), k == 2, dt, ly, lz);
        }
    }
}

void advect_v_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k) {
        const float lz = s.dz(k);
        for (int j = 2; j <= nj - 1; ++j) {
            const float hj = s.hy(j), hjm = s.hy(j - 1), ly = s.cy(j - 1);
            int i = 2;
            for (; i + 3 <= ni - 2; i += 4)
                v_cell<Lanes4>(cell_at(s, s.v_old, i, j, k), &s.dx(i), hj, hjm, k == 2, dt, ly, lz);
            for (; i <= ni - 2; ++i)
                v_cell<float>(cell_at(s, s.v_old, i, j, k), &s.dx(i), hj, hjm, k == 2, dt, ly, lz);
        }
    }
}

void advect_w_upwind(ModelState& s) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 3; k <= nk - 2; ++k) {
        const float hk = s.hz(k), hkm = s.hz(k - 1), lz = s.cz(k - 1);
        for (int j = 2; j <= nj - 2; ++j) {
            const float ly = s.dy(j);
            int i = 2;
            for (; i + 3 <= ni - 2; i += 4)
                w_cell<Lanes4>(cell_at(s, s.w_old, i, j, k), &s.dx(i), hk, hkm, dt, ly, lz);
            for (; i <= ni - 2; ++i) w_cell<float>(cell_at(s, s.w_old, i, j, k), &s.dx(i), hk, hkm, dt, ly, lz);
        }
    }
}

}  // namespace zephlo
