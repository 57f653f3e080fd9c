// The launcher starts programs by absolute path in its current folder: a
// stand-in "install" there runs, not the system's "install" on PATH, and a
// reader registered by a relative name is found.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/paths.h"
#include "launcher/docstart.h"
#include "launcher/registry.h"
#include "launcher/start.h"

using namespace zephlo;

namespace {

// A shell script that writes its tag and arguments into the file `marker`.
void standIn(const QString& path, const std::string& tag, const QString& marker) {
    write_file_atomic(path.toStdString(),
                      "#!/bin/sh\necho \"" + tag + " $*\" > \"" + marker.toStdString() + ".tmp\"\nmv \"" +
                          marker.toStdString() + ".tmp\" \"" + marker.toStdString() + "\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// The marker a started stand-in writes (it runs on its own: wait for it).
std::string waitForMarker(const QString& marker) {
    for (int k = 0; k < 200 && !QFile::exists(marker); ++k) QThread::msleep(50);
    return file_exists(marker.toStdString()) ? read_file(marker.toStdString()) : std::string("(nothing started)");
}

class LauncherStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + QStringLiteral("/Prüf, ordner");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/bin")));
        marker = root.path() + QStringLiteral("/marker");
        standIn(root.path() + QStringLiteral("/bin/install"), "PATH", marker);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (root.path().toStdString() + "/bin:" + oldPath).c_str(), 1);
        oldCwd = QDir::currentPath();
        QDir::setCurrent(folder);
    }
    void TearDown() override {
        QDir::setCurrent(oldCwd);
        setenv("PATH", oldPath.c_str(), 1);
    }
    // Runs the launcher as the program does, with the registry text given.
    std::vector<std::string> launch(const std::string& reg) {
        std::vector<std::string> messages;
        LauncherActions actions;
        actions.start = [](const std::string& program, const std::vector<std::string>& args) {
            StartDetached(program, args, QDir::currentPath().toStdString());
        };
        actions.message = [&messages](const std::string& text) { messages.push_back(text); };
        RunLauncher(Registry::parse(reg), actions);
        return messages;
    }

    QTemporaryDir root;
    QString folder, marker, oldCwd;
    std::string oldPath;
};

TEST_F(LauncherStart, InstallerFromTheCurrentFolderNotFromPath) {
    standIn(folder + QStringLiteral("/install"), "hier", marker);
    EXPECT_EQ(launch("").size(), 1u);
    EXPECT_EQ(waitForMarker(marker), "hier \n");
}

TEST_F(LauncherStart, ReaderRegisteredByARelativeName) {
    standIn(folder + QStringLiteral("/acrord32"), "reader", marker);
    const std::string reg =
        "[HKEY_CLASSES_ROOT\\Software\\Adobe\\Acrobat\\Exe]\n@=\"AcroRd32.exe\"\n"
        "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat\\AcroSrch]\n";
    EXPECT_TRUE(launch(reg).empty());
    EXPECT_EQ(waitForMarker(marker), "reader start.pdf\n");
}

TEST(LauncherProgramPath, AlwaysAbsoluteInTheFolder) {
    QTemporaryDir root;
    const std::string dir = root.path().toStdString();
    write_file_atomic(dir + "/INSTALL", "");
    write_file_atomic(dir + "/Install.exe", "");
    write_file_atomic(dir + "/Setup.exe", "");
    const struct {
        const char* program;
        std::string path;
    } cases[] = {
        {"install.exe", dir + "/INSTALL"},     // "NAME.EXE" as the executable "name" first, any case
        {"setup.EXE", dir + "/Setup.exe"},     // the name itself when it exists
        {"fehlt.exe", dir + "/fehlt.exe"},     // nothing found: still in the folder, never on PATH
        {"/usr/bin/reader", "/usr/bin/reader"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramPath(c.program, dir), c.path) << c.program;
}

}  // namespace
