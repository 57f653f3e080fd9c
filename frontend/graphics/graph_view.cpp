/*
 * Turns one level of result data and the display settings into an ordered list of drawing commands
 * in pixel coordinates, and provides the helpers that shorten text to a width. Zeichne clamps the
 * index range and maps grid lines to pixels through SpalteX and ZeileY. It appends cells, grid,
 * buildings, sources and wind arrows in painting order, then adds the text column right of the
 * field through TitelZeilen and Legenden. LegendenBreite runs the same two column builders at x =
 * 0 on a copy of the settings to find how wide that column gets. Text is measured only through the
 * TextMass passed in.
 */
#include "graphics/graph_view.h"

#include "shell/zroutines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zephlo {

extern const QString VersionText;

namespace {

constexpr TColor kSchwarz = RGBColor(0, 0, 0);
constexpr TColor kBlau = RGBColor(0, 0, 255);
constexpr TColor kRot = RGBColor(255, 0, 0);

double XL(const TGraphDaten& d, int i) { return d.XLinie[static_cast<size_t>(i)]; }
double YL(const TGraphDaten& d, int j) { return d.YLinie[static_cast<size_t>(j)]; }

// Sorts the corners so the command is half-open from the smaller to the larger coordinate,
// whatever order they come in. Callers pass cell corners whose pixel rows are in reverse order.
Zeichenbefehl Flaeche(Punkt p, Punkt q, TColor farbe, const char* rolle) {
    Zeichenbefehl z;
    z.art = Zeichenbefehl::Art::Flaeche;
    z.a = {std::min(p.x, q.x), std::min(p.y, q.y)};
    z.b = {std::max(p.x, q.x), std::max(p.y, q.y)};
    z.pinsel = farbe;
    z.rolle = rolle;
    return z;
}

Zeichenbefehl Linie(Punkt p, Punkt q, TColor farbe, int breite, const char* rolle) {
    Zeichenbefehl z;
    z.art = Zeichenbefehl::Art::Linie;
    z.a = p;
    z.b = q;
    z.stift = farbe;
    z.stiftBreite = breite;
    z.rolle = rolle;
    return z;
}

Zeichenbefehl Text(int x, int y, const QString& text, const char* rolle) {
    Zeichenbefehl z;
    z.art = Zeichenbefehl::Art::Text;
    z.a = {x, y};
    z.text = text;
    z.rolle = rolle;
    return z;
}

Punkt RundePunkt(double x, double y) { return {Runde(x), Runde(y)}; }

}  // namespace

int Runde(double x) {
    // Saturates far outside any drawing, with room left for the margins
    // added to the result; not a number gives 0.
    constexpr double kGrenze = 1 << 30;
    if (!(x == x)) return 0;
    // nearbyint follows the current rounding mode, which by default rounds to nearest with halves
    // to even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(std::clamp(x, -kGrenze, kGrenze)));
}

QString StrTrim(double value, int width, int decimals) {
    return QString::fromLatin1(TrimBlanks(RealToText(width, decimals, value)));
}

namespace {
const QString kKuerzung = QStringLiteral("...");

// The first n in [von, bis) for which passt(n) holds, where passt is false
// below some n and true from it on (a text's width grows with each character
// it keeps); bis where it holds nowhere. A binary search: a long path takes a
// few measurements, not one per character.
template <typename Passt>
qsizetype ErstesPassendes(qsizetype von, qsizetype bis, Passt passt) {
    // von only moves past values that fail and bis only moves down to values that pass, so they
    // meet at the first passing n. An empty range returns von.
    while (von < bis) {
        const qsizetype mitte = von + (bis - von) / 2;
        if (passt(mitte))
            bis = mitte;
        else
            von = mitte + 1;
    }
    return von;
}
}  // namespace

QString KuerzeText(const QString& text, int breite, const TextMass& mass) {
    if (mass.breite(text) <= breite) return text;
    // The fewest characters cut from the end.
    const qsizetype n = text.size();
    // w counts the characters removed from the end. w = 0 is not searched because the whole text
    // already failed just above.
    const qsizetype weg =
        ErstesPassendes(1, n, [&](qsizetype w) { return mass.breite(text.left(n - w) + kKuerzung) <= breite; });
    // weg equals n when even one kept character plus "..." is too wide, and then only "..." is
    // returned.
    return weg < n ? text.left(n - weg) + kKuerzung : kKuerzung;
}

QString KuerzePfad(const QString& vorspann, const QString& pfad, int breite, const TextMass& mass) {
    if (mass.breite(vorspann + pfad) <= breite) return vorspann + pfad;
    // The longest end of the path that fits after "...".
    const qsizetype ab = ErstesPassendes(
        1, pfad.size(), [&](qsizetype k) { return mass.breite(vorspann + kKuerzung + pfad.mid(k)) <= breite; });
    // k is the first character kept. If ab reaches pfad.size(), not even the last character fits
    // after vorspann and "...", and the prefix itself is then cut like plain text.
    if (ab == pfad.size()) return KuerzeText(vorspann + kKuerzung, breite, mass);
    // Whole parts where a separator is left: ".../AUS/konz.zwk".
    const qsizetype teil = pfad.indexOf(QLatin1Char('/'), ab);
    // Example: with pfad "C:/AUS/konz.zwk" and ab = 4, inside "AUS", the next '/' is at 6, so the
    // line ends ".../konz.zwk". With no '/' at or after ab, the cut stays inside the part at ab.
    return vorspann + kKuerzung + pfad.mid(teil >= 0 ? teil : ab);
}

int SpalteX(const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int i) {
    // Line imin lands on RandX, and each normalised unit to the right adds Z pixels. With XL(i) -
    // XL(imin) = 20 and Z = 2, the column is RandX + 40.
    return Runde((XL(d, i) - XL(d, b.imin)) * b.Z) + a.RandX;
}

int ZeileY(const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int j) {
    // Rows are flipped: line jmax lands on RandY, and a line moves down Z pixels for each unit its
    // YL lies below YL(jmax), because pixel rows grow downward.
    return Runde((YL(d, b.jmax) - YL(d, j)) * b.Z) + a.RandY;
}

int TextSpalte(const TGraphDaten& d, const TAnzeige& a, const Bereich& b) {
    // The pixel column of line imax, the field's right edge, plus a 10-pixel gap.
    return Runde((XL(d, b.imax) - XL(d, b.imin)) * b.Z) + a.RandX + 10;
}

void ZeichnePfeil(std::vector<Zeichenbefehl>& out, const TPfeilStil& stil, double u, double v, double x, double y,
                  double faktor, const char* rolle) {
    // By default A = 45/90 = 0.5. The head's half-width is A times the head's length along the
    // shaft.
    const double A = stil.Oeffnungswinkel * (1.0 / 90);
    // u points right and v up, so v is subtracted on the downward pixel axis. The shaft, faktor
    // times the length of (u, v), is centred on (x, y).
    const double tx = x - 0.5 * u * faktor, ty = y + 0.5 * v * faktor;
    const double px = x + 0.5 * u * faktor, py = y - 0.5 * v * faktor;
    // The head takes the last fifth of the shaft: b is its base point, and d the vector from the
    // base to the tip.
    const double bx = tx + 0.8 * (px - tx), by = ty + 0.8 * (py - ty);
    const double dx = px - bx, dy = py - by;
    out.push_back(Linie(RundePunkt(tx, ty), RundePunkt(px, py), stil.Farbe, stil.Linienstaerke, rolle));
    Zeichenbefehl kopf;
    kopf.art = Zeichenbefehl::Art::Vieleck;
    // Example: u = 10, v = 0, faktor = 3 and A = 0.5 give tail x-15, tip x+15, base x+9 and d =
    // (6, 0), so the head is (x+15, y), (x+9, y-3), (x+9, y+3).
    kopf.punkte = {RundePunkt(px, py), RundePunkt(bx + A * dy, by - A * dx), RundePunkt(bx - A * dy, by + A * dx)};
    kopf.stift = stil.Farbe;
    kopf.stiftBreite = stil.Linienstaerke;
    kopf.pinsel = stil.Farbe;
    kopf.rolle = rolle;
    out.push_back(kopf);
}

void ZeichneFarbLegende(std::vector<Zeichenbefehl>& out, int x, int y, int g, const QString& titel, const TLUT& skala,
                        const TextMass&) {
    out.push_back(Text(x, y, titel, "legende"));
    y += Runde(1.5 * g);
    const int n = BegrenzeStufen(skala.AnzahlStufen);
    // Levels run from the highest down to 2, so the largest threshold is on top. Each row is a 3g
    // by g swatch with its ">=" label 10% of the swatch width to its right, and rows are 1.1g
    // apart.
    for (int k = n; k >= 2; --k) {
        out.push_back(Flaeche({x, y}, {x + 3 * g, y + g}, skala[k].Farbe, "legende"));
        out.push_back(Text(x + Runde(3 * g * 1.1), y,
                           QStringLiteral(">= ") + QString::fromLatin1(StufenWertText(skala[k].Wert, skala[k].Nachkomma)),
                           "legende"));
        y += Runde(g * 1.1);
    }
}

void ZeichnePfeilLegende(std::vector<Zeichenbefehl>& out, const TAnzeige& a, int x, double f, int y, int g, double v,
                         const TextMass& mass) {
    // The arrow is as long as a wind of v m/s is drawn in the field, at PixelProMS times f pixels
    // per m/s.
    const int laenge = Runde(a.PixelProMS * f * v);
    const QString text = StrTrim(v, 8, 1) + QStringLiteral(" m/s");
    const int tw = mass.breite(text);
    // Centres the arrow and its label on the wider of the two, so that one of them starts at x.
    // With laenge 30 and tw 50, xc is x+25 and the label spans x..x+50.
    const int xc = x + (laenge > tw ? laenge / 2 : tw / 2);
    ZeichnePfeil(out, a.Pfeil, v, 0, xc, y, a.PixelProMS * f, "referenzpfeil");
    out.push_back(Text(xc - tw / 2, y + g, text, "referenzpfeil"));
}

void ZeichneNordpfeil(std::vector<Zeichenbefehl>& out, int x, int y, int g, long double winkel, const TextMass& mass) {
    // winkel is converted from degrees. The dart points along (cos, -sin) in pixels, so 0 points
    // right and 90 straight up.
    const double c = std::cos(static_cast<double>(winkel) * 2 * M_PI / 360);
    const double s = std::sin(static_cast<double>(winkel) * 2 * M_PI / 360);
    const double r = 1.1 * g;
    Zeichenbefehl kreis;
    kreis.art = Zeichenbefehl::Art::Kreis;
    kreis.a = {x, y};
    kreis.b = {x + g, y + g};
    kreis.stift = kBlau;
    kreis.rolle = "nordpfeil";
    out.push_back(kreis);
    // The circle fills the g by g square at (x, y). The two cross lines pass through its centre
    // and overshoot it by 0.1g on each side.
    out.push_back(Linie({Runde(x - 0.1 * g), y + g / 2}, {Runde(x + 1.1 * g), y + g / 2}, kBlau, 1, "nordpfeil"));
    out.push_back(Linie({x + g / 2, Runde(y - 0.1 * g)}, {x + g / 2, Runde(y + 1.1 * g)}, kBlau, 1, "nordpfeil"));
    // The dart.
    const double xm = x + 0.5 * g, ym = y + 0.5 * g;
    const double A = 1.0 / 3;
    const double tx = xm - 0.5 * c * r, ty = ym + 0.5 * s * r;
    const double px = xm + 0.5 * c * r, py = ym - 0.5 * s * r;
    // The dart is 1.1g long through the circle's centre. The head base b sits at 10% and the notch
    // n at 30% of the shaft from the tail, so the polygon tip, side, notch, side has an indented
    // back.
    const double bx = tx + 0.1 * (px - tx), by = ty + 0.1 * (py - ty);
    const double dx = px - bx, dy = py - by;
    const double nx = tx + 0.3 * (px - tx), ny = ty + 0.3 * (py - ty);
    out.push_back(Linie(RundePunkt(tx, ty), RundePunkt(px, py), kRot, 1, "nordpfeil"));
    Zeichenbefehl spitze;
    spitze.art = Zeichenbefehl::Art::Vieleck;
    spitze.punkte = {RundePunkt(px, py), RundePunkt(bx + A * dy, by - A * dx), RundePunkt(nx, ny),
                     RundePunkt(bx - A * dy, by + A * dx)};
    spitze.stift = kRot;
    spitze.pinsel = kRot;
    spitze.rolle = "nordpfeil";
    out.push_back(spitze);
    const QString n = QStringLiteral("N");
    // "N" is centred on the circle using the measured width and height.
    out.push_back(Text(x + g / 2 - mass.breite(n) / 2, y + g / 2 - mass.hoehe(n) / 2, n, "nordpfeil"));
}

namespace {

// Room for a text that begins dx pixels right of the text column's left
// edge: up to 10 pixels before the column's bound.
int Platz(const Bereich& b, int dx) {
    // Example: Spalte = 200 and dx = 0 leave 190 pixels. Spalte = 0 gives the largest int, so no
    // line is shortened.
    return b.Spalte > 0 ? b.Spalte - 10 - dx : std::numeric_limits<int>::max();
}

// The title lines of the text column at x = tx.
void TitelZeilen(std::vector<Zeichenbefehl>& out, const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int tx,
                 const TextMass& mass) {
    // Lines sit at fractions of the layout height H, 0.04 H apart. With H = 300, each line is 12
    // pixels below the one before.
    auto zeile = [&](double f) { return a.RandY + Runde(b.H * f); };
    auto text = [&](int dx, double f, const QString& t) {
        out.push_back(Text(tx + dx, zeile(f), KuerzeText(t, Platz(b, dx), mass), "titel"));
    };
    text(0, 0, QStringLiteral("WinZEPHLO ") + VersionText);
    text(0, 0.04, QStringLiteral("Gebietsgröße: x-Richtung:") + StrTrim(a.GebietX, 7, 1) + QStringLiteral(" m"));
    // Indented by the width of "Gebietsgröße: " so that "y-Richtung:" lines up under "x-Richtung:"
    // on the line above.
    text(mass.breite(QStringLiteral("Gebietsgröße: ")), 0.08,
         QStringLiteral("y-Richtung:") + StrTrim(a.GebietY, 7, 1) + QStringLiteral(" m"));
    // The level index is shown counting from 1.
    text(0, 0.12, QStringLiteral("Level: ") + QString::number(d.GezeigtesLevel() + 1));
    out.push_back(Text(tx, zeile(0.16),
                       KuerzePfad(QStringLiteral("Datei: "), TrimBlanks(QString::fromStdString(d.Dateiname)),
                                  Platz(b, 0), mass),
                       "titel"));
}

// The colour legend, the reference arrow and the north arrow of the text
// column at x = tx.
void Legenden(std::vector<Zeichenbefehl>& out, const TGraphDaten& d, const TAnzeige& a, const Bereich& b, int tx,
              const TextMass& mass) {
    auto zeile = [&](double f) { return a.RandY + Runde(b.H * f); };
    // g = 0.04 H is the legend's line height. The colour legend begins at 0.328 H, below the
    // arrows at 0.24 H.
    const int g = Runde(b.H * 0.04);
    auto titel = [&](const QString& t) { return KuerzeText(t, Platz(b, 0), mass); };
    if (d.Dateiart == 3)
        ZeichneFarbLegende(out, tx, zeile(0.328), g, titel(QString::fromLatin1(d.Titel)), d.AktLUT, mass);
    else if (a.WZeigen && d.WKomponenteDa)
        ZeichneFarbLegende(out, tx, zeile(0.328), g, titel(QStringLiteral("w-Komponente, Einheit: [m/s]")), d.AktLUT,
                           mass);

    // The reference arrow starts 0.12 H right of the column edge, beside the north arrow, which is
    // 0.08 H wide and sits at the edge.
    if (a.PfeileZeigen)
        ZeichnePfeilLegende(out, a, tx + Runde(b.H * 0.12), b.F, zeile(0.24), g, a.Skalierungswert, mass);

    ZeichneNordpfeil(out, tx, zeile(0.24), Runde(b.H * 0.08), d.DrehWinkel, mass);
}

}  // namespace

std::vector<Zeichenbefehl> Zeichne(const TGraphDaten& d, TAnzeige& a, const Bereich& bereich, const TextMass& mass) {
    // Works on a clamped copy, so the grid-line lookups below get indices in 0..nx and 0..ny. A
    // cell passes only when its index is below imax or jmax, so i+1 and j+1 stay in range too.
    Bereich b = bereich;
    b.imin = std::clamp(b.imin, 0, d.nx);
    b.imax = std::clamp(b.imax, 0, d.nx);
    b.jmin = std::clamp(b.jmin, 0, d.ny);
    b.jmax = std::clamp(b.jmax, 0, d.ny);
    std::vector<Zeichenbefehl> out;
    // !(Z > 0) also catches a Z that is not a number.
    if (!(b.Z > 0)) return out;
    const int L = d.GezeigtesLevel();
    auto X = [&](int i) { return SpalteX(d, a, b, i); };
    auto Y = [&](int j) { return ZeileY(d, a, b, j); };
    // Cell i lies between lines i and i+1, while source i lies between lines i-1 and i, hence the
    // shifted tests.
    auto zelleImBereich = [&](int i, int j) { return b.imin <= i && i < b.imax && b.jmin <= j && j < b.jmax; };
    auto quelleImBereich = [&](int i, int j) { return b.imin < i && i <= b.imax && b.jmin < j && j <= b.jmax; };

    // Set before TitelZeilen, which prints GebietX and GebietY in the title lines.
    a.GebietX = (XL(d, b.imax) - XL(d, b.imin)) / d.Massstab;
    a.GebietY = (YL(d, b.jmax) - YL(d, b.jmin)) / d.Massstab;

    const int tx = TextSpalte(d, a, b);
    TitelZeilen(out, d, a, b, tx, mass);

    // Commands are painted in list order, so later ones cover earlier ones. Filled sources go
    // first, under everything, while outlined sources come after the buildings.
    if (a.QuellenFuellen)
        for (const TQuellZelle& q : d.QuellZellen)
            if (quelleImBereich(q.i, q.j)) out.push_back(Flaeche({X(q.i - 1), Y(q.j)}, {X(q.i), Y(q.j - 1)}, a.QuellFarbe, "quelle"));

    if (a.WZeigen && d.WKomponenteDa)
        for (const TWindZelle& w : d.WindZellen)
            if (zelleImBereich(w.i, w.j)) {
                int klasse = 0;
                const TColor farbe = LUTFarbe(w.w, d.AktLUT, klasse);
                out.push_back(Flaeche({X(w.i), Y(w.j + 1)}, {X(w.i + 1), Y(w.j)}, farbe, "w"));
            }

    for (const TWertZelle& z : d.WertZellen) {
        int klasse = 0;
        const TColor farbe = LUTFarbe(z.Wert, d.AktLUT, klasse);
        // Cells of class below 2 are left blank. The class is computed for every cell, in the
        // range or not.
        if (klasse >= 2 && zelleImBereich(z.i, z.j))
            out.push_back(Flaeche({X(z.i), Y(z.j + 1)}, {X(z.i + 1), Y(z.j)}, farbe, "wert"));
    }

    if (a.GitterZeichnen) {
        for (int i = b.imin; i <= b.imax; ++i) out.push_back(Linie({X(i), Y(b.jmin)}, {X(i), Y(b.jmax)}, kSchwarz, 1, "gitter"));
        for (int j = b.jmin; j <= b.jmax; ++j) out.push_back(Linie({X(b.imin), Y(j)}, {X(b.imax), Y(j)}, kSchwarz, 1, "gitter"));
    }

    // Only buildings taller than the shown level are drawn, and they cover the grid lines drawn
    // before them.
    for (const TGebaeudeZelle& g : d.GebaeudeZellen)
        if (g.Hoehenstufe > L && zelleImBereich(g.i, g.j))
            out.push_back(Flaeche({X(g.i), Y(g.j + 1)}, {X(g.i + 1), Y(g.j)}, a.GebaeudeFarbe, "gebaeude"));

    if (!a.QuellenFuellen)
        for (const TQuellZelle& q : d.QuellZellen)
            if (quelleImBereich(q.i, q.j)) {
                Zeichenbefehl r;
                r.art = Zeichenbefehl::Art::Rahmen;
                r.a = {X(q.i - 1), Y(q.j)};
                r.b = {X(q.i), Y(q.j - 1)};
                r.stift = a.QuellFarbe;
                r.rolle = "quelle";
                out.push_back(r);
            }

    if (a.PfeileZeigen)
        for (const TWindZelle& w : d.WindZellen) {
            if (!zelleImBereich(w.i, w.j)) continue;
            // Only every PfeilDichteX-th column and PfeilDichteY-th row gets an arrow. A density
            // of 0 or below draws no arrows and avoids a modulo by zero.
            if (a.PfeilDichteX <= 0 || a.PfeilDichteY <= 0 || w.i % a.PfeilDichteX != 0 || w.j % a.PfeilDichteY != 0)
                continue;
            // Arrow centres sit mid-cell and are rounded the same way as SpalteX and ZeileY.
            const double x = Runde(((XL(d, w.i) + XL(d, w.i + 1)) * 0.5 - XL(d, b.imin)) * b.Z) + a.RandX;
            const double y = Runde((YL(d, b.jmax) - (YL(d, w.j) + YL(d, w.j + 1)) * 0.5) * b.Z) + a.RandY;
            // The factor is PixelProMS times F: with PixelProMS 3 and F 1, a 2 m/s wind draws a
            // 6-pixel shaft.
            ZeichnePfeil(out, a.Pfeil, w.u, w.v, x, y, a.PixelProMS * b.F);
        }

    Legenden(out, d, a, b, tx, mass);
    return out;
}

int LegendenBreite(const TGraphDaten& d, const TAnzeige& a, const Bereich& bereich, const TextMass& mass) {
    // A copy, so that GebietX and GebietY, which the title lines print, can be set without
    // changing the caller's settings.
    TAnzeige anzeige = a;
    Bereich b = bereich;
    b.imin = std::clamp(b.imin, 0, d.nx);
    b.imax = std::clamp(b.imax, 0, d.nx);
    b.jmin = std::clamp(b.jmin, 0, d.ny);
    b.jmax = std::clamp(b.jmax, 0, d.ny);
    anzeige.GebietX = (XL(d, b.imax) - XL(d, b.imin)) / d.Massstab;
    anzeige.GebietY = (YL(d, b.jmax) - YL(d, b.jmin)) / d.Massstab;
    std::vector<Zeichenbefehl> spalte;
    TitelZeilen(spalte, d, anzeige, b, 0, mass);
    Legenden(spalte, d, anzeige, b, 0, mass);
    // The column is laid out at x = 0, so its rightmost pixel is its width. Text counts by its
    // measured width, polygons by their points, and other commands by both corners, each widened
    // by the pen.
    int rechts = 0;
    for (const Zeichenbefehl& z : spalte) {
        switch (z.art) {
            case Zeichenbefehl::Art::Text:
                rechts = std::max(rechts, z.a.x + mass.breite(z.text));
                break;
            case Zeichenbefehl::Art::Vieleck:
                for (const Punkt& p : z.punkte) rechts = std::max(rechts, p.x + z.stiftBreite);
                break;
            default:
                rechts = std::max({rechts, z.a.x + z.stiftBreite, z.b.x + z.stiftBreite});
                break;
        }
    }
    return rechts + 10;
}

}  // namespace zephlo
