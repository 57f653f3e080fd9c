#pragma once
// Tridiagonal line solver (Thomas algorithm without pivoting) on the model's
// shared work vectors.
//
// The caller fills, for rows k = 1..n (1-based):
//     s.tri_a(k)  sub-diagonal, coefficient of x(k-1)   (row 1 not used)
//     s.tri_b(k)  diagonal
//     s.tri_c(k)  super-diagonal, coefficient of x(k+1) (row n not used)
//     s.tri_d(k)  right-hand side
// and calls tridiag_solve(s, n). On return s.tri_x(1..n) holds the solution of
//     a(k) x(k-1) + b(k) x(k) + c(k) x(k+1) = d(k),  k = 1..n.
// tri_a, tri_b, tri_c and tri_d are left unchanged; tri_x beyond n keeps what
// it held. s.tri_w is the solver's private work vector (c(k) over the pivot of
// row k); callers must not keep anything in it across a call. Pivots are not
// tested: keeping them away from zero (e.g. diagonal dominance) is the
// caller's task. The vectors hold max(ni, nj, nk) + 1 rows (ModelState::allocate).
// A boundary value held fixed is moved into d of the neighbouring row by the caller.
#include "model/field.h"
#include "model/state.h"

namespace zephlo {

void tridiag_solve(ModelState& s, int n);

// ModelState::kLineBatch independent lines solved together, each lane with
// exactly the arithmetic of tridiag_solve. Row r (1..n) of lane l is element
// r * kLineBatch + l of the vectors counted from their element 0, i.e.
// tridiag_line(s.lines_a, r, l). The caller fills lines_a/b/c/d for every lane;
// lanes it does not use are filled by tridiag_pad_lines. Writes lines_x and
// lines_w; lines_a..lines_d stay unchanged.
void tridiag_solve_lines(ModelState& s, int n);

inline float& tridiag_line(Real1& v, int r, int lane) {
    return (v.data() - 1)[r * ModelState::kLineBatch + lane];
}

// Unused lanes first..kLineBatch-1 of rows 1..n get the identity system.
void tridiag_pad_lines(ModelState& s, int n, int first);

// The same on vectors of the caller's own (each at least n long; x and w are
// written in rows 1..n only). For code that has no ModelState, e.g. a tool.
void tridiag_solve(int n, const Real1& a, const Real1& b, const Real1& c, const Real1& d, Real1& x, Real1& w);

}  // namespace zephlo
