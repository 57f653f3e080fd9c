/*
 * Edits a KonfDaten in place for the editor's mouse and dialog actions. Grid lines hold two
 * positions, Anzeige in display units and Modell in metres; the layout and drag functions change
 * one of them and then call GridToModel or GridToDisplay so the other follows. Picking records the
 * signed offsets of the mouse from the nearest x line and y entry, and DragGridLines reuses those
 * offsets so the lines keep their place under the mouse. The cell lookups start from the caller's
 * last column and row and update them, and StatusTexts builds on them. Marks set on cells are used
 * up by AssignLevel and AssignSources, which clear them.
 */
#include "editor/konf_edit.h"

#include "shell/zroutines.h"

#include <algorithm>
#include <cmath>

namespace zephlo {

void qidistantesGitter(KonfDaten& k) {
    // Each line gets i times the length over the count, e.g. AnzeigeLaengeX 300 and nx 3 give 0,
    // 100, 200, 300. x and y are laid out in display units, but z directly in metres from LaengeZ.
    for (int i = 0; i <= k.nx; ++i) k.XLinien[i].Anzeige = k.AnzeigeLaengeX / k.nx * i;
    for (int j = 0; j <= k.ny; ++j) k.YLinien[j].Anzeige = k.AnzeigeLaengeY / k.ny * j;
    for (int z = 0; z <= k.nz; ++z) k.ZLinien[z].Modell = k.LaengeZ / k.nz * z;
    // All kMaxLinien entries of the three axes lose Fest, including those beyond the counts.
    for (auto* axis : {&k.XLinien, &k.YLinien, &k.ZLinien})
        for (TGitterLinie& l : *axis) l.Fest = false;
}

void SetGridParams(KonfDaten& k, Real alpha, Real x0, Real y0, Real z0Boden, Real z0Wand) {
    k.Drehung = KonfDaten::GradZuDrehung(alpha);
    k.RefX = x0;
    k.RefY = y0;
    // The map point (x0, y0) becomes both the reference coordinate and, through WorldToPixel, the
    // pixel origin.
    const Vec2 u = k.WorldToPixel({x0, y0});
    k.UrsprungX = u.x;
    k.UrsprungY = u.y;
    k.z0Boden = z0Boden;
    k.z0Wand = z0Wand;
}

// ---- grid lines under the mouse ----

Real XLineDistance(const KonfDaten& k, int i, Vec2 view) {
    // The x line runs from the north edge (0) to the south edge (AnzeigeLaengeY) at its display
    // position; the distance is taken from the line through these two view points.
    const Vec2 a = k.GridView(k.XLinien[i].Anzeige, 0);
    const Vec2 b = k.GridView(k.XLinien[i].Anzeige, k.AnzeigeLaengeY);
    return PointLineDistance(a.x, a.y, b.x, b.y, view.x, view.y);
}

Real YEntryDistance(const KonfDaten& k, int entry, Vec2 view) {
    const Vec2 a = k.GridView(0, k.YLinien[entry].Anzeige);
    const Vec2 b = k.GridView(k.AnzeigeLaengeX, k.YLinien[entry].Anzeige);
    // The sign is flipped so that points south of the entry come out positive.
    return -PointLineDistance(a.x, a.y, b.x, b.y, view.x, view.y);
}

namespace {
Vec2 View(const KonfDaten& k, Vec2 box) { return {box.x / k.Zoom, box.y / k.Zoom}; }
}  // namespace

int NearestXLine(const KonfDaten& k, Vec2 box) {
    Real best = 1e30L;
    int f = 0;
    for (int i = 0; i <= k.nx; ++i) {
        const Real d = std::fabs(XLineDistance(k, i, View(k, box)));
        if (d < best) {
            best = d;
            f = i;
        }
    }
    return f;
}

int NearestYLine(const KonfDaten& k, Vec2 box) {
    Real best = 1e30L;
    int g = 0;
    for (int j = 0; j <= k.ny; ++j) {
        const Real d = std::fabs(YEntryDistance(k, j, View(k, box)));
        if (d < best) {
            best = d;
            g = j;
        }
    }
    return g;
}

GridPick PickGridLines(const KonfDaten& k, Vec2 box) {
    GridPick p;
    p.f = NearestXLine(k, box);
    p.g = NearestYLine(k, box);
    // The offsets stay signed, so a drag keeps the mouse on the same side of each line at the same
    // distance.
    p.pickX = XLineDistance(k, p.f, View(k, box));
    p.pickY = YEntryDistance(k, p.g, View(k, box));
    return p;
}

namespace {

// Moves line f of one axis by d, between the nearest fixed lines s and e,
// keeping every cell at least minWidth wide.
void MoveLine(std::array<TGitterLinie, kMaxLinien>& l, int n, int f, Real d, Real minWidth) {
    int s = 0;
    for (int i = 1; i <= f - 1; ++i)
        if (l[i].Fest) s = i;
    int e = n;
    for (int i = n - 1; i >= f + 1; --i)
        if (l[i].Fest) e = i;
    // d is clamped so that the e - f cells up to e, and then the f - s cells from s, keep at least
    // minWidth each; e equals f only when f is n, and s equals f only when f is 0.
    if (e != f && l[e].Anzeige - (l[f].Anzeige + d) < (e - f) * minWidth)
        d = l[e].Anzeige - (e - f) * minWidth - l[f].Anzeige;
    if (s != f && l[f].Anzeige + d - l[s].Anzeige < (f - s) * minWidth)
        d = l[s].Anzeige + (f - s) * minWidth - l[f].Anzeige;
    for (int i = s; i <= e; ++i) {
        Real w = 1;
        if (i < f) w = static_cast<Real>(i - s) / (f - s);
        if (i > f) w = static_cast<Real>(e - i) / (e - f);
        l[i].Anzeige += w * d;
    }
    // The weighted shift can still squeeze single cells, so each side is swept from its anchor
    // towards f and back, pushing lines to minWidth apart; the clamp above leaves room for all of
    // them.
    for (int i = s + 1; i <= f - 1; ++i)
        if (l[i].Anzeige - l[i - 1].Anzeige < minWidth) l[i].Anzeige = l[i - 1].Anzeige + minWidth;
    for (int i = f - 1; i >= s + 1; --i)
        if (l[i + 1].Anzeige - l[i].Anzeige < minWidth) l[i].Anzeige = l[i + 1].Anzeige - minWidth;
    for (int i = e - 1; i >= f + 1; --i)
        if (l[i + 1].Anzeige - l[i].Anzeige < minWidth) l[i].Anzeige = l[i + 1].Anzeige - minWidth;
    for (int i = f + 1; i <= e - 1; ++i)
        if (l[i].Anzeige - l[i - 1].Anzeige < minWidth) l[i].Anzeige = l[i - 1].Anzeige + minWidth;
}

// After a border line moved: the domain's display size, the view positions
// and the map origin follow. shift is the display shift of the north-west corner.
void BorderMoved(KonfDaten& k, Vec2 shift) {
    k.NordWest = k.NordWest + shift;
    const Vec2 old = k.AnsichtUrsprung;
    // AnsichtUrsprung is the corner plus the display height along the south direction, so a
    // changed AnzeigeLaengeY moves it even when shift is zero.
    k.AnsichtUrsprung = k.NordWest + k.AnzeigeLaengeY * k.Sued();
    // The pixel origin moves with AnsichtUrsprung, and the reference coordinates are recomputed
    // from it so the map position follows the border.
    k.UrsprungX += k.AnsichtUrsprung.x - old.x;
    k.UrsprungY += k.AnsichtUrsprung.y - old.y;
    const Vec2 ref = k.PixelToWorld(k.Ursprung());
    k.RefX = ref.x;
    k.RefY = ref.y;
}

}  // namespace

void DragGridLines(KonfDaten& k, const GridPick& pick, Vec2 box) {
    const Vec2 view = View(k, box);
    Real dx = 0, dy = 0;
    // Both offsets are measured against the grid as picked, before either axis moves; a fixed line
    // gives 0 and is not moved.
    if (!k.XLinien[pick.f].Fest) dx = XLineDistance(k, pick.f, view) - pick.pickX;
    if (!k.YLinien[pick.g].Fest) dy = YEntryDistance(k, pick.g, view) - pick.pickY;
    if (!k.XLinien[pick.f].Fest) {
        const int f = pick.f;
        MoveLine(k.XLinien, k.nx, f, dx, k.MinAnzeigeX);
        if (f == 0 || f == k.nx) {
            k.AnzeigeLaengeX = k.XLinien[k.nx].Anzeige - k.XLinien[0].Anzeige;
            const Real west = k.XLinien[0].Anzeige;
            BorderMoved(k, west * k.AchseX);
            if (f == 0) {
                // The origin moves with the west edge.
                for (int i = 1; i <= k.nx; ++i) k.XLinien[i].Anzeige -= west;
                k.XLinien[0].Anzeige = 0;
            }
        }
    }
    if (!k.YLinien[pick.g].Fest) {
        const int g = pick.g;
        MoveLine(k.YLinien, k.ny, g, dy, k.MinAnzeigeY);
        if (g == 0 || g == k.ny) {
            k.AnzeigeLaengeY = k.YLinien[k.ny].Anzeige - k.YLinien[0].Anzeige;
            const Real north = k.YLinien[0].Anzeige;
            // Entry 0 is the north border; dragging the south entry changes only AnzeigeLaengeY,
            // which BorderMoved turns into a new AnsichtUrsprung.
            BorderMoved(k, north * k.Sued());
            if (g == 0) {
                for (int j = 1; j <= k.ny; ++j) k.YLinien[j].Anzeige -= north;
                k.YLinien[0].Anzeige = 0;
            }
        }
    }
    k.GridToModel();
}

bool ToggleFixedLine(KonfDaten& k, const GridPick& pick) {
    // pickX is the offset from the x line, so when it is at least pickY the y entry is the nearer
    // one; ties go to the y entry.
    if (std::fabs(pick.pickX) >= std::fabs(pick.pickY)) {
        k.YLinien[pick.g].Fest = !k.YLinien[pick.g].Fest;
        return true;
    }
    k.XLinien[pick.f].Fest = !k.XLinien[pick.f].Fest;
    return false;
}

// ---- border rows ----

int CountBorderLevels(const KonfDaten& k) {
    // Counts border cells whose level differs from the inner neighbour, so a corner can count
    // twice. Rows 1 and ny - 2 and columns 1 and nx - 2 must exist, which needs nx and ny of at
    // least 2, the minimum the file reader accepts.
    int n = 0;
    const auto& z = k.Zellen;
    for (int c = 0; c < k.nx; ++c) {
        if (z[0][c].Level != z[1][c].Level) ++n;
        if (z[k.ny - 1][c].Level != z[k.ny - 2][c].Level) ++n;
    }
    for (const auto& row : z) {
        if (row[0].Level != row[1].Level) ++n;
        if (row[k.nx - 1].Level != row[k.nx - 2].Level) ++n;
    }
    return n;
}

void FixBorderLevels(KonfDaten& k) {
    auto& z = k.Zellen;
    for (int c = 0; c < k.nx; ++c) {
        z[0][c].Level = z[1][c].Level;
        z[k.ny - 1][c].Level = z[k.ny - 2][c].Level;
    }
    for (auto& row : z) {
        // The north and south rows were copied first, so a corner takes the level of its diagonal
        // inner neighbour: row 0 column 0 copies column 1, which has just taken row 1 column 1.
        row[0].Level = row[1].Level;
        row[k.nx - 1].Level = row[k.nx - 2].Level;
    }
}

namespace {
// In metres: e.g. 0, 10, 25 has midpoint 12.5, a deviation of 2.5.
bool Deviates(Real first, Real second, Real third) { return std::fabs(second - (first + third) / 2) > 0.2L; }
}  // namespace

std::array<bool, 4> MeshSides(const KonfDaten& k) {
    const auto &x = k.XLinien, &y = k.YLinien;
    return {Deviates(x[0].Modell, x[1].Modell, x[2].Modell),
            Deviates(x[k.nx].Modell, x[k.nx - 1].Modell, x[k.nx - 2].Modell),
            Deviates(y[0].Modell, y[1].Modell, y[2].Modell),
            Deviates(y[k.ny].Modell, y[k.ny - 1].Modell, y[k.ny - 2].Modell)};
}

void FixMeshSides(KonfDaten& k, const std::array<bool, 4>& sides) {
    auto &x = k.XLinien, &y = k.YLinien;
    const int nx = k.nx, ny = k.ny;
    // The three outer lines of each deviating side are fixed, so later drags leave them in place.
    if (sides[0]) x[0].Fest = x[1].Fest = x[2].Fest = true;
    if (sides[1]) x[nx].Fest = x[nx - 1].Fest = x[nx - 2].Fest = true;
    if (sides[2]) y[ny].Fest = y[ny - 1].Fest = y[ny - 2].Fest = true;  // display entries from the north
    if (sides[3]) y[0].Fest = y[1].Fest = y[2].Fest = true;
    // All four second lines are set to the midpoint, also on sides that did not deviate, where the
    // move is at most 0.2 m.
    x[1].Modell = (x[0].Modell + x[2].Modell) / 2;
    x[nx - 1].Modell = (x[nx].Modell + x[nx - 2].Modell) / 2;
    y[1].Modell = (y[0].Modell + y[2].Modell) / 2;
    y[ny - 1].Modell = (y[ny].Modell + y[ny - 2].Modell) / 2;
    k.GridToDisplay();
}

int CheckBorderRows(KonfDaten& k, bool& geaendert, const std::function<bool(const QString&)>& ask) {
    const int n = CountBorderLevels(k);
    // ask is only called when something was found, and n counts the cells whether or not they are
    // corrected.
    if (n > 0 && ask(QStringLiteral("Es wurde(n) ") + QString::number(n) + QStringLiteral(" Randbox(en) gefunden,") +
                     QStringLiteral(" die nicht das Kriterium gleicher Gebäudehöhe erfüllen! ") +
                     QStringLiteral(" Korrigieren?"))) {
        FixBorderLevels(k);
        geaendert = true;
    }
    // Taken after any level correction. geaendert is only ever set to true here, never cleared.
    const auto sides = MeshSides(k);
    int m = 0;
    for (bool b : sides) m += b ? 1 : 0;
    if (m > 0 && ask(QStringLiteral("An ") + QString::number(m) + QStringLiteral(" Seite(n) des Rechengebietes ist") +
                     QStringLiteral(" im Randbereich die Maschenweite nicht konstant! ") +
                     QStringLiteral(" Korrigieren?"))) {
        FixMeshSides(k, sides);
        geaendert = true;
    }
    return n + m;
}

// ---- cells under the mouse ----

namespace {
// Searches the cell of a display distance d along one axis from the last one.
bool FindCell(const std::array<TGitterLinie, kMaxLinien>& l, int n, Real d, int& akt) {
    // A point on or beyond the outer lines lies in no cell and leaves akt unchanged.
    if (d <= l[0].Anzeige || d >= l[n].Anzeige) return false;
    if (akt < 0 || akt > n - 1) akt = 0;
    if (d < l[1].Anzeige) {
        akt = 0;
    } else if (d > l[n - 1].Anzeige) {
        akt = n - 1;
    } else {
        while (akt > 0 && d <= l[akt].Anzeige) --akt;
        while (akt < n - 1 && d > l[akt + 1].Anzeige) ++akt;
    }
    return true;
}
}  // namespace

bool CellColumnAt(const KonfDaten& k, Vec2 box, int& aktSpalte) {
    const Real px = box.x / k.Zoom - k.NordWest.x, py = box.y / k.Zoom - k.NordWest.y;
    // The point relative to the north-west corner, projected on AchseX, gives the distance along
    // the rows.
    const Real u = px * k.AchseX.x + py * k.AchseX.y;
    return FindCell(k.XLinien, k.nx, u, aktSpalte);
}

bool CellRowAt(const KonfDaten& k, Vec2 box, int& aktZeile) {
    const Real px = box.x / k.Zoom - k.NordWest.x, py = box.y / k.Zoom - k.NordWest.y;
    // The direction perpendicular to AchseX gives the distance from the north edge.
    const Real v = -px * k.AchseX.y + py * k.AchseX.x;
    return FindCell(k.YLinien, k.ny, v, aktZeile);
}

int FindSourceAt(const KonfDaten& k, int c, int r) {
    int found = -1;
    int32_t lowest = 10000;
    for (size_t q = 0; q < k.Quellen.size(); ++q) {
        const TQuelle& s = k.Quellen[q];
        if (s.I == c + 1 && s.J == k.ny - r && s.K < lowest) {
            lowest = s.K;
            found = static_cast<int>(q);
        }
    }
    return found;
}

void ClearMarks(KonfDaten& k) {
    for (auto& row : k.Zellen)
        for (TZelle& c : row) c.Markiert = false;
}

bool AnyMarked(const KonfDaten& k) {
    for (const auto& row : k.Zellen)
        for (const TZelle& c : row)
            if (c.Markiert) return true;
    return false;
}

void AssignLevel(KonfDaten& k, int level) {
    for (auto& row : k.Zellen)
        for (TZelle& c : row)
            if (c.Markiert) {
                c.Level = level;
                c.Markiert = false;
            }
}

void AssignSources(KonfDaten& k, int typ, int layer, Real strength, const std::string& stoff) {
    const std::string t = kQuellTypen[typ];
    for (int r = 0; r < k.ny; ++r) {
        for (int i = 1; i <= k.nx; ++i) {
            TZelle& c = k.Zellen[r][i - 1];
            if (!c.Markiert) continue;
            const int j = k.ny - r;
            // Only the first source with this cell and layer changes: it takes the new type and
            // the strength, or is erased for a strength of 0 or less. Without one, a positive
            // strength adds a source with the type's default comment.
            auto it = std::find_if(k.Quellen.begin(), k.Quellen.end(),
                                   [&](const TQuelle& q) { return q.I == i && q.J == j && q.K == layer; });
            if (it != k.Quellen.end()) {
                it->Typ = t;
                if (strength > 0)
                    it->Staerke = strength;
                else
                    k.Quellen.erase(it);
            } else if (strength > 0) {
                k.Quellen.push_back(TQuelle{t, i, j, layer, strength, DefaultKommentar(t)});
            }
            c.Markiert = false;
        }
    }
    // Set even when no cell was marked.
    k.Stoff = stoff;
}

// ---- status texts ----

QString GeneralNumber(Real value, QChar decimalPoint) {
    if (value == 0) return QStringLiteral("0");
    if (!std::isfinite(value)) return QString::number(static_cast<double>(value));
    // Round to 5 significant digits first, then choose the form.
    QString e = QString::number(static_cast<double>(value), 'e', 4);  // d.dddde±xx
    const int ePos = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString mantissa = e.left(ePos);
    QString text;
    // Exponents -5 to 4 use 4 - exponent decimals: 123.456 gives 123.46 and 0.00123456 gives
    // 0.0012346. Zeros are only trimmed after a decimal point, so 12340 keeps its zero.
    if (exponent >= -5 && exponent < 5) {
        text = QString::number(static_cast<double>(value), 'f', std::max(0, 4 - exponent));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
    } else {
        while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
        text = mantissa + QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QString::number(std::abs(exponent));
    }
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

namespace {
QString Num(int w, int d, Real v) { return TrimBlanks(QRealToText(w, d, v)); }
}  // namespace

// aktSpalte and aktZeile are the start of the cell searches and are left updated for the next
// call.
StatusTexte StatusTexts(const KonfDaten& k, Vec2 box, int& aktSpalte, int& aktZeile, QChar decimalPoint) {
    static const char* const kTypText[4] = {", Punktquelle, q: ", ", Flächenquelle, q: ",
                                            ", Linienquelle in x-Richtung, q: ", ", Linienquelle in y-Richtung, q: "};
    static const char* const kEinheit[4] = {" mg/s", " mg/(m²s)", " mg/(ms)", " mg/(ms)"};
    const Vec2 m = k.BoxToMap(box.x, box.y);
    StatusTexte t;
    t.label1 = QStringLiteral(" x: ") + Num(7, 2, m.x);
    t.label2 = QStringLiteral(" y: ") + Num(7, 2, m.y);
    if (!k.GitterVorhanden) return t;
    if (CellColumnAt(k, box, aktSpalte)) {
        const int c = aktSpalte;
        t.label1 += QStringLiteral(" i: ") + QString::number(c + 1) + QStringLiteral(" Dx: ") +
                    Num(7, 1, k.XLinien[c + 1].Modell - k.XLinien[c].Modell);
        if (CellRowAt(k, box, aktZeile)) {
            const TZelle& z = k.Zellen[aktZeile][c];
            // The height needs column and row: the metre height of the cell's level line. A source
            // whose type has no index is left out of the text.
            t.label1 += QStringLiteral(" Höhe: ") + Num(7, 1, k.ZLinien[z.Level].Modell);
            const int q = FindSourceAt(k, c, aktZeile);
            if (q >= 0) {
                const int typ = QuellTypIndex(k.Quellen[q].Typ);
                if (typ >= 0)
                    t.label1 += QString::fromUtf8(kTypText[typ]) + GeneralNumber(k.Quellen[q].Staerke, decimalPoint) +
                                QString::fromUtf8(kEinheit[typ]);
            }
        }
    }
    if (CellRowAt(k, box, aktZeile)) {
        const int r = aktZeile;
        t.label2 += QStringLiteral(" j: ") + QString::number(k.ny - r) + QStringLiteral(" Dy: ") +
                    Num(7, 1, k.YLinien[k.ny - r].Modell - k.YLinien[k.ny - r - 1].Modell);
    }
    return t;
}

}  // namespace zephlo
