#include "common/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "common/errors.h"
#include "common/text.h"

namespace zephlo {

namespace {

bool exists_as_spelled(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// First entry of dir (in sorted order) that equals name without regard to
// case; empty when there is none or the folder cannot be read.
std::string match_in_folder(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::vector<std::string> found;
    while (dirent* ent = ::readdir(d)) {
        const char* n = ent->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        if (equals_nocase_utf8(n, name)) found.emplace_back(n);
    }
    ::closedir(d);
    if (found.empty()) return {};
    return *std::min_element(found.begin(), found.end());
}

std::string errno_text(int err) { return std::strerror(err); }

// The system's reason in German, for the front end's messages.
std::string grund(int err) {
    switch (err) {
    case ENOENT: return "Datei oder Ordner existiert nicht";
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case ENOSPC: return "kein Platz mehr auf dem Datenträger";
    case EDQUOT: return "Speicherkontingent erschöpft";
    case EROFS: return "Datenträger ist schreibgeschützt";
    case EISDIR: return "es ist ein Ordner";
    case ENOTDIR: return "ein Teil des Pfades ist kein Ordner";
    case ENAMETOOLONG: return "Name zu lang";
    case EIO: return "Ein-/Ausgabefehler";
    default: return "Systemfehler " + std::to_string(err);
    }
}
std::string nicht_lesbar(const std::string& path, const std::string& was) {
    return "Die Datei " + path + " kann nicht gelesen werden: " + was + ".";
}
std::string nicht_schreibbar(const std::string& path, const std::string& was) {
    return "Die Datei " + path + " kann nicht geschrieben werden: " + was + ".";
}

bool write_all(int fd, const char* data, size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string temp_suffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return ".~" + std::to_string(::getpid()) + "_" + std::to_string(seed % 100000) + "_" +
           std::to_string(counter++);
}

}  // namespace

std::string resolve_path(const std::string& path) {
    if (path.empty()) return path;
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool first = true;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string comp = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (comp.empty()) {
            if (slash == path.size()) break;
            continue;
        }
        std::string candidate = first && result.empty() ? comp : join(result, comp);
        if (comp != "." && comp != ".." && !exists_as_spelled(candidate)) {
            std::string match = match_in_folder(result, comp);
            if (!match.empty()) candidate = join(result, match);
        }
        result = candidate;
        first = false;
        if (slash == path.size()) break;
    }
    return result;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(resolve_path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_exists(const std::string& path) {
    struct stat st;
    return ::stat(resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool remove_file(const std::string& path) {
    std::string real = resolve_path(path);
    struct stat st;
    if (::lstat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(real.c_str()) == 0;
}

namespace {

int (*rename_file)(const char*, const char*) = ::rename;

// A file of a set: its target checked, then written completely under a
// temporary name beside it, not yet renamed over it.
struct TempFile {
    std::string path;    // as the caller named it (for messages)
    std::string target;  // resolved
    std::string temp;    // empty until written
    std::string backup;  // the file it replaces, kept under a second name while the set is renamed
};

// A name for a file of its own beside target: at most the first 64 bytes of
// the target's name (cut at a character boundary) and a unique suffix, so
// that a target whose name the file system just takes does not fail for a
// longer temporary name.
std::string name_beside(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    size_t keep = std::min<size_t>(base.size(), 64);
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    return dir + "." + base.substr(0, keep) + temp_suffix();
}

[[noreturn]] void cannot_write(const std::string& path, int err) {
    throw FileError(path + ": cannot be written (" + errno_text(err) + ")", nicht_schreibbar(path, grund(err)));
}

// The target of a file of a set, refused when it has no name or is a folder.
TempFile check_target(const std::string& path) {
    if (path.empty()) throw FileError("cannot write a file without a name", "Eine Datei ohne Namen kann nicht geschrieben werden.");
    std::string target = resolve_path(path);
    const size_t slash = target.rfind('/');
    if (target.substr(slash == std::string::npos ? 0 : slash + 1).empty())
        throw FileError(path + ": not a file name", nicht_schreibbar(path, "kein Dateiname"));
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError(path + ": cannot be written (" + errno_text(EISDIR) + ")",
                        nicht_schreibbar(path, "ein Ordner dieses Namens existiert"));
    return {path, target, {}};
}

void write_temp(TempFile& f, const std::string& content) {
    // The temporary file takes the mode the target would get from a plain
    // create, or the mode of the file it replaces.
    mode_t mode = 0666;
    struct stat st;
    const bool replace_mode = ::stat(f.target.c_str(), &st) == 0 && S_ISREG(st.st_mode);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name_beside(f.target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) cannot_write(f.path, errno);
    }
    if (fd < 0)
        throw FileError(f.path + ": cannot be written (no temporary file can be created beside it)",
                        nicht_schreibbar(f.path, "keine temporäre Datei im Ordner anzulegen"));
    f.temp = temp;

    int err = 0;
    bool ok = write_all(fd, content.data(), content.size(), err);
    if (ok && replace_mode) ::fchmod(fd, st.st_mode & 07777);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) cannot_write(f.path, err);
}

}  // namespace

void set_rename_for_tests(int (*rename)(const char* from, const char* to)) {
    rename_file = rename ? rename : ::rename;
}

void write_file_atomic(const std::string& path, const std::string& content) { write_files_atomic({{path, content}}); }

void write_files_atomic(const std::vector<std::pair<std::string, std::string>>& files) {
    // Every target is checked before anything is written: a folder in the
    // way of the last file would otherwise refuse only its rename.
    std::vector<TempFile> set;
    set.reserve(files.size());
    for (const auto& file : files) set.push_back(check_target(file.first));

    auto remove_temps = [&set](size_t from) {
        for (size_t m = from; m < set.size(); ++m)
            if (!set[m].temp.empty()) ::unlink(set[m].temp.c_str());
    };
    try {
        for (size_t n = 0; n < set.size(); ++n) write_temp(set[n], files[n].second);
    } catch (const FileError&) {
        remove_temps(0);
        throw;
    }
    // Every file is complete on disk: only the renames are left. The files a
    // set of several replaces keep a second name (a hard link) until all are
    // renamed. When a rename fails, the files renamed before it are this
    // call's: each gives way to the file it replaced, or is removed where
    // there was none, so that no part of the set stays and nothing stored
    // before is lost. (Where no link can be made, a replaced file cannot come
    // back: the set is then removed all the same.)
    if (set.size() > 1)
        for (TempFile& f : set) {
            struct stat st;
            if (::lstat(f.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            for (int attempt = 0; attempt < 100 && f.backup.empty(); ++attempt) {
                const std::string name = name_beside(f.target);
                if (::link(f.target.c_str(), name.c_str()) == 0) f.backup = name;
                else if (errno != EEXIST) break;
            }
        }
    auto remove_backups = [&set] {
        for (const TempFile& f : set)
            if (!f.backup.empty()) ::unlink(f.backup.c_str());
    };
    for (size_t n = 0; n < set.size(); ++n) {
        if (rename_file(set[n].temp.c_str(), set[n].target.c_str()) != 0) {
            const int err = errno;
            for (size_t m = 0; m < n; ++m) {
                if (set[m].backup.empty() || ::rename(set[m].backup.c_str(), set[m].target.c_str()) != 0)
                    ::unlink(set[m].target.c_str());
            }
            remove_backups();
            remove_temps(n);
            throw FileError(set[n].path + ": cannot be replaced (" + errno_text(err) + ")",
                            nicht_schreibbar(set[n].path, grund(err)));
        }
    }
    remove_backups();
}

std::string read_file(const std::string& path) {
    std::string real = resolve_path(path);
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw FileError(path + ": cannot open: " + errno_text(err), nicht_lesbar(path, grund(err)));
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(path + ": cannot open: is a folder", nicht_lesbar(path, "es ist ein Ordner"));
    }
    std::string content;
    if (st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw FileError(path + ": cannot read: " + errno_text(err), nicht_lesbar(path, grund(err)));
        }
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

// Output is collected in memory; no temporary file exists before commit(),
// so an uncommitted file leaves nothing behind.
AtomicFile::~AtomicFile() = default;

void AtomicFile::commit() {
    write_file_atomic(path_, buffer_);
    committed_ = true;
}

}  // namespace zephlo
