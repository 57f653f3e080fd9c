// docstart: opens the manual "start.pdf" with the registered PDF reader, or
// starts "install.exe" when the reader with its search add-on is missing.
#include <QApplication>
#include <QMessageBox>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include "launcher/docstart.h"
#include "launcher/start.h"

namespace {

// The registry is read from "registry.reg" in the system's settings folder.
std::string registry_file() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/WinZephlo/registry.reg"))
        .toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Handbuchstart"));
    QApplication::setApplicationDisplayName(QStringLiteral("Handbuchstart"));

    zephlo::LauncherActions actions;
    actions.start = [](const std::string& program, const std::vector<std::string>& args) {
        // By absolute path in the current folder; the outcome is not looked at.
        zephlo::StartDetached(program, args, QDir::currentPath().toStdString());
    };
    actions.message = [](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Handbuchstart"), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.exec();
    };
    zephlo::RunLauncher(zephlo::Registry::load(registry_file()), actions);
    return 0;  // no main window: the program ends at once
}
