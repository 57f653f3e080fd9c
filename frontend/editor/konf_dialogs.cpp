/*
 * Builds the dialogs a configuration window uses: domain size and cell counts, inner grid heights,
 * grid rotation with roughness and reference coordinates, building-height selection, source entry
 * and drawing settings. Four of them (domain, heights, building height, sources) are shared single
 * instances held in guarded pointers; an accessor first takes the form the session restored under
 * that class name, otherwise it creates one parented to the main window. They read and write the
 * window's KonfDaten through a TKonfDLG pointer handed over by Activate or the constructor before
 * the dialog runs. Each accept override validates the input and keeps the dialog open on refusal.
 */
#include "editor/konf_dialogs.h"

#include "common/text.h"
#include "editor/konf_file.h"
#include "editor/konfdlg.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/zroutines.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace zephlo {

namespace {

// The value is set after the range, so QSpinBox clamps it into lo..hi; the object name is set from
// the given text.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// The signals connect to the virtual QDialog::accept and reject, so the overrides below run and
// their validation decides whether the dialog closes.
QDialogButtonBox* OkCancelButtons(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

// Formats with the 6 and 2 of QRealToText, then strips the padding blanks so labels and edits hold
// no leading spaces.
QString Num62(Real v) { return TrimBlanks(QRealToText(6, 2, v)); }
// std::nearbyint in the default rounding mode sends halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int RoundEven(Real v) { return static_cast<int>(std::nearbyint(v)); }

// QPointer turns null once its dialog is deleted, so the next accessor call finds or creates a
// fresh one.
QPointer<TGrenzDLG> gGrenz;
QPointer<TZChaDLG> gZCha;
QPointer<TZSelDLG> gZSel;
QPointer<TQSelDLG> gQSel;

// qobject_cast yields null when the session form has another type, and the fallback then creates a
// new dialog.
template <class T>
T* Instance(QPointer<T>& global, const char* name) {
    if (!global) global = qobject_cast<T*>(SessionForm(name));
    if (!global) global = new T(ZEPHLOMain);
    return global;
}

// The factories assign the new dialog to the shared pointer, so a form the session creates is the
// same one the accessors return later.
const SessionFormRegistration regZCha(3, "TZChaDLG", [](TZEPHLOMain& m) { return gZCha = new TZChaDLG(&m); });
const SessionFormRegistration regQSel(4, "TQSelDLG", [](TZEPHLOMain& m) { return gQSel = new TQSelDLG(&m); });
const SessionFormRegistration regZSel(6, "TZSelDLG", [](TZEPHLOMain& m) { return gZSel = new TZSelDLG(&m); });
const SessionFormRegistration regGrenz(9, "TGrenzDLG", [](TZEPHLOMain& m) { return gGrenz = new TGrenzDLG(&m); });

}  // namespace

// Both must hold: text that does not parse and a number beyond ±kMaxKoordinate are refused alike.
bool KoordinatenText(const QString& text, long double& v) { return TextToReal(text, v) && KoordinateZulaessig(v); }

TGrenzDLG* GrenzDLG() { return Instance(gGrenz, "TGrenzDLG"); }
TZChaDLG* ZChaDLG() { return Instance(gZCha, "TZChaDLG"); }
TZSelDLG* ZSelDLG() { return Instance(gZSel, "TZSelDLG"); }
TQSelDLG* QSelDLG() { return Instance(gQSel, "TQSelDLG"); }

// ---- domain ----

TGrenzDLG::TGrenzDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GrenzDLG"));
    setWindowTitle(QStringLiteral("Gebietsdefinition"));
    auto* layout = new QVBoxLayout(this);
    auto* counts = new QGroupBox(QStringLiteral("Anzahl der Gitterzellen"), this);
    auto* cf = new QFormLayout(counts);
    // Counts run from 5 (3 vertically) up to kMaxZellen; the defaults are replaced by Refill.
    SENx = Spin(counts, "SENx", 5, kMaxZellen, kMaxZellen);
    SENy = Spin(counts, "SENy", 5, kMaxZellen, kMaxZellen);
    SENz = Spin(counts, "SENz", 3, kMaxZellen, 10);
    cf->addRow(QStringLiteral("x-Richtung"), SENx);
    cf->addRow(QStringLiteral("y-Richtung"), SENy);
    cf->addRow(QStringLiteral("z-Richtung"), SENz);
    auto* sizes = new QGroupBox(QStringLiteral("Gebietsgröße [m]"), this);
    auto* sf = new QFormLayout(sizes);
    SELx = Spin(sizes, "SELx", 1, 9999, 300);
    SELy = Spin(sizes, "SELy", 1, 9999, 300);
    SELz = Spin(sizes, "SELz", 1, 9999, 100);
    sf->addRow(QStringLiteral("x-Richtung"), SELx);
    sf->addRow(QStringLiteral("y-Richtung"), SELy);
    sf->addRow(QStringLiteral("z-Richtung"), SELz);
    auto* more = new QFormLayout;
    // Degrees against north, shown with the +90 offset of WinkelGrad; the range covers one full
    // turn.
    SEWin = Spin(this, "SEWin", -90, 270, 90);
    SEzz0 = Spin(this, "SEzz0", 1, 999, 10);
    SEz0wand = Spin(this, "SEz0wand", 1, 99, 1);
    more->addRow(QStringLiteral("Drehung der x-Achse gegen Nord [Grad]"), SEWin);
    more->addRow(QStringLiteral("Bodenrauhigkeit [cm]"), SEzz0);
    more->addRow(QStringLiteral("Rauhigkeit der Wände [cm]"), SEz0wand);
    layout->addWidget(counts);
    layout->addWidget(sizes);
    layout->addLayout(more);
    layout->addWidget(OkCancelButtons(this));
}

// Shows the window's values rounded; values outside a spin box's range are clamped by it, so a
// length of 12000 m appears as 9999.
void TGrenzDLG::Refill(const TKonfDLG& w) {
    SELx->setValue(RoundEven(w.K.LaengeX));
    SELy->setValue(RoundEven(w.K.LaengeY));
    SELz->setValue(RoundEven(w.K.LaengeZ));
    SENx->setValue(w.K.nx);
    SENy->setValue(w.K.ny);
    SENz->setValue(w.K.nz);
    // Drehung 0 gives 0 + 90 = 90, the default shown for an x axis pointing east.
    SEWin->setValue(RoundEven(w.K.Drehung * 180 / kPiKonf) + 90);
}

// Each axis needs size ≥ 0.1 m × cell count: 29 cells need at least 2.9 m, so a size of 2 is
// refused and the dialog stays open.
void TGrenzDLG::accept() {
    const QSpinBox* const counts[3] = {SENx, SENy, SENz};
    const QSpinBox* const sizes[3] = {SELx, SELy, SELz};
    for (int a = 0; a < 3; ++a) {
        if (sizes[a]->value() < kMinLinienAbstand * counts[a]->value()) {
            dialogs().message(MsgType::Error,
                              QStringLiteral("Maschenweite unter 0.1 m unzulässig (Gebietsgröße durch Anzahl der "
                                             "Gitterzellen) !"),
                              OkOnly);
            return;
        }
    }
    QDialog::accept();
}

// ---- grid heights ----

TZChaDLG::TZChaDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZChaDLG"));
    setWindowTitle(QStringLiteral("Gitterhöhen ändern"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Gitterhöhe"), this);
    auto* f = new QFormLayout(group);
    SEk = Spin(group, "SEk", 1, 1, 1);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* row = new QHBoxLayout;
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("m"), group));
    f->addRow(QStringLiteral("Index"), SEk);
    f->addRow(QStringLiteral("Höhe"), row);
    layout->addWidget(group);
    layout->addWidget(OkCancelButtons(this));
    // Slots run through Guarded under a name, so their errors are handled there rather than
    // escaping the event loop.
    connect(SEk, &QSpinBox::valueChanged, this, [this] { Guarded("SEkChange", [this] { SEkChange(); }); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Guarded("Edit1Exit", [this] { Edit1Exit(); }); });
    // The filter catches focus arriving at SEk, which calls SEkEnter.
    SEk->installEventFilter(this);
}

// Metre height of z line k; lines run 0..nz, with 0 the bottom and nz the top of the domain.
Real TZChaDLG::Hoehe(int k) const { return win_->K.ZLinien[k].Modell; }

void TZChaDLG::Activate(TKonfDLG* w) {
    win_ = w;
    FehlerIndex = -1;
    const int nz = w->K.nz;
    SEk->blockSignals(true);
    SEk->setRange(1, std::max(1, nz - 1));
    SEk->blockSignals(false);
    // Only the inner levels can be changed; with one layer there is none.
    SEk->setEnabled(nz >= 2);
    Edit1->setEnabled(nz >= 2);
    Edit1->setText(nz >= 2 ? Num62(Hoehe(SEk->value())) : QString());
}

// While an entry is refused, the edit keeps the refused text so ShowError can report that entry.
void TZChaDLG::SEkChange() {
    if (!win_ || win_->K.nz < 2) return;
    if (FehlerIndex >= 0) return;  // the refused entry is reported first
    Edit1->setText(Num62(Hoehe(SEk->value())));
}

// Runs when editing finishes. A height is taken only if it lies at least 0.1 m from both
// neighbouring lines: neighbours at 10 and 20 m allow 10.1 to 19.9. Otherwise the index goes to
// FehlerIndex and the line stays as it was.
void TZChaDLG::Edit1Exit() {
    if (!win_ || win_->K.nz < 2) return;
    FehlerIndex = -1;
    const int k = SEk->value();
    long double v = 0;
    if (!TextToReal(Edit1->text(), v) || v < Hoehe(k - 1) + 0.1L || v > Hoehe(k + 1) - 0.1L) {
        FehlerIndex = k;
        return;
    }
    // The window is marked changed only when the stored value really differs.
    if (win_->K.ZLinien[k].Modell != v) {
        win_->K.ZLinien[k].Modell = v;
        win_->Geaendert = true;
    }
}

// The spin box returns to the refused index with signals blocked, so SEkChange does not overwrite
// the text before the message names the allowed interval.
void TZChaDLG::ShowError() {
    const int k = FehlerIndex;
    SEk->blockSignals(true);
    SEk->setValue(k);
    SEk->blockSignals(false);
    dialogs().message(MsgType::Error,
                      QStringLiteral("Ungültige numerische Eingabe für Gitterhöhe\noder nicht im Intervall von ") +
                          Num62(Hoehe(k - 1) + 0.1L) + QStringLiteral(" m bis ") + Num62(Hoehe(k + 1) - 0.1L) +
                          QStringLiteral(" m !"),
                      OkOnly);
    Edit1->setFocus();
}

// Leaving the edit for the spin box fires editingFinished first, so a refused entry is already in
// FehlerIndex when this focus handler runs.
void TZChaDLG::SEkEnter() {
    if (!win_ || win_->K.nz < 2) return;
    if (FehlerIndex >= 0)
        ShowError();
    else
        Edit1->setText(Num62(Hoehe(SEk->value())));
}

bool TZChaDLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SEk && event->type() == QEvent::FocusIn) Guarded("SEkEnter", [this] { SEkEnter(); });
    // The base result is returned, so the focus event still reaches the spin box.
    return QDialog::eventFilter(watched, event);
}

// The current text is checked again because editingFinished may not have fired before OK; a
// refusal keeps the dialog open.
void TZChaDLG::accept() {
    if (win_ && win_->K.nz >= 2) Edit1Exit();
    if (FehlerIndex >= 0) {
        ShowError();
        return;
    }
    QDialog::accept();
}

// Heights taken earlier by Edit1Exit are already in K, so Cancel discards only the refused entry.
void TZChaDLG::reject() {
    FehlerIndex = -1;
    QDialog::reject();
}

// ---- grid parameters ----

TWinkDLG::TWinkDLG(TKonfDLG* w, QWidget* parent) : QDialog(parent), win_(w) {
    setObjectName(QStringLiteral("WinkDLG"));
    setWindowTitle(QStringLiteral("ZEPHLO Rechengitter"));
    auto* layout = new QVBoxLayout(this);
    auto* rot = new QGroupBox(QStringLiteral("Drehung der x-Achse gegen Nord"), this);
    auto* rl = new QHBoxLayout(rot);
    // The allowed rotation runs from -kMaxWinkel to kMaxWinkel degrees.
    Winkel = Spin(rot, "Winkel", -static_cast<int>(kMaxWinkel), static_cast<int>(kMaxWinkel), 90);
    rl->addWidget(Winkel);
    rl->addWidget(new QLabel(QStringLiteral("Grad"), rot));
    auto* rough = new QGroupBox(QStringLiteral("Rauhigkeiten"), this);
    auto* gl = new QFormLayout(rough);
    SEzz0 = Spin(rough, "SEzz0", 1, 999, 10);
    SEz0wand = Spin(rough, "SEz0wand", 1, 99, 1);
    gl->addRow(QStringLiteral("Bodenrauhigkeit [cm]"), SEzz0);
    gl->addRow(QStringLiteral("Wandrauhigkeit [cm]"), SEz0wand);
    auto* ref = new QGroupBox(QStringLiteral("Referenzkoordinaten"), this);
    auto* fl = new QFormLayout(ref);
    Edit1 = new QLineEdit(ref);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(ref);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    fl->addRow(QStringLiteral("x-Richtung"), Edit1);
    fl->addRow(QStringLiteral("y-Richtung"), Edit2);
    Button1 = new QPushButton(QStringLiteral("Gitterhöhen"), this);
    Button3 = new QPushButton(QStringLiteral("Neu ..."), this);
    Button2 = new QPushButton(QStringLiteral("Horizontales Gitter äquidistant"), this);
    for (QWidget* wdg : {static_cast<QWidget*>(rot), static_cast<QWidget*>(rough), static_cast<QWidget*>(ref)})
        layout->addWidget(wdg);
    for (QPushButton* b : {Button1, Button3, Button2}) {
        // With auto-default off, Enter in an edit goes to the OK button instead of triggering one
        // of these.
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addWidget(OkCancelButtons(this));
    // Opens the shared height dialog modally for this dialog's window.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Guarded("Gitterhoehen", [this] {
            if (!win_) return;
            TZChaDLG* d = ZChaDLG();
            d->Activate(win_);
            d->exec();
        });
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        Guarded("Aequidistant", [this] {
            if (!win_) return;
            qidistantesGitter(win_->K);
            win_->K.GridToModel();  // the metre values follow at once, also after Cancel
            win_->Geaendert = true;
            win_->PaintBox1->update();
        });
    });
    // A new domain can leave the configuration window closed, kept as it was, or replaced; only
    // the last case refreshes the angle and its baseline.
    connect(Button3, &QPushButton::clicked, this, [this] {
        Guarded("Neu", [this] {
            if (!win_) return;
            const NeueDomaene r = win_->NewKonf();
            if (r == NeueDomaene::Abgebrochen) {
                reject();  // the window closes after this dialog
                return;
            }
            if (r == NeueDomaene::Beibehalten) return;
            // Shows the new domain's rotation and makes it the baseline, so OK keeps its exact
            // stored value unless the field is edited.
            Winkel->setValue(RoundEven(win_->K.Drehung * 180 / kPiKonf) + 90);
            shownWinkel_ = Winkel->value();
            // The reference fields keep their texts, which OK then applies.
            shownX0_.clear();
            shownY0_.clear();
        });
    });
    FillFromWindow();
}

// Stores every shown value as a baseline, which accept uses to tell untouched fields from edited
// ones.
void TWinkDLG::FillFromWindow() {
    if (!win_) return;
    const KonfDaten& k = win_->K;
    Winkel->setValue(RoundEven(k.Drehung * 180 / kPiKonf) + 90);
    Edit1->setText(TrimBlanks(QRealToText(8, 2, k.RefX)));
    Edit2->setText(TrimBlanks(QRealToText(8, 2, k.RefY)));
    SEzz0->setValue(RoundEven(k.z0Boden));
    SEz0wand->setValue(RoundEven(k.z0Wand));
    shownWinkel_ = Winkel->value();
    shownZ0Boden_ = SEzz0->value();
    shownZ0Wand_ = SEz0wand->value();
    shownX0_ = Edit1->text();
    shownY0_ = Edit2->text();
}

// Without a window the dialog just closes, since there is nothing to apply.
void TWinkDLG::accept() {
    if (!win_) {
        QDialog::accept();
        return;
    }
    long double x0 = 0, y0 = 0;
    // A reference coordinate that is no number is refused instead of taking
    // the position of the offending character as a coordinate.
    auto coordinate = [](const QString& text, long double& v) { return KoordinatenText(text, v); };
    if (!coordinate(Edit1->text(), x0) || !coordinate(Edit2->text(), y0)) {
        dialogs().message(MsgType::Error, QStringLiteral("Unzulässiger Wert für Referenzkoordinaten !"), OkOnly);
        (coordinate(Edit1->text(), x0) ? Edit2 : Edit1)->setFocus();
        return;
    }
    KonfDaten& k = win_->K;
    // The metre positions are taken from the display positions before SetGridParams uses the grid.
    k.GridToModel();
    // Fields left as shown keep the stored values, which they show rounded.
    const Real alpha = Winkel->value() == shownWinkel_ ? k.WinkelGrad() : Real(Winkel->value());
    if (Edit1->text() == shownX0_) x0 = k.RefX;
    if (Edit2->text() == shownY0_) y0 = k.RefY;
    const Real z0Boden = SEzz0->value() == shownZ0Boden_ ? k.z0Boden : Real(SEzz0->value());
    const Real z0Wand = SEz0wand->value() == shownZ0Wand_ ? k.z0Wand : Real(SEz0wand->value());
    // Display positions and zoom are recomputed after the change, and the window is marked changed
    // even when every field was left as shown.
    SetGridParams(k, alpha, x0, y0, z0Boden, z0Wand);
    k.GridToDisplay();
    win_->FitZoom();
    win_->Geaendert = true;
    QDialog::accept();
}

// ---- building height ----

TZSelDLG::TZSelDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZSelDLG"));
    setWindowTitle(QStringLiteral("Auswahl Gebäudehöhe"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Gebäudehöhe"), this);
    auto* f = new QFormLayout(group);
    // Index k labels the height of z line k; the maximum becomes nz in Activate.
    SEk = Spin(group, "SEk", 0, 1, 0);
    Label1 = new QLabel(group);
    Label1->setObjectName(QStringLiteral("Label1"));
    f->addRow(QStringLiteral("Index"), SEk);
    f->addRow(Label1);
    layout->addWidget(group);
    layout->addWidget(OkCancelButtons(this));
    connect(SEk, &QSpinBox::valueChanged, this, [this] { Guarded("SEkChange", [this] { Refresh(); }); });
}

void TZSelDLG::Activate(TKonfDLG* w) {
    win_ = w;
    // Lowering the maximum may clamp the value and emit valueChanged, which already refreshes the
    // label; the call below covers the case where nothing changed.
    SEk->setMaximum(w->K.nz);
    Refresh();
}

void TZSelDLG::Refresh() {
    if (!win_) return;
    Label1->setText(QStringLiteral("Höhe:  ") + Num62(win_->K.ZLinien[SEk->value()].Modell) + QStringLiteral(" m"));
}

// ---- sources ----

TQSelDLG::TQSelDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QSelDLG"));
    setWindowTitle(QStringLiteral("Quellen"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QGroupBox(QStringLiteral("Stoffname"), this);
    auto* nl = new QVBoxLayout(name);
    EditStoffname = new QLineEdit(name);
    EditStoffname->setObjectName(QStringLiteral("EditStoffname"));
    nl->addWidget(EditStoffname);
    auto* typ = new QGroupBox(QStringLiteral("Quellentyp"), this);
    auto* tl = new QVBoxLayout(typ);
    Quelltyp = new QButtonGroup(this);
    const char* const captions[4] = {"Punktquelle", "Flächenquelle", "Linienquelle in x-Richtung",
                                     "Linienquelle in y-Richtung"};
    for (int k = 0; k < 4; ++k) {
        auto* r = new QRadioButton(QString::fromUtf8(captions[k]), typ);
        // Button ids 0..3 follow the order of QuellTypIndex and kQuellTypen: pq, fq, lx, ly.
        Quelltyp->addButton(r, k);
        tl->addWidget(r);
    }
    Quelltyp->button(0)->setChecked(true);
    auto* height = new QGroupBox(QStringLiteral("Quellhöhe"), this);
    auto* hl = new QHBoxLayout(height);
    SEk = Spin(height, "SEk", 1, 1, 1);
    Lvon = new QLabel(height);
    Lbis = new QLabel(height);
    hl->addWidget(new QLabel(QStringLiteral("Index"), height));
    hl->addWidget(SEk);
    hl->addWidget(Lvon);
    hl->addWidget(Lbis);
    auto* strength = new QGroupBox(QStringLiteral("Quellstärke"), this);
    auto* sl = new QHBoxLayout(strength);
    Edit1 = new QLineEdit(strength);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label4 = new QLabel(QStringLiteral("mg/s"), strength);
    sl->addWidget(Edit1);
    sl->addWidget(Label4);
    for (QGroupBox* g : {name, typ, height, strength}) layout->addWidget(g);
    layout->addWidget(OkCancelButtons(this));
    connect(SEk, &QSpinBox::valueChanged, this, [this] { RefreshLayer(); });
    connect(Quelltyp, &QButtonGroup::idClicked, this, [this] { RefreshUnit(); });
}

// checkedId is -1 when no button is checked, which maps to 0, the point source.
int TQSelDLG::Typ() const { return std::max(0, Quelltyp->checkedId()); }

void TQSelDLG::SetTyp(int index) {
    Quelltyp->button(index)->setChecked(true);
    RefreshUnit();
}

void TQSelDLG::RefreshUnit() {
    // Indexed by Typ, so the unit follows the type ids 0..3.
    static const char* const units[4] = {"mg/s", "mg/(m²s)", "mg/(ms)", "mg/(ms)"};
    Label4->setText(QString::fromUtf8(units[Typ()]));
}

void TQSelDLG::RefreshLayer() {
    if (!win_) return;
    const KonfDaten& k = win_->K;
    const int layer = std::clamp(SEk->value(), 1, k.nz);
    Lvon->setText(Num62(k.ZLinien[layer - 1].Modell) + QStringLiteral(" m ..."));
    Lbis->setText(QStringLiteral("  ") + Num62(k.ZLinien[layer].Modell) + QStringLiteral(" m"));
}

// The name always comes from the window. Type, strength and layer come from the source under the
// mouse only for a valid index; otherwise the previous entries remain.
void TQSelDLG::Activate(TKonfDLG* w) {
    win_ = w;
    SEk->setMaximum(w->K.nz);
    RefreshLayer();
    EditStoffname->setText(L1(w->K.Stoff));
    const int q = w->QuelleUnterMaus;
    if (q >= 0 && q < static_cast<int>(w->K.Quellen.size())) {
        const TQuelle& s = w->K.Quellen[static_cast<size_t>(q)];
        const int typ = QuellTypIndex(s.Typ);
        // An unknown type text keeps the currently checked type.
        if (typ >= 0) SetTyp(typ);
        // The strength is written with the locale's decimal point.
        Edit1->setText(GeneralNumber(s.Staerke, QLocale().decimalPoint().at(0)));
        SEk->setValue(s.K);
        RefreshUnit();
    }
}

// The checks run in order and stop at the first refusal, putting focus on the offending field and
// leaving the dialog open.
void TQSelDLG::accept() {
    long double v = 0;
    // A strength of 0 or less deletes the source; a greater one is held to
    // the model's range.
    if (!TextToReal(Edit1->text(), v) || !ModellWert(v) || !(v <= 0 || QuellstaerkeZulaessig(v))) {
        dialogs().message(MsgType::Error, QStringLiteral("Unzulässiger Wert für Quellstärke !"), OkOnly);
        Edit1->setFocus();
        return;
    }
    Staerke = v;
    // The name is one word of the file: the model reads up to the first blank.
    const QString name = EditStoffname->text().trimmed();
    if (name.isEmpty()) {
        dialogs().message(MsgType::Error, QStringLiteral("Leere Eingabe für Stoffname unzulässig !"), OkOnly);
        EditStoffname->setFocus();
        return;
    }
    if (name.contains(QRegularExpression(QStringLiteral("\\s")))) {
        dialogs().message(MsgType::Error, QStringLiteral("Stoffname mit Leerzeichen unzulässig !"), OkOnly);
        EditStoffname->setFocus();
        return;
    }
    // On refusal only the focus is moved here; no message is shown in this function.
    if (!Latin1Pruefen(name, QStringLiteral("Der Stoffname"))) {
        EditStoffname->setFocus();
        return;
    }
    // Tested on the Latin-1 bytes that go into the file.
    if (!is_single_word(ToL1(name))) {
        dialogs().message(MsgType::Error, QStringLiteral("Stoffname mit Steuerzeichen unzulässig !"), OkOnly);
        EditStoffname->setFocus();
        return;
    }
    // The trimmed name is written back, so the caller reads it without blanks.
    EditStoffname->setText(name);
    // Compared in upper case, so "ende" is refused too; the default Stoff "ENDE" of a new
    // configuration must therefore be replaced before OK succeeds.
    if (name.toUpper() == QStringLiteral("ENDE")) {
        dialogs().message(MsgType::Error, QStringLiteral("Stoffname ENDE unzulässig !"), OkOnly);
        EditStoffname->setFocus();
        return;
    }
    QDialog::accept();
}

// ---- drawing settings ----

TZeichDLG::TZeichDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZeichDLG"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(this);
    auto* lines = new QGroupBox(QStringLiteral("Linien"), this);
    auto* ll = new QFormLayout(lines);
    SpinEdit1 = Spin(lines, "SpinEdit1", 1, 5, 1);
    ll->addRow(QStringLiteral("Dicke"), SpinEdit1);
    auto* font = new QGroupBox(QStringLiteral("Zeichensatz"), this);
    auto* fl = new QVBoxLayout(font);
    Beispiel = new QLabel(QStringLiteral("A,b,1,2"), font);
    Beispiel->setObjectName(QStringLiteral("Beispiel"));
    Beispiel->setFrameShape(QFrame::Panel);
    Beispiel->setAlignment(Qt::AlignCenter);
    // Double-clicking the sample opens the font chooser through eventFilter; pressing the colour
    // panel opens the colour chooser.
    Beispiel->installEventFilter(this);
    fl->addWidget(Beispiel);
    auto* colour = new QGroupBox(QStringLiteral("Farbe für Emissionen"), this);
    auto* cl = new QVBoxLayout(colour);
    EPanel = new QFrame(colour);
    EPanel->setObjectName(QStringLiteral("EPanel"));
    EPanel->setFrameShape(QFrame::Panel);
    EPanel->setMinimumSize(60, 24);
    EPanel->setAutoFillBackground(true);
    EPanel->installEventFilter(this);
    SetPanelColour(QColor(255, 0, 0));
    cl->addWidget(EPanel);
    for (QGroupBox* g : {lines, font, colour}) layout->addWidget(g);
    layout->addWidget(OkCancelButtons(this));

    // Starts from the active configuration window's settings when there is one, otherwise from the
    // defaults above.
    if (ZEPHLOMain) {
        if (TKonfDLG* w = ZEPHLOMain->ActiveChildAs<TKonfDLG>()) {
            SpinEdit1->setValue(w->LinienDicke);
            SetPanelColour(w->EmissionsFarbe);
            Beispiel->setFont(w->GetTextFont());
        }
    }
}

QColor TZeichDLG::PanelColour() const { return EPanel->palette().color(QPalette::Window); }

void TZeichDLG::SetPanelColour(const QColor& c) {
    QPalette p = EPanel->palette();
    p.setColor(QPalette::Window, c);
    EPanel->setPalette(p);
}

// Both handled events return true so the label and frame do not also process them.
bool TZeichDLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Beispiel && event->type() == QEvent::MouseButtonDblClick) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Beispiel->font(), this);
        if (ok) Beispiel->setFont(f);
        return true;
    }
    if (watched == EPanel && event->type() == QEvent::MouseButtonPress) {
        const QColor c = QColorDialog::getColor(PanelColour(), this);
        if (c.isValid()) SetPanelColour(c);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Settings go both to the main window's defaults and to the active configuration window; with no
// active window nothing is stored and the dialog just closes.
void TZeichDLG::accept() {
    if (ZEPHLOMain) {
        if (TKonfDLG* w = ZEPHLOMain->ActiveChildAs<TKonfDLG>()) {
            ZEPHLOMain->LinienDicke = SpinEdit1->value();
            ZEPHLOMain->EmissionsFarbe = PanelColour();
            w->SetDrawSettings(ZEPHLOMain->LinienDicke, ZEPHLOMain->EmissionsFarbe);
            w->SetTextFont(Beispiel->font());
        }
    }
    QDialog::accept();
}

}  // namespace zephlo
