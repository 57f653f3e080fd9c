#pragma once
// The console window of a started program: a small window at (200, 30) that
// shows the program's standard output and error as they come, in a
// monospace font, scrolling, with long lines wrapped at its width, titled
// with the program's name. Closing it while the program runs ends the
// program; Escape closes it only once the program has ended, so that a
// stray Escape, meant for a menu or a box of the main window, never ends a
// long run.
//
// RunInConsole starts a program, shows its console and waits for its end in
// a local event loop: the front end's windows keep painting and their timers
// run, but no user input reaches them (mouse, keyboard, wheel, touch, context
// menus and closing by the window manager are dropped) until the program has
// ended. The console itself stays usable: it scrolls and can be closed. It
// is a transient window of the main window, so a window manager keeps it
// above it; a click on another window of the front end while the program
// runs raises and activates the console, which keeps it in sight without a
// window manager as well.
//
// The output is read and shown in batches, at most every kStapelMs: a
// program that writes a line per time step then costs the front end a few
// paints a second instead of one per line.
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWidget>

namespace zephlo {

// While it lives, the user's input (mouse, keyboard, wheel, touch, context
// menus, closing by the window manager) reaches only the given window and
// the windows it opens (boxes and dialogs whose parent it is), nothing when
// it is null; painting, timers and other events go on. A mouse press on
// another window raises and activates the given one, or the box it shows.
// Once the window is hidden or destroyed the input reaches every window
// again: the filter never outlasts the window it lets input through to.
class EingabeNurFuer : public QObject {
public:
    explicit EingabeNurFuer(QWidget* fenster);
    ~EingabeNurFuer() override;
    // Whether the filter still holds back the input.
    bool Aktiv() const { return aktiv_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IstEingabe(const QEvent* event);
    static bool IstDruck(const QEvent* event);
    bool ImFenster(QObject* watched) const;
    void Freigeben();
    QPointer<QWidget> fenster_;
    bool aktiv_ = true;
};

class TKonsole : public QWidget {
    Q_OBJECT
public:
    explicit TKonsole(QWidget* parent = nullptr);

    // Empties the console and names it after the program.
    void Beginne(const QString& programName);
    // Appends output bytes; the complete lines among them are shown at once,
    // in one step, a line without its end when Abschliessen is called. Bytes
    // that are valid UTF-8 are shown as such, others as Latin-1.
    void Ausgabe(const QByteArray& bytes);
    void Abschliessen();
    QString Text() const { return text_->toPlainText(); }
    QPlainTextEdit* TextFeld() const { return text_; }
    // The reason of a run as the session log keeps it: the last error line
    // shown (one holding ": Fehler: "), else the last line that holds more
    // than blanks; without leading and trailing blanks (empty when none).
    QString FehlerOderLetzteZeile() const { return fehlerZeile_.isEmpty() ? letzteZeile_ : fehlerZeile_; }
    // Whether the program shown runs (RunInConsole sets it while it waits).
    void SetzeLaufend(bool laeuft) { laeuft_ = laeuft; }

    static constexpr int kLeft = 200;
    static constexpr int kTop = 30;
    static constexpr int kStapelMs = 100;

signals:
    // The user closed the console window.
    void geschlossen();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the console of a program that has ended (without a
    // window manager the window has no close box); while the program runs
    // it does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void zeigen(const QList<QByteArray>& lines);
    QPlainTextEdit* text_;
    QByteArray rest_;
    QString letzteZeile_;
    QString fehlerZeile_;
    bool laeuft_ = false;
};

// The console of the session (made on first use; null before).
TKonsole* Konsole();

// How a program started in the console ended.
struct KonsolenLauf {
    bool gestartet = false;
    // The exit code after a normal end; -1 after a crash, a kill or a failed start.
    int exitStatus = -1;
    // The user closed the console while the program ran, which ended it.
    bool geschlossen = false;
    // The program's last error line (one holding ": Fehler: ") when it wrote
    // one, else its last output line that holds more than blanks; trimmed.
    QString fehlerOderLetzteZeile;
};

// Starts the program (absolute path) with no arguments in the folder, shows
// its output in the console and waits as described above. The console is a
// transient window of `owner` (of none when it is null). It closes itself
// after an exit status 0 and stays open with the output otherwise.
KonsolenLauf RunInConsole(const QString& program, const QString& folder, QWidget* owner);

}  // namespace zephlo
