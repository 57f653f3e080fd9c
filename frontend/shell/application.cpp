#include "shell/application.h"

#include "shell/on_top.h"
#include "shell/platform.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <cstdio>

namespace zephlo {

namespace {
// Qt's own dialogs write dates and file type names with the system locale
// (the file dialog's "Änderungsdatum" and "Typ" columns), which Qt takes from
// the environment when it first needs it: ask for German date, time and
// message texts before the application exists. Numbers keep their locale.
int& WithGermanTexts(int& argc) {
    qputenv("LC_TIME", "de_DE.UTF-8");
    qputenv("LC_MESSAGES", "de_DE.UTF-8");
    return argc;
}
}  // namespace

ZephloApplication::ZephloApplication(int& argc, char** argv) : QApplication(WithGermanTexts(argc), argv) {
    setApplicationName(QStringLiteral("WinZephlo"));
    // No display name: on X11 Qt appends it to every window title, and the
    // windows are to show their captions alone.
    // "Arial" of the forms; "Fixedsys"/"System" map to DejaVu Sans Mono.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Fixedsys"), QStringLiteral("DejaVu Sans Mono"));
    QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("DejaVu Sans Mono"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(9);
    setFont(font);
    // Qt's own texts (file and colour dialogs, standard buttons) in German.
    translationsLoaded_ = qtTranslator_.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                                             QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (translationsLoaded_)
        installTranslator(&qtTranslator_);
    else
        std::fprintf(stderr, "WinZephlo: Qt's German translations (qtbase_de.qm) not found\n");
    // Dialogs opened while a window that stays on top is open stand above it.
    KeepDialogsAboveOnTopWindows(*this);
}

bool ZephloApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException("event", std::current_exception());
        return false;
    }
}

}  // namespace zephlo
