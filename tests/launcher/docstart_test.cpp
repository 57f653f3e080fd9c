/*
 * Checks that RunLauncher opens start.pdf in the reader when the registry holds both a non-empty
 * reader path and the search add-on key, and otherwise starts install.exe after one message. It
 * also checks how Registry reads regedit text: escapes, key lookup in any case, parent keys,
 * UTF-16LE files and files that are missing or not regular. Recorder stands in for the launcher's
 * actions and only records what would have been started or shown.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "launcher/docstart.h"
#include "launcher/registry.h"

using namespace zephlo;

namespace {

// Each start call is stored as one entry, the program followed by its arguments; the lambdas
// capture this, so the Recorder must outlive the actions it hands out.
struct Recorder {
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> messages;
    LauncherActions actions() {
        return {[this](const std::string& program, const std::vector<std::string>& args) {
                    std::vector<std::string> entry{program};
                    entry.insert(entry.end(), args.begin(), args.end());
                    started.push_back(entry);
                },
                [this](const std::string& text) { messages.push_back(text); }};
    }
};

// Backslashes in the value are doubled as regedit escapes them, and lines end in CRLF as in an
// exported file.
const char* kReader =
    "[HKEY_CLASSES_ROOT\\Software\\Adobe\\Acrobat\\Exe]\r\n"
    "@=\"C:\\\\Programme\\\\Adobe\\\\Reader\\\\AcroRd32.exe\"\r\n";
const char* kSearch = "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat\\AcroSrch]\r\n";
const std::string kInstallMessage = "Acrobat Reader with Search not installed. Starting installation.";

}  // namespace

TEST(Launcher, ChoosesTheReaderOrTheInstaller) {
    struct Case {
        const char* name;
        std::string reg;
        bool reader;
    };
    // Only the first and last cases have both keys and a non-empty path, so only they expect the
    // reader.
    const std::vector<Case> cases = {
        {"reader with search add-on", std::string("Windows Registry Editor Version 5.00\r\n\r\n") + kReader + kSearch,
         true},
        {"reader without search add-on", kReader, false},
        {"search add-on without reader", kSearch, false},
        {"empty reader path", std::string("[HKEY_CLASSES_ROOT\\Software\\Adobe\\Acrobat\\Exe]\n@=\"\"\n") + kSearch,
         false},
        {"empty registry", "", false},
        // A missing intermediate key leaves the cursor where it was: "Acrobat" is
        // then opened directly below "Software".
        {"keys found past a missing one",
         "[HKEY_CLASSES_ROOT\\SOFTWARE\\acrobat\\exe]\n@=\"/opt/reader\"\n[HKEY_CURRENT_USER\\Software\\Acrobat\\AcroSrch]\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        RunLauncher(Registry::parse(c.reg), rec.actions());
        // Exactly one program is started in every case, whichever branch is taken.
        ASSERT_EQ(rec.started.size(), 1u);
        if (c.reader) {
            // The expected path comes from a fresh parse, so this check does not depend on how the
            // key names are spelled.
            const std::string path = GetReaderExePath(Registry::parse(c.reg));
            // The program path is repeated as the first argument, just as install.exe is below.
            EXPECT_EQ(rec.started[0], (std::vector<std::string>{path, path, "start.pdf"}));
            EXPECT_TRUE(rec.messages.empty());
        } else {
            EXPECT_EQ(rec.started[0], (std::vector<std::string>{"install.exe", "install.exe"}));
            EXPECT_EQ(rec.messages, std::vector<std::string>{kInstallMessage});
        }
    }
}

TEST(Launcher, ReadsRegeditTextWithEscapesAndUtf16) {
    const Registry reg = Registry::parse(kReader);
    EXPECT_EQ(GetReaderExePath(reg), "C:\\Programme\\Adobe\\Reader\\AcroRd32.exe");
    EXPECT_TRUE(reg.key_exists("hkey_classes_root\\software\\adobe"));  // parents exist too
    EXPECT_FALSE(reg.key_exists("HKEY_CLASSES_ROOT\\Software\\Adobe\\Acrobat\\AcroSrch"));
    // A name that is absent under an existing key gives no value, not an empty one.
    EXPECT_EQ(reg.value("HKEY_CLASSES_ROOT\\Software\\Adobe\\Acrobat\\Exe", "missing"), std::nullopt);

    // The same export as regedit writes it: UTF-16LE with byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Pairing each byte with a zero byte is UTF-16LE only because this text is plain ASCII.
    for (char ch : std::string(kReader) + kSearch) {
        utf16 += ch;
        utf16 += '\0';
    }
    const std::string file = ::testing::TempDir() + "/docstart_registry.reg";
    std::remove(file.c_str());  // a FIFO left by a run that was ended would hold up the fopen
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(utf16.data(), 1, utf16.size(), f);
    std::fclose(f);
    const Registry loaded = Registry::load(file);
    EXPECT_EQ(GetReaderExePath(loaded), "C:\\Programme\\Adobe\\Reader\\AcroRd32.exe");
    EXPECT_TRUE(IsSearchPluginInstalled(loaded));
    std::remove(file.c_str());
    EXPECT_FALSE(IsSearchPluginInstalled(Registry::load(file)));  // a missing file is an empty registry
    // So is one that cannot be read as a file; a FIFO is not waited on.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(Registry::load(file).key_exists("HKEY_CLASSES_ROOT"));
    std::remove(file.c_str());
}
