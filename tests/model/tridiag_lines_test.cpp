// The batched line solver must give every lane exactly (bit for bit) what the
// one-line solver gives that line, whatever the other lanes hold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "model/tridiag.h"

namespace zephlo {
namespace {

constexpr int kLanes = ModelState::kLineBatch;

ModelState line_state(int n) {
    ModelState s;
    s.ni = n;
    s.nj = 3;
    s.nk = 3;
    s.allocate();
    return s;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TridiagSolveLines, EachLaneMatchesTheOneLineSolverBitForBit) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> off(-1.0f, 0.0f), rhs(-5.0f, 5.0f), extra(0.001f, 3.0f);
    // n = 1 (one row), a short line and a full-length one; all lanes used or
    // only some (the rest padded).
    for (const int n : {1, 2, 7, 30}) {
        for (const int used : {1, 3, kLanes}) {
            ModelState s = line_state(n);
            for (int r = 1; r <= n; ++r)
                for (int l = 0; l < used; ++l) {
                    const float a = r > 1 ? off(gen) : 0.0f, c = r < n ? off(gen) : 0.0f;
                    tridiag_line(s.lines_a, r, l) = a;
                    tridiag_line(s.lines_b, r, l) = 1.0f - a - c + extra(gen);
                    tridiag_line(s.lines_c, r, l) = c;
                    tridiag_line(s.lines_d, r, l) = rhs(gen);
                }
            tridiag_pad_lines(s, n, used);
            tridiag_solve_lines(s, n);
            for (int l = 0; l < used; ++l) {
                for (int r = 1; r <= n; ++r) {
                    s.tri_a(r) = tridiag_line(s.lines_a, r, l);
                    s.tri_b(r) = tridiag_line(s.lines_b, r, l);
                    s.tri_c(r) = tridiag_line(s.lines_c, r, l);
                    s.tri_d(r) = tridiag_line(s.lines_d, r, l);
                }
                tridiag_solve(s, n);
                for (int r = 1; r <= n; ++r)
                    EXPECT_TRUE(same_bits(s.tri_x(r), tridiag_line(s.lines_x, r, l)))
                        << "n " << n << " lane " << l << " row " << r;
            }
            for (int l = used; l < kLanes; ++l)
                for (int r = 1; r <= n; ++r) EXPECT_EQ(tridiag_line(s.lines_x, r, l), 0.0f);
        }
    }
}

}  // namespace
}  // namespace zephlo
