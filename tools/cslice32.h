#pragma once
// cslice32: a concentration result (".zwk") as level text files and a
// geometry file, as asked for by the control file "~CSLICEO.~IN".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/level_files.h"
#include "tools/tool_frame.h"

namespace zephlo::tools {

inline constexpr const char* kCsliceControlFile = "~CSLICEO.~IN";

struct CsliceControl {
    std::string result;     // concentration result file
    std::string geometry;   // geometry file to write
    std::string folder;     // folder of the level files
    std::string base;       // base name of the level files
    int32_t selector = -1;  // -1 every layer, n >= 0 layer n, below -1 none
};

CsliceControl read_cslice_control(const std::string& path);

// The parts of a concentration result that the converter uses.
struct ConcentrationResult {
    std::string path;             // for messages
    ResultHeader header;
    std::string substance;        // as stored, trailing blanks removed
    float substance_value = 0.0f, settling = 0.0f, deposition = 0.0f;
    std::vector<float> source;    // kg/kg per second, per cell
    std::vector<int32_t> source_type;
    float time = 0.0f, time_limit = 0.0f;
    float c_max = 0.0f;           // largest concentration, kg/kg
    std::vector<float> c;         // kg/kg, per cell
};

// Reads records 1 to 11; throws FileError on a missing, truncated or
// foreign file and on anything the model's own readers refuse
// (model/result_files.h): a header the model cannot have written, source
// terms, concentrations and deposits outside the concentration result's rule.
ConcentrationResult read_concentration_result(const std::string& path);

// Model layers (2 = lowest above the ground) written for a selector.
std::vector<int> selected_layers(int32_t selector, int32_t nk);

// Text of the level file of model layer k. Throws FileError naming the
// result file, the record and the cell for a value that does not fit its
// field.
std::string concentration_level_text(const ConcentrationResult& r, int k);

// Source line of model cell (i, j, k): its type ("pq", "lx", "ly", "fq") and
// emission in mg/s, mg/(m s) or mg/(m2 s); no type for a cell without a
// positive source term.
std::pair<const char*, float> source_emission(const ConcentrationResult& r, int i, int j, int k);

// Text of the geometry file with substance and source lines; throws
// FileError naming file, record and cell for an emission that does not fit
// its field.
std::string concentration_geometry_text(const ConcentrationResult& r);

// The whole program in the current working folder: every text is made
// before the level files and the geometry file are written as one set
// (write_files_atomic); throws FileError.
void cslice32_main();

}  // namespace zephlo::tools
