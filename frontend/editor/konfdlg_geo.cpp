// TKonfDLG: background bitmap, georeference capture, building digitising,
// the building cadastre and the exchange with the outside gridder. The
// coordinate maths and the file formats are in konf_georef and konf_kataster.
#include "common/errors.h"
#include "common/paths.h"
#include "common/text.h"
#include "editor/konf_commands.h"
#include "editor/konf_dialogs.h"
#include "editor/konf_geo_dialogs.h"
#include "editor/konf_georef.h"
#include "editor/konf_kataster.h"
#include "editor/konfdlg.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <cmath>

namespace zephlo {

namespace {

// The three fixed colours of the building drawing: green for finished outlines, yellow for the
// outline in progress, the selected building and the rubber line's absence, red for the labels.
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

// Formats a number with the given width and decimals and strips the padding, so the status bar and
// labels show e.g. "12.50" rather than a blank-filled field.
QString Trimmed(int width, int decimals, Real v) { return TrimBlanks(QRealToText(width, decimals, v)); }

// The caption goes to the main window's Label3; the timer is started only when it is not already
// running, so a stream of mouse moves does not restart it. Without a main window nothing happens.
void Blink(const QString& caption) {
    if (!ZEPHLOMain) return;
    ZEPHLOMain->Label3->setText(caption);
    ZEPHLOMain->Label3->show();
    if (!ZEPHLOMain->Timer1->isActive()) ZEPHLOMain->Timer1->start();
}

// Counterpart of Blink: hides the caption and stops the timer; no-op without a main window.
void StopBlink() {
    if (!ZEPHLOMain) return;
    ZEPHLOMain->Label3->hide();
    ZEPHLOMain->Timer1->stop();
}

// True only for a Yes answer to a Yes/No warning.
bool Ask(const QString& text) { return dialogs().message(MsgType::Warning, text, YesNo) == Yes; }

// Enables the main window again however the gridder exchange ends.
struct MainWindowDisabled {
    // Disabling in the constructor and enabling in the destructor ties the disabled state to the
    // enclosing scope, so an exception out of the gridder run or the answer's read still passes
    // through the destructor.
    MainWindowDisabled() {
        if (ZEPHLOMain) ZEPHLOMain->setEnabled(false);
    }
    ~MainWindowDisabled() {
        if (ZEPHLOMain) ZEPHLOMain->setEnabled(true);
    }
};

}  // namespace

// ---- background bitmap and georeference ----

void TKonfDLG::LoadBackgroundBitmap(const QString& name) {
    // The name goes into the reference file.
    std::string text;
    // When the name cannot be turned into the reference-file text, only Latin1Pruefen is called
    // with it and nothing is loaded.
    if (!file_text_from_path(ToPath(name), text)) {
        Latin1Pruefen(name, QStringLiteral("Der Name der Bitmap"));
        return;
    }
    // The wait cursor covers only reading and decoding; it is restored whether or not the image
    // was taken.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage image;
    const bool ok = ReadBitmap(resolve_path(ToPath(name)), image);
    if (ok) {
        textViewSize_ = Memo1->size();
        // The georeference, the flags and the background image change only after a successful
        // decode, so a file that fails leaves the previous bitmap in place.
        BitmapGeoref(K, image.width(), image.height(), text);
        K.BitmapFehlt = false;
        HintergrundBitmap = image;
    }
    QApplication::restoreOverrideCursor();
    // The zoom is refitted only when a new image was taken.
    if (ok) FitZoom();
}

void TKonfDLG::RemoveBitmap() {
    K.BitmapFehlt = false;  // removed on purpose: the reference file forgets it
    // Without a bitmap only the missing-flag is cleared and the zoom stays.
    if (!K.BitmapVorhanden) return;
    K.BitmapVorhanden = false;
    HintergrundBitmap = QImage();
    FitZoom();
}

void TKonfDLG::StartGeoref() {
    // An open capture dialog is rejected first, and digitising is left through ToggleDigitise so
    // its menu text and blinking are reset too.
    if (TPassDLG* old = PassDLG()) old->reject();
    if (Modus == 2) ToggleDigitise();
    Modus = 1;
    // Both capture flags start cleared; GeorefDblClick sets them one per double click.
    PixelFest = KoordFest = false;
    // Shown non-modally so mouse moves over the plan keep feeding its position display.
    auto* dlg = new TPassDLG(this);
    dlg->show();
}

void TKonfDLG::ResetGeorefCommand() {
    GeorefZuruecksetzen(K);
    // The display extents depend on the georeference, so the zoom is refitted.
    FitZoom();
}

void TKonfDLG::LoadPassung(const QString& name) {
    std::array<TPasspunkt, 3> points{};
    // A file that cannot be read and data that cannot be applied give the same message, and the
    // zoom is not refitted.
    if (!ReadPassung(ToPath(name), points) || !ApplyPassung(K, points)) {
        dialogs().message(MsgType::Information, name + QStringLiteral(" enthält keine gültigen Passungsdaten!"), OkOnly);
        return;
    }
    FitZoom();
}

void TKonfDLG::SavePassung(const QString& name) {
    bool write = true;
    // The overwrite question comes first, yet the extension question is still asked when it was
    // answered No; the return follows both. Example: "a.txt" exists, answers No then Yes: nothing
    // is written.
    if (file_exists(ToPath(name))) write = Ask(name + QStringLiteral(" existiert bereits! Überschreiben?"));
    QString target = name;
    if (GetExt(target).toUpper() != QStringLiteral("PSG") &&
        Ask(target + QStringLiteral(" hat nicht die Dateierweiterung *.PSG! Ändern?")))
        target = ChangeExt(target, QStringLiteral("PSG"));
    // Example: "a.txt" does not exist and the extension is changed, so the target is "a.PSG",
    // which gets its own overwrite question if it exists.
    if (!write) return;
    // Another existing file behind the changed extension is not replaced unasked.
    if (target != name && file_exists(ToPath(target)) &&
        !Ask(target + QStringLiteral(" existiert bereits! Überschreiben?")))
        return;
    // May throw FileError, which goes to the caller.
    WritePassung(ToPath(target), K.Passpunkte);
}

void TKonfDLG::GeorefMouseMove(QPoint p) {
    Blink(QStringLiteral("Georeferenzieren"));
    TPassDLG* dlg = PassDLG();
    if (!dlg) return;
    // Box pixels go to display units, then through the georeference to world coordinates; the
    // flags tell the dialog which half of the pair is already fixed.
    const Vec2 display = K.BoxToDisplay(p.x(), p.y());
    dlg->ShowPosition(display, K.PixelToWorld(display), PixelFest, KoordFest);
}

void TKonfDLG::GeorefDblClick() {
    TPassDLG* dlg = PassDLG();
    if (!dlg) return;
    dlg->raise();
    // First double click fixes the pixel, the second fixes the coordinates and confirms the
    // dialog; with both fixed further double clicks only raise the dialog.
    if (!PixelFest && !KoordFest) {
        PixelFest = true;
    } else if (PixelFest && !KoordFest) {
        KoordFest = true;
        dlg->OKButtonClick();
    }
}

// ---- digitising ----

void TKonfDLG::ToggleDigitise() {
    if (Modus == 2) {
        Modus = 0;
        // The menu text names the action the item will take next.
        Gebudedigitalisieren1->setText(QStringLiteral("Gebäude digitalisieren"));
        StopBlink();
    } else {
        Modus = 2;
        Gebudedigitalisieren1->setText(QStringLiteral("Gebäude digitalisieren beenden"));
        Blink(QStringLiteral("Gebäude digitalisieren"));
    }
    // Reset on entering and on leaving, so no half-drawn state or rubber line carries over between
    // sessions.
    Digi.Ecken = 1;
    digiRubber_ = false;
    PaintBox1->update();
}

void TKonfDLG::DigiMouseDown(QPoint p, ShiftState s) {
    const Vec2 m = K.BoxToMap(p.x(), p.y());
    // Ctrl with the left button adds a vertex; a plain left click selects a building; every other
    // state is ignored.
    if (s == ShiftState::CtrlLeft) {
        DigiEcke(K, Digi, {m.x, m.y});
        digiRubber_ = false;
        PaintBox1->update();
    } else if (s == ShiftState::Left) {
        DigiAuswahl(K, Digi, {m.x, m.y});
        PaintBox1->update();
    }
}

void TKonfDLG::DigiMouseMove(QPoint p, ShiftState s) {
    const Vec2 m = K.BoxToMap(p.x(), p.y());
    if (ZEPHLOMain) {
        // The building number is shown 1-based: AktGebaeude 0 appears as "Gebäude-Nr.: 1".
        QString l1 = QStringLiteral(" x: ") + Trimmed(7, 2, m.x);
        if (BuildingSelected(K))
            l1 += QStringLiteral(" Gebäude-Nr.: ") + QString::number(K.AktGebaeude + 1) + QStringLiteral(" Höhe: ") +
                  Trimmed(7, 1, K.Gebaeude[static_cast<size_t>(K.AktGebaeude)].Hoehe);
        ZEPHLOMain->Label1->setText(l1);
        ZEPHLOMain->Label2->setText(QStringLiteral(" y: ") + Trimmed(7, 2, m.y));
    }
    Blink(QStringLiteral("Gebäude digitalisieren"));
    // The rubber line shows only while Ctrl is held with no button and a building is in progress.
    // A repaint also follows when it was on before, so releasing Ctrl erases it.
    const bool rubber = s == ShiftState::Ctrl && Digi.InArbeit();
    if (rubber || digiRubber_) PaintBox1->update();
    digiRubber_ = rubber;
}

void TKonfDLG::DigiKeyUp(int key) {
    if (key == Qt::Key_Control) {
        // Releasing Ctrl ends the building in progress; Delete flags a change and repaints only
        // when DigiLoeschen reports a deletion.
        if (!K.Gebaeude.empty()) FinishBuilding();
    } else if (key == Qt::Key_Delete) {
        if (DigiLoeschen(K)) {
            GebaeudeGeaendert = true;
            PaintBox1->update();
        }
    }
}

void TKonfDLG::FinishBuilding() {
    digiRubber_ = false;
    // A negative index means no building was finished. A building whose dialog is cancelled is
    // deleted again, so cancelling discards the outline.
    const int index = DigiFertig(K, Digi);
    if (index >= 0) {
        if (EditBuilding(index))
            GebaeudeGeaendert = true;
        else
            DeleteBuilding(K, index);
    }
    PaintBox1->update();
}

bool TKonfDLG::EditBuilding(int index) {
    TDigiHoeheDLG* dlg = DigiHoeheDLG();
    dlg->Activate(this);
    if (dlg->exec() != QDialog::Accepted) return false;  // the dialog refuses a name Latin-1 cannot hold
    // The index is checked after the dialog returns; an index out of range counts as not edited.
    if (index < 0 || index >= static_cast<int>(K.Gebaeude.size())) return false;
    TGebaeude& g = K.Gebaeude[static_cast<size_t>(index)];
    g.Hoehe = dlg->Hoehe;
    g.Kennung = ToL1(dlg->Edit2->text());
    return true;
}

void TKonfDLG::DigiDblClick() {
    // A double click edits only the selected building; the change flag is set only on OK.
    if (!BuildingSelected(K)) return;
    if (EditBuilding(K.AktGebaeude)) GebaeudeGeaendert = true;
    PaintBox1->update();
}

QPoint TKonfDLG::MapScreen(const TKartenPunkt& m) const {
    // World to pixel, then shifted so the display minimum less a 10-unit margin is the origin;
    // Screen applies the zoom. Example: AnzeigeMinX 100, pixel x 150 gives view x 60.
    return Screen(K.WorldToPixel({m.X, m.Y}) - Vec2{K.AnzeigeMinX - 10, K.AnzeigeMinY - 10});
}

void TKonfDLG::DrawBuildings(QPainter& p) {
    // Reset because an earlier rubber line may have left a raster operation set.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);
    // Index of the last building while digitising with one in progress, else -1 so no building
    // counts as in progress.
    const int drawing = Modus == 2 && Digi.InArbeit() ? static_cast<int>(K.Gebaeude.size()) - 1 : -1;
    QFont font = PaintBox1->font();
    font.setItalic(true);
    p.setFont(font);
    auto outline = [&](const TGebaeude& g) {
        QPolygon poly;
        for (const TKartenPunkt& v : g.Punkte) poly << MapScreen(v);
        return poly;
    };
    for (int i = 0; i < static_cast<int>(K.Gebaeude.size()); ++i) {
        const TGebaeude& g = K.Gebaeude[static_cast<size_t>(i)];
        if (g.Punkte.empty()) continue;
        // The building in progress is drawn as an open yellow polyline with no label.
        if (i == drawing) {
            p.setPen(QPen(kYellow, LinienDicke));
            p.drawPolyline(outline(g));
            continue;
        }
        p.setPen(QPen(kGreen, LinienDicke));
        p.drawPolygon(outline(g));
        p.setPen(kRed);
        const QPoint first = MapScreen(g.Punkte.front());
        // The label starts at the first vertex; the large rectangle keeps the text from being
        // clipped.
        p.drawText(QRect(first, QSize(4000, 200)), Qt::AlignLeft | Qt::AlignTop,
                   L1(g.Kennung) + QStringLiteral(", ") + Trimmed(8, 1, g.Hoehe) + QStringLiteral(" m"));
    }
    // The selected building is redrawn yellow over its green outline, unless it is the one being
    // drawn.
    if (BuildingSelected(K) && K.AktGebaeude != drawing) {
        p.setPen(QPen(kYellow, LinienDicke));
        p.drawPolygon(outline(K.Gebaeude[static_cast<size_t>(K.AktGebaeude)]));
    }
    if (digiRubber_ && drawing >= 0 && !K.Gebaeude.back().Punkte.empty()) {
        p.setPen(QPen(Qt::black, 1));
        // The inverting operation is used only when the paint engine supports it; otherwise the
        // line is plain black. The mode is restored right after.
        if (p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.drawLine(MapScreen(K.Gebaeude.back().Punkte.back()), MousePoint());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Restores the upright font after the italic labels.
    p.setFont(PaintBox1->font());
}

// ---- cadastre ----

bool TKonfDLG::BuildingsMayGo() {
    // Nothing is lost when no change is unsaved or there are no buildings.
    if (!GebaeudeGeaendert || K.Gebaeude.empty()) return true;
    return dialogs().message(MsgType::Warning,
                             QStringLiteral("Die digitalisierten Gebäude sind nicht gespeichert. Sollen sie "
                                            "verworfen werden?"),
                             YesNo) == Yes;
}

void TKonfDLG::ClearBuildings() {
    GebaeudeGeaendert = false;
    K.Gebaeude.clear();
    // The selection and the digitising state are cleared with the list, so no index points past
    // the empty list.
    K.AktGebaeude = -1;
    Digi = DigiZustand{};
    digiRubber_ = false;
}

void TKonfDLG::WriteKataster(int mode, const QString& name) {
    // Mode 2 needs a grid; the error is thrown before the file is touched.
    if (mode == 2 && !K.GitterVorhanden) throw FileError(ToPath(name) + ": kein Rechengitter");
    write_file_atomic(ToPath(name), KatasterText(K, mode, ToL1(NowText())));
}

bool TKonfDLG::SaveKataster(const QString& ext, int mode, const QString& name) {
    QString target = name;
    // The extension is compared upper-cased, so ext must be passed upper-case: "plan.cux" matches
    // "CUX".
    if (GetExt(target).toUpper() != ext &&
        Ask(QStringLiteral(" Gebäudekatasterdatei ") + target + QStringLiteral(" hat nicht die Dateierweiterung *.") +
            ext + QStringLiteral("! Ändern?")))
        target = ChangeExt(target, ext);
    // Asked about the final target, after any extension change; No returns false without writing.
    if (file_exists(ToPath(target)) &&
        !Ask(QStringLiteral(" Gebäudekatasterdatei ") + FilePart(target) + QStringLiteral(" existiert. Überschreiben?")))
        return false;
    // Any std::exception is reported; GebaeudeGeaendert stays set, so BuildingsMayGo still warns.
    try {
        WriteKataster(mode, target);
    } catch (const std::exception&) {
        // Not silent: the buildings are not on disk.
        dialogs().message(MsgType::Error, QStringLiteral("Fehler beim Speichern von ") + target, OkOnly);
        return false;
    }
    GebaeudeGeaendert = false;
    return true;
}

void TKonfDLG::LoadKataster(int mode, const QString& name) {
    const std::string path = ToPath(name);
    // A missing file, mode 2 without a grid or a refusal to drop unsaved buildings return with
    // nothing changed.
    if (!file_exists(path)) return;
    if (mode == 2 && !K.GitterVorhanden) return;
    if (!BuildingsMayGo()) return;
    const std::string text = read_file(path);
    KatasterFragen fragen;
    // Questions ReadKatasterText may put while reading; Cancel maps to Abbruch.
    fragen.gitterUebernehmen = [] {
        const int a = dialogs().message(
            MsgType::Confirmation,
            QStringLiteral("Soll die Gitterverteilung aus der Gebäudekatasterdatei übernommen werden ?"), YesNoCancel);
        return a == Yes ? GitterAntwort::Ja : a == No ? GitterAntwort::Nein : GitterAntwort::Abbruch;
    };
    fragen.keineHoehen = [] {
        dialogs().message(MsgType::Warning,
                          QStringLiteral("Gebäudekatasterdatei enthält keine Höhenangaben! Jedem Gebäude wird eine "
                                         "Defaulthöhe von 10m zugewiesen."),
                          OkOnly);
    };
    std::string detail;
    // The digitising state is reset before reading and is not restored on an error.
    Digi = DigiZustand{};
    digiRubber_ = false;
    // A file that cannot be taken leaves the window as it was: grid lines,
    // origin or rotation read before the error would not fit its display.
    const KonfDaten before = K;
    const int rc = ReadKatasterText(path, text, mode, K, fragen, &detail);
    if (rc < 0) {
        K = before;
        QString message = QStringLiteral("Fehler beim Laden der Gebäudekatasterdatei ! (RC=") + QString::number(rc) +
                          QStringLiteral(")");
        if (!detail.empty()) message += QStringLiteral("\n") + QString::fromUtf8(detail);
        dialogs().message(MsgType::Error, message, OkOnly);
        PaintBox1->update();
        return;
    }
    // A positive code returns without touching the flags or the zoom.
    if (rc != 0) return;
    GebaeudeGeaendert = false;
    // The gridder's form brings origin and rotation (and with Yes the grid).
    if (mode == 2) Geaendert = true;
    if (K.GitterVorhanden) {
        // Lengths run from the first to the last grid line's model position, read at index nx:
        // lines at 0 and 500 give LaengeX 500.
        K.LaengeX = K.XLinien[K.nx].Modell - K.XLinien[0].Modell;
        K.LaengeY = K.YLinien[K.ny].Modell - K.YLinien[0].Modell;
        K.LaengeZ = K.ZLinien[K.nz].Modell - K.ZLinien[0].Modell;
        // The origin is the reference point in pixels; GridToDisplay then rebuilds the display
        // positions from it.
        const Vec2 u = K.WorldToPixel({K.RefX, K.RefY});
        K.UrsprungX = u.x;
        K.UrsprungY = u.y;
        K.GridToDisplay();
    }
    FitZoom();
}

void TKonfDLG::GridBuildings() {
    if (K.Gebaeude.empty()) {
        dialogs().message(MsgType::Information,
                          QStringLiteral("Es sind noch keine Gebäude digitalisiert worden.\nd.h. es gibt auch noch "
                                         "nichts zu gridden !"),
                          OkOnly);
        return;
    }
    // Without a grid the exchange is skipped silently.
    if (!K.GitterVorhanden) return;
    K.GridToModel();
    QDir::setCurrent(PrgDir);
    // The exchange uses fixed names in PrgDir: the cadastre ~GEBKATA.CUX, CUBIX.CFG naming the
    // base ~GEBKATA, and the answer ~GEBKATA.INP.
    const QString answer = PrgDir + QStringLiteral("/~GEBKATA.INP");
    // May throw FileError before the gridder starts.
    WriteKataster(2, PrgDir + QStringLiteral("/~GEBKATA.CUX"));
    write_file_atomic(ToPath(PrgDir + QStringLiteral("/CUBIX.CFG")), "~GEBKATA\n");
    // An answer left from an earlier exchange must not be taken for this one.
    remove_file(ToPath(answer));
    std::string text;
    {
        MainWindowDisabled disabled;
        scexe(QStringLiteral("CUBIX32.exe"), PrgDir);
        // The current directory is set again after the run, before the answer is read.
        QDir::setCurrent(PrgDir);
        text = read_file(ToPath(answer));
    }
    // An empty result means the levels were taken, and only then is the configuration marked
    // changed; the view is repainted in both cases.
    const std::string problem = ReadGridderLevels(ToPath(answer), text, K);
    PaintBox1->update();
    if (problem.empty())
        Geaendert = true;
    else
        dialogs().message(MsgType::Error, QString::fromUtf8(problem), OkOnly);
}

}  // namespace zephlo
