/*
 * Tests tridiag_solve in both of its forms: the one that reads tri_a to tri_d of a ModelState and
 * writes tri_x, and the one that takes its own vectors plus a work vector w. Cases cover a single
 * row, a diagonal system whose rows beyond n must stay as they were, and 200 random diagonally
 * dominant systems checked against a dense elimination in double.
 */
#include "model/tridiag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zephlo {
namespace {

// Only the grid sizes are set before allocate(); each test indexes tri rows 1 to at most ni, which
// it passes as n.
ModelState line_state(int n) {
    ModelState s;
    s.ni = n;
    s.nj = 3;
    s.nk = 3;
    s.allocate();
    return s;
}

TEST(TridiagSolve, SingleUnknownIgnoresOffDiagonals) {
    ModelState s = line_state(4);
    s.tri_a(1) = 7.0f;
    s.tri_b(1) = 4.0f;
    s.tri_c(1) = -9.0f;
    s.tri_d(1) = 3.0f;
    // With n = 1 the result is d/b = 3/4 = 0.75; the off-diagonals 7 and -9 would change it if
    // they were read.
    tridiag_solve(s, 1);
    EXPECT_FLOAT_EQ(s.tri_x(1), 0.75f);
}

TEST(TridiagSolve, DiagonalSystemAndUntouchedRows) {
    ModelState s = line_state(8);
    // Rows 6 to 8 are preset, so a solve of 5 rows must show no write beyond row 5.
    for (int k = 1; k <= 8; ++k) s.tri_x(k) = 100.0f + k;  // left from a longer line
    for (int k = 1; k <= 5; ++k) {
        s.tri_a(k) = 0.0f;
        s.tri_b(k) = 2.0f * k;
        s.tri_c(k) = 0.0f;
        s.tri_d(k) = 3.0f * k;
    }
    tridiag_solve(s, 5);
    // Each row gives x = 3k / 2k = 1.5.
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(s.tri_x(k), 1.5f) << k;
    for (int k = 6; k <= 8; ++k) EXPECT_EQ(s.tri_x(k), 100.0f + k) << k;
    // The coefficients are left as the caller set them.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(s.tri_b(k), 2.0f * k);
        EXPECT_EQ(s.tri_d(k), 3.0f * k);
    }
}

// Dense Gaussian elimination in double as the reference.
std::vector<double> dense_solve(int n, const std::vector<double>& a, const std::vector<double>& b,
                                const std::vector<double>& c, const std::vector<double>& d) {
    // Augmented n by n+1 matrix: a[0] and c[n-1] fall outside the band and are dropped, and the
    // right-hand side goes in column n.
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    for (int k = 0; k < n; ++k) {
        if (k > 0) m[k][k - 1] = a[k];
        m[k][k] = b[k];
        if (k < n - 1) m[k][k + 1] = c[k];
        m[k][n] = d[k];
    }
    for (int p = 0; p < n; ++p) {
        // Partial pivoting: the row with the largest magnitude in column p is swapped up before
        // that column is eliminated.
        int best = p;
        for (int r = p + 1; r < n; ++r)
            if (std::fabs(m[r][p]) > std::fabs(m[best][p])) best = r;
        std::swap(m[p], m[best]);
        for (int r = p + 1; r < n; ++r) {
            const double f = m[r][p] / m[p][p];
            for (int col = p; col <= n; ++col) m[r][col] -= f * m[p][col];
        }
    }
    std::vector<double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        double sum = m[r][n];
        for (int col = r + 1; col < n; ++col) sum -= m[r][col] * x[col];
        x[r] = sum / m[r][r];
    }
    return x;
}

TEST(TridiagSolve, AgreesWithDenseSolveOnDiagonallyDominantSystems) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> off(-2.0f, 2.0f), rhs(-50.0f, 50.0f), extra(0.1f, 3.0f);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 40);
        ModelState s = line_state(n);
        std::vector<double> a(n), b(n), c(n), d(n);
        for (int k = 1; k <= n; ++k) {
            s.tri_a(k) = off(rng);
            s.tri_c(k) = off(rng);
            // lo sums only the off-diagonals inside the band, so |b| exceeds it by 0.1 to 3
            // whatever b's sign, and every row is strictly dominant.
            const float lo = (k > 1 ? std::fabs(s.tri_a(k)) : 0.0f) + (k < n ? std::fabs(s.tri_c(k)) : 0.0f);
            s.tri_b(k) = (rng() % 2 ? 1.0f : -1.0f) * (lo + extra(rng));
            s.tri_d(k) = rhs(rng);
            a[k - 1] = s.tri_a(k);
            b[k - 1] = s.tri_b(k);
            c[k - 1] = s.tri_c(k);
            d[k - 1] = s.tri_d(k);
        }
        tridiag_solve(s, n);
        const std::vector<double> ref = dense_solve(n, a, b, c, d);
        // The tolerance scales with the largest |x| but never drops below 1e-4 absolute.
        double scale = 1.0;
        for (double v : ref) scale = std::max(scale, std::fabs(v));
        for (int k = 1; k <= n; ++k) ASSERT_NEAR(s.tri_x(k), ref[k - 1], 1e-4 * scale) << "trial " << trial << " k " << k;
    }
}

TEST(TridiagSolve, OwnVectorsFormMatchesStateForm) {
    Real1 a, b, c, d, x, w;
    for (Real1* v : {&a, &b, &c, &d, &x, &w}) v->allocate(3);
    // For x = (1, 1, 1) the rows give 4-1 = 3, -1+4-1 = 2 and -1+4 = 3, which is dv.
    const float av[] = {0, -1, -1}, bv[] = {4, 4, 4}, cv[] = {-1, -1, 0}, dv[] = {3, 2, 3};
    for (int k = 1; k <= 3; ++k) {
        a(k) = av[k - 1];
        b(k) = bv[k - 1];
        c(k) = cv[k - 1];
        d(k) = dv[k - 1];
    }
    tridiag_solve(3, a, b, c, d, x, w);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(x(k), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace zephlo
