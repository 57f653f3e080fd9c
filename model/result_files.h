#pragma once
// The binary result files of the model: wind (.zwu), turbulence (.zwt) and
// concentration (.zwk). Each is a sequence of framed records (see
// common/record_file.h) starting with a common header; every file is written
// under a temporary name and renamed over the target only when complete.
#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "model/state.h"

namespace zephlo {

// write_result_files(ModelState&) is declared in model/routines.h: after a
// flow run it writes s.run.files.wind_out and turbulence_out, after a
// dispersion run concentration_out, with s.run.time and s.run.time_limit.

// Records 1 to 5 (configuration name, grid sizes and rotation, grid lines,
// roof indices, ground and wall roughness), and with the substance records
// 6 to 8 (substance line, source term, source types).
void write_binary_header(RecordWriter& file, const ModelState& s, bool with_substance);

// Reads the same records into s, replacing the configuration name, the grid
// lines, rotation, ground roughness, wall roughness and, with the substance,
// substance values, source term and type codes. A state without a grid takes
// the stored grid and roof indices (s.level). A state with a grid is the
// run's configuration with its obstacle masks built (s.level holds the roof
// indices): the stored grid sizes, grid lines and roof indices must equal its
// own. Throws FileError naming the file and the record (and the column or
// cell) for that, for grid lines that are not finite and increasing, roof
// indices outside 2..nk, reals that are not finite, negative roughness
// lengths and source types outside 0..4.
void read_binary_header(RecordReader& file, ModelState& s, bool with_substance);

// Reads s.run.files.wind_in: header, then time, time limit, u, v, w, p, the
// divergence criterion, u_in, v_in and the reference speed. Throws FileError
// for a missing file, missing or short records, a header that
// read_binary_header refuses and values that are not finite (as do the two
// readers below).
void read_wind_file(ModelState& s, float& time, float& time_limit);

// Reads s.run.files.turbulence_in: header, closure flag (eeps), time, time
// limit, the surface-layer arrays with N^2 of the run, and K_h. A flow run
// (flow_run true) also reads K_m and, when the stored closure is E-epsilon,
// E, epsilon, S^2 and N^2; a dispersion run reads no further than K_h.
void read_turbulence_file(ModelState& s, float& time, float& time_limit, bool& eeps, bool flow_run);

// Reads s.run.files.concentration_in: header with substance, then time, time
// limit, largest concentration (s.c_max), highest source layer, c and dep.
void read_concentration_file(ModelState& s, float& time, float& time_limit);

// The three writers that write_result_files calls; each writes one complete
// file at path with the given model time and time limit.
void write_wind_file(const ModelState& s, const std::string& path, float time, float time_limit);
void write_turbulence_file(const ModelState& s, const std::string& path, float time, float time_limit, bool eeps);
void write_concentration_file(const ModelState& s, const std::string& path, float time, float time_limit);

}  // namespace zephlo
