#pragma once
// Shared pieces of the fuzz targets. Every target runs in its own temporary
// program folder (EIN and AUS with the delivered data), made on the first
// call and removed at exit; the working folder is that folder.
//
// An input is one file: its first byte chooses the role of the file (which
// file of the program folder it replaces), the remaining bytes are the file.
// The other files of the folder are restored to their baseline before each
// input, so that every input runs alone and a reproducer needs nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zephlo {
struct ModelState;
}

namespace fuzz {

// The program folder (absolute, without trailing "/").
const std::string& program_folder();

// Text of a file delivered in data/EIN of the source tree.
std::string delivered(const std::string& name);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Files written before every input: path relative to the program folder, content.
struct Baseline {
    std::vector<std::pair<std::string, std::string>> files;
    void add(const std::string& path, std::string bytes) { files.emplace_back(path, std::move(bytes)); }
    const std::string& get(const std::string& path) const;
    void restore() const;
};

// The role byte and the file of an input.
struct Input {
    unsigned role = 0;
    std::string file;
};
Input split_input(const uint8_t* data, size_t size, unsigned roles);

// With the environment variable ZEPHLO_FUZZ_SEEDS naming a folder, a target
// writes its seed inputs there (role byte + file) in LLVMFuzzerInitialize and
// exits: seeds_wanted() tells, write_seed() writes one, finish_seeds() exits.
bool seeds_wanted();
void write_seed(const std::string& name, unsigned role, const std::string& file);
[[noreturn]] void finish_seeds();

// A small configuration (4 x 4 x 3 cells, one building, two sources) and
// control files for it, used to make small binary results.
std::string small_configuration();
// Control file with the values from column 70 on; lines of `values` after
// the first two header lines, then the trailer of the delivered files.
std::string control_file(const std::vector<std::pair<std::string, std::string>>& lines);

// Runs time steps 1 to n of a set-up run, as the driver does.
void run_steps(zephlo::ModelState& s, int n);

// Makes AUS/klein.zwu, AUS/klein.zwt (E-epsilon closure, after a few flow
// steps), AUS/kleink.zwt (mixing-length closure) and AUS/klein.zwk (after a
// few dispersion steps) from EIN/klein.inp and returns them by path.
std::vector<std::pair<std::string, std::string>> make_small_results();

}  // namespace fuzz
