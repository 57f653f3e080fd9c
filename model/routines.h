#pragma once
// The routines of zephlo32, in the order the driver calls them. Each works on
// the shared model state; values that change from step to step (model time,
// time step, step number) are taken from s.run.
#include <string>
#include <utility>
#include <vector>

#include "model/state.h"

namespace zephlo {

// control_file.cpp
void read_config_name(ModelState& s, class ListReader& control);
void read_run_parameters(ModelState& s, class ListReader& control);
void read_result_names(ModelState& s, class ListReader& control);

// configuration.cpp
void read_configuration(ModelState& s);
// obstacles.cpp
void build_obstacle_masks(ModelState& s);
void grid_metrics(ModelState& s);
void wall_distance(ModelState& s);
void face_roughness(ModelState& s);
// transfer_table.cpp
void read_transfer_table(ModelState& s);
// pressure.cpp
void pressure_coefficients(ModelState& s);
void pressure_sor(ModelState& s);

// initial.cpp: initial state of the three run kinds; for follow-up runs sets
// s.run.time and s.run.time_limit from the stored results.
void initialise_fields(ModelState& s);

// run_log.cpp
void write_start_parameters(ModelState& s);
void write_flow_step(ModelState& s);
void write_dispersion_step(ModelState& s);
// Writes the closing lines and flushes them; the log stays open, so that a
// failure while the results are written still reaches it.
void write_end_message(ModelState& s);
// Closes the run log (s.log = nullptr) when it is open; throws FileError when
// what it held back cannot be written.
void close_run_log(ModelState& s);
// The message of an error that ends the run, in the run log when it is open
// (after the lines written so far) and on the console: a field that can no
// longer give a sound result (unsound, a RunFailure) on standard output with
// " ---> Lauf ohne Ergebnis beendet !", any other error (a file that cannot be
// read or written) on standard error.
void write_run_failure(ModelState& s, const std::string& message, bool unsound);

// time_step.cpp
float time_step(const ModelState& s);
void check_stationarity(ModelState& s);

// surface.cpp
void surface_wall_friction(ModelState& s);
// e_eps.cpp, tke_transport.cpp
void shear_production(ModelState& s);
void epsilon_equation(ModelState& s);
void tke_equation(ModelState& s);
void exchange_coefficients(ModelState& s);
// mixing_length.cpp
void mixing_length_model(ModelState& s);
// momentum.cpp
void momentum_u(ModelState& s);
void momentum_v(ModelState& s);
void momentum_w(ModelState& s);
void swap_velocity_levels(ModelState& s);
// lateral_bc.cpp
void lateral_velocity_bc(ModelState& s);
// concentration.cpp
void concentration_step(ModelState& s);
// The result files of a run (tables and binary results), gathered complete
// in memory, name and content, in the order the run writes them; the driver
// writes them as one set (write_files_atomic, common/paths.h), so that a file
// that cannot be written leaves every result file of the run as it was.
using ResultSet = std::vector<std::pair<std::string, std::string>>;
// tables.cpp: each adds its table file to the set.
void write_wind_tables(const ModelState& s, ResultSet& set);
void write_turbulence_tables(const ModelState& s, ResultSet& set);
void write_concentration_tables(const ModelState& s, ResultSet& set);
// result_files.cpp: adds the binary result files of the run to the set.
void write_result_files(const ModelState& s, ResultSet& set);

// driver.cpp: the set-up of a run from "zephlo.ini" in the working folder
// (control file, configuration, masks, metrics, initial state), without the
// run log.
void set_up_run(ModelState& s);
// driver.cpp: the parts of a time step, in the order the time loop runs
// them, for a caller that times them (bench/flow_bench); the program itself
// passes no timer.
enum class StepPart {
    StopTest,    // the stop-file test
    TimeStep,    // the time step and the model time
    Closure,     // surface layer and turbulence closure
    Momentum,    // u, v and w and the exchange of the time levels
    Projection,  // the pressure projection
    Finish,      // lateral boundary values, field checks, stationarity test,
                 // step line and end test (the whole step of a dispersion run)
};
class StepTimer {
public:
    virtual ~StepTimer() = default;
    // Called when `part` of the current step is done.
    virtual void done(StepPart part) = 0;
};

// driver.cpp: the field updates of one flow step in the driver's order, from
// the surface layer to the stationarity test (without the step line).
void advance_flow(ModelState& s, StepTimer* timer = nullptr);

// driver.cpp: the time loop after the set-up; false when a stop file ended it.
bool run_time_loop(ModelState& s, StepTimer* timer = nullptr);

// driver.cpp: one whole run in the current working folder. Returns the exit
// status of the program.
int run_model();

}  // namespace zephlo
