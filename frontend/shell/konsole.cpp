#include "shell/konsole.h"

#include "common/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zephlo {

namespace {

QPointer<TKonsole>& konsole_instance() {
    static QPointer<TKonsole> instance;
    return instance;
}

}  // namespace

EingabeNurFuer::EingabeNurFuer(QWidget* fenster) : fenster_(fenster) {
    qApp->installEventFilter(this);
    // Gone with its window: nothing could take the input any more.
    if (fenster) connect(fenster, &QObject::destroyed, this, &EingabeNurFuer::Freigeben);
}
EingabeNurFuer::~EingabeNurFuer() { Freigeben(); }

void EingabeNurFuer::Freigeben() {
    if (!aktiv_) return;
    aktiv_ = false;
    qApp->removeEventFilter(this);
}

bool EingabeNurFuer::eventFilter(QObject* watched, QEvent* event) {
    // Hidden (not iconified: that leaves it visible) the window takes no input
    // either; the other windows take theirs again.
    if (watched == fenster_.data() && event->type() == QEvent::Hide && !fenster_->isVisible()) {
        Freigeben();
        return false;
    }
    if (!IstEingabe(event) || ImFenster(watched)) return false;
    if (fenster_ && IstDruck(event) && fenster_->isVisible()) {
        // A box the window opened stays above it.
        QWidget* ziel = QApplication::activeModalWidget();
        if (!ziel || !ImFenster(ziel)) ziel = fenster_;
        ziel->raise();
        ziel->activateWindow();
    }
    event->accept();
    return true;
}

bool EingabeNurFuer::IstDruck(const QEvent* event) {
    const QEvent::Type t = event->type();
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::NonClientAreaMouseButtonPress ||
           t == QEvent::NonClientAreaMouseButtonDblClick || t == QEvent::TouchBegin || t == QEvent::TabletPress;
}

bool EingabeNurFuer::IstEingabe(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return event->spontaneous();  // the window manager's close button
    default:
        return false;
    }
}

// The window itself or a window it opened: a box or dialog whose parent (or
// its parent's parent ...) is the window takes its input as well, or the
// user could not answer a box the window shows.
bool EingabeNurFuer::ImFenster(QObject* watched) const {
    if (!fenster_) return false;
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        for (QWidget* f = w->window(); f; f = f->parentWidget() ? f->parentWidget()->window() : nullptr)
            if (f == fenster_) return true;
        return false;
    }
    if (auto* win = qobject_cast<QWindow*>(watched)) {
        const QWindow* eigenes = fenster_->windowHandle();
        for (const QWindow* f = win; f; f = f->transientParent())
            if (f == eigenes) return true;
    }
    return false;
}

// A dialog window: X11 marks only dialogs, tool windows and the like as
// transient for their parent (WM_TRANSIENT_FOR), and a window manager keeps
// such a window above it.
TKonsole::TKonsole(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("Konsole"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("KonsolenText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // a long path too
    text_->setMaximumBlockCount(5000);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    text_->setFont(mono);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    // 80 columns by 25 lines, as a console.
    const QFontMetrics fm(mono);
    const int frame = 2 * text_->frameWidth() + 2 * static_cast<int>(text_->document()->documentMargin());
    resize(80 * fm.horizontalAdvance(QLatin1Char('M')) + frame + 20, 25 * fm.lineSpacing() + frame + 20);
    move(kLeft, kTop);
}

void TKonsole::Beginne(const QString& programName) {
    text_->clear();
    rest_.clear();
    letzteZeile_.clear();
    fehlerZeile_.clear();
    setWindowTitle(programName);
}

void TKonsole::zeigen(const QList<QByteArray>& lines) {
    if (lines.isEmpty()) return;
    QString block;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const std::string utf8 = list_bytes_to_utf8(std::string_view(line.constData(), static_cast<size_t>(line.size())));
        const QString text = QString::fromStdString(utf8);
        if (i > 0) block += QLatin1Char('\n');
        block += text;
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) letzteZeile_ = trimmed;
        if (trimmed.contains(QLatin1String(": Fehler: "))) fehlerZeile_ = trimmed;
    }
    text_->appendPlainText(block);  // one layout and one paint for the whole batch
}

void TKonsole::Ausgabe(const QByteArray& bytes) {
    rest_ += bytes;
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < rest_.size(); ++i) {
        const char c = rest_[i];
        if (c != '\n' && c != '\r') continue;
        // CR LF, LF and a lone CR end a line; a CR at the end of the bytes
        // waits for the next bytes to see whether an LF follows.
        if (c == '\r' && i + 1 == rest_.size()) break;
        lines.append(rest_.mid(start, i - start));
        if (c == '\r' && rest_[i + 1] == '\n') ++i;
        start = i + 1;
    }
    rest_.remove(0, start);
    zeigen(lines);
}

void TKonsole::Abschliessen() {
    if (rest_.endsWith('\r')) rest_.chop(1);
    if (!rest_.isEmpty()) zeigen({rest_});
    rest_.clear();
}

void TKonsole::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit geschlossen();
}

void TKonsole::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!laeuft_) close();
        return;
    }
    QWidget::keyPressEvent(event);
}

TKonsole* Konsole() { return konsole_instance().data(); }

namespace {

// The pipe that carries a program's standard output and error to the
// console. The front end reads it on a timer, not when data arrives: a
// program that flushes every line does not wake the front end for each one.
class AusgabeRohr {
public:
    AusgabeRohr() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        lesen_ = fds[0];
        schreiben_ = fds[1];
        ::fcntl(lesen_, F_SETFL, ::fcntl(lesen_, F_GETFL) | O_NONBLOCK);
        ::fcntl(schreiben_, F_SETPIPE_SZ, 1 << 20);  // room for a busy program between two reads
    }
    ~AusgabeRohr() {
        SchliesseSchreibende();
        if (lesen_ >= 0) ::close(lesen_);
    }
    AusgabeRohr(const AusgabeRohr&) = delete;
    AusgabeRohr& operator=(const AusgabeRohr&) = delete;

    bool Offen() const { return lesen_ >= 0; }
    int Schreibende() const { return schreiben_; }
    // The program has its own copy; the front end's must go, so that the
    // pipe ends with the program.
    void SchliesseSchreibende() {
        if (schreiben_ >= 0) ::close(schreiben_);
        schreiben_ = -1;
    }
    // What has arrived so far (at most a few MB at a time).
    QByteArray Lies() {
        QByteArray out;
        char buffer[1 << 16];
        for (int k = 0; k < 64; ++k) {
            const ssize_t n = ::read(lesen_, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;  // nothing more now, or the end
        }
        return out;
    }

private:
    int lesen_ = -1;
    int schreiben_ = -1;
};

}  // namespace

KonsolenLauf RunInConsole(const QString& program, const QString& folder, QWidget* owner) {
    KonsolenLauf lauf;
    AusgabeRohr rohr;
    if (!rohr.Offen()) return lauf;
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const int schreibende = rohr.Schreibende();
    process.setChildProcessModifier([schreibende] {  // in the child, after the redirections above
        ::dup2(schreibende, STDOUT_FILENO);
        ::dup2(schreibende, STDERR_FILENO);
    });
    process.start();
    const bool gestartet = process.waitForStarted(-1);
    rohr.SchliesseSchreibende();
    if (!gestartet) return lauf;
    lauf.gestartet = true;

    QPointer<TKonsole>& konsole = konsole_instance();
    if (!konsole) {
        konsole = new TKonsole(owner);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, konsole.data(), &QObject::deleteLater);
    } else if (konsole->parentWidget() != owner) {
        konsole->setParent(owner, konsole->windowFlags());  // transient for the new owner
    }
    konsole->Beginne(QFileInfo(program).fileName());
    konsole->show();
    konsole->raise();

    QEventLoop loop;
    QTimer stapel;
    stapel.setInterval(TKonsole::kStapelMs);
    QObject::connect(&stapel, &QTimer::timeout, &loop, [&] {
        if (konsole) konsole->Ausgabe(rohr.Lies());
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const auto ende = QObject::connect(konsole.data(), &TKonsole::geschlossen, &loop, [&] {
        if (process.state() == QProcess::NotRunning) return;
        lauf.geschlossen = true;
        process.kill();
    });
    {
        EingabeNurFuer sperre(konsole.data());
        konsole->SetzeLaufend(true);
        stapel.start();
        if (process.state() != QProcess::NotRunning) loop.exec();
        stapel.stop();
    }
    QObject::disconnect(ende);
    if (konsole) {
        konsole->SetzeLaufend(false);
        konsole->Ausgabe(rohr.Lies());
        konsole->Abschliessen();
        lauf.fehlerOderLetzteZeile = konsole->FehlerOderLetzteZeile();
    }
    if (process.exitStatus() == QProcess::NormalExit) lauf.exitStatus = process.exitCode();
    if (lauf.exitStatus == 0 && konsole) konsole->hide();
    return lauf;
}

}  // namespace zephlo
