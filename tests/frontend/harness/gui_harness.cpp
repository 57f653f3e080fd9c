/*
 * Builds a throwaway installation for front-end tests and drives the main window through its
 * menus. FrontEndEnvironment creates a temporary tree holding the program folder (with EIN and
 * AUS) and a sibling config folder. It points the settings folder there and installs scripted
 * dialogs, and its destructor puts back the working directory, the previous dialogs and an empty
 * settings folder. GuiTest starts the main window inside that tree, finds menu actions by their
 * exact captions, triggers them and pumps the event queue so their effects land before the test
 * checks them. whenModal polls with a timer so a test can answer a dialog that blocks inside a
 * triggered command.
 */
#include "gui_harness.h"

#include "common/paths.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/statusun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace zephlo::test {

// The working directory is saved before anything else so the destructor can restore it, whatever
// the front end or the test changed. The config folder is made relative to the temporary root, so
// it sits beside the program folder rather than inside it.
FrontEndEnvironment::FrontEndEnvironment(const QString& folder) : folder_(folder), oldCwd_(QDir::currentPath()) {
    QDir root(root_.path());
    root.mkpath(folder + QStringLiteral("/EIN"));
    root.mkpath(folder + QStringLiteral("/AUS"));
    root.mkpath(QStringLiteral("config"));
    // statistics: an installation holds the delivered "vdi_frei.par", which the
    // statistics dialog reads when it is created at start.
    QFile::copy(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/vdi_frei.par"), prgDir() + QStringLiteral("/EIN/vdi_frei.par"));
    // This must run before startMainWindow, so the front end reads and writes its settings inside
    // the temporary tree.
    SetSettingsFolder(settingsDir());
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before ownership moves into SetDialogs. It stays usable while the
    // scripted dialogs remain installed, which lasts until the destructor.
    dialogs_ = scripted.get();
    // SetDialogs hands back the previously installed dialogs, which are kept so the destructor can
    // reinstall them.
    oldDialogs_ = SetDialogs(std::move(scripted));
}

FrontEndEnvironment::~FrontEndEnvironment() {
    QDir::setCurrent(oldCwd_);
    SetDialogs(std::move(oldDialogs_));
    SetSettingsFolder(QString());
}

QString FrontEndEnvironment::path(const QString& relative) const {
    // For example, "EIN/stroem.ini" becomes prgDir() + "/EIN/stroem.ini", while an absolute path
    // passes through unchanged.
    return QDir::isAbsolutePath(relative) ? relative : prgDir() + QLatin1Char('/') + relative;
}

void FrontEndEnvironment::writeFile(const QString& relative, const std::string& bytes) const {
    write_file_atomic(ToPath(path(relative)), bytes);
}

std::string FrontEndEnvironment::readFile(const QString& relative) const { return read_file(ToPath(path(relative))); }

bool FrontEndEnvironment::exists(const QString& relative) const { return file_exists(ToPath(path(relative))); }

void FrontEndEnvironment::installModel() const {
    const QString model = QStringLiteral(ZEPHLO_BINARY_DIR "/model/zephlo32");
    // QFile::link makes a symbolic link. A failure is recorded but does not stop the copying of
    // the data files.
    if (!QFile::link(model, prgDir() + QStringLiteral("/zephlo32")))
        ADD_FAILURE() << "cannot link " << model.toStdString();
    const QDir data(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN"));
    // Only plain files are copied. QFile::copy does not overwrite, so the vdi_frei.par copied by
    // the constructor is kept.
    for (const QString& name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), prgDir() + QStringLiteral("/EIN/") + name);
}

// Every line that starts with label and is at least 69 characters long is cut to 69 characters and
// gets value appended, so value begins at column 70. Example: an 80-character "abbr" line becomes
// its first 69 characters plus "60". Shorter lines and lines that do not match are kept as they
// are. Each output line ends in '\n', and empty input yields an empty string.
std::string WithValue(const std::string& controlFile, const std::string& label, const std::string& value) {
    std::string out;
    size_t start = 0;
    while (start < controlFile.size()) {
        size_t end = controlFile.find('\n', start);
        if (end == std::string::npos) end = controlFile.size();
        std::string line = controlFile.substr(start, end - start);
        if (line.compare(0, label.size(), label) == 0 && line.size() >= 69) line = line.substr(0, 69) + value;
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

void GuiTest::TearDown() { closeMainWindow(); }

TZEPHLOMain* GuiTest::startMainWindow(const QString& programFile) {
    main_ = StartFrontEnd(programFile.isEmpty() ? env.programFile() : programFile);
    main_->resize(1000, 700);
    main_->show();
    processEvents();
    return main_;
}

// Does nothing when no window is open, so TearDown is harmless after a test has already closed it.
// The window is closed first so its close handlers run, then deleted; the final event round
// processes whatever the shutdown posted.
void GuiTest::closeMainWindow() {
    if (!main_) return;
    main_->close();
    delete main_;
    main_ = nullptr;
    processEvents();
}

namespace {
// The comparison is exact and includes any '&' mnemonic. The first matching menu wins.
QMenu* find_menu(QMenuBar* bar, const QString& caption) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->text() == caption) return a->menu();
    return nullptr;
}
}  // namespace

// Each miss records a non-fatal failure and returns nullptr, so the test keeps running. Separators
// are never matched.
QAction* GuiTest::action(const QString& menu, const QString& item) const {
    if (!main_) {
        ADD_FAILURE() << "main window not started";
        return nullptr;
    }
    QMenu* m = find_menu(main_->menuBar(), menu);
    if (!m) {
        ADD_FAILURE() << "no menu " << menu.toStdString();
        return nullptr;
    }
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->text() == item) return a;
    ADD_FAILURE() << "no item " << item.toStdString() << " in " << menu.toStdString();
    return nullptr;
}

QStringList GuiTest::itemCaptions(const QString& menu) const {
    QStringList captions;
    // Unlike action, this returns an empty list without recording a failure when there is no
    // window or no such menu.
    QMenu* m = main_ ? find_menu(main_->menuBar(), menu) : nullptr;
    if (!m) return captions;
    for (QAction* a : m->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

bool GuiTest::trigger(const QString& menu, const QString& item) {
    QAction* a = action(menu, item);
    // A missing item has already been reported by action. A disabled item returns false without
    // any failure.
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    processEvents();
    return true;
}

QStringList GuiTest::sessionLog() const { return SessionLogLines(); }

void GuiTest::processEvents(int rounds) {
    for (int k = 0; k < rounds; ++k) QApplication::processEvents();
}

// The timer has no parent and deletes itself. Every 10 ms tick adds a nominal 10 to the elapsed
// count, so with the default of 5000 the failure comes on the 501st tick without a modal widget,
// when the count reaches 5010.
void GuiTest::whenModal(std::function<void(QWidget*)> handler, int timeoutMs) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler, elapsed, timeoutMs] {
        // The timer is stopped before handler runs. This way the handler fires only once, even if
        // it starts a nested event loop.
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            handler(w);
            return;
        }
        *elapsed += 10;
        if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start(10);
}

}  // namespace zephlo::test
