/*
 * Turns a program name into the regular file that runs it. A relative name is placed in a folder,
 * a trailing ".exe" is tried without its suffix first, and the name that exists is returned with
 * its letters as the file system spells them.
 */
#include "common/program_file.h"

#include "common/paths.h"
#include "common/text.h"

namespace zephlo {

std::string program_location(const std::string& program, const std::string& folder) {
    if (!program.empty() && program[0] == '/') return program;
    return (folder.empty() ? std::string(".") : folder) + "/" + program;
}

std::string find_program(const std::string& program, const std::string& folder) {
    if (program.empty()) return std::string();
    const std::string full = program_location(program, folder);
    // `full` always holds a '/' here, because `program_location` adds one unless the name is
    // absolute, so `base` is just past it. For "./PROG.EXE", base is 2.
    const size_t base = full.rfind('/') + 1;  // the name without its folder
    // Strips ".exe" only when a name is left before it, so a file called ".exe" is kept whole. For
    // "./PROG.EXE" the stem is "./PROG".
    if (full.size() > base + 4 && equals_nocase(std::string_view(full).substr(full.size() - 4), ".exe")) {
        const std::string stem = full.substr(0, full.size() - 4);
        if (file_exists(stem)) return resolve_path(stem);
    }
    return file_exists(full) ? resolve_path(full) : std::string();
}

}  // namespace zephlo
