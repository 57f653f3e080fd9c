#include "tools/level_files.h"

#include <cmath>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/text.h"

namespace zephlo::tools {

void refuse_field(const std::string& file, int record, const std::string& place, const std::string& what,
                  double value, int width, const char* output) {
    throw FileError(file + ", record " + std::to_string(record) + place + ": expected " + what + " that fits the " +
                    std::to_string(width) + " characters of its field in the " + output + ", found " +
                    float_text(static_cast<float>(value)));
}

void put_indices(std::string& line, const std::string& file, std::initializer_list<int> indices, const char* output) {
    for (int index : indices)
        if (!put_i(line, index, kIndexWidth))
            refuse_field(file, 2, "", "a cell index", index, kIndexWidth, output);
}

std::string geometry_text(const ResultHeader& h) {
    std::string t;
    // Grid sizes and roof indices lie within the model's grid bounds (kMaxI,
    // kMaxJ, kMaxK) and fit their fields. The reals are read as a
    // configuration is read, split at blanks: a value wider than its field
    // keeps a blank before it, as the editor writes a configuration.
    t += fmt_i(h.ni - 1, 4) + fmt_i(h.nj - 1, 4) + fmt_i(h.nk - 2, 4) + kept_apart(fmt_f(h.rotation, 8, 2)) + "\n";
    for (int i = 1; i <= h.ni; ++i) t += kept_apart(fmt_f(h.xl(i), 8, 1));
    t += "\n";
    for (int j = 1; j <= h.nj; ++j) t += kept_apart(fmt_f(h.yl(j), 8, 1));
    t += "\n";
    for (int k = 2; k <= h.nk; ++k) t += kept_apart(fmt_f(h.zl(k), 8, 1));
    t += "\n";
    for (int j = h.nj - 1; j >= 1; --j) {
        for (int i = 1; i <= h.ni - 1; ++i) t += fmt_i(h.roof_index(i, j) - 2, 3);
        t += "\n";
    }
    t += "j\n";
    t += fmt_f(0.0, 8, 1) + fmt_f(0.0, 8, 1) + "\n";
    return t;
}

bool put_scaled(std::string& line, float value) {
    // The shared fixed-format writer, so that ties round like every other
    // number the system writes (half away from zero of the exact value).
    return put_pe(line, value, kScaledWidth, 4, 2);
}

std::string level_suffix(int layer) {
    std::string s = std::to_string(layer);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

std::string level_file_name(const std::string& folder, const std::string& base, int layer) {
    return folder + "/" + base + ".~" + level_suffix(layer);
}

}  // namespace zephlo::tools
