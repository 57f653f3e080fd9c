#pragma once
// The result tables (.uvw, .tur, .kon): write_wind_tables,
// write_turbulence_tables and write_concentration_tables are declared in
// model/routines.h. The helpers below are shared by the three writers.
#include <cstdint>
#include <string>

namespace zephlo {

// Scale factor of a scaled table: starting from 1e15, multiplied by 0.1 until
// factor * max_value < 1e4 (max_value is taken as at least 0).
float table_scale_factor(float max_value);

// One table value: trunc(value) as an integer right-aligned in 6 characters.
std::string table_value(float value);

}  // namespace zephlo
