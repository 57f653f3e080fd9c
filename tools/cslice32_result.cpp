#include "tools/cslice32_result.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/paths.h"

namespace zephlo::tools {

namespace {

std::string record_place(const RecordReader& in) {
    return in.path() + ", record " + std::to_string(in.record_number() + 1);
}

// Largest grid size per axis that a result file may declare; far beyond any
// grid the model can hold, it only keeps the size arithmetic in range.
constexpr int32_t kMaxLines = 100000;

}  // namespace

void next_record_checked(RecordReader& in, long long bytes, const char* what, const char* kind) {
    if (in.at_end())
        throw FileError(record_place(in) + ": expected " + what + " (" + std::to_string(bytes) +
                        " bytes), found the end of the file; the file is truncated or not a " + kind +
                        " file");
    const std::string place = record_place(in);
    try {
        in.next_record();
    } catch (const FileError& e) {
        throw FileError(place + ": expected " + what + ", found an incomplete record; the file is truncated or not a " +
                        kind + " file (" + e.what() + ")");
    }
    const long long found = static_cast<long long>(in.remaining());
    if (found != bytes)
        throw FileError(place + ": expected " + what + " (" + std::to_string(bytes) + " bytes), found " +
                        std::to_string(found) + " bytes; the file is not a " + kind + " file or is damaged");
}

ResultHeader read_result_header(RecordReader& in, const char* kind) {
    ResultHeader h;
    next_record_checked(in, 80, "the configuration name", kind);
    next_record_checked(in, 16, "the grid sizes and the rotation", kind);
    h.ni = in.get_int();
    h.nj = in.get_int();
    h.nk = in.get_int();
    h.rotation = in.get_real();
    for (int32_t n : {h.ni, h.nj, h.nk})
        if (n < 3 || n > kMaxLines)
            throw FileError(in.path() + ", record 2: expected grid sizes from 3 to " + std::to_string(kMaxLines) +
                            ", found " + std::to_string(h.ni) + ", " + std::to_string(h.nj) + ", " +
                            std::to_string(h.nk) + "; the file is not a " + kind + " file");
    const long long columns = static_cast<long long>(h.ni - 1) * (h.nj - 1);

    next_record_checked(in, 4LL * (h.ni + h.nj + h.nk), "the grid lines", kind);
    h.x.resize(h.ni);
    h.y.resize(h.nj);
    h.z.resize(h.nk);
    in.get_reals(h.x.data(), h.x.size());
    in.get_reals(h.y.data(), h.y.size());
    in.get_reals(h.z.data(), h.z.size());

    next_record_checked(in, 4 * columns, "the roof indices", kind);
    h.roof.resize(static_cast<size_t>(columns));
    in.get_ints(h.roof.data(), h.roof.size());

    next_record_checked(in, 4 * columns + 4, "the roughness lengths", kind);
    return h;
}

std::string geometry_text(const ResultHeader& h) {
    std::string t;
    t += fmt_i(h.ni - 1, 4) + fmt_i(h.nj - 1, 4) + fmt_i(h.nk - 2, 4) + fmt_f(h.rotation, 8, 2) + "\n";
    for (int i = 1; i <= h.ni; ++i) t += fmt_f(h.xl(i), 8, 1);
    t += "\n";
    for (int j = 1; j <= h.nj; ++j) t += fmt_f(h.yl(j), 8, 1);
    t += "\n";
    for (int k = 2; k <= h.nk; ++k) t += fmt_f(h.zl(k), 8, 1);
    t += "\n";
    for (int j = h.nj - 1; j >= 1; --j) {
        for (int i = 1; i <= h.ni - 1; ++i) t += fmt_i(h.roof_index(i, j) - 2, 3);
        t += "\n";
    }
    t += "j\n";
    t += fmt_f(0.0, 8, 1) + fmt_f(0.0, 8, 1) + "\n";
    return t;
}

std::string fmt_pe(float value, int width) {
    // The shared fixed-format writer, so that ties round like every other
    // number the system writes (half away from zero of the exact value).
    return zephlo::fmt_pe(value, width, 4, 2);
}

std::string level_suffix(int layer) {
    std::string s = std::to_string(layer);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

std::string level_file_name(const std::string& folder, const std::string& base, int layer) {
    return folder + "/" + base + ".~" + level_suffix(layer);
}

std::vector<std::string> read_control_items(const std::string& path, int count) {
    if (!file_exists(path)) throw FileError(path + ": the control file does not exist");
    ListReader in(path);
    std::vector<std::string> items;
    for (int n = 0; n < count; ++n) {
        in.begin();
        items.push_back(in.read_word());
    }
    return items;
}

// ---- StagedFiles ----

StagedFiles::~StagedFiles() { discard(); }

void StagedFiles::add(const std::string& path, std::string content) {
    files_.emplace_back(path, std::move(content));
}

void StagedFiles::discard() {
    for (const auto& [temp, target] : temps_) ::unlink(temp.c_str());
    temps_.clear();
}

void StagedFiles::commit() {
    static unsigned serial = 0;
    for (const auto& [path, content] : files_) {
        const std::string target = resolve_path(path);
        int fd = -1;
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = target + ".~tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            const std::string why = std::strerror(errno);
            discard();
            throw FileError(path + ": cannot be written (" + why + ")");
        }
        temps_.emplace_back(temp, target);
        const char* p = content.data();
        size_t left = content.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const std::string why = std::strerror(errno);
                ::close(fd);
                discard();
                throw FileError(path + ": cannot be written (" + why + ")");
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        if (::close(fd) != 0) {
            const std::string why = std::strerror(errno);
            discard();
            throw FileError(path + ": cannot be written (" + why + ")");
        }
    }
    for (size_t n = 0; n < temps_.size(); ++n) {
        if (::rename(temps_[n].first.c_str(), temps_[n].second.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            temps_.erase(temps_.begin(), temps_.begin() + static_cast<long>(n));
            discard();
            throw FileError(files_[n].first + ": cannot be replaced (" + why + ")");
        }
    }
    temps_.clear();
    files_.clear();
}

int run_tool(const char* program, void (*body)()) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", program);
    }
    return 1;
}

}  // namespace zephlo::tools
