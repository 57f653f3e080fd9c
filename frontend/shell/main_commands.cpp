// The commands of the main window's menus and speed buttons. Each slot runs
// inside Guarded (see addItem), so an error ends the command, not the program.
// Commands whose work belongs to a window or dialog that is not there yet are
// empty; the comment says what fills them.
#include "shell/about.h"
#include "shell/dialogs.h"
#include "graphics/graphun.h"  // graphics: the "&Grafik" commands
#include "editor/konf_commands.h"  // editor: the configuration window's commands
#include "shell/main_window.h"
#include "shell/statusun.h"

#include <QMdiSubWindow>
#include <QPrinter>

namespace zephlo {

// ---- "&Konfiguration": the configuration window does the work ----
void TZEPHLOMain::KonfNeuClick() { KonfigurationNeu(); }                     // editor/konf_commands.h
void TZEPHLOMain::KonfOeffnenClick() { KonfigurationOeffnen(); }             // editor/konf_commands.h
void TZEPHLOMain::KonfSpeichernClick() { KonfigurationSpeichern(); }         // editor/konf_commands.h
void TZEPHLOMain::KonfSpeichernUnterClick() { KonfigurationSpeichernUnterAktiv(); }  // editor/konf_commands.h
void TZEPHLOMain::KonfSchliessenClick() { KonfigurationSchliessen(); }       // editor/konf_commands.h
// editor: background bitmap, georeference, building cadastre, gridder (editor/konf_commands.h)
void TZEPHLOMain::BitmapLadenClick() { BitmapLaden(); }
void TZEPHLOMain::BitmapEntfernenClick() { BitmapEntfernen(); }
void TZEPHLOMain::KatasterLadenClick() { KatasterLaden(); }
void TZEPHLOMain::KatasterSpeichernClick() { KatasterSpeichern(); }
void TZEPHLOMain::KatasterEntfernenClick() { KatasterEntfernen(); }
void TZEPHLOMain::KatasterGriddenClick() { KatasterGridden(); }
void TZEPHLOMain::GeoreferenzierenClick() { Georeferenzieren(); }
void TZEPHLOMain::GeoZuruecksetzenClick() { GeoreferenzierungZuruecksetzen(); }
void TZEPHLOMain::GeoLadenClick() { GeoreferenzierungLaden(); }
void TZEPHLOMain::GeoSpeichernClick() { GeoreferenzierungSpeichern(); }
void TZEPHLOMain::ImportClick() { KatasterImport(); }
void TZEPHLOMain::ExportClick() { KatasterExport(); }
// end editor
void TZEPHLOMain::KonfEinstellungenClick() { KonfigurationEinstellungen(); }  // editor/konf_commands.h
void TZEPHLOMain::KonfDruckenClick() { KonfigurationDrucken(); }             // editor/konf_commands.h

// The printer set-up of the shared printer (configuration and graphics print on it).
void TZEPHLOMain::DruckereinstellungClick() { dialogs().printerSetup(Drucker()); }

void TZEPHLOMain::Beenden1Click() { close(); }

// ---- "&Parameter" and "&Ausführen": main_runs.cpp ----

// "&Abbrechen": stop request for the model and the statistics.
void TZEPHLOMain::Beenden2Click() {
    emit abbruchAngefordert();
    SchreibeStopDatei();
    SessionLog(QStringLiteral("Berechnung wird abgebrochen ... bitte warten ..."));
}

// ---- "&Grafik": the graphics window does the work ----
void TZEPHLOMain::ErgebnisOeffnenClick() { ErgebnisdateiOeffnen(); }  // graphics window (graphics/graphun.h)
void TZEPHLOMain::GrafikDruckenClick() { GrafikDrucken(); }              // graphics/graphun.h
void TZEPHLOMain::GrafikExportierenClick() { GrafikExportieren(); }      // graphics/graphun.h
void TZEPHLOMain::GrafikEinstellungenClick() { GrafikEinstellungen(); }  // graphics/graphun.h

// ---- "&Fenster" ----
void TZEPHLOMain::UeberlappendClick() { MdiArea()->cascadeSubWindows(); }
void TZEPHLOMain::NebeneinanderClick() { MdiArea()->tileSubWindows(); }

// Lines the minimised children up along the bottom of the client area.
void TZEPHLOMain::SymboleAnordnenClick() {
    int x = 0;
    const int bottom = MdiArea()->viewport()->height();
    for (QMdiSubWindow* sub : MdiArea()->subWindowList()) {
        if (!sub->isMinimized()) continue;
        if (x > 0 && x + sub->width() > MdiArea()->viewport()->width()) x = 0;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TZEPHLOMain::AlleVerkleinernClick() {
    const auto subs = MdiArea()->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->showMinimized();
}

// ---- "&Info" ----
void TZEPHLOMain::InfoClick() {
    if (!AboutBox) return;
    AboutBox->Version->setText(VersionText);
    AboutBox->Comments->setText(QStringLiteral("Wind- und Ausbreitungsmodell für bebaute Gebiete"));
    AboutBox->Copyright->setText(QStringLiteral("Oberfläche für Konfiguration, Modellläufe, Grafik und Statistik"));
    AboutBox->show();
    AboutBox->raise();
    // With the keyboard as well: without a window manager nothing else gives
    // it the focus, and a box left open behind the main window is raised
    // without it.
    AboutBox->activateWindow();
}

}  // namespace zephlo
