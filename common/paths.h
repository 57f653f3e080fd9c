#pragma once
// File names matched without regard to case, and atomic replacement of files.
#include <string>
#include <utility>
#include <vector>

namespace zephlo {

// Resolves a path (relative or absolute, "/" separated) whose exact spelling
// may not exist: each component that does not exist as spelled is matched
// against the entries of its folder without regard to case (first match in
// sorted order). A last component that matches nothing is kept as spelled, so
// the result can be used to create a new file. Folders that match nothing are
// kept as spelled as well.
std::string resolve_path(const std::string& path);

bool file_exists(const std::string& path);       // regular file, any case
// Anything under the name, any case: a file, a folder, a FIFO, a socket or a
// device, or a symbolic link to one. An input that must exist is tested with
// it, so that read_file refuses what is there but cannot be read as a file.
bool name_exists(const std::string& path);
bool directory_exists(const std::string& path);  // any case
bool remove_file(const std::string& path);       // true when a file was removed

// Writes the whole content (as it is, without a copy) under a temporary name
// in the target's folder and renames it over the target (an existing file of
// another case is replaced, not duplicated): a set of one file, see
// write_files_atomic.
void write_file_atomic(const std::string& path, const std::string& content);

// Lets a write beyond the file size limit of the process ("ulimit -f") fail
// with EFBIG, as a write to a full disk fails, instead of ending the program
// by SIGXFSZ halfway through a file: the program then names the file that
// cannot be written and removes its temporary file. Called once at the start
// of each program.
void fail_writes_beyond_size_limit();

// Checks the targets of files about to be written, as write_files_atomic
// does before it writes anything: each must have a name, must be a regular
// file or a symbolic link (that is replaced, not written through) where the
// name exists, neither a folder (nor a link to one) nor a FIFO, device or
// socket, and its folder must exist and take new files; no two may name
// one file (the same folder, however it is reached, and the same name, also
// without regard to case where one of them does not exist yet). Throws
// FileError ("NAME: cannot be written (REASON)").
void check_targets(const std::vector<std::string>& paths);

// Writes a set of files that belong together (name and content each), whole
// or not at all: every target is checked first (check_targets), then all of
// them are written under temporary names beside their targets (at most 64
// bytes of the target's name and a short suffix, so that any name the file
// system takes can be written), and only when every one is complete are
// they renamed over their targets. When one cannot be written, none is
// replaced and no temporary file stays. While a set of several is renamed,
// what each target held (a file or a symbolic link) keeps a second name: a
// hard link, or where none can be made the earlier file itself, renamed
// aside. When a rename fails, the files of the set renamed before it give
// way to what they replaced, or are removed where there was nothing, and
// what was renamed aside comes back; when the set is in place, the second
// names are removed (one that cannot be removed is named on standard error,
// and the set is written all the same). Throws FileError ("NAME: cannot be written (REASON)"
// or, for a failed rename, "NAME: cannot be replaced (REASON)", with the
// message in German for the front end).
void write_files_atomic(const std::vector<std::pair<std::string, std::string>>& files);

// A new, empty file under the name path, for a file written while a program
// runs (a log): the target is checked as by check_targets, the file is made
// under a temporary name beside it and renamed over it at once, so that it
// replaces what the name holds, a file or a symbolic link, like the files of
// write_files_atomic; the file a link points to is never written. It takes
// the mode of a regular file it replaces. Returns the open descriptor,
// writing only; throws FileError.
int create_replacing(const std::string& path);

// For tests of a failing rename, link or removal: the functions
// write_files_atomic renames and links with, and removes the second names and
// the files of a failed set with; nullptr restores ::rename, ::link or ::unlink.
void set_rename_for_tests(int (*rename)(const char* from, const char* to));
void set_link_for_tests(int (*link)(const char* from, const char* to));
void set_unlink_for_tests(int (*unlink)(const char* path));

// Reads a whole file (any case). Throws FileError when it cannot be read,
// also ("NAME: is not a regular file") at once, without waiting, when the name
// holds a FIFO, a socket or a device, or a symbolic link to one.
std::string read_file(const std::string& path);

// Streaming form of write_file_atomic: collect output, then commit().
// Destroying it without commit() removes the temporary file and leaves the
// target as it was.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    std::string& buffer() { return buffer_; }
    void append(const std::string& text) { buffer_ += text; }
    void commit();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string buffer_;
    bool committed_ = false;
};

}  // namespace zephlo
