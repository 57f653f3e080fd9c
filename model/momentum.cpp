// Momentum equations without the pressure gradient: explicit upwind
// advection, then turbulent diffusion in stress-tensor form solved implicitly
// along z (with the horizontal diffusion and the cross terms explicit), and two
// horizontal correction passes that make the horizontal diffusion implicit.
//
// The four horizontal diffusion coefficients of each momentum cell (west,
// east, south, north) are kept in s.diff_1..s.diff_4 between the vertical pass
// and the horizontal passes of the same component.
#include "model/momentum.h"

#include <algorithm>

#include "model/edge_viscosity.h"
#include "model/lanes.h"
#include "model/tridiag.h"

namespace zephlo {

namespace {

// Added to each cross-term distance so the division stays finite when both faces in the sum are
// closed and the masked sum is 0.
constexpr float kCrossEps = 1.0e-15f;
// Lines solved per batch; a multiple of 4, so the Lanes4 path covers a full batch four lanes at a
// time.
constexpr int kLanes = ModelState::kLineBatch;
static_assert(kLanes % 4 == 0);

// Masks are 0 or 1; as factors they switch off a coefficient or a neighbour's distance for closed
// faces.
inline float fmask(int32_t m) { return static_cast<float>(m); }

// One horizontal correction line: rows 1..n hold the faces first..first+n-1 of
// a line whose neighbours are reached by stride in the flat arrays. coef_lo and
// coef_hi are the stored lower/higher coefficients, mask the row masks.
struct LineArgs {
    // Rows 1 and n also read cur one stride before the first face and one after the last, so those
    // neighbours must exist.
    const float* cur;      // current level, at the first face of the line
    float* star;           // new level, at the first face of the line
    const float* coef_lo;  // lower-side coefficient
    const float* coef_hi;  // higher-side coefficient
    const int32_t* mask;   // row mask
    // st.i (1) for lines along x, st.j (ni) for lines along y, as horizontal_passes sets it.
    ptrdiff_t stride;      // distance of two neighbouring faces of the line
    int n;                 // unknowns
};

// `lanes` such lines side by side, the first faces lane_stride apart, solved
// together.
// Row r of one lane (T = float) or of four neighbouring lanes (T = Lanes4,
// lanes side by side in memory) at offset o of the line arrays.
template <typename T>
inline void horizontal_row(ModelState& s, const LineArgs& l, int r, int lane, ptrdiff_t o) {
    // With mask 0 both off-diagonals vanish, b is 1 and d is star, so a closed face keeps the
    // value the vertical pass gave it.
    const T m = lanes_mask<T>(l.mask + o);
    const T a = m * lanes_load<T>(l.coef_lo + o);
    const T c = m * lanes_load<T>(l.coef_hi + o);
    const T uc = lanes_load<T>(l.cur + o);
    lanes_store(&tridiag_line(s.lines_a, r, lane), a);
    lanes_store(&tridiag_line(s.lines_c, r, lane), c);
    lanes_store(&tridiag_line(s.lines_b, r, lane), 1.0f - a - c);
    // Written out, the row is x - a*(x - x_lo) + c*(x_hi - x) = star - a*(uc - cur_lo) + c*(cur_hi
    // - uc): the explicit horizontal term that the vertical pass put into star is swapped for the
    // same term on the new level.
    lanes_store(&tridiag_line(s.lines_d, r, lane),
                lanes_load<T>(l.star + o) - a * (uc - lanes_load<T>(l.cur + o - l.stride)) +
                    c * (lanes_load<T>(l.cur + o + l.stride) - uc));
}

// Lanes4 needs the lanes adjacent in memory (lane_stride 1, as in the y pass) and a full batch;
// x-pass lanes lie ni apart and short batches leave lanes unused, so both take the scalar branch,
// which gives the same values.
void horizontal_lines(ModelState& s, const LineArgs& l, ptrdiff_t lane_stride, int lanes) {
    if (lane_stride == 1 && lanes == kLanes) {
        for (int r = 1; r <= l.n; ++r)
            for (int lane = 0; lane < kLanes; lane += 4)
                horizontal_row<Lanes4>(s, l, r, lane, (r - 1) * l.stride + lane);
    } else {
        for (int r = 1; r <= l.n; ++r)
            for (int lane = 0; lane < lanes; ++lane)
                horizontal_row<float>(s, l, r, lane, (r - 1) * l.stride + lane * lane_stride);
    }
    // Adding each end row's outer coefficient to its diagonal makes the row act as if the face
    // beyond the line took the row's own new value, a zero-gradient end.
    for (int lane = 0; lane < lanes; ++lane) {
        float& b1 = tridiag_line(s.lines_b, 1, lane);
        b1 = b1 + tridiag_line(s.lines_a, 1, lane);
        float& bn = tridiag_line(s.lines_b, l.n, lane);
        bn = bn + tridiag_line(s.lines_c, l.n, lane);
    }
    tridiag_pad_lines(s, l.n, lanes);
    tridiag_solve_lines(s, l.n);
    // The solution overwrites star at the offsets read from, so a following pass starts from this
    // result.
    for (int r = 1; r <= l.n; ++r)
        for (int lane = 0; lane < lanes; ++lane)
            l.star[(r - 1) * l.stride + lane * lane_stride] = tridiag_line(s.lines_x, r, lane);
}

// One row of a vertical momentum line: the cell's horizontal coefficients,
// kept for the horizontal passes, and the row of the line in its lane.
struct VerticalRow {
    // cw..cn go to diff_1..diff_4 for the horizontal passes; a, b, c and rhs form the tridiagonal
    // row.
    float cw, ce, cs, cn, a, b, c, rhs;
};

// diff_1..diff_4 share the extents of every 3-D array, so horizontal_passes finds these
// coefficients at the face's own flat offset.
inline void put_vertical_row(ModelState& s, int i, int j, int k, int r, int lane, const VerticalRow& row) {
    s.diff_1(i, j, k) = row.cw;
    s.diff_2(i, j, k) = row.ce;
    s.diff_3(i, j, k) = row.cs;
    s.diff_4(i, j, k) = row.cn;
    tridiag_line(s.lines_a, r, lane) = row.a;
    tridiag_line(s.lines_b, r, lane) = row.b;
    tridiag_line(s.lines_c, r, lane) = row.c;
    tridiag_line(s.lines_d, r, lane) = row.rhs;
}

// Solves the lanes' vertical lines of n rows and stores them in the new level
// from layer k0 on, column i0 + lane of row j.
inline void solve_vertical_lines(ModelState& s, Real3& out, int i0, int j, int k0, int n, int lanes) {
    tridiag_pad_lines(s, n, lanes);
    tridiag_solve_lines(s, n);
    // Row r lands in layer k0 + r - 1, matching the callers' mapping (r = k - 1 for u and v, k - 2
    // for w).
    for (int r = 1; r <= n; ++r)
        for (int lane = 0; lane < lanes; ++lane) out(i0 + lane, j, k0 + r - 1) = tridiag_line(s.lines_x, r, lane);
}

// Stride of one step in i, j and k in the flat 3-D arrays.
struct Strides {
    ptrdiff_t i, j, k;
};

// Layout of field.h, i fastest: one step in j skips ni values, one step in k skips ni*nj.
inline Strides strides(const ModelState& s) {
    return {1, static_cast<ptrdiff_t>(s.ni), static_cast<ptrdiff_t>(s.ni) * s.nj};
}

// The two horizontal passes shared by the three components. first_x selects
// the order: x then y (u), or y then x (v, w). The face ranges are given per
// component.
void horizontal_passes(ModelState& s, Real3& cur, Real3& star, const Int3& mask, int i0, int i1, int j0, int j1,
                       int k0, int k1, bool first_x) {
    const Strides st = strides(s);
    // For each layer and batch of rows j, lines run along i from i0 to i1 with the west/east
    // coefficients diff_1 and diff_2; the lanes are successive j, ni apart.
    auto pass_x = [&]() {
        for (int k = k0; k <= k1; ++k)
            for (int j = j0; j <= j1; j += kLanes) {
                const size_t o = cur.index(i0, j, k);
                horizontal_lines(s, {cur.data() + o, star.data() + o, s.diff_1.data() + o, s.diff_2.data() + o,
                                     mask.data() + o, st.i, i1 - i0 + 1},
                                 st.j, std::min(kLanes, j1 - j + 1));
            }
    };
    // Lines run along j with the south/north coefficients diff_3 and diff_4; the lanes are
    // successive i, adjacent in memory, so full batches take the Lanes4 branch.
    auto pass_y = [&]() {
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; i += kLanes) {
                const size_t o = cur.index(i, j0, k);
                horizontal_lines(s, {cur.data() + o, star.data() + o, s.diff_3.data() + o, s.diff_4.data() + o,
                                     mask.data() + o, st.j, j1 - j0 + 1},
                                 st.i, std::min(kLanes, i1 - i + 1));
            }
    };
    // Both passes update the same star while reading cur, so the second starts from the first's
    // result but removes only its own direction's explicit term.
    if (first_x) {
        pass_x();
        pass_y();
    } else {
        pass_y();
        pass_x();
    }
}

}  // namespace

// Computes u_new on faces i 2..ni-1, j 2..nj-2, k 2..nk-2: after advect_u_upwind, each batch of
// columns gets implicit vertical rows solved together, then horizontal_passes makes the x and y
// diffusion implicit.
void momentum_u(ModelState& s) {
    advect_u_upwind(s);
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    const Real3& km = s.km;
    const Int3& mu = s.mask_u;
    const Int3& mv = s.mask_v;
    const Int3& mw = s.mask_w;
    // Rows r = k - 1 for layers 2..nk-2; for example, nk = 20 gives 17 rows.
    const int n = nk - 3;
    for (int j = 2; j <= nj - 2; ++j) {
        const float dt_dy = dt / s.dy(j);
        for (int i0 = 2; i0 <= ni - 1; i0 += kLanes) {
            // The last batch is trimmed so that i never passes ni-1; the lanes are successive u
            // faces of row j.
            const int lanes = std::min(kLanes, ni - i0);
            for (int k = 2; k <= nk - 2; ++k) {
                    const float dt_dz = dt / s.dz(k);
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = i0 + lane;
                    const int r = k - 1;
                    // Normal-stress coefficients use km of the cells west (i-1) and east (i) of
                    // face i, doubled in the stress-tensor form; they are negative for positive
                    // km.
                    const float cw = -2.0f * km(i - 1, j, k) * dt / (s.cx(i - 1) * s.dx(i - 1));
                    const float ce = -2.0f * km(i, j, k) * dt / (s.cx(i - 1) * s.dx(i));
                    float ks, kn;
                    u_south_north_exchange(s, i, j, k, ks, kn);
                    // A closed neighbour face drops its hy term, so the gradient toward it is
                    // taken over hy(j) alone.
                    const float ss = s.hy(j) + fmask(mu(i, j - 1, k)) * s.hy(j - 1);
                    const float sn = s.hy(j) + fmask(mu(i, j + 1, k)) * s.hy(j + 1);
                    const float cs = -ks * dt / (s.dy(j) * ss);
                    const float cn = -kn * dt / (s.dy(j) * sn);
                    float kb, kt;
                    u_vertical_exchange(s, i, j, k, kb, kt);
                    const float sb = s.hz(k) + fmask(mu(i, j, k - 1)) * s.hz(k - 1);
                    const float stp = s.hz(k) + fmask(mu(i, j, k + 1)) * s.hz(k + 1);
                    const float m = fmask(mu(i, j, k));
                    // Because a, c and rhs all carry the face mask, a closed face's row has a = c
                    // = 0, b = 1 and rhs 0, so the solve holds the face at 0.
                    const float a = -m * kb * dt / (s.dz(k) * sb);
                    const float c = -m * kt * dt / (s.dz(k) * stp);
                    const float b = 1.0f - a - c;
                    // Cross-term distances from the w faces beside the lower and upper edges of
                    // the u face; closed w faces drop out.
                    const float sig_b = fmask(mw(i, j, k)) * s.hx(i) + fmask(mw(i - 1, j, k)) * s.hx(i - 1) + kCrossEps;
                    const float sig_t =
                        fmask(mw(i, j, k + 1)) * s.hx(i) + fmask(mw(i - 1, j, k + 1)) * s.hx(i - 1) + kCrossEps;
                    // xw and xv are the stress-tensor cross terms d/dz(K dw/dx) and d/dy(K dv/dx),
                    // taken explicitly on the current level.
                    const float xw = dt_dz *
                                     (kt * (w(i, j, k + 1) - w(i - 1, j, k + 1)) / sig_t -
                                      kb * (w(i, j, k) - w(i - 1, j, k)) / sig_b);
                    const float sig_s = fmask(mv(i, j, k)) * s.hx(i) + fmask(mv(i - 1, j, k)) * s.hx(i - 1) + kCrossEps;
                    const float sig_n =
                        fmask(mv(i, j + 1, k)) * s.hx(i) + fmask(mv(i - 1, j + 1, k)) * s.hx(i - 1) + kCrossEps;
                    const float xv = dt_dy *
                                     (kn * (v(i, j + 1, k) - v(i - 1, j + 1, k)) / sig_n -
                                      ks * (v(i, j, k) - v(i - 1, j, k)) / sig_s);
                    const float uc = u(i, j, k);
                    // The right side is u_old plus the explicit horizontal diffusion of the
                    // current u, which the horizontal passes later replace, plus the cross terms.
                    const float rhs = m * (s.u_old(i, j, k) + cw * (uc - u(i - 1, j, k)) - ce * (u(i + 1, j, k) - uc) +
                                           cs * (uc - u(i, j - 1, k)) - cn * (u(i, j + 1, k) - uc) + xv + xw);
                    put_vertical_row(s, i, j, k, r, lane, {cw, ce, cs, cn, a, b, c, rhs});
                }
            }
            // The top neighbour u(i, j, nk-1) is not an unknown, so its share of the last row
            // moves to the right side.
            for (int lane = 0; lane < lanes; ++lane)
                tridiag_line(s.lines_d, n, lane) =
                    tridiag_line(s.lines_d, n, lane) - tridiag_line(s.lines_c, n, lane) * u(i0 + lane, j, nk - 1);
            solve_vertical_lines(s, s.u_new, i0, j, 2, n, lanes);
        }
    }
    // The face ranges match the vertical loops above, so every diff value read here was written in
    // this call.
    horizontal_passes(s, s.u, s.u_new, mu, 2, ni - 1, 2, nj - 2, 2, nk - 2, true);
}

// Same scheme as momentum_u for v on faces i 2..ni-2, j 2..nj-1, k 2..nk-2, with the doubled
// normal stress along y.
void momentum_v(ModelState& s) {
    advect_v_upwind(s);
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    const Real3& km = s.km;
    const Int3& mu = s.mask_u;
    const Int3& mv = s.mask_v;
    const Int3& mw = s.mask_w;
    const int n = nk - 3;
    for (int j = 2; j <= nj - 1; ++j) {
        for (int i0 = 2; i0 <= ni - 2; i0 += kLanes) {
            // ni - 1 - i0 trims the last batch so that i stops at ni-2.
            const int lanes = std::min(kLanes, ni - 1 - i0);
            // dt/dx changes along the batch, so it is kept per lane; in momentum_u the matching
            // dt/dy depends only on j.
            float dt_dx_lane[kLanes];
            for (int lane = 0; lane < lanes; ++lane) dt_dx_lane[lane] = dt / s.dx(i0 + lane);
            for (int k = 2; k <= nk - 2; ++k) {
                    const float dt_dz = dt / s.dz(k);
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = i0 + lane;
                    const int r = k - 1;
                    // Normal-stress coefficients from km of the cells south (j-1) and north (j) of
                    // face j.
                    const float cs = -2.0f * km(i, j - 1, k) * dt / (s.cy(j - 1) * s.dy(j - 1));
                    const float cn = -2.0f * km(i, j, k) * dt / (s.cy(j - 1) * s.dy(j));
                    float kw, ke;
                    v_west_east_exchange(s, i, j, k, kw, ke);
                    const float sw = s.hx(i) + fmask(mv(i - 1, j, k)) * s.hx(i - 1);
                    const float se = s.hx(i) + fmask(mv(i + 1, j, k)) * s.hx(i + 1);
                    const float cw = -kw * dt / (s.dx(i) * sw);
                    const float ce = -ke * dt / (s.dx(i) * se);
                    float kb, kt;
                    v_vertical_exchange(s, i, j, k, kb, kt);
                    const float sb = s.hz(k) + fmask(mv(i, j, k - 1)) * s.hz(k - 1);
                    const float stp = s.hz(k) + fmask(mv(i, j, k + 1)) * s.hz(k + 1);
                    const float m = fmask(mv(i, j, k));
                    const float a = -m * kb * dt / (s.dz(k) * sb);
                    const float c = -m * kt * dt / (s.dz(k) * stp);
                    const float b = 1.0f - a - c;
                    const float sig_w = fmask(mu(i, j, k)) * s.hy(j) + fmask(mu(i, j - 1, k)) * s.hy(j - 1) + kCrossEps;
                    const float sig_e =
                        fmask(mu(i + 1, j, k)) * s.hy(j) + fmask(mu(i + 1, j - 1, k)) * s.hy(j - 1) + kCrossEps;
                    // Cross terms d/dx(K du/dy) and d/dz(K dw/dy).
                    const float xu = dt_dx_lane[lane] *
                                     (ke * (u(i + 1, j, k) - u(i + 1, j - 1, k)) / sig_e -
                                      kw * (u(i, j, k) - u(i, j - 1, k)) / sig_w);
                    const float sig_b = fmask(mw(i, j - 1, k)) * s.hy(j - 1) + fmask(mw(i, j, k)) * s.hy(j) + kCrossEps;
                    const float sig_t =
                        fmask(mw(i, j - 1, k + 1)) * s.hy(j - 1) + fmask(mw(i, j, k + 1)) * s.hy(j) + kCrossEps;
                    const float xw = dt_dz *
                                     (kt * (w(i, j, k + 1) - w(i, j - 1, k + 1)) / sig_t -
                                      kb * (w(i, j, k) - w(i, j - 1, k)) / sig_b);
                    const float vc = v(i, j, k);
                    const float rhs = m * (s.v_old(i, j, k) + cw * (vc - v(i - 1, j, k)) - ce * (v(i + 1, j, k) - vc) +
                                           cs * (vc - v(i, j - 1, k)) - cn * (v(i, j + 1, k) - vc) + xu + xw);
                    put_vertical_row(s, i, j, k, r, lane, {cw, ce, cs, cn, a, b, c, rhs});
                }
            }
            // The top boundary value v(i, j, nk-1) moves to the right side, as for u.
            for (int lane = 0; lane < lanes; ++lane)
                tridiag_line(s.lines_d, n, lane) =
                    tridiag_line(s.lines_d, n, lane) - tridiag_line(s.lines_c, n, lane) * v(i0 + lane, j, nk - 1);
            solve_vertical_lines(s, s.v_new, i0, j, 2, n, lanes);
        }
    }
    horizontal_passes(s, s.v, s.v_new, mv, 2, ni - 2, 2, nj - 1, 2, nk - 2, false);
}

// Same scheme for w on faces i 2..ni-2, j 2..nj-2, k 3..nk-2; here the normal stress is vertical,
// so the vertical rows carry the doubled km terms and both horizontal directions use edge exchange
// values.
void momentum_w(ModelState& s) {
    advect_w_upwind(s);
    const float dt = s.run.dt;
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Real3& u = s.u;
    const Real3& v = s.v;
    const Real3& w = s.w;
    const Real3& km = s.km;
    const Int3& mu = s.mask_u;
    const Int3& mv = s.mask_v;
    const Int3& mw = s.mask_w;
    // Rows r = k - 2 for layers 3..nk-2; for example, nk = 20 gives 16 rows, and nk below 5 gives
    // none, so the call ends after advection.
    const int n = nk - 4;
    if (n < 1) return;
    for (int j = 2; j <= nj - 2; ++j) {
        const float dt_dy = dt / s.dy(j);
        for (int i0 = 2; i0 <= ni - 2; i0 += kLanes) {
            const int lanes = std::min(kLanes, ni - 1 - i0);
            float dt_dx_lane[kLanes];
            for (int lane = 0; lane < lanes; ++lane) dt_dx_lane[lane] = dt / s.dx(i0 + lane);
            for (int k = 3; k <= nk - 2; ++k) {
                for (int lane = 0; lane < lanes; ++lane) {
                    const int i = i0 + lane;
                    const int r = k - 2;
                    float kw, ke;
                    w_west_east_exchange(s, i, j, k, kw, ke);
                    const float sw = s.hx(i) + fmask(mw(i - 1, j, k)) * s.hx(i - 1);
                    const float se = s.hx(i) + fmask(mw(i + 1, j, k)) * s.hx(i + 1);
                    const float cw = -kw * dt / (s.dx(i) * sw);
                    const float ce = -ke * dt / (s.dx(i) * se);
                    float ks, kn;
                    w_lateral_exchange(s, i, j, k, ks, kn);
                    const float ss = s.hy(j) + fmask(mw(i, j - 1, k)) * s.hy(j - 1);
                    const float sn = s.hy(j) + fmask(mw(i, j + 1, k)) * s.hy(j + 1);
                    const float cs = -ks * dt / (s.dy(j) * ss);
                    const float cn = -kn * dt / (s.dy(j) * sn);
                    const float m = fmask(mw(i, j, k));
                    // Coefficients from km of the cells below (k-1) and above (k) the w face,
                    // doubled like the other normal stresses and masked by m.
                    const float a = -m * 2.0f * km(i, j, k - 1) * dt / (s.cz(k - 1) * s.dz(k - 1));
                    const float c = -m * 2.0f * km(i, j, k) * dt / (s.cz(k - 1) * s.dz(k));
                    const float b = 1.0f - a - c;
                    // Cross-term distances from the u faces of the two layers meeting at this w
                    // face.
                    const float sig_w =
                        fmask(mu(i, j, k - 1)) * s.hz(k - 1) + fmask(mu(i, j, k)) * s.hz(k) + kCrossEps;
                    const float sig_e =
                        fmask(mu(i + 1, j, k - 1)) * s.hz(k - 1) + fmask(mu(i + 1, j, k)) * s.hz(k) + kCrossEps;
                    // Cross terms d/dx(K du/dz) and d/dy(K dv/dz).
                    const float xu = dt_dx_lane[lane] *
                                     (ke * (u(i + 1, j, k) - u(i + 1, j, k - 1)) / sig_e -
                                      kw * (u(i, j, k) - u(i, j, k - 1)) / sig_w);
                    const float sig_s =
                        fmask(mv(i, j, k - 1)) * s.hz(k - 1) + fmask(mv(i, j, k)) * s.hz(k) + kCrossEps;
                    const float sig_n =
                        fmask(mv(i, j + 1, k - 1)) * s.hz(k - 1) + fmask(mv(i, j + 1, k)) * s.hz(k) + kCrossEps;
                    const float xv = dt_dy *
                                     (kn * (v(i, j + 1, k) - v(i, j + 1, k - 1)) / sig_n -
                                      ks * (v(i, j, k) - v(i, j, k - 1)) / sig_s);
                    const float wc = w(i, j, k);
                    const float rhs = m * (s.w_old(i, j, k) + cw * (wc - w(i - 1, j, k)) - ce * (w(i + 1, j, k) - wc) +
                                           cs * (wc - w(i, j - 1, k)) - cn * (w(i, j + 1, k) - wc) + xu + xv);
                    put_vertical_row(s, i, j, k, r, lane, {cw, ce, cs, cn, a, b, c, rhs});
                }
            }
            solve_vertical_lines(s, s.w_new, i0, j, 3, n, lanes);
        }
    }
    horizontal_passes(s, s.w, s.w_new, mw, 2, ni - 2, 2, nj - 2, 3, nk - 2, false);
}

// Shifts the levels on the faces that each momentum routine solves: old takes current, then
// current takes new; faces outside these ranges keep their values in all three levels.
void swap_velocity_levels(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 1; ++i) {
                // u_old must take u before u is overwritten with u_new.
                s.u_old(i, j, k) = s.u(i, j, k);
                s.u(i, j, k) = s.u_new(i, j, k);
            }
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 1; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                s.v_old(i, j, k) = s.v(i, j, k);
                s.v(i, j, k) = s.v_new(i, j, k);
            }
    for (int k = 3; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                s.w_old(i, j, k) = s.w(i, j, k);
                s.w(i, j, k) = s.w_new(i, j, k);
            }
}

}  // namespace zephlo
