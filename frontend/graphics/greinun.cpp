/*
 * Builds the modal settings dialog for one graphics window and moves values between its controls
 * and that window. The constructor lays out the check boxes, colour panels and spin boxes with
 * initial values, wires the buttons and then calls FormCreate, which copies the window's
 * HoleEinstellungen into the controls and shows or hides groups according to the file kind. OK
 * (BitBtn1Click) starts from the window's current settings, overwrites the editable fields from
 * the controls and hands the result to SetzeEinstellungen before accepting, while Abbrechen only
 * rejects. Each colour panel keeps its colour in a "farbe" property that SetzeFarbe writes and
 * Farbe reads; the stylesheet only displays it.
 */
#include "graphics/greinun.h"

#include "graphics/graph_painter.h"
#include "graphics/graphun.h"
#include "shell/platform.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace zephlo {

TGraphEinstDlg* GraphEinstDlg = nullptr;

namespace {

// A flat button whose colour lives in the "farbe" property as an unsigned int, which Farbe reads
// back. The stylesheet border and background are for display only, and SetzeFarbe repeats the same
// two steps.
QPushButton* FarbPanel(QWidget* parent, const char* name, TColor farbe) {
    auto* p = new QPushButton(parent);
    p->setObjectName(QLatin1String(name));
    p->setFixedSize(40, 20);
    p->setFlat(true);
    p->setAutoFillBackground(true);
    p->setProperty("farbe", static_cast<uint>(farbe));
    p->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(ToQColor(farbe).name()));
    return p;
}

// Only the range is set here, so the value starts at the range's minimum unless the caller sets it
// afterwards.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    return s;
}

}  // namespace

// The initial values set below are what the dialog shows when fenster is null: grid on, red
// buildings, green emissions, blue arrows, angle 45 and scale 10.
TGraphEinstDlg::TGraphEinstDlg(TGraphDLG* fenster, QWidget* parent) : QDialog(parent), fenster_(fenster) {
    setObjectName(QStringLiteral("GraphEinstDlg"));
    setWindowTitle(QStringLiteral("Graphikeinstellungen "));
    setModal(true);

    CBGitter = new QCheckBox(QStringLiteral("Rechengitter zeichnen"), this);
    CBGitter->setChecked(true);
    GPanel = FarbPanel(this, "GPanel", RGBColor(255, 0, 0));
    auto* gebaeude = new QHBoxLayout;
    gebaeude->addWidget(new QLabel(QStringLiteral("Gebäudefarbe"), this));
    gebaeude->addWidget(GPanel);
    gebaeude->addStretch();

    GBEmissionen = new QGroupBox(QStringLiteral("Emissionen"), this);
    EPanel = FarbPanel(GBEmissionen, "EPanel", RGBColor(0, 128, 0));
    CBEfill = new QCheckBox(QStringLiteral("Fläche füllen"), GBEmissionen);
    auto* em = new QHBoxLayout(GBEmissionen);
    em->addWidget(new QLabel(QStringLiteral("Farbe"), GBEmissionen));
    em->addWidget(EPanel);
    em->addWidget(CBEfill);
    em->addStretch();

    CBwshow = new QCheckBox(QStringLiteral("w-Komponente darstellen"), this);
    // CBwshow, CBuShow and GroupBox1 start hidden; FormCreate shows them according to Dateiart.
    CBwshow->hide();
    CBuShow = new QCheckBox(QStringLiteral("Windpfeile darstellen"), this);
    CBuShow->hide();

    GroupBox1 = new QGroupBox(QStringLiteral("Pfeil"), this);
    SEOW = Spin(GroupBox1, "SEOW", 1, 90);
    SEOW->setValue(45);
    PPanel = FarbPanel(GroupBox1, "PPanel", RGBColor(0, 0, 255));
    // No value is set, so the line width starts at the range minimum of 1.
    SEPLW = Spin(GroupBox1, "SEPLW", 1, 5);
    SEUS = Spin(GroupBox1, "SEUS", 1, 100);
    SEUS->setValue(10);
    GBPfeildichte = new QGroupBox(QStringLiteral("Pfeildichte"), GroupBox1);
    SEGapx = Spin(GBPfeildichte, "SEGapx", 1, 10);
    SEGapy = Spin(GBPfeildichte, "SEGapy", 1, 10);
    auto* dichte = new QGridLayout(GBPfeildichte);
    dichte->addWidget(new QLabel(QStringLiteral("x: jeder"), GBPfeildichte), 0, 0);
    dichte->addWidget(SEGapx, 0, 1);
    dichte->addWidget(new QLabel(QStringLiteral("te Pfeil"), GBPfeildichte), 0, 2);
    dichte->addWidget(new QLabel(QStringLiteral("y: jeder"), GBPfeildichte), 1, 0);
    dichte->addWidget(SEGapy, 1, 1);
    dichte->addWidget(new QLabel(QStringLiteral("te Pfeil"), GBPfeildichte), 1, 2);
    auto* pfeil = new QGridLayout(GroupBox1);
    pfeil->addWidget(new QLabel(QStringLiteral("Öffnungswinkel"), GroupBox1), 0, 0);
    pfeil->addWidget(SEOW, 0, 1);
    pfeil->addWidget(new QLabel(QStringLiteral("Grad"), GroupBox1), 0, 2);
    pfeil->addWidget(new QLabel(QStringLiteral("Farbe"), GroupBox1), 1, 0);
    pfeil->addWidget(PPanel, 1, 1);
    pfeil->addWidget(new QLabel(QStringLiteral("Linienstärke"), GroupBox1), 2, 0);
    pfeil->addWidget(SEPLW, 2, 1);
    pfeil->addWidget(new QLabel(QStringLiteral("Skalierungswert"), GroupBox1), 3, 0);
    pfeil->addWidget(SEUS, 3, 1);
    pfeil->addWidget(new QLabel(QStringLiteral("m/s"), GroupBox1), 3, 2);
    pfeil->addWidget(GBPfeildichte, 4, 0, 1, 3);
    GroupBox1->hide();

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(BitBtn1);
    knoepfe->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBGitter);
    layout->addLayout(gebaeude);
    layout->addWidget(GBEmissionen);
    layout->addWidget(CBwshow);
    layout->addWidget(CBuShow);
    layout->addWidget(GroupBox1);
    layout->addLayout(knoepfe);
    // A fixed-size constraint makes the dialog resize itself as FormCreate and CBuShowClick show
    // or hide groups.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded("GraphEinstDlg", [this] { BitBtn1Click(); }); });
    // Cancel rejects without passing anything to the window, so its settings stay as they were.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(GPanel, &QPushButton::clicked, this, [this] { GPanelClick(); });
    connect(EPanel, &QPushButton::clicked, this, [this] { EPanelClick(); });
    connect(PPanel, &QPushButton::clicked, this, [this] { PPanelClick(); });
    // clicked fires only on user toggles, so FormCreate's setChecked does not run this handler.
    connect(CBuShow, &QCheckBox::clicked, this, [this] { CBuShowClick(); });

    // This must come last because FormCreate touches every control created above.
    FormCreate();
}

void TGraphEinstDlg::FormCreate() {
    if (!fenster_) return;  // the initial values stay
    const TGraphEinstellungen e = fenster_->HoleEinstellungen();
    CBGitter->setChecked(e.GitterZeichnen);
    SEGapx->setValue(e.PfeilDichteX);
    SEGapy->setValue(e.PfeilDichteY);
    CBEfill->setChecked(e.QuellenFuellen);
    SetzeFarbe(EPanel, e.QuellFarbe);
    SetzeFarbe(PPanel, e.Pfeil.Farbe);
    SetzeFarbe(GPanel, e.GebaeudeFarbe);
    SEOW->setValue(e.Pfeil.Oeffnungswinkel);
    SEPLW->setValue(e.Pfeil.Linienstaerke);
    CBwshow->setChecked(e.WZeigen);
    CBuShow->setChecked(e.PfeileZeigen);
    // The double is rounded into the spin box, whose range 1..100 bounds what is shown.
    SEUS->setValue(Runde(e.Skalierungswert));
    // Dateiart 1 shows only the emission group. Dateiart 2 shows the w box and arrow group and
    // hides emissions. Dateiart 3 shows emissions, the arrow box only when WindDa is set, and the
    // arrow group only when wind is present and arrows are on. CBuShow stays hidden in cases 1 and
    // 2, and any other value keeps the constructor's layout.
    switch (e.Dateiart) {
        case 1:
            CBwshow->hide();
            GroupBox1->hide();
            GBEmissionen->show();
            break;
        case 2:
            CBwshow->show();
            GroupBox1->show();
            GBEmissionen->hide();
            break;
        case 3:
            GBEmissionen->show();
            CBwshow->hide();
            CBuShow->setVisible(e.WindDa);
            // This reads CBuShow just after it was set from e.PfeileZeigen, so the group follows
            // the stored setting.
            GroupBox1->setVisible(e.WindDa && CBuShow->isChecked());
            break;
        default:
            break;
    }
}

// Starting from HoleEinstellungen carries over the fields the dialog only shows (WindDa,
// Dateiart). Hidden controls are still read back and keep what FormCreate put in. Skalierungswert
// comes back as the spin box's integer.
void TGraphEinstDlg::BitBtn1Click() {
    if (fenster_) {
        TGraphEinstellungen e = fenster_->HoleEinstellungen();
        e.PfeileZeigen = CBuShow->isChecked();
        e.Skalierungswert = SEUS->value();
        e.GebaeudeFarbe = Farbe(GPanel);
        e.WZeigen = CBwshow->isChecked();
        e.Pfeil.Farbe = Farbe(PPanel);
        e.Pfeil.Oeffnungswinkel = SEOW->value();
        e.Pfeil.Linienstaerke = SEPLW->value();
        e.QuellenFuellen = CBEfill->isChecked();
        e.QuellFarbe = Farbe(EPanel);
        e.PfeilDichteX = SEGapx->value();
        e.PfeilDichteY = SEGapy->value();
        e.GitterZeichnen = CBGitter->isChecked();
        fenster_->SetzeEinstellungen(e);
    }
    // The dialog accepts even without a window, in which case nothing is passed on.
    accept();
}

// The colour dialog opens on the panel's current colour; an invalid result (cancelled) leaves the
// panel unchanged.
void TGraphEinstDlg::FarbWahl(QPushButton* panel) {
    const QColor c = QColorDialog::getColor(ToQColor(Farbe(panel)), this);
    if (c.isValid()) SetzeFarbe(panel, FromQColor(c));
}

void TGraphEinstDlg::GPanelClick() { FarbWahl(GPanel); }
void TGraphEinstDlg::EPanelClick() { FarbWahl(EPanel); }
void TGraphEinstDlg::PPanelClick() { FarbWahl(PPanel); }

// CBuShow is only visible for Dateiart 3 with wind, so this matches FormCreate's rule there.
void TGraphEinstDlg::CBuShowClick() { GroupBox1->setVisible(CBuShow->isChecked()); }

void TGraphEinstDlg::SetzeFarbe(QPushButton* panel, TColor farbe) {
    panel->setProperty("farbe", static_cast<uint>(farbe));
    panel->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(ToQColor(farbe).name()));
}

// A panel without the property yields 0 from toUInt.
TColor TGraphEinstDlg::Farbe(const QPushButton* panel) const { return static_cast<TColor>(panel->property("farbe").toUInt()); }

}  // namespace zephlo
