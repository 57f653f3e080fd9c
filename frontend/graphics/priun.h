#pragma once
// The print progress dialog "Drucken": one instance for the session (PriDLG),
// shown without modality on top of the other windows while a graphics
// window prints.
#include <QDialog>

class QLabel;
class QPrinter;
class QPushButton;

namespace zephlo {

class TPriDLG : public QDialog {
    Q_OBJECT
public:
    explicit TPriDLG(QWidget* parent = nullptr);

    // The printer whose job the dialog can abort while it is shown (null
    // when no job runs).
    void SetzeDrucker(QPrinter* drucker) { drucker_ = drucker; }
    // Shows the dialog for a print job: in its normal state even when it was
    // minimised during an earlier job (a window manager that minimises a
    // dialog together with its owner would otherwise take the main window
    // along again), above the other windows, active and with the keyboard
    // focus on "Abbrechen", its only button, so that Escape cancels at once.
    void ZeigeFuerDruck();
    // Closes the dialog after the job. When the main window was minimised
    // during the job (with the dialog, by the window manager), it is shown
    // again: no print leaves the program minimised.
    void SchliesseNachDruck();
    // Cancel: aborts a running print job and tells so; otherwise nothing.
    void BitBtn2Click();
    // Escape, the close box and the window manager's close: while a job
    // runs they cancel as BitBtn2Click does, and the dialog stays until the
    // print ends; otherwise the dialog closes.
    void reject() override;
    // The job was aborted through the dialog.
    bool Abgebrochen() const { return abgebrochen_; }
    void Zuruecksetzen() { abgebrochen_ = false; }

    QLabel* Label1;
    QPushButton* BitBtn2;

private:
    QWidget* Hauptfenster() const;
    QPrinter* drucker_ = nullptr;
    bool abgebrochen_ = false;
    bool hauptMinimiert_ = false;  // when the job began
};

extern TPriDLG* PriDLG;

}  // namespace zephlo
