#pragma once
// The console window of a started program: a small window at (200, 30) that
// shows the program's standard output and error as they come, in a
// monospace font, scrolling, titled with the program's name. Closing it
// while the program runs ends the program.
//
// RunInConsole starts a program, shows its console and waits for its end in
// a local event loop: the front end's windows keep painting and their timers
// run, but no user input reaches them (mouse, keyboard, wheel, touch, context
// menus and closing by the window manager are dropped) until the program has
// ended. The console itself stays usable: it scrolls and can be closed.
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWidget>

namespace zephlo {

// While it lives, the user's input (mouse, keyboard, wheel, touch, context
// menus, closing by the window manager) reaches only the given window (and
// nothing when it is null); painting, timers and other events go on.
class EingabeNurFuer : public QObject {
public:
    explicit EingabeNurFuer(QWidget* fenster);
    ~EingabeNurFuer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool IstEingabe(const QEvent* event);
    bool ImFenster(QObject* watched) const;
    QPointer<QWidget> fenster_;
};

class TKonsole : public QWidget {
    Q_OBJECT
public:
    explicit TKonsole(QWidget* parent = nullptr);

    // Empties the console and names it after the program.
    void Beginne(const QString& programName);
    // Appends output bytes; complete lines are shown at once, a line without
    // its end when Abschliessen is called. Bytes that are valid UTF-8 are
    // shown as such, others as Latin-1.
    void Ausgabe(const QByteArray& bytes);
    void Abschliessen();
    QString Text() const { return text_->toPlainText(); }
    QPlainTextEdit* TextFeld() const { return text_; }

    static constexpr int kLeft = 200;
    static constexpr int kTop = 30;

signals:
    // The user closed the console window.
    void geschlossen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void zeile(const QByteArray& line);
    QPlainTextEdit* text_;
    QByteArray rest_;
};

// The console of the session (made on first use; null before).
TKonsole* Konsole();

// Starts the program (absolute path) with no arguments in the folder, shows
// its output in the console and waits as described above. Returns false when
// it could not be started; exitStatus receives the exit code after a normal
// end and -1 after a crash, a kill or a failed start. The console closes
// itself after an exit status 0 and stays open with the output otherwise.
bool RunInConsole(const QString& program, const QString& folder, int& exitStatus);

}  // namespace zephlo
