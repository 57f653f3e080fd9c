#pragma once
// The print-range dialog "Grenzen Druckbereich": one instance for the
// session (GraphBoundDLG), shared by the graphics windows for printing,
// export and the clipboard copy. It shows cells: "kleinster Index" is the
// first grid-line index + 1, "größter Index" the last grid-line index.
#include "graphics/graph_zoom.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QPushButton;

namespace zephlo {

class TGraphBoundDLG : public QDialog {
    Q_OBJECT
public:
    explicit TGraphBoundDLG(QWidget* parent = nullptr);

    // Presets the dialog with the grid-line range and the largest indices and
    // shows it modally; returns QDialog::Accepted or Rejected. The chosen
    // range is then in BereichXmin .. BereichYmax.
    int Ausfuehren(int Xmin, int Xmax, int Ymin, int Ymax, int MaxX, int MaxY);

    void BitBtn1Click();  // OK: computes the chosen range and closes
    void CBSchirmClick();
    void CBxalleClick();
    void CByalleClick();
    // The range the dialog gives for its present control states.
    Indexbereich Bereich() const { return {BereichXmin, BereichXmax, BereichYmin, BereichYmax}; }

    int BereichXmin = 0, BereichXmax = 0, BereichYmin = 0, BereichYmax = 0;

    QGroupBox *GBDruckbereich, *GBx, *GBy;
    QCheckBox *CBSchirm, *CBxalle, *CByalle;
    QSpinBox *SExmin, *SExmax, *SEymin, *SEymax;
    QLabel *LXmin, *LXmax, *LYmin, *LYmax;
    QPushButton *BitBtn1, *BitBtn2;

private:
    void Sichtbarkeit();
};

extern TGraphBoundDLG* GraphBoundDLG;

}  // namespace zephlo
