#pragma once
// The view maths of a graphics window apart from the widgets: fitting the
// grid into the window, the scroll ranges, the rubber-band zoom, the range of
// grid lines visible in the scrolled window, the range chosen in the
// print-range dialog and the scaling of a drawing onto an output of its own
// size (printer page, bitmap, metafile, clipboard image).
#include "graphics/graph_view.h"

#include <QString>

namespace zephlo {

// Pixels per normalised unit at which a rubber band is refused (the whole
// grid, 300 units high, at most 15000 pixels high).
constexpr double kMaxZoom = 50;

// A range of grid-line indices.
struct Indexbereich {
    int imin = 0, imax = 0, jmin = 0, jmax = 0;
    bool operator==(const Indexbereich&) const = default;
};

// Scroll ranges (the size of the drawing) in pixels.
struct Rollbereich {
    int h = 0, v = 0;
    bool operator==(const Rollbereich&) const = default;
};

// The zoom that fits the whole grid into a client area of cw x ch pixels.
double EinpassZoom(const TGraphDaten& d, const TAnzeige& a, int cw, int ch);

// Scroll ranges at a zoom: the field, the margins and the text column of
// width legendenBreite; the vertical range is at least 300.
Rollbereich RollBereich(const TGraphDaten& d, const TAnzeige& a, double zoom, int legendenBreite);

// Outcome of releasing a rubber band from anker to aktuell (drawing
// coordinates) in a client area of cw x ch pixels.
struct GummibandErgebnis {
    bool gezoomt = false;  // false: refused, nothing changes
    double zoom = 0;       // the new zoom
    int posX = 0, posY = 0;  // the new scroll positions
};
GummibandErgebnis GummibandZoom(double zoom, Punkt anker, Punkt aktuell, int cw, int ch, const TAnzeige& a);

// The grid lines that lie inside the visible part of the drawing, with the
// scroll positions ph, pv and the client size cw x ch.
Indexbereich SichtbarerBereich(const TGraphDaten& d, const TAnzeige& a, double zoom, int ph, int pv, int cw, int ch);

// The range that the print-range dialog gives on OK. The dialog shows cells:
// "kleinster Index" is the first grid-line index + 1, "größter Index" the last
// grid-line index.
struct BereichsEingabe {
    bool schirm = false;          // "Bildschirmbereich"
    bool xAlle = true, yAlle = true;  // "alle Indizes"
    int xKleinster = 1, xGroesster = 999, yKleinster = 1, yGroesster = 999;
    int maxX = 999, maxY = 999;   // largest values of the spin edits (nx, ny)
};
Indexbereich GewaehlterBereich(const Indexbereich& vorgabe, const BereichsEingabe& e);

// The message that refuses an empty or inverted range (x tested first), or
// an empty text when the range can be output.
QString BereichsFehler(const Indexbereich& r);

// Scaling of a range onto an output of width w and height ht with a text
// column of width b.
struct Ausgabeskalierung {
    double Z = 0;  // pixels per normalised unit
    double h = 0;  // drawing height, at least 300
    double F = 0;  // arrow factor
    int H = 300;   // Round(h): the height of the text column's layout
    int Spalte = 0;  // room of the text column: from its left edge to the output's right edge
};
// schirm: "Bildschirmbereich" is checked (arrows keep their size relative
// to the field as on the screen at zoom bildschirmZoom).
Ausgabeskalierung AusgabeSkalieren(const TGraphDaten& d, const TAnzeige& a, const Indexbereich& r, int w, int ht,
                                   int b, bool schirm, double bildschirmZoom);

// Width in metres of the x range.
double GebietsBreite(const TGraphDaten& d, const Indexbereich& r);

// The widest text column of an output of width w: a third of it, so that a
// long line (a long file name) cannot squeeze the field away.
int SpaltenGrenze(int w);

// The layout of a range drawn on an output: the scaling's zoom, arrow factor
// and height, the text column bounded by its room.
Bereich AusgabeBereich(const Indexbereich& r, const Ausgabeskalierung& s);

// The text column width B for an output: the smallest width that holds every
// line of the text column as it is laid out with the scaling that B gives
// (a wider column leaves less room to the field, so a lower layout height and
// shorter arrows), at most SpaltenGrenze(w): lines longer than that are
// shortened.
int AusgabeLegendenBreite(const TGraphDaten& d, const TAnzeige& a, const Indexbereich& r, int w, int ht, bool schirm,
                          double bildschirmZoom, const TextMass& mass);

}  // namespace zephlo
