// Obstacle masks, passages, grid metrics, wall distances and face roughness.
#include "model/obstacles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "model/routines.h"

namespace zephlo {

namespace {

// Upper bound on passage records read from one file; records after the 1000th are not read.
constexpr int kMaxPassages = 1000;

// Reports a bad record as FileError, naming the file and the reader's current line; it never
// returns.
[[noreturn]] void reject(const ListReader& in, const std::string& what) {
    throw FileError(in.name() + ", line " + std::to_string(in.line_number()) + ": " + what);
}

void check_range(const ListReader& in, const char* axis, int first, int last, int n) {
    if (first < 1 || first > n || last < 1 || last > n)
        reject(in, std::string("expected a passage range in ") + axis + " inside 1.." + std::to_string(n) +
                       ", found " + std::to_string(first) + " " + std::to_string(last));
}

}  // namespace

// Cuts off the last four characters, whatever they are, and appends ".00" and n, so "site.inp"
// with n = 3 gives "site.003". A name shorter than four characters leaves only the suffix.
std::string passage_file_name(const std::string& configuration, int n) {
    const std::string base = configuration.size() >= 4 ? configuration.substr(0, configuration.size() - 4) : "";
    return base + ".00" + std::to_string(n);
}

void apply_passage_file(ModelState& s, const std::string& path) {
    ListReader in(path);
    std::string head;
    if (!in.read_line(head)) return;
    // The heading is compared after cutting it to 80 characters and stripping trailing spaces,
    // tabs and carriage returns. A file whose first line cannot be read, or whose heading differs,
    // returns without changing a mask.
    if (head.size() > 80) head.resize(80);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\r' || head.back() == '\t')) head.pop_back();
    if (head != "Durchstroemung") return;

    for (int n = 0; n < kMaxPassages; ++n) {
        if (in.at_end()) break;
        in.begin();
        std::string letter;
        try {
            letter = in.read_word();
        } catch (const FileError&) {
            break;  // only blank lines were left
        }
        // After the direction word each record holds six indices: the first and last cell in x, y
        // and z, counted from 1 in the file.
        const int i1 = in.read_int(), i2 = in.read_int();
        const int j1 = in.read_int(), j2 = in.read_int();
        const int k1 = in.read_int(), k2 = in.read_int();
        const char c = letter.empty() ? ' ' : letter[0];
        const bool along_x = (c == 'x' || c == 'X');
        const bool along_y = (c == 'y' || c == 'Y');
        // A record whose word starts with neither x nor y has its numbers consumed but is ignored,
        // without a range check.
        if (!along_x && !along_y) continue;
        check_range(in, "x", i1, i2, s.nx);
        check_range(in, "y", j1, j2, s.ny);
        check_range(in, "z", k1, k2, s.nz);
        // File cells shift by one into model indices, so file cells 1..3 in x become I1 = 2 and I2
        // = 4.
        const int I1 = i1 + 1, I2 = i2 + 1, J1 = j1 + 1, J2 = j2 + 1, L1 = k1 + 1, L2 = k2 + 1;
        // Along x, every u face of the block is opened, both end faces included (file i 1..3 opens
        // u at i = 2..5). Only the v faces between its rows are opened, so the block's sides keep
        // their value.
        if (along_x) {
            for (int k = L1; k <= L2; ++k)
                for (int j = J1; j <= J2; ++j)
                    for (int i = I1; i <= I2 + 1; ++i) s.mask_u(i, j, k) = 1;
            for (int k = L1; k <= L2; ++k)
                for (int j = J1 + 1; j <= J2; ++j)
                    for (int i = I1; i <= I2; ++i) s.mask_v(i, j, k) = 1;
        } else {
            // Along y the roles swap: all v faces from J1 to J2 + 1 are opened, but only the inner
            // u faces.
            for (int k = L1; k <= L2; ++k)
                for (int j = J1; j <= J2; ++j)
                    for (int i = I1 + 1; i <= I2; ++i) s.mask_u(i, j, k) = 1;
            for (int k = L1; k <= L2; ++k)
                for (int j = J1; j <= J2 + 1; ++j)
                    for (int i = I1; i <= I2; ++i) s.mask_v(i, j, k) = 1;
        }
        // In both directions the w faces between the block's layers are opened; its bottom face at
        // L1 and its top face at L2 + 1 keep their value.
        for (int k = L1 + 1; k <= L2; ++k)
            for (int j = J1; j <= J2; ++j)
                for (int i = I1; i <= I2; ++i) s.mask_w(i, j, k) = 1;
    }
}

// All faces start open, buildings then close theirs, and passages reopen faces last, so their
// openings survive.
void build_obstacle_masks(ModelState& s) {
    s.mask_u.fill(1);
    s.mask_v.fill(1);
    s.mask_w.fill(1);
    s.max_roof = 1;
    for (int j = 1; j <= s.nj - 1; ++j) {
        for (int i = 1; i <= s.ni - 1; ++i) {
            const int n = s.level(i, j);
            // The level read is rewritten in place as the roof index, the first layer above the
            // building: n = 0 gives roof 2 and n = -1 gives 1. A second call would shift it again.
            const int roof = n + 2;
            s.level(i, j) = roof;
            if (roof > s.max_roof) s.max_roof = roof;
            // A negative n closes nothing. Otherwise layers 1..n+1 lose both u faces, both v faces
            // and their upper w face, so n = 0 closes layer 1 and w(i, j, 2).
            if (n < 0) continue;
            for (int k = 1; k <= n + 1; ++k) {
                s.mask_u(i, j, k) = 0;
                s.mask_u(i + 1, j, k) = 0;
                s.mask_v(i, j, k) = 0;
                s.mask_v(i, j + 1, k) = 0;
                s.mask_w(i, j, k + 1) = 0;
            }
        }
    }
    for (int n = 1; n <= 5; ++n) {
        const std::string name = passage_file_name(s.run.files.configuration, n);
        if (name_exists(name)) apply_passage_file(s, name);
    }
}

// hx is half a cell width and cx the distance between the centres of cells i and i+1. At their
// shared face, ax(i) weights cell i+1 and bx(i+1) weights cell i. With hx(i) = 1 and hx(i+1) = 3,
// cx(i) = 4, ax(i) = 0.25 and bx(i+1) = 0.75; the pair always sums to 1.
void grid_metrics(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    for (int i = 1; i <= ni - 1; ++i) {
        s.dx(i) = s.x(i + 1) - s.x(i);
        s.hx(i) = 0.5f * s.dx(i);
    }
    for (int i = 1; i <= ni - 2; ++i) {
        s.cx(i) = s.hx(i) + s.hx(i + 1);
        s.ax(i) = s.hx(i) / s.cx(i);
    }
    for (int i = 2; i <= ni - 1; ++i) s.bx(i) = s.hx(i) / s.cx(i - 1);

    for (int j = 1; j <= nj - 1; ++j) {
        s.dy(j) = s.y(j + 1) - s.y(j);
        s.hy(j) = 0.5f * s.dy(j);
    }
    for (int j = 1; j <= nj - 2; ++j) {
        s.cy(j) = s.hy(j) + s.hy(j + 1);
        s.ay(j) = s.hy(j) / s.cy(j);
    }
    for (int j = 2; j <= nj - 1; ++j) s.by(j) = s.hy(j) / s.cy(j - 1);

    // Layer 1 gets zero thickness, so hz(1) = 0 and cz(1) = hz(2).
    s.dz(1) = 0.0f;
    for (int k = 2; k <= nk - 1; ++k) s.dz(k) = s.z(k + 1) - s.z(k);
    for (int k = 1; k <= nk - 1; ++k) s.hz(k) = 0.5f * s.dz(k);
    for (int k = 1; k <= nk - 2; ++k) {
        s.cz(k) = s.hz(k) + s.hz(k + 1);
        s.az(k) = s.hz(k) / s.cz(k);
    }
    for (int k = 2; k <= nk - 1; ++k) s.bz(k) = s.hz(k) / s.cz(k - 1);

    // Log-law transfer coefficients for a wall half a cell width away, with fx = gx² hx. They are
    // formed only for indices 2..n-1 and need z0w > 0.
    const float z0w = s.z0w;
    for (int i = 2; i <= ni - 1; ++i) {
        s.gx(i) = kKarman / std::log((z0w + s.hx(i)) / z0w);
        s.fx(i) = s.gx(i) * s.gx(i) * s.hx(i);
    }
    for (int j = 2; j <= nj - 1; ++j) {
        s.gy(j) = kKarman / std::log((z0w + s.hy(j)) / z0w);
        s.fy(j) = s.gy(j) * s.gy(j) * s.hy(j);
    }
    for (int k = 2; k <= nk - 1; ++k) {
        s.gz(k) = kKarman / std::log((z0w + s.hz(k)) / z0w);
        s.fz(k) = s.gz(k) * s.gz(k) * s.hz(k);
    }
}

namespace {

// Distance candidate of a building column with roof index roof at horizontal
// distance h from a cell centre at height zc in layer k.
inline float candidate(const ModelState& s, int roof, int k, float h, float zc) {
    // A column that reaches layer k is a wall beside the cell at distance h. A lower column is
    // reached over its roof edge, so h = 3 and a height of 4 above z(roof) give 5.
    if (roof >= k) return h;
    const float dzr = zc - s.z(roof);
    return std::sqrt(h * h + dzr * dzr);
}

}  // namespace

// Cells below the roof keep 0. Each cell from the roof up starts at its height above z(roof). When
// any roof exceeds 2, that height is lowered to the nearest building found by the searches; only
// columns with R > 2 count as buildings.
void wall_distance(ModelState& s) {
    const int ni = s.ni, nj = s.nj, nk = s.nk;
    const Int2& R = s.level;
    s.wall_dist.fill(0.0f);
    for (int j = 2; j <= nj - 2; ++j) {
        for (int i = 2; i <= ni - 2; ++i) {
            const int roof = R(i, j);
            for (int k = 2; k <= roof - 1; ++k) s.wall_dist(i, j, k) = 0.0f;
            const float xc = s.x(i) + s.hx(i);
            const float yc = s.y(j) + s.hy(j);
            for (int k = roof; k <= nk - 1; ++k) {
                const float zc = s.z(k) + s.hz(k);
                float d = zc - s.z(roof);
                if (s.max_roof > 2) {
                    // Straight searches; each ends at the first column whose
                    // distance is not below d (it cannot be nearer, nor any
                    // column beyond it) and remembers where it ended.
                    int js = 1;
                    for (int jj = j - 1; jj >= 1; --jj) {
                        js = jj;
                        // h is the gap from the cell centre to the near edge of row jj, here its
                        // north edge y(jj + 1).
                        const float h = yc - s.y(jj + 1);
                        if (h >= d) break;
                        if (R(i, jj) > 2) d = std::min(d, candidate(s, R(i, jj), k, h, zc));
                    }
                    int ie = ni - 1;
                    for (int ii = i + 1; ii <= ni - 1; ++ii) {
                        ie = ii;
                        const float h = s.x(ii) - xc;
                        if (h >= d) break;
                        if (R(ii, j) > 2) d = std::min(d, candidate(s, R(ii, j), k, h, zc));
                    }
                    int jn = nj - 1;
                    for (int jj = j + 1; jj <= nj - 1; ++jj) {
                        jn = jj;
                        const float h = s.y(jj) - yc;
                        if (h >= d) break;
                        if (R(i, jj) > 2) d = std::min(d, candidate(s, R(i, jj), k, h, zc));
                    }
                    int iw = 1;
                    for (int ii = i - 1; ii >= 1; --ii) {
                        iw = ii;
                        const float h = xc - s.x(ii + 1);
                        if (h >= d) break;
                        if (R(ii, j) > 2) d = std::min(d, candidate(s, R(ii, j), k, h, zc));
                    }
                    // Quadrants SW, SE, NE, NW, out to the remembered columns
                    // and rows. Along one column the corner distance grows with
                    // the row, so a column ends at its first cell not nearer
                    // than d; when that is the column's first cell, every
                    // further column is farther still and the quadrant ends.
                    const int qdi[4] = {-1, +1, +1, -1};
                    const int qdj[4] = {-1, -1, +1, +1};
                    const int qie[4] = {iw, ie, ie, iw};
                    const int qje[4] = {js, js, jn, jn};
                    for (int q = 0; q < 4; ++q) {
                        const int di = qdi[q], dj = qdj[q];
                        for (int ii = i + di; di > 0 ? ii <= qie[q] : ii >= qie[q]; ii += di) {
                            const float hx = di > 0 ? s.x(ii) - xc : xc - s.x(ii + 1);
                            bool first = true;
                            bool quadrant_done = false;
                            for (int jj = j + dj; dj > 0 ? jj <= qje[q] : jj >= qje[q]; jj += dj) {
                                const float hy = dj > 0 ? s.y(jj) - yc : yc - s.y(jj + 1);
                                const float h = std::sqrt(hx * hx + hy * hy);
                                if (h >= d) {
                                    quadrant_done = first;
                                    break;
                                }
                                first = false;
                                if (R(ii, jj) > 2) d = std::min(d, candidate(s, R(ii, jj), k, h, zc));
                            }
                            if (quadrant_done) break;
                        }
                    }
                }
                s.wall_dist(i, j, k) = d;
            }
        }
    }
}

// Face values are stored one index down: z0v(i, j-1) lies between rows j-1 and j and mixes their
// z0 with the grid_metrics weights; z0u does the same at i-1. grid_metrics must run first.
void face_roughness(ModelState& s) {
    const int ni = s.ni, nj = s.nj;
    for (int j = 2; j <= nj - 1; ++j)
        for (int i = 1; i <= ni - 1; ++i) s.z0v(i, j - 1) = s.ay(j - 1) * s.z0(i, j) + s.by(j) * s.z0(i, j - 1);
    for (int j = 1; j <= nj - 1; ++j)
        for (int i = 2; i <= ni - 1; ++i) s.z0u(i - 1, j) = s.ax(i - 1) * s.z0(i, j) + s.bx(i) * s.z0(i - 1, j);
}

}  // namespace zephlo
