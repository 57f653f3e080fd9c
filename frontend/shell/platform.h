#pragma once
// Services of the desktop that the front end needs without a window of its
// own: the settings folder, the memory status, starting programs, Latin-1
// text and the check of typed names against it, and the guard that keeps an
// error in one command from ending the program. Nothing here reaches up into
// the main window; it hands in what it owns (the console's owner).
#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class QWidget;

namespace zephlo {

// Latin-1 bytes of the system's files to and from QString.
inline QString L1(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }
inline std::string ToL1(const QString& text) { return text.toLatin1().toStdString(); }
// File names: QString to and from the UTF-8 paths of the file system.
inline std::string ToPath(const QString& path) { return path.toStdString(); }
inline QString FromPath(const std::string& path) { return QString::fromStdString(path); }
// Names and paths written into a file of the system: the Latin-1 text of the
// name. PasstInDatei is false, and DateiText throws FileError naming it, when
// Latin-1 cannot hold the name.
bool PasstInDatei(const QString& name);
std::string DateiText(const QString& name);
// A text the user typed or chose that goes into the system's files (a name,
// a substance, an identifier) must be Latin-1 text: shows the error
// "<what> '<text>' enthält Zeichen ..." and returns false when it holds a
// character Latin-1 cannot carry. The editor and the statistics check so.
bool Latin1Pruefen(const QString& text, const QString& what);
// One item of a tool control file, with its line end: the tools take the
// whole line without trailing blanks, so a name with a line break or a
// trailing blank cannot be carried; it is refused (FileError) like a name
// Latin-1 cannot hold.
std::string ToolZeile(const QString& item);

// The folder of the front end's own settings file: the user's configuration
// folder unless a test has set another one.
QString SettingsFolder();
void SetSettingsFolder(const QString& folder);  // empty: back to the default
// The settings file "Zephlo.ini" in that folder.
QString EinstellungsDatei();

// Free memory in kByte as the status bar shows it: available memory plus free
// swap, from the text of /proc/meminfo (nullopt when neither is found).
std::optional<uint64_t> FreeMemoryKBytes(const std::string& meminfo);
uint64_t FreeMemoryKBytes();  // reads /proc/meminfo; 0 when it cannot be read
QString FreeMemoryText(uint64_t kbytes);  // "Freier Speicher : <n>kByte    "

// The executable that a program name stands for in a folder
// (common/program_file.h: "NAME.EXE" is the file "name", else the name as
// given, any case). Empty when neither exists.
QString ResolveProgram(const QString& program, const QString& folder);

// The window the console of a started program belongs to (its transient
// parent): the main window sets itself when it is made and clears it when it
// goes; none before (and in tests without a main window).
void SetConsoleOwner(QWidget* owner);

// Starts folder/program with no arguments and the folder as working folder,
// shows its output in the console window (a transient window of the console's
// owner) and waits without time limit until it has ended, keeping the
// windows painted but taking no user input (shell/konsole.h). True when it was started; a failed start shows
// "scexe: Fehler bei CreateProcess!" and returns false.
bool scexe(const QString& program, const QString& folder);
// Exit status of the program the last scexe call ran (0 after a normal end;
// -1 after a crash or when it did not start).
int LastExitStatus();
// True when the user closed the console of that program while it ran (which
// ended it).
bool LastRunClosedByUser();
// The reason of that run: its last error line (one holding ": Fehler: ")
// when it wrote one, else its last output line that holds more than blanks;
// trimmed, empty when it wrote nothing. A program that fails gives its reason
// in its error line, which a closing line may follow.
QString LastErrorOrOutputLine();

// Dates and times shown to the user and written into "Erzeugt am" lines, in
// the German locale's short date and long time format as the desktop of the
// system shows them ("14.12.2026", "09:05:03").
QString DatumText(const QDate& date);
QString ZeitText(const QTime& time);
// The current date and time so ("14.12.2026 09:05:03").
QString NowText();

// The text of an error for the user: the German message of the file layer
// when it has one, otherwise what() (UTF-8).
QString Meldung(const std::exception& error);

// Runs an event handler; an exception that leaves it is reported as an
// error box instead of ending the program. Returns false after an error.
bool ReportException(const char* where, std::exception_ptr error);
template <class F>
bool Guarded(const char* where, F&& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        return ReportException(where, std::current_exception());
    }
}

}  // namespace zephlo
