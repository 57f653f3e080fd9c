#pragma once
// Test kit for the front end. FrontEndEnvironment gives a temporary program
// folder (with EIN and AUS), a temporary settings folder and scripted dialogs;
// GuiTest starts the main window offscreen in it, triggers menu commands by
// their captions and reads the session log.
#include "shell/main_window.h"
#include "shell/scripted_dialogs.h"

#include <QAction>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace zephlo::test {

class FrontEndEnvironment {
public:
    // The program folder is the sub-folder `folder` of a temporary folder.
    explicit FrontEndEnvironment(const QString& folder = QStringLiteral("prg"));
    ~FrontEndEnvironment();
    FrontEndEnvironment(const FrontEndEnvironment&) = delete;
    FrontEndEnvironment& operator=(const FrontEndEnvironment&) = delete;

    QString prgDir() const { return root_.path() + QLatin1Char('/') + folder_; }
    QString settingsDir() const { return root_.path() + QStringLiteral("/config"); }
    QString settingsFile() const { return settingsDir() + QStringLiteral("/Zephlo.ini"); }
    // The "running program" whose folder becomes PrgDir.
    QString programFile() const { return prgDir() + QStringLiteral("/WinZephlo"); }
    ScriptedDialogs& dialogs() { return *dialogs_; }

    // Files relative to the program folder (or absolute), content as bytes.
    QString path(const QString& relative) const;
    void writeFile(const QString& relative, const std::string& bytes) const;
    std::string readFile(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Puts the model (a link to the built zephlo32) into the program folder
    // and the delivered example data into EIN.
    void installModel() const;

private:
    QTemporaryDir root_;
    QString folder_;
    QString oldCwd_;
    ScriptedDialogs* dialogs_;
    std::unique_ptr<Dialogs> oldDialogs_;
};

// A control file with the value of the line whose label starts with label
// replaced (the value starts in column 70).
std::string WithValue(const std::string& controlFile, const std::string& label, const std::string& value);

class GuiTest : public ::testing::Test {
protected:
    // The program folder's name can be chosen (blanks, commas, umlauts).
    explicit GuiTest(const QString& programFolder = QStringLiteral("prg")) : env(programFolder) {}
    void TearDown() override;

    // Starts the front end as the program does (main window, session forms)
    // with PrgDir = env.prgDir(), shows it and lets it settle.
    TZEPHLOMain* startMainWindow(const QString& programFile = QString());
    // Closes the main window (its close handlers run) and destroys it (its
    // destroy handler runs: settings and session log are written).
    void closeMainWindow();
    TZEPHLOMain* mainWindow() const { return main_; }

    // A menu item by the captions of its menu and its own caption, e.g.
    // action("&Konfiguration", "&Neu"). Fails the test when there is none.
    QAction* action(const QString& menu, const QString& item) const;
    QStringList itemCaptions(const QString& menu) const;  // "-" for separators
    // Triggers an enabled menu item; returns false (and triggers nothing)
    // when it is disabled.
    bool trigger(const QString& menu, const QString& item);
    QStringList sessionLog() const;
    static void processEvents(int rounds = 3);
    // Calls handler with the next modal widget that opens (polled by a
    // timer); set it up before the command that opens the dialog.
    void whenModal(std::function<void(QWidget*)> handler, int timeoutMs = 5000);

    FrontEndEnvironment env;

private:
    TZEPHLOMain* main_ = nullptr;
};

}  // namespace zephlo::test
