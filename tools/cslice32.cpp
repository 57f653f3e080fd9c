#include "tools/cslice32.h"

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/paths.h"

namespace zephlo::tools {

namespace {

constexpr const char* kKind = "concentration result";
constexpr float kToMicrogram = 1.29e9f;  // kg/kg -> ug/m3
constexpr float kToMilligram = 1.29e6f;  // kg/kg per second in a cell -> mg/s

}  // namespace

CsliceControl read_cslice_control(const std::string& path) {
    if (!file_exists(path)) throw FileError(path + ": the control file does not exist");
    ListReader in(path);
    CsliceControl c;
    for (std::string* item : {&c.result, &c.geometry, &c.folder, &c.base}) {
        in.begin();
        *item = in.read_word();
    }
    in.begin();
    c.selector = in.read_int();
    return c;
}

ConcentrationResult read_concentration_result(const std::string& path) {
    if (!file_exists(path)) throw FileError(path + ": the concentration result file does not exist");
    RecordReader in(resolve_path(path));
    ConcentrationResult r;
    r.header = read_result_header(in, kKind);
    const ResultHeader& h = r.header;
    const long long cells = static_cast<long long>(h.cells());

    next_record_checked(in, 32, "the substance", kKind);
    r.substance = in.get_text(20);
    r.substance_value = in.get_real();
    r.settling = in.get_real();
    r.deposition = in.get_real();

    next_record_checked(in, 4 * cells, "the source term", kKind);
    r.source.resize(h.cells());
    in.get_reals(r.source.data(), r.source.size());

    next_record_checked(in, 4 * cells, "the source types", kKind);
    r.source_type.resize(h.cells());
    in.get_ints(r.source_type.data(), r.source_type.size());

    next_record_checked(in, 16, "the model time, the time limit, the largest concentration and the source layer",
                        kKind);
    r.time = in.get_real();
    r.time_limit = in.get_real();
    r.c_max = in.get_real();

    next_record_checked(in, 4 * cells, "the concentration", kKind);
    r.c.resize(h.cells());
    in.get_reals(r.c.data(), r.c.size());

    // The deposition is not converted; its record only shows that the file is whole.
    next_record_checked(in, 4LL * (h.ni - 1) * (h.nj - 1), "the deposited mass", kKind);
    return r;
}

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

std::string concentration_level_text(const ConcentrationResult& r, int k) {
    const ResultHeader& h = r.header;
    std::string t = pad_right(r.substance, 20) + fmt_pe(kToMicrogram * r.c_max) + "\n";
    t.reserve(t.size() + static_cast<size_t>(h.ni - 1) * (h.nj - 1) * 21);
    for (int j = 1; j <= h.nj - 1; ++j)
        for (int i = 1; i <= h.ni - 1; ++i) {
            t += fmt_i(i - 1, 4);
            t += fmt_i(j - 1, 4);
            t += fmt_pe(kToMicrogram * r.c[h.cell(i, j, k)]);
            t += '\n';
        }
    return t;
}

std::string concentration_geometry_text(const ConcentrationResult& r) {
    const ResultHeader& h = r.header;
    std::string t = geometry_text(h);
    t += pad_right(r.substance, 20) + fmt_f(r.substance_value, 8, 2) + fmt_f(r.settling, 8, 2) +
         fmt_f(r.deposition, 8, 2) + "\n";
    for (int k = 2; k <= h.nk - 1; ++k)
        for (int j = 1; j <= h.nj - 1; ++j)
            for (int i = 1; i <= h.ni - 1; ++i) {
                const float s = r.source[h.cell(i, j, k)];
                if (!(s > 0.0f)) continue;
                const float dx = h.xl(i + 1) - h.xl(i);
                const float dy = h.yl(j + 1) - h.yl(j);
                const float dz = h.zl(k + 1) - h.zl(k);
                const float volume = dx * dy * dz;
                float q = volume * s * kToMilligram;
                const char* type;
                switch (r.source_type[h.cell(i, j, k)]) {
                    case 1: type = "pq"; break;
                    case 2: type = "lx"; q = q / dx; break;
                    case 3: type = "ly"; q = q / dy; break;
                    default: type = "fq"; q = q / (dx * dy); break;
                }
                t += type;
                t += fmt_i(i, 4) + fmt_i(j, 4) + fmt_i(k - 1, 4) + fmt_pe(q) + "\n";
            }
    return t;
}

void cslice32_main() {
    const CsliceControl control = read_cslice_control(kCsliceControlFile);
    const ConcentrationResult r = read_concentration_result(control.result);
    StagedFiles out;
    for (int k : selected_layers(control.selector, r.header.nk))
        out.add(level_file_name(control.folder, control.base, k - 2), concentration_level_text(r, k));
    out.add(control.geometry, concentration_geometry_text(r));
    out.commit();
}

}  // namespace zephlo::tools
