#pragma once
// The statistics dialog "Statistische Kenngrößen" (TStatKennDLG, one instance
// for the session), its folder chooser TSelDir, and the main window's
// statistics command. The computation itself is TStatKennwerte
// (stat_engine.h); the dialog collects its inputs, keeps its settings in
// "Zephlo.ini" and lends it boxes, the session log, progress and the cancel
// flag.
#include "statistics/stat_einstellungen.h"
#include "statistics/stat_engine.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace zephlo {

class TZEPHLOMain;

class TSelDir : public QDialog {
    Q_OBJECT
public:
    explicit TSelDir(QWidget* parent = nullptr);
    ~TSelDir() override;
    // Lets the user choose a folder (through the dialog seam, starting at
    // startDir). Afterwards ActualDir holds the chosen folder, or after a
    // cancel the text it held before.
    void Ausfuehren(const QString& startDir);
    QLabel* ActualDir;
};

class TStatKennDLG : public QDialog {
    Q_OBJECT
public:
    explicit TStatKennDLG(QWidget* parent = nullptr);
    ~TStatKennDLG() override;

    // The cancel flag: False after an accepted OK; True after Abbruch, a
    // close without OK, "&Abbrechen" and every stop of the computation.
    bool Abgebrochen = true;
    bool DarfSchliessen() const { return mayClose_; }

    // The engine and its inputs (background, traffic parameters and their
    // defaults, time function, speeds) live here for the session.
    statistik::TStatKennwerte Engine;
    statistik::TVerkehrsParameter VerkehrsDefaults;
    bool ParameterdateiOk = false;

    // Controls, named as in the form.
    QTabWidget* Tabs;
    QLineEdit *LOGEdit, *OutEdit, *WndEdit, *DirEdit, *IndexEdit;
    QCheckBox *CBEinzelWert, *CBRechenWerteausDatei, *CBxalle, *CByalle, *CBausDatei, *CBVerkehrserzeuteTurbulenz;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QLineEdit *F1Edit, *F2Edit, *F3Edit, *F4Edit;
    QLabel *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QSpinBox *Perzentil, *SExmin, *SExmax, *SEymin, *SEymax, *SEk;
    QGroupBox *GroupX, *GroupY, *GroupParameter;
    QLabel *LabelXmin, *LabelXmax, *LabelYmin, *LabelYmax;
    QPushButton *Button1, *Button2, *Button3, *Button4, *BitBtn1, *Abbruch;

    // Handlers.
    void FormShow();
    void BitBtn1Click();
    void AbbruchClick();
    void LOGEditDblClick();
    void WndEditDblClick();
    void OutEditDblClick();
    void IndexEditDblClick();
    void DirEditDblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void CBxalleClick();
    void CByalleClick();
    void CBausDateiClick();
    void CBVerkehrserzeuteTurbulenzClick();
    // Leaving an edit: range check and store; false puts the focus back.
    bool EditExit(QLineEdit* edit);
    // A file or folder name of the dialog (output, run log, wind statistics,
    // result folder, index file) as it stands: Latin-1 must hold it, as it
    // goes into the statistics file and the settings; the output name must
    // not name a folder. Shows the error box.
    bool PruefeName(QLineEdit* edit);
    // The output name is taken without blanks at its ends: trimmed once where
    // it is taken (leaving its field, the file dialog, OK), before any check.
    void AusgabedateiUebernehmen();

    bool PruefeEingabe(const QString& text, long double minimum, long double maximum);
    void ZeigeZeitfunktion();
    void AktualisiereFaktor5();
    bool LeseEGXDatei(const QString& name);
    void SchreibeEGXDatei(const QString& name);

    // The computation for the statistics file `name`, and the outputs.
    void BerechneKennwerte(const QString& name);
    // Point list, statistics file and single values as one set; throws
    // FileError when one of them cannot be written (none is then written).
    void SchreibeAusgaben(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override;

private:
    void FormCreate();
    void Fokus(QWidget* w);
    QString OeffneDatei(const QString& title, int filter, const QString& fileName, const QString& dir,
                        bool speichern = false);
    bool mayClose_ = true;
};

extern TStatKennDLG* StatKennDLG;
extern TSelDir* SelDir;

// "&Statistische Kennwerte berechnen ...": shows the dialog and, when it was
// accepted, runs the computation with the run commands locked, then writes
// the point list and the statistics file; a write error is shown and logged
// as a failed computation.
void StatistischeKennwerteBerechnen(TZEPHLOMain& main);

}  // namespace zephlo
