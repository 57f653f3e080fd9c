#pragma once
// Digitised buildings without a window: the digitising state, the nearest
// building, the building cadastre in its polygon form (".bln") and in the
// gridder's form (".cux", with a grid header), and the gridder's answer.
// Texts are Latin-1 bytes; numbers are written and read independently of the
// locale.
#include "editor/konf_data.h"

#include <functional>
#include <string>

namespace zephlo {

// ---- digitising ----

struct DigiZustand {
    int Ecken = 1;         // vertex counter: 1 = the next Ctrl+left press starts a new building
    int AlteAuswahl = -1;  // the previously selected building
    bool InArbeit() const { return Ecken > 1; }
};

// Ctrl+left press at a map point: a new building (height 10, no name) when
// the vertex counter is 1; the point becomes its next vertex.
void DigiEcke(KonfDaten& k, DigiZustand& d, TKartenPunkt p);
// Ctrl released after vertices were set: the last building becomes the
// selected one; with fewer than 3 vertices it is deleted (-1 returned),
// otherwise it is named "Geb_" + number and its index returned for the
// building dialog. The vertex counter returns to 1. Returns -1 when no
// building is being drawn.
int DigiFertig(KonfDaten& k, DigiZustand& d);
// Left press: the nearest building becomes the selected one.
void DigiAuswahl(KonfDaten& k, DigiZustand& d, TKartenPunkt p);
// Delete key: deletes the selected building; the one before it becomes the
// selected one (the first when there is none before). False when none was selected.
bool DigiLoeschen(KonfDaten& k);
// Removes a building; a selection that no longer exists becomes -1.
void DeleteBuilding(KonfDaten& k, int index);
bool BuildingSelected(const KonfDaten& k);

// Index of the building whose outline lies nearest to p, -1 without buildings.
int NearestBuilding(const KonfDaten& k, TKartenPunkt p);

// ---- cadastre files ----

// The cadastre in mode 1 (polygons) or 2 (the gridder's form with the grid
// header; datum is the date and time of line 1). Buildings with fewer than 2
// vertices are left out.
std::string KatasterText(const KonfDaten& k, int mode, const std::string& datum);

enum class GitterAntwort { Ja, Nein, Abbruch };
struct KatasterFragen {
    // "Soll die Gitterverteilung aus der Gebäudekatasterdatei übernommen werden ?"
    std::function<GitterAntwort()> gitterUebernehmen;
    // Shown once per file when a height is no number.
    std::function<void()> keineHoehen;
};

// Reads a cadastre (name for messages) into k and returns its code: 0 read,
// 1 grid question cancelled, -1 cell counts differ from k's, -2/-3 more/fewer
// x cells, -4/-5 y, -6/-7 z, -8 the integer after the origin is not 0, -9 a
// reading error (detail then says where and what was expected). The grid
// lines (answer Yes), the origin and the rotation are stored as read; the
// buildings replace k's from the first block on.
int ReadKatasterText(const std::string& name, const std::string& text, int mode, KonfDaten& k,
                     const KatasterFragen& fragen, std::string* detail = nullptr);

// The gridder's answer: four lines skipped, then ny * nx building levels, rows
// from the north, west to east, into the cells. Only a complete answer with
// every level in 0..nz is taken; otherwise the cells stay as they were and
// the returned message names the file, the line and what was found (empty
// when the answer was taken).
std::string ReadGridderLevels(const std::string& name, const std::string& text, KonfDaten& k);

}  // namespace zephlo
