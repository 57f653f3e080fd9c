// Zero-gradient values of the velocity components on the lateral boundary
// ring: each boundary face takes the value of the nearest computed face normal
// to its side; corners take their diagonal neighbour's value.
#include "model/routines.h"

namespace zephlo {

void lateral_velocity_bc(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    Real3& u = s.u;
    Real3& v = s.v;
    Real3& w = s.w;
    for (int k = 2; k <= nk - 2; ++k) {
        for (int j = 2; j <= nj - 2; ++j) {
            u(1, j, k) = u(2, j, k);
            u(ni, j, k) = u(ni - 1, j, k);
        }
        for (int i = 1; i <= ni; ++i) {
            u(i, 1, k) = u(i, 2, k);
            u(i, nj - 1, k) = u(i, nj - 2, k);
        }
    }
    for (int k = 2; k <= nk - 2; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            v(i, 1, k) = v(i, 2, k);
            v(i, nj, k) = v(i, nj - 1, k);
        }
        for (int j = 1; j <= nj; ++j) {
            v(1, j, k) = v(2, j, k);
            v(ni - 1, j, k) = v(ni - 2, j, k);
        }
    }
    for (int k = 3; k <= nk - 2; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            w(i, 1, k) = w(i, 2, k);
            w(i, nj - 1, k) = w(i, nj - 2, k);
        }
        for (int j = 1; j <= nj - 1; ++j) {
            w(1, j, k) = w(2, j, k);
            w(ni - 1, j, k) = w(ni - 2, j, k);
        }
    }
}

}  // namespace zephlo
