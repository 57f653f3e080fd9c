#pragma once
// Obstacle set-up helpers. The routines the driver calls (build_obstacle_masks,
// grid_metrics, wall_distance, face_roughness) are declared in model/routines.h.
#include <string>

#include "model/state.h"

namespace zephlo {

// Name of passage file n (1..5) of a configuration path: its last four
// characters (".inp") replaced by ".001" .. ".005".
std::string passage_file_name(const std::string& configuration, int n);

// Opens the faces of the passages of one passage file (which must exist).
// A file whose first line is not "Durchstroemung" is ignored. Throws FileError
// for unreadable values and for cell ranges outside the grid.
void apply_passage_file(ModelState& s, const std::string& path);

}  // namespace zephlo
