#pragma once
// The georeference dialog (TPassDLG, not modal: two control points are
// captured on the plan view) and the building dialog of digitising
// (TDigiHoeheDLG, height and name of a building).
#include "editor/konf_data.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zephlo {

class TKonfDLG;

class TPassDLG : public QDialog {
    Q_OBJECT
public:
    // starter: the configuration window that started the capture.
    explicit TPassDLG(TKonfDLG* starter);

    QGroupBox* GroupBox1;
    QLineEdit *Edit1, *Edit2;
    QLabel *xPixel, *yPixel;
    QPushButton *OKButton, *CancelButton;
    int Punkt = 1;  // number of the point being entered
    std::array<TPasspunkt, 3> Puffer{};

    // Takes the point shown (on the active configuration window); after the
    // second point the georeference is checked and applied, and the dialog closes.
    void OKButtonClick();
    // Mouse position over the plan view (display and map), unless fixed.
    void ShowPosition(Vec2 display, Vec2 map, bool pixelFest, bool koordFest);
    void done(int r) override;

private:
    QPointer<TKonfDLG> starter_;
    bool closed_ = false;
};

// The open georeference dialog, or null.
TPassDLG* PassDLG();

class TDigiHoeheDLG : public QDialog {
    Q_OBJECT
public:
    explicit TDigiHoeheDLG(QWidget* parent = nullptr);
    // Shows height and name of the building the window works on (its selected one).
    void Activate(const TKonfDLG* w);
    void accept() override;
    QLineEdit *Edit1, *Edit2;
    Real Hoehe = 10.0L;
};

// The session instance (created on first use when the session did not create it).
TDigiHoeheDLG* DigiHoeheDLG();

// The configuration window that is the active MDI child (also while a
// dialog outside the MDI area has the focus), or null.
TKonfDLG* AktivesKonfFenster();

}  // namespace zephlo
