#pragma once
// The about box "Infos" and the prefix picker "EFileDlg".
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace zephlo {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;
    QLabel* Copyright;
};
extern TAboutBox* AboutBox;

// Asks for a configuration prefix; a double click on the edit lets the user
// pick a ".inp" file in PrgDir/EIN and puts its name without extension there.
class TEFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEFileDlg(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    void Edit1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
extern TEFileDlg* EFileDlg;

}  // namespace zephlo
