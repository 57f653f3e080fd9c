// Tool control files: "~CSLICEO.~IN" of cslice32, "~WSLICEV.~IN" of
// wslice32 and the exchange file "~vprof.~in" of vprof32, each running the
// whole tool in the program folder with small results in AUS.
//
// Role byte r % 3: 0 cslice32, 1 wslice32, 2 vprof32. Inputs that name a
// path outside the program folder (an absolute path or "..") are skipped, so
// that the tools write nowhere else.
#include <cstdint>
#include <exception>

#include "harness.h"
#include "tools/cslice32.h"
#include "tools/vprof32.h"
#include "tools/wslice32.h"

namespace {

fuzz::Baseline g_base;

bool leaves_folder(const std::string& file) {
    if (file.find("..") != std::string::npos) return true;
    size_t start = 0;
    while (start < file.size()) {
        size_t p = start;
        while (p < file.size() && (file[p] == ' ' || file[p] == '\t')) ++p;
        if (p < file.size() && (file[p] == '/' || file[p] == '\\')) return true;
        const size_t end = file.find_first_of("\r\n", start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::program_folder();
    g_base.add("EIN/klein.inp", fuzz::small_configuration());
    for (const auto& [path, bytes] : fuzz::make_small_results()) g_base.add(path, bytes);
    g_base.add("EIN/qurel.tab", fuzz::delivered("qurel.tab"));
    if (fuzz::seeds_wanted()) {
        fuzz::write_seed("cslice-all", 0, "AUS/klein.zwk\nAUS/kgeo.~in\nAUS\nkonz\n-1\n");
        fuzz::write_seed("cslice-layer", 0, "AUS/klein.zwk\nAUS/kgeo.~in\nAUS\nkonz\n2\n");
        fuzz::write_seed("wslice", 1, "AUS/klein.zwu\nAUS\nwind\n");
        fuzz::write_seed("vprof", 2, "3.0\n10.0\n0.0\n10\n100.0\n");
        fuzz::write_seed("vprof-answered", 2, "3.0\n10.0\n-1.0\n50\n100.0\n   4.123  vprof [m/s]\n");
        fuzz::finish_seeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::split_input(data, size, 3);
    if (leaves_folder(in.file)) return -1;  // not added to the corpus
    g_base.restore();
    static constexpr const char* kFiles[3] = {zephlo::tools::kCsliceControlFile, zephlo::tools::kWsliceControlFile,
                                              zephlo::tools::kVprofExchangeFile};
    static constexpr void (*kTools[3])() = {zephlo::tools::cslice32_main, zephlo::tools::wslice32_main,
                                            zephlo::tools::vprof32_main};
    fuzz::write_file(kFiles[in.role], in.file);
    try {
        kTools[in.role]();
    } catch (const std::exception&) {
        // A refused file ends the tool with its message.
    }
    return 0;
}
