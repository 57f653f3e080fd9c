/*
 * Builds the modal dialog for the statistical evaluation and the main-window command that runs it.
 * The constructor lays out four tabs and routes every button click through Guarded. It also
 * installs the dialog as event filter on each line edit, so leaving a field validates it and a
 * double click opens a picker. On each exec, FormShow reloads the settings file into the fields;
 * BitBtn1Click checks all input, writes the settings and accepts. Only BitBtn1Click clears
 * Abgebrochen, so StatistischeKennwerteBerechnen computes and writes outputs only after OK.
 * Abgebrochen is shared by the dialog, the main-window signals and the DialogUmgebung callbacks,
 * while mayClose_ decides whether Escape or the close box may end the dialog.
 */
#include "statistics/statkenn_dlg.h"

#include "common/paths.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/statusun.h"
#include "shell/zroutines.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zephlo {

// The one dialog instance: set by its constructor and cleared by its destructor only while it
// still points to that instance; StatistischeKennwerteBerechnen does nothing while it is null.
TStatKennDLG* StatKennDLG = nullptr;
// The one folder chooser, kept the same way; DirEditDblClick does nothing while it is null.
TSelDir* SelDir = nullptr;

using namespace statistik;

namespace {

// Form 11 creates the dialog and, in the same step, connects the cancel signals and the menu
// command, so none of them is wired before this factory has run.
SessionFormRegistration regStat(11, "TStatKennDLG", [](TZEPHLOMain& main) {
    auto* dlg = new TStatKennDLG(&main);
    // "&Abbrechen" and every release of the run commands set the cancel flag.
    QObject::connect(&main, &TZEPHLOMain::abbruchAngefordert, dlg, [dlg] { dlg->Abgebrochen = true; });
    // Abgebrochen is only read after exec and during the computation, so these signals mark
    // whatever run is in progress as cancelled.
    QObject::connect(&main, &TZEPHLOMain::ausfuehrenFreigegeben, dlg, [dlg] { dlg->Abgebrochen = true; });
    // The menu item "&Statistische Kennwerte berechnen ..." (its slot in the
    // shell stays empty; the statistics wires the command here).
    QObject::connect(main.StatistischeKennwerteberechnen1, &QAction::triggered, dlg, [&main] {
        Guarded("StatistischeKennwerteberechnen1Click", [&main] { StatistischeKennwerteBerechnen(main); });
    });
    return dlg;
});
// The folder chooser needs nothing but its constructor, which also sets SelDir.
SessionFormRegistration regSelDir(12, "TSelDir", [](TZEPHLOMain& main) { return new TSelDir(&main); });

// Description|pattern pairs in a fixed order; OeffneDatei's filter index counts them from 1: 1
// log, 2 wnd, 3 EGX, 4 skw, 5 ind, as the pickers below use them.
const char* const kFilter =
    "ZEPHLO Log-Datei (*.log)|*.log|Windstatistik (*.wnd)|*.wnd|EGX-Dateien (*.egn,*.egb,*.egr)|*.egn;*.egb;*.egr|"
    "Stat.Kennwerte (*.skw)|*.skw|Index-Datei (*.ind)|*.ind";

// Formats v with RealToText at the given width and decimals, then strips the surrounding blanks
// and converts the result to a QString.
QString Trim(int width, int decimals, long double v) { return L1(TrimBlanks(RealToText(width, decimals, v))); }

// Boxes and log lines of the readers.
class DialogMelder : public TStatMelder {
public:
    // The readers report through the shared message boxes; log lines go to the session log.
    void fehler(const QString& text) override { dialogs().error(text); }
    void warnung(const QString& text) override { dialogs().warning(text); }
    void information(const QString& text) override { dialogs().information(text); }
    void log(const QString& line) override { SessionLog(line); }
};

// What the computation borrows from the main window and the dialog.
class DialogUmgebung : public TStatUmgebung {
public:
    // Holds a reference to the dialog, so it must not outlive it; BerechneKennwerte creates it on
    // the stack for one engine call only.
    explicit DialogUmgebung(TStatKennDLG& dlg) : dlg_(dlg) {}
    void fehler(const QString& text) override { dialogs().error(text); }
    void warnung(const QString& text) override { dialogs().warning(text); }
    void information(const QString& text) override { dialogs().information(text); }
    void log(const QString& line) override { SessionLog(line); }
    QString ProgrammOrdner() const override { return PrgDir; }
    void starteProgramm(const QString& name) override {
        // The working directory of the whole process is changed here and stays changed after the
        // program is started.
        QDir::setCurrent(PrgDir);
        scexe(name, PrgDir);
    }
    void fortschritt(const QString& text) override {
        // Progress text and blinking use the global main window and are skipped when it is null.
        if (ZEPHLOMain) ZEPHLOMain->Label3->setText(text);
    }
    void blinken() override {
        if (!ZEPHLOMain) return;
        ZEPHLOMain->Label3->show();
        ZEPHLOMain->Timer1->start();
    }
    // Handles pending events so that a click on "&Abbrechen" reaches the connection in the
    // registration during the long computation; abgebrochen() then sees the flag.
    void nachrichten() override { QCoreApplication::processEvents(); }
    bool abgebrochen() const override { return dlg_.Abgebrochen; }
    void setzeAbgebrochen() override { dlg_.Abgebrochen = true; }
    void sperre() override {
        if (ZEPHLOMain) ZEPHLOMain->SperreAusfuehren();
    }
    void gibFrei() override {
        if (ZEPHLOMain) ZEPHLOMain->GibAusfuehrenFrei();
        // If the engine calls this during BerechneKennwerte, Abgebrochen is set, so
        // StatistischeKennwerteBerechnen skips SchreibeAusgaben and logs the run as cancelled.
        dlg_.Abgebrochen = true;
    }
    // Six digits without separators, e.g. 14:05:09 gives "140509".
    QString uhrzeit() const override { return QTime::currentTime().toString(QStringLiteral("hhmmss")); }

private:
    TStatKennDLG& dlg_;
};

QLineEdit* NeuesEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    // The object name lets the field be found by name; the settings keys use the same names.
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

// ---- Folder chooser ----

TSelDir::TSelDir(QWidget* parent) : QDialog(parent) {
    SelDir = this;
    setWindowTitle(QStringLiteral("Verzeichnis auswählen"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Verzeichnis:"), this));
    ActualDir = new QLabel(this);
    ActualDir->setObjectName(QStringLiteral("ActualDir"));
    layout->addWidget(ActualDir);
}

TSelDir::~TSelDir() {
    if (SelDir == this) SelDir = nullptr;
}

void TSelDir::Ausfuehren(const QString& startDir) {
    // Kept so that a cancelled chooser, which returns an empty string, restores the label; only
    // its first 127 characters are kept.
    const QString vorher = ActualDir->text().left(127);
    const QString gewaehlt = dialogs().chooseFolder(windowTitle(), startDir);
    // The folder is kept as spelled: the file system matches its case.
    ActualDir->setText(gewaehlt.isEmpty() ? vorher : gewaehlt);
}

// ---- Statistics dialog ----

TStatKennDLG::TStatKennDLG(QWidget* parent) : QDialog(parent) {
    // Registers the instance before anything else, so the global already points here while the
    // widgets are built.
    StatKennDLG = this;
    setWindowTitle(QStringLiteral("Statistische Kenngrößen"));
    // Modal, so the main window cannot start another command while the dialog is open.
    setModal(true);
    auto* haupt = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    // Every tab caption whole and side by side: no scroll arrows, no "...".
    Tabs->setUsesScrollButtons(false);
    Tabs->setElideMode(Qt::ElideNone);
    haupt->addWidget(Tabs);

    // "Dateien/Vorbelastung"
    auto* t1 = new QWidget;
    auto* f1 = new QFormLayout(t1);
    LOGEdit = NeuesEdit(t1, "LOGEdit");
    OutEdit = NeuesEdit(t1, "OutEdit");
    WndEdit = NeuesEdit(t1, "WndEdit");
    DirEdit = NeuesEdit(t1, "DirEdit");
    f1->addRow(QStringLiteral("ZEPHLO-Log-Datei"), LOGEdit);
    f1->addRow(QStringLiteral("Ausgabedatei"), OutEdit);
    f1->addRow(QStringLiteral("Windstatistik:"), WndEdit);
    f1->addRow(QStringLiteral("Pfad für zwk-Dateien"), DirEdit);
    // Wide enough for typical paths; the fixed size measured at the end includes this width.
    for (QLineEdit* e : {LOGEdit, OutEdit, WndEdit, DirEdit}) e->setMinimumWidth(320);
    CBEinzelWert = new QCheckBox(QStringLiteral("Einzelwerte in Datei schreiben"), t1);
    CBRechenWerteausDatei = new QCheckBox(QStringLiteral("Rechenwerte der Geschwindigkeit aus Datei lesen"), t1);
    f1->addRow(CBEinzelWert);
    f1->addRow(CBRechenWerteausDatei);
    auto* vor = new QGroupBox(QStringLiteral("Vorbelastung [µg/m³]"), t1);
    auto* fv = new QFormLayout(vor);
    Edit3 = NeuesEdit(vor, "Edit3");
    Edit4 = NeuesEdit(vor, "Edit4");
    // These defaults only show until FormShow overwrites them from the settings file.
    Edit3->setText(QStringLiteral("10.0"));
    Edit4->setText(QStringLiteral("40.0"));
    fv->addRow(QStringLiteral("I1V"), Edit3);
    fv->addRow(QStringLiteral("I2V"), Edit4);
    f1->addRow(vor);
    Tabs->addTab(t1, QStringLiteral("Dateien/Vorbelastung"));

    // "Perzentil"
    auto* t2 = new QWidget;
    auto* v2 = new QVBoxLayout(t2);
    auto* fp = new QFormLayout;
    Perzentil = new QSpinBox(t2);
    Perzentil->setObjectName(QStringLiteral("Perzentil"));
    // Percent 1..100; the default 98 is replaced by the stored value in FormShow.
    Perzentil->setRange(1, 100);
    Perzentil->setValue(98);
    fp->addRow(QStringLiteral("Perzentil [%]"), Perzentil);
    v2->addLayout(fp);
    auto* zeit = new QGroupBox(QStringLiteral("Zeitfunktion für Perzentil"), t2);
    auto* g = new QGridLayout(zeit);
    g->addWidget(new QLabel(QStringLiteral("Faktor"), zeit), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Häufigkeit"), zeit), 0, 1);
    // Pointers to the members let one loop create four factor edits and five frequency labels. Row
    // k+1 holds slice k+1; slice 5 gets no edit because its factor is derived and shows in Label10
    // (row 5, column 0).
    QLineEdit** fEdits[4] = {&F1Edit, &F2Edit, &F3Edit, &F4Edit};
    QLabel** hLabels[5] = {&Label5, &Label6, &Label7, &Label8, &Label9};
    for (int k = 0; k < 5; ++k) {
        if (k < 4) {
            *fEdits[k] = NeuesEdit(zeit, QStringLiteral("F%1Edit").arg(k + 1).toLatin1().constData());
            (*fEdits[k])->setText(QStringLiteral("1.0"));
            g->addWidget(*fEdits[k], k + 1, 0);
        }
        *hLabels[k] = new QLabel(zeit);
        (*hLabels[k])->setObjectName(QStringLiteral("Label%1").arg(k + 5));
        g->addWidget(*hLabels[k], k + 1, 1);
    }
    Label10 = new QLabel(QStringLiteral("1.0"), zeit);
    Label10->setObjectName(QStringLiteral("Label10"));
    g->addWidget(Label10, 5, 0);
    v2->addWidget(zeit);
    auto* knoepfe = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Laden ..."), t2);
    Button2 = new QPushButton(QStringLiteral("Speichern ..."), t2);
    Button3 = new QPushButton(QStringLiteral("Reset"), t2);
    for (QPushButton* b : {Button1, Button2, Button3}) knoepfe->addWidget(b);
    v2->addLayout(knoepfe);
    Tabs->addTab(t2, QStringLiteral("Perzentil"));

    // "Berechnungsgebiet"
    auto* t3 = new QWidget;
    auto* v3 = new QVBoxLayout(t3);
    // Builds one axis group: "alle Indizes" ticked, spin boxes 1..999 preset to 1 and 999. The
    // widgets come back through the reference parameters, so the caller's members are set.
    auto gruppe = [&](const QString& titel, QCheckBox*& alle, QSpinBox*& min, QSpinBox*& max, QLabel*& lmin,
                      QLabel*& lmax) {
        auto* box = new QGroupBox(titel, t3);
        auto* fl = new QGridLayout(box);
        alle = new QCheckBox(QStringLiteral("alle Indizes"), box);
        alle->setChecked(true);
        lmin = new QLabel(QStringLiteral("kleinster Index"), box);
        lmax = new QLabel(QStringLiteral("größter Index"), box);
        min = new QSpinBox(box);
        max = new QSpinBox(box);
        min->setRange(1, 999);
        max->setRange(1, 999);
        min->setValue(1);
        max->setValue(999);
        fl->addWidget(alle, 0, 0, 1, 2);
        fl->addWidget(lmin, 1, 0);
        fl->addWidget(min, 1, 1);
        fl->addWidget(lmax, 2, 0);
        fl->addWidget(max, 2, 1);
        v3->addWidget(box);
        return box;
    };
    GroupX = gruppe(QStringLiteral("x-Richtung"), CBxalle, SExmin, SExmax, LabelXmin, LabelXmax);
    GroupY = gruppe(QStringLiteral("y-Richtung"), CByalle, SEymin, SEymax, LabelYmin, LabelYmax);
    // The spin boxes are named here because gruppe leaves them unnamed.
    SExmin->setObjectName(QStringLiteral("SExmin"));
    SExmax->setObjectName(QStringLiteral("SExmax"));
    SEymin->setObjectName(QStringLiteral("SEymin"));
    SEymax->setObjectName(QStringLiteral("SEymax"));
    auto* fk = new QFormLayout;
    SEk = new QSpinBox(t3);
    SEk->setObjectName(QStringLiteral("SEk"));
    // Height level 1..99, default 1.
    SEk->setRange(1, 99);
    SEk->setValue(1);
    fk->addRow(QStringLiteral("Höhenlevel"), SEk);
    CBausDatei = new QCheckBox(QStringLiteral("i,j-Indizes aus Datei lesen"), t3);
    IndexEdit = NeuesEdit(t3, "IndexEdit");
    fk->addRow(CBausDatei);
    fk->addRow(IndexEdit);
    v3->addLayout(fk);
    Tabs->addTab(t3, QStringLiteral("Berechnungsgebiet"));

    // "Verkehrserz. Turbulenz"
    auto* t4 = new QWidget;
    auto* v4 = new QVBoxLayout(t4);
    CBVerkehrserzeuteTurbulenz = new QCheckBox(QStringLiteral("Verkehrserzeute Turbulenz berücksichtigen"), t4);
    v4->addWidget(CBVerkehrserzeuteTurbulenz);
    GroupParameter = new QGroupBox(QStringLiteral("Parameter"), t4);
    auto* fpar = new QFormLayout(GroupParameter);
    Edit1 = NeuesEdit(GroupParameter, "Edit1");
    Edit2 = NeuesEdit(GroupParameter, "Edit2");
    Edit5 = NeuesEdit(GroupParameter, "Edit5");
    fpar->addRow(QStringLiteral("Schwellengeschwindigkeit [m/s]"), Edit1);
    fpar->addRow(QStringLiteral("Exponent"), Edit2);
    fpar->addRow(QStringLiteral("Additive Geschwindigkeitskonstante [m/s]"), Edit5);
    Button4 = new QPushButton(QStringLiteral("Defaultwerte"), GroupParameter);
    fpar->addRow(Button4);
    v4->addWidget(GroupParameter);
    v4->addStretch();
    Tabs->addTab(t4, QStringLiteral("Verkehrserz. Turbulenz"));

    auto* unten = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    Abbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Abbruch->setObjectName(QStringLiteral("Abbruch"));
    unten->addStretch();
    unten->addWidget(BitBtn1);
    unten->addWidget(Abbruch);
    haupt->addLayout(unten);
    BitBtn1->setAutoDefault(false);
    Abbruch->setAutoDefault(false);

    // Every handler below runs inside Guarded under the same label, so an exception in a click
    // handler is caught there.
    auto klick = [this](QAbstractButton* b, void (TStatKennDLG::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { Guarded("TStatKennDLG", [&] { (this->*handler)(); }); });
    };
    klick(BitBtn1, &TStatKennDLG::BitBtn1Click);
    klick(Abbruch, &TStatKennDLG::AbbruchClick);
    klick(Button1, &TStatKennDLG::Button1Click);
    klick(Button2, &TStatKennDLG::Button2Click);
    klick(Button3, &TStatKennDLG::Button3Click);
    klick(Button4, &TStatKennDLG::Button4Click);
    // clicked is emitted for user clicks, not for setChecked, so FormShow calls these handlers
    // itself after it loads the check states.
    klick(CBxalle, &TStatKennDLG::CBxalleClick);
    klick(CByalle, &TStatKennDLG::CByalleClick);
    klick(CBausDatei, &TStatKennDLG::CBausDateiClick);
    klick(CBVerkehrserzeuteTurbulenz, &TStatKennDLG::CBVerkehrserzeuteTurbulenzClick);
    // The dialog filters focus-out and double-click events of every edit; see eventFilter.
    for (QLineEdit* e : {LOGEdit, OutEdit, WndEdit, DirEdit, IndexEdit, Edit1, Edit2, Edit3, Edit4, Edit5, F1Edit, F2Edit,
                         F3Edit, F4Edit})
        e->installEventFilter(this);

    // Reads the parameter file and presets the folder before the size is measured below.
    FormCreate();

    // The size that shows every tab and every field, also those that the
    // check boxes hide: the dialog keeps it (a fixed dialog).
    const QList<QWidget*> wahlweise = {LabelXmin, LabelXmax, SExmin, SExmax, LabelYmin, LabelYmax, SEymin, SEymax,
                                       GroupX, GroupY, IndexEdit, GroupParameter};
    QList<bool> versteckt;
    for (QWidget* w : wahlweise) {
        versteckt << w->isHidden();
        w->setVisible(true);
    }
    // Without invalidating the layout, sizeHint would still be the one computed with the hidden
    // widgets left out.
    layout()->invalidate();
    const QSize voll = sizeHint().expandedTo(minimumSizeHint());
    // Restores each widget's previous hidden state, so the size is measured without changing what
    // is shown.
    for (int k = 0; k < wahlweise.size(); ++k) wahlweise[k]->setHidden(versteckt[k]);
    setFixedSize(voll);
}

TStatKennDLG::~TStatKennDLG() {
    if (StatKennDLG == this) StatKennDLG = nullptr;
}

void TStatKennDLG::FormCreate() {
    // Folder preset; FormShow does not load it and BitBtn1Click does not save it, so it keeps its
    // value between runs.
    DirEdit->setText(PrgDir + QStringLiteral("/aus"));
    Engine.RechneInGebaeuden = LeseRechneInGebaeuden(EinstellungsDatei());
    DialogMelder melder;
    TVerkehrsParameter gelesen;
    // On a read error the defaults fall back to a value-initialised TVerkehrsParameter;
    // Button4Click later copies whichever defaults were kept into Engine.V.
    ParameterdateiOk = LeseParameterdatei(PrgDir + QStringLiteral("/EIN/") + QStringLiteral("vdi_frei.par"), gelesen, melder);
    if (ParameterdateiOk) {
        VerkehrsDefaults = gelesen;
    } else {
        dialogs().error(QStringLiteral("StatKennDLG: Fehler beim Lesen der Datei: vdi_frei.par"));
        VerkehrsDefaults = TVerkehrsParameter{};
    }
}

void TStatKennDLG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show from exec reloads the fields.
    if (!event->spontaneous()) Guarded("TStatKennDLG.FormShow", [this] { FormShow(); });
}

void TStatKennDLG::FormShow() {
    // The dialog starts each showing as cancelled, so closing it any way other than a successful
    // OK counts as a cancel.
    Abgebrochen = true;
    mayClose_ = true;
    const TStatEinstellungen e = LeseStatEinstellungen(EinstellungsDatei(), PrgDir);
    LOGEdit->setText(e.LOGEdit);
    OutEdit->setText(e.OUTEdit);
    IndexEdit->setText(e.IndexEdit);
    WndEdit->setText(e.WndEdit);
    Edit1->setText(e.Edit1);
    Edit2->setText(e.Edit2);
    Edit5->setText(e.Edit5);
    Edit3->setText(e.Edit3);
    Edit4->setText(e.Edit4);
    // The time function goes straight into the engine; ZeigeZeitfunktion at the end derives slice
    // 5 from it and fills the fields.
    Engine.Zeit = e.Zeit;
    SEk->setValue(e.Level);
    SExmin->setValue(e.xmin);
    SExmax->setValue(e.xmax);
    SEymin->setValue(e.ymin);
    SEymax->setValue(e.ymax);
    CBxalle->setChecked(e.xalle);
    CByalle->setChecked(e.yalle);
    CBausDatei->setChecked(e.ausDatei);
    Perzentil->setValue(e.Perzentil);
    // The handlers bring visibility in line with the loaded check states; the turbulence box keeps
    // its current state.
    CBxalleClick();
    CByalleClick();
    CBausDateiClick();
    CBVerkehrserzeuteTurbulenzClick();
    ZeigeZeitfunktion();
}

void TStatKennDLG::Fokus(QWidget* w) {
    // Show the tab of the control, then focus it once the current event is done.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // indexOf gives -1 for widgets that are not tab pages, so the walk up the parents stops at
        // the page that holds the control.
        const int index = Tabs->indexOf(p);
        if (index >= 0) {
            Tabs->setCurrentIndex(index);
            break;
        }
    }
    // A focus change made at once could be overridden by the focus move still in progress; the
    // zero-delay timer runs after it. The timer is bound to w, so it is dropped if w is deleted
    // first.
    QTimer::singleShot(0, w, [w] { w->setFocus(Qt::OtherFocusReason); });
}

// The bounds are inclusive: for Edit2, with range 0.1..1, "1" passes and "1.5" is rejected with
// the range message.
bool TStatKennDLG::PruefeEingabe(const QString& text, long double minimum, long double maximum) {
    long double v = 0;
    if (!TextToReal(text, v)) {
        dialogs().error(QStringLiteral("Unzulässige Eingabe in der ") + QString::number(static_cast<long long>(v)) +
                        QStringLiteral("-ten Stelle !"));
        return false;
    }
    if (v < minimum || v > maximum) {
        dialogs().error(QStringLiteral("Eingabe außerhalb der zulässigen Bereichs von ") + Trim(0, 2, minimum) +
                        QStringLiteral(" ... ") + Trim(0, 2, maximum));
        return false;
    }
    return true;
}

// Removes blanks at both ends of the output name; the extension and folder checks rely on the
// trimmed text.
void TStatKennDLG::AusgabedateiUebernehmen() { OutEdit->setText(TrimBlanks(OutEdit->text())); }

bool TStatKennDLG::PruefeName(QLineEdit* edit) {
    // The wording of the Latin-1 message depends on whether the field holds a folder or a file
    // name.
    if (!Latin1Pruefen(edit->text(), edit == DirEdit ? QStringLiteral("Der Ordnername") : QStringLiteral("Der Dateiname")))
        return false;
    // Only the output name is tested as a folder, after Engine.StatistikPfad has resolved it
    // against the program folder; an empty name skips this test.
    if (edit == OutEdit && !OutEdit->text().isEmpty() &&
        directory_exists(ToPath(Engine.StatistikPfad(PrgDir, OutEdit->text())))) {
        dialogs().error(QStringLiteral("Ausgabedatei ") + OutEdit->text() +
                        QStringLiteral(" ist ein Ordner! Bitte einen Dateinamen angeben."));
        return false;
    }
    return true;
}

bool TStatKennDLG::EditExit(QLineEdit* edit) {
    if (edit == OutEdit || edit == LOGEdit || edit == WndEdit || edit == DirEdit || edit == IndexEdit) {
        if (edit == OutEdit) AusgabedateiUebernehmen();
        // An empty folder or index field is accepted; the other three name fields must not be
        // empty.
        if (edit->text().isEmpty() && edit != DirEdit && edit != IndexEdit) {
            dialogs().error(QStringLiteral("Leere Eingabe im Feld für Ausgabedatei nicht zulässig !"));
            Fokus(edit);
            return false;
        }
        if (PruefeName(edit)) return true;
        Fokus(edit);
        return false;
    }
    // Each numeric edit has an inclusive range and the engine field it feeds; a valid value is
    // stored as soon as the field is left, not only on OK.
    struct Bereich {
        QLineEdit* edit;
        long double min, max;
        long double* ziel;
    };
    const Bereich bereiche[] = {
        {Edit3, 0, 1000, &Engine.I1V}, {Edit4, 0, 1000, &Engine.I2V},
        {F1Edit, 0, 20, &Engine.Zeit.s[0].f}, {F2Edit, 0, 20, &Engine.Zeit.s[1].f},
        {F3Edit, 0, 20, &Engine.Zeit.s[2].f}, {F4Edit, 0, 20, &Engine.Zeit.s[3].f},
        {Edit1, 0, 20, &Engine.V.us}, {Edit2, 0.1L, 1, &Engine.V.a}, {Edit5, 0, 5, &Engine.V.du},
    };
    for (const Bereich& b : bereiche) {
        if (b.edit != edit) continue;
        if (!PruefeEingabe(edit->text(), b.min, b.max)) {
            Fokus(edit);
            return false;
        }
        TextToReal(edit->text(), *b.ziel);
        // The factor is already stored when f5 is tested, so a rejected factor stays in
        // Engine.Zeit; BitBtn1Click therefore tests f5 again. Example with the reset frequencies:
        // f1 = 20, f2..f4 = 1 gives sum f_k h_k = 23*25/168 = 575/168, so f5 = (168 - 575)/68 ≈
        // -5.99 and the field is refused.
        if (edit == F1Edit || edit == F2Edit || edit == F3Edit || edit == F4Edit) {
            AktualisiereFaktor5();
            if (Engine.Zeit.s[4].f < 0) {
                dialogs().error(QStringLiteral("Eingabewert zu groß! ") + QLatin1Char('\n') +
                                QStringLiteral("Verursacht negativen Faktor für die 5. Stufe !"));
                Fokus(edit);
                return false;
            }
        }
        return true;
    }
    // An edit in neither list is accepted without change.
    return true;
}

bool TStatKennDLG::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move of the focus inside the dialog counts, and none to Abbruch.
        const bool innen = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // Window switches and popups are not inner focus reasons, so opening a picker does not
        // validate. The result of EditExit is ignored: its own error box and Fokus call bring the
        // user back to the field.
        if (innen && QApplication::focusWidget() != Abbruch && isVisible())
            Guarded("TStatKennDLG.Exit", [&] { EditExit(edit); });
    } else if (edit && event->type() == QEvent::MouseButtonDblClick) {
        Guarded("TStatKennDLG.DblClick", [&] {
            if (edit == LOGEdit) LOGEditDblClick();
            else if (edit == WndEdit) WndEditDblClick();
            else if (edit == OutEdit) OutEditDblClick();
            else if (edit == IndexEdit) IndexEditDblClick();
            else if (edit == DirEdit) DirEditDblClick();
        });
        // Returning true for the five name fields keeps the edit from also handling the double
        // click as a word selection; the numeric edits keep the default handling.
        return edit == LOGEdit || edit == WndEdit || edit == OutEdit || edit == IndexEdit || edit == DirEdit;
    }
    return QDialog::eventFilter(watched, event);
}

void TStatKennDLG::AktualisiereFaktor5() {
    Engine.Zeit.AktualisiereFaktor5();
    // Label10 is the only place where the derived fifth factor is shown.
    Label10->setText(Trim(8, 4, Engine.Zeit.s[4].f));
}

void TStatKennDLG::ZeigeZeitfunktion() {
    // Ableiten recomputes h5 = 1 - (h1 + .. + h4) before f5; a negative f5 resets the whole
    // function to its defaults instead of keeping the entries.
    Engine.Zeit.Ableiten();
    if (Engine.Zeit.s[4].f < 0) {
        dialogs().error(QStringLiteral("Eingaben in Feld 1 bis 4 für Faktor führt zu negativem 5. Wert: ") + Label10->text() +
                        QStringLiteral(" Faktor und Häufigkeit werden zurückgesetzt!"));
        Engine.Zeit.Reset();
    }
    QLineEdit* f[4] = {F1Edit, F2Edit, F3Edit, F4Edit};
    QLabel* h[5] = {Label5, Label6, Label7, Label8, Label9};
    for (int k = 0; k < 4; ++k) f[k]->setText(Trim(8, 4, Engine.Zeit.s[static_cast<size_t>(k)].f));
    Label10->setText(Trim(8, 4, Engine.Zeit.s[4].f));
    // Frequencies show as whole percent: 25/168 gives 14.88, shown as "15 %", and 68/168 gives
    // 40.48, shown as "40 %".
    for (int k = 0; k < 5; ++k)
        h[k]->setText(QString::number(static_cast<long long>(std::nearbyint(100 * Engine.Zeit.s[static_cast<size_t>(k)].h))) +
                      QStringLiteral(" %"));
}

bool TStatKennDLG::LeseEGXDatei(const QString& name) {
    // A missing file is reported both as a box and in the session log, and the time function is
    // left as it was.
    if (!file_exists(ToPath(name))) {
        const QString text = QStringLiteral("Emgdatei ") + name + QStringLiteral(" existiert nicht ! ");
        dialogs().error(text);
        SessionLog(text);
        return false;
    }
    bool ok = false;
    // LiesZeitfunktion reads straight into Engine.Zeit; an exception counts as a failed read.
    // Button1Click redraws the fields only when the read succeeded.
    try {
        ok = LiesZeitfunktion(ToPath(name), Engine.Zeit);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        const QString text = QStringLiteral("Fehler in Emgdatei") + name;
        dialogs().error(text);
        SessionLog(text);
    }
    return ok;
}

void TStatKennDLG::SchreibeEGXDatei(const QString& name) {
    // Declining the overwrite question ends the save silently.
    if (file_exists(ToPath(name)) &&
        !dialogs().askYesNo(MsgType::Warning,
                            QStringLiteral(" Datei ") + FilePart(name) + QStringLiteral(" existiert. Überschreiben?")))
        return;
    try {
        // The text is built from the current time function and the current time; any exception
        // becomes one error box naming the file.
        write_file_atomic(resolve_path(ToPath(name)), ZeitfunktionText(Engine.Zeit, NowText()));
    } catch (const std::exception&) {
        dialogs().error(QStringLiteral("Fehler beim Speichern von ") + name);
    }
}

// The pickers share one filter list; a file to be written is chosen with the
// save dialog, which also takes a name that does not exist yet.
QString TStatKennDLG::OeffneDatei(const QString& title, int filter, const QString& fileName, const QString& dir,
                                  bool speichern) {
    FileDialogRequest dialogRequest;
    dialogRequest.title = title;
    dialogRequest.filter = QString::fromUtf8(kFilter);
    dialogRequest.filterIndex = filter;
    dialogRequest.fileName = fileName;
    dialogRequest.initialDir = dir;
    // The save dialog also accepts a name that does not exist yet, which the output and EGX
    // pickers need.
    return speichern ? dialogs().saveFile(dialogRequest) : dialogs().openFile(dialogRequest);
}

void TStatKennDLG::LOGEditDblClick() {
    const QString f = OeffneDatei(QStringLiteral("ZEPHLO-Log-Datei öffnen ..."), 1, QStringLiteral("*.log"), PrgDir);
    if (!f.isEmpty()) LOGEdit->setText(f);
}
void TStatKennDLG::WndEditDblClick() {
    const QString f = OeffneDatei(QStringLiteral("Windstatistik öffnen ..."), 2, QStringLiteral("*.wnd"), PrgDir);
    if (!f.isEmpty()) WndEdit->setText(f);
}
void TStatKennDLG::OutEditDblClick() {
    // The output picker starts in the AUS folder below the program folder with the skw filter; the
    // picked name is then trimmed and checked like a typed one.
    const QString f = OeffneDatei(QStringLiteral("Ausgabedatei für Statistische Kennwerte"), 4, QStringLiteral("*.skw"),
                                  PrgDir + QStringLiteral("/AUS"), true);
    if (f.isEmpty()) return;
    OutEdit->setText(f);
    AusgabedateiUebernehmen();
    // A failed check only moves the focus back; the picked name stays in the field.
    if (!PruefeName(OutEdit)) Fokus(OutEdit);
}
void TStatKennDLG::IndexEditDblClick() {
    const QString f = OeffneDatei(QStringLiteral("Index-Datei öffnen ..."), 5, QStringLiteral("*.ind"),
                                  PrgDir + QStringLiteral("/EIN"));
    if (!f.isEmpty()) IndexEdit->setText(f);
}
void TStatKennDLG::DirEditDblClick() {
    if (!SelDir) return;
    SelDir->Ausfuehren(DirEdit->text());
    // After a cancelled chooser the label keeps its previous text, which then replaces the field's
    // text.
    DirEdit->setText(SelDir->ActualDir->text());
}
void TStatKennDLG::Button1Click() {
    // No start folder is given, so the file dialog chooses its own.
    const QString f = OeffneDatei(QStringLiteral("EGX-Datei öffnen ..."), 3, QStringLiteral("*.egn;*.egb;*.egr"), QString());
    if (!f.isEmpty() && LeseEGXDatei(f)) ZeigeZeitfunktion();
}
void TStatKennDLG::Button2Click() {
    const QString f =
        OeffneDatei(QStringLiteral("EGX-Datei speichern ..."), 3, QStringLiteral("*.egn;*.egb;*.egr"), QString(), true);
    if (!f.isEmpty()) SchreibeEGXDatei(f);
}
void TStatKennDLG::Button3Click() {
    // Reset followed by ZeigeZeitfunktion shows 1.0 for all factors and 15 % / 40 % for the
    // frequencies.
    Engine.Zeit.Reset();
    ZeigeZeitfunktion();
}
void TStatKennDLG::Button4Click() {
    // Copies the defaults kept by FormCreate into the engine and shows them; the engine values
    // change at once, not only on OK.
    Engine.V = VerkehrsDefaults;
    Edit1->setText(Trim(10, 2, Engine.V.us));
    Edit2->setText(Trim(10, 3, Engine.V.a));
    Edit5->setText(Trim(10, 2, Engine.V.du));
}
void TStatKennDLG::CBxalleClick() {
    // With "alle Indizes" ticked, the min/max controls are hidden; their values are still saved on
    // OK.
    for (QWidget* w : {static_cast<QWidget*>(SExmin), static_cast<QWidget*>(SExmax), static_cast<QWidget*>(LabelXmin),
                       static_cast<QWidget*>(LabelXmax)})
        w->setVisible(!CBxalle->isChecked());
}
void TStatKennDLG::CByalleClick() {
    for (QWidget* w : {static_cast<QWidget*>(SEymin), static_cast<QWidget*>(SEymax), static_cast<QWidget*>(LabelYmin),
                       static_cast<QWidget*>(LabelYmax)})
        w->setVisible(!CByalle->isChecked());
}
void TStatKennDLG::CBausDateiClick() {
    // The index file and the index window are alternatives: one is shown, the other hidden.
    IndexEdit->setVisible(CBausDatei->isChecked());
    GroupX->setVisible(!CBausDatei->isChecked());
    GroupY->setVisible(!CBausDatei->isChecked());
}
void TStatKennDLG::CBVerkehrserzeuteTurbulenzClick() { GroupParameter->setVisible(CBVerkehrserzeuteTurbulenz->isChecked()); }

void TStatKennDLG::AbbruchClick() {
    Abgebrochen = true;
    // mayClose_ must be true before reject, or the overridden reject would refuse to close.
    mayClose_ = true;
    QDialog::reject();
}

void TStatKennDLG::reject() {
    // Escape reaches this; after a failed OK, mayClose_ stays false, so Escape and the close box
    // do nothing until Abbruch, a successful OK or the next showing.
    if (mayClose_) QDialog::reject();
}

void TStatKennDLG::closeEvent(QCloseEvent* event) {
    if (!mayClose_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStatKennDLG::BitBtn1Click() {
    // Both flags are cleared or set first; each later step runs only while mayClose_ is still
    // true.
    Abgebrochen = false;
    mayClose_ = true;
    // Marks the OK as failed and keeps the dialog open; a null control leaves the focus where it
    // is.
    auto fehlschlag = [this](QWidget* fokus) {
        mayClose_ = false;
        if (fokus) Fokus(fokus);
    };
    // Once one step has failed, later reads are skipped, so only the first error is shown.
    auto lies = [&](QLineEdit* edit, long double& ziel) {
        if (!mayClose_) return;
        if (!TextToReal(edit->text(), ziel)) {
            dialogs().error(QStringLiteral("Fehlerhafte Eingabe"));
            fehlschlag(edit);
        }
    };
    // 2. background
    lies(Edit3, Engine.I1V);
    lies(Edit4, Engine.I2V);
    // 3. traffic-induced turbulence
    if (mayClose_) {
        // Without turbulence the neutral values are used: no additive speed, exponent 1, threshold
        // 0; K is always set to 1.
        if (CBVerkehrserzeuteTurbulenz->isChecked()) {
            lies(Edit5, Engine.V.du);
            lies(Edit2, Engine.V.a);
            lies(Edit1, Engine.V.us);
        } else {
            Engine.V.du = 0;
            Engine.V.a = 1;
            Engine.V.us = 0;
        }
        Engine.V.K = 1;
    }
    // 4. computation speeds
    if (mayClose_) {
        // The standard speeds are set first, so every outcome except a successful read leaves them
        // in place.
        Engine.x = kStandardGeschwindigkeiten;
        Engine.RechenwerteAusDatei = false;
        if (CBRechenWerteausDatei->isChecked()) {
            // The file is always EIN/u_rechen.dat below the program folder. A missing or faulty
            // file only warns, and the OK goes on with the standard speeds.
            const QString datei = PrgDir + QStringLiteral("/EIN/") + QStringLiteral("u_rechen.dat");
            std::array<long double, kStufen> x{};
            RechenwerteStatus status = RechenwerteStatus::Fehlt;
            try {
                status = LeseRechenwerte(datei, x);
            } catch (const std::exception&) {
                status = RechenwerteStatus::Fehlerhaft;
            }
            if (status == RechenwerteStatus::Gelesen) {
                Engine.x = x;
                Engine.RechenwerteAusDatei = true;
                SessionLog(QStringLiteral("Aus Datei gelesene Rechenwerte der Geschwindigkeit für die 9 Geschwindigkeitsstufen:"));
                for (int n = 0; n < kStufen; ++n)
                    SessionLog(QStringLiteral("  Stufe ") + QString::number(n + 1) + QStringLiteral(" : ") +
                               Trim(5, 1, x[static_cast<size_t>(n)]) + QStringLiteral(" m/s"));
            } else if (status == RechenwerteStatus::Fehlerhaft) {
                dialogs().warning(QStringLiteral("Fehlerhafte Datei mit Rechenwerten der Geschwindigkeit ") + datei +
                                  QStringLiteral("!") + QStringLiteral(" Es werden die Vorgabewerte verwendet!"));
            } else {
                dialogs().warning(QStringLiteral("Datei mit Rechenwerten der Geschwindigkeit ") + datei +
                                  QStringLiteral(" existiert nicht! Es werden die Vorgabewerte verwendet!"));
            }
        }
    }
    // 5. extension (of the name without blanks at its ends)
    if (mayClose_) AusgabedateiUebernehmen();
    // Declining the question keeps the name as entered, and the OK goes on.
    if (mayClose_ && GetExt(OutEdit->text()).toUpper() != QStringLiteral("SKW")) {
        if (dialogs().askYesNo(MsgType::Warning, QStringLiteral(" Ausgabedatei ") + OutEdit->text() +
                                                     QStringLiteral(" hat nicht die Dateierweiterung *.SKW! Ändern?")))
            OutEdit->setText(ChangeExt(OutEdit->text(), QStringLiteral("SKW")));
    }
    // The names go into the statistics file and the settings: each must be
    // held by Latin-1, and the output must not be a folder.
    for (QLineEdit* e : {OutEdit, LOGEdit, WndEdit, DirEdit, IndexEdit})
        if (mayClose_ && !PruefeName(e)) fehlschlag(e);
    // 6. overwrite
    if (mayClose_ && file_exists(ToPath(Engine.StatistikPfad(PrgDir, OutEdit->text())))) {
        // Declining the overwrite keeps the dialog open without moving the focus.
        if (!dialogs().askYesNo(MsgType::Warning, QStringLiteral(" Ausgabedatei ") + FilePart(OutEdit->text()) +
                                                      QStringLiteral(" existiert. Überschreiben?")))
            fehlschlag(nullptr);
    }
    // 7. time function
    if (mayClose_ && Engine.Zeit.s[4].f < 0) {
        // This catches a negative f5 left behind by a factor that EditExit refused.
        dialogs().error(QStringLiteral("Eingaben in Feld 1 bis 4 für Faktor führt zu negativem 5. Wert: ") + Label10->text());
        fehlschlag(nullptr);
    }
    // 8. index window
    if (mayClose_ && !CBxalle->isChecked() && SExmax->value() < SExmin->value()) {
        // The window is checked only when "alle Indizes" is not ticked; an equal min and max is
        // accepted.
        dialogs().error(QStringLiteral("Bei Berechnungsgebiet ist in x-Richtung kleinster Index größer als größter Index !"));
        fehlschlag(SExmin);
    }
    if (mayClose_ && !CByalle->isChecked() && SEymax->value() < SEymin->value()) {
        dialogs().error(QStringLiteral("Bei Berechnungsgebiet ist in y-Richtung kleinster Index größer als größter Index !"));
        fehlschlag(SEymin);
    }
    // Any failure above returns with the dialog still open.
    if (!mayClose_) return;
    // 9. settings
    TStatEinstellungen e;
    // The settings are written before accept; FormShow reads the same file on the next showing.
    e.LOGEdit = LOGEdit->text();
    e.OUTEdit = OutEdit->text();
    e.IndexEdit = IndexEdit->text();
    e.WndEdit = WndEdit->text();
    e.Edit1 = Edit1->text();
    e.Edit2 = Edit2->text();
    e.Edit5 = Edit5->text();
    e.Edit3 = Edit3->text();
    e.Edit4 = Edit4->text();
    e.Zeit = Engine.Zeit;
    e.Level = SEk->value();
    e.xmin = SExmin->value();
    e.xmax = SExmax->value();
    e.ymin = SEymin->value();
    e.ymax = SEymax->value();
    e.xalle = CBxalle->isChecked();
    e.yalle = CByalle->isChecked();
    e.ausDatei = CBausDatei->isChecked();
    e.Perzentil = Perzentil->value();
    e.VerkehrserzeuteTurbulenz = CBVerkehrserzeuteTurbulenz->isChecked();
    SchreibeStatEinstellungen(EinstellungsDatei(), e);
    accept();
}

void TStatKennDLG::BerechneKennwerte(const QString& name) {
    // Called after exec has returned; the widgets still exist and are copied into the engine's
    // input record for this run.
    TStatEingaben& E = Engine.E;
    E.LOGEdit = LOGEdit->text();
    E.WndEdit = WndEdit->text();
    E.OutEdit = OutEdit->text();
    E.DirEdit = DirEdit->text();
    E.IndexEdit = IndexEdit->text();
    E.SEk = SEk->value();
    E.Perzentil = Perzentil->value();
    E.CBxalle = CBxalle->isChecked();
    E.CByalle = CByalle->isChecked();
    E.SExmin = SExmin->value();
    E.SExmax = SExmax->value();
    E.SEymin = SEymin->value();
    E.SEymax = SEymax->value();
    E.CBausDatei = CBausDatei->isChecked();
    E.CBEinzelWert = CBEinzelWert->isChecked();
    E.Verkehr = CBVerkehrserzeuteTurbulenz->isChecked();
    // Lives only for this call, so the engine's callbacks reach the dialog only while
    // BerechneKennwerte runs.
    DialogUmgebung umgebung(*this);
    Engine.BerechneKennwerte(name, umgebung);
    // The engine may change the single-value flag; the box shows the value it ends with.
    CBEinzelWert->setChecked(E.CBEinzelWert);
}

// Writes all outputs in one engine call, with the current time and the program's version text.
void TStatKennDLG::SchreibeAusgaben(const QString& name) { Engine.SchreibeAusgaben(PrgDir, name, NowText(), VersionText); }

// ---- The main window's command ----

void StatistischeKennwerteBerechnen(TZEPHLOMain& main) {
    TStatKennDLG* dlg = StatKennDLG;
    if (!dlg) return;
    // exec triggers FormShow through showEvent and returns after accept or reject; Abgebrochen
    // then tells which one ended it.
    dlg->exec();
    if (!dlg->Abgebrochen) {
        // Locks the run commands only for a started computation.
        main.SperreAusfuehren();
        SessionLog(QStringLiteral("Berechnung statistischer Kenngrößen begonnen am: ") + NowText());
        // An unexpected error (a file that cannot be written) ends the
        // computation like its own error exits: reported, nothing written.
        if (!Guarded("BerechneKennwerte", [&] { dlg->BerechneKennwerte(dlg->OutEdit->text()); })) dlg->Abgebrochen = true;
    }
    if (!dlg->Abgebrochen) {
        // The outputs are written together or not at all; a file that cannot
        // be written ends the computation as failed.
        try {
            // Runs only if the dialog was accepted and the computation was not cancelled or
            // failed.
            dlg->SchreibeAusgaben(dlg->OutEdit->text());
        } catch (const std::exception& e) {
            // Meldung turns the exception into the text used both in the box and in the log line.
            const QString text = Meldung(e);
            dialogs().error(text);
            SessionLog(QStringLiteral("FEHLER: ") + text);
            dlg->Abgebrochen = true;
        }
    }
    // The log line depends only on the final value of Abgebrochen.
    if (dlg->Abgebrochen)
        SessionLog(QStringLiteral("Berechnung statistischer Kenngrößen abgebrochen am: ") + NowText());
    else
        SessionLog(QStringLiteral("Berechnung statistischer Kenngrößen beendet am: ") + NowText());
    // Runs on every path, including after a cancelled dialog when nothing was locked.
    main.GibAusfuehrenFrei();
}

}  // namespace zephlo
