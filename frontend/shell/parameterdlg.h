#pragma once
// The control-parameter dialog: edits AktuelleParameter, checks every value
// when its edit is left and shows only the controls the chosen run needs.
#include "shell/radiogroup.h"
#include "shell/steuerparameter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace zephlo {

class TParameterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TParameterDlg(QWidget* parent = nullptr);

    TRadioGroup* RGSteuerparameter;   // "Simulationsart"
    TRadioGroup* RGiStart;            // "Start"
    TRadioGroup* RGAbbruchkriterium;  // "Abbruchkriterium"
    QLabel* LabelSimulationsende;
    QSpinBox* SpinEdit1;              // "Simulationsende [s]"
    QSpinBox* SpinEdit2;              // "Maximale Anzahl Zeitschritte"
    QGroupBox* Startparameter;
    QSpinBox* Edit1;                  // roughness length, cm
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5;
    TRadioGroup* RGSchliessung;
    TRadioGroup* RGAdvektionsschema;
    QLineEdit *Edit6, *Edit7, *Edit8, *Edit9;
    QLabel *LabelWindfeld, *LabelKonzentration;
    QPushButton *DefaultS, *DefaultA, *OKButton, *AbbruchButton;

    // Fills the controls from AktuelleParameter.
    void Fuelle();
    // Shows and hides the controls by the three radio groups.
    void Sichtbarkeit();
    // The checks run when an edit is left; true when its value is valid.
    // Failing, they show the error box and return the focus to the edit.
    bool PruefeBereich(QLineEdit* edit);
    bool PruefePrefix(QLineEdit* edit);
    void OKButtonClick();
    // Double click on Edit6, Edit8 or Edit9: pick a prefix from a file.
    void WaehlePrefix(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Pruefe(QLineEdit* edit);
    QPointer<QLineEdit> ungueltig_;  // the edit whose last check failed
};

}  // namespace zephlo
