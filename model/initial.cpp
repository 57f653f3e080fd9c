// Initial state of the three run kinds: a new flow run from the inflow
// profile, a new dispersion run from stored flow results, a follow-up run
// from the results of the run it continues.
#include "model/initial.h"

#include <cmath>

#include "model/profile.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "model/transfer_table.h"

namespace zephlo {

namespace {

void new_flow_run(ModelState& s) {
    RunState& r = s.run;
    // The control-file reader has checked the inflow values against their
    // ranges (anemometer height above the ground, roughness not negative).
    const float n2 = buoyancy_n2(r.dtdz);
    s.n2_run = n2;
    r.time = 0.0f;  // the time limit stays as read from the control file
    s.ref_speed = r.uv0;

    ProfileColumn col;
    profile_model(col, s.transfer, r.z0ein, n2);

    const float pi = 4.0f * std::atan(1.0f);
    const float angle = (s.rotation - r.winku) * pi / 180.0f;
    const float scale = r.uv0 / profile_at(col, r.zanem);
    const float cos_a = std::cos(angle);
    const float sin_a = std::sin(angle);
    for (int k = s.nk - 1; k >= 2; --k) {
        const float h = s.z(k) + s.hz(k);
        const float p = profile_at(col, h);
        s.u_in(k) = -cos_a * scale * p;
        s.v_in(k) = -sin_a * scale * p;
    }

    for (int k = 2; k <= s.nk - 1; ++k) {
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                const float value = static_cast<float>(s.mask_u(i, j, k)) * s.u_in(k);
                s.u(i, j, k) = value;
                s.u_new(i, j, k) = value;
            }
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                const float value = static_cast<float>(s.mask_v(i, j, k)) * s.v_in(k);
                s.v(i, j, k) = value;
                s.v_new(i, j, k) = value;
            }
    }
    for (int k = 3; k <= s.nk - 2; ++k)
        for (int j = 1; j <= s.nj - 1; ++j)
            for (int i = 1; i <= s.ni - 1; ++i) {
                s.w(i, j, k) = 0.0f;
                s.w_new(i, j, k) = 0.0f;
            }

    s.ustar_in = inflow_friction_velocity(s, r.z0ein, n2);
    if (r.eeps) initialise_e_eps(s, s.ustar_in);
}

// Velocities stored on faces that the obstacle masks of this run close (a
// passage removed or changed since the stored run) are set to 0: the run
// keeps closed faces at rest.
void close_stored_faces(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni; ++i)
                if (s.mask_u(i, j, k) == 0) s.u(i, j, k) = 0.0f;
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj; ++j)
            for (int i = 1; i <= ni - 1; ++i)
                if (s.mask_v(i, j, k) == 0) s.v(i, j, k) = 0.0f;
    for (int k = 1; k <= nk; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i)
                if (s.mask_w(i, j, k) == 0) s.w(i, j, k) = 0.0f;
}

void new_dispersion_run(ModelState& s) {
    float time = 0.0f, time_limit = 0.0f;
    bool eeps = s.run.eeps;
    read_wind_file(s, time, time_limit);
    close_stored_faces(s);
    read_turbulence_file(s, time, time_limit, eeps, false);
    s.run.eeps = eeps;
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) s.c(i, j, k) = 0.0f;
    for (int j = 1; j <= s.nj; ++j)
        for (int i = 1; i <= s.ni; ++i) s.dep(i, j) = 0.0f;
    // A new run starts at time 0 with the limit of its own control file.
    s.run.time = 0.0f;
}

void follow_up_run(ModelState& s) {
    float time = 0.0f, time_limit = 0.0f;
    bool eeps = s.run.eeps;
    read_wind_file(s, time, time_limit);
    close_stored_faces(s);
    read_turbulence_file(s, time, time_limit, eeps, s.run.flow);
    if (!s.run.flow) read_concentration_file(s, time, time_limit);
    // The file read last decides: concentration for dispersion, turbulence for flow.
    s.run.eeps = eeps;
    s.run.time = time;
    s.run.time_limit = time_limit;
}

}  // namespace

float inflow_friction_velocity(ModelState& s, float z0, float n2) {
    const float v1 = std::sqrt(s.u_in(2) * s.u_in(2) + s.v_in(2) * s.v_in(2));
    const float z = s.hz(2);
    s.transfer.rib = (z0 + z) * z * n2 / (v1 * v1 + 1.0e-15f);
    s.transfer.lnz = std::log((z0 + z) / z0);
    float fm = 0.0f, fh = 0.0f;
    surface_table_lookup(s.transfer, fm, fh);
    float ustar = v1 / fm;
    if (ustar <= 0.001f) ustar = 0.001f;
    return ustar;
}

void initialise_e_eps(ModelState& s, float ustar) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int k = 1; k <= nk - 1; ++k)
        for (int j = 1; j <= nj - 1; ++j)
            for (int i = 1; i <= ni - 1; ++i) {
                s.e(i, j, k) = 0.0f;
                s.eps(i, j, k) = 0.0f;
                s.km(i, j, k) = 0.0f;
                s.kh(i, j, k) = 0.0f;
                s.s2(i, j, k) = 0.0f;
                s.n2(i, j, k) = 0.0f;
            }

    const float ustar2 = ustar * ustar;
    const float ustar3 = ustar * ustar * ustar;
    const float e_free = ustar2 / std::sqrt(0.09f) < 1.0e-6f ? 1.0e-6f : ustar2 / std::sqrt(0.09f);
    const float h_top = s.z(nk - 1) + s.hz(nk - 1);
    for (int j = 2; j <= nj - 2; ++j)
        for (int i = 2; i <= ni - 2; ++i) {
            const int roof = s.level(i, j);
            for (int k = 1; k <= roof - 1; ++k) {
                s.eps(i, j, k) = 1.0e-8f;
                s.e(i, j, k) = 1.0e-6f;
            }
            for (int k = roof < 1 ? 1 : roof; k <= nk - 2; ++k) {
                s.e(i, j, k) = e_free;
                float eps = ustar3 / (0.4f * s.wall_dist(i, j, k));
                if (eps < 1.0e-8f) eps = 1.0e-8f;
                s.eps(i, j, k) = eps;
            }
            s.eps(i, j, nk - 1) = ustar3 / (0.4f * h_top);
            s.e(i, j, nk - 1) = s.e(i, j, nk - 2);
        }

    for (int k = 2; k <= nk - 1; ++k) {
        for (int i = 2; i <= ni - 2; ++i) {
            s.e(i, 1, k) = s.e(i, 2, k);
            s.eps(i, 1, k) = s.eps(i, 2, k);
            s.e(i, nj - 1, k) = s.e(i, nj - 2, k);
            s.eps(i, nj - 1, k) = s.eps(i, nj - 2, k);
        }
        for (int j = 1; j <= nj - 1; ++j) {
            s.e(1, j, k) = s.e(2, j, k);
            s.eps(1, j, k) = s.eps(2, j, k);
            s.e(ni - 1, j, k) = s.e(ni - 2, j, k);
            s.eps(ni - 1, j, k) = s.eps(ni - 2, j, k);
        }
    }

    exchange_coefficients(s);
}

void initialise_fields(ModelState& s) {
    if (s.run.follow_up)
        follow_up_run(s);
    else if (s.run.flow)
        new_flow_run(s);
    else
        new_dispersion_run(s);
}

}  // namespace zephlo
