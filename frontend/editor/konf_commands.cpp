/*
 * Carries out the configuration menu commands on configuration windows in the main window's MDI
 * area. Most commands find the active configuration window through Aktiv. The bitmap, cadastre and
 * georeference commands run inside MitAktivem, so they do nothing without an active window and end
 * any std::exception there. Open and save-as ask for a name through the shared file dialogs and
 * reject names that Latin1Pruefen refuses before they touch a window. A window's name and
 * write-reference flag decide whether Save writes straight to that name or goes through Save As,
 * and both are set only after a load returns or a save succeeds.
 */
#include "editor/konf_commands.h"

#include "common/paths.h"
#include "editor/konf_dialogs.h"
#include "editor/konfdlg.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QMdiSubWindow>
#include <QPrinter>
#include <memory>

namespace zephlo {

// Used by both the Cubix import and the Cubix export dialog, each with filter index 1.
const QString kCubixDialogFilter = QStringLiteral("Cubix-Datei (*.cux)|*.cux");

namespace {
// Null when there is no main window; otherwise it is whatever ActiveChildAs<TKonfDLG> yields,
// which every caller here checks for null.
TKonfDLG* Aktiv() { return ZEPHLOMain ? ZEPHLOMain->ActiveChildAs<TKonfDLG>() : nullptr; }

// Runs a command on the active configuration window; errors are swallowed.
template <class F>
void MitAktivem(F&& command) {
    TKonfDLG* w = Aktiv();
    if (!w) return;
    // Every exception derived from std::exception ends here, so a menu command never leaves by
    // throwing one, and the caller gets no result.
    try {
        command(w);
    } catch (const std::exception&) {
    }
}

// The error box of a failed save, with the reason.
void SpeicherFehler(const QString& name, const std::exception& e) {
    // The file name and the reason from Meldung(e) are split by a line break.
    dialogs().message(MsgType::Error,
                      QStringLiteral("Fehler beim Speichern von ") + name + QStringLiteral("\n") +
                          Meldung(e),
                      OkOnly);
}

// Fills one request and runs the save or open variant of the shared dialogs; callers treat an
// empty name as nothing chosen.
QString Datei(bool save, const char* title, const QString& filter, int index, const char* name,
              const QString& dir = QString()) {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QString::fromUtf8(title);
    dialogRequest.filter = filter;
    dialogRequest.filterIndex = index;
    dialogRequest.fileName = QString::fromUtf8(name);
    dialogRequest.initialDir = dir;
    return save ? dialogs().saveFile(dialogRequest) : dialogs().openFile(dialogRequest);
}
}  // namespace

// Activating the new sub-window right away lets Aktiv() find it for the commands that follow.
TKonfDLG* NeuesKonfFenster(const QString& caption) {
    auto* w = new TKonfDLG;
    w->setWindowTitle(caption);
    QMdiSubWindow* sub = ZEPHLOMain->AddMdiChild(w, QSize(640, 480));
    ZEPHLOMain->MdiArea()->setActiveSubWindow(sub);
    return w;
}

void KonfigurationNeu() {
    // A new window has no name and its write flag cleared, so a later Save goes through Save As.
    TKonfDLG* w = NeuesKonfFenster(QStringLiteral("unbenannte Konfigurationsdatei"));
    w->SetKonfName(QString());
    w->SetWriteRef(false);
    w->NewKonf();
}

void KonfigurationOeffnen() {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Konfigurationdatei öffen");
    dialogRequest.filter = TZEPHLOMain::OpenDialogFilter;
    dialogRequest.filterIndex = 3;
    dialogRequest.fileName = QStringLiteral("*.inp");
    const QString name = dialogs().openFile(dialogRequest);
    if (name.isEmpty()) return;
    // The name goes into the reference file and the control file.
    if (!Latin1Pruefen(name, QStringLiteral("Der Dateiname"))) return;
    // The window is created only after the name passes the Latin-1 check, so a refused name opens
    // nothing.
    TKonfDLG* w = NeuesKonfFenster(name);
    w->LoadKonf(name);  // an error is reported by the command's guard; the window stays
    // Name and write flag come after LoadKonf, so a load that throws never reaches these lines.
    w->SetKonfName(name);
    w->SetWriteRef(true);
}

void KonfigurationSpeichern() {
    TKonfDLG* w = Aktiv();
    if (!w) return;
    // Without the write flag the window has no file of its own yet, so Save acts as Save As.
    if (!w->GetWriteRef()) {
        KonfigurationSpeichernUnter(w);
        return;
    }
    const QString name = w->GetKonfName();
    try {
        w->SaveKonf(name);
    } catch (const std::exception& e) {
        // A failed save is not kept silent: the changes are not on disk.
        SpeicherFehler(name, e);
    }
}

void KonfigurationSpeichernUnterAktiv() {
    if (TKonfDLG* w = Aktiv()) KonfigurationSpeichernUnter(w);
}

bool KonfigurationSpeichernUnter(TKonfDLG* window) {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Konfigurationsdatei speichern unter");
    dialogRequest.filter = TZEPHLOMain::SaveDialogFilter;
    dialogRequest.filterIndex = 3;
    dialogRequest.fileName = QStringLiteral("*.inp");
    // The dialog starts in the EIN folder under PrgDir.
    dialogRequest.initialDir = PrgDir + QStringLiteral("/EIN");
    QString name = dialogs().saveFile(dialogRequest);
    if (name.isEmpty()) return false;
    // The question comes only when the extension is not INP in any letter case; a Yes swaps the
    // extension, and a No keeps the name as chosen.
    if (GetExt(name).toUpper() != QStringLiteral("INP") &&
        dialogs().message(MsgType::Warning,
                          QStringLiteral("Konfigurationsdatei ") + name +
                              QStringLiteral(" hat nicht die Dateierweiterung *.INP! Ändern?"),
                          YesNo) == Yes)
        name = ChangeExt(name, QStringLiteral("INP"));
    // The check runs after the extension change, so it judges the name that is actually saved.
    if (!Latin1Pruefen(name, QStringLiteral("Der Dateiname"))) return false;
    // Any answer other than Yes cancels without saving.
    if (file_exists(ToPath(name)) &&
        dialogs().message(MsgType::Warning,
                          QStringLiteral(" Datei ") + FilePart(name) + QStringLiteral(" existiert. Überschreiben?"),
                          YesNo) != Yes)
        return false;
    try {
        window->SaveKonf(name);
    } catch (const std::exception& e) {
        SpeicherFehler(name, e);
        return false;
    }
    // Title, name and write flag change only after SaveKonf returns, so a failed save leaves the
    // window with its old file.
    window->setWindowTitle(name);
    window->SetKonfName(name);
    window->SetWriteRef(true);
    return true;
}

void KonfigurationSchliessen() {
    if (TKonfDLG* w = Aktiv()) w->CloseKonf();
}

void KonfigurationEinstellungen() {
    TZeichDLG dlg(ZEPHLOMain);
    dlg.exec();
}

// The main window's shared printer (its printer set-up applies).
QPrinter& KonfPrinter() {
    // Needed only without a main window: created once, at high resolution, on first use, and kept
    // for the life of the program.
    static std::unique_ptr<QPrinter> own;
    if (ZEPHLOMain) return ZEPHLOMain->Drucker();
    if (!own) own = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *own;
}

void KonfigurationDrucken() {
    TKonfDLG* w = Aktiv();
    if (!w) return;
    // The dialog and the print use one printer object, so the settings chosen in the dialog apply
    // to PrintImage; a rejected dialog prints nothing.
    if (!dialogs().printDialog(KonfPrinter(), false)) return;
    w->PrintImage(KonfPrinter());
}

void BitmapLaden() {
    MitAktivem([](TKonfDLG* w) {
        const QString name = Datei(false, "Bitmap laden", TZEPHLOMain::OpenDialogFilter, 6, "*.bmp");
        if (!name.isEmpty()) w->LoadBackgroundBitmap(name);
    });
}

void BitmapEntfernen() {
    MitAktivem([](TKonfDLG* w) { w->RemoveBitmap(); });
}

void KatasterLaden() {
    MitAktivem([](TKonfDLG* w) {
        const QString name = Datei(false, "Gebäudekataster laden", TZEPHLOMain::OpenDialogFilter, 7, "*.bln");
        // Kind 1 goes with the .bln file here, kind 2 with the Cubix import below.
        if (!name.isEmpty()) w->LoadKataster(1, name);
    });
}

bool KatasterSpeichernUnter(TKonfDLG* window) {
    const QString name =
        Datei(true, "Gebäudekataster speichern", TZEPHLOMain::SaveDialogFilter, 5, "*.bln", PrgDir + QStringLiteral("/AUS"));
    // The && skips SaveKataster when no name was chosen; otherwise SaveKataster's own result is
    // returned.
    return !name.isEmpty() && window->SaveKataster(QStringLiteral("BLN"), 1, name);
}

void KatasterSpeichern() {
    MitAktivem([](TKonfDLG* w) { KatasterSpeichernUnter(w); });
}

void KatasterEntfernen() {
    MitAktivem([](TKonfDLG* w) {
        // When BuildingsMayGo says no, nothing is cleared.
        if (!w->BuildingsMayGo()) return;
        w->ClearBuildings();
        // Repaints the drawing box so the cleared buildings disappear at once.
        w->PaintBox1->update();
    });
}

void KatasterGridden() {
    MitAktivem([](TKonfDLG* w) { w->GridBuildings(); });
}

void Georeferenzieren() {
    MitAktivem([](TKonfDLG* w) { w->StartGeoref(); });
}

void GeoreferenzierungZuruecksetzen() {
    MitAktivem([](TKonfDLG* w) { w->ResetGeorefCommand(); });
}

void GeoreferenzierungLaden() {
    MitAktivem([](TKonfDLG* w) {
        const QString name = Datei(false, "Referenzierung laden", TZEPHLOMain::OpenDialogFilter, 5, "*.psg");
        if (!name.isEmpty()) w->LoadPassung(name);
    });
}

void GeoreferenzierungSpeichern() {
    MitAktivem([](TKonfDLG* w) {
        const QString name =
            Datei(true, "Referenzierung speichern", TZEPHLOMain::SaveDialogFilter, 4, "*.psg", PrgDir + QStringLiteral("/EIN"));
        if (name.isEmpty()) return;
        // This lambda catches the exception itself, so the user sees an error box before
        // MitAktivem would drop the exception without a word.
        try {
            w->SavePassung(name);
        } catch (const std::exception&) {
            // Not silent: the control points are not on disk.
            dialogs().message(MsgType::Error, QStringLiteral("Fehler beim Speichern von ") + name, OkOnly);
        }
    });
}

void KatasterImport() {
    MitAktivem([](TKonfDLG* w) {
        const QString name = Datei(false, "Gebäudekataster im Cubixformat laden", kCubixDialogFilter, 1, "*.cux");
        if (!name.isEmpty()) w->LoadKataster(2, name);
    });
}

void KatasterExport() {
    MitAktivem([](TKonfDLG* w) {
        const QString name = Datei(true, "Gebäudekataster im Cubixformat exportieren", kCubixDialogFilter, 1, "*.cux");
        if (!name.isEmpty()) w->SaveKataster(QStringLiteral("CUX"), 2, name);
    });
}

}  // namespace zephlo
