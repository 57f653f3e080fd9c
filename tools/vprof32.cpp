#include "tools/vprof32.h"

#include <cmath>
#include <new>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "model/profile.h"
#include "model/transfer_table.h"
#include "tools/cslice32_result.h"

namespace zephlo::tools {

namespace {

// One input line: the first word of line `line`, which must lie in [low, high].
float ranged(const ControlLines& in, int line, const char* what, float low, float high, const char* unit) {
    const float v = in.real(line, what);
    if (!(v >= low && v <= high))
        throw FileError(in.name() + ", line " + std::to_string(line) + ": expected " + what + " from " +
                        value_text(low) + " to " + value_text(high) + " " + unit + ", found " + value_text(v));
    return v;
}

}  // namespace

VprofInput read_vprof_input(const std::string& path) {
    if (!file_exists(path)) throw FileError(path + ": the profile exchange file does not exist");
    const ControlLines in(path);
    VprofInput v;
    v.u_anem = ranged(in, 1, "a wind speed", 0.0f, kVprofMaxSpeed, "m/s");
    // The profile is scaled through its value at the anemometer height, which
    // vanishes at the ground.
    v.z_anem = ranged(in, 2, "an anemometer height", kVprofMinHeight, kVprofMaxHeight, "m");
    v.dtdz = ranged(in, 3, "a stratification", -kVprofMaxStratification, kVprofMaxStratification, "K/100 m");
    // A roughness length of 0 gives the smooth profile; -0 passes "not below
    // 0" but turns the profile's logarithms into NaN.
    v.z0_cm = in.real(4, "a roughness length");
    if (!(v.z0_cm >= 0.0f && !std::signbit(v.z0_cm) && v.z0_cm <= kVprofMaxRoughness))
        throw FileError(in.name() + ", line 4: expected a roughness length from 0 to " +
                        value_text(kVprofMaxRoughness) + " cm, found " + value_text(v.z0_cm));
    v.z_ref = ranged(in, 5, "a reference height", kVprofMinHeight, kVprofMaxHeight, "m");
    return v;
}

float vprof_speed(const VprofInput& in, const std::string& table_path) {
    SurfaceTransferTable table;
    read_transfer_table(table, table_path);
    const float z0 = 0.01f * in.z0_cm;
    const float n2 = buoyancy_n2(in.dtdz);
    ProfileColumn col;
    profile_model(col, table, z0, n2);
    const float u_ref = profile_scaled(col, in.u_anem, in.z_anem, in.z_ref);
    if (!std::isfinite(u_ref))
        throw FileError(std::string(kVprofExchangeFile) + ": the profile gives no finite speed at the reference "
                        "height for these inputs (found " + value_text(u_ref) + ")");
    return u_ref;
}

std::string vprof_answer_line(float u_ref) { return fmt_f(u_ref, 8, 3) + "  vprof [m/s]"; }

std::string vprof_exchange_text(const std::string& original, float u_ref) {
    // Keep lines 1 to 5 byte for byte, with their line ends.
    size_t end = 0;
    std::string eol = "\n";
    for (int n = 0; n < 5; ++n) {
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
    const VprofInput in = read_vprof_input(kVprofExchangeFile);
    const float u_ref = vprof_speed(in, kTransferTablePath);
    const std::string original = read_file(kVprofExchangeFile);
    write_file_atomic(kVprofExchangeFile, vprof_exchange_text(original, u_ref));
}

}  // namespace zephlo::tools
