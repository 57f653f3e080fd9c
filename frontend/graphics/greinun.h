#pragma once
// The graph settings dialog "Graphikeinstellungen ": edits the display
// settings of one graphics window; made for each use and freed afterwards.
#include "graphics/graph_view.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace zephlo {

class TGraphDLG;

// The settings of a graphics window that the dialog shows and edits
// (HoleEinstellungen / SetzeEinstellungen of TGraphDLG).
struct TGraphEinstellungen {
    double Skalierungswert = 10;
    bool PfeileZeigen = false;
    bool WindDa = false;  // shown only
    int Dateiart = 1;     // shown only
    TColor GebaeudeFarbe = RGBColor(255, 0, 0);
    bool WZeigen = false;
    TPfeilStil Pfeil;
    bool QuellenFuellen = false;
    TColor QuellFarbe = RGBColor(0, 128, 0);
    int PfeilDichteX = 1, PfeilDichteY = 1;
    bool GitterZeichnen = true;
};

class TGraphEinstDlg : public QDialog {
    Q_OBJECT
public:
    // Fills the controls from the graphics window (FormCreate); without a
    // window the controls keep their initial values.
    explicit TGraphEinstDlg(TGraphDLG* fenster, QWidget* parent = nullptr);

    void FormCreate();
    void BitBtn1Click();  // OK: gives the values to the window and closes
    void GPanelClick();
    void EPanelClick();
    void PPanelClick();
    void CBuShowClick();
    // A panel's colour, as after confirming the colour dialog.
    void SetzeFarbe(QPushButton* panel, TColor farbe);
    TColor Farbe(const QPushButton* panel) const;

    QCheckBox *CBGitter, *CBEfill, *CBwshow, *CBuShow;
    QPushButton *GPanel, *EPanel, *PPanel;
    QGroupBox *GBEmissionen, *GroupBox1, *GBPfeildichte;
    QSpinBox *SEOW, *SEPLW, *SEUS, *SEGapx, *SEGapy;
    QPushButton *BitBtn1, *BitBtn2;

private:
    void FarbWahl(QPushButton* panel);
    TGraphDLG* fenster_;
};

extern TGraphEinstDlg* GraphEinstDlg;

}  // namespace zephlo
