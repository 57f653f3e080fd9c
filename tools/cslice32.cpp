/*
 * Converts a concentration result into level text files and a geometry file, as the control file
 * asks. The control file gives the result, the geometry path, the folder and base name of the
 * level files and a layer selector. The result is read and checked once; each selected layer then
 * becomes one level text, and the header with the source cells becomes the geometry text. Every
 * text is built in memory before write_files_atomic writes them as one set, so a value that does
 * not fit its field throws before any file exists. Concentrations go from kg/kg to ug/m3 by one
 * factor.
 */
#include "tools/cslice32.h"

#include <cmath>
#include <utility>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "common/text.h"

namespace zephlo::tools {

namespace {

constexpr const char* kKind = "concentration result";
// The assertion below fixes the product at 1.29e9f, so a change of kAirDensity breaks the build
// instead of silently changing every level file.
constexpr float kToMicrogram = kAirDensity * 1.0e9f;  // kg/kg -> ug/m3
static_assert(kToMicrogram == 1.29e9f, "the level files use 1.29e9f");
// A stored concentration at its bound converts to a finite value.
static_assert(kToMicrogram * kMaxStoredConcentration < 1.0e30f, "the level files' values stay finite");

}  // namespace

CsliceControl read_cslice_control(const std::string& path) {
    const ControlLines in(path);
    CsliceControl c;
    c.result = in.path(1, "the path of the concentration result file");
    c.geometry = in.path(2, "the path of the geometry file");
    c.folder = in.path(3, "the folder of the level files");
    c.base = in.path(4, "the base name of the level files");
    c.selector = in.integer(5, "the layer selector");
    return c;
}

ConcentrationResult read_concentration_result(const std::string& path) {
    // Existence is checked by the name as given so the message shows that name; the reader opens
    // the resolved path.
    if (!name_exists(path)) throw FileError(path + ": the concentration result file does not exist");
    RecordReader in(resolve_path(path));
    ConcentrationResult r;
    r.path = path;
    // The header supplies the substance and source fields copied below, which only the geometry
    // file uses.
    r.header = read_result_header(in, kKind, true);
    const ResultHeader& h = r.header;
    r.substance = h.substance;
    r.substance_value = h.substance_value;
    r.settling = h.settling;
    r.deposition = h.deposition;
    r.source = h.source;
    r.source_type = h.source_type;

    // Records 9 to 11 under the rule the model holds its results to, so that
    // every concentration and emission converts to a finite value.
    StoredConcentration stored = read_concentration_records(in, h);
    r.time = stored.time;
    r.time_limit = stored.time_limit;
    r.c_max = stored.c_max;
    r.c = std::move(stored.c);
    return r;
}

// Example with nk = 5: selector -1 gives layers 2, 3, 4; selector 0 gives 2; selector 2 gives 4 (0
// + 2 would pass nk - 1 = 4); selector 7 gives 4. A selector below -1 gives no layer, so only the
// geometry file is written.
std::vector<int> selected_layers(int32_t selector, int32_t nk) {
    std::vector<int> layers;
    if (selector == -1) {
        for (int k = 2; k <= nk - 1; ++k) layers.push_back(k);
    } else if (selector >= 0) {
        // Large selectors mean the top layer; the sum is formed without overflow.
        layers.push_back(selector > nk ? nk - 1 : (selector + 2 < nk - 1 ? selector + 2 : nk - 1));
    }
    return layers;
}

// First line: the substance padded to 20 characters and the largest concentration; then one line
// per column of layer k, i running fastest. A largest concentration that does not fit is refused
// as record 9, a cell value as record 10.
std::string concentration_level_text(const ConcentrationResult& r, int k) {
    const ResultHeader& h = r.header;
    constexpr const char* kOutput = "level file";
    std::string t = pad_right(r.substance, 20);
    if (!put_scaled(t, kToMicrogram * r.c_max))
        refuse_field(r.path, 9, "", "a largest concentration in ug/m3", kToMicrogram * r.c_max, kScaledWidth, kOutput);
    t += "\n";
    t.reserve(t.size() + static_cast<size_t>(h.ni - 1) * (h.nj - 1) * 21);
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            // Indices in the level file are 0-based: model cell (1, 1) is written as 0 0.
            put_indices(t, r.path, {i - 1, j - 1}, kOutput);
            const float c = kToMicrogram * r.c[h.cell(i, j, k)];
            if (!put_scaled(t, c))
                refuse_field(r.path, 10,
                             ", cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")",
                             "a concentration in ug/m3", c, kScaledWidth, kOutput);
            t += '\n';
        }
    return t;
}

std::pair<const char*, float> source_emission(const ConcentrationResult& r, int i, int j, int k) {
    const ResultHeader& h = r.header;
    const float s = r.source[h.cell(i, j, k)];
    // The negated test also sends NaN, zero and negative source terms to the no-type case.
    if (!(s > 0.0f)) return {nullptr, 0.0f};
    const int32_t code = r.source_type[h.cell(i, j, k)];
    const float q = zephlo::source_emission(s, code, h.xl(i + 1) - h.xl(i), h.yl(j + 1) - h.yl(j),
                                            h.zl(k + 1) - h.zl(k));
    // Codes 1 to 3 pick point and line types; any other code, 0 included, is written as an area
    // source.
    switch (code) {
        case 1: return {"pq", q};
        case 2: return {"lx", q};
        case 3: return {"ly", q};
        default: return {"fq", q};
    }
}

// After the shared grid text come the substance line, with value, settling and deposition each as
// 8.2, and one line per cell with a positive source, layers 2 to nk - 1. Source indices are i, j
// as in the model and k - 1, so model cell (3, 2, 2) is written as 3 2 1.
std::string concentration_geometry_text(const ConcentrationResult& r) {
    const ResultHeader& h = r.header;
    constexpr const char* kOutput = "geometry file";
    std::string t = geometry_text(h) + pad_right(r.substance, 20);
    for (float v : {r.substance_value, r.settling, r.deposition}) t += kept_apart(fmt_f(v, 8, 2));
    t += "\n";
    for (int k = 2; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i) {
                const auto [type, q] = source_emission(r, i, j, k);
                if (!type) continue;
                t += type;
                put_indices(t, r.path, {i, j, k - 1}, kOutput);
                if (!put_scaled(t, q))
                    refuse_field(r.path, 7,
                                 ", cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) +
                                     ")",
                                 "an emission", q, kScaledWidth, kOutput);
                t += "\n";
            }
    return t;
}

void cslice32_main() {
    const CsliceControl control = read_cslice_control(kCsliceControlFile);
    const ConcentrationResult r = read_concentration_result(control.result);
    std::vector<std::pair<std::string, std::string>> files;
    for (int k : selected_layers(control.selector, r.header.nk))
        files.emplace_back(level_file_name(control.folder, control.base, k - 2), concentration_level_text(r, k));
    files.emplace_back(control.geometry, concentration_geometry_text(r));
    write_files_atomic(files);
}

}  // namespace zephlo::tools
