#include "shell/konsole.h"

#include "common/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace zephlo {

namespace {

QPointer<TKonsole>& konsole_instance() {
    static QPointer<TKonsole> instance;
    return instance;
}

}  // namespace

EingabeNurFuer::EingabeNurFuer(QWidget* fenster) : fenster_(fenster) { qApp->installEventFilter(this); }
EingabeNurFuer::~EingabeNurFuer() { qApp->removeEventFilter(this); }

bool EingabeNurFuer::eventFilter(QObject* watched, QEvent* event) {
    if (!IstEingabe(event) || ImFenster(watched)) return false;
    if (fenster_ && IstDruck(event) && fenster_->isVisible()) {
        fenster_->raise();
        fenster_->activateWindow();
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

bool EingabeNurFuer::ImFenster(QObject* watched) const {
    if (!fenster_) return false;
    if (auto* w = qobject_cast<QWidget*>(watched)) return w->window() == fenster_;
    if (auto* win = qobject_cast<QWindow*>(watched)) return win == fenster_->windowHandle();
    return false;
}

TKonsole::TKonsole(QWidget* parent) : QWidget(parent, Qt::Window) {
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

TKonsole* Konsole() { return konsole_instance().data(); }

KonsolenLauf RunInConsole(const QString& program, const QString& folder, QWidget* owner) {
    KonsolenLauf lauf;
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(-1)) return lauf;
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
    // Output is read as it comes but shown at most every kStapelMs: a line
    // after a quiet spell at once, the lines of a busy program together.
    QElapsedTimer seitAnzeige;
    seitAnzeige.start();
    QTimer stapel;
    stapel.setSingleShot(true);
    auto anzeigen = [&] {
        if (konsole) konsole->Ausgabe(process.readAllStandardOutput());
        seitAnzeige.restart();
    };
    QObject::connect(&stapel, &QTimer::timeout, &loop, anzeigen);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (stapel.isActive()) return;
        const qint64 warten = TKonsole::kStapelMs - seitAnzeige.elapsed();
        if (warten <= 0)
            anzeigen();
        else
            stapel.start(static_cast<int>(warten));
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const auto ende = QObject::connect(konsole.data(), &TKonsole::geschlossen, &loop, [&] {
        if (process.state() == QProcess::NotRunning) return;
        lauf.geschlossen = true;
        process.kill();
    });
    {
        EingabeNurFuer sperre(konsole.data());
        if (process.state() != QProcess::NotRunning) loop.exec();
    }
    QObject::disconnect(ende);
    stapel.stop();
    if (konsole) {
        konsole->Ausgabe(process.readAllStandardOutput());
        konsole->Abschliessen();
        lauf.letzteZeile = konsole->LetzteZeile();
    }
    if (process.exitStatus() == QProcess::NormalExit) lauf.exitStatus = process.exitCode();
    if (lauf.exitStatus == 0 && konsole) konsole->hide();
    return lauf;
}

}  // namespace zephlo
