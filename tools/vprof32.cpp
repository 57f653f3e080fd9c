#include "tools/vprof32.h"

#include <cmath>
#include <new>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "model/profile.h"
#include "model/transfer_table.h"
#include "tools/tool_frame.h"

namespace zephlo::tools {

namespace {

constexpr float kMaxHeight = ProfileColumn::kTop;  // m
constexpr int kAnswerWidth = 8;

[[noreturn]] void bad_line(const ControlLines& in, int line, const std::string& what) {
    throw FileError(in.name() + ", line " + std::to_string(line) + ": " + what);
}

// One input line: the first word of line `line`, which must lie in [low, high].
float ranged(const ControlLines& in, int line, const char* what, float low, float high, const char* unit) {
    const float v = in.real(line, what);
    if (!(v >= low && v <= high))
        bad_line(in, line, std::string("expected ") + what + " from " + float_text(low) + " to " + float_text(high) +
                               " " + unit + ", found " + float_text(v));
    return v;
}

// The profile is scaled through its value at the anemometer height, and the
// logarithmic wind law holds only above the roughness length.
void above_roughness(const ControlLines& in, int line, const char* what, float height, float z0_cm) {
    if (!above_roughness_length(height, z0_cm))
        bad_line(in, line, std::string("expected ") + what + " above the roughness length of " + decimal_text(z0_cm, -2) +
                               " m (line 4), found " + float_text(height));
}

}  // namespace

VprofInput read_vprof_input(const std::string& path) {
    if (!name_exists(path)) throw FileError(path + ": the profile exchange file does not exist");
    const ControlLines in(path);
    VprofInput v;
    v.u_anem = ranged(in, 1, "a wind speed", 0.0f, kVprofMaxSpeed, "m/s");
    v.z_anem = ranged(in, 2, "an anemometer height", kVprofMinHeight, kMaxHeight, "m");
    v.dtdz = ranged(in, 3, "a stratification", -kVprofMaxStratification, kVprofMaxStratification, "K/100 m");
    const float z0_cm = in.real(4, "a roughness length");
    // Judged as written: a length that reads as 0 only because single
    // precision cannot hold it (1e-46) is a positive length too small to
    // carry, and a negative one (-1e-46) is refused as negative; only a zero
    // written as zero is 0.
    const std::string z0_text = in.word(4, "a roughness length");
    const bool underflow = z0_cm == 0.0f && !written_as_zero(z0_text);
    if (!accept_roughness(z0_cm, v.z0_cm) || !(v.z0_cm <= kVprofMaxRoughness) || (underflow && z0_text[0] == '-'))
        bad_line(in, 4, "expected a roughness length from 0 to " + float_text(kVprofMaxRoughness) + " cm, found " +
                            (underflow ? z0_text : float_text(z0_cm)));
    if ((v.z0_cm > 0.0f && v.z0_cm < kVprofMinPositiveRoughness) || underflow)
        bad_line(in, 4, "expected a roughness length of 0 or from " + float_text(kVprofMinPositiveRoughness) + " to " +
                            float_text(kVprofMaxRoughness) + " cm (a smaller one is 0 m in single precision), found " +
                            (underflow ? z0_text : float_text(z0_cm)));
    v.z_ref = ranged(in, 5, "a reference height", kVprofMinHeight, kMaxHeight, "m");
    above_roughness(in, 2, "an anemometer height", v.z_anem, v.z0_cm);
    above_roughness(in, 5, "a reference height", v.z_ref, v.z0_cm);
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
    // The model holds every stored speed to kMaxStoredSpeed; an answer
    // beyond it is no wind the model would carry.
    if (!(std::fabs(u_ref) <= kMaxStoredSpeed))
        throw FileError(std::string(kVprofExchangeFile) + ": the profile gives a speed at the reference height beyond "
                        "the model's bound of " + float_text(kMaxStoredSpeed) + " m/s for these inputs (found " +
                        float_text(u_ref) + " m/s)");
    // The front end reads the answer from its field of 8 characters.
    std::string answer;
    if (!put_f(answer, u_ref, kAnswerWidth, 3))
        throw FileError(std::string(kVprofExchangeFile) + ": the profile gives no speed at the reference height "
                        "that fits the answer's " + std::to_string(kAnswerWidth) + " characters for these inputs "
                        "(found " + float_text(u_ref) + " m/s)");
    return u_ref;
}

std::string vprof_answer_line(float u_ref) { return fmt_f(u_ref, kAnswerWidth, 3) + "  vprof [m/s]"; }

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
