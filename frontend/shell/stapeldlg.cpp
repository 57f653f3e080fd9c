/*
 * Batch dialogs built around TWinkelAuswahl, the direction group shared by TStapelDLG and
 * TBatchDLG. Starten copies the spin boxes and the increment into the globals, sets
 * StapelGestartet and accepts; Abbrechen only rejects. TBatchDLG shows the direction group for
 * mode 1 only, remembers a size per mode, and opens a file dialog on a double click in the
 * job-list field.
 */
#include "shell/stapeldlg.h"

#include "shell/dialogs.h"
#include "shell/platform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zephlo {

// Their start values match the spin box defaults: 0, 350 and a step of 10.
bool StapelGestartet = false;
int ErsterWinkel = 0;
int LetzterWinkel = 350;
int WinkelInkrement = 10;

TWinkelAuswahl::TWinkelAuswahl(QWidget* parent) : QWidget(parent) {
    Winkel = new QGroupBox(QStringLiteral("Winkel [Grad]"), this);
    ErsterWinkelEdit = new QSpinBox(Winkel);
    LetzterWinkelEdit = new QSpinBox(Winkel);
    ErsterWinkelEdit->setObjectName(QStringLiteral("ErsterWinkel"));
    LetzterWinkelEdit->setObjectName(QStringLiteral("LetzterWinkel"));
    for (QSpinBox* s : {ErsterWinkelEdit, LetzterWinkelEdit}) {
        // 350 is 360 minus the starting 10 degree step, the same rule InkrementGewaehlt keeps for
        // every increment.
        s->setRange(0, 350);
        s->setSingleStep(10);
    }
    ErsterWinkelEdit->setValue(0);
    LetzterWinkelEdit->setValue(350);
    auto* grid = new QGridLayout(Winkel);
    grid->addWidget(new QLabel(QStringLiteral("Erster Winkel"), Winkel), 0, 0);
    grid->addWidget(ErsterWinkelEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Letzter Winkel"), Winkel), 1, 0);
    grid->addWidget(LetzterWinkelEdit, 1, 1);
    Winkelinkrement = new TRadioGroup(
        QStringLiteral("Winkelinkrement"), {QStringLiteral("10 Grad"), QStringLiteral("20 Grad"), QStringLiteral("30 Grad")},
        this);
    Winkelinkrement->setObjectName(QStringLiteral("Winkelinkrement"));
    // Index 0 (10 degrees) matches the step set above. Because it is checked before the connect,
    // InkrementGewaehlt does not run during construction.
    Winkelinkrement->Item(0)->setChecked(true);
    connect(Winkelinkrement, &TRadioGroup::itemChanged, this, [this] { InkrementGewaehlt(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Winkel);
    row->addWidget(Winkelinkrement);
}

void TWinkelAuswahl::InkrementGewaehlt() {
    const int step = Inkrement();
    for (QSpinBox* s : {ErsterWinkelEdit, LetzterWinkelEdit}) {
        s->setSingleStep(step);
        // Integer division rounds down to the new grid. For example, 350 with step 20 becomes 340,
        // and with step 30 becomes 330, each equal to the new maximum.
        const int value = s->value() / step * step;
        s->setMaximum(360 - step);
        s->setValue(value);
    }
}

void TWinkelAuswahl::Speichere() const {
    WinkelInkrement = Inkrement();
    ErsterWinkel = ErsterWinkelEdit->value();
    LetzterWinkel = LetzterWinkelEdit->value();
}

namespace {
// The button row shared by both dialogs. Starten is the default button, so Return starts;
// Abbrechen is wired to reject here, while each dialog connects Starten itself.
void knoepfe(QDialog* d, QPushButton*& starten, QPushButton*& abbrechen, QBoxLayout* layout) {
    starten = new QPushButton(QStringLiteral("Starten"), d);
    abbrechen = new QPushButton(QStringLiteral("Abbrechen"), d);
    starten->setObjectName(QStringLiteral("Starten"));
    abbrechen->setObjectName(QStringLiteral("Abbrechen"));
    starten->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(starten);
    row->addWidget(abbrechen);
    layout->addLayout(row);
    QObject::connect(abbrechen, &QPushButton::clicked, d, &QDialog::reject);
}
}  // namespace

TStapelDLG::TStapelDLG(bool overwrite, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StapelDLG"));
    setWindowTitle(QStringLiteral("Stapelbetrieb"));
    Auswahl = new TWinkelAuswahl(this);
    Ueberschreiben = new QCheckBox(QStringLiteral("Vorhandene Ergebnisdateien überschreiben"), this);
    Ueberschreiben->setObjectName(QStringLiteral("Ueberschreiben"));
    Ueberschreiben->setChecked(overwrite);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Auswahl);
    layout->addWidget(Ueberschreiben);
    knoepfe(this, Starten, Abbrechen, layout);
    connect(Starten, &QPushButton::clicked, this, [this] { StartenClick(); });
}

void TStapelDLG::StartenClick() {
    Auswahl->Speichere();
    StapelGestartet = true;
    accept();
}

TBatchDLG::TBatchDLG(const QString& jobListe, int modus, bool overwrite, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BatchDLG"));
    setWindowTitle(QStringLiteral("Batchbetrieb"));
    JobListeEdit = new QLineEdit(jobListe, this);
    JobListeEdit->setObjectName(QStringLiteral("JobListe"));
    // The filter catches double clicks in the field and opens the file dialog.
    JobListeEdit->installEventFilter(this);
    Modus = new TRadioGroup(QString(), {QStringLiteral("Einzelsituationen"), QStringLiteral("Mehrere Anströmwinkel")}, this);
    Modus->setObjectName(QStringLiteral("Modus"));
    Auswahl = new TWinkelAuswahl(this);
    Ueberschreiben = new QCheckBox(QStringLiteral("Vorhandene Ergebnisdateien überschreiben"), this);
    Ueberschreiben->setObjectName(QStringLiteral("Ueberschreiben"));
    Ueberschreiben->setChecked(overwrite);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Ini-Dateiliste"), this));
    row->addWidget(JobListeEdit, 1);
    layout->addLayout(row);
    layout->addWidget(Modus);
    layout->addWidget(Auswahl);
    layout->addWidget(Ueberschreiben);
    knoepfe(this, Starten, Abbrechen, layout);
    // Connected before SetItemIndex, so a change signal it emits reaches ModusGewaehlt. Any modus
    // other than 1 selects index 0.
    connect(Modus, &TRadioGroup::itemChanged, this, [this](int k) { ModusGewaehlt(k); });
    Modus->SetItemIndex(modus == 1 ? 1 : 0);
    connect(Starten, &QPushButton::clicked, this, [this] { StartenClick(); });
}

void TBatchDLG::StartenClick() {
    Auswahl->Speichere();
    StapelGestartet = true;
    accept();
}

void TBatchDLG::ModusGewaehlt(int k) {
    const int modus = k == 1 ? 1 : 0;
    if ((modus == 1) != Auswahl->isHidden()) return;  // shown so already
    // Stores the size of the mode being left (index 1 - modus), but only while the dialog is on
    // screen.
    if (isVisible()) groesse_[1 - modus] = size();
    Auswahl->setVisible(modus == 1);
    if (!isVisible()) return;  // shown later at its natural size
    // Activating the layout makes sizeHint below reflect Auswahl's new visibility.
    layout()->activate();
    const QSize gemerkt = groesse_[modus];
    const QSize hinweis = sizeHint();
    // A remembered size is raised to at least the minimum hint. The first time, the width never
    // shrinks and the height follows the hint: width 300 with a 250x400 hint gives 300x400.
    resize(gemerkt.isValid() ? gemerkt.expandedTo(minimumSizeHint())
                             : QSize(std::max(width(), hinweis.width()), hinweis.height()));
}

void TBatchDLG::JobListeDblClick() {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Ini-Dateiliste laden ...");
    dialogRequest.filter = QStringLiteral("Ini-Dateilisten (*.LST)|*.LST");
    const QString chosen = dialogs().openFile(dialogRequest);
    if (!chosen.isEmpty()) JobListeEdit->setText(chosen);
}

bool TBatchDLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == JobListeEdit && event->type() == QEvent::MouseButtonDblClick) {
        // Returning true consumes the double click, so the line edit does not also handle it.
        Guarded("TBatchDLG", [this] { JobListeDblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zephlo
