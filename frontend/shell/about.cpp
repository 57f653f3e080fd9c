/*
 * Builds the about box and the dialog asking for a configuration prefix, and registers both as
 * session forms built with the main window as parent. Each constructor stores its dialog in a
 * global pointer for the rest of the shell. In the prefix dialog an event filter sends a double
 * click on the edit to Edit1DblClick, which lets the user pick a file and writes its reduced name
 * into the edit.
 */
#include "shell/about.h"

#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/zroutines.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zephlo {

TAboutBox* AboutBox = nullptr;
TEFileDlg* EFileDlg = nullptr;

// No minimise or maximise button. The close hint is needed for that on X11:
// without any button hint Qt leaves the window manager's functions unset,
// and window managers then offer all of them.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Infos"));
    ProgramIcon = new QLabel(this);
    // The program icon is a standard computer icon of the current style, drawn at 32 by 32 pixels.
    ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    ProductName = new QLabel(QStringLiteral("WinZephlo"), this);
    QFont big = ProductName->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    ProductName->setFont(big);
    Version = new QLabel(this);
    Comments = new QLabel(this);
    Copyright = new QLabel(this);
    Comments->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // OK closes the box; there is no other result to return.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto* grid = new QGridLayout(this);
    // The icon spans the product name and version rows.
    grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Comments, 2, 1);
    grid->addWidget(Copyright, 3, 1);
    grid->addWidget(ok, 4, 0, 1, 2, Qt::AlignHCenter);
    // The dialog takes the layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    AboutBox = this;
}

TEFileDlg::TEFileDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EFileDlg"));
    setWindowTitle(QStringLiteral("EFileDlg"));
    auto* label = new QLabel(QStringLiteral("Konfigurationsdatei"), this);
    Edit1 = new QLineEdit(QStringLiteral("KONF"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addWidget(buttons);
    EFileDlg = this;
}

bool TEFileDlg::eventFilter(QObject* watched, QEvent* event) {
    // The event is consumed, so the line edit never sees the double click itself; Guarded runs the
    // handler under the name "EFileDlg".
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        Guarded("EFileDlg", [this] { Edit1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEFileDlg::Edit1DblClick() {
    // Changes the process's current directory, which stays changed afterwards; the file dialog
    // opens there because the request gives no initial directory.
    QDir::setCurrent(PrgDir + QStringLiteral("/EIN"));
    FileDialogRequest request;
    request.filter = QStringLiteral("Konfigurationsdatei (*.inp)|*.inp");
    // This name holds a '*', so the file dialog selects no file and only the filter applies.
    request.fileName = QStringLiteral("*.inp");
    const QString name = dialogs().openFile(request);
    // A cancelled dialog returns an empty name and leaves the edit unchanged.
    if (!name.isEmpty()) Edit1->setText(StripExt(FilePart(name)));
}

namespace {
SessionFormRegistration efile(1, "TEFileDlg", [](TZEPHLOMain& main) { return new TEFileDlg(&main); });
SessionFormRegistration about(2, "TAboutBox", [](TZEPHLOMain& main) { return new TAboutBox(&main); });
}  // namespace

}  // namespace zephlo
