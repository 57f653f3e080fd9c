#pragma once
// Run log (AUS/<out>.prs or .pra) and progress lines of the console. The four
// writers are declared in model/routines.h:
//   write_start_parameters  opens s.run.files.run_log (an existing file of any
//                           case is replaced) and writes the start block;
//   write_flow_step         one flow step line (header at step 1), console and log;
//   write_dispersion_step   one dispersion step line (header at step 1), console
//                           and log, then the dispersion stationarity test;
//   write_end_message       the closing lines; the driver closes the log
//                           (close_run_log) once the result files are
//                           written, and an error that ends the run goes
//                           into it (write_run_failure).
// Lines go out as they are produced and are flushed, so a run that is stopped
// keeps exactly the lines written so far.
#include <string>

#include "model/state.h"

namespace zephlo {

// The step lines without the header, as written to console and log.
std::string flow_step_line(const ModelState& s);
std::string dispersion_step_line(const ModelState& s);

}  // namespace zephlo
