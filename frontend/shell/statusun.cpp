#include "shell/statusun.h"

#include "common/paths.h"
#include "shell/platform.h"

#include <QCloseEvent>
#include <QFont>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zephlo {

TStatusDLG* StatusDLG = nullptr;

namespace {
QStringList& pending() {
    static QStringList lines;
    return lines;
}
}  // namespace

TStatusDLG::TStatusDLG(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusDLG"));
    setWindowTitle(QStringLiteral("Statusinformation"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSize(9);
    Memo1->setFont(fixed);
    // The last line stays in view, also when the window changes its size,
    // unless the user has scrolled away from the end (arrows, page, drag,
    // wheel and keys all act through the scroll bar's actions).
    QScrollBar* bar = Memo1->verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar] { amEnde_ = bar->sliderPosition() >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        if (amEnde_) bar->setValue(bar->maximum());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    StatusDLG = this;
    for (const QString& line : pending()) AddLine(line);
    pending().clear();
}

TStatusDLG::~TStatusDLG() {
    if (StatusDLG == this) StatusDLG = nullptr;
}

void TStatusDLG::AddLine(const QString& line) { Memo1->appendPlainText(line); }

QStringList TStatusDLG::Lines() const {
    if (Memo1->document()->isEmpty()) return {};
    return Memo1->toPlainText().split(QLatin1Char('\n'));
}

void TStatusDLG::SaveToFile(const QString& path) const {
    std::string text;
    for (const QString& line : Lines()) text += ToL1(line) + "\n";
    write_file_atomic(resolve_path(ToPath(path)), text);
}

// Closing an MDI child of this kind minimises it; the window lives on.
void TStatusDLG::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (parentWidget()) parentWidget()->showMinimized();
}

void SessionLog(const QString& line) {
    if (StatusDLG)
        StatusDLG->AddLine(line);
    else
        pending() << line;
}

QStringList SessionLogLines() { return StatusDLG ? StatusDLG->Lines() : pending(); }

}  // namespace zephlo
