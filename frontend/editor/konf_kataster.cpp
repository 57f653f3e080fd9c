/*
 * Digitises buildings as polygons of map points, selects the building nearest a point, and reads
 * and writes cadastre text. DigiEcke appends corners and starts a new building when DigiZustand's
 * corner count is 1 or no building exists. DigiFertig ends the drawing, removes the building if it
 * has fewer than three corners, and otherwise names it after its index. KatasterText writes the
 * buildings, preceded in mode 2 by a gridder header with cell widths, reference point and angle.
 * ReadKatasterText reads the same layout and turns errors into code -9 with a message.
 * ReadGridderLevels takes each cell's building level from a gridder answer.
 */
#include "editor/konf_kataster.h"

#include "common/errors.h"
#include "common/text.h"
#include "editor/konf_scanner.h"
#include "shell/zroutines.h"

#include <cmath>

namespace zephlo {

namespace {

const CharSet kBlank = MakeCharSet(" \t");

Real Distance(TKartenPunkt a, TKartenPunkt b) { return std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y)); }

// Distance of p from the edge a-b.
Real EdgeDistance(TKartenPunkt a, TKartenPunkt b, TKartenPunkt p) {
    const Real d1 = Distance(p, a), d2 = Distance(p, b), l = Distance(a, b);
    const Real s = std::fabs(PointLineDistance(a.X, a.Y, b.X, b.Y, p.X, p.Y));
    if (std::max(d1, d2) >= std::sqrt(l * l + s * s)) return std::min(d1, d2);
    return s;
}

void Line(std::string& out, const std::string& text) {
    out += text;
    out += '\n';
}

}  // namespace

// ---- digitising ----

void DigiEcke(KonfDaten& k, DigiZustand& d, TKartenPunkt p) {
    // Ecken counts from 1; at 1 a new empty building is started, and later corners append to the
    // last building.
    if (d.Ecken == 1 || k.Gebaeude.empty()) {
        k.Gebaeude.push_back(TGebaeude{});
        d.Ecken = 1;
    }
    k.Gebaeude.back().Punkte.push_back(p);
    ++d.Ecken;
}

int DigiFertig(KonfDaten& k, DigiZustand& d) {
    // Ecken goes back to 1 in every case, so the next corner starts a new building. The old
    // selection is kept in AlteAuswahl before the new building is selected. A building with fewer
    // than 3 corners is deleted and -1 returned. Otherwise the index is returned and the Kennung
    // is "Geb_" plus index + 1; the fourth building gets Geb_4.
    const bool drawing = d.InArbeit() && !k.Gebaeude.empty();
    d.Ecken = 1;
    if (!drawing) return -1;
    d.AlteAuswahl = k.AktGebaeude;
    k.AktGebaeude = static_cast<int32_t>(k.Gebaeude.size()) - 1;
    if (k.Gebaeude.back().Punkte.size() < 3) {
        DeleteBuilding(k, k.AktGebaeude);
        return -1;
    }
    k.Gebaeude.back().Kennung = "Geb_" + std::to_string(k.AktGebaeude + 1);
    return k.AktGebaeude;
}

void DigiAuswahl(KonfDaten& k, DigiZustand& d, TKartenPunkt p) {
    d.AlteAuswahl = k.AktGebaeude;
    k.AktGebaeude = NearestBuilding(k, p);
}

bool BuildingSelected(const KonfDaten& k) {
    return k.AktGebaeude >= 0 && k.AktGebaeude < static_cast<int32_t>(k.Gebaeude.size());
}

bool DigiLoeschen(KonfDaten& k) {
    if (!BuildingSelected(k)) return false;
    const int32_t index = k.AktGebaeude;
    k.Gebaeude.erase(k.Gebaeude.begin() + index);
    // The selection moves to the previous building. Deleting index 0 selects the new first one, or
    // -1 when none is left.
    k.AktGebaeude = index - 1;
    if (k.AktGebaeude < 0) k.AktGebaeude = k.Gebaeude.empty() ? -1 : 0;
    return true;
}

void DeleteBuilding(KonfDaten& k, int index) {
    // An index out of range deletes nothing; a selection left beyond the end is cleared to -1.
    if (index >= 0 && index < static_cast<int>(k.Gebaeude.size())) k.Gebaeude.erase(k.Gebaeude.begin() + index);
    if (!BuildingSelected(k)) k.AktGebaeude = -1;
}

// Each polygon is measured over all its edges, including the one from the last corner back to the
// first. Buildings without corners are skipped. Only a strictly smaller distance replaces best, so
// ties keep the earlier building, and -1 results when no building has corners.
int NearestBuilding(const KonfDaten& k, TKartenPunkt p) {
    int best = -1;
    Real bestDistance = 1e20L;
    for (size_t b = 0; b < k.Gebaeude.size(); ++b) {
        const auto& v = k.Gebaeude[b].Punkte;
        if (v.empty()) continue;
        const size_t n = v.size();
        Real d = EdgeDistance(v[n - 1], v[0], p);
        for (size_t i = 1; i < n; ++i) d = std::min(d, EdgeDistance(v[i - 1], v[i], p));
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(b);
        }
    }
    return best;
}

// ---- cadastre files ----

std::string KatasterText(const KonfDaten& k, int mode, const std::string& datum) {
    std::string out;
    if (mode == 2) {
        Line(out, "WinZephlo Geb\xe4udedigitalisierung. Erstellt am: " + datum);
        Line(out, std::to_string(k.nx) + " " + std::to_string(k.ny) + " " + std::to_string(k.nz));
        auto axis = [&](const std::array<TGitterLinie, kMaxLinien>& lines, int n) {
            // Each cell is written as a group of one with its width, the difference of adjacent
            // model lines. Lines at 0, 5, 15 give widths 5 and 10, then the end line "99 999.".
            for (int i = 1; i <= n; ++i) Line(out, "1 " + RealToText(8, 4, lines[i].Modell - lines[i - 1].Modell));
            Line(out, "99 999.");
        };
        axis(k.XLinien, k.nx);
        axis(k.YLinien, k.ny);
        axis(k.ZLinien, k.nz);
        // The angle field holds -Drehung in degrees, which ReadKataster turns back into Drehung.
        Line(out, RealToText(10, 1, k.RefX) + " " + RealToText(10, 1, k.RefY) + " " +
                      RealToText(7, 2, -k.Drehung * 180 / kPiKonf) + " 0.0");
        Line(out, "0");
        Line(out, "0.,5.,10.,20.,50.,100.,999.");
        Line(out, ".true.");
        Line(out, "3 3");
    }
    for (const TGebaeude& g : k.Gebaeude) {
        // Buildings with fewer than 2 corners are left out. The count is corners plus one, because
        // the first corner is repeated to close the ring, matching the closed layout ReadKataster
        // reads with height third and Kennung fourth.
        if (g.Punkte.size() < 2) continue;
        Line(out, std::to_string(g.Punkte.size() + 1) + " 1 " + RealToText(6, 2, g.Hoehe) + " " + g.Kennung);
        auto vertex = [&](const TKartenPunkt& p) { Line(out, RealToText(10, 2, p.X) + " " + RealToText(10, 2, p.Y)); };
        for (const TKartenPunkt& p : g.Punkte) vertex(p);
        vertex(g.Punkte.front());
    }
    return out;
}

namespace {

// Reads the cell groups of one axis; stores the lines when store is set.
int ReadAxis(TextScanner& in, std::array<TGitterLinie, kMaxLinien>& lines, int n, bool store, int more, int fewer) {
    // Returns 0 when the groups give exactly n cells. It returns more as soon as one cell too many
    // appears, and fewer when the end line comes early. Lines accumulate from 0: groups 3 × 10 and
    // 2 × 5 give 0, 10, 20, 30, 35, 40. Without store, the cells are only counted.
    if (store) lines[0].Modell = 0;
    int i = 0;
    for (;;) {
        const int32_t count = in.integer("Anzahl der Zellen einer Gruppe");
        const Real width = in.real("Zellweite");
        in.readln();
        if (count == 99) break;
        if (count < 0) in.fail("Anzahl der Zellen von 0 an", std::to_string(count));
        // Narrower cells would be written as equal grid lines.
        if (!(width >= kMinLinienAbstand && width <= kMaxGitterweite))
            in.fail("Zellweite von 0.1 bis 1000000 m", RealToText(0, 4, width));
        for (int32_t c = 0; c < count; ++c) {
            ++i;
            if (i > n) return more;
            if (store) {
                lines[i].Modell = lines[i - 1].Modell + width;
                if (!GitterlinieZulaessig(lines[i].Modell))
                    in.fail("Gebietsgröße bis 1000000 m", RealToText(0, 1, lines[i].Modell));
            }
        }
    }
    return i < n ? fewer : 0;
}

int ReadKataster(TextScanner& in, int mode, KonfDaten& k, const KatasterFragen& fragen) {
    // Return codes: -1 when the counts differ from the configuration, 1 when the question was
    // cancelled, -2..-7 from ReadAxis, -8 when the line after the reference line is not 0,
    // otherwise 0. Without a mode-2 header, rings count as closed.
    bool closed = true;
    if (mode == 2) {
        if (!in.readln()) in.fail("Kopfzeile", "");
        const int32_t nx = in.integer("nx"), ny = in.integer("ny"), nz = in.integer("nz");
        in.readln();
        if (nx != k.nx || ny != k.ny || nz != k.nz) return -1;
        // Without a question callback the grid lines are checked and counted but not stored.
        const GitterAntwort a = fragen.gitterUebernehmen ? fragen.gitterUebernehmen() : GitterAntwort::Nein;
        if (a == GitterAntwort::Abbruch) return 1;
        const bool store = a == GitterAntwort::Ja;
        if (int rc = ReadAxis(in, k.XLinien, k.nx, store, -2, -3)) return rc;
        if (int rc = ReadAxis(in, k.YLinien, k.ny, store, -4, -5)) return rc;
        if (int rc = ReadAxis(in, k.ZLinien, k.nz, store, -6, -7)) return rc;
        const Real refX = in.real("RefX");
        const Real refY = in.real("RefY");
        const Real winkel = in.real("Drehwinkel");
        for (Real v : {refX, refY})
            if (!KoordinateZulaessig(v)) in.fail("Referenzkoordinaten von -1E9 bis 1E9 m", RealToText(0, 1, v));
        // The gridder's angle is 90 degrees minus the rotation, which must lie
        // within the bound of the configuration.
        if (!(std::fabs(90 - winkel) <= kMaxWinkel))
            in.fail("Drehwinkel von " + float_text(90.0f - kMaxAngle) + " bis " + float_text(90.0f + kMaxAngle) +
                        " Grad",
                    RealToText(0, 2, winkel));
        k.RefX = refX;
        k.RefY = refY;
        k.Drehung = -winkel * kPiKonf / 180;
        in.readln();
        const int32_t zero = in.integer("0");
        in.readln();
        if (zero != 0) return -8;
        in.readln();
        std::string flag;
        in.readln(flag);
        // Only the first six characters count, in upper case: ".TRUE." or ".T." means closed
        // rings, anything else open rings.
        flag = to_upper_latin1(trim_blanks(flag.substr(0, 6)));
        closed = flag == ".TRUE." || flag == ".T.";
        in.readln();
    }
    // Buildings are cleared only here, so the early returns 1 and -1..-8 leave them in place.
    k.Gebaeude.clear();
    k.AktGebaeude = -1;
    bool warned = false;
    std::string header;
    while (in.readln(header)) {
        if (trim_blanks(header).empty()) continue;
        int32_t c = 0;
        // (a negative count would overflow below)
        if (!TextToLong(NthWord(1, header, kBlank), c) || c < 0) {
            in.fail("Anzahl der Eckpunkte", NthWord(1, header, kBlank));
        }
        TGebaeude g;
        long double h = 0;
        // A missing or non-finite height becomes 10 m, and keineHoehen is asked at most once per
        // file.
        if (TextToReal(NthWord(closed ? 3 : 2, header, kBlank), h) && std::isfinite(h)) {
            g.Hoehe = h;
        } else {
            g.Hoehe = 10.0L;
            if (!warned && fragen.keineHoehen) fragen.keineHoehen();
            warned = true;
        }
        g.Kennung = NthWord(closed ? 4 : 3, header, kBlank);
        // A closed count includes the repeated first corner, which the readln after the corners
        // passes over: count 5 gives 4 corners. A closed record needs at least 2 corners, an open
        // one 3.
        const int32_t vertices = closed ? c - 1 : c;
        const int32_t minimum = closed ? 2 : 3;
        if (vertices >= minimum) {
            for (int32_t v = 0; v < vertices; ++v) {
                TKartenPunkt p;
                p.X = in.real("X-Koordinate");
                p.Y = in.real("Y-Koordinate");
                for (Real c : {p.X, p.Y})
                    if (!KoordinateZulaessig(c)) in.fail("Koordinaten von -1E9 bis 1E9 m", RealToText(0, 1, c));
                in.readln();
                g.Punkte.push_back(p);
            }
            if (closed) in.readln();
            k.Gebaeude.push_back(std::move(g));
        } else {
            // A record that is too small is skipped by reading up to c lines, stopping at the end
            // of the text.
            for (int32_t v = 0; v < c && in.readln(); ++v) {
            }
        }
    }
    return 0;
}

}  // namespace

int ReadKatasterText(const std::string& name, const std::string& text, int mode, KonfDaten& k,
                     const KatasterFragen& fragen, std::string* detail) {
    TextScanner in(name, text);
    try {
        // Any FileError from the scanner or the checks becomes -9, with its message in detail when
        // a pointer is given; other codes pass through unchanged.
        return ReadKataster(in, mode, k, fragen);
    } catch (const FileError& e) {
        if (detail) *detail = german_message(e);
        return -9;
    }
}

std::string ReadGridderLevels(const std::string& name, const std::string& text, KonfDaten& k) {
    // Into a copy: only a complete answer with valid levels is taken.
    TextScanner in(name, text);
    // The first four lines are skipped. Then one token per cell is read, row by row of Zellen,
    // each a whole number from 0 to nz.
    for (int i = 0; i < 4; ++i) in.readln();
    std::vector<std::vector<TZelle>> zellen = k.Zellen;
    try {
        for (auto& row : zellen) {
            for (TZelle& cell : row) {
                const std::string t = in.token();
                int32_t level = 0;
                if (t.empty() || !TextToLong(t, level) || level < 0 || level > k.nz)
                    in.fail("Gebäudehöhe (Level) von 0 bis " + std::to_string(k.nz), t);
                cell.Level = level;
            }
        }
    } catch (const FileError& e) {
        return german_message(e) + "; die Gebäudehöhen bleiben unverändert.";
    }
    k.Zellen = std::move(zellen);
    return std::string();
}

}  // namespace zephlo
