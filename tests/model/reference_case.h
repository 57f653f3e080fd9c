#pragma once
// The state on which the plainly written reference implementations are
// compared with the model's routines bit for bit: an uneven grid whose lines
// do not fill whole batches of lines, building columns of different heights,
// a passage of two layers through one of them, winds of both signs on every
// axis and random turbulence fields with stable and unstable stratification.
#include <cstdint>
#include <cstring>

#include "flow_fixture.h"

namespace zephlo::test {

inline ModelState reference_case(uint32_t seed, bool unstable) {
    ModelState s = make_grid(9, 7, 6);
    s.level(4, 4) = 4;  // solid layers 2..5, roof index 6
    s.level(5, 4) = 2;
    s.level(7, 6) = 1;
    s.level(8, 6) = 3;
    finish_grid(s);
    // A passage along x through column (4, 4) in layers 3 and 4.
    for (int k = 3; k <= 4; ++k) {
        s.mask_u(4, 4, k) = s.mask_u(5, 4, k) = 1;
        s.mask_v(4, 4, k) = s.mask_v(4, 5, k) = 1;
    }
    s.mask_w(4, 4, 4) = 1;
    random_flow(s, seed);
    Random r(seed + 7);
    fill_random(s.kh, r, 0.05f, 2.5f);
    fill_random(s.e, r, 0.02f, 0.6f);
    fill_random(s.eps, r, 0.0005f, 0.03f);
    fill_random(s.s2, r, 0.0f, 0.08f);
    // N^2 of both signs; mostly of the sign asked for.
    fill_random(s.n2, r, unstable ? -0.01f : -0.002f, unstable ? 0.002f : 0.01f);
    for (Real3* a : {&s.ustar_wall_x, &s.ustar_wall_y, &s.ustar_wall_z}) fill_random(*a, r, 0.01f, 0.5f);
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) s.ustar_ground(i, j) = r.next(0.01f, 0.5f);
    s.run.dt = 0.37f;
    return s;
}

inline bool same_bits(const Real3& a, const Real3& b) {
    return a.n1() == b.n1() && a.n2() == b.n2() && a.n3() == b.n3() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<size_t>(a.n1()) * a.n2() * a.n3()) == 0;
}

inline bool same_bits(const Real2& a, const Real2& b) {
    return a.n1() == b.n1() && a.n2() == b.n2() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<size_t>(a.n1()) * a.n2()) == 0;
}

// First cell where two fields differ, for the failure message.
inline std::string first_difference(const Real3& a, const Real3& b) {
    for (int k = 1; k <= a.n3(); ++k)
        for (int j = 1; j <= a.n2(); ++j)
            for (int i = 1; i <= a.n1(); ++i)
                if (std::memcmp(&a(i, j, k), &b(i, j, k), sizeof(float)) != 0)
                    return "(" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) +
                           "): " + std::to_string(a(i, j, k)) + " vs " + std::to_string(b(i, j, k));
    return "none";
}

}  // namespace zephlo::test
