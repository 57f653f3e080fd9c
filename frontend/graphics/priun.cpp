#include "graphics/priun.h"

#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zephlo {

TPriDLG* PriDLG = nullptr;

namespace {
SessionFormRegistration registration(8, "TPriDLG", [](TZEPHLOMain& main) { return PriDLG = new TPriDLG(&main); });
}  // namespace

TPriDLG::TPriDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PriDLG"));
    setWindowTitle(QStringLiteral("Drucken"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Drucken im Gang ..."), this);
    BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(BitBtn2, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded("PriDLG", [this] { BitBtn2Click(); }); });
}

QWidget* TPriDLG::Hauptfenster() const { return parentWidget() ? parentWidget()->window() : nullptr; }

void TPriDLG::ZeigeFuerDruck() {
    QWidget* haupt = Hauptfenster();
    hauptMinimiert_ = haupt && haupt->isMinimized();
    // The state a window manager gave the window outlives its hiding: shown
    // as it is, a dialog minimised once would open minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    BitBtn2->setFocus(Qt::ActiveWindowFocusReason);
    repaint();
}

void TPriDLG::SchliesseNachDruck() {
    close();
    QWidget* haupt = Hauptfenster();
    if (haupt && !hauptMinimiert_ && haupt->isMinimized()) haupt->setWindowState(haupt->windowState() & ~Qt::WindowMinimized);
}

// QDialog::closeEvent calls reject() and ignores the close when the dialog
// is still visible afterwards.
void TPriDLG::reject() {
    if (!drucker_) {
        QDialog::reject();
        return;
    }
    Guarded("PriDLG", [this] { BitBtn2Click(); });
}

void TPriDLG::BitBtn2Click() {
    if (!drucker_ || drucker_->printerState() != QPrinter::Active) return;
    drucker_->abort();
    abgebrochen_ = true;
    dialogs().information(QStringLiteral("Drucken abgebrochen"), this);  // above the dialog, which stays on top
}

}  // namespace zephlo
