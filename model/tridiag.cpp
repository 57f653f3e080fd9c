// Tridiagonal line solver: Thomas algorithm without pivoting.
#include "model/tridiag.h"

#include <cstring>

namespace zephlo {

void tridiag_solve(int n, const Real1& a, const Real1& b, const Real1& c, const Real1& d, Real1& x, Real1& w) {
    if (n < 1) return;
    // Forward elimination of the sub-diagonal: w(k) = c(k) / pivot(k).
    float beta = b(1);
    w(1) = c(1) / b(1);
    for (int k = 2; k <= n; ++k) {
        beta = b(k) - a(k) * w(k - 1);
        w(k) = c(k) / beta;
    }
    // Forward substitution of the right-hand side, kept in x(1..n); the pivot
    // of each row is formed again exactly as above.
    x(1) = d(1) / b(1);
    for (int k = 2; k <= n; ++k) {
        beta = b(k) - a(k) * w(k - 1);
        x(k) = (d(k) - a(k) * x(k - 1)) / beta;
    }
    // Back substitution in place: x(n) is already y(n).
    for (int k = n - 1; k >= 1; --k) x(k) = x(k) - w(k) * x(k + 1);
}

void tridiag_solve(ModelState& s, int n) {
    tridiag_solve(n, s.tri_a, s.tri_b, s.tri_c, s.tri_d, s.tri_x, s.tri_w);
}

namespace {

constexpr int kLanes = ModelState::kLineBatch;
constexpr int kWidth = 4;  // lanes per vector operation
static_assert(kLanes % kWidth == 0);
typedef float Vec __attribute__((vector_size(kWidth * sizeof(float))));

inline Vec load(const float* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Vec v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void tridiag_solve_lines(ModelState& s, int n) {
    if (n < 1) return;
    // Element-wise operations on groups of lanes: per lane the same operations
    // in the same order as tridiag_solve (the pivot is formed once and used for
    // both quotients, which gives the same value as forming it twice).
    for (int g = 0; g < kLanes; g += kWidth) {
        const float* a = s.lines_a.data() - 1 + g;
        const float* b = s.lines_b.data() - 1 + g;
        const float* c = s.lines_c.data() - 1 + g;
        const float* d = s.lines_d.data() - 1 + g;
        float* x = s.lines_x.data() - 1 + g;
        float* w = s.lines_w.data() - 1 + g;
        const Vec b1 = load(b + kLanes);
        Vec wp = load(c + kLanes) / b1;
        Vec xp = load(d + kLanes) / b1;
        store(w + kLanes, wp);
        store(x + kLanes, xp);
        for (int k = 2; k <= n; ++k) {
            const size_t o = static_cast<size_t>(k) * kLanes;
            const Vec ak = load(a + o);
            const Vec beta = load(b + o) - ak * wp;
            wp = load(c + o) / beta;
            xp = (load(d + o) - ak * xp) / beta;
            store(w + o, wp);
            store(x + o, xp);
        }
        for (int k = n - 1; k >= 1; --k) {
            const size_t o = static_cast<size_t>(k) * kLanes;
            xp = load(x + o) - load(w + o) * xp;
            store(x + o, xp);
        }
    }
}

void tridiag_pad_lines(ModelState& s, int n, int first) {
    for (int r = 1; r <= n; ++r)
        for (int l = first; l < kLanes; ++l) {
            tridiag_line(s.lines_a, r, l) = 0.0f;
            tridiag_line(s.lines_b, r, l) = 1.0f;
            tridiag_line(s.lines_c, r, l) = 0.0f;
            tridiag_line(s.lines_d, r, l) = 0.0f;
        }
}

}  // namespace zephlo
