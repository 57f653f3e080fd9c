// Transport equations of the dissipation rate eps and the turbulent kinetic
// energy E: explicit donor-cell advection, then diffusion, production and
// dissipation solved implicitly by three families of line sweeps (z, y, x).
// Surface-layer values stand in for the neighbours behind walls, the ground
// and the floors and ceilings of passages; the top layer is a fixed value and
// the outflow boundary cells copy their inner neighbours.
//
// s.tke_work holds the advected field, then the results of the z and y sweeps
// (each sweep reads and writes only the cells of its own line). The four
// horizontal coefficients of every cell are kept in s.diff_1..s.diff_4 (west,
// east, south, north) between the z sweep and the y and x sweeps.
#include "model/tke_transport.h"

#include <algorithm>
#include <cmath>

#include "model/lanes.h"
#include "model/scalar_exchange.h"
#include "model/tridiag.h"

namespace zephlo {

namespace {

constexpr float kEpsFloor = 1.0e-8f;
constexpr float kEFloor = 1.0e-6f;
constexpr int kLanes = ModelState::kLineBatch;

enum class Quantity { Eps, Tke };

// Value of eps or E at a surface with friction velocity us at the distance h.
inline float surface_value(Quantity q, float us, float h) {
    if (q == Quantity::Eps) return us * us * us / (0.4f * h);
    return us * us / 0.3f;
}

template <typename T>
inline T donor(T q, T lo, T hi) {
    const T aq = lanes_abs(q);
    return 0.5f * (q + aq) * lo + 0.5f * (q - aq) * hi;
}

// One cell, or four neighbouring cells along i (T = Lanes4) with the same
// operations per cell. o is the offset of cell (i, j, k) in the flat arrays.
template <typename T>
inline void advect_cell(ModelState& s, const Real3& phi, size_t o, const float* dx, ptrdiff_t sj, ptrdiff_t sk,
                        bool bottom, float dt, float ly, float lz) {
    const float* p = phi.data() + o;
    const float* u = s.u.data() + o;
    const float* v = s.v.data() + o;
    const float* w = s.w.data() + o;
    const T pc = lanes_load<T>(p);
    const T fxl = donor(lanes_load<T>(u), lanes_load<T>(p - 1), pc);
    const T fxh = donor(lanes_load<T>(u + 1), pc, lanes_load<T>(p + 1));
    const T fyl = donor(lanes_load<T>(v), lanes_load<T>(p - sj), pc);
    const T fyh = donor(lanes_load<T>(v + sj), pc, lanes_load<T>(p + sj));
    const T fzl = bottom ? T{} : donor(lanes_load<T>(w), lanes_load<T>(p - sk), pc);
    const T fzh = donor(lanes_load<T>(w + sk), pc, lanes_load<T>(p + sk));
    const T t = (fxl - fxh) / lanes_load<T>(dx) + (fyl - fyh) / ly + (fzl - fzh) / lz;
    lanes_store(s.tke_work.data() + o, pc + dt * t);
}

void advect(ModelState& s, const Real3& phi) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const ptrdiff_t sj = ni, sk = static_cast<ptrdiff_t>(ni) * nj;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j) {
            const float ly = s.dy(j), lz = s.dz(k);
            int i = 2;
            for (; i + 3 <= ni - 2; i += 4)
                advect_cell<Lanes4>(s, phi, phi.index(i, j, k), &s.dx(i), sj, sk, k == 2, dt, ly, lz);
            for (; i <= ni - 2; ++i)
                advect_cell<float>(s, phi, phi.index(i, j, k), &s.dx(i), sj, sk, k == 2, dt, ly, lz);
        }
}

// Neighbour differences across the x and y faces of cell (i, j, k), with the
// wall values behind closed faces.
struct Lateral {
    float dw, de, ds, dn;
};

inline Lateral lateral_differences(const ModelState& s, Quantity q, const Real3& phi, int i, int j, int k) {
    const float pc = phi(i, j, k);
    float wall_x = 0.0f, wall_y = 0.0f;
    const bool ow = s.mask_u(i, j, k) == 1, oe = s.mask_u(i + 1, j, k) == 1;
    const bool os = s.mask_v(i, j, k) == 1, on = s.mask_v(i, j + 1, k) == 1;
    if (!ow || !oe) wall_x = surface_value(q, s.ustar_wall_x(i, j, k), s.hx(i));
    if (!os || !on) wall_y = surface_value(q, s.ustar_wall_y(i, j, k), s.hy(j));
    const float pw = ow ? phi(i - 1, j, k) : wall_x;
    const float pe = oe ? phi(i + 1, j, k) : wall_x;
    const float ps = os ? phi(i, j - 1, k) : wall_y;
    const float pn = on ? phi(i, j + 1, k) : wall_y;
    return {pc - pw, pe - pc, pc - ps, pn - pc};
}

// Only the x differences (dw, de), as lateral_differences gives them.
inline void x_differences(const ModelState& s, Quantity q, const Real3& phi, int i, int j, int k, float& dw,
                          float& de) {
    const float pc = phi(i, j, k);
    float wall_x = 0.0f;
    const bool ow = s.mask_u(i, j, k) == 1, oe = s.mask_u(i + 1, j, k) == 1;
    if (!ow || !oe) wall_x = surface_value(q, s.ustar_wall_x(i, j, k), s.hx(i));
    const float pw = ow ? phi(i - 1, j, k) : wall_x;
    const float pe = oe ? phi(i + 1, j, k) : wall_x;
    dw = pc - pw;
    de = pe - pc;
}

// Only the y differences (ds, dn), as lateral_differences gives them.
inline void y_differences(const ModelState& s, Quantity q, const Real3& phi, int i, int j, int k, float& ds,
                          float& dn) {
    const float pc = phi(i, j, k);
    float wall_y = 0.0f;
    const bool os = s.mask_v(i, j, k) == 1, on = s.mask_v(i, j + 1, k) == 1;
    if (!os || !on) wall_y = surface_value(q, s.ustar_wall_y(i, j, k), s.hy(j));
    const float ps = os ? phi(i, j - 1, k) : wall_y;
    const float pn = on ? phi(i, j + 1, k) : wall_y;
    ds = pc - ps;
    dn = pn - pc;
}

inline float vertical_flag(const ModelState& s, int i, int j, int k) {
    return (s.mask_w(i, j, k) == 1 || s.mask_w(i, j, k + 1) == 1) ? 1.0f : 0.0f;
}

void transport(ModelState& s, Quantity q) {
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Real3& phi = q == Quantity::Eps ? s.eps : s.e;
    const float floor_value = q == Quantity::Eps ? kEpsFloor : kEFloor;
    Real3& work = s.tke_work;

    if (q == Quantity::Eps)
        epsilon_advection(s);
    else
        tke_advection(s);

    // Sweep 1: along z, one column at a time.
    const int nz = nk - 3;
    for (int j = 2; j <= nj - 2; ++j)
        for (int i0 = 2; i0 <= ni - 2; i0 += kLanes) {
            const int lanes = std::min(kLanes, ni - 1 - i0);
            for (int k = 2; k <= nk - 2; ++k)
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = i0 + lane;
                    const int roof = s.level(i, j);
                    const int r = k - 1;
                    float kw, ke, ks, kn, kb, ka;
                    scalar_face_exchange(s, i, j, k, kw, ke, ks, kn, kb, ka, 0);
                    const Lateral d = lateral_differences(s, q, phi, i, j, k);
                    const bool ow = s.mask_u(i, j, k) == 1, oe = s.mask_u(i + 1, j, k) == 1;
                    const bool os = s.mask_v(i, j, k) == 1, on = s.mask_v(i, j + 1, k) == 1;
                    const float del_w = ow ? s.hx(i) + s.hx(i - 1) : s.hx(i);
                    const float del_e = oe ? s.hx(i) + s.hx(i + 1) : s.hx(i);
                    const float del_s = os ? s.hy(j) + s.hy(j - 1) : s.hy(j);
                    const float del_n = on ? s.hy(j) + s.hy(j + 1) : s.hy(j);
                    const float cw = -dt * kw / (s.dx(i) * del_w);
                    const float ce = -dt * ke / (s.dx(i) * del_e);
                    const float cs = -dt * ks / (s.dy(j) * del_s);
                    const float cn = -dt * kn / (s.dy(j) * del_n);
                    s.diff_1(i, j, k) = cw;
                    s.diff_2(i, j, k) = ce;
                    s.diff_3(i, j, k) = cs;
                    s.diff_4(i, j, k) = cn;
                    const bool ob = s.mask_w(i, j, k) == 1, oa = s.mask_w(i, j, k + 1) == 1;
                    const float m = (ob || oa) ? 1.0f : 0.0f;
                    const float del_b = ob ? s.hz(k) + s.hz(k - 1) : s.hz(k);
                    const float del_a = oa ? s.hz(k) + s.hz(k + 1) : s.hz(k);
                    const float lateral = work(i, j, k) + cw * d.dw - ce * d.de + cs * d.ds - cn * d.dn;
                    float a, b, c, rhs;
                    if (q == Quantity::Eps) {
                        const float ep = s.eps(i, j, k);
                        const float en = s.e(i, j, k);
                        a = -m * 0.77f * kb * dt / (s.dz(k) * del_b);
                        c = -m * 0.77f * ka * dt / (s.dz(k) * del_a);
                        b = 1.0f - a - c + m * 1.92f * dt * ep / en;
                        const float khn2 = s.kh(i, j, k) * s.n2(i, j, k);
                        const float prod = khn2 >= 0.0f ? s.km(i, j, k) * s.s2(i, j, k)
                                                        : s.km(i, j, k) * s.s2(i, j, k) - khn2;
                        rhs = lateral + 1.44f * dt * (ep / en) * prod;
                    } else {
                        a = -m * kb * dt / (s.dz(k) * del_b);
                        c = -m * ka * dt / (s.dz(k) * del_a);
                        b = 1.0f - a - c;
                        rhs = lateral + dt * (s.km(i, j, k) * s.s2(i, j, k) - s.kh(i, j, k) * s.n2(i, j, k) -
                                              s.eps(i, j, k));
                    }
                    if (k < roof && m == 1.0f) {
                        // A passage through a building: floor or ceiling value.
                        if (!ob) {
                            rhs = rhs - a * surface_value(q, s.ustar_wall_z(i, j, k), s.hz(k));
                            a = 0.0f;
                        } else if (!oa) {
                            rhs = rhs - c * surface_value(q, s.ustar_wall_z(i, j, k), s.hz(k));
                            c = 0.0f;
                        }
                    }
                    tridiag_line(s.lines_a, r, lane) = a;
                    tridiag_line(s.lines_b, r, lane) = b;
                    tridiag_line(s.lines_c, r, lane) = c;
                    tridiag_line(s.lines_d, r, lane) = m * rhs;
                }
            for (int lane = 0; lane < lanes; ++lane) {
                const int i = i0 + lane;
                const int roof = s.level(i, j);
                if (roof >= 2 && roof <= nk - 2) {
                    const int r = roof - 1;
                    float& d = tridiag_line(s.lines_d, r, lane);
                    d = d - tridiag_line(s.lines_a, r, lane) * surface_value(q, s.ustar_ground(i, j), s.hz(roof));
                    tridiag_line(s.lines_a, r, lane) = 0.0f;
                }
                float& d = tridiag_line(s.lines_d, nz, lane);
                d = d - tridiag_line(s.lines_c, nz, lane) * phi(i, j, nk - 1);
            }
            tridiag_pad_lines(s, nz, lanes);
            tridiag_solve_lines(s, nz);
            for (int k = 2; k <= nk - 2; ++k)
                for (int lane = 0; lane < lanes; ++lane) {
                    const float x = tridiag_line(s.lines_x, k - 1, lane);
                    work(i0 + lane, j, k) = x < floor_value ? floor_value : x;
                }
        }

    // Sweep 2: along y.
    const int ny = nj - 3;
    for (int k = 2; k <= nk - 2; ++k)
        for (int i0 = 2; i0 <= ni - 2; i0 += kLanes) {
            const int lanes = std::min(kLanes, ni - 1 - i0);
            for (int j = 2; j <= nj - 2; ++j)
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = i0 + lane;
                    const int r = j - 1;
                    float ds, dn;
                    y_differences(s, q, phi, i, j, k, ds, dn);
                    const float m = vertical_flag(s, i, j, k);
                    const float a = m * s.diff_3(i, j, k);
                    const float c = m * s.diff_4(i, j, k);
                    tridiag_line(s.lines_a, r, lane) = a;
                    tridiag_line(s.lines_b, r, lane) = 1.0f - a - c;
                    tridiag_line(s.lines_c, r, lane) = c;
                    tridiag_line(s.lines_d, r, lane) = work(i, j, k) - a * ds + c * dn;
                }
            for (int lane = 0; lane < lanes; ++lane) {
                float& b1 = tridiag_line(s.lines_b, 1, lane);
                b1 = b1 + tridiag_line(s.lines_a, 1, lane);
                float& bn = tridiag_line(s.lines_b, ny, lane);
                bn = bn + tridiag_line(s.lines_c, ny, lane);
            }
            tridiag_pad_lines(s, ny, lanes);
            tridiag_solve_lines(s, ny);
            for (int j = 2; j <= nj - 2; ++j)
                for (int lane = 0; lane < lanes; ++lane) {
                    const float x = tridiag_line(s.lines_x, j - 1, lane);
                    work(i0 + lane, j, k) = x < floor_value ? floor_value : x;
                }
        }

    // Sweep 3: along x; the solution is the new field.
    const int nx = ni - 3;
    // Each line reads phi only in its own cells (the x differences) before it
    // writes them, so lines batched side by side see the same values.
    for (int k = 2; k <= nk - 2; ++k)
        for (int j0 = 2; j0 <= nj - 2; j0 += kLanes) {
            const int lanes = std::min(kLanes, nj - 1 - j0);
            for (int i = 2; i <= ni - 2; ++i)
                for (int lane = 0; lane < lanes; ++lane) {
                    const int j = j0 + lane;
                    const int r = i - 1;
                    float dw, de;
                    x_differences(s, q, phi, i, j, k, dw, de);
                    const float m = vertical_flag(s, i, j, k);
                    const float a = m * s.diff_1(i, j, k);
                    const float c = m * s.diff_2(i, j, k);
                    tridiag_line(s.lines_a, r, lane) = a;
                    tridiag_line(s.lines_b, r, lane) = 1.0f - a - c;
                    tridiag_line(s.lines_c, r, lane) = c;
                    tridiag_line(s.lines_d, r, lane) = work(i, j, k) - a * dw + c * de;
                }
            for (int lane = 0; lane < lanes; ++lane) {
                float& b1 = tridiag_line(s.lines_b, 1, lane);
                b1 = b1 + tridiag_line(s.lines_a, 1, lane);
                float& bn = tridiag_line(s.lines_b, nx, lane);
                bn = bn + tridiag_line(s.lines_c, nx, lane);
            }
            tridiag_pad_lines(s, nx, lanes);
            tridiag_solve_lines(s, nx);
            for (int i = 2; i <= ni - 2; ++i)
                for (int lane = 0; lane < lanes; ++lane) {
                    const float x = tridiag_line(s.lines_x, i - 1, lane);
                    phi(i, j0 + lane, k) = x < floor_value ? floor_value : x;
                }
        }

    // Outflow boundaries copy their inner neighbours; inflow cells keep theirs.
    for (int k = 2; k <= nk - 2; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            if (s.v(i, 2, k) < 0.0f) phi(i, 1, k) = phi(i, 2, k);
            if (s.v(i, nj - 1, k) > 0.0f) phi(i, nj - 1, k) = phi(i, nj - 2, k);
        }
        for (int j = 2; j <= nj - 2; ++j) {
            if (s.u(2, j, k) < 0.0f) phi(1, j, k) = phi(2, j, k);
            if (s.u(ni - 1, j, k) > 0.0f) phi(ni - 1, j, k) = phi(ni - 2, j, k);
        }
    }
}

}  // namespace

void epsilon_advection(ModelState& s) { advect(s, s.eps); }
void tke_advection(ModelState& s) { advect(s, s.e); }

void epsilon_equation(ModelState& s) { transport(s, Quantity::Eps); }
void tke_equation(ModelState& s) { transport(s, Quantity::Tke); }

}  // namespace zephlo
