#pragma once
// Small model states for the tests of the result files, the tables and the
// dispersion: a box grid of given cell sizes with flat ground, set up with the
// model's own obstacle and metric routines, and a temporary folder.
#include <string>
#include <vector>

#include "model/routines.h"
#include "model/state.h"
#include "temp_dir.h"

namespace zephlo::test {

// Grid of the cell widths given (configuration cells; a boundary cell of the
// mirrored width is added on each horizontal side, and the layer below the
// ground); levels[i-1 + (j-1)*nx] are building levels of the configuration
// cells (empty: flat ground).
inline ModelState make_box(const std::vector<float>& dxs, const std::vector<float>& dys,
                           const std::vector<float>& dzs, const std::vector<int>& levels = {}) {
    ModelState s;
    s.nx = static_cast<int>(dxs.size());
    s.ny = static_cast<int>(dys.size());
    s.nz = static_cast<int>(dzs.size());
    s.ni = s.nx + 3;
    s.nj = s.ny + 3;
    s.nk = s.nz + 2;
    s.allocate();
    s.run.files.configuration = "/nonexistent/box.inp";
    s.z0w = 0.01f;
    s.x(1) = 0.0f;
    s.x(2) = dxs.front();
    for (int m = 0; m < s.nx; ++m) s.x(m + 3) = s.x(m + 2) + dxs[m];
    s.x(s.ni) = s.x(s.ni - 1) + dxs.back();
    s.y(1) = 0.0f;
    s.y(2) = dys.front();
    for (int m = 0; m < s.ny; ++m) s.y(m + 3) = s.y(m + 2) + dys[m];
    s.y(s.nj) = s.y(s.nj - 1) + dys.back();
    s.z(1) = 0.0f;
    s.z(2) = 0.0f;
    for (int m = 0; m < s.nz; ++m) s.z(m + 3) = s.z(m + 2) + dzs[m];
    s.level.fill(0);
    if (!levels.empty())
        for (int j = 1; j <= s.ny; ++j)
            for (int i = 1; i <= s.nx; ++i) s.level(i + 1, j + 1) = levels[(i - 1) + (j - 1) * s.nx];
    s.z0.fill(0.1f);
    build_obstacle_masks(s);
    grid_metrics(s);
    return s;
}

inline ModelState make_uniform_box(int nx, int ny, int nz, float d) {
    return make_box(std::vector<float>(nx, d), std::vector<float>(ny, d), std::vector<float>(nz, d));
}

}  // namespace zephlo::test
