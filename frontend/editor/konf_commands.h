#pragma once
// The "&Konfiguration" commands of the main window that work on configuration
// windows: new, open, save, save as, close, drawing settings and print. The
// main window's command slots call these.
#include <QString>

class QPrinter;

namespace zephlo {

class TKonfDLG;

// Filters of the main window's file dialogs.
extern const QString kCubixDialogFilter;

// Creates a configuration window as MDI child with the caption and makes it active.
TKonfDLG* NeuesKonfFenster(const QString& caption);

void KonfigurationNeu();
void KonfigurationOeffnen();
void KonfigurationSpeichern();
void KonfigurationSpeichernUnterAktiv();
// Asks for a file name and saves the window under it; true when saved.
bool KonfigurationSpeichernUnter(TKonfDLG* window);
void KonfigurationSchliessen();
// Asks for a ".bln" name and saves the window's digitised buildings; true when saved.
bool KatasterSpeichernUnter(TKonfDLG* window);
void KonfigurationEinstellungen();
void KonfigurationDrucken();

// Background bitmap, georeference, building cadastre and gridder exchange of
// the active configuration window. Errors inside them are not reported
// (the called operations show their own messages).
void BitmapLaden();
void BitmapEntfernen();
void KatasterLaden();
void KatasterSpeichern();
void KatasterEntfernen();
void KatasterGridden();
void Georeferenzieren();
void GeoreferenzierungZuruecksetzen();
void GeoreferenzierungLaden();
void GeoreferenzierungSpeichern();
void KatasterImport();
void KatasterExport();

// The printer of the configuration window's print command.
QPrinter& KonfPrinter();

}  // namespace zephlo
