// The E and eps equations written out plainly, step by step in the order of
// their description, with one tridiag_solve per line. The model's routines
// must agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>

#include "model/scalar_exchange.h"
#include "model/tke_transport.h"
#include "model/tridiag.h"
#include "reference_case.h"

namespace zephlo {
namespace {

namespace plain {

// Selects which of the two equations `equation` solves: the dissipation `eps` or the turbulent
// kinetic energy `E`.
enum class Q { Eps, E };

// Upwind flux. For q >= 0 the first term is q * lo and the second vanishes; for q < 0 only q * hi
// remains. For example, q = 2, lo = 3, hi = 5 gives 6, and q = -2 gives -10.
float flux(float q, float lo, float hi) { return 0.5f * (q + std::fabs(q)) * lo + 0.5f * (q - std::fabs(q)) * hi; }

// Boundary value at a wall or the ground from friction velocity `us` and distance `h`. With us =
// 0.3 and h = 1, eps = 0.027 / 0.4 = 0.0675 and E = 0.09 / 0.3 = 0.3.
float surface(Q q, float us, float h) { return q == Q::Eps ? us * us * us / (0.4f * h) : us * us / 0.3f; }

// One of the two equations on s; phi is s.eps or s.e.
void equation(ModelState& s, Q q) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float dt = s.run.dt;
    const float floor = q == Q::Eps ? 1.0e-8f : 1.0e-6f;
    Real3& phi = q == Q::Eps ? s.eps : s.e;
    // Advection, neighbour differences and the top boundary all read this copy, so values written
    // to `phi` by the sweeps never feed back into them.
    const Real3 start = phi;  // the values at the start of the equation
    // For `Q::E` called after the eps equation, these copies already hold the eps values that call
    // wrote.
    const Real3 eps_start = s.eps, e_start = s.e;
    Real3 W, phi1, phi2, cW, cE, cS, cN;
    for (Real3* a : {&W, &phi1, &phi2, &cW, &cE, &cS, &cN}) a->allocate(ni, nj, nk);

    // Advection.
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j)
            for (int k = 2; k <= nk - 2; ++k) {
                // Lateral face fluxes use the face velocity at the lower index of each cell and
                // the next one up, upwinded between the two adjacent cells.
                const float fxl = flux(s.u(i, j, k), start(i - 1, j, k), start(i, j, k));
                const float fxh = flux(s.u(i + 1, j, k), start(i, j, k), start(i + 1, j, k));
                const float fyl = flux(s.v(i, j, k), start(i, j - 1, k), start(i, j, k));
                const float fyh = flux(s.v(i, j + 1, k), start(i, j, k), start(i, j + 1, k));
                // The bottom face of the first computed layer carries no advective flux.
                const float fzl = k == 2 ? 0.0f : flux(s.w(i, j, k), start(i, j, k - 1), start(i, j, k));
                const float fzh = flux(s.w(i, j, k + 1), start(i, j, k), start(i, j, k + 1));
                const float T = (fxl - fxh) / s.dx(i) + (fyl - fyh) / s.dy(j) + (fzl - fzh) / s.dz(k);
                // Explicit Euler step of the flux divergence. It is the starting value before the
                // implicit sweeps.
                W(i, j, k) = start(i, j, k) + dt * T;
            }

    // Neighbour differences across the lateral faces (wall values behind
    // closed faces), from the values at the start.
    auto diff_x = [&](int i, int j, int k, float& dW, float& dE) {
        const float wall = surface(q, s.ustar_wall_x(i, j, k), s.hx(i));
        // Behind a closed face (mask not 1), the wall value stands in for the neighbouring cell.
        const float pw = s.mask_u(i, j, k) == 1 ? start(i - 1, j, k) : wall;
        const float pe = s.mask_u(i + 1, j, k) == 1 ? start(i + 1, j, k) : wall;
        dW = start(i, j, k) - pw;
        dE = pe - start(i, j, k);
    };
    auto diff_y = [&](int i, int j, int k, float& dS, float& dN) {
        const float wall = surface(q, s.ustar_wall_y(i, j, k), s.hy(j));
        const float ps = s.mask_v(i, j, k) == 1 ? start(i, j - 1, k) : wall;
        const float pn = s.mask_v(i, j + 1, k) == 1 ? start(i, j + 1, k) : wall;
        dS = start(i, j, k) - ps;
        dN = pn - start(i, j, k);
    };
    // A cell counts as free if its bottom or top w face is open. For a blocked cell m = 0 gives a
    // = c = 0, b = 1 and d = 0, so it solves to 0 and is then raised to the floor.
    auto free_cell = [&](int i, int j, int k) { return s.mask_w(i, j, k) == 1 || s.mask_w(i, j, k + 1) == 1; };

    // Sweep 1, along z.
    const int nz = nk - 3;
    for (int i = 2; i <= ni - 2; ++i)
        for (int j = 2; j <= nj - 2; ++j) {
            for (int k = 2; k <= nk - 2; ++k) {
                float kw, ke, ks, kn, kb, kt;
                scalar_face_exchange(s, i, j, k, kw, ke, ks, kn, kb, kt, 0);
                float dW, dE, dS, dN;
                diff_x(i, j, k, dW, dE);
                diff_y(i, j, k, dS, dN);
                // Across an open face the distance is the sum of both cells' values; towards a
                // closed face only the cell's own value is used.
                const float dw = s.mask_u(i, j, k) == 1 ? s.hx(i) + s.hx(i - 1) : s.hx(i);
                const float de = s.mask_u(i + 1, j, k) == 1 ? s.hx(i) + s.hx(i + 1) : s.hx(i);
                const float ds = s.mask_v(i, j, k) == 1 ? s.hy(j) + s.hy(j - 1) : s.hy(j);
                const float dn = s.mask_v(i, j + 1, k) == 1 ? s.hy(j) + s.hy(j + 1) : s.hy(j);
                // These lateral coefficients are computed once here and reused unchanged by sweeps
                // 2 and 3.
                cW(i, j, k) = -dt * kw / (s.dx(i) * dw);
                cE(i, j, k) = -dt * ke / (s.dx(i) * de);
                cS(i, j, k) = -dt * ks / (s.dy(j) * ds);
                cN(i, j, k) = -dt * kn / (s.dy(j) * dn);
                const float m = free_cell(i, j, k) ? 1.0f : 0.0f;
                const float db = s.mask_w(i, j, k) == 1 ? s.hz(k) + s.hz(k - 1) : s.hz(k);
                const float da = s.mask_w(i, j, k + 1) == 1 ? s.hz(k) + s.hz(k + 1) : s.hz(k);
                const float ratio = eps_start(i, j, k) / e_start(i, j, k);
                float a, c, b, d;
                const float explicit_part = W(i, j, k) + cW(i, j, k) * dW - cE(i, j, k) * dE + cS(i, j, k) * dS -
                                            cN(i, j, k) * dN;
                if (q == Q::Eps) {
                    a = -m * 0.77f * kb * dt / (s.dz(k) * db);
                    c = -m * 0.77f * kt * dt / (s.dz(k) * da);
                    // The sink 1.92 dt eps / E is taken implicitly on the diagonal. Blocked cells
                    // drop it through m.
                    b = 1.0f - a - c + m * 1.92f * dt * eps_start(i, j, k) / e_start(i, j, k);
                    const float khn2 = s.kh(i, j, k) * s.n2(i, j, k);
                    // Shear production alone when K_h N^2 >= 0. Otherwise the buoyancy term -K_h
                    // N^2, which is then positive, is added.
                    const float P = khn2 >= 0.0f ? s.km(i, j, k) * s.s2(i, j, k)
                                                 : s.km(i, j, k) * s.s2(i, j, k) - s.kh(i, j, k) * s.n2(i, j, k);
                    d = explicit_part + 1.44f * dt * ratio * P;
                } else {
                    a = -m * kb * dt / (s.dz(k) * db);
                    c = -m * kt * dt / (s.dz(k) * da);
                    b = 1.0f - a - c;
                    // The E source uses `s.eps` as it stands, which is after the eps equation when
                    // that ran first.
                    d = explicit_part +
                        dt * (s.km(i, j, k) * s.s2(i, j, k) - s.kh(i, j, k) * s.n2(i, j, k) - s.eps(i, j, k));
                }
                // In a free cell below the column's roof level, the closed vertical face is
                // replaced by the wall value moved into d. Only the bottom face is checked first,
                // so at most one side is handled.
                if (k < s.level(i, j) && m == 1.0f) {  // a free cell inside a building: a passage
                    const float value = surface(q, s.ustar_wall_z(i, j, k), s.hz(k));
                    if (s.mask_w(i, j, k) == 0) {
                        d = d - a * value;
                        a = 0.0f;
                    } else if (s.mask_w(i, j, k + 1) == 0) {
                        d = d - c * value;
                        c = 0.0f;
                    }
                }
                d = m * d;
                // Row index r = k - 1, so k = 2 fills row 1.
                const int r = k - 1;
                s.tri_a(r) = a;
                s.tri_b(r) = b;
                s.tri_c(r) = c;
                s.tri_d(r) = d;
            }
            const int R = s.level(i, j);
            // Row R - 1 belongs to the first free layer R = level(i, j). Its lower neighbour
            // becomes the ground value built from `ustar_ground` and hz(R), moved to the
            // right-hand side.
            const float ground = surface(q, s.ustar_ground(i, j), s.hz(R));
            s.tri_d(R - 1) = s.tri_d(R - 1) - s.tri_a(R - 1) * ground;
            s.tri_a(R - 1) = 0.0f;
            // The top row keeps the layer nk - 1 above at its start value, entered on the
            // right-hand side.
            s.tri_d(nz) = s.tri_d(nz) - s.tri_c(nz) * start(i, j, nk - 1);
            tridiag_solve(s, nz);
            for (int k = 2; k <= nk - 2; ++k) {
                const float x = s.tri_x(k - 1);
                // Results below the floor (1e-8 for eps, 1e-6 for E) are raised to it. This
                // includes the zeros of blocked cells.
                phi1(i, j, k) = x < floor ? floor : x;
            }
        }

    // Sweep 2, along y.
    const int ny = nj - 3;
    for (int i = 2; i <= ni - 2; ++i)
        for (int k = 2; k <= nk - 2; ++k) {
            for (int j = 2; j <= nj - 2; ++j) {
                float dS, dN;
                diff_y(i, j, k, dS, dN);
                const float m = free_cell(i, j, k) ? 1.0f : 0.0f;
                const float a = m * cS(i, j, k), c = m * cN(i, j, k);
                const int r = j - 1;
                s.tri_a(r) = a;
                s.tri_b(r) = 1.0f - a - c;
                s.tri_c(r) = c;
                // This removes the explicit y-difference term sweep 1 added to d, so free cells
                // count the y exchange once, implicitly.
                s.tri_d(r) = phi1(i, j, k) - a * dS + c * dN;
            }
            // Folding a into b at the first row and c into b at the last row acts as if each
            // outside neighbour equalled the row's own value: zero gradient at both ends.
            s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
            s.tri_b(ny) = s.tri_b(ny) + s.tri_c(ny);
            tridiag_solve(s, ny);
            for (int j = 2; j <= nj - 2; ++j) {
                const float x = s.tri_x(j - 1);
                phi2(i, j, k) = x < floor ? floor : x;
            }
        }

    // Sweep 3, along x.
    const int nx = ni - 3;
    for (int j = 2; j <= nj - 2; ++j)
        for (int k = 2; k <= nk - 2; ++k) {
            for (int i = 2; i <= ni - 2; ++i) {
                float dW, dE;
                diff_x(i, j, k, dW, dE);
                const float m = free_cell(i, j, k) ? 1.0f : 0.0f;
                const float a = m * cW(i, j, k), c = m * cE(i, j, k);
                const int r = i - 1;
                s.tri_a(r) = a;
                s.tri_b(r) = 1.0f - a - c;
                s.tri_c(r) = c;
                // Same as the y sweep: the explicit x term of sweep 1 is taken back and solved
                // implicitly. The result goes straight into `phi`.
                s.tri_d(r) = phi2(i, j, k) - a * dW + c * dE;
            }
            s.tri_b(1) = s.tri_b(1) + s.tri_a(1);
            s.tri_b(nx) = s.tri_b(nx) + s.tri_c(nx);
            tridiag_solve(s, nx);
            for (int i = 2; i <= ni - 2; ++i) {
                const float x = s.tri_x(i - 1);
                phi(i, j, k) = x < floor ? floor : x;
            }
        }

    // Outflow boundaries.
    for (int k = 2; k <= nk - 2; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            // Where the boundary face velocity points out of the domain, the boundary cell copies
            // its inner neighbour. Where it points in, the boundary value is kept.
            if (s.v(i, 2, k) < 0.0f) phi(i, 1, k) = phi(i, 2, k);
            if (s.v(i, nj - 1, k) > 0.0f) phi(i, nj - 1, k) = phi(i, nj - 2, k);
        }
        for (int j = 2; j <= nj - 2; ++j) {
            if (s.u(2, j, k) < 0.0f) phi(1, j, k) = phi(2, j, k);
            if (s.u(ni - 1, j, k) > 0.0f) phi(ni - 1, j, k) = phi(ni - 2, j, k);
        }
    }
}

}  // namespace plain

using test::first_difference;
using test::same_bits;

// Both sides run eps before E. The E equation reads the updated eps, so the order must match for
// bitwise agreement.
TEST(TkeReference, SameBitsAsThePlainFormulas) {
    // Stable and unstable stratification (the eps production changes form
    // where K_h N^2 < 0).
    for (const bool unstable : {false, true})
        for (const uint32_t seed : {5u, 12u}) {
            SCOPED_TRACE(seed);
            ModelState s = test::reference_case(seed, unstable);
            // Full copy, so the model routines and the plain formulas start from identical fields
            // and coefficients.
            ModelState ref = s;
            epsilon_equation(s);
            tke_equation(s);
            plain::equation(ref, plain::Q::Eps);
            plain::equation(ref, plain::Q::E);
            // On failure, `first_difference` reports where the two fields first differ.
            EXPECT_TRUE(same_bits(s.eps, ref.eps)) << "eps " << first_difference(s.eps, ref.eps);
            EXPECT_TRUE(same_bits(s.e, ref.e)) << "E " << first_difference(s.e, ref.e);
        }
}

}  // namespace
}  // namespace zephlo
