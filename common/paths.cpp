#include "common/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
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

bool name_exists(const std::string& path) {
    struct stat st;
    return ::stat(resolve_path(path).c_str(), &st) == 0;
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
int (*link_file)(const char*, const char*) = ::link;
int (*unlink_file)(const char*) = ::unlink;

// A file of a set: its target checked, then written completely under a
// temporary name beside it, not yet renamed over it.
struct TempFile {
    std::string path;    // as the caller named it (for messages)
    std::string target;  // resolved
    std::string name;    // last component of target
    bool exists = false;  // something of that name (a file or a link) is there
    dev_t folder_dev = 0;  // the folder the target lies in
    ino_t folder_ino = 0;
    std::string temp;    // empty until written
    std::string backup;  // what the target held, under a second name while the set is renamed
    bool aside = false;  // backup is the earlier file itself, renamed away (no link could be made)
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

// The target of a file to be written, refused when it has no name, is a
// folder, or its folder is missing or cannot be written to.
TempFile check_target(const std::string& path) {
    if (path.empty()) throw FileError("cannot write a file without a name", "Eine Datei ohne Namen kann nicht geschrieben werden.");
    TempFile f;
    f.path = path;
    f.target = resolve_path(path);
    const size_t slash = f.target.rfind('/');
    f.name = f.target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (f.name.empty()) throw FileError(path + ": not a file name", nicht_schreibbar(path, "kein Dateiname"));
    struct stat st;
    if (::stat(f.target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError(path + ": cannot be written (" + errno_text(EISDIR) + ")",
                        nicht_schreibbar(path, "ein Ordner dieses Namens existiert"));
    f.exists = ::lstat(f.target.c_str(), &st) == 0;
    // A file or a symbolic link of the name is replaced; anything else there
    // (a FIFO, a device, a socket) is no file to replace and is left alone.
    if (f.exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw FileError(path + ": cannot be written (not a regular file)",
                        nicht_schreibbar(path, "es ist keine gewöhnliche Datei"));
    const std::string folder =
        slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : f.target.substr(0, slash);
    if (::stat(folder.c_str(), &st) != 0) cannot_write(path, errno);
    if (!S_ISDIR(st.st_mode)) cannot_write(path, ENOTDIR);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) cannot_write(path, errno);
    f.folder_dev = st.st_dev;
    f.folder_ino = st.st_ino;
    return f;
}

// Every target checked, and refused when two of them name one file: the
// same folder (however it is reached) and names that are equal, or equal
// without regard to case where one of them does not exist yet (two existing
// names that differ in case are two files).
std::vector<TempFile> check_set(const std::vector<const std::string*>& paths) {
    std::vector<TempFile> set;
    set.reserve(paths.size());
    for (const std::string* path : paths) {
        TempFile f = check_target(*path);
        for (const TempFile& e : set) {
            if (e.folder_dev != f.folder_dev || e.folder_ino != f.folder_ino) continue;
            if (e.name == f.name || ((!e.exists || !f.exists) && equals_nocase_utf8(e.name, f.name)))
                throw FileError(f.path + ": cannot be written (the same file is named before as " + e.path + ")",
                                nicht_schreibbar(f.path, "dieselbe Datei ist zuvor als " + e.path + " genannt"));
        }
        set.push_back(std::move(f));
    }
    return set;
}

// A new, empty temporary file beside the target (f.temp), open for writing;
// it takes the mode the target would get from a plain create, or the mode of
// the regular file it replaces. Returns the descriptor.
int create_temp(TempFile& f) {
    mode_t mode = 0666;
    struct stat st;
    const bool replace_mode = ::stat(f.target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name_beside(f.target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) cannot_write(f.path, errno);
    }
    if (fd < 0)
        throw FileError(f.path + ": cannot be written (no temporary file can be created beside it)",
                        nicht_schreibbar(f.path, "keine temporäre Datei im Ordner anzulegen"));
    f.temp = temp;
    if (replace_mode) ::fchmod(fd, st.st_mode & 07777);
    return fd;
}

void write_temp(TempFile& f, std::string_view content) {
    const int fd = create_temp(f);
    int err = 0;
    bool ok = write_all(fd, content.data(), content.size(), err);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) cannot_write(f.path, err);
}

// Keeps what the target holds under a second name while the set is renamed:
// a hard link where one can be made (the target stays in place), otherwise
// the earlier file (or link) itself, renamed aside. Returns 0, or the error
// when neither can be done.
int keep_earlier(TempFile& f) {
    if (!f.exists) return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = name_beside(f.target);
        if (link_file(f.target.c_str(), name.c_str()) == 0) {
            f.backup = name;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = name_beside(f.target);
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (rename_file(f.target.c_str(), name.c_str()) != 0) return errno;
        f.backup = name;
        f.aside = true;
        return 0;
    }
    return EEXIST;
}

// Puts the earlier file back under the target's name. A backup that cannot
// be renamed back stays under its own name, so that nothing is lost: its
// name is added to the messages.
void give_back(const TempFile& f, std::string& kept, std::string& erhalten) {
    if (rename_file(f.backup.c_str(), f.target.c_str()) != 0) {
        kept += "; the earlier " + f.path + " is kept as " + f.backup;
        erhalten += " Die bisherige Datei " + f.path + " bleibt als " + f.backup + " erhalten.";
    }
}

void write_set(const std::vector<const std::string*>& paths, const std::vector<std::string_view>& contents) {
    // Every target is checked before anything is written: a folder in the
    // way of the last file would otherwise refuse only its rename.
    std::vector<TempFile> set = check_set(paths);

    // A file of this call that cannot be removed again (a temporary file, or
    // a target renamed into place before the set failed) stays; the message
    // names it, so that no part of a failed set is left unsaid.
    auto remove_own = [](const std::string& name, const std::string& path, std::string& kept,
                         std::string& erhalten) {
        if (unlink_file(name.c_str()) == 0 || errno == ENOENT) return;
        const bool temp = name != path;
        kept += "; the new " + path + " stays" + (temp ? " as " + name : std::string());
        erhalten += " Die neue Datei " + path + " bleibt" + (temp ? " als " + name : std::string()) + " stehen.";
    };
    auto remove_temps = [&set, &remove_own](size_t from, std::string& kept, std::string& erhalten) {
        for (size_t m = from; m < set.size(); ++m)
            if (!set[m].temp.empty()) remove_own(set[m].temp, set[m].path, kept, erhalten);
    };
    try {
        for (size_t n = 0; n < set.size(); ++n) write_temp(set[n], contents[n]);
    } catch (const FileError& e) {
        std::string kept, erhalten;
        remove_temps(0, kept, erhalten);
        if (kept.empty()) throw;
        throw FileError(e.what() + kept, e.german().empty() ? std::string() : e.german() + erhalten);
    }
    // Every file is complete on disk: only the renames are left. What the
    // targets of a set of several hold is kept under a second name until all
    // are renamed (a single file needs none: its one rename either replaces
    // the target or leaves it). When a rename fails, the files renamed
    // before it are this call's: each gives way to what it replaced, or is
    // removed where there was nothing, and the earlier files renamed aside
    // come back, so that no part of the set stays and nothing stored before
    // is lost.
    auto fail = [&](size_t n, size_t renamed, int err) {
        std::string kept, erhalten;
        for (size_t m = 0; m < set.size(); ++m) {
            const TempFile& f = set[m];
            if (m < renamed) {
                if (!f.backup.empty()) give_back(f, kept, erhalten);
                else remove_own(f.target, f.path, kept, erhalten);
            } else if (f.aside) {
                give_back(f, kept, erhalten);
            } else if (!f.backup.empty() && unlink_file(f.backup.c_str()) != 0) {
                kept += "; a second name of the earlier " + f.path + " stays as " + f.backup;
                erhalten += " Ein zweiter Name der bisherigen Datei " + f.path + " bleibt als " + f.backup + " stehen.";
            }
        }
        remove_temps(renamed, kept, erhalten);
        throw FileError(set[n].path + ": cannot be replaced (" + errno_text(err) + ")" + kept,
                        nicht_schreibbar(set[n].path, grund(err)) + erhalten);
    };
    if (set.size() > 1)
        for (size_t n = 0; n < set.size(); ++n)
            if (const int err = keep_earlier(set[n])) fail(n, 0, err);
    for (size_t n = 0; n < set.size(); ++n)
        if (rename_file(set[n].temp.c_str(), set[n].target.c_str()) != 0) fail(n, n, errno);
    // The set is in place: what it replaced goes. A second name that cannot
    // be removed stays behind and is named on standard error (a hidden file
    // with the earlier content); the set is written all the same.
    for (const TempFile& f : set)
        if (!f.backup.empty() && unlink_file(f.backup.c_str()) != 0) {
            const int err = errno;
            std::fprintf(stderr, "%s\n",
                         console_text(f.path + ": written; what it held before stays as " + f.backup +
                                      ", which cannot be removed (" + errno_text(err) + ")")
                             .c_str());
        }
}

}  // namespace

void set_rename_for_tests(int (*rename)(const char* from, const char* to)) {
    rename_file = rename ? rename : ::rename;
}

void set_link_for_tests(int (*link)(const char* from, const char* to)) { link_file = link ? link : ::link; }

void set_unlink_for_tests(int (*unlink)(const char* path)) { unlink_file = unlink ? unlink : ::unlink; }

void check_targets(const std::vector<std::string>& paths) {
    std::vector<const std::string*> names;
    names.reserve(paths.size());
    for (const std::string& path : paths) names.push_back(&path);
    check_set(names);
}

void write_file_atomic(const std::string& path, const std::string& content) { write_set({&path}, {content}); }

int create_replacing(const std::string& path) {
    TempFile f = check_target(path);
    const int fd = create_temp(f);
    if (rename_file(f.temp.c_str(), f.target.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        // An empty temporary file that cannot be removed again is named.
        std::string kept, erhalten;
        if (unlink_file(f.temp.c_str()) != 0 && errno != ENOENT) {
            kept = "; its empty temporary file stays as " + f.temp;
            erhalten = " Ihre leere temporäre Datei bleibt als " + f.temp + " stehen.";
        }
        throw FileError(path + ": cannot be replaced (" + errno_text(err) + ")" + kept,
                        nicht_schreibbar(path, grund(err)) + erhalten);
    }
    return fd;
}

void write_files_atomic(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<const std::string*> paths;
    std::vector<std::string_view> contents;
    paths.reserve(files.size());
    contents.reserve(files.size());
    for (const auto& file : files) {
        paths.push_back(&file.first);
        contents.emplace_back(file.second);
    }
    write_set(paths, contents);
}

void fail_writes_beyond_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

std::string read_file(const std::string& path) {
    const std::string real = resolve_path(path);
    auto not_regular = [&path] {
        return FileError(path + ": is not a regular file", nicht_lesbar(path, "es ist keine gewöhnliche Datei"));
    };
    // A FIFO, socket or device is refused before it is opened, and the open
    // does not wait for a writer should the name have turned into a FIFO
    // since (the kind is checked again on what was opened).
    struct stat st;
    if (::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) throw not_regular();
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        throw FileError(path + ": cannot open: " + errno_text(err), nicht_lesbar(path, grund(err)));
    }
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw FileError(path + ": cannot read: " + errno_text(err), nicht_lesbar(path, grund(err)));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(path + ": cannot open: is a folder", nicht_lesbar(path, "es ist ein Ordner"));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw not_regular();
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
