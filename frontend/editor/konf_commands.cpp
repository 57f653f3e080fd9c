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

const QString kOpenDialogFilter = QStringLiteral(
    "Alle Dateien (*.*)|*.*|Zephlo.ini (*.ini)|*.ini|Konfigurationsdatei (*.inp)|*.inp|Windows MetaFile "
    "(*.wmf)|*.wmf|Passungsdatei (*.psg)|*.psg|Bitmaps (*.bmp)|*.bmp|Gebäudekataster (*.bln)|*.bln");
const QString kSaveDialogFilter = QStringLiteral(
    "Alle Dateien (*.*)|*.*|Zephlo.ini (*.ini)|*.ini|Konfigurationsdatei (*.inp)|*.inp|Passungsdatei "
    "(*.psg)|*.psg|Gebäudekataster (*.bln)|*.bln");

namespace {
TKonfDLG* Aktiv() { return ZEPHLOMain ? ZEPHLOMain->ActiveChildAs<TKonfDLG>() : nullptr; }
}  // namespace

TKonfDLG* NeuesKonfFenster(const QString& caption) {
    auto* w = new TKonfDLG;
    w->setWindowTitle(caption);
    QMdiSubWindow* sub = ZEPHLOMain->AddMdiChild(w);
    sub->resize(640, 480);
    ZEPHLOMain->MdiArea()->setActiveSubWindow(sub);
    return w;
}

void KonfigurationNeu() {
    TKonfDLG* w = NeuesKonfFenster(QStringLiteral("unbenannte Konfigurationsdatei"));
    w->SetKonfName(QString());
    w->SetWriteRef(false);
    w->NewKonf();
}

void KonfigurationOeffnen() {
    FileDialogSpec spec;
    spec.title = QStringLiteral("Konfigurationdatei öffen");
    spec.filter = kOpenDialogFilter;
    spec.filterIndex = 3;
    spec.fileName = QStringLiteral("*.inp");
    const QString name = dialogs().openFile(spec);
    if (name.isEmpty()) return;
    TKonfDLG* w = NeuesKonfFenster(name);
    w->LoadKonf(name);  // an error is reported by the command's guard; the window stays
    w->SetKonfName(name);
    w->SetWriteRef(true);
}

void KonfigurationSpeichern() {
    TKonfDLG* w = Aktiv();
    if (!w) return;
    if (!w->GetWriteRef()) {
        KonfigurationSpeichernUnter(w);
        return;
    }
    const QString name = w->GetKonfName();
    try {
        w->SaveKonf(name);
    } catch (const std::exception&) {
        // A failed save is not kept silent: the changes are not on disk.
        dialogs().message(MsgType::Error, QStringLiteral("Fehler beim Speichern von ") + name, OkOnly);
    }
}

void KonfigurationSpeichernUnterAktiv() {
    if (TKonfDLG* w = Aktiv()) KonfigurationSpeichernUnter(w);
}

bool KonfigurationSpeichernUnter(TKonfDLG* window) {
    FileDialogSpec spec;
    spec.title = QStringLiteral("Konfigurationsdatei speichern unter");
    spec.filter = kSaveDialogFilter;
    spec.filterIndex = 3;
    spec.fileName = QStringLiteral("*.inp");
    spec.initialDir = PrgDir + QStringLiteral("/EIN");
    QString name = dialogs().saveFile(spec);
    if (name.isEmpty()) return false;
    if (GetExt(name).toUpper() != QStringLiteral("INP") &&
        dialogs().message(MsgType::Warning,
                          QStringLiteral("Konfigurationsdatei ") + name +
                              QStringLiteral(" hat nicht die Dateierweiterung *.INP! Ändern?"),
                          YesNo) == Yes)
        name = ChangeExt(name, QStringLiteral("INP"));
    if (file_exists(ToPath(name)) &&
        dialogs().message(MsgType::Warning,
                          QStringLiteral(" Datei ") + FilePart(name) + QStringLiteral(" existiert. Überschreiben?"),
                          YesNo) != Yes)
        return false;
    try {
        window->SaveKonf(name);
    } catch (const std::exception&) {
        dialogs().message(MsgType::Error, QStringLiteral("Fehler beim Speichern von ") + name, OkOnly);
        return false;
    }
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
    static std::unique_ptr<QPrinter> own;
    if (ZEPHLOMain) return ZEPHLOMain->Drucker();
    if (!own) own = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *own;
}

void KonfigurationDrucken() {
    TKonfDLG* w = Aktiv();
    if (!w) return;
    if (!dialogs().printDialog(KonfPrinter(), false)) return;
    w->PrintImage(KonfPrinter());
}

}  // namespace zephlo
