#pragma once
// The drawing of one level of a graphics window as a list of simple drawing
// commands in pixel coordinates, and the view maths behind it (grid lines to
// pixels, arrows, legends, north arrow). The list is replayed on any painter
// (graph_painter.h); building it needs only a way to measure text.
#include "graphics/result_files.h"

#include <QString>
#include <functional>
#include <vector>

namespace zephlo {

// On-screen length in pixels of the reference arrow.
constexpr int kPfeilReferenzLaenge = 30;

struct TPfeilStil {
    TColor Farbe = RGBColor(0, 0, 255);
    int Oeffnungswinkel = 45;  // degrees, 1..90
    int Linienstaerke = 1;     // 1..5
};

// Display settings of a graphics window.
struct TAnzeige {
    double Zoom = 1;
    int RandX = 10, RandY = 10;
    bool GitterZeichnen = true;
    int PfeilDichteX = 1, PfeilDichteY = 1;
    TPfeilStil Pfeil;
    TColor GebaeudeFarbe = RGBColor(255, 0, 0);
    TColor QuellFarbe = RGBColor(0, 128, 0);
    bool QuellenFuellen = false;
    bool WZeigen = false;
    bool PfeileZeigen = false;
    double Skalierungswert = 10;
    double PixelProMS = 3;
    double GebietX = 0, GebietY = 0;  // metres of the range drawn last
};

struct Punkt {
    int x = 0, y = 0;
    bool operator==(const Punkt&) const = default;
};

// One drawing command. Colours are 00BBGGRR.
struct Zeichenbefehl {
    enum class Art {
        Flaeche,  // fill pixels a.x <= x < b.x, a.y <= y < b.y in pinsel
        Rahmen,   // outline on the columns a.x, b.x and the rows a.y, b.y in stift
        Linie,    // from a to b in stift
        Vieleck,  // polygon punkte, outlined in stift and filled in pinsel
        Kreis,    // ellipse in the square a..b, outlined in stift, not filled
        Text,     // text with its top-left corner at a, black, transparent
    };
    Art art = Art::Linie;
    Punkt a, b;
    std::vector<Punkt> punkte;
    TColor stift = 0;
    int stiftBreite = 1;
    TColor pinsel = 0;
    QString text;
    // What the command shows, for tests and debugging: "zelle", "wert", "w",
    // "gitter", "gebaeude", "quelle", "pfeil", "legende", "referenzpfeil",
    // "nordpfeil", "titel".
    const char* rolle = "";
};

// Measures text in the painter's font: width and height in pixels.
struct TextMass {
    std::function<int(const QString&)> breite;
    std::function<int(const QString&)> hoehe;
};

// The index range and scale of one drawing.
struct Bereich {
    int imin = 0, imax = 0, jmin = 0, jmax = 0;
    double Z = 1;  // pixels per normalised unit
    double F = 1;  // factor of the arrow lengths
    int H = 300;   // height on which the text column is laid out
    // Widest the text column may be, in pixels from its left edge; a longer
    // line is shortened so that it ends 10 pixels before (0: no bound, as on
    // the screen, where the drawing scrolls and shows every line whole).
    int Spalte = 0;
};

// Pixel column of x grid line i and pixel row of y grid line j.
int SpalteX(const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int i);
int ZeileY(const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int j);
// Left edge of the text column.
int TextSpalte(const TGraphDaten& d, const TAnzeige& a, const Bereich& b);

// The commands that draw the range (also sets a.GebietX and a.GebietY);
// none at a zoom of zero or below.
std::vector<Zeichenbefehl> Zeichne(const TGraphDaten& d, TAnzeige& a, const Bereich& b, const TextMass& mass);

// The parts, appended to a list.
void ZeichnePfeil(std::vector<Zeichenbefehl>& out, const TPfeilStil& stil, double u, double v, double x, double y,
                  double faktor, const char* rolle = "pfeil");
void ZeichneFarbLegende(std::vector<Zeichenbefehl>& out, int x, int y, int g, const QString& titel, const TLUT& skala,
                        const TextMass& mass);
void ZeichnePfeilLegende(std::vector<Zeichenbefehl>& out, const TAnzeige& a, int x, double f, int y, int g, double v,
                         const TextMass& mass);
void ZeichneNordpfeil(std::vector<Zeichenbefehl>& out, int x, int y, int g, long double winkel, const TextMass& mass);

// Width in pixels needed by the text column of a drawing of the range with
// text-column height b.H and arrow factor b.F: every line of it (title lines,
// colour legend with its title, reference arrow, north arrow) and 10 pixels
// to spare. b.Z does not matter.
int LegendenBreite(const TGraphDaten& d, const TAnzeige& a, const Bereich& b, const TextMass& mass);

// A line shortened to at most breite pixels, "..." marking the cut: a text
// loses its end; a path, written after vorspann, its leading parts (it keeps
// the last parts that fit, from a separator on where one fits, else the end
// of its last part). Unchanged when it fits. "..." and not an ellipsis
// character, so that the metafile's Latin-1 text holds it too.
QString KuerzeText(const QString& text, int breite, const TextMass& mass);
QString KuerzePfad(const QString& vorspann, const QString& pfad, int breite, const TextMass& mass);

// Text of a real as Str(value:width:decimals), trimmed.
QString StrTrim(double value, int width, int decimals);

// Rounds to the nearest integer, halves to even; saturates at +-2^30 and
// gives 0 for not a number.
int Runde(double x);

}  // namespace zephlo
