#pragma once
// The data that a graphics window shows and the readers of the files it
// opens: configuration and geometry files, wind and concentration level files
// of the converter tools, and the statistics of a statistics file. No widgets.
#include "graphics/lut.h"

#include <array>
#include <string>
#include <vector>

namespace zephlo {

constexpr int kMaxGitterLinien = 30;                  // lines per axis held
constexpr int kMaxGitterZellen = kMaxGitterLinien - 1;  // cells per axis

struct TGebaeudeZelle {
    int i = 0, j = 0;     // 0-based cell
    int Hoehenstufe = 0;  // building level, > 0
};
struct TQuellZelle {
    std::string Typ;    // first three characters of the source line
    int i = 0, j = 0, k = 0;  // cell numbers from 1
    double q = 0;
};
struct TWindZelle {
    int i = 0, j = 0;
    double u = 0, v = 0, w = 0;
};
struct TWertZelle {
    int i = 0, j = 0;
    double Wert = 0;
};

// What a graphics window has read.
struct TGraphDaten {
    std::string Titel;
    std::vector<TGebaeudeZelle> GebaeudeZellen;
    std::vector<TQuellZelle> QuellZellen;
    std::vector<TWindZelle> WindZellen;
    std::vector<TWertZelle> WertZellen;
    int AktLevel = 0;
    int nx = 0, ny = 0, nz = 0;
    std::array<double, kMaxGitterLinien> XLinie{}, YLinie{}, ZLinie{};
    long double DrehWinkel = 0;
    int KennwertLevel = 0;
    double XUrsprung = 0, YUrsprung = 0;
    double Massstab = 1.0;
    bool WindDa = false;
    bool WKomponenteDa = false;
    std::string Substanz;
    int Dateiart = 1;  // 1 configuration, 2 wind result, 3 concentration result or statistics
    std::string Erweiterung;  // of the chosen file, with its dot
    std::string Dateiname;    // the chosen file's full name
    TLUT AktLUT = DefaultLUT();
    std::array<TLUT, 4> KennwertLUT{};
    std::array<std::string, 4> KennwertTitel{};
    double WertMax = 0;
    double WMin = 0, WMax = 0;

    bool IstStatistik() const;  // Erweiterung is ".SKW" (any case)
    // The level drawn: KennwertLevel for a statistics file, AktLevel otherwise.
    int GezeigtesLevel() const { return IstStatistik() ? KennwertLevel : AktLevel; }
};

// Outcome of reading a configuration, geometry or statistics head.
struct KonfigurationGelesen {
    bool kopf = false;    // line 1 gave nx, ny, nz
    bool gitter = false;  // all grid lines were read
    std::string fehler;   // why the file cannot be shown (empty: it can)
};

// Reads a configuration, a geometry file or the head of a statistics file
// into nx, ny, nz, DrehWinkel, the grid lines, the building cells, Substanz and
// the sources. The first unreadable value ends the reading silently and keeps
// what was read. A grid of more than 29 cells per axis (whose counts are not
// kept), a non-finite angle, or a file without x and y grid lines that are
// finite, strictly ascending and of a drawable extent gets a text in fehler.
// A missing angle is 0; the angle is kept modulo 360. Throws FileError when
// the file cannot be opened.
KonfigurationGelesen LiesKonfiguration(const std::string& name, TGraphDaten& d);

// The level files are read by the front end's level-file reader
// (shell/level_datei.h), the rule the statistics read them by too: a line
// that does not hold its fields (a field missing or not a number, as when two
// values run together, or a control character such as a tab) throws
// FileError naming the file and the line, and so does a file that cannot be
// opened; the list to be filled is then empty and the extremes have their
// values for no cells.

// Reads a wind level file (i, j, u, v, w) into WindZellen; wmin/wmax become
// the smallest and largest w (99 and -99 without cells).
void LiesWindfeld(const std::string& name, TGraphDaten& d, double& wmin, double& wmax);

// Reads a concentration level file (a header line, then i, j, value) into
// WertZellen (values above 0 only) and Substanz; returns the largest value
// (-99 without cells).
void LiesKonzentration(const std::string& name, TGraphDaten& d, double& maximum);

// Reads statistic `spalte` (0..3) of a statistics file into WertZellen and
// KennwertLevel; returns the largest value (-99 without cells).
void LiesKennwerte(const std::string& name, int spalte, TGraphDaten& d, double& maximum);

// Name of the tools' level file n of a base name.
std::string LevelDateiName(const std::string& basis, int n);

// Normalises the plan coordinates: grid line 0 at 0, the grid 300 units high.
void NormiereKoordinaten(TGraphDaten& d);

}  // namespace zephlo
