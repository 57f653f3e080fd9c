// The main program of zephlo32: one run in the current working folder.
#include <cstdio>
#include <exception>
#include <string>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "model/control_file.h"
#include "model/routines.h"
#include "model/run_guards.h"

namespace zephlo {

namespace {

void console(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

void write_banner() {
    console(" ZEPHLO Version 3.41");
    console("  mit festen Feldgrenzen: " + fmt_i(kMaxI, 2) + "x" + fmt_i(kMaxJ, 2) + "x" + fmt_i(kMaxK, 2));
    console(" ");
    console(" ");
}

void write_missing_control_hint() {
    for (const char* line : {" ", " Bitte lesen Sie in der Datei README.TXT", " die Anweisungen zum Start von ZEPHLO !!",
                             " ", " Programm-Ausfuehrung gestoppt...", " "})
        console(line);
}

bool stop_requested() { return file_exists("KILL.ME"); }

// Every file the run writes, in the order it writes them: the run log, the
// tables, the binary results. Each is checked before the run log is made, by
// the rule the converters' file sets follow, so that a target that cannot be
// written ends the run before anything is replaced, the earlier run log
// included (the set of tables and binary results is checked once more when
// it is written).
void check_run_targets(const ModelState& s) {
    const FileNames& f = s.run.files;
    if (s.run.flow)
        check_targets({f.run_log, f.wind_table, f.turbulence_table, f.wind_out, f.turbulence_out});
    else
        check_targets({f.run_log, f.concentration_table, f.concentration_out});
}

}  // namespace

void set_up_run(ModelState& s) {
    ListReader control("zephlo.ini");
    read_run_kind(s, control);
    read_config_name(s, control);
    read_configuration(s);
    read_run_parameters(s, control);
    build_obstacle_masks(s);
    grid_metrics(s);
    read_result_names(s, control);

    if (s.run.flow) {
        read_transfer_table(s);
        pressure_coefficients(s);
        wall_distance(s);
        face_roughness(s);
    }
    s.run.time = 0.0f;
    initialise_fields(s);
}

void advance_flow(ModelState& s, StepTimer* timer) {
    surface_wall_friction(s);
    if (s.run.eeps) {
        shear_production(s);
        epsilon_equation(s);
        tke_equation(s);
        exchange_coefficients(s);
    } else {
        mixing_length_model(s);
    }
    if (timer) timer->done(StepPart::Closure);
    momentum_u(s);
    momentum_v(s);
    momentum_w(s);
    swap_velocity_levels(s);
    if (timer) timer->done(StepPart::Momentum);
    pressure_sor(s);
    if (timer) timer->done(StepPart::Projection);
    lateral_velocity_bc(s);
    check_flow_fields(s);
    check_stationarity(s);
}

bool run_time_loop(ModelState& s, StepTimer* timer) {
    RunState& r = s.run;
    r.stationary = false;
    r.finished = false;
    for (int32_t n = 1; n <= r.steps; ++n) {
        if (stop_requested()) return false;
        if (timer) timer->done(StepPart::StopTest);
        r.step = n;
        if (r.flow || n == 1) r.dt = time_step(s);
        r.time += r.dt;
        if (timer) timer->done(StepPart::TimeStep);
        if (r.flow) {
            advance_flow(s, timer);
            write_flow_step(s);
        } else {
            concentration_step(s);
            write_dispersion_step(s);
        }
        if (r.criterion == Criterion::TimeLimit)
            r.finished = (r.time_limit <= r.time);
        else
            r.finished = r.stationary;
        if (timer) timer->done(StepPart::Finish);
        if (r.finished) break;
    }
    return true;
}

int run_model() {
    fail_writes_beyond_size_limit();
    write_banner();
    if (!name_exists("zephlo.ini")) {
        write_missing_control_hint();
        return 0;
    }
    ModelState s;
    try {
        set_up_run(s);
        check_run_targets(s);
        write_start_parameters(s);
        if (!run_time_loop(s)) {
            close_run_log(s);  // stop request: the log keeps the lines written so far
            std::fflush(stdout);
            return 0;
        }
        check_model_time(s);
        // The tables and the binary results are one set: each is made
        // complete in memory, in the order of the run, and written together
        // after the end message, whole or not at all.
        ResultSet results;
        results.reserve(4);
        if (s.run.flow) {
            write_wind_tables(s, results);
            write_turbulence_tables(s, results);
        } else {
            check_concentration_result(s);
            write_concentration_tables(s, results);
        }
        write_end_message(s);
        write_result_files(s, results);
        write_files_atomic(results);
        close_run_log(s);
    } catch (const std::exception& e) {
        // Every error that ends the run ends it here, and goes into the run
        // log once that is open, after the lines written so far. A field that
        // can no longer give a sound result (RunFailure) leaves no tables and
        // no result files, and earlier results of the same names stay as they
        // are. A result file that cannot be written leaves every result file
        // of the run (tables and binary results) as it was, and the message
        // names that file.
        write_run_failure(s, e.what(), dynamic_cast<const RunFailure*>(&e) != nullptr);
        if (s.log) std::fclose(s.log);
        s.log = nullptr;
        return 1;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace zephlo
