// Placeholder definitions of routines that are not written yet, so that the
// program links while the model grows. A real definition in another file
// replaces the weak one here.
#include "model/routines.h"

// The weak attribute of GCC and Clang lets a strong definition of the same function in another
// file replace this one at link time without a duplicate-symbol error; where none exists, the
// empty body here is linked.
#define ZEPHLO_STUB __attribute__((weak))

namespace zephlo {

// Each empty stub returns at once and leaves the ModelState it is given unchanged.
ZEPHLO_STUB void read_configuration(ModelState&) {}
ZEPHLO_STUB void build_obstacle_masks(ModelState&) {}
ZEPHLO_STUB void grid_metrics(ModelState&) {}
ZEPHLO_STUB void wall_distance(ModelState&) {}
ZEPHLO_STUB void face_roughness(ModelState&) {}
ZEPHLO_STUB void read_transfer_table(ModelState&) {}
ZEPHLO_STUB void pressure_coefficients(ModelState&) {}
ZEPHLO_STUB void pressure_sor(ModelState&) {}
ZEPHLO_STUB void initialise_fields(ModelState&) {}
ZEPHLO_STUB void write_start_parameters(ModelState&) {}
ZEPHLO_STUB void write_flow_step(ModelState&) {}
ZEPHLO_STUB void write_dispersion_step(ModelState&) {}
ZEPHLO_STUB void write_end_message(ModelState&) {}
// The only stub with a result: a fixed 5 s time step, independent of grid and wind, until a real
// time_step is linked.
ZEPHLO_STUB float time_step(const ModelState&) { return 5.0f; }
ZEPHLO_STUB void check_stationarity(ModelState&) {}
ZEPHLO_STUB void surface_wall_friction(ModelState&) {}
ZEPHLO_STUB void shear_production(ModelState&) {}
ZEPHLO_STUB void epsilon_equation(ModelState&) {}
ZEPHLO_STUB void tke_equation(ModelState&) {}
ZEPHLO_STUB void exchange_coefficients(ModelState&) {}
ZEPHLO_STUB void mixing_length_model(ModelState&) {}
ZEPHLO_STUB void momentum_u(ModelState&) {}
ZEPHLO_STUB void momentum_v(ModelState&) {}
ZEPHLO_STUB void momentum_w(ModelState&) {}
ZEPHLO_STUB void swap_velocity_levels(ModelState&) {}
ZEPHLO_STUB void lateral_velocity_bc(ModelState&) {}
// While this stub is linked, a dispersion step changes neither c nor dep.
ZEPHLO_STUB void concentration_step(ModelState&) {}
ZEPHLO_STUB void write_wind_tables(ModelState&) {}
ZEPHLO_STUB void write_turbulence_tables(ModelState&) {}
ZEPHLO_STUB void write_concentration_tables(ModelState&) {}
ZEPHLO_STUB void write_result_files(ModelState&) {}

}  // namespace zephlo
