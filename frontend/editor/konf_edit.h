#pragma once
// Operations on a configuration that the editor's mouse, keys and dialogs
// call: grid layout and parameters, picking, dragging and fixing grid lines,
// the border-row check, cells under the mouse, building levels and sources
// for marked cells, and the status texts. No window needed.
#include "editor/konf_data.h"

#include <QString>
#include <functional>

namespace zephlo {

// Equidistant display positions in x and y, equidistant levels in z, every
// Fest cleared (the metre positions follow with GridToModel).
void qidistantesGitter(KonfDaten& k);
void SetGridParams(KonfDaten& k, Real alpha, Real x0, Real y0, Real z0Boden, Real z0Wand);

// Picked grid lines and their offsets (display units, signed).
struct GridPick {
    int f = 0;          // x line 0..nx
    int g = 0;          // y entry 0..ny, counted from the north
    Real pickX = 0, pickY = 0;
};

// Signed distances of a view point (paint-box point / Zoom) from x line i
// (positive to the east) and from y entry k (positive to the south).
Real XLineDistance(const KonfDaten& k, int i, Vec2 view);
Real YEntryDistance(const KonfDaten& k, int entry, Vec2 view);
int NearestXLine(const KonfDaten& k, Vec2 box);
int NearestYLine(const KonfDaten& k, Vec2 box);
GridPick PickGridLines(const KonfDaten& k, Vec2 box);
// Moves the picked lines so that the mouse keeps its offsets; ends with GridToModel.
void DragGridLines(KonfDaten& k, const GridPick& pick, Vec2 box);
// Toggles Fest of the nearer picked line; returns true when it was the y entry.
bool ToggleFixedLine(KonfDaten& k, const GridPick& pick);

// Border rows. ask(text) shows a Yes/No question and returns true for Yes.
int CountBorderLevels(const KonfDaten& k);
void FixBorderLevels(KonfDaten& k);
// Sides whose second line is not in the middle (west, east, south, north).
std::array<bool, 4> MeshSides(const KonfDaten& k);
void FixMeshSides(KonfDaten& k, const std::array<bool, 4>& sides);
int CheckBorderRows(KonfDaten& k, bool& geaendert, const std::function<bool(const QString&)>& ask);

// Cell under a paint-box point: updates the column (0-based from the west)
// or the row (0-based from the north) when the point lies inside.
bool CellColumnAt(const KonfDaten& k, Vec2 box, int& aktSpalte);
bool CellRowAt(const KonfDaten& k, Vec2 box, int& aktZeile);
// The source in the cell of column c and row r (from the north) with the
// lowest layer; -1 when there is none.
int FindSourceAt(const KonfDaten& k, int c, int r);

void ClearMarks(KonfDaten& k);
bool AnyMarked(const KonfDaten& k);
// Building level for every marked cell; the marks are cleared.
void AssignLevel(KonfDaten& k, int level);
// Sources of the marked cells (type 0..3, layer, strength; 0 or less deletes),
// the substance name; the marks are cleared.
void AssignSources(KonfDaten& k, int typ, int layer, Real strength, const std::string& stoff);

// Strength in the general number form with 5 significant digits and the
// given decimal separator.
QString GeneralNumber(Real value, QChar decimalPoint);
// Status texts of Label1 and Label2 for a paint-box point (edit mode).
struct StatusTexte {
    QString label1, label2;
};
StatusTexte StatusTexts(const KonfDaten& k, Vec2 box, int& aktSpalte, int& aktZeile, QChar decimalPoint);

}  // namespace zephlo
