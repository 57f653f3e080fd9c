#pragma once
// The colour-scale dialog "Farbskala bearbeiten": one instance for the whole
// session (LUTDialog); its own scale is the current scale of the session.
#include "graphics/lut.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zephlo {

class TLUTDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLUTDialog(QWidget* parent = nullptr);
    ~TLUTDialog() override;

    // Shows the dialog modally for a copy of the scale; afterwards the caller
    // takes LUT (after "Abbruch" it is the scale given).
    int ShowModal(const TLUT& lut);
    // The colour of x's class in the scale; the class in klasse.
    static TColor LUTFarbe(long double x, const TLUT& lut, int& klasse) { return zephlo::LUTFarbe(x, lut, klasse); }
    TLUT DefaultLUT();
    void DefaultFarbe(TLUT& lut);
    void SaveLUT(const QString& name, const QString& section, const TLUT& lut);
    void LoadLUT(const QString& name, const QString& section, TLUT& lut);
    void ZeigeStufen(int n);
    QString StufenText(int i) const;
    void SetzeSprache();

    // Fills panels, edits and spin edits from the dialog's scale.
    void ZeigeSkala();

    // Handlers (also called by tests).
    void OKButtonClick();
    void AbbruchButtonClick();
    void AequidistantButtonClick();
    void DefaultfarbeButtonClick();
    void LadenButtonClick();
    void SichernButtonClick();
    void PanelClick(int k);
    void AnzahlChange(int value);
    void NachkommaChange(int value);
    void SetzeFarbe(int k, TColor farbe);  // a panel's colour, as after the colour dialog
    // Every way of cancelling ("Abbruch", Escape, closing the window) gives
    // back the scale handed to ShowModal.
    void reject() override;

    TLUT LUT;             // the dialog's own scale
    TLUT LUTSicherung;    // copy of the scale handed to ShowModal
    QString LUTDateiName;  // file name of the scale

    std::array<QPushButton*, kLUTStufen + 1> Panel{};
    std::array<QLabel*, kLUTStufen + 1> Zeichen{};
    std::array<QLineEdit*, kLUTStufen + 1> Edit{};
    QSpinBox* SpinNachkomma;
    QSpinBox* SpinAnzahl;
    QLabel *LabelNachkomma, *LabelAnzahl;
    QPushButton *OKButton, *AbbruchButton, *LadenButton, *SichernButton, *AequidistantButton, *DefaultfarbeButton;

private:
    // Reads the 15 edits into the thresholds; false when one is not a number.
    bool LiesStufen();
    void ZeigePanel(int k);
    void Anordnen();
};

extern TLUTDialog* LUTDialog;

}  // namespace zephlo
