/*
 * Implements the modal colour-scale editor: a column of up to kLUTStufen colour panels, each with
 * a threshold edit, plus buttons and two spin boxes that edit the dialog's own scale, LUT.
 * ShowModal copies the caller's scale into both LUT and LUTSicherung, shows it through ZeigeSkala
 * and runs the dialog. The handlers change LUT in place and repaint the affected widgets. OK
 * accepts only readable, rising thresholds, while every way of cancelling goes through reject and
 * restores LUTSicherung. The spin boxes' valueChanged handlers also write into LUT, so any code
 * that sets a spin value changes the scale as a side effect.
 */
#include "graphics/lutun.h"

#include "common/paths.h"
#include "graphics/graph_painter.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QFontMetrics>
#include <algorithm>
#include <utility>

namespace zephlo {

// Session-wide pointer, set by the first constructed dialog and cleared by that dialog's
// destructor.
TLUTDialog* LUTDialog = nullptr;

namespace {
SessionFormRegistration registration(7, "TLUTDialog", [](TZEPHLOMain& main) { return new TLUTDialog(&main); });
}  // namespace

TLUTDialog::TLUTDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LUTDialog"));
    setModal(true);
    // Creating the rows from class kLUTStufen down to 1 makes Qt's default focus order follow the
    // top-to-bottom order that Anordnen lays out.
    for (int k = kLUTStufen; k >= 1; --k) {
        Panel[k] = new QPushButton(this);
        Panel[k]->setObjectName(QStringLiteral("Panel%1").arg(k));
        Panel[k]->setFlat(true);
        Panel[k]->setAutoFillBackground(true);
        // k is captured by value, so each panel opens the colour dialog for its own class.
        connect(Panel[k], &QPushButton::clicked, this, [this, k] { Guarded("LUTDialog", [&] { PanelClick(k); }); });
        Zeichen[k] = new QLabel(k == 1 ? QStringLiteral("<") : QStringLiteral(">="), this);
        Zeichen[k]->setObjectName(QStringLiteral("Zeichen%1").arg(k));
        Edit[k] = new QLineEdit(this);
        Edit[k]->setObjectName(QStringLiteral("Edit%1").arg(k));
    }
    // Class 1 shows "<" beside its panel; the threshold below which it lies
    // is the edit of class 2. Its own edit stays hidden.
    Edit[1]->hide();

    LabelNachkomma = new QLabel(this);
    SpinNachkomma = new QSpinBox(this);
    SpinNachkomma->setObjectName(QStringLiteral("SpinNachkomma"));
    SpinNachkomma->setRange(0, 4);
    SpinNachkomma->setValue(1);
    LabelAnzahl = new QLabel(this);
    SpinAnzahl = new QSpinBox(this);
    SpinAnzahl->setObjectName(QStringLiteral("SpinAnzahl"));
    SpinAnzahl->setRange(kMinAnzahlStufen, kLUTStufen);
    SpinAnzahl->setValue(kLUTStufen);
    // The spin boxes' text fields are read-only, so values change only by steps inside the ranges
    // set above, each step emitting valueChanged.
    for (QSpinBox* s : {SpinNachkomma, SpinAnzahl})
        if (auto* e = s->findChild<QLineEdit*>()) e->setReadOnly(true);

    OKButton = new QPushButton(this);
    OKButton->setDefault(true);
    AbbruchButton = new QPushButton(this);
    LadenButton = new QPushButton(this);
    SichernButton = new QPushButton(this);
    AequidistantButton = new QPushButton(this);
    DefaultfarbeButton = new QPushButton(this);

    // Turns a member handler into a slot that runs inside Guarded, like the panel slots above; the
    // two spin-box slots below are not wrapped.
    auto guarded = [this](void (TLUTDialog::*handler)()) {
        return [this, handler] { Guarded("LUTDialog", [&] { (this->*handler)(); }); };
    };
    connect(OKButton, &QPushButton::clicked, this, guarded(&TLUTDialog::OKButtonClick));
    connect(AbbruchButton, &QPushButton::clicked, this, guarded(&TLUTDialog::AbbruchButtonClick));
    connect(LadenButton, &QPushButton::clicked, this, guarded(&TLUTDialog::LadenButtonClick));
    connect(SichernButton, &QPushButton::clicked, this, guarded(&TLUTDialog::SichernButtonClick));
    connect(AequidistantButton, &QPushButton::clicked, this, guarded(&TLUTDialog::AequidistantButtonClick));
    connect(DefaultfarbeButton, &QPushButton::clicked, this, guarded(&TLUTDialog::DefaultfarbeButtonClick));
    connect(SpinAnzahl, &QSpinBox::valueChanged, this, [this](int v) { AnzahlChange(v); });
    connect(SpinNachkomma, &QSpinBox::valueChanged, this, [this](int v) { NachkommaChange(v); });

    // The member DefaultLUT first sets SpinAnzahl to kLUTStufen, and only then is the library
    // default assigned over LUT.
    LUT = DefaultLUT();
    // Makes a reject before any ShowModal restore the default scale.
    LUTSicherung = LUT;
    ZeigeSkala();
    // SetzeSprache ends in Anordnen, so the layout is computed after the button and label texts
    // that set its widths.
    SetzeSprache();
    if (!LUTDialog) LUTDialog = this;
}

// Places the controls in the dialog's font: the panels stacked from class 15
// at the top to class 1, each with its label beside it; the threshold edit
// of class k on the line between panel k and panel k - 1; to the right the
// buttons and the two spin edits with their labels. The dialog takes the
// size that holds them all.
void TLUTDialog::Anordnen() {
    const QFontMetrics fm(font());
    constexpr int rand = 10, luecke = 8;
    const int editHoehe = Edit[2]->sizeHint().height();
    // Example: with an edit 22 px high and a 16 px font, the pitch is max(22, 22) + 2 = 24, so
    // with 15 classes class 15 starts at y = 10 and class 1 at y = 10 + 14 * 24 = 346.
    const int zeile = std::max(editHoehe, fm.height() + 6) + 2;  // pitch of the panels
    const int editBreite = fm.horizontalAdvance(QStringLiteral("-99999999.9999")) + 16;
    const int zeichenBreite = std::max(fm.horizontalAdvance(QStringLiteral(">=")), fm.horizontalAdvance(QStringLiteral("<"))) + 6;
    constexpr int panelBreite = 60;
    const int xPanel = rand, xZeichen = xPanel + panelBreite + 6, xEdit = xZeichen + zeichenBreite + 4;
    for (int k = kLUTStufen; k >= 1; --k) {
        const int y = rand + (kLUTStufen - k) * zeile;
        Panel[k]->setGeometry(xPanel, y, panelBreite, zeile - 1);
        Zeichen[k]->setGeometry(xZeichen, y, zeichenBreite, zeile - 1);
        // On the line between this panel and the next lower one.
        Edit[k]->setGeometry(xEdit, y + zeile - editHoehe / 2, editBreite, editHoehe);
    }
    // Bottom of the lowest edit, which hangs half an edit below panel 1; the dialog is at least
    // this tall.
    const int untenStufen = rand + kLUTStufen * zeile + editHoehe / 2;

    int xRechts = xEdit + editBreite + 2 * luecke;
    int breiteRechts = 0;
    const std::array<QPushButton*, 6> knoepfe = {OKButton, AbbruchButton, LadenButton, SichernButton, AequidistantButton,
                                                 DefaultfarbeButton};
    for (QPushButton* b : knoepfe) breiteRechts = std::max(breiteRechts, b->sizeHint().width());
    for (QLabel* l : {LabelNachkomma, LabelAnzahl}) breiteRechts = std::max(breiteRechts, fm.horizontalAdvance(l->text()) + 4);
    for (QSpinBox* sp : {SpinNachkomma, SpinAnzahl}) breiteRechts = std::max(breiteRechts, sp->sizeHint().width());
    int y = rand;
    for (QPushButton* b : knoepfe) {
        const int h = b->sizeHint().height();
        b->setGeometry(xRechts, y, breiteRechts, h);
        y += h + 4;
    }
    y += luecke;
    for (const auto& [label, spin] : {std::pair<QLabel*, QSpinBox*>{LabelNachkomma, SpinNachkomma}, {LabelAnzahl, SpinAnzahl}}) {
        const int hl = label->sizeHint().height();
        label->setGeometry(xRechts, y, breiteRechts, hl);
        y += hl + 2;
        const int hs = spin->sizeHint().height();
        spin->setGeometry(xRechts, y, breiteRechts, hs);
        y += hs + luecke;
    }
    setFixedSize(xRechts + breiteRechts + rand, std::max(untenStufen, y) + rand);
}

TLUTDialog::~TLUTDialog() {
    if (LUTDialog == this) LUTDialog = nullptr;
}

int TLUTDialog::ShowModal(const TLUT& lut) {
    // Clears any busy cursor left by the caller, which would otherwise stay over the modal dialog.
    QApplication::restoreOverrideCursor();
    LUTSicherung = lut;
    LUT = lut;
    ZeigeSkala();
    // Returns exec's result (QDialog::Accepted or Rejected); LUT then holds either the edited
    // scale or, after a reject, the one passed in.
    return exec();
}

void TLUTDialog::ZeigeSkala() {
    for (int i = 1; i <= kLUTStufen; ++i) {
        ZeigePanel(i);
        Edit[i]->setText(QString::fromLatin1(StufenWertText(LUT[i].Wert, LUT[i].Nachkomma)));
    }
    // Setting the spin boxes fires NachkommaChange and AnzahlChange, which rewrite LUT, so the
    // stored class count is taken from this copy.
    const TLUT vorher = LUT;
    // Every class gets class 1's decimal count, but only when the value differs, because
    // valueChanged fires only on a change.
    SpinNachkomma->setValue(LUT[1].Nachkomma);
    SpinAnzahl->setValue(BegrenzeStufen(vorher.AnzahlStufen));
    // Called explicitly because setValue emits nothing when the count is unchanged.
    ZeigeStufen(SpinAnzahl->value());
}

void TLUTDialog::ZeigePanel(int k) {
    const QColor c = ToQColor(LUT[k].Farbe);
    Panel[k]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
}

TLUT TLUTDialog::DefaultLUT() {
    // Emits AnzahlChange when the count changes, which shows all rows and writes the count into
    // the LUT being replaced.
    SpinAnzahl->setValue(kLUTStufen);
    return zephlo::DefaultLUT();
}

void TLUTDialog::DefaultFarbe(TLUT& lut) {
    for (int i = 1; i <= kLUTStufen; ++i) {
        lut[i].Farbe = zephlo::DefaultFarbe(i);
        // Panels are repainted only when the colours change in the dialog's own scale.
        if (&lut == &LUT) ZeigePanel(i);
    }
    // Resets the suggested save name to a pattern.
    LUTDateiName = QStringLiteral("*.LUT");
}

void TLUTDialog::SaveLUT(const QString& name, const QString& section, const TLUT& lut) {
    // The class count saved is the spin value, not lut.AnzahlStufen.
    SaveLUTFile(ToPath(name), ToL1(section), lut, SpinAnzahl->value());
}

void TLUTDialog::LoadLUT(const QString& name, const QString& section, TLUT& lut) {
    LUTDateiName = name;
    const TLUT geladen = LoadLUTFile(ToPath(name), ToL1(section));
    lut = geladen;
    // The spin box clamps the loaded count to its range, and the clamped value is written back, so
    // a file with more classes than kLUTStufen yields kLUTStufen. If the value is unchanged, no
    // signal fires, so the next line sets the count directly.
    SpinAnzahl->setValue(geladen.AnzahlStufen);
    lut.AnzahlStufen = SpinAnzahl->value();
}

void TLUTDialog::ZeigeStufen(int n) {
    for (int k = 1; k <= kLUTStufen; ++k) {
        // Example: with n = 5, panels and labels 1 to 5 are shown, and edits 2 to 5; edit 1 is
        // never shown.
        const bool sichtbar = k <= n;
        Panel[k]->setVisible(sichtbar);
        Zeichen[k]->setVisible(sichtbar);
        Edit[k]->setVisible(sichtbar && k > 1);
    }
}

QString TLUTDialog::StufenText(int i) const { return Edit[i]->text(); }

void TLUTDialog::SetzeSprache() {
    // Any other value of Sprache gives the German texts.
    const bool englisch = Sprache == QLatin1String("ENGLISCH");
    setWindowTitle(englisch ? QStringLiteral("Edit color scale") : QStringLiteral("Farbskala bearbeiten"));
    OKButton->setText(QStringLiteral("&OK"));
    DefaultfarbeButton->setText(englisch ? QStringLiteral("&Default color") : QStringLiteral("&Defaultfarbe"));
    AequidistantButton->setText(englisch ? QStringLiteral("&Equidistant") : QStringLiteral("&Äquidistant"));
    LadenButton->setText(englisch ? QStringLiteral("&Load ...") : QStringLiteral("&Laden"));
    SichernButton->setText(englisch ? QStringLiteral("&Save as ...") : QStringLiteral("&Sichern"));
    AbbruchButton->setText(englisch ? QStringLiteral("Cancel") : QStringLiteral("Abbruch"));
    LabelNachkomma->setText(englisch ? QStringLiteral("Decimal digits:") : QStringLiteral("Nachkommastellen:"));
    LabelAnzahl->setText(englisch ? QStringLiteral("Levels:") : QStringLiteral("Anzahl Farbstufen:"));
    Anordnen();
}

bool TLUTDialog::LiesStufen() {
    bool ok = true;
    for (int i = 1; i <= kLUTStufen; ++i) {
        long double wert = 0;
        // All kLUTStufen edits are read, hidden ones included, and the loop keeps going after a
        // failure, so the other thresholds are still stored.
        if (!TextToReal(TrimBlanks(Edit[i]->text()), wert)) ok = false;
        LUT[i].Wert = wert;
    }
    return ok;
}

void TLUTDialog::OKButtonClick() {
    if (!LiesStufen()) {
        dialogs().error(QStringLiteral("Unzulässiger Skalierungswert!"));
        return;
    }
    // Only the first n classes, the ones shown, are checked for rising thresholds. On either error
    // the dialog stays open with the values it has read.
    if (NichtMonotonAb(LUT, SpinAnzahl->value()) != 0) {
        dialogs().error(QStringLiteral("Skalierungswerte nehmen nicht monoton zu!"));
        return;
    }
    accept();
}

void TLUTDialog::AbbruchButtonClick() { reject(); }

void TLUTDialog::reject() {
    // The scale is restored before closing, whichever way the dialog was cancelled.
    LUT = LUTSicherung;
    QDialog::reject();
}

void TLUTDialog::AequidistantButtonClick() {
    // Only edit 2, the lowest threshold shown, and edit n, the highest, are read. If n is 2, both
    // reads hit the same edit, so the error branch is always taken.
    const int n = SpinAnzahl->value();
    long double w2 = 0, wn = 0;
    const bool ok2 = TextToReal(TrimBlanks(Edit[2]->text()), w2);
    const bool okn = TextToReal(TrimBlanks(Edit[n]->text()), wn);
    // The two values are stored even when a read failed or they are out of order.
    LUT[2].Wert = w2;
    LUT[n].Wert = wn;
    if (!ok2 || !okn) {
        dialogs().warning(QStringLiteral("Unzulässiger Skalierungswert!"));
    } else if (wn <= w2) {
        dialogs().error(QStringLiteral("Größter Skalierungswert ist kleiner als kleinster Skalierungswert!"));
    } else {
        Aequidistant(LUT, n);
    }
    // Every edit is rewritten from LUT, so text that failed to read is replaced by the stored
    // value.
    for (int i = 1; i <= kLUTStufen; ++i)
        Edit[i]->setText(QString::fromLatin1(StufenWertText(LUT[i].Wert, LUT[i].Nachkomma)));
}

void TLUTDialog::DefaultfarbeButtonClick() { DefaultFarbe(LUT); }

void TLUTDialog::LadenButtonClick() {
    FileDialogRequest dialogRequest;
    dialogRequest.filter = QStringLiteral("LUT Datei (*.lut)|*.lut");
    dialogRequest.fileName = QStringLiteral("*.lut");
    const QString name = dialogs().openFile(dialogRequest);
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty()) return;
    LoadLUT(name, QStringLiteral("LUT"), LUT);
    // Needed because LoadLUT's setValue emits nothing when the count is unchanged.
    ZeigeStufen(SpinAnzahl->value());
    for (int i = 1; i <= kLUTStufen; ++i) {
        ZeigePanel(i);
        Edit[i]->setText(QString::fromLatin1(StufenWertText(LUT[i].Wert, LUT[i].Nachkomma)));
    }
}

void TLUTDialog::SichernButtonClick() {
    // Reading the edits first makes the file hold the thresholds as currently typed.
    if (!LiesStufen()) {
        // A scale with an unreadable threshold is not saved.
        dialogs().warning(QStringLiteral("Unzulässiger Skalierungswert!"));
        return;
    }
    FileDialogRequest dialogRequest;
    dialogRequest.filter = QStringLiteral("LUT-Datei (*.lut)|*.lut");
    dialogRequest.fileName = LUTDateiName;
    QString name = dialogs().saveFile(dialogRequest);
    if (name.isEmpty()) return;
    if (file_exists(ToPath(name)) &&
        !dialogs().askYesNo(MsgType::Warning, name + QStringLiteral(" existiert bereits! Überschreiben?")))
        return;
    // The extension is replaced only when the user agrees; the overwrite check above used the name
    // as chosen.
    if (GetExt(name).toUpper() != QLatin1String("LUT") &&
        dialogs().askYesNo(MsgType::Confirmation, name + QStringLiteral(" hat nicht die Dateierweiterung *.LUT! Ändern?")))
        name = ChangeExt(name, QStringLiteral("LUT"));
    // Becomes the suggested name for the next save.
    LUTDateiName = name;
    SaveLUT(name, QStringLiteral("LUT"), LUT);
}

void TLUTDialog::PanelClick(int k) {
    const QColor c = QColorDialog::getColor(ToQColor(LUT[k].Farbe), this);
    // QColorDialog returns an invalid colour when cancelled, and the class then keeps its colour.
    if (c.isValid()) SetzeFarbe(k, FromQColor(c));
}

void TLUTDialog::SetzeFarbe(int k, TColor farbe) {
    LUT[k].Farbe = farbe;
    ZeigePanel(k);
}

void TLUTDialog::AnzahlChange(int value) {
    ZeigeStufen(value);
    // Keeps LUT's count in step with the spin box, which is the count OK checks and SaveLUT
    // writes.
    LUT.AnzahlStufen = value;
}

void TLUTDialog::NachkommaChange(int value) {
    for (int i = 1; i <= kLUTStufen; ++i) {
        LUT[i].Nachkomma = static_cast<uint8_t>(value);
        long double wert = 0;
        // Each value is read back from the text shown, so digits dropped at a smaller setting are
        // not restored at a larger one.
        TextToReal(TrimBlanks(Edit[i]->text()), wert);
        LUT[i].Wert = wert;
        Edit[i]->setText(QString::fromLatin1(StufenWertText(LUT[i].Wert, LUT[i].Nachkomma)));
    }
}

}  // namespace zephlo
