#pragma once
// wslice32: a wind result (".zwu") as level text files of cell-mean winds and
// a geometry file, as asked for by the control file "~WSLICEV.~IN".
#include <string>
#include <vector>

#include "tools/level_files.h"
#include "tools/tool_frame.h"

namespace zephlo::tools {

inline constexpr const char* kWsliceControlFile = "~WSLICEV.~IN";

struct WsliceControl {
    std::string result;  // wind result file
    std::string folder;  // folder of the level files and the geometry file
    std::string base;    // base name
};

WsliceControl read_wslice_control(const std::string& path);

// The parts of a wind result that the converter uses.
struct WindResult {
    std::string path;  // for messages
    ResultHeader header;
    std::vector<float> u;  // i = 1..ni,   j = 1..nj-1, k = 1..nk-1
    std::vector<float> v;  // i = 1..ni-1, j = 1..nj,   k = 1..nk-1
    std::vector<float> w;  // i = 1..ni-1, j = 1..nj-1, k = 1..nk

    float u_at(int i, int j, int k) const;
    float v_at(int i, int j, int k) const;
    float w_at(int i, int j, int k) const;
};

// Reads records 1 to 9; throws FileError on a missing, truncated or foreign
// file.
WindResult read_wind_result(const std::string& path);

// Text of the level file of model layer k. Throws FileError naming the
// result file, the record and the cell for a value that does not fit its
// field (a blank must part it from the field before it).
std::string wind_level_text(const WindResult& r, int k);

// Text of the geometry file: grid and buildings, then "ENDE".
std::string wind_geometry_text(const WindResult& r);

// Name of the geometry file: folder + "/" + base + ".~in".
std::string wind_geometry_name(const WsliceControl& c);

// The whole program in the current working folder: every text is made
// before the level files and the geometry file are written as one set
// (write_files_atomic); throws FileError.
void wslice32_main();

}  // namespace zephlo::tools
