/*
 * Implements the desktop services that platform.h declares, on top of the file layer and the
 * dialogs: Latin-1 checks of names, the settings folder, the memory status from /proc/meminfo,
 * running tools in the console, German date texts and error reports. Three function-local statics
 * hold shared state: the override of the settings folder, the record of the last console run and
 * the console's owner. scexe fills the run record that LastExitStatus, LastRunClosedByUser and
 * LastErrorOrOutputLine read, so those always answer for the most recent scexe call.
 * ReportException is the catch end of Guarded.
 */
#include "shell/platform.h"

#include "common/errors.h"
#include "common/program_file.h"
#include "common/text.h"
#include "shell/dialogs.h"
#include "shell/konsole.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zephlo {

// Only the success of the conversion counts; the converted text is thrown away.
bool PasstInDatei(const QString& name) {
    std::string text;
    return file_text_from_path(ToPath(name), text);
}

std::string DateiText(const QString& name) {
    std::string text;
    if (!file_text_from_path(ToPath(name), text))
        throw FileError("Der Name \"" + ToPath(name) +
                        "\" enthält Zeichen außerhalb von Latin-1 und kann nicht in eine Datei geschrieben werden");
    return text;
}

bool Latin1Pruefen(const QString& text, const QString& what) {
    if (fits_latin1(text.toStdString())) return true;
    dialogs().message(MsgType::Error,
                      what + QStringLiteral(" '") + text +
                          QStringLiteral("' enthält Zeichen, die sich in den Dateien nicht speichern lassen (nur "
                                         "Zeichen des Latin-1-Zeichensatzes) !"),
                      OkOnly);
    return false;
}

std::string ToolZeile(const QString& item) {
    const bool umbruch = item.contains(QLatin1Char('\n')) || item.contains(QLatin1Char('\r'));
    // Line breaks and trailing blanks are refused before the Latin-1 test, so a name failing both
    // gets this message; "a.dat " is refused, while " a.dat" passes.
    if (umbruch || item.endsWith(QLatin1Char(' ')) || item.endsWith(QLatin1Char('\t')))
        throw FileError("Der Name \"" + ToPath(item) +
                        "\" endet mit einem Leerzeichen oder enthält einen Zeilenumbruch und kann den "
                        "Hilfsprogrammen nicht übergeben werden");
    return DateiText(item) + "\n";
}

namespace {
// This function-local static is built on first use; an empty folder means no override.
QString& settings_override() {
    static QString folder;
    return folder;
}
}  // namespace

QString SettingsFolder() {
    if (!settings_override().isEmpty()) return settings_override();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void SetSettingsFolder(const QString& folder) { settings_override() = folder; }

QString EinstellungsDatei() { return SettingsFolder() + QStringLiteral("/Zephlo.ini"); }

std::optional<uint64_t> FreeMemoryKBytes(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string line;
    bool found = false;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        // Both keys add into one total, and a key that appears twice is counted twice.
        for (const char* key : {"MemAvailable:", "SwapFree:"}) {
            const std::string k(key);
            if (line.compare(0, k.size(), k) != 0) continue;
            size_t p = k.size();
            while (p < line.size() && line[p] == ' ') ++p;
            uint64_t value = 0;
            auto [ptr, ec] = std::from_chars(line.data() + p, line.data() + line.size(), value);
            if (ec == std::errc()) {
                total += value;  // /proc/meminfo counts in kB
                found = true;
            }
        }
    }
    if (!found) return std::nullopt;
    return total;
}

uint64_t FreeMemoryKBytes() {
    std::ifstream in("/proc/meminfo");
    // A file that cannot be read and a file with neither key both give 0.
    if (!in) return 0;
    std::stringstream text;
    text << in.rdbuf();
    return FreeMemoryKBytes(text.str()).value_or(0);
}

QString FreeMemoryText(uint64_t kbytes) {
    return QStringLiteral("Freier Speicher : ") + QString::number(kbytes) + QStringLiteral("kByte    ");
}

QString ResolveProgram(const QString& program, const QString& folder) {
    return FromPath(find_program(ToPath(program), ToPath(folder)));
}

namespace {
KonsolenLauf& letzter_lauf() {
    static KonsolenLauf lauf;
    return lauf;
}
// The QPointer turns null when its owner is destroyed, so RunInConsole then gets a null owner.
QPointer<QWidget>& konsolen_besitzer() {
    static QPointer<QWidget> besitzer;
    return besitzer;
}
}  // namespace

void SetConsoleOwner(QWidget* owner) { konsolen_besitzer() = owner; }

int LastExitStatus() { return letzter_lauf().exitStatus; }
bool LastRunClosedByUser() { return letzter_lauf().geschlossen; }
QString LastErrorOrOutputLine() { return letzter_lauf().fehlerOderLetzteZeile; }

bool scexe(const QString& program, const QString& folder) {
    const QString path = ResolveProgram(program, folder);
    // The record is reset before the start so the Last* queries never describe an earlier run; an
    // unresolved program leaves the default-made record.
    letzter_lauf() = KonsolenLauf();
    if (!path.isEmpty()) letzter_lauf() = RunInConsole(QFileInfo(path).absoluteFilePath(), folder, konsolen_besitzer().data());
    const bool started = letzter_lauf().gestartet;
    // The failure box is shown for an unresolved program as well as for a failed start.
    if (!started) dialogs().message(MsgType::Plain, QStringLiteral("scexe: Fehler bei CreateProcess!"), OkOnly);
    return started;
}

namespace {
// The locale is fixed, so these texts do not follow the system's locale.
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}
}  // namespace

QString DatumText(const QDate& date) { return german().toString(date, QStringLiteral("dd.MM.yyyy")); }
QString ZeitText(const QTime& time) { return german().toString(time, QStringLiteral("HH:mm:ss")); }

QString NowText() {
    const QDateTime now = QDateTime::currentDateTime();
    return DatumText(now.date()) + QLatin1Char(' ') + ZeitText(now.time());
}

QString Meldung(const std::exception& error) { return QString::fromUtf8(german_message(error)); }

bool ReportException(const char* where, std::exception_ptr error) {
    QString text;
    try {
        // Rethrowing is the way to reach the exception's type behind an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = Meldung(e);
    } catch (...) {
        text = QStringLiteral("Unbekannter Fehler");
    }
    // The text is written to stderr first, so it is kept even when no box can be shown.
    std::fprintf(stderr, "WinZephlo: %s: %s\n", where, text.toLocal8Bit().constData());
    // An exception from the box itself is swallowed, because this is the last handler behind
    // Guarded; the result is always false.
    try {
        dialogs().error(text);
    } catch (...) {
    }
    return false;
}

}  // namespace zephlo
