/*
 * Builds the editor's georeference dialog and building dialog, and finds the configuration window
 * they act on. The georeference dialog is not modal. ShowPosition fills in the mouse position, and
 * each OK stores the shown pixel position and the typed map coordinates in Puffer. The OK press
 * that brings Punkt to 3 hands the first two points to ApplyCapturedPoints. done ends the capture
 * on the active and the starting window and releases the global pointer. The building dialog shows
 * the selected building's height and identifier, and on accept keeps the height it read in Hoehe.
 */
#include "editor/konf_geo_dialogs.h"

#include "editor/konf_dialogs.h"
#include "editor/konf_georef.h"
#include "editor/konf_kataster.h"
#include "editor/konfdlg.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/zroutines.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace zephlo {

namespace {

// Held as QPointer, so it reads null once the dialog object is destroyed; done also clears it.
QPointer<TPassDLG> gPass;
QPointer<TDigiHoeheDLG> gDigi;

// Lets a session create the building dialog under the name DigiHoeheDLG looks up; the factory also
// stores the instance in gDigi.
const SessionFormRegistration regDigi(5, "TDigiHoeheDLG",
                                      [](TZEPHLOMain& m) { return gDigi = new TDigiHoeheDLG(&m); });

// Formats v to the given width and decimals and strips the padding blanks, so labels and edits
// show no leading spaces.
QString Trimmed(int width, int decimals, Real v) { return TrimBlanks(QRealToText(width, decimals, v)); }

// A text that is no number counts as 0.
Real Number(const QString& text) {
    long double v = 0;
    return TextToReal(text, v) ? v : 0;
}

}  // namespace

// The main window's active child comes first. When that is no TKonfDLG, the MDI area's current
// subwindow is cast instead, which still names the configuration window while a dialog outside the
// area has the focus.
TKonfDLG* AktivesKonfFenster() {
    if (!ZEPHLOMain) return nullptr;
    if (auto* w = ZEPHLOMain->ActiveChildAs<TKonfDLG>()) return w;
    QMdiSubWindow* sub = ZEPHLOMain->MdiArea()->currentSubWindow();
    return sub ? qobject_cast<TKonfDLG*>(sub->widget()) : nullptr;
}

// ---- georeference ----

TPassDLG* PassDLG() { return gPass; }

// The starter is held by QPointer, so a configuration window closed during the capture reads as
// null in done.
TPassDLG::TPassDLG(TKonfDLG* starter) : QDialog(ZEPHLOMain), starter_(starter) {
    setObjectName(QStringLiteral("PassDLG"));
    setWindowTitle(QStringLiteral("Georeferenzieren"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("1. Paßpunkt"), this);
    auto* inner = new QHBoxLayout(GroupBox1);
    auto* koord = new QGroupBox(QStringLiteral("Koordinaten"), GroupBox1);
    auto* kf = new QFormLayout(koord);
    Edit1 = new QLineEdit(QStringLiteral("0"), koord);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(QStringLiteral("0"), koord);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Wide enough for map coordinates of seven digits and three decimals.
    const int breite = Edit1->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.000")) + 16;
    for (QLineEdit* e : {Edit1, Edit2}) e->setMinimumWidth(breite);
    kf->addRow(QStringLiteral("X"), Edit1);
    kf->addRow(QStringLiteral("Y"), Edit2);
    auto* pixel = new QGroupBox(QStringLiteral("Pixel"), GroupBox1);
    auto* pf = new QVBoxLayout(pixel);
    xPixel = new QLabel(QStringLiteral("xPixel"), pixel);
    xPixel->setObjectName(QStringLiteral("xPixel"));
    yPixel = new QLabel(QStringLiteral("yPixel"), pixel);
    yPixel->setObjectName(QStringLiteral("yPixel"));
    pf->addWidget(xPixel);
    pf->addWidget(yPixel);
    inner->addWidget(koord);
    inner->addWidget(pixel);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Abbruch"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded("OKButtonClick", [this] { OKButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // From here until done, PassDLG returns this dialog.
    gPass = this;
}

// Pixel labels get 4 decimals and the map edits 3. A side whose flag is set keeps its current
// text.
void TPassDLG::ShowPosition(Vec2 display, Vec2 map, bool pixelFest, bool koordFest) {
    if (!pixelFest) {
        xPixel->setText(Trimmed(10, 4, display.x));
        yPixel->setText(Trimmed(10, 4, display.y));
    }
    if (!koordFest) {
        Edit1->setText(Trimmed(10, 3, map.x));
        Edit2->setText(Trimmed(10, 3, map.y));
    }
}

// Its messages name the dialog as their parent: they open above it, while
// the dialog stays on top of the main window.
void TPassDLG::OKButtonClick() {
    // Without an active configuration window the press does nothing and the dialog stays open.
    TKonfDLG* w = AktivesKonfFenster();
    if (!w) return;
    // Map coordinates are held to the bound of every other map coordinate of
    // the editor; the point is not taken and the edit keeps the focus.
    long double x = 0, y = 0;
    if (!KoordinatenText(Edit1->text(), x) || !KoordinatenText(Edit2->text(), y)) {
        dialogs().message(MsgType::Error, QStringLiteral("Unzulässiger Wert für Koordinaten !"), OkOnly, this);
        (KoordinatenText(Edit1->text(), x) ? Edit2 : Edit1)->setFocus();
        return;
    }
    // Punkt is clamped to 1..3, so the index stays within 0..2; point 1 goes to Puffer[0].
    TPasspunkt& p = Puffer[static_cast<size_t>(std::clamp(Punkt, 1, 3) - 1)];
    // The labels are read back as numbers; a label still showing its initial text "xPixel" gives
    // 0.
    p.xPixel = Number(xPixel->text());
    p.yPixel = Number(yPixel->text());
    p.xKoordinate = x;
    p.yKoordinate = y;
    ++Punkt;
    // Both fixed flags are cleared so that ShowPosition updates pixel and coordinates again for
    // the next point.
    w->PixelFest = w->KoordFest = false;
    GroupBox1->setTitle(QString::number(Punkt) + QStringLiteral(". Paßpunkt"));
    // After the first point Punkt is 2 and the dialog waits. After the second it is 3, and the fit
    // is tried with Puffer[0] and Puffer[1]; ApplyCapturedPoints builds the third point itself.
    if (Punkt < 3) return;
    const PassungsErgebnis r = ApplyCapturedPoints(w->K, Puffer[0], Puffer[1]);
    if (r.status == PassungsStatus::Angewendet) {
        w->FitZoom();
        w->Geaendert = true;
    } else {
        dialogs().message(MsgType::Error, PassungsFehlerText(r), OkOnly, this);
    }
    // The dialog closes whether the fit was applied or refused; a refused fit leaves the control
    // points as they were.
    done(QDialog::Accepted);
}

// closed_ lets the cleanup run once even when done is reached again. Modus is reset only where it
// is still 1.
void TPassDLG::done(int r) {
    QDialog::done(r);
    if (closed_) return;
    closed_ = true;
    // The capture ends on the active window and on the one that started it.
    for (TKonfDLG* w : {AktivesKonfFenster(), starter_.data()}) {
        if (!w) continue;
        if (w->Modus == 1) w->Modus = 0;
        w->PixelFest = w->KoordFest = false;
    }
    if (gPass == this) gPass = nullptr;
    deleteLater();
}

// ---- building dialog ----

TDigiHoeheDLG* DigiHoeheDLG() {
    // The session instance is looked up first, and a new dialog under the main window is created
    // only when none exists.
    if (!gDigi) gDigi = qobject_cast<TDigiHoeheDLG*>(SessionForm("TDigiHoeheDLG"));
    if (!gDigi) gDigi = new TDigiHoeheDLG(ZEPHLOMain);
    return gDigi;
}

TDigiHoeheDLG::TDigiHoeheDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DigiHoeheDLG"));
    setWindowTitle(QStringLiteral("Digitalisierung"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Gebäudedaten"), this);
    auto* form = new QFormLayout(box);
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(box);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Höhe [m]"), Edit1);
    form->addRow(QStringLiteral("Kennung"), Edit2);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Without a window, or when AktGebaeude is no valid index, the edits keep their previous text.
void TDigiHoeheDLG::Activate(const TKonfDLG* w) {
    if (!w || !BuildingSelected(w->K)) return;
    const TGebaeude& g = w->K.Gebaeude[static_cast<size_t>(w->K.AktGebaeude)];
    Edit1->setText(Trimmed(7, 1, g.Hoehe));
    Edit2->setText(L1(g.Kennung));
}

void TDigiHoeheDLG::accept() {
    // The identifier is written into the cadastre.
    if (!Latin1Pruefen(Edit2->text(), QStringLiteral("Die Kennung"))) {
        // A failed check keeps the dialog open with the focus in the identifier edit.
        Edit2->setFocus();
        return;
    }
    long double v = 0;
    // A height that does not read as a number becomes 10 m, the same as Hoehe's initial value, and
    // the dialog is still accepted.
    Hoehe = TextToReal(Edit1->text(), v) ? v : 10.0L;
    QDialog::accept();
}

}  // namespace zephlo
