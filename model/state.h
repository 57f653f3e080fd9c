#pragma once
// The model's shared storage: one struct that every routine of zephlo32 works
// on. Indices are 1-based as in the formulas (see field.h). Sizes follow the
// run's grid: allocate() is called once the grid sizes are known, never per step.
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/field.h"

namespace zephlo {

// Build-time maxima of the model grid (grid lines per axis of the widened
// grid: ni = nx + 3, nj = ny + 3, nk = nz + 2). A larger grid is rejected.
constexpr int kMaxI = 90;
constexpr int kMaxJ = 90;
constexpr int kMaxK = 50;

constexpr float kKarman = 0.4f;     // von Karman constant
constexpr float kPrandtl = 1.35f;   // K_h / K_m
// Air density, kg/m^3: every conversion between the mass mixing ratio
// (kg/kg) and a mass per volume in the model and the tools uses it.
constexpr float kAirDensity = 1.29f;
// kg/kg -> mg/m^3 (step lines), and kg/kg per second in 1 m^3 -> mg/s
// (emissions), formed in single precision; the static_assert keeps it the
// value 1.29e6f that results were computed with.
constexpr float kMixingRatioToMgM3 = kAirDensity * 1.0e6f;
static_assert(kMixingRatioToMgM3 == 1.29e6f, "the step lines and emissions use 1.29e6f");

enum class Criterion : char { Stationary = 's', TimeLimit = 'z' };

// The eleven file names built from the control file.
struct FileNames {
    std::string configuration;      // EIN/<konf>.inp
    std::string wind_table;         // AUS/<out>.uvw
    std::string turbulence_table;   // AUS/<out>.tur
    std::string concentration_table;// AUS/<out>.kon
    std::string run_log;            // AUS/<out>.prs or .pra
    std::string wind_out;           // AUS/<out>.zwu
    std::string wind_in;            // AUS/<wind>.zwu
    std::string turbulence_out;     // AUS/<out>.zwt
    std::string turbulence_in;      // AUS/<wind>.zwt
    std::string concentration_out;  // AUS/<out>.zwk
    std::string concentration_in;   // AUS/<conc>.zwk
};

// The driver's run state.
struct RunState {
    bool flow = true;            // flow run (else dispersion run)
    bool follow_up = false;      // istart == 0
    int32_t steps = 0;           // isteps
    int32_t step = 0;            // current step number
    float time = 0.0f;           // model time, s
    float dt = 0.0f;             // time step, s
    float time_limit = 0.0f;     // s
    Criterion criterion = Criterion::Stationary;
    bool stationary = false;
    bool finished = false;
    bool eeps = false;           // E-epsilon closure (else mixing-length closure)
    int32_t nik = 0;             // correction passes of the dispersion advection
    // Inflow values of a new flow run (control file lines 7 to 11).
    float z0ein = 0.0f;          // m
    float zanem = 0.0f;          // m
    float uv0 = 0.0f;            // m/s
    float winku = 0.0f;          // degrees from north
    float dtdz = 0.0f;           // K/100 m
    FileNames files;
};

// Surface transfer table (read by transfer_table.cpp): U/u* and the scalar
// profile value over the Ri_B axis (rows 1..18) and the ln(z/z0) axis
// (columns 1..7), plus the two lookup inputs the caller sets.
struct SurfaceTransferTable {
    static constexpr int kRows = 18;
    static constexpr int kCols = 7;
    float fm[kRows + 1][kCols + 1] = {};   // momentum table, [i][m] 1-based
    float fh[kRows + 1][kCols + 1] = {};   // scalar table, [i][m] 1-based
    float rib_axis[kRows + 1] = {};        // 1-based, strictly ascending
    float lnz_axis[kCols + 1] = {};        // 1-based, strictly ascending, positive
    float rib = 0.0f;                      // lookup input: bulk Richardson number
    float lnz = 0.0f;                      // lookup input: ln((z + z0) / z0)
};

struct ModelState {
    RunState run;

    // ---- grid, obstacles, surface (configuration reader and set-up) ----
    std::string config_name;     // configuration path as stored in binary headers
    int nx = 0, ny = 0, nz = 0;  // cells of the configuration
    int ni = 0, nj = 0, nk = 0;  // grid lines of the widened model grid
    float rotation = 0.0f;       // grid x axis against north, degrees
    Real1 x, y, z;               // grid lines (1..ni, 1..nj, 1..nk)
    Real1 dx, hx, cx, ax, bx, gx, fx;
    Real1 dy, hy, cy, ay, by, gy, fy;
    Real1 dz, hz, cz, az, bz, gz, fz;
    Int2 level;                  // building level as read and widened; after set-up the roof index R
    int32_t max_roof = 1;        // highest roof index
    Real2 z0;                    // ground roughness length per cell, m
    float z0w = 0.0f;            // wall roughness length, m
    Real2 z0u, z0v;              // face roughness, m
    Int3 mask_u, mask_v, mask_w; // 1 open, 0 closed
    Real3 wall_dist;             // distance to the nearest solid surface, m

    // ---- substance and sources (dispersion runs) ----
    std::string substance;       // up to 20 characters
    float substance_value = 0.0f;// passed on to the concentration result
    float settling = 0.0f;       // settling velocity ws, m/s
    float deposition = 0.0f;     // deposition velocity, m/s
    Real3 source;                // source term, kg/kg per second
    Int3 source_type;            // 0 none, 1 point, 2 line x, 3 line y, 4 area
    int32_t max_source_layer = 0;

    // ---- inflow and initial state ----
    Real1 u_in, v_in;            // inflow profile per layer (1..nk-1)
    float ref_speed = 0.0f;      // wind speed at the anemometer height
    float ustar_in = 0.0f;       // inflow friction velocity
    float n2_run = 0.0f;         // squared buoyancy frequency of the run, 1/s^2

    // ---- velocities and pressure ----
    Real3 u, v, w;               // current level
    Real3 u_new, v_new, w_new;   // new level (momentum equations)
    Real3 u_old, v_old, w_old;   // previous level (stationarity test)
    Real3 p;                     // pressure perturbation, Pa
    float div_criterion = 0.0f;  // divergence criterion of the projection, 1/s
    // Values of the last projection for the step line.
    int32_t sor_sweeps = 0;
    float max_div = 0.0f;
    int32_t max_div_i = 0, max_div_j = 0, max_div_k = 0;

    // ---- turbulence ----
    Real3 km, kh;                // eddy viscosity and diffusivity, m^2/s
    Real3 e, eps, s2, n2;        // E-epsilon closure only
    Real3 tke_work;              // advected E or eps and the results of the line sweeps (tke_transport.cpp)

    // ---- surface layer, recomputed every flow step ----
    Real2 fm_vface, fm_uface, fm_ground, fh_ground, ustar_ground;
    Real3 ustar_wall_x, ustar_wall_y, ustar_wall_z;

    // ---- concentration ----
    Real3 c;                     // mass mixing ratio, kg/kg
    Real2 dep;                   // deposited mass, kg
    float c_max = 0.0f;          // largest concentration of the last step
    float c_change_max = 0.0f;   // largest change of the concentration in the step
    float c_rel_change = 0.0f;   // relative change rc of the summed concentration
    // Airborne mass of the computed cells at the start of the run (positive
    // values only) plus everything the sources emitted since, kg: no cell of a
    // sound run can hold more.
    double c_mass_held = 0.0;
    double c_emission_rate = 0.0;  // what the sources emit per second, kg/s (fixed for the run)
    // Work storage of the dispersion step (concentration.cpp, smolarkiewicz.cpp).
    Real3 c_work;                // c*, working concentration; 0 outside the computed cells
    Real3 c_coef_w, c_coef_e, c_coef_s, c_coef_n, c_coef_b, c_coef_t;  // implicit coefficients (step 1)
    Real3 c1, c2;                // advection estimate and corrected field
    Real3 ut, vt, wt;            // transport velocities of the current advection pass
    Real3 ua, va, wa;            // antidiffusive velocities
    long c_bounds = 0;           // faces cut and cells scaled by the bounds of the last advection (smolarkiewicz.h)

    // ---- stationarity test values ----
    float rel_u = 0.0f, rel_v = 0.0f, rel_w = 0.0f;  // percent, for the step line
    float running_mean = 0.0f;

    // ---- shared work storage of the implicit steps ----
    // Tridiagonal work vectors (sized for the longest line) and four per-cell
    // diffusion-coefficient arrays filled and consumed by one routine at a time.
    Real1 tri_a, tri_b, tri_c, tri_d, tri_x, tri_w;
    Real3 diff_1, diff_2, diff_3, diff_4;
    // Batched tridiagonal work vectors: kLineBatch independent lines side by
    // side (see tridiag_solve_lines in model/tridiag.h).
    static constexpr int kLineBatch = 8;
    Real1 lines_a, lines_b, lines_c, lines_d, lines_x, lines_w;

    // ---- surface transfer table (owned by transfer_table.cpp) ----
    SurfaceTransferTable transfer;
    // ---- pressure coefficients (owned by pressure.cpp) ----
    Real3 pres_ax, pres_ay;      // east- and north-face coefficients a^x, a^y of the pressure operator
    Real3 pres_ab, pres_at, pres_ac;  // below, above and centre coefficients of the computed cells
    float sor_omega = 1.0f;      // over-relaxation factor
    Real3 div;                   // cell divergence of the computed cells, 1/s
    Real3 pres_rhs;              // right-hand side (rho/dt)*div of one projection
    Int2 out_west, out_east;     // outflow flags of the west and east boundary faces (j, k)
    Int2 out_south, out_north;   // outflow flags of the south and north boundary faces (i, k)
    float pres_delta = 0.0f;     // boundary pressure gradient of the last projection
    Real3 pres_beta, pres_gamma; // pivots and eliminated super-diagonals of the column lines (fixed per run)
    // ---- inflow profile model (owned by profile.cpp) ----
    // Members of these sections are added next to their heading.

    // ---- run log (owned by run_log.cpp) ----
    std::FILE* log = nullptr;

    // Allocates every grid array for the sizes ni, nj, nk (set before).
    void allocate();
};

// Air mass of cell (i, j, k), kg, as the concentration step's values count it
// and the dispersion guard books it.
inline float cell_air_mass(const ModelState& s, int i, int j, int k) {
    return s.dz(k) * (kAirDensity * s.dx(i)) * s.dy(j);
}

}  // namespace zephlo
