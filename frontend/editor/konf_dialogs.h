#pragma once
// The small dialogs of the configuration editor: domain (TGrenzDLG), grid
// heights (TZChaDLG), grid parameters (TWinkDLG), building height (TZSelDLG),
// sources (TQSelDLG) and drawing settings (TZeichDLG). The ones that live for
// the whole session are found through GrenzDLG(), ZChaDLG(), ZSelDLG() and
// QSelDLG(). Each reads and writes the configuration window it is given.
#include "editor/konf_data.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zephlo {

class TKonfDLG;

// A map coordinate typed into a dialog: a number within the bound the editor
// holds for map coordinates (kMaxKoordinate). False for any other text.
bool KoordinatenText(const QString& text, long double& v);

class TGrenzDLG : public QDialog {
    Q_OBJECT
public:
    explicit TGrenzDLG(QWidget* parent = nullptr);
    // Sizes, counts and rotation from the window; the roughness fields keep
    // their last values.
    void Refill(const TKonfDLG& w);
    // Refuses sizes and counts whose cells would be narrower than the file
    // can write (0.1 m).
    void accept() override;
    QSpinBox *SENx, *SENy, *SENz, *SELx, *SELy, *SELz, *SEWin, *SEzz0, *SEz0wand;
};

class TZChaDLG : public QDialog {
    Q_OBJECT
public:
    explicit TZChaDLG(QWidget* parent = nullptr);
    void Activate(TKonfDLG* w);
    void SEkChange();
    void Edit1Exit();
    void SEkEnter();
    void accept() override;
    void reject() override;
    QSpinBox* SEk;
    QLineEdit* Edit1;
    int FehlerIndex = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowError();
    Real Hoehe(int k) const;
    QPointer<TKonfDLG> win_;
};

class TWinkDLG : public QDialog {
    Q_OBJECT
public:
    TWinkDLG(TKonfDLG* w, QWidget* parent = nullptr);
    void accept() override;
    void FillFromWindow();
    QSpinBox *Winkel, *SEzz0, *SEz0wand;
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2, *Button3;

private:
    QPointer<TKonfDLG> win_;
    // What the fields showed when filled: a field left as it was keeps the
    // stored value (the fields show it rounded).
    int shownWinkel_ = 0, shownZ0Boden_ = 0, shownZ0Wand_ = 0;
    QString shownX0_, shownY0_;
};

class TZSelDLG : public QDialog {
    Q_OBJECT
public:
    explicit TZSelDLG(QWidget* parent = nullptr);
    void Activate(TKonfDLG* w);
    QSpinBox* SEk;
    QLabel* Label1;

private:
    void Refresh();
    QPointer<TKonfDLG> win_;
};

class TQSelDLG : public QDialog {
    Q_OBJECT
public:
    explicit TQSelDLG(QWidget* parent = nullptr);
    void Activate(TKonfDLG* w);
    int Typ() const;
    void SetTyp(int index);
    void accept() override;
    QLineEdit* EditStoffname;
    QButtonGroup* Quelltyp;
    QSpinBox* SEk;
    QLabel *Lvon, *Lbis, *Label4;
    QLineEdit* Edit1;
    Real Staerke = 0;  // accepted strength

private:
    void RefreshLayer();
    void RefreshUnit();
    QPointer<TKonfDLG> win_;
};

class TZeichDLG : public QDialog {
    Q_OBJECT
public:
    explicit TZeichDLG(QWidget* parent = nullptr);
    void accept() override;
    QSpinBox* SpinEdit1;
    QLabel* Beispiel;
    QFrame* EPanel;
    QColor PanelColour() const;
    void SetPanelColour(const QColor& c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Session instances (created on first use when the session did not create them).
TGrenzDLG* GrenzDLG();
TZChaDLG* ZChaDLG();
TZSelDLG* ZSelDLG();
TQSelDLG* QSelDLG();

}  // namespace zephlo
