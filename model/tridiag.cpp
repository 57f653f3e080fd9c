// Tridiagonal line solver: Thomas algorithm without pivoting.
#include "model/tridiag.h"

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

}  // namespace zephlo
