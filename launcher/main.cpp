// docstart: opens the manual "start.pdf" with the registered PDF reader, or
// starts "install.exe" when the reader with its search add-on is missing.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "common/paths.h"
#include "launcher/docstart.h"

namespace {

// The registry is read from "registry.reg" in the system's settings folder.
std::string registry_file() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/WinZephlo/registry.reg"))
        .toStdString();
}

// A Windows program name "NAME.EXE" relative to the current folder is found as
// the executable "name" without regard to case.
QString program_path(const std::string& program) {
    if (zephlo::file_exists(program)) return QString::fromStdString(zephlo::resolve_path(program));
    std::string stem = program;
    if (stem.size() > 4) {
        std::string ext = stem.substr(stem.size() - 4);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".exe") stem.resize(stem.size() - 4);
    }
    if (zephlo::file_exists(stem)) return QString::fromStdString(zephlo::resolve_path(stem));
    return QString::fromStdString(program);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Handbuchstart"));
    QApplication::setApplicationDisplayName(QStringLiteral("Handbuchstart"));

    zephlo::LauncherActions actions;
    actions.start = [](const std::string& program, const std::vector<std::string>& args) {
        QStringList list;
        for (size_t i = 1; i < args.size(); ++i) list << QString::fromStdString(args[i]);
        QProcess::startDetached(program_path(program), list);  // the outcome is not looked at
    };
    actions.message = [](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Handbuchstart"), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.exec();
    };
    zephlo::RunLauncher(zephlo::Registry::load(registry_file()), actions);
    return 0;  // no main window: the program ends at once
}
