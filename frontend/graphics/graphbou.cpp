/*
 * Builds the modal print-range dialog and turns its control states into a grid-line range. The
 * constructor lays out a screen-area checkbox and, for each direction, a group with an "alle
 * Indizes" checkbox and min/max spin boxes that stay hidden while it is checked. Ausfuehren
 * presets the range and the spin boxes, updates visibility and runs the dialog. OK gathers every
 * control state into a BereichsEingabe, lets GewaehlterBereich turn it into the result, and stores
 * that in BereichXmin .. BereichYmax. Each checkbox click only re-runs Sichtbarkeit.
 */
#include "graphics/graphbou.h"

#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace zephlo {

TGraphBoundDLG* GraphBoundDLG = nullptr;

namespace {
// The factory both stores the new dialog in GraphBoundDLG and returns it, so the global points at
// the instance this registration creates.
SessionFormRegistration registration(10, "TGraphBoundDLG", [](TZEPHLOMain& main) {
    return GraphBoundDLG = new TGraphBoundDLG(&main);
});

// The range starts at 1 .. 999; Ausfuehren later narrows the maximum to the grid's largest index.
QSpinBox* IndexSpin(QWidget* parent, const char* name, int wert) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(1, 999);
    s->setValue(wert);
    return s;
}
}  // namespace

TGraphBoundDLG::TGraphBoundDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GraphBoundDLG"));
    setWindowTitle(QStringLiteral("Grenzen Druckbereich"));
    setModal(true);

    GBDruckbereich = new QGroupBox(QStringLiteral("Druckbereich"), this);
    CBSchirm = new QCheckBox(QStringLiteral("Bildschirmbereich"), GBDruckbereich);
    (new QVBoxLayout(GBDruckbereich))->addWidget(CBSchirm);

    // The reference parameters set the caller's member pointers. "alle Indizes" starts checked, so
    // the spin boxes and labels start hidden to match it.
    auto richtung = [this](const QString& titel, const char* gb, QCheckBox*& alle, QSpinBox*& min, QSpinBox*& max,
                           QLabel*& lmin, QLabel*& lmax, const char* nmin, const char* nmax) {
        auto* g = new QGroupBox(titel, this);
        g->setObjectName(QLatin1String(gb));
        alle = new QCheckBox(QStringLiteral("alle Indizes"), g);
        alle->setChecked(true);
        min = IndexSpin(g, nmin, 1);
        max = IndexSpin(g, nmax, 999);
        lmin = new QLabel(QStringLiteral("kleinster Index"), g);
        lmax = new QLabel(QStringLiteral("größter Index"), g);
        auto* l = new QGridLayout(g);
        l->addWidget(alle, 0, 0, 1, 2);
        l->addWidget(lmin, 1, 0);
        l->addWidget(min, 1, 1);
        l->addWidget(lmax, 2, 0);
        l->addWidget(max, 2, 1);
        for (QWidget* w : {static_cast<QWidget*>(min), static_cast<QWidget*>(max), static_cast<QWidget*>(lmin),
                           static_cast<QWidget*>(lmax)})
            w->hide();
        return g;
    };
    GBx = richtung(QStringLiteral("x-Richtung"), "GBx", CBxalle, SExmin, SExmax, LXmin, LXmax, "SExmin", "SExmax");
    GBy = richtung(QStringLiteral("y-Richtung"), "GBy", CByalle, SEymin, SEymax, LYmin, LYmax, "SEymin", "SEymax");
    // Object names are set here because the lambda names only the group box and the spin boxes.
    CBxalle->setObjectName(QStringLiteral("CBxalle"));
    CByalle->setObjectName(QStringLiteral("CByalle"));
    CBSchirm->setObjectName(QStringLiteral("CBSchirm"));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(BitBtn1);
    knoepfe->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GBDruckbereich);
    auto* gruppen = new QHBoxLayout;
    gruppen->addWidget(GBx);
    gruppen->addWidget(GBy);
    layout->addLayout(gruppen);
    layout->addLayout(knoepfe);
    // A fixed-size constraint lets the dialog shrink and grow as Sichtbarkeit hides and shows the
    // groups.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Abbrechen only rejects, so after a cancel BereichXmin .. BereichYmax still hold the range
    // Ausfuehren preset.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded("GraphBoundDLG", [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBSchirm, &QCheckBox::clicked, this, [this] { CBSchirmClick(); });
    connect(CBxalle, &QCheckBox::clicked, this, [this] { CBxalleClick(); });
    connect(CByalle, &QCheckBox::clicked, this, [this] { CByalleClick(); });
}

// The stored range is preset first, so Bereich() returns the passed range when the dialog is
// rejected.
int TGraphBoundDLG::Ausfuehren(int Xmin, int Xmax, int Ymin, int Ymax, int MaxX, int MaxY) {
    BereichXmin = Xmin;
    BereichXmax = Xmax;
    BereichYmin = Ymin;
    BereichYmax = Ymax;
    // Maxima are set before the values; otherwise setValue would clamp against the previous call's
    // maxima. A grid of 0 cells still gets a maximum of 1, so the range 1 .. maximum stays valid.
    SExmin->setMaximum(std::max(MaxX, 1));
    SExmax->setMaximum(std::max(MaxX, 1));
    SEymin->setMaximum(std::max(MaxY, 1));
    SEymax->setMaximum(std::max(MaxY, 1));
    SExmin->setValue(Xmin + 1);
    SEymin->setValue(Ymin + 1);
    SExmax->setValue(Xmax);
    SEymax->setValue(Ymax);
    // The checkbox states persist from the last use of the shared dialog, so visibility is brought
    // in line before it is shown.
    Sichtbarkeit();
    return exec();
}

// The screen area hides both direction groups, and each "alle Indizes" hides its own spin boxes
// and labels.
void TGraphBoundDLG::Sichtbarkeit() {
    GBx->setVisible(!CBSchirm->isChecked());
    GBy->setVisible(!CBSchirm->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(SExmin), static_cast<QWidget*>(SExmax), static_cast<QWidget*>(LXmin),
                       static_cast<QWidget*>(LXmax)})
        w->setVisible(!CBxalle->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(SEymin), static_cast<QWidget*>(SEymax), static_cast<QWidget*>(LYmin),
                       static_cast<QWidget*>(LYmax)})
        w->setVisible(!CByalle->isChecked());
}

void TGraphBoundDLG::CBSchirmClick() { Sichtbarkeit(); }
void TGraphBoundDLG::CBxalleClick() { Sichtbarkeit(); }
void TGraphBoundDLG::CByalleClick() { Sichtbarkeit(); }

void TGraphBoundDLG::BitBtn1Click() {
    BereichsEingabe e;
    e.schirm = CBSchirm->isChecked();
    e.xAlle = CBxalle->isChecked();
    e.yAlle = CByalle->isChecked();
    e.xKleinster = SExmin->value();
    e.xGroesster = SExmax->value();
    e.yKleinster = SEymin->value();
    e.yGroesster = SEymax->value();
    // The spin box maxima carry the grid's largest indices that Ausfuehren set.
    e.maxX = SExmax->maximum();
    e.maxY = SEymax->maximum();
    const Indexbereich r = GewaehlterBereich(Bereich(), e);
    BereichXmin = r.imin;
    BereichXmax = r.imax;
    BereichYmin = r.jmin;
    BereichYmax = r.jmax;
    accept();
}

}  // namespace zephlo
