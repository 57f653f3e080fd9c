#include "common/paths.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "common/errors.h"

using namespace zephlo;
namespace fs = std::filesystem;

namespace {

// Files of this process end at `bytes` while it lives: a write beyond fails
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_limit_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_limit_;
    sighandler_t old_handler_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zephlo_paths_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string p(const std::string& rel) const { return dir_ + "/" + rel; }
    void put(const std::string& rel, const std::string& content) const {
        fs::create_directories(fs::path(p(rel)).parent_path());
        std::ofstream(p(rel), std::ios::binary) << content;
    }
    std::vector<std::string> entries(const std::string& rel) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(p(rel))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

}  // namespace

TEST_F(PathsTest, ResolvesEachComponentWithoutRegardToCase) {
    put("Aus/konf.zwk", "x");
    put("EIN/Konf.inp", "y");
    put("multi/DATA.txt", "1");
    put("multi/Data.txt", "2");
    put("multi/data.TXT", "3");
    put("Ein2/Fl\xC3\xA4" "chen.txt", "u");  // UTF-8 name with an umlaut
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"AUS/KONF.ZWK", "Aus/konf.zwk"},
        {"aus/konf.zwk", "Aus/konf.zwk"},
        {"ein/KONF.INP", "EIN/Konf.inp"},
        {"MULTI/data.txt", "multi/DATA.txt"},   // first match in sorted order
        {"multi/data.TXT", "multi/data.TXT"},   // an exact spelling wins
        {"AUS/NEW.ZWK", "Aus/NEW.ZWK"},         // a new file keeps its spelling
        {"NOPE/sub/x.txt", "NOPE/sub/x.txt"},   // as do missing folders
        {"AUS//KONF.ZWK", "Aus/konf.zwk"},
        {"EIN2/FL\xC3\x84" "CHEN.TXT", "Ein2/Fl\xC3\xA4" "chen.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_path(p(c.in)), p(c.out)) << c.in;

    // Relative paths resolve against the current folder, as the programs
    // open "EIN/..." and "AUS/..." from the program folder.
    std::string cwd = fs::current_path().string();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    EXPECT_EQ(resolve_path("AUS/KONF.ZWK"), "Aus/konf.zwk");
    EXPECT_EQ(resolve_path("./aus/Konf.ZWK"), "./Aus/konf.zwk");
    EXPECT_TRUE(file_exists("ein/konf.INP"));
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(PathsTest, ExistenceAndRemoval) {
    put("Aus/konf.zwk", "x");
    EXPECT_TRUE(file_exists(p("AUS/KONF.ZWK")));
    EXPECT_FALSE(file_exists(p("AUS")));  // a folder is not a file
    EXPECT_TRUE(directory_exists(p("aus")));
    EXPECT_FALSE(directory_exists(p("AUS/KONF.ZWK")));
    EXPECT_FALSE(file_exists(p("AUS/other.zwk")));
    EXPECT_FALSE(remove_file(p("aus")));  // folders are not removed
    EXPECT_TRUE(remove_file(p("AUS/KONF.ZWK")));
    EXPECT_FALSE(fs::exists(p("Aus/konf.zwk")));
    EXPECT_FALSE(remove_file(p("AUS/KONF.ZWK")));
}

TEST_F(PathsTest, AtomicWriteReplacesTheFileOfAnotherCase) {
    put("Aus/konf.zwk", "old");
    write_file_atomic(p("AUS/KONF.ZWK"), "new content");
    EXPECT_EQ(entries("Aus"), std::vector<std::string>{"konf.zwk"});  // no second file, no leftovers
    EXPECT_EQ(read_file(p("aus/KONF.zwk")), "new content");

    write_file_atomic(p("AUS/fresh.txt"), std::string("a\0b", 3));
    EXPECT_EQ(read_file(p("Aus/fresh.txt")), std::string("a\0b", 3));
    EXPECT_EQ(entries("Aus"), (std::vector<std::string>{"fresh.txt", "konf.zwk"}));

    // A new file gets the ordinary mode of a created file, not the 0600 of
    // a private temporary file.
    struct stat st;
    ASSERT_EQ(::stat(p("Aus/fresh.txt").c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PathsTest, FailedWriteLeavesTheOldFile) {
    put("AUS/konf.zwk", "old");

    // A write that fails half way (file size limit) keeps the old file and
    // removes the temporary one.
    std::optional<FileSizeLimit> limit;
    limit.emplace(1000);
    bool threw = false;
    try {
        write_file_atomic(p("aus/KONF.ZWK"), std::string(100000, 'x'));
    } catch (const FileError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("KONF.ZWK"), std::string::npos) << e.what();
    }
    limit.reset();
    EXPECT_TRUE(threw);
    EXPECT_EQ(read_file(p("AUS/konf.zwk")), "old");
    EXPECT_EQ(entries("AUS"), std::vector<std::string>{"konf.zwk"});

    // A folder that does not exist.
    EXPECT_THROW(write_file_atomic(p("missing/x.txt"), "x"), FileError);

    // A streamed file that is never committed leaves the old one.
    {
        AtomicFile f(p("AUS/KONF.ZWK"));
        f.append("partial");
    }
    EXPECT_EQ(read_file(p("AUS/konf.zwk")), "old");
    {
        AtomicFile f(p("AUS/KONF.ZWK"));
        f.append("complete");
        f.commit();
    }
    EXPECT_EQ(read_file(p("AUS/konf.zwk")), "complete");
}

// A set of files is written whole or not at all: when one of them cannot be
// written, the others keep their old content and no temporary file stays. A
// name as long as the file system takes is written (its temporary is shorter).
TEST_F(PathsTest, FileSetsAreWrittenWholeOrNotAtAll) {
    put("AUS/stat.PKT", "old list");
    fs::create_directories(p("AUS/stat.skw"));  // a folder in the way of the second file
    EXPECT_THROW(write_files_atomic({{p("AUS/stat.PKT"), "new list"}, {p("AUS/stat.skw"), "new"}}), FileError);
    EXPECT_EQ(read_file(p("AUS/stat.PKT")), "old list");
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"stat.PKT", "stat.skw"}));

    const std::string lang(251, 'S');
    write_files_atomic({{p("AUS/" + lang + ".PKT"), "list"}, {p("AUS/" + lang + ".skw"), "values"}});
    EXPECT_EQ(read_file(p("AUS/" + lang + ".skw")), "values");
    EXPECT_EQ(read_file(p("AUS/" + lang + ".PKT")), "list");
}

TEST_F(PathsTest, ReadFileErrorsNameTheFile) {
    try {
        read_file(p("EIN/none.inp"));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("EIN/none.inp"), std::string::npos) << e.what();
    }
    fs::create_directories(p("EIN"));
    EXPECT_THROW(read_file(p("ein")), FileError);

    // A FIFO (also through a link or under another case), a socket and a
    // device are refused at once, without waiting for a writer.
    ASSERT_EQ(::mkfifo(p("EIN/fifo.inp").c_str(), 0644), 0);
    fs::create_symlink(p("EIN/fifo.inp"), p("EIN/link.inp"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(p("EIN/sock.inp").size(), sizeof a.sun_path);
    std::strcpy(a.sun_path, p("EIN/sock.inp").c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(sock);
    for (const std::string& name : {p("EIN/fifo.inp"), p("ein/FIFO.INP"), p("EIN/link.inp"), p("EIN/sock.inp"),
                                    std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        try {
            read_file(name);
            FAIL() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), name + ": is not a regular file");
            EXPECT_EQ(e.german(), "Die Datei " + name + " kann nicht gelesen werden: es ist keine gewöhnliche Datei.");
        }
    }
}

namespace {
int renames = 0;
int fail_second_rename(const char* from, const char* to) {
    if (++renames == 2) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}
}  // namespace

// Level files of a 240-byte base name (244 bytes, a 240-byte geometry name
// beside them) are written whole; a rename that fails in the middle of a set
// leaves none of the set: the file renamed before it is removed, or gives
// way to the file it replaced, the ones after it stay temporary and are
// removed. A folder in the way of the last file is refused before anything
// is written.
TEST_F(PathsTest, FileSetsOfLongNamesAndFailedRenames) {
    fs::create_directories(p("AUS"));
    const std::string base(240, 'K');
    const std::vector<std::pair<std::string, std::string>> set{
        {p("AUS/" + base + ".~00"), "level 0"}, {p("AUS/" + base + ".~01"), "level 1"}, {p("AUS/" + base), "geometry"}};
    write_files_atomic(set);
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{base, base + ".~00", base + ".~01"}));
    EXPECT_EQ(read_file(p("AUS/" + base + ".~01")), "level 1");
    write_files_atomic(set);  // over the files just written: nothing else stays beside them
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{base, base + ".~00", base + ".~01"}));

    fs::remove_all(p("AUS"));
    fs::create_directories(p("AUS"));
    put("AUS/" + base, "old geometry");
    renames = 0;
    set_rename_for_tests(fail_second_rename);
    try {
        write_files_atomic(set);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), p("AUS/" + base + ".~01") + ": cannot be replaced (Input/output error)");
    }
    set_rename_for_tests(nullptr);
    EXPECT_EQ(renames, 2);
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{base}));
    EXPECT_EQ(read_file(p("AUS/" + base)), "old geometry");

    put("AUS/" + base + ".~00", "old level 0");
    renames = 0;
    set_rename_for_tests(fail_second_rename);
    EXPECT_THROW(write_files_atomic(set), FileError);
    set_rename_for_tests(nullptr);
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{base, base + ".~00"}));
    EXPECT_EQ(read_file(p("AUS/" + base + ".~00")), "old level 0");
    EXPECT_EQ(read_file(p("AUS/" + base)), "old geometry");
    fs::remove(p("AUS/" + base + ".~00"));

    fs::create_directories(p("AUS/" + base + ".~01"));
    try {
        write_files_atomic(set);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), p("AUS/" + base + ".~01") + ": cannot be written (Is a directory)");
        EXPECT_EQ(e.german(), "Die Datei " + p("AUS/" + base + ".~01") +
                                  " kann nicht geschrieben werden: ein Ordner dieses Namens existiert.");
    }
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{base, base + ".~01"}));
}

namespace {
// A rename for tests: it fails (with rename_error) for the renames onto
// rename_onto whose number among them is in fail_onto (1-based), and for
// every rename of a name that begins with rename_from.
std::string rename_onto, rename_from;
std::vector<int> fail_onto;
int renames_onto = 0;
int rename_error = EPERM;
int ruled_rename(const char* from, const char* to) {
    const bool fails = (rename_onto == to && std::count(fail_onto.begin(), fail_onto.end(), ++renames_onto) > 0) ||
                       (!rename_from.empty() && std::string(from).rfind(rename_from, 0) == 0);
    if (fails) {
        errno = rename_error;
        return -1;
    }
    return ::rename(from, to);
}
int no_link(const char*, const char*) {
    errno = EPERM;  // a file of another user under protected hard links, or no hard links at all
    return -1;
}

struct RenameRule {
    std::string onto;
    std::vector<int> fail;
    std::string from;
    int error = EPERM;
};

// Writes the set with the given link function and renames failing by rule;
// returns the message of the error (and its German form in german).
std::string failed_set(const std::vector<std::pair<std::string, std::string>>& set,
                       int (*link)(const char*, const char*), const RenameRule& rule, std::string* german = nullptr) {
    rename_onto = rule.onto;
    fail_onto = rule.fail;
    rename_from = rule.from;
    rename_error = rule.error;
    renames_onto = 0;
    set_rename_for_tests(ruled_rename);
    set_link_for_tests(link);
    std::string message = "no error";
    try {
        write_files_atomic(set);
    } catch (const FileError& e) {
        message = e.what();
        if (german) *german = e.german();
    }
    set_rename_for_tests(nullptr);
    set_link_for_tests(nullptr);
    return message;
}
}  // namespace

// What the targets of a failed set held comes back: a file and a symbolic
// link (the link itself, not the file it points to), whether a hard link of
// them can be made or they have to be renamed aside, and whether the rename
// over the last target fails or the last earlier file cannot even be
// renamed aside. After a set that succeeds, no second name stays.
TEST_F(PathsTest, FailedSetsGiveBackFilesAndLinksAlsoWithoutHardLinks) {
    const std::vector<std::pair<std::string, std::string>> set{
        {p("AUS/s.~00"), "level 0"}, {p("AUS/s.~01"), "level 1"}, {p("AUS/s.geo"), "geometry"}};
    auto old_state = [this] {
        fs::remove_all(p("AUS"));
        put("AUS/s.~00", "old level 0");
        put("other.txt", "elsewhere");
        fs::create_symlink(p("other.txt"), p("AUS/s.~01"));
        put("AUS/s.geo", "old geometry");
    };
    const struct {
        const char* what;
        int (*link)(const char*, const char*);
        RenameRule rule;
    } cases[] = {
        {"hard links, rename over the geometry fails", ::link, {p("AUS/s.geo"), {1}, ""}},
        {"no hard links, rename over the geometry fails", no_link, {p("AUS/s.geo"), {1}, ""}},
        {"no hard links, the geometry cannot be renamed aside", no_link, {"", {}, p("AUS/s.geo")}},
    };
    for (const auto& c : cases) {
        old_state();
        EXPECT_EQ(failed_set(set, c.link, c.rule), p("AUS/s.geo") + ": cannot be replaced (Operation not permitted)")
            << c.what;
        EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"s.geo", "s.~00", "s.~01"})) << c.what;
        EXPECT_EQ(read_file(p("AUS/s.~00")), "old level 0") << c.what;
        EXPECT_EQ(read_file(p("AUS/s.geo")), "old geometry") << c.what;
        ASSERT_TRUE(fs::is_symlink(p("AUS/s.~01"))) << c.what;
        EXPECT_EQ(fs::read_symlink(p("AUS/s.~01")), p("other.txt")) << c.what;
        EXPECT_EQ(read_file(p("other.txt")), "elsewhere") << c.what;
    }

    // Without hard links a set is written all the same, and what it replaced
    // is gone afterwards.
    old_state();
    EXPECT_EQ(failed_set(set, no_link, {}), "no error");
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"s.geo", "s.~00", "s.~01"}));
    EXPECT_EQ(read_file(p("AUS/s.~01")), "level 1");
    EXPECT_FALSE(fs::is_symlink(p("AUS/s.~01")));
    EXPECT_EQ(read_file(p("other.txt")), "elsewhere");

    // A second name that cannot be removed once the set is in place stays
    // behind and is named on standard error, one line each: the set is
    // written all the same.
    put("AUS/s.geo", "old geometry");
    set_unlink_for_tests([](const char*) {
        errno = EIO;
        return -1;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(failed_set(set, ::link, {}), "no error");
    const std::string notices = testing::internal::GetCapturedStderr();
    set_unlink_for_tests(nullptr);
    EXPECT_EQ(read_file(p("AUS/s.geo")), "geometry");
    const std::vector<std::string> names = entries("AUS");
    ASSERT_EQ(names.size(), 6u);  // three second names beside the three files
    EXPECT_EQ(read_file(p("AUS/" + names[0])).substr(0, 3), "old");
    std::string expected;
    for (size_t n = 0; n < 3; ++n)  // ".s.geo...", ".s.~00...", ".s.~01..." beside "s.geo", "s.~00", "s.~01"
        expected += p("AUS/" + names[3 + (n + 1) % 3]) + ": written; what it held before stays as " +
                    p("AUS/" + names[(n + 1) % 3]) + ", which cannot be removed (Input/output error)\n";
    EXPECT_EQ(notices, expected);

    // When a set fails, a second name that cannot be removed is named in the
    // message, and so is the temporary file of the geometry, which cannot be
    // removed either.
    old_state();
    set_unlink_for_tests([](const char*) {
        errno = EIO;
        return -1;
    });
    const std::string message = failed_set(set, ::link, {p("AUS/s.geo"), {1}, ""});
    set_unlink_for_tests(nullptr);
    std::vector<std::string> left = entries("AUS");
    ASSERT_EQ(left.size(), 5u) << message;  // the geometry's second name and its new content stay
    if (read_file(p("AUS/" + left[0])) != "old geometry") std::swap(left[0], left[1]);
    EXPECT_EQ(read_file(p("AUS/" + left[1])), "geometry");
    EXPECT_EQ(message, p("AUS/s.geo") + ": cannot be replaced (Operation not permitted); a second name of the earlier " +
                           p("AUS/s.geo") + " stays as " + p("AUS/" + left[0]) + "; the new " + p("AUS/s.geo") +
                           " stays as " + p("AUS/" + left[1]));
    EXPECT_EQ(read_file(p("AUS/s.geo")), "old geometry");
}

// What a failed set made and cannot remove again is named in the message:
// a file renamed into place where there was none before (the set would
// otherwise stay in part, unsaid), and the temporary file of one written in
// full before another could not be written.
namespace {
std::string undeletable;  // the name the failing removal refuses (its last component)
int unlink_except(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    if (name == undeletable || (undeletable.front() == '.' && name.rfind(undeletable, 0) == 0)) {
        errno = EIO;
        return -1;
    }
    return ::unlink(path);
}
}  // namespace

TEST_F(PathsTest, FilesOfAFailedSetThatCannotBeRemovedAreNamed) {
    const std::vector<std::pair<std::string, std::string>> set{{p("AUS/n.~00"), "level 0"},
                                                                {p("AUS/n.geo"), "geometry"}};
    put("AUS/n.geo", "old geometry");
    undeletable = "n.~00";  // new: renamed into place, then the rename onto n.geo fails
    set_unlink_for_tests(unlink_except);
    std::string german;
    const std::string message = failed_set(set, ::link, {p("AUS/n.geo"), {1}, ""}, &german);
    set_unlink_for_tests(nullptr);
    EXPECT_EQ(message, p("AUS/n.geo") + ": cannot be replaced (Operation not permitted); the new " + p("AUS/n.~00") +
                           " stays");
    EXPECT_EQ(german, "Die Datei " + p("AUS/n.geo") + " kann nicht geschrieben werden: keine Berechtigung." +
                          " Die neue Datei " + p("AUS/n.~00") + " bleibt stehen.");
    EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"n.geo", "n.~00"}));
    EXPECT_EQ(read_file(p("AUS/n.geo")), "old geometry");

    // The first file is written in full, the second fails at the file size
    // limit; the first one's temporary file cannot be removed.
    fs::remove_all(p("AUS"));
    put("AUS/n.geo", "old geometry");
    undeletable = ".n.~00";
    set_unlink_for_tests(unlink_except);
    std::optional<FileSizeLimit> limit;
    limit.emplace(1000);
    std::string written;
    try {
        write_files_atomic({{p("AUS/n.~00"), "level 0"}, {p("AUS/n.geo"), std::string(100000, 'x')}});
    } catch (const FileError& e) {
        written = e.what();
    }
    limit.reset();
    set_unlink_for_tests(nullptr);
    const std::vector<std::string> left = entries("AUS");
    ASSERT_EQ(left.size(), 2u) << written;
    EXPECT_EQ(left[1], "n.geo");
    EXPECT_EQ(read_file(p("AUS/" + left[0])), "level 0");
    EXPECT_EQ(read_file(p("AUS/n.geo")), "old geometry");
    EXPECT_EQ(written, p("AUS/n.geo") + ": cannot be written (File too large); the new " + p("AUS/n.~00") +
                           " stays as " + p("AUS/" + left[0]));
}

// An earlier file that cannot be renamed back stays under its second name,
// and the message says where: nothing stored before is removed.
TEST_F(PathsTest, AnEarlierFileThatCannotComeBackKeepsItsSecondName) {
    put("AUS/a.txt", "old a");
    const std::vector<std::pair<std::string, std::string>> set{{p("AUS/a.txt"), "new a"}, {p("AUS/b.txt"), "new b"}};
    // Onto a.txt: the new file (works), then giving back (fails); onto b.txt
    // nothing can be renamed, so the set fails there.
    std::string german;
    const std::string message = failed_set(set, no_link, {p("AUS/a.txt"), {2}, p("AUS/.b.txt")}, &german);
    const std::vector<std::string> names = entries("AUS");
    ASSERT_EQ(names.size(), 2u) << message;
    const std::string kept = p("AUS/" + names[0]);
    EXPECT_EQ(names[1], "a.txt");
    EXPECT_EQ(read_file(p("AUS/a.txt")), "new a");
    EXPECT_EQ(read_file(kept), "old a");
    EXPECT_EQ(message, p("AUS/b.txt") + ": cannot be replaced (Operation not permitted); the earlier " +
                           p("AUS/a.txt") + " is kept as " + kept);
    EXPECT_EQ(german, "Die Datei " + p("AUS/b.txt") + " kann nicht geschrieben werden: keine Berechtigung." +
                          " Die bisherige Datei " + p("AUS/a.txt") + " bleibt als " + kept + " erhalten.");
}

// A set whose targets name one file twice (however spelled) is refused
// before anything is written; two existing files whose names differ only in
// case are two files and are written both.
TEST_F(PathsTest, ASetNamingOneFileTwiceIsRefused) {
    put("AUS/lev.~00", "old level");
    fs::create_directories(p("AUS/sub"));
    fs::create_directory_symlink(p("AUS"), p("link"));
    const struct {
        const char* first;
        const char* second;
    } cases[] = {
        {"AUS/lev.~00", "AUS/lev.~00"},    {"AUS/lev.~00", "aus/LEV.~00"},
        {"AUS/new.txt", "AUS/NEW.TXT"},    {"AUS/lev.~00", "link/lev.~00"},
        {"AUS/lev.~00", "AUS/./lev.~00"},  {"AUS/lev.~00", "AUS/sub/../lev.~00"},
    };
    for (const auto& c : cases) {
        try {
            write_files_atomic({{p(c.first), "level"}, {p("AUS/other.txt"), "other"}, {p(c.second), "geometry"}});
            ADD_FAILURE() << c.second << ": no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      p(c.second) + ": cannot be written (the same file is named before as " + p(c.first) + ")");
        }
        EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"lev.~00", "sub"})) << c.second;
        EXPECT_EQ(read_file(p("AUS/lev.~00")), "old level") << c.second;
    }

    put("AUS/Case.txt", "old upper");
    put("AUS/case.txt", "old lower");
    write_files_atomic({{p("AUS/Case.txt"), "upper"}, {p("AUS/case.txt"), "lower"}});
    EXPECT_EQ(read_file(p("AUS/Case.txt")), "upper");
    EXPECT_EQ(read_file(p("AUS/case.txt")), "lower");
}

// The targets' folders must exist and take new files; as root, whom no mode
// keeps out, the check runs in a child that has given up its rights.
TEST_F(PathsTest, TargetsInFoldersThatCannotTakeFilesAreRefused) {
    EXPECT_THROW(check_targets({p("AUS/x.txt")}), FileError);  // no such folder
    put("file", "x");
    EXPECT_THROW(check_targets({p("file/x.txt")}), FileError);  // not a folder
    fs::create_directories(p("ro"));
    fs::create_directories(p("rw"));
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(p("ro").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(p("rw").c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        try {
            check_targets({p("rw/x.txt")});
        } catch (const FileError&) {
            ::_exit(4);
        }
        try {
            check_targets({p("rw/x.txt"), p("ro/x.txt")});
        } catch (const FileError& e) {
            ::_exit(std::string(e.what()) == p("ro/x.txt") + ": cannot be written (Permission denied)" ? 0 : 5);
        }
        ::_exit(6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What a target's name holds: a file or a symbolic link (to a file, to a FIFO
// or to nothing) is replaced, the link itself and never what it points to;
// a folder, a link to a folder, a FIFO, a socket and a device are refused
// before anything is written, naming the target, and stay as they were.
TEST_F(PathsTest, TargetsThatAreNoFileOrLinkAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        void (*make)(const std::string& target, const std::string& dir);
        const char* reason;  // empty: written
    } cases[] = {
        {"file", [](const std::string& t, const std::string&) { std::ofstream(t) << "old"; }, ""},
        {"link to a file", [](const std::string& t, const std::string& d) { fs::create_symlink(d + "/keep.txt", t); }, ""},
        {"link to nothing", [](const std::string& t, const std::string& d) { fs::create_symlink(d + "/none.txt", t); }, ""},
        {"link to a FIFO",
         [](const std::string& t, const std::string& d) {
             ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0644), 0);
             fs::create_symlink(d + "/fifo", t);
         },
         ""},
        {"folder", [](const std::string& t, const std::string&) { fs::create_directory(t); }, "Is a directory"},
        {"link to a folder", [](const std::string& t, const std::string& d) { fs::create_directory_symlink(d + "/sub", t); },
         "Is a directory"},
        {"FIFO", [](const std::string& t, const std::string&) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); },
         "not a regular file"},
        {"socket",
         [](const std::string& t, const std::string&) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             ASSERT_LT(t.size(), sizeof a.sun_path);
             std::strcpy(a.sun_path, t.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(fd);
         },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(p("AUS"));
        fs::remove_all(p("O2"));
        put("O2/keep.txt", "precious");
        fs::create_directories(p("O2/sub"));
        fs::create_directories(p("AUS"));
        const std::string target = p("AUS/t.~00");
        c.make(target, p("O2"));
        const fs::file_type before = fs::symlink_status(target).type();
        const std::vector<std::string> outside = entries("O2");
        for (int how = 0; how < 3; ++how) {
            try {
                if (how == 0) check_targets({p("AUS/other.txt"), target});
                if (how == 1) write_files_atomic({{p("AUS/other.txt"), "other"}, {target, "new"}});
                if (how == 2) ::close(create_replacing(target));
                if (*c.reason) ADD_FAILURE() << "accepted, way " << how;
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), target + ": cannot be written (" + c.reason + ")") << "way " << how;
            }
            EXPECT_EQ(read_file(p("O2/keep.txt")), "precious");
            EXPECT_EQ(entries("O2"), outside);
            EXPECT_TRUE(fs::is_empty(p("O2/sub")));
            if (*c.reason) {
                EXPECT_EQ(fs::symlink_status(target).type(), before) << "way " << how;
                EXPECT_EQ(entries("AUS"), std::vector<std::string>{"t.~00"}) << "way " << how;
            } else if (how > 0) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "way " << how;
                EXPECT_EQ(read_file(target), how == 1 ? "new" : "") << "way " << how;
            }
        }
        if (!*c.reason) {
            EXPECT_EQ(entries("AUS"), (std::vector<std::string>{"other.txt", "t.~00"}));
        }
    }
}

// A file made by create_replacing is new: an earlier file's other name keeps
// the earlier content, and the new file takes the earlier file's mode.
TEST_F(PathsTest, ALogReplacesTheEarlierFileAndKeepsItsMode) {
    put("AUS/run.prs", "earlier log");
    ASSERT_EQ(::chmod(p("AUS/run.prs").c_str(), 0640), 0);
    fs::create_hard_link(p("AUS/run.prs"), p("copy.prs"));
    const int fd = create_replacing(p("aus/RUN.PRS"));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "line 1\n", 7), 7);
    EXPECT_EQ(read_file(p("AUS/run.prs")), "line 1\n");  // visible while it is written
    ASSERT_EQ(::write(fd, "line 2\n", 7), 7);
    ::close(fd);
    EXPECT_EQ(read_file(p("AUS/run.prs")), "line 1\nline 2\n");
    EXPECT_EQ(read_file(p("copy.prs")), "earlier log");
    EXPECT_EQ(entries("AUS"), std::vector<std::string>{"run.prs"});
    struct stat st;
    ASSERT_EQ(::stat(p("AUS/run.prs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A failed rename leaves the earlier file and no temporary one.
    set_rename_for_tests([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    EXPECT_THROW(create_replacing(p("AUS/run.prs")), FileError);
    set_rename_for_tests(nullptr);
    EXPECT_EQ(entries("AUS"), std::vector<std::string>{"run.prs"});
    EXPECT_EQ(read_file(p("AUS/run.prs")), "line 1\nline 2\n");

    // ... and names a temporary file that cannot be removed.
    set_rename_for_tests([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    set_unlink_for_tests([](const char*) {
        errno = EIO;
        return -1;
    });
    std::string message;
    try {
        create_replacing(p("AUS/run.prs"));
    } catch (const FileError& e) {
        message = e.what();
    }
    set_rename_for_tests(nullptr);
    set_unlink_for_tests(nullptr);
    const std::vector<std::string> left = entries("AUS");
    ASSERT_EQ(left.size(), 2u) << message;
    EXPECT_EQ(message, p("AUS/run.prs") + ": cannot be replaced (Input/output error); its empty temporary file stays as " +
                           p("AUS/" + left[0]));
    EXPECT_EQ(read_file(p("AUS/run.prs")), "line 1\nline 2\n");
}
