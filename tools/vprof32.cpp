#include "tools/vprof32.h"

#include <new>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "model/profile.h"
#include "model/transfer_table.h"

namespace zephlo::tools {

VprofInput read_vprof_input(const std::string& path, int& lines_used) {
    if (!file_exists(path)) throw FileError(path + ": the profile exchange file does not exist");
    ListReader in(path);
    VprofInput v;
    int line[5] = {};
    int n = 0;
    for (float* value : {&v.u_anem, &v.z_anem, &v.dtdz, &v.z0_cm, &v.z_ref}) {
        in.begin();
        *value = in.read_real();
        line[n++] = in.line_number();
    }
    lines_used = in.line_number();
    // The profile is scaled through its value at the anemometer height, which
    // is 0 at the ground; as in the model, such inputs give no answer.
    if (!(v.z_anem > 0.0f))
        throw FileError(path + ", line " + std::to_string(line[1]) +
                        ": expected an anemometer height above the ground, found " + fmt_f(v.z_anem, 1, 2));
    if (!(v.z0_cm >= 0.0f))
        throw FileError(path + ", line " + std::to_string(line[3]) +
                        ": expected a roughness length of 0 cm or more, found " + fmt_f(v.z0_cm, 1, 2));
    return v;
}

float vprof_speed(const VprofInput& in, const std::string& table_path) {
    SurfaceTransferTable table;
    read_transfer_table(table, table_path);
    const float z0 = 0.01f * in.z0_cm;
    const float n2 = buoyancy_n2(in.dtdz);
    ProfileColumn col;
    profile_model(col, table, z0, n2);
    return profile_scaled(col, in.u_anem, in.z_anem, in.z_ref);
}

std::string vprof_answer_line(float u_ref) { return fmt_f(u_ref, 8, 3) + "  vprof [m/s]"; }

std::string vprof_exchange_text(const std::string& original, int lines_used, float u_ref) {
    // Keep lines 1..lines_used byte for byte, with their line ends.
    size_t end = 0;
    std::string eol = "\n";
    for (int n = 0; n < lines_used; ++n) {
        const size_t nl = original.find('\n', end);
        if (nl == std::string::npos) {
            end = original.size();
            break;
        }
        eol = (nl > end && original[nl - 1] == '\r') ? "\r\n" : "\n";
        end = nl + 1;
    }
    std::string text = original.substr(0, end);
    if (!text.empty() && text.back() != '\n') text += eol;
    return text + vprof_answer_line(u_ref) + eol;
}

void vprof32_main() {
    int lines_used = 0;
    const VprofInput in = read_vprof_input(kVprofExchangeFile, lines_used);
    const float u_ref = vprof_speed(in, kTransferTablePath);
    const std::string original = read_file(kVprofExchangeFile);
    write_file_atomic(kVprofExchangeFile, vprof_exchange_text(original, lines_used, u_ref));
}

}  // namespace zephlo::tools
