/*
 * Implements the result graphics window: it opens a result file, has converter programs slice .ZWK
 * and .ZWU results into level files, steps through levels or statistic characteristics, zooms with
 * a rubber band, and prints, exports or copies the drawing. ErgebnisdateiOeffnen creates the
 * window, and ErgebnisOeffnen dispatches on the file extension to the Oeffne* readers. Those
 * readers run a converter under a base name from NeuerBasisName, then read the geometry and the
 * first level into Daten. Base names are tracked in a static set shared by all windows; the
 * destructor deletes their files and frees them. Painting and output both build a list of drawing
 * commands and execute it. Print, export and clipboard first choose a range with the shared
 * print-range dialog and check it with BereichOk.
 */
#include "graphics/graphun.h"

#include "common/errors.h"
#include "common/paths.h"
#include "graphics/graph_painter.h"
#include "graphics/graphbou.h"
#include "graphics/lutun.h"
#include "graphics/priun.h"
#include "graphics/wmf_writer.h"
#include "shell/dialogs.h"
#include "shell/konsole.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPrinter>
#include <QRubberBand>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QVBoxLayout>
#include <cmath>
#include <set>

namespace zephlo {

TGraphDLG* GraphDLG = nullptr;

namespace {

// A replaceable clock, function-local static and shared by all windows. NeuerBasisName reads it,
// and SetzeUhr swaps or restores it.
std::function<QTime()>& Uhr() {
    static std::function<QTime()> uhr = [] { return QTime::currentTime(); };
    return uhr;
}

// Base names of the tools' files that open windows use.
std::set<QString>& BasisNamenInGebrauch() {
    // NeuerBasisName inserts each name it hands out, and the destructor erases the window's names
    // again.
    static std::set<QString> namen;
    return namen;
}

const QString kLeseFehler = QStringLiteral("Fehler beim Lesen der Ergebnisdatei!");

// Reads a level file of a converter while a result is opened. A file the
// reader refuses gives the text to show (empty when it was read): the user's
// result and then the reader's reason, which names the level file and line.
QString LiesErstesLevel(const QString& ergebnis, const std::function<void()>& lesen) {
    // Only exceptions derived from std::exception become a message; any other exception propagates
    // to the caller.
    try {
        lesen();
        return QString();
    } catch (const std::exception& e) {
        return QStringLiteral("Fehler beim Lesen der Ergebnisdatei ") + ergebnis + QStringLiteral(" !\n") + Meldung(e);
    }
}

}  // namespace

// ---------------------------------------------------------------- paint box

TGraphPaintBox::TGraphPaintBox(TGraphDLG* owner) : QWidget(owner), owner_(owner) {
    // Mouse tracking delivers moves with no button held, so the status label follows the cursor.
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
}

void TGraphPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painting runs through Guarded under the name PaintBox1Paint.
    Guarded("PaintBox1Paint", [&] { owner_->PaintBox1Paint(p); });
}

void TGraphPaintBox::mouseMoveEvent(QMouseEvent* event) {
    owner_->PaintBox1MouseMove(event->buttons(), event->position().toPoint());
}

void TGraphPaintBox::mousePressEvent(QMouseEvent* event) {
    owner_->PaintBox1MouseDown(event->buttons(), event->modifiers(), event->position().toPoint(),
                               event->globalPosition().toPoint());
}

void TGraphPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    Guarded("PaintBox1MouseUp", [&] { owner_->PaintBox1MouseUp(event->position().toPoint()); });
}

// ---------------------------------------------------------------- window

void TGraphDLG::SetzeUhr(std::function<QTime()> uhr) {
    // Passing an empty function restores the real clock.
    Uhr() = uhr ? std::move(uhr) : [] { return QTime::currentTime(); };
}

// The scroll area is not widget-resizable, so the paint box keeps the size DeckeClientflaeche
// gives it. The event filter lets scroll-area resizes reach DeckeClientflaeche.
TGraphDLG::TGraphDLG(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GraphDLG"));
    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(false);
    PaintBox1 = new TGraphPaintBox(this);
    PaintBox1->resize(300, 300);
    ScrollBox->setWidget(PaintBox1);
    ScrollBox->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);
    resize(640, 480);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu action calls its member handler through Guarded, so an exception from a handler
    // ends in Guarded rather than in the menu code.
    auto item = [this](const QString& caption, void (TGraphDLG::*handler)()) {
        QAction* a = PopupMenu1->addAction(caption);
        connect(a, &QAction::triggered, this, [this, handler] { Guarded("GraphDLG", [&] { (this->*handler)(); }); });
        return a;
    };
    Zoomzurcksetzen1 = item(QStringLiteral("Zoom zurücksetzen"), &TGraphDLG::Zoomzurcksetzen1Click);
    PopupMenu1->addSeparator();
    HheresLevel1 = item(QStringLiteral("Höheres Level"), &TGraphDLG::HheresLevel1Click);
    NiedrigeresLevel1 = item(QStringLiteral("Niedrigeres Level"), &TGraphDLG::NiedrigeresLevel1Click);
    // A window starts at level 0, so there is no lower level yet; Skalieren is enabled later by
    // the concentration and statistic readers, and for wind files by SetzeEinstellungen.
    NiedrigeresLevel1->setEnabled(false);
    PopupMenu1->addSeparator();
    Skalieren1 = item(QStringLiteral("Skalieren ..."), &TGraphDLG::Skalieren1Click);
    Skalieren1->setEnabled(false);
    Einstellungen1 = item(QStringLiteral("Einstellungen ..."), &TGraphDLG::Einstellungen1Click);

    // The band is a child of the paint box, so its geometry uses the same coordinates as the mouse
    // positions it receives.
    Band = new QRubberBand(QRubberBand::Rectangle, PaintBox1);
    Band->hide();
    setFocusPolicy(Qt::StrongFocus);

    if (ZEPHLOMain) {
        ZEPHLOMain->Label1->setText(QStringLiteral("Level: 1"));
        ZEPHLOMain->Label1->show();
        ZEPHLOMain->Label3->hide();
    }
}

// Deletes the converter files of both base names, frees the names, and clears GraphDLG only when
// it still points at this window.
TGraphDLG::~TGraphDLG() {
    Daten.GebaeudeZellen.clear();
    Daten.QuellZellen.clear();
    Daten.WindZellen.clear();
    Daten.WertZellen.clear();
    // An empty base name means no converter ran for that kind, so there are no files to delete.
    if (!BasisU.isEmpty()) LoescheToolDateien(BasisU);
    if (!BasisK.isEmpty()) LoescheToolDateien(BasisK);
    BasisNamenInGebrauch().erase(BasisU);
    BasisNamenInGebrauch().erase(BasisK);
    if (GraphDLG == this) GraphDLG = nullptr;
}

QString TGraphDLG::InPrgDir(const QString& name) const { return PrgDir + QLatin1Char('/') + name; }

// Deletes the geometry file and every level file of a base name: the levels
// of the grid read and any further ones the tool wrote.
void TGraphDLG::LoescheToolDateien(const QString& basis) {
    // The geometry file is removed first, then the levels. Levels 0 .. nz-1 (nz clamped to 0 ..
    // kMaxGitterZellen) are removed unconditionally; after them, removal goes on only while the
    // next level file exists. With nz = 3 and files for levels 0 .. 4, levels 0 .. 2 go in any
    // case, 3 and 4 because they exist, and the loop stops at 5.
    remove_file(ToPath(InPrgDir(basis + QStringLiteral(".~in"))));
    for (int n = 0;; ++n) {
        const std::string level = ToPath(InPrgDir(FromPath(LevelDateiName(ToPath(basis), n))));
        if (n >= std::clamp(Daten.nz, 0, kMaxGitterZellen) && !file_exists(level)) break;
        remove_file(level);
    }
}

// "~K" or "~U" followed by the time as hhnnss. A name that another window
// uses or whose files exist is skipped by counting on a second, so that two
// results opened in the same second get their own files.
QString TGraphDLG::NeuerBasisName(const QString& prefix) {
    // Tries up to 86400 successive seconds from now, wrapping at midnight, so a start at 23:59:59
    // tries 000000 next. A FileError follows only when every name of the day is taken.
    const int start = Uhr()().msecsSinceStartOfDay() / 1000;
    for (int n = 0; n < 86400; ++n) {
        const QTime t = QTime(0, 0).addSecs((start + n) % 86400);
        const QString basis = prefix + t.toString(QStringLiteral("hhmmss"));
        // A name is skipped when another window holds it, or when its geometry or level-0 file is
        // already on disk.
        if (BasisNamenInGebrauch().count(basis) != 0) continue;
        if (file_exists(ToPath(InPrgDir(basis + QStringLiteral(".~in")))) ||
            file_exists(ToPath(InPrgDir(basis + QStringLiteral(".~00")))))
            continue;
        BasisNamenInGebrauch().insert(basis);
        return basis;
    }
    throw FileError("Kein freier Name für die Ausgabedateien der Konvertierungsprogramme in " + ToPath(PrgDir));
}

bool TGraphDLG::IstErweiterung(const char* ext) const {
    // Daten.Erweiterung includes the dot, so callers pass ".ZWK" and the like; the comparison
    // ignores case.
    return FromPath(Daten.Erweiterung).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// The template scale comes from the LUT dialog when one exists; otherwise DefaultLUT is used.
TLUT TGraphDLG::Vorlage() const { return LUTDialog ? LUTDialog->LUT : DefaultLUT(); }

void TGraphDLG::HauptfensterFreigeben(bool frei) {
    if (ZEPHLOMain) ZEPHLOMain->setEnabled(frei);
}

void TGraphDLG::Schliessen() {
    // Inside an MDI area the subwindow frame is closed; otherwise the widget itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

// Shows the error, re-enables the main window that a converter run disabled, and closes this
// window; each caller returns false right after.
void TGraphDLG::Fehlschlag(const QString& text) {
    dialogs().error(text);
    HauptfensterFreigeben(true);
    Schliessen();
}

// Wind flags are reset before each open, because only the wind readers and OeffneStatistik set
// them again. A cancelled file dialog closes the window.
bool TGraphDLG::ErgebnisOeffnen() {
    Daten.WindDa = false;
    Anzeige.PfeileZeigen = false;
    Daten.WKomponenteDa = true;
    FileDialogRequest dialogRequest;
    dialogRequest.filter = QStringLiteral("Ergebnisdateien (*.inp, *.zwu, *.zwk, *.skw)|*.inp;*.zwu;*.zwk;*.skw");
    dialogRequest.filterIndex = 1;
    dialogRequest.fileName = QStringLiteral("*.inp;*.zwu;*.zwk;*.skw");
    dialogRequest.initialDir = PrgDir + QStringLiteral("/AUS");
    const QString name = dialogs().openFile(dialogRequest);
    if (name.isEmpty()) {
        Schliessen();
        return false;
    }
    Daten.Dateiname = ToPath(name);
    uint16_t punkt = 0;
    // The extension is stored with its dot. A name without a dot gets an empty extension and so
    // ends in OeffneKonfiguration.
    Daten.Erweiterung = FindExtDot(name, punkt) ? ToPath(QLatin1Char('.') + name.mid(punkt)) : std::string();
    bool ok = false;
    if (IstErweiterung(".ZWK") || IstErweiterung(".ZWU")) {
        // A name the converters' control files cannot carry is refused with
        // its own reason before any converter is started.
        try {
            ToolZeile(name);
            ToolZeile(PrgDir);
        } catch (const std::exception& e) {
            Fehlschlag(Meldung(e));
            return false;
        }
    }
    try {
        // A false return means the reader has already reported the failure through Fehlschlag and
        // closed the window.
        if (IstErweiterung(".ZWK")) ok = OeffneKonzentration(name);
        else if (IstErweiterung(".ZWU")) ok = OeffneWind(name);
        else ok = OeffneKonfiguration(name);
    } catch (const std::exception& e) {
        // A result goes through the converter programs: their files in the
        // program folder are internal, the message names the user's file.
        if (IstErweiterung(".ZWK") || IstErweiterung(".ZWU"))
            Fehlschlag(QStringLiteral("Fehler beim Lesen der Ergebnisdatei ") + name + QStringLiteral(" !"));
        else
            Fehlschlag(Meldung(e));
        return false;
    }
    if (!ok) return false;

    (GraphDLG ? GraphDLG : this)->setWindowTitle(name);
    NormiereKoordinaten(Daten);
    // Higher Level is enabled only when the file has more than one level; fitting then sets the
    // zoom and scrolls to the origin.
    HheresLevel1->setEnabled(Daten.nz > 1);
    NiedrigeresLevel1->setEnabled(false);
    Einpassen();
    return true;
}

// For a configuration file the name read is the user's own file, so no replacement takes place.
bool TGraphDLG::LiesGeometrie(const QString& name) {
    const KonfigurationGelesen r = LiesKonfiguration(ToPath(name), Daten);
    if (r.fehler.empty()) return true;
    // The geometry file of a converter is internal: name the user's result.
    QString text = QString::fromUtf8(r.fehler);
    const QString ergebnis = FromPath(Daten.Dateiname);
    if (name != ergebnis) text.replace(name, ergebnis);
    Fehlschlag(text);
    return false;
}

// Steps in order: switch to the program folder, take a base name, and write the control file with
// the result, geometry path, program folder, base name and "-1". Then disable the main window, run
// CSLICE32, and require both the geometry and the level-0 file. Only after that are the geometry
// and the first level read.
bool TGraphDLG::OeffneKonzentration(const QString& name) {
    QDir::setCurrent(PrgDir);
    BasisK = NeuerBasisName(QStringLiteral("~K"));
    const QString geometrie = InPrgDir(BasisK + QStringLiteral(".~in"));
    write_file_atomic(ToPath(InPrgDir(QStringLiteral("~CSLICEO.~IN"))),
                      ToolZeile(name) + ToolZeile(geometrie) + ToolZeile(PrgDir) + ToolZeile(BasisK) + "-1\n");
    HauptfensterFreigeben(false);
    scexe(QStringLiteral("CSLICE32.exe"), PrgDir);
    const QString level0 = InPrgDir(FromPath(LevelDateiName(ToPath(BasisK), 0)));
    if (!file_exists(ToPath(geometrie)) || !file_exists(ToPath(level0))) {
        Fehlschlag(kLeseFehler);
        return false;
    }
    if (!LiesGeometrie(geometrie)) return false;
    // A refused level file is reported with the user's result name followed by the reader's
    // reason.
    const QString fehler = LiesErstesLevel(name, [&] { LiesKonzentration(ToPath(level0), Daten, Daten.WertMax); });
    if (!fehler.isEmpty()) {
        Fehlschlag(fehler);
        return false;
    }
    // The colour scale is the template stretched to the largest value of the level just read.
    Daten.AktLUT = KonzentrationsSkala(Vorlage(), Daten.WertMax);
    Daten.Titel = TrimBlanks(Daten.Substanz) + ", Einheit: [\xb5g/m\xb3]";
    const QString zwu = ChangeExt(name, QStringLiteral("ZWU"));
    // A .ZWU file with the same name next to the result adds wind arrows. If reading it fails, the
    // whole window closes, because LiesWindNeben reports through Fehlschlag.
    if (file_exists(ToPath(zwu)) && !LiesWindNeben(FromPath(resolve_path(ToPath(zwu))))) return false;
    HauptfensterFreigeben(true);
    // Dateiart is set to 3 here, to 2 for wind and to 1 for a configuration; SetzeEinstellungen
    // tests for 2.
    Daten.Dateiart = 3;
    Skalieren1->setEnabled(true);
    return true;
}

// The wind of the same run, shown as arrows over the concentrations.
bool TGraphDLG::LiesWindNeben(const QString& zwu) {
    // No geometry is read here: the wind uses the grid of the concentration read before, and only
    // its level-0 file is required. The arrows are shown, and WKomponenteDa is cleared.
    BasisU = NeuerBasisName(QStringLiteral("~U"));
    write_file_atomic(ToPath(InPrgDir(QStringLiteral("~WSLICEV.~IN"))), ToolZeile(zwu) + ToolZeile(PrgDir) + ToolZeile(BasisU));
    scexe(QStringLiteral("WSLICE32.EXE"), PrgDir);
    const QString level0 = InPrgDir(FromPath(LevelDateiName(ToPath(BasisU), 0)));
    if (!file_exists(ToPath(level0))) {
        Fehlschlag(kLeseFehler);
        return false;
    }
    const QString fehler = LiesErstesLevel(zwu, [&] { LiesWindfeld(ToPath(level0), Daten, Daten.WMin, Daten.WMax); });
    if (!fehler.isEmpty()) {
        Fehlschlag(fehler);
        return false;
    }
    Daten.WindDa = true;
    Anzeige.PfeileZeigen = true;
    Daten.WKomponenteDa = false;
    return true;
}

// Same sequence as OeffneKonzentration, but with WSLICE32 and a control file without a geometry
// path; the geometry file is still expected under the base name.
bool TGraphDLG::OeffneWind(const QString& name) {
    QDir::setCurrent(PrgDir);
    BasisU = NeuerBasisName(QStringLiteral("~U"));
    write_file_atomic(ToPath(InPrgDir(QStringLiteral("~WSLICEV.~IN"))), ToolZeile(name) + ToolZeile(PrgDir) + ToolZeile(BasisU));
    HauptfensterFreigeben(false);
    scexe(QStringLiteral("WSLICE32.EXE"), PrgDir);
    const QString geometrie = InPrgDir(BasisU + QStringLiteral(".~in"));
    const QString level0 = InPrgDir(FromPath(LevelDateiName(ToPath(BasisU), 0)));
    if (!file_exists(ToPath(geometrie)) || !file_exists(ToPath(level0))) {
        Fehlschlag(kLeseFehler);
        return false;
    }
    if (!LiesGeometrie(geometrie)) return false;
    const QString fehler = LiesErstesLevel(name, [&] { LiesWindfeld(ToPath(level0), Daten, Daten.WMin, Daten.WMax); });
    if (!fehler.isEmpty()) {
        Fehlschlag(fehler);
        return false;
    }
    Daten.AktLUT = WSkala(Vorlage(), Daten.WMin, Daten.WMax);
    HauptfensterFreigeben(true);
    Daten.Dateiart = 2;
    Daten.WindDa = true;
    Anzeige.PfeileZeigen = true;
    return true;
}

// A .SKW file is read as a configuration and then also as a statistic, which overrides Dateiart.
bool TGraphDLG::OeffneKonfiguration(const QString& name) {
    if (!LiesGeometrie(name)) return false;
    Daten.Dateiart = 1;
    if (IstErweiterung(".SKW")) OeffneStatistik(name);
    return true;
}

// Here nz counts characteristics, not levels: 4 for NOX (two of NOX, two of NO2) and 2 otherwise.
// It overwrites the value the geometry read gave.
void TGraphDLG::OeffneStatistik(const QString& name) {
    const std::string datei = ToPath(name);
    Daten.Dateiart = 3;
    Daten.WindDa = false;
    Anzeige.PfeileZeigen = false;
    Daten.WKomponenteDa = false;
    Skalieren1->setEnabled(true);
    const TLUT vorlage = Vorlage();
    // Each characteristic gets a scale from the largest value of its own read. Index 0 is read
    // last, so its values remain in Daten for the first drawing.
    LiesKennwerte(datei, 1, Daten, Daten.WertMax);
    Daten.KennwertLUT[1] = KonzentrationsSkala(vorlage, Daten.WertMax);
    const std::string stoff = TrimBlanks(Daten.Substanz);
    Daten.KennwertTitel[0] = stoff + ", Jahresmittelwert, Einheit: [\xb5g/m\xb3]";
    Daten.KennwertTitel[1] = stoff + ", Perzentilwert, Einheit: [\xb5g/m\xb3]";
    if (FromPath(stoff).toUpper() == QLatin1String("NOX")) {
        Daten.nz = 4;
        Daten.KennwertTitel[2] = "NO2, Jahresmittelwert, Einheit: [\xb5g/m\xb3]";
        Daten.KennwertTitel[3] = "NO2, Perzentilwert, Einheit: [\xb5g/m\xb3]";
        LiesKennwerte(datei, 3, Daten, Daten.WertMax);
        Daten.KennwertLUT[3] = KonzentrationsSkala(vorlage, Daten.WertMax);
        LiesKennwerte(datei, 2, Daten, Daten.WertMax);
        Daten.KennwertLUT[2] = KonzentrationsSkala(vorlage, Daten.WertMax);
    } else {
        Daten.nz = 2;
    }
    LiesKennwerte(datei, 0, Daten, Daten.WertMax);
    Daten.KennwertLUT[0] = KonzentrationsSkala(vorlage, Daten.WertMax);
    Daten.AktLUT = Daten.KennwertLUT[0];
    // The level menu entries are relabelled, because with statistics they step through the
    // characteristics.
    HheresLevel1->setText(QStringLiteral("Nächste Kenngröße"));
    NiedrigeresLevel1->setText(QStringLiteral("Vorige Kenngröße"));
    Daten.Titel = Daten.KennwertTitel[0];
}

// ---------------------------------------------------------------- levels

void TGraphDLG::LiesLevel() {
    // Reads level AktLevel from the converters' files. A .ZWK result also rereads the wind level
    // when wind is shown; other extensions read nothing here.
    const int n = Daten.AktLevel;
    auto level = [&](const QString& basis) { return ToPath(InPrgDir(FromPath(LevelDateiName(ToPath(basis), n)))); };
    QDir::setCurrent(PrgDir);
    if (IstErweiterung(".ZWU")) {
        LiesWindfeld(level(BasisU), Daten, Daten.WMin, Daten.WMax);
    } else if (IstErweiterung(".ZWK")) {
        LiesKonzentration(level(BasisK), Daten, Daten.WertMax);
        if (Daten.WindDa) LiesWindfeld(level(BasisU), Daten, Daten.WMin, Daten.WMax);
    }
}

// For statistics, the scale in use (possibly rescaled by the user) is stored back under the
// characteristic being left before the next one's is taken. Going from 0 to 1 stores AktLUT in
// KennwertLUT[0] and loads KennwertLUT[1].
void TGraphDLG::HheresLevel1Click() {
    if (Daten.AktLevel >= Daten.nz - 1) return;
    ++Daten.AktLevel;
    HheresLevel1->setEnabled(Daten.AktLevel < Daten.nz - 1);
    NiedrigeresLevel1->setEnabled(true);  // also when the level file is refused below
    if (Daten.IstStatistik()) {
        LiesKennwerte(Daten.Dateiname, Daten.AktLevel, Daten, Daten.WertMax);
        Daten.KennwertLUT[static_cast<size_t>(Daten.AktLevel - 1)] = Daten.AktLUT;
        Daten.AktLUT = Daten.KennwertLUT[static_cast<size_t>(Daten.AktLevel)];
        Daten.Titel = Daten.KennwertTitel[static_cast<size_t>(Daten.AktLevel)];
    } else {
        LiesLevel();
    }
    SetzeRollbereich();  // the text column may have changed
    PaintBox1->repaint();
    ZeigeStatus();
}

// Mirrors HheresLevel1Click: going from 2 to 1 stores AktLUT in KennwertLUT[2] and loads
// KennwertLUT[1].
void TGraphDLG::NiedrigeresLevel1Click() {
    if (Daten.AktLevel <= 0) return;
    --Daten.AktLevel;
    NiedrigeresLevel1->setEnabled(Daten.AktLevel > 0);
    HheresLevel1->setEnabled(true);  // also when the level file is refused below
    if (Daten.IstStatistik()) {
        LiesKennwerte(Daten.Dateiname, Daten.AktLevel, Daten, Daten.WertMax);
        Daten.KennwertLUT[static_cast<size_t>(Daten.AktLevel + 1)] = Daten.AktLUT;
        Daten.AktLUT = Daten.KennwertLUT[static_cast<size_t>(Daten.AktLevel)];
        Daten.Titel = Daten.KennwertTitel[static_cast<size_t>(Daten.AktLevel)];
    } else {
        LiesLevel();
    }
    SetzeRollbereich();  // the text column may have changed
    PaintBox1->repaint();
    ZeigeStatus();
}

void TGraphDLG::Skalieren1Click() {
    if (!LUTDialog) return;
    // After the modal LUT dialog closes, its LUT is taken as the current scale.
    LUTDialog->ShowModal(Daten.AktLUT);
    Daten.AktLUT = LUTDialog->LUT;
    SetzeRollbereich();  // the text column may have changed
    PaintBox1->update();
}

// GraphEinstDlg points at the dialog only while it runs, and is cleared before the dialog is
// deleted.
void TGraphDLG::ZeigeEinstellungen() {
    auto* dlg = new TGraphEinstDlg(this, this);
    GraphEinstDlg = dlg;
    dlg->exec();
    GraphEinstDlg = nullptr;
    delete dlg;
    SetzeRollbereich();  // the text column may have changed
    PaintBox1->repaint();
}

// A snapshot for the settings dialog. WindDa and Dateiart are passed for reading only;
// SetzeEinstellungen does not write them back.
TGraphEinstellungen TGraphDLG::HoleEinstellungen() const {
    TGraphEinstellungen e;
    e.Skalierungswert = Anzeige.Skalierungswert;
    e.PfeileZeigen = Anzeige.PfeileZeigen;
    e.WindDa = Daten.WindDa;
    e.Dateiart = Daten.Dateiart;
    e.GebaeudeFarbe = Anzeige.GebaeudeFarbe;
    e.WZeigen = Anzeige.WZeigen;
    e.Pfeil = Anzeige.Pfeil;
    e.QuellenFuellen = Anzeige.QuellenFuellen;
    e.QuellFarbe = Anzeige.QuellFarbe;
    e.PfeilDichteX = Anzeige.PfeilDichteX;
    e.PfeilDichteY = Anzeige.PfeilDichteY;
    e.GitterZeichnen = Anzeige.GitterZeichnen;
    return e;
}

void TGraphDLG::SetzeEinstellungen(const TGraphEinstellungen& e) {
    Anzeige.PfeileZeigen = e.PfeileZeigen;
    Anzeige.Skalierungswert = e.Skalierungswert;
    // The arrow scale in pixels per m/s is derived from the scaling value: the reference length
    // divided by it.
    Anzeige.PixelProMS = kPfeilReferenzLaenge / Anzeige.Skalierungswert;
    Anzeige.GebaeudeFarbe = e.GebaeudeFarbe;
    Anzeige.WZeigen = e.WZeigen;
    Anzeige.Pfeil = e.Pfeil;
    Anzeige.QuellenFuellen = e.QuellenFuellen;
    Anzeige.QuellFarbe = e.QuellFarbe;
    Anzeige.PfeilDichteX = e.PfeilDichteX;
    Anzeige.PfeilDichteY = e.PfeilDichteY;
    Anzeige.GitterZeichnen = e.GitterZeichnen;
    // For a wind file, scaling is available only while the W component is shown.
    if (Daten.Dateiart == 2) Skalieren1->setEnabled(Anzeige.WZeigen);
    SetzeRollbereich();  // the text column may have changed
    PaintBox1->repaint();
}

// ---------------------------------------------------------------- mouse

void TGraphDLG::PaintBox1MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p, QPoint global) {
    // Every press resets the anchor and cancels a running band. With any modifier held nothing
    // else happens; the left button alone starts a band, and the right button alone opens the menu
    // at the screen position.
    Anker = Vorher = Aktuell = p;
    Gummiband = false;
    Band->hide();
    if (mods != Qt::NoModifier) return;
    if (buttons == Qt::LeftButton) Gummiband = true;
    else if (buttons == Qt::RightButton) PopupMenu1->popup(global);
}

void TGraphDLG::PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint p) {
    Vorher = Aktuell;
    Aktuell = p;
    ZeigeStatus();
    // The band follows the mouse only while the left button alone is held.
    if (Gummiband && buttons == Qt::LeftButton) {
        Band->setGeometry(QRect(Anker, Aktuell).normalized());
        Band->show();
    }
}

// GummibandZoom decides whether the band was big enough to zoom. The scroll range is updated
// before the scroll values are set, so the new positions are not clamped to the old range.
void TGraphDLG::PaintBox1MouseUp(QPoint) {
    if (!Gummiband) return;
    Band->hide();
    const QSize client = ClientGroesse();
    const GummibandErgebnis g = GummibandZoom(Anzeige.Zoom, {Anker.x(), Anker.y()}, {Aktuell.x(), Aktuell.y()},
                                      client.width(), client.height(), Anzeige);
    if (!g.gezoomt) return;
    Anzeige.Zoom = g.zoom;
    SetzeRollbereich();
    ScrollBox->horizontalScrollBar()->setValue(g.posX);
    ScrollBox->verticalScrollBar()->setValue(g.posY);
    PaintBox1->repaint();
}

// Levels count from 0 internally and are shown from 1.
QString TGraphDLG::StatusText() const { return QStringLiteral("Level: ") + QString::number(Daten.GezeigtesLevel() + 1); }

void TGraphDLG::ZeigeStatus() {
    if (!ZEPHLOMain) return;
    ZEPHLOMain->Label1->setText(StatusText());
    ZEPHLOMain->Label1->show();
    ZEPHLOMain->Label2->hide();
    ZEPHLOMain->Label3->hide();
}

// ---------------------------------------------------------------- drawing

std::vector<Zeichenbefehl> TGraphDLG::Zeichenliste(const QPaintDevice* device, int imin, double Z, double F, int imax,
                                                   int jmin, int jmax, int H, int spalte) {
    // The drawing height is at least 300, and a negative text column is taken as 0.
    Bereich b{imin, imax, jmin, jmax, Z, F, std::max(H, 300), std::max(spalte, 0)};
    return zephlo::Zeichne(Daten, Anzeige, b, TextMassFuer(GraphikSchrift(device)));
}

void TGraphDLG::Zeichne(QPainter& canvas, int imin, double Z, double F, int imax, int jmin, int jmax, int H,
                        int spalte) {
    // A grid with no cells in either direction draws nothing. The painter state is saved, so the
    // font change does not outlive the call.
    if (Daten.nx < 1 || Daten.ny < 1) return;
    canvas.save();
    canvas.setFont(GraphikSchrift(canvas.device()));
    Ausfuehren(canvas, Zeichenliste(canvas.device(), imin, Z, F, imax, jmin, jmax, H, spalte));
    canvas.restore();
}

void TGraphDLG::PaintBox1Paint(QPainter& canvas) {
    // The drawing scrolls: the text column is as wide as its lines need.
    Zeichne(canvas, 0, Anzeige.Zoom, 1, Daten.nx, 0, Daten.ny, 300);
}

// Renders the paint box at its present size onto a white image.
QImage TGraphDLG::Bild() {
    QImage bild(PaintBox1->size(), QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter p(&bild);
    PaintBox1Paint(p);
    return bild;
}

QSize TGraphDLG::ClientGroesse() const { return ScrollBox->viewport()->size(); }

QPoint TGraphDLG::RollPosition() const {
    return {ScrollBox->horizontalScrollBar()->value(), ScrollBox->verticalScrollBar()->value()};
}

// The size of the drawing at the present zoom, with the text column.
void TGraphDLG::SetzeRollbereich() {
    // The legend width is measured for the whole grid at the present zoom, and the scroll range
    // includes it.
    if (Daten.nx < 1 || Daten.ny < 1) return;
    const Bereich ganz{0, Daten.nx, 0, Daten.ny, Anzeige.Zoom, 1, 300};
    const int legende = LegendenBreite(Daten, Anzeige, ganz, TextMassFuer(GraphikSchrift(PaintBox1)));
    Rollweite = RollBereich(Daten, Anzeige, Anzeige.Zoom, legende);
    DeckeClientflaeche();
}

// The paint box is the drawing's size, and at least the client area's, so
// that it covers the client area and the scroll bars move over the drawing.
void TGraphDLG::DeckeClientflaeche() {
    // Each scroll bar takes room from the other direction, so which bars are needed depends on
    // each other. Two passes settle this. With 600 x 400 free, 17-pixel bars and a 610 x 395
    // drawing: the horizontal bar is needed, which leaves 383 in height, so the vertical bar is
    // needed too; the box becomes 610 x 395.
    const QSize frei = ScrollBox->maximumViewportSize();
    const int balkenBreite = ScrollBox->verticalScrollBar()->sizeHint().width();
    const int balkenHoehe = ScrollBox->horizontalScrollBar()->sizeHint().height();
    bool waagrecht = Rollweite.h > frei.width(), senkrecht = Rollweite.v > frei.height();
    for (int n = 0; n < 2; ++n) {
        waagrecht = waagrecht || Rollweite.h > frei.width() - (senkrecht ? balkenBreite : 0);
        senkrecht = senkrecht || Rollweite.v > frei.height() - (waagrecht ? balkenHoehe : 0);
    }
    const int breite = frei.width() - (senkrecht ? balkenBreite : 0);
    const int hoehe = frei.height() - (waagrecht ? balkenHoehe : 0);
    PaintBox1->resize(std::max({Rollweite.h, breite, 1}), std::max({Rollweite.v, hoehe, 1}));
}

bool TGraphDLG::eventFilter(QObject* watched, QEvent* event) {
    // A resized scroll area changes the free area, so the paint box is resized to cover it again.
    if (watched == ScrollBox && event->type() == QEvent::Resize) DeckeClientflaeche();
    return QWidget::eventFilter(watched, event);
}

void TGraphDLG::Einpassen() {
    if (Daten.nx < 1 || Daten.ny < 1) return;
    // Fitting can show or hide the scroll bars (the scroll area does that in
    // a posted call) and so change the client area: fit once more to the
    // area that results.
    for (int versuch = 0; versuch < 2; ++versuch) {
        const QSize client = ClientGroesse();
        Anzeige.Zoom = EinpassZoom(Daten, Anzeige, client.width(), client.height());
        SetzeRollbereich();
        // Flushes the scroll area's posted calls now, so that a changed client size can be seen
        // before the next attempt.
        QCoreApplication::sendPostedEvents(ScrollBox, QEvent::MetaCall);
        if (ClientGroesse() == client) break;
    }
    // After fitting, the view starts at the origin.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    PaintBox1->repaint();
}

Indexbereich TGraphDLG::SichtbarerBereich() const {
    const QSize client = ClientGroesse();
    const QPoint pos = RollPosition();
    return zephlo::SichtbarerBereich(Daten, Anzeige, Anzeige.Zoom, pos.x(), pos.y(), client.width(), client.height());
}

// ---------------------------------------------------------------- output

bool TGraphDLG::WaehleBereich(bool& schirm) {
    // The shared dialog is created on first use, with the main window as parent. It is preset with
    // the visible range and the grid's sizes, and the screen choice is read from its checkbox.
    if (!GraphBoundDLG) GraphBoundDLG = new TGraphBoundDLG(ZEPHLOMain);
    const Indexbereich sichtbar = SichtbarerBereich();
    if (GraphBoundDLG->Ausfuehren(sichtbar.imin, sichtbar.imax, sichtbar.jmin, sichtbar.jmax, Daten.nx, Daten.ny) ==
        QDialog::Rejected)
        return false;
    Druckbereich = GraphBoundDLG->Bereich();
    schirm = GraphBoundDLG->CBSchirm->isChecked();
    return true;
}

bool TGraphDLG::BereichOk() {
    const QString fehler = BereichsFehler(Druckbereich);
    if (fehler.isEmpty()) return true;
    // An invalid range is reported as information, and the output is dropped.
    dialogs().information(fehler);
    return false;
}

std::vector<Zeichenbefehl> TGraphDLG::AusgabeListe(const QFont& schrift, int w, int ht, std::optional<int> b,
                                                   bool schirm) {
    const TextMass mass = TextMassFuer(schrift);
    // A given legend width skips measuring; the WMF export passes 180.
    const int breite =
        b ? *b : AusgabeLegendenBreite(Daten, Anzeige, Druckbereich, w, ht, schirm, Anzeige.Zoom, mass);
    const Ausgabeskalierung s = AusgabeSkalieren(Daten, Anzeige, Druckbereich, w, ht, breite, schirm, Anzeige.Zoom);
    return zephlo::Zeichne(Daten, Anzeige, AusgabeBereich(Druckbereich, s), mass);
}

void TGraphDLG::ZeichneAusgabe(QPainter& canvas, const QFont& schrift, int w, int ht, bool schirm,
                               const std::function<bool()>& weiter) {
    canvas.save();
    canvas.setFont(schrift);
    Ausfuehren(canvas, AusgabeListe(schrift, w, ht, std::nullopt, schirm), weiter);
    canvas.restore();
}

void TGraphDLG::Drucken(QPrinter& drucker) {
    bool schirm = false;
    // Only a print of the selection asks for a range. Any other print takes the whole grid and
    // also clears the shared dialog's screen checkbox.
    if (drucker.printRange() == QPrinter::Selection) {
        if (!WaehleBereich(schirm)) return;
    } else {
        Druckbereich = {0, Daten.nx, 0, Daten.ny};
        if (GraphBoundDLG) GraphBoundDLG->CBSchirm->setChecked(false);
    }
    if (!BereichOk()) return;
    drucker.setDocName(QStringLiteral("WinZEPHLO ") + VersionText);
    QPainter canvas;
    // A printer that cannot be opened ends the job with a FileError.
    if (!canvas.begin(&drucker)) throw FileError("Der Drucker kann nicht benutzt werden.");
    // The printer's paint engine outlives a job and keeps the transform that
    // the last painter on it set (a configuration print scales its picture
    // to the page): the page is drawn in its own device pixels, so say so.
    canvas.resetTransform();
    if (PriDLG) {
        PriDLG->Zuruecksetzen();
        PriDLG->SetzeDrucker(&drucker);
        PriDLG->ZeigeFuerDruck();
    }
    const QFont schrift = GraphikSchrift(&drucker);
    {
        // Between the drawing commands the events are served, so that the
        // progress dialog's Abbrechen can stop the job; the user's input goes
        // to that dialog only.
        EingabeNurFuer nurFortschritt(PriDLG);
        auto weiter = [] {
            QCoreApplication::processEvents();
            return !PriDLG || !PriDLG->Abgebrochen();
        };
        // weiter is checked once before drawing, so a cancel that arrives before the start draws
        // nothing.
        if (weiter()) ZeichneAusgabe(canvas, schrift, drucker.width(), drucker.height(), schirm, weiter);
    }
    canvas.end();
    // A cancelled job to a file leaves no empty or partial file behind.
    if (PriDLG && PriDLG->Abgebrochen() && !drucker.outputFileName().isEmpty())
        remove_file(ToPath(drucker.outputFileName()));
    if (PriDLG) {
        // The progress dialog lets go of the printer once the painter has ended.
        PriDLG->SetzeDrucker(nullptr);
        PriDLG->SchliesseNachDruck();
    }
}

// The extension is compared upper-cased and without its dot. Any other extension only gets a
// warning, and no file is written.
void TGraphDLG::Exportieren(const QString& Dateiname) {
    bool schirm = false;
    if (!WaehleBereich(schirm)) return;
    if (!BereichOk()) return;
    uint16_t punkt = 0;
    const QString ext = FindExtDot(Dateiname, punkt) ? Dateiname.mid(punkt).toUpper() : QString();
    if (ext == QLatin1String("WMF")) {
        // After the notice, any existing file is removed and a new one is written from the command
        // list. It uses the fixed WMF format and a font sized to it.
        dialogs().information(QStringLiteral("Der WMF-Export funktioniert noch nicht in dieser Version!"));
        remove_file(ToPath(Dateiname));
        WmfFormat format;  // 900 x 600 units, 100 units per inch
        QFont schrift(QStringLiteral("Liberation Sans"));
        schrift.setPixelSize(format.schriftHoehe);
        write_file_atomic(ToPath(Dateiname),
                          WmfAusZeichenliste(AusgabeListe(schrift, format.breite, format.hoehe, 180, schirm), format));
    } else if (ext == QLatin1String("BMP")) {
        // A bitmap export is always 900 x 600 pixels on white. It is encoded in memory first, so a
        // failed encoding throws before anything is written.
        QImage bild(900, 600, QImage::Format_RGB32);
        bild.fill(Qt::white);
        {
            QPainter canvas(&bild);
            ZeichneAusgabe(canvas, GraphikSchrift(&bild), bild.width(), bild.height(), schirm);
        }
        QByteArray bytes;
        QBuffer puffer(&bytes);
        puffer.open(QIODevice::WriteOnly);
        if (!bild.save(&puffer, "BMP")) throw FileError("Die Bitmap kann nicht erzeugt werden: " + ToPath(Dateiname));
        write_file_atomic(ToPath(Dateiname), bytes.toStdString());
    } else {
        dialogs().warning(QStringLiteral("Unzulässiger Dateiname: ") + Dateiname);
    }
}

void TGraphDLG::FormKeyDown(int key, Qt::KeyboardModifiers mods) {
    // Only Ctrl+C acts; a keypad flag on the key is ignored.
    if (key != Qt::Key_C || (mods & ~Qt::KeypadModifier) != Qt::ControlModifier) return;
    bool schirm = false;
    if (!WaehleBereich(schirm)) return;
    if (!BereichOk()) return;
    // The clipboard gets a 600 x 320 image of the chosen range on white.
    QImage bild(600, 320, QImage::Format_RGB32);
    bild.fill(Qt::white);
    {
        QPainter canvas(&bild);
        ZeichneAusgabe(canvas, GraphikSchrift(&bild), bild.width(), bild.height(), schirm);
    }
    QGuiApplication::clipboard()->setImage(bild);
}

void TGraphDLG::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+C is accepted here and handled through Guarded; every other key goes to QWidget.
    if (key == Qt::Key_C && (mods & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        Guarded("GraphDLG", [&] { FormKeyDown(key, mods); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- command

TGraphDLG* ErgebnisdateiOeffnen() {
    // The window is made GraphDLG and added as an MDI child before opening, so that a failed open
    // closes the subwindow. The caller gets nullptr when opening fails or is cancelled.
    auto* fenster = new TGraphDLG;
    GraphDLG = fenster;
    fenster->setWindowTitle(QStringLiteral("unbenannte Ergebnisdatei"));
    if (ZEPHLOMain) ZEPHLOMain->AddMdiChild(fenster);
    return fenster->ErgebnisOeffnen() ? fenster : nullptr;
}

}  // namespace zephlo

namespace zephlo {

namespace {
// Gives nullptr without a main window; each command below then does nothing.
TGraphDLG* AktivesGrafikfenster() { return ZEPHLOMain ? ZEPHLOMain->ActiveChildAs<TGraphDLG>() : nullptr; }
}  // namespace

void GrafikDrucken() {
    TGraphDLG* w = AktivesGrafikfenster();
    if (!w) return;
    QPrinter& drucker = ZEPHLOMain->Drucker();
    // A cancelled print dialog prints nothing.
    if (!dialogs().printDialog(drucker, true)) return;
    w->Drucken(drucker);
}

void GrafikExportieren() {
    TGraphDLG* w = AktivesGrafikfenster();
    if (!w) return;
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Exportieren");
    dialogRequest.filter = QStringLiteral("Windows-Metadateien (*.wmf)|*.wmf|Windows-Bitmaps (*.bmp)|*.bmp");
    dialogRequest.filterIndex = 1;
    dialogRequest.fileName = QStringLiteral("*.wmf");
    const QString name = dialogs().saveFile(dialogRequest);
    // A cancelled save dialog gives an empty name, and nothing is exported.
    if (name.isEmpty()) return;
    w->Exportieren(name);
}

void GrafikEinstellungen() {
    if (TGraphDLG* w = AktivesGrafikfenster()) w->ZeigeEinstellungen();
}

}  // namespace zephlo
