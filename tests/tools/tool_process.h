#pragma once
// Helpers of the tool tests: temporary program folders, running a program as
// a process in a folder, whole-file reading and writing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tooltest {

// A temporary folder, removed with its content at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string templ = "/tmp/zephlo_tools_XXXXXX";
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        ::chmod(path_.c_str(), 0755);
        std::system(("chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts the last bytes off a file, as a write that stopped early leaves it.
inline void cut_file(const std::string& path, size_t bytes) {
    const std::string data = read_text(path);
    write_text(path, data.substr(0, data.size() - bytes));
}

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Sorted names in a folder (without "." and "..").
inline std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct RunResult {
    int status = -1;         // exit status, -1 when it did not exit normally
    std::string output;      // stdout and stderr together
    bool timed_out = false;  // ended by the time limit of run_program
};

// Runs a program without arguments with `folder` as working folder. With
// `timeout_s` the program is ended when it has not finished after that many
// seconds (a program that waits for ever fails its test instead of hanging
// it); with `file_size` every file it writes ends at that many bytes, as
// "ulimit -f" sets it: SIGXFSZ keeps its default action, so the program must
// itself make a write beyond fail (as on a full disk) rather than end by the
// signal. Its console output goes to a file in the folder, which the limit
// holds too.
inline RunResult run_program(const std::string& program, const std::string& folder, int timeout_s = 0,
                             rlim_t file_size = 0) {
    const std::string out_path = folder + "/.run_output";
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        if (file_size > 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = file_size;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    if (timeout_s > 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                r.timed_out = true;
                break;
            }
            ::usleep(10000);
        }
    } else {
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (exists(out_path)) {
        r.output = read_text(out_path);
        ::unlink(out_path.c_str());
    }
    return r;
}

inline std::string tool(const std::string& name) { return std::string(ZEPHLO_BINARY_DIR) + "/tools/" + name; }

}  // namespace tooltest
