/*
 * Builds the control-parameter dialog, fills its controls from AktuelleParameter, checks what is
 * typed and writes the values back only on a successful OK. Fuelle copies the parameters into the
 * controls and ends with Sichtbarkeit. Sichtbarkeit also runs on every change of the three upper
 * radio groups, so the shown controls follow the chosen kind of run. The event filter on the line
 * edits runs Pruefe when an edit loses the focus and opens a file dialog on a double click; Pruefe
 * remembers the last failing edit in ungueltig_. OKButtonClick checks again what may still be
 * wrong, builds a TSteuerParameter from a copy of AktuelleParameter and accepts only when every
 * check passes.
 */
#include "shell/parameterdlg.h"

#include "common/limits.h"

#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <algorithm>

namespace zephlo {

namespace {

// Formats a range limit for the out-of-range message: width 6, two decimals, blanks trimmed.
QString grenze(long double value) { return TrimBlanks(QRealToText(6, 2, value)); }

// Spin boxes take int limits, so the cast drops any fraction of the range bounds; the step is what
// one arrow click adds.
QSpinBox* spin(QWidget* parent, const Wertebereich& b, int step) {
    auto* s = new QSpinBox(parent);
    s->setRange(static_cast<int>(b.von), static_cast<int>(b.bis));
    s->setSingleStep(step);
    return s;
}

// Each description|pattern pair is one filter, counted from 1 as WaehlePrefix uses them: *.inp is
// 1, *.out 2, *.zwu 3 and *.zwk 4.
const QString kPrefixFilter = QStringLiteral(
    "Konfigurationsdateien (*.inp)|*.inp|Ergebnisdatei (*.out)|*.out|Windfelder (*.zwu)|*.zwu|"
    "Konzentrationsfelder (*.zwk)|*.zwk");

}  // namespace

TParameterDlg::TParameterDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ParameterDlg"));
    RGSteuerparameter = new TRadioGroup(QStringLiteral("Simulationsart"),
                                        {QStringLiteral("Strömung"), QStringLiteral("Ausbreitung")}, this);
    RGiStart = new TRadioGroup(QStringLiteral("Start"), {QStringLiteral("Neustart"), QStringLiteral("Folgelauf")}, this);
    RGAbbruchkriterium = new TRadioGroup(QStringLiteral("Abbruchkriterium"),
                                         {QStringLiteral("Stationarität"), QStringLiteral("Zeitüberschreitung")}, this);
    LabelSimulationsende = new QLabel(QStringLiteral("Simulationsende [s]"), this);
    // The time limit and the step count both move by 60 per arrow click.
    SpinEdit1 = spin(this, kBereichZeitlimit, 60);
    auto* labelSchritte = new QLabel(QStringLiteral("Maximale Anzahl Zeitschritte"), this);
    SpinEdit2 = spin(this, kBereichIsteps, 60);

    Startparameter = new QGroupBox(QStringLiteral("Startparameter"), this);
    // Up to the largest inflow roughness length the model takes.
    Edit1 = spin(Startparameter, kBereichZ0ein, 1);
    Edit2 = new QLineEdit(Startparameter);
    Edit3 = new QLineEdit(Startparameter);
    Edit4 = new QLineEdit(Startparameter);
    Edit5 = new QLineEdit(Startparameter);
    RGSchliessung = new TRadioGroup(QStringLiteral("Turbulenzschließung"),
                                    {QStringLiteral("E-eps-Modell"), QStringLiteral("K-Modell")}, Startparameter);
    auto* start = new QGridLayout(Startparameter);
    const QString labels[] = {QStringLiteral("Rauhigkeitslänge [cm]"), QStringLiteral("Anemometerhöhe [m]"),
                              QStringLiteral("Windgeschwindigkeit [m/s] in Anemometerhöhe"),
                              QStringLiteral("Windrichtung [°] gegen N in Anemometerhöhe"),
                              QStringLiteral("Schichtung [K/100m]")};
    // Row k pairs labels[k] with edits[k], so both arrays must keep the same order; the closure
    // group spans both columns in row 5 below them.
    QWidget* edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5};
    for (int k = 0; k < 5; ++k) {
        start->addWidget(new QLabel(labels[k], Startparameter), k, 0);
        start->addWidget(edits[k], k, 1);
    }
    start->addWidget(RGSchliessung, 5, 0, 1, 2);

    RGAdvektionsschema = new TRadioGroup(QStringLiteral("Advektionsschema"),
                                         {QStringLiteral("Upwind"), QStringLiteral("Smolarkiewicz 1 Korrekturschritt"),
                                          QStringLiteral("Smolarkiewicz 2 Korrekturschritte")},
                                         this);
    Edit6 = new QLineEdit(this);
    Edit7 = new QLineEdit(this);
    Edit8 = new QLineEdit(this);
    Edit9 = new QLineEdit(this);
    LabelWindfeld = new QLabel(QStringLiteral("Eingabedatei Windfeld"), this);
    LabelKonzentration = new QLabel(QStringLiteral("Eingabedatei Konzentration"), this);
    DefaultS = new QPushButton(QStringLiteral("Defaultwerte Strömung"), this);
    DefaultA = new QPushButton(QStringLiteral("Defaultwerte Ausbreitung"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    AbbruchButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    OKButton->setDefault(true);

    // Each widget gets its member's name as its object name, so findChild with that name reaches
    // it.
    const std::pair<QWidget*, const char*> names[] = {
        {RGSteuerparameter, "RGSteuerparameter"}, {RGiStart, "RGiStart"}, {RGAbbruchkriterium, "RGAbbruchkriterium"},
        {SpinEdit1, "SpinEdit1"}, {SpinEdit2, "SpinEdit2"}, {Startparameter, "Startparameter"}, {Edit1, "Edit1"},
        {Edit2, "Edit2"}, {Edit3, "Edit3"}, {Edit4, "Edit4"}, {Edit5, "Edit5"}, {RGSchliessung, "RGSchliessung"},
        {RGAdvektionsschema, "RGAdvektionsschema"}, {Edit6, "Edit6"}, {Edit7, "Edit7"}, {Edit8, "Edit8"},
        {Edit9, "Edit9"}, {DefaultS, "DefaultS"}, {DefaultA, "DefaultA"}, {OKButton, "OKButton"},
        {AbbruchButton, "AbbruchButton"}};
    for (const auto& [w, name] : names) w->setObjectName(QString::fromLatin1(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(RGSteuerparameter, 0, 0);
    grid->addWidget(RGiStart, 0, 1);
    grid->addWidget(RGAbbruchkriterium, 0, 2);
    grid->addWidget(LabelSimulationsende, 1, 1);
    grid->addWidget(SpinEdit1, 1, 2);
    grid->addWidget(labelSchritte, 2, 1);
    grid->addWidget(SpinEdit2, 2, 2);
    grid->addWidget(Startparameter, 3, 0, 1, 3);
    grid->addWidget(RGAdvektionsschema, 4, 0, 1, 3);
    // Rows 5 to 8 hold the prefix edits in this order, the wind-field edit before the
    // concentration edit; row then ends at 9, where the button row goes.
    const std::pair<QWidget*, QLineEdit*> prefixes[] = {
        {new QLabel(QStringLiteral("Konfigurationsdatei"), this), Edit6},
        {new QLabel(QStringLiteral("Ausgabedatei"), this), Edit7},
        {LabelWindfeld, Edit9},
        {LabelKonzentration, Edit8}};
    int row = 5;
    for (const auto& [label, edit] : prefixes) {
        grid->addWidget(label, row, 0, 1, 2);
        grid->addWidget(edit, row++, 2);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {DefaultS, DefaultA, OKButton, AbbruchButton}) buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 3);
    // SetFixedSize makes the dialog shrink or grow to fit whenever Sichtbarkeit hides or shows
    // controls.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Edit1 is a spin box that keeps its own range, so only the line edits are watched for
    // focus-out checks and double clicks.
    for (QLineEdit* e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}) e->installEventFilter(this);
    // Only these three groups decide visibility; the closure and advection groups change no other
    // control.
    for (TRadioGroup* g : {RGSteuerparameter, RGiStart, RGAbbruchkriterium})
        connect(g, &TRadioGroup::itemChanged, this, [this] { Sichtbarkeit(); });
    // The default buttons replace AktuelleParameter itself and refill every control from it,
    // dropping whatever was typed.
    connect(DefaultS, &QPushButton::clicked, this, [this] {
        AktuelleParameter = DefaultStroemung;
        Fuelle();
    });
    connect(DefaultA, &QPushButton::clicked, this, [this] {
        AktuelleParameter = DefaultAusbreitung;
        Fuelle();
    });
    // Guarded turns an exception from the OK handling into an error box and leaves the dialog
    // open.
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded("OKButton", [this] { OKButtonClick(); }); });
    connect(AbbruchButton, &QPushButton::clicked, this, &QDialog::reject);
    // Filling runs last, once every control exists, and so also sets the first visibility.
    Fuelle();
}

void TParameterDlg::Fuelle() {
    const TSteuerParameter& p = AktuelleParameter;
    // The comparisons ignore case: any model other than s counts as dispersion, and any closure
    // other than e counts as the K model.
    RGSteuerparameter->SetItemIndex(p.Modell.toLower() == QLatin1String("s") ? 0 : 1);
    RGSchliessung->SetItemIndex(p.eeps.toLower() == QLatin1String("e") ? 0 : 1);
    // Only istart 1 shows Neustart; every other value shows Folgelauf, and OK then writes 0 back.
    RGiStart->SetItemIndex(p.istart == 1 ? 0 : 1);
    // A count outside the items (from a parameter file) shows the nearest item.
    RGAdvektionsschema->SetItemIndex(std::clamp(p.nik, 0, 2));
    // An empty criterion (a parameter file can hold one) counts as stationarity.
    const QString abbr = TrimBlanks(p.abbr.toLower());
    if (abbr.isEmpty() || abbr.startsWith(QLatin1Char('s'))) {
        RGAbbruchkriterium->SetItemIndex(0);
    } else {
        RGAbbruchkriterium->SetItemIndex(1);
        // A criterion not starting with s is read as seconds, so "3600" sets the time limit to
        // 3600; seconds starts at 0, and setValue clamps it into the spin box range.
        int32_t seconds = 0;
        TextToLong(p.abbr, seconds);
        SpinEdit1->setValue(seconds);
    }
    SpinEdit2->setValue(p.isteps);
    int32_t z0 = 0;
    // The roughness length is formatted with no decimals and read back as a whole number of
    // centimetres for the spin box.
    TextToLong(TrimBlanks(QRealToText(5, 0, p.z0ein)), z0);
    Edit1->setValue(z0);
    Edit2->setText(TrimBlanks(QRealToText(6, 1, p.zanem)));
    Edit3->setText(TrimBlanks(QRealToText(6, 2, p.uv0)));
    Edit4->setText(TrimBlanks(QRealToText(6, 2, p.winku)));
    Edit5->setText(TrimBlanks(QRealToText(6, 2, p.dtdz)));
    Edit6->setText(TrimBlanks(p.KonfigurationsPrefix));
    Edit7->setText(TrimBlanks(p.AusgabePrefix));
    Edit8->setText(TrimBlanks(p.KonzentrationsPrefix));
    Edit9->setText(TrimBlanks(p.WindfeldPrefix));
    // SetItemIndex above already ran Sichtbarkeit through the group signals while filling; this
    // last call makes the visibility match the final state of all three groups.
    Sichtbarkeit();
}

// Flow with Neustart shows the start parameters and hides both input-file edits. Flow with
// Folgelauf shows only the wind-field file. Dispersion with Neustart shows the wind-field file and
// the advection scheme. Dispersion with Folgelauf adds the concentration file to these.
void TParameterDlg::Sichtbarkeit() {
    const bool stroemung = RGSteuerparameter->ItemIndex() == 0;
    const bool neustart = RGiStart->ItemIndex() == 0;
    Startparameter->setVisible(stroemung && neustart);
    LabelWindfeld->setVisible(!(stroemung && neustart));
    Edit9->setVisible(!(stroemung && neustart));
    LabelKonzentration->setVisible(!stroemung && !neustart);
    Edit8->setVisible(!stroemung && !neustart);
    RGAdvektionsschema->setVisible(!stroemung);
    // The end-time spin box matters only with the time-limit criterion, which is item 1.
    const bool zeit = RGAbbruchkriterium->ItemIndex() == 1;
    LabelSimulationsende->setVisible(zeit);
    SpinEdit1->setVisible(zeit);
}

namespace {
// The control file carries the prefixes as Latin-1 text.
const QString kNichtLatin1 = QStringLiteral("Dateipräfix mit Zeichen außerhalb von Latin-1 unzulässig !");

// The check of one edit: empty when valid, else the message.
QString fehler(const TParameterDlg& d, QLineEdit* edit) {
    const QString text = edit->text();
    // The four prefix edits share one check; Edit6 is checked as a configuration prefix and the
    // other three as result prefixes.
    if (edit == d.Edit6 || edit == d.Edit7 || edit == d.Edit8 || edit == d.Edit9) {
        if (text.isEmpty()) return QStringLiteral("Leereingabe unzulässig !");
        // As the model holds them (common/control_values.h). A character
        // Latin-1 cannot hold stands as one character in the check.
        const PrefixCheck check =
            check_prefix(ToL1(text), edit == d.Edit6 ? PrefixKind::Configuration : PrefixKind::Result);
        // Length is tested first, so a name that is too long gets the length message even when it
        // also holds characters outside Latin-1.
        if (check.result == PrefixCheck::TooLong)
            return QStringLiteral("Dateipräfix länger als ") + QString::number(kMaxPrefixLength) +
                   QStringLiteral(" unzulässig !");
        // A name that Latin-1 cannot hold is refused here, before the control-character and
        // separator results are read.
        if (!PasstInDatei(text)) return kNichtLatin1;
        switch (check.result) {
        case PrefixCheck::ControlCharacter: return QStringLiteral("Dateipräfix mit Steuerzeichen unzulässig !");
        case PrefixCheck::PathSeparator: return QStringLiteral("Dateipräfix mit / oder \\ unzulässig !");
        case PrefixCheck::Ok:
        // Listing every value keeps the switch complete; these results count as valid here.
        case PrefixCheck::TooLong:
        case PrefixCheck::Empty: break;
        }
        return {};
    }
    // Each number edit is matched to its range; any other edit passes unchecked.
    Wertebereich b{};
    if (edit == d.Edit2) b = kBereichZanem;
    else if (edit == d.Edit3) b = kBereichUv0;
    else if (edit == d.Edit4) b = kBereichWinku;
    else if (edit == d.Edit5) b = kBereichDtdz;
    else return {};
    long double value = 0;
    // The number in this message is whatever TextToReal left in value, cut to an integer and shown
    // as the position.
    if (!TextToReal(text, value))
        return QStringLiteral("Unzulässige Eingabe in der ") + QString::number(static_cast<long long>(value)) +
               QStringLiteral("-ten Stelle !");
    // Both limits are inclusive: for a range of 0 ... 360, the value 360 passes and 360.01 is
    // refused.
    if (value < b.von || value > b.bis)
        return QStringLiteral("Eingabe außerhalb der zulässigen Bereichs von ") + grenze(b.von) +
               QStringLiteral(" ... ") + grenze(b.bis);
    return {};
}
}  // namespace

// ungueltig_ is cleared only when it is this same edit, so passing one edit does not forget
// another edit that is still wrong.
bool TParameterDlg::Pruefe(QLineEdit* edit) {
    const QString message = fehler(*this, edit);
    if (message.isEmpty()) {
        if (ungueltig_ == edit) ungueltig_ = nullptr;
        return true;
    }
    ungueltig_ = edit;
    // The event filter ignores the focus loss that a window losing activation gives
    // (ActiveWindowFocusReason), so the check does not run again while the box is open.
    dialogs().error(message);
    // The zero timer lets the focus change already under way finish first, so it cannot take the
    // focus away again. Because the call is bound to the edit, it is dropped if the edit is
    // deleted before then.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
    return false;
}

// Both public checks run the same Pruefe, which picks the prefix or the range rules from the edit
// itself.
bool TParameterDlg::PruefeBereich(QLineEdit* edit) { return Pruefe(edit); }
bool TParameterDlg::PruefePrefix(QLineEdit* edit) { return Pruefe(edit); }

bool TParameterDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // A focus-out runs the check only while the dialog is visible, so closing or hiding the dialog
    // checks nothing.
    if (edit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for the Cancel button, or the window losing the focus to a
        // message box, is no leaving of the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
            QApplication::focusWidget() != AbbruchButton)
            Guarded("TParameterDlg", [&] { Pruefe(edit); });
    } else if (edit && event->type() == QEvent::MouseButtonDblClick &&
               (edit == Edit6 || edit == Edit8 || edit == Edit9)) {
        Guarded("TParameterDlg", [&] { WaehlePrefix(edit); });
        // Returning true swallows the double click, so the edit does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TParameterDlg::WaehlePrefix(QLineEdit* edit) {
    FileDialogRequest dialogRequest;
    dialogRequest.filter = kPrefixFilter;
    // Configuration files are picked in EIN with the *.inp filter (1); wind and concentration
    // fields are picked in AUS with *.zwu (3) or *.zwk (4).
    if (edit == Edit6) {
        dialogRequest.initialDir = PrgDir + QStringLiteral("/EIN");
        dialogRequest.filterIndex = 1;
        dialogRequest.fileName = QStringLiteral("*.inp");
    } else {
        dialogRequest.initialDir = PrgDir + QStringLiteral("/AUS");
        dialogRequest.filterIndex = edit == Edit9 ? 3 : 4;
        dialogRequest.fileName = edit == Edit9 ? QStringLiteral("*.zwu") : QStringLiteral("*.zwk");
    }
    // This sets the process's working folder, which stays changed after the dialog closes.
    QDir::setCurrent(dialogRequest.initialDir);
    const QString chosen = dialogs().openFile(dialogRequest);
    // An empty result means the file dialog was cancelled, and the edit keeps its text.
    if (chosen.isEmpty()) return;
    // Only the bare name is kept: choosing AUS/lauf1.zwu gives the prefix lauf1.
    const QString prefix = StripExt(FilePart(chosen));
    if (!PasstInDatei(prefix)) {
        dialogs().error(kNichtLatin1);  // the edit keeps its prefix
        return;
    }
    edit->setText(prefix);
}

void TParameterDlg::OKButtonClick() {
    // Enter in an edit leaves no edit: check it here. An edit whose check
    // just failed keeps the dialog open (its message was shown).
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && !Pruefe(edit)) return;
    // ungueltig_ is a QPointer and becomes null once its edit is gone. A hidden edit that failed
    // does not block OK, and a visible one is checked again without a second box.
    if (ungueltig_ && ungueltig_->isVisible() && !fehler(*this, ungueltig_).isEmpty()) {
        ungueltig_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Every number edit shown is checked, also one that was never left: OK
    // takes no value outside its field's range.
    for (QLineEdit* edit : {Edit2, Edit3, Edit4, Edit5})
        if (edit->isVisibleTo(this) && !Pruefe(edit)) return;
    // Starting from a copy keeps every field the dialog does not edit; AktuelleParameter changes
    // only after all checks pass.
    TSteuerParameter p = AktuelleParameter;
    p.Modell = RGSteuerparameter->ItemIndex() == 0 ? QStringLiteral("s") : QStringLiteral("a");
    p.eeps = RGSchliessung->ItemIndex() == 0 ? QStringLiteral("e") : QStringLiteral("k");
    // Neustart writes istart 1 and Folgelauf writes 0.
    p.istart = RGiStart->ItemIndex() == 0 ? 1 : 0;
    p.nik = RGAdvektionsschema->ItemIndex();
    // Stationarity is stored as s followed by four blanks; a time limit is stored as its seconds,
    // fitted by Feld to kAbbrLaenge.
    p.abbr = RGAbbruchkriterium->ItemIndex() == 1 ? Feld(QString::number(SpinEdit1->value()), kAbbrLaenge)
                                                  : QStringLiteral("s    ");
    p.isteps = SpinEdit2->value();
    // cleanText gives the spin box number without prefix or suffix, and it is read back as the
    // roughness length in cm.
    TextToReal(Edit1->cleanText(), p.z0ein);
    TextToReal(Edit2->text(), p.zanem);
    TextToReal(Edit3->text(), p.uv0);
    TextToReal(Edit4->text(), p.winku);
    TextToReal(Edit5->text(), p.dtdz);
    // Each prefix is trimmed and then fitted by Feld to kPrefixLaenge.
    p.KonfigurationsPrefix = Feld(TrimBlanks(Edit6->text()), kPrefixLaenge);
    p.AusgabePrefix = Feld(TrimBlanks(Edit7->text()), kPrefixLaenge);
    p.WindfeldPrefix = Feld(TrimBlanks(Edit9->text()), kPrefixLaenge);
    p.KonzentrationsPrefix = Feld(TrimBlanks(Edit8->text()), kPrefixLaenge);
    // A new flow run whose anemometer does not stand above the roughness
    // length would be refused by the model: the dialog stays open.
    if (!AnemometerUeberRauhigkeit(p)) {
        dialogs().error(QStringLiteral("Die Anemometerhöhe muß über der Rauhigkeitslänge liegen (Anemometerhöhe ") +
                        TrimBlanks(QRealToText(6, 1, p.zanem)) + QStringLiteral(" m, Rauhigkeitslänge ") +
                        TrimBlanks(QRealToText(5, 0, p.z0ein)) + QStringLiteral(" cm) !"));
        Edit2->setFocus(Qt::OtherFocusReason);
        return;
    }
    // ParameterBestaetigt is set only on this path, together with the new parameters.
    ParameterBestaetigt = true;
    AktuelleParameter = p;
    accept();
}

}  // namespace zephlo
