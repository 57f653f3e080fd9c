// Time step from the Courant condition of the current wind field, and the
// stationarity test of a flow step.
#include <cmath>

#include "model/routines.h"
#include "model/time_step.h"

namespace zephlo {

float time_step(const ModelState& s) {
    const float courant = s.run.flow ? 1.0f : 0.5f;
    const float ws = s.run.flow ? 0.0f : s.settling;
    float dt_min = 1000.0f;
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) {
                const float su = (std::fabs(0.5f * (s.u(i, j, k) + s.u(i + 1, j, k))) + 1.0e-15f) / s.dx(i);
                const float sv = (std::fabs(0.5f * (s.v(i, j, k) + s.v(i, j + 1, k))) + 1.0e-15f) / s.dy(j);
                const float sw = (std::fabs(0.5f * (s.w(i, j, k) + s.w(i, j, k + 1)) + ws) + 1.0e-15f) / s.dz(k);
                const float dt_cell = courant / (su + sv + sw);
                if (dt_cell <= dt_min) dt_min = dt_cell;
            }
    return dt_min >= 5.0f ? 5.0f : dt_min;
}

void check_stationarity(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const float u_top = s.u(1, 1, nk - 1);
    const float v_top = s.v(1, 1, nk - 1);
    const float u_ref = std::sqrt(u_top * u_top + v_top * v_top);

    float du = 0.0f, dv = 0.0f, dw = 0.0f;
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 1; ++i) {
                const float d = std::fabs(s.u(i, j, k) - s.u_old(i, j, k));
                if (d > du || std::isnan(d)) du = d;  // a NaN is kept, not skipped
            }
    for (int k = 2; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 1; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                const float d = std::fabs(s.v(i, j, k) - s.v_old(i, j, k));
                if (d > dv || std::isnan(d)) dv = d;  // a NaN is kept, not skipped
            }
    for (int k = 3; k <= nk - 2; ++k)
        for (int j = 2; j <= nj - 2; ++j)
            for (int i = 2; i <= ni - 2; ++i) {
                const float d = std::fabs(s.w(i, j, k) - s.w_old(i, j, k));
                if (d > dw || std::isnan(d)) dw = d;  // a NaN is kept, not skipped
            }

    // With a zero reference speed the quotients are not finite and neither
    // comparison below holds: such a run never becomes stationary here.
    const float ru = du / u_ref;
    const float rv = dv / u_ref;
    const float rw = dw / u_ref;
    s.rel_u = 100.0f * ru;
    s.rel_v = 100.0f * rv;
    s.rel_w = 100.0f * rw;

    const float r = ru + rv + rw;
    if (s.run.step == 1)
        s.running_mean = r;
    else
        s.running_mean = 0.8f * s.running_mean + 0.2f * r;
    if (r < 0.01f || r > s.running_mean) s.run.stationary = true;
}

void check_dispersion_stationarity(ModelState& s) {
    // rc is never negative for a sound field; anything else is no sign of
    // stationarity.
    const float rc = s.c_rel_change;
    if (!(rc >= 0.0f)) return;
    if (rc < 0.001f) s.run.stationary = true;
    if (rc < 1.0e-30f) {
        s.run.stationary = true;
        s.run.time = 1.0e6f;
    }
}

}  // namespace zephlo
