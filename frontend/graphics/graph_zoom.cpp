/*
 * Computes a graphics window's view geometry from the grid-line coordinates: the zoom that fits
 * the grid, the scroll extent, a rubber-band zoom, the grid lines in view, the range chosen for
 * output, and the scaling of that range onto an output page. AusgabeLegendenBreite ties these
 * together. It scales the range for a trial column width through AusgabeSkalieren and
 * AusgabeBereich, measures the column with LegendenBreite, and searches for the narrowest width
 * that holds it.
 */
#include "graphics/graph_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zephlo {

namespace {
// Indices are clamped into 0..kMaxGitterZellen before each lookup.
double XL(const TGraphDaten& d, int i) { return d.XLinie[static_cast<size_t>(std::clamp(i, 0, kMaxGitterZellen))]; }
double YL(const TGraphDaten& d, int j) { return d.YLinie[static_cast<size_t>(std::clamp(j, 0, kMaxGitterZellen))]; }
}  // namespace

double EinpassZoom(const TGraphDaten& d, const TAnzeige& a, int cw, int ch) {
    // The usable width is divided by the grid's extent, and likewise for the height; taking the
    // smaller keeps both inside. Example: cw 620, RandX 10 and an extent of 300 give 2.0.
    const double zx = (cw - 2 * a.RandX) / std::fabs(XL(d, d.nx) - XL(d, 0));
    const double zy = (ch - 2 * a.RandY) / std::fabs(YL(d, d.ny) - YL(d, 0));
    return std::min(zx, zy);
}

Rollbereich RollBereich(const TGraphDaten& d, const TAnzeige& a, double zoom, int legendenBreite) {
    Rollbereich r;
    // The horizontal range covers the field measured from coordinate 0, both margins and the text
    // column.
    r.h = Runde(zoom * XL(d, d.nx)) + 2 * a.RandX + legendenBreite;
    r.v = std::max(300, Runde(zoom * YL(d, d.ny)) + 2 * a.RandY);
    return r;
}

GummibandErgebnis GummibandZoom(double zoom, Punkt anker, Punkt aktuell, int cw, int ch, const TAnzeige& a) {
    GummibandErgebnis g;
    // f is the band's larger share of the client area, so after zooming the band's longer side
    // fills the window.
    const double fx = std::abs(aktuell.x - anker.x) / static_cast<double>(std::max(cw, 1));
    const double fy = std::abs(aktuell.y - anker.y) / static_cast<double>(std::max(ch, 1));
    const double f = std::max(fx, fy);
    // The 1e-10 makes a click without a drag (f = 0) produce a huge zoom, which is refused like
    // any zoom at or above kMaxZoom.
    if (zoom / (f + 1e-10) >= kMaxZoom) return g;
    g.gezoomt = true;
    g.zoom = zoom / f;
    // The anchor is scaled by 1/f about the margin, so it becomes the view's left and top edge.
    // Example: zoom 2 and a band of 200 in cw 800 give f 0.25 and zoom 8; anchor x 410 with RandX
    // 10 gives posX 1610.
    g.posX = Runde((anker.x - a.RandX) / f) + a.RandX;
    g.posY = Runde((anker.y - a.RandY) / f) + a.RandY;
    return g;
}

Indexbereich SichtbarerBereich(const TGraphDaten& d, const TAnzeige& a, double zoom, int ph, int pv, int cw, int ch) {
    // Starts inverted (imin = nx, imax = 0), so a side with no line in view leaves an empty range,
    // which BereichsFehler refuses.
    Indexbereich r{d.nx, 0, d.ny, 0};
    for (int i = 0; i <= d.nx; ++i)
        if (XL(d, i) * zoom + a.RandX > ph) {
            r.imin = i;
            break;
        }
    for (int i = d.nx; i >= 0; --i)
        if (XL(d, i) * zoom + a.RandX < cw + ph) {
            r.imax = i;
            break;
        }
    for (int j = 0; j <= d.ny; ++j)
        if ((YL(d, d.ny) - YL(d, j)) * zoom + a.RandY < ch + pv) {
            r.jmin = j;
            break;
        }
    for (int j = d.ny; j >= 0; --j)
        if ((YL(d, d.ny) - YL(d, j)) * zoom + a.RandY > pv) {
            r.jmax = j;
            break;
        }
    return r;
}

Indexbereich GewaehlterBereich(const Indexbereich& vorgabe, const BereichsEingabe& e) {
    if (e.schirm) return vorgabe;
    // The dialog counts cells from 1, so the first grid line is one less.
    Indexbereich r{e.xKleinster - 1, e.xGroesster, e.yKleinster - 1, e.yGroesster};
    if (e.xAlle) {
        r.imin = 0;
        r.imax = e.maxX;
    }
    if (e.yAlle) {
        r.jmin = 0;
        r.jmax = e.maxY;
    }
    return r;
}

QString BereichsFehler(const Indexbereich& r) {
    if (r.imax <= r.imin) return QStringLiteral("Zu kleines Gebiet in x-Richtung ausgewählt! Druckvorgang wird abgebrochen!");
    if (r.jmax <= r.jmin) return QStringLiteral("Zu kleines Gebiet in y-Richtung ausgewählt! Druckvorgang wird abgebrochen!");
    return {};
}

double GebietsBreite(const TGraphDaten& d, const Indexbereich& r) { return (XL(d, r.imax) - XL(d, r.imin)) / d.Massstab; }

Ausgabeskalierung AusgabeSkalieren(const TGraphDaten& d, const TAnzeige& a, const Indexbereich& r, int w, int ht,
                                   int b, bool schirm, double bildschirmZoom) {
    Ausgabeskalierung s;
    const double zx = (w - b - 2 * a.RandX) / (XL(d, r.imax) - XL(d, r.imin));
    const double zy = (ht - 2 * a.RandY) / (YL(d, r.jmax) - YL(d, r.jmin));
    s.Z = std::min(zx, zy);
    s.h = std::max(300.0, (YL(d, r.jmax) - YL(d, r.jmin)) * s.Z);
    // Outside the screen range, arrows scale with the drawing height: h = 750 gives F = 750·3 /
    // (25·30) = 3.
    s.F = schirm ? s.Z / bildschirmZoom : s.h * 3 / (25 * kPfeilReferenzLaenge);
    s.H = Runde(s.h);
    // Spalte is all the width right of the field and its 10-pixel gap.
    s.Spalte = w - TextSpalte(d, a, Bereich{r.imin, r.imax, r.jmin, r.jmax, s.Z, s.F, s.H});
    return s;
}

int SpaltenGrenze(int w) { return std::max(w, 0) / 3; }

Bereich AusgabeBereich(const Indexbereich& r, const Ausgabeskalierung& s) {
    // Spalte is at least 1, so that Platz treats it as a bound; 0 would mean no bound.
    return Bereich{r.imin, r.imax, r.jmin, r.jmax, s.Z, s.F, std::max(s.H, 300), std::max(s.Spalte, 1)};
}

int AusgabeLegendenBreite(const TGraphDaten& d, const TAnzeige& a, const Indexbereich& r, int w, int ht, bool schirm,
                          double bildschirmZoom, const TextMass& mass) {
    const int grenze = SpaltenGrenze(w);
    auto noetig = [&](int b) {
        const Ausgabeskalierung s = AusgabeSkalieren(d, a, r, w, ht, b, schirm, bildschirmZoom);
        Bereich layout = AusgabeBereich(r, s);
        layout.Spalte = grenze;
        return LegendenBreite(d, a, layout, mass);
    };
    // What is needed shrinks as the column widens: the column fits at the
    // width it needs with the widest field, and the smallest width that
    // fits lies between 0 and that; the bound caps it.
    int passt = std::min(noetig(0), grenze), zuKlein = -1;
    // From here passt fits and zuKlein (-1 at the start) does not. If even the capped start is too
    // narrow, the cap is returned and the lines are shortened to it.
    if (noetig(passt) > passt) return passt;
    // Halves the gap until the two are adjacent, which leaves passt as the narrowest fitting
    // width, provided noetig falls as the width grows.
    while (passt - zuKlein > 1) {
        const int mitte = zuKlein + (passt - zuKlein) / 2;
        if (noetig(mitte) <= mitte) passt = mitte;
        else zuKlein = mitte;
    }
    return passt;
}

}  // namespace zephlo
