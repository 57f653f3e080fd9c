// The one lookup of a program name that the front end and the launcher share.
#include "common/program_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace zephlo;
namespace fs = std::filesystem;

namespace {

TEST(FindProgram, NameDotExeIsTheFileWithoutExeFirstThenTheNameAsGiven) {
    char tmpl[] = "/tmp/zephlo_program_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/Prüf, ordner";
    fs::create_directories(dir);
    fs::create_directories(dir + "/tool");  // a folder is no program
    for (const char* name : {"zephlo32", "ZEPHLO32.EXE", "CUBIX32.exe", "Setup", "setup.bat"})
        std::ofstream(dir + "/" + name) << "x";
    const struct {
        const char* program;
        std::string found;
    } cases[] = {
        {"ZEPHLO32.EXE", dir + "/zephlo32"},  // both exist: the file without ".exe"
        {"zephlo32.exe", dir + "/zephlo32"},
        {"Zephlo32", dir + "/zephlo32"},
        {"cubix32.EXE", dir + "/CUBIX32.exe"},  // no "cubix32": the name as given
        {"SETUP.BAT", dir + "/setup.bat"},      // only ".exe" is dropped
        {"setup", dir + "/Setup"},
        {"TOOL.EXE", ""},
        {"fehlt.exe", ""},
        {".exe", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(find_program(c.program, dir), c.found) << c.program;
    EXPECT_EQ(find_program(dir + "/ZEPHLO32.EXE", "/anderswo"), dir + "/zephlo32");
    EXPECT_EQ(program_location("fehlt.exe", dir), dir + "/fehlt.exe");
    EXPECT_EQ(program_location("/usr/bin/x", dir), "/usr/bin/x");
    fs::remove_all(tmpl);
}

}  // namespace
