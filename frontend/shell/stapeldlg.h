#pragma once
// The dialogs of the series of inflow directions ("Stapelbetrieb") and of the
// job list ("Batchbetrieb"). "Starten" stores the directions in ErsterWinkel,
// LetzterWinkel and WinkelInkrement, sets StapelGestartet and closes the
// dialog; the caller takes the other choices from the controls.
#include "shell/radiogroup.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace zephlo {

// Data of the run commands.
extern bool StapelGestartet;
extern int ErsterWinkel;
extern int LetzterWinkel;
extern int WinkelInkrement;

// The group "Winkel [Grad]" with the first and last direction, and the
// increment: choosing an increment sets both steps to it, rounds both values
// down to a multiple of it and sets both maxima to 360 - increment.
class TWinkelAuswahl : public QWidget {
    Q_OBJECT
public:
    explicit TWinkelAuswahl(QWidget* parent = nullptr);
    QGroupBox* Winkel;
    QSpinBox* ErsterWinkelEdit;   // "Erster Winkel"
    QSpinBox* LetzterWinkelEdit;  // "Letzter Winkel"
    TRadioGroup* Winkelinkrement;
    int Inkrement() const { return 10 * (Winkelinkrement->ItemIndex() + 1); }
    void InkrementGewaehlt();
    void Speichere() const;  // into ErsterWinkel, LetzterWinkel, WinkelInkrement
};

class TStapelDLG : public QDialog {
    Q_OBJECT
public:
    // overwrite: the start state of the check box
    TStapelDLG(bool overwrite, QWidget* parent = nullptr);
    TWinkelAuswahl* Auswahl;
    QCheckBox* Ueberschreiben;  // "Vorhandene Ergebnisdateien überschreiben"
    QPushButton *Starten, *Abbrechen;
    void StartenClick();
};

class TBatchDLG : public QDialog {
    Q_OBJECT
public:
    TBatchDLG(const QString& jobListe, int modus, bool overwrite, QWidget* parent = nullptr);
    QLineEdit* JobListeEdit;  // "Ini-Dateiliste"
    TRadioGroup* Modus;       // "Einzelsituationen", "Mehrere Anströmwinkel"
    TWinkelAuswahl* Auswahl;
    QCheckBox* Ueberschreiben;
    QPushButton *Starten, *Abbrechen;
    void StartenClick();
    void JobListeDblClick();
    // Shows the directions for "Mehrere Anströmwinkel" only. The dialog
    // takes the size it had when that mode was shown last (so it shrinks
    // back for "Einzelsituationen"), or, the first time, the height the mode
    // needs at no less than its width.
    void ModusGewaehlt(int k);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize groesse_[2];  // per mode, when it was left
};

}  // namespace zephlo
