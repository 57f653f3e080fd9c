#pragma once
// The files of the statistical evaluation: wind statistics, traffic-turbulence
// parameters, computation speeds, index files, concentration layers of the
// converter, the profile exchange with vprof32, the run log of a dispersion
// series, time-function files, and the texts of the point list, the single
// values and the appended part of the statistics file. QtCore only; every
// message goes through TStatMelder, so nothing here needs a window.
#include "statistics/stat_rechnen.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zephlo::statistik {

// Where the readers and the engine report: message boxes and the session log.
class TStatMelder {
public:
    virtual ~TStatMelder() = default;
    virtual void fehler(const QString& text) = 0;       // error box
    virtual void warnung(const QString& text) = 0;      // warning box
    virtual void information(const QString& text) = 0;  // information box
    virtual void log(const QString& line) = 0;          // session log line
};

// The lines of a text file (Latin-1 bytes), without line ends (LF or CR LF).
// Throws FileError when it cannot be read.
std::vector<std::string> LiesZeilen(const std::string& path);

// ---- Wind statistics ----
using THfkt = std::array<std::array<std::array<long double, kStufen>, kKlassen>, kMaxSektoren>;
struct TWindstatistik {
    long double zs = 0;        // anemometer height of the statistics, m
    bool Freiland = false;     // "FREILAND" in line 1
    int w = 0;                 // sector width 10, 20 or 30; 0: no sector layout found
    int ErsterWinkel = 0, LetzterWinkel = 0;  // checked directions
    long double S = 1;         // speed scaling factor
    THfkt F{};                 // F(L, O, P) as fractions: [L-1][O-1][P-1]
    int Sektoren() const { return w > 0 ? 360 / w : 0; }
};
// Reads a wind statistics; false when it is missing or faulty (reported).
// A line 2 whose word count is not 36, 18 or 12 reads no frequencies and
// reports nothing: w stays 0.
bool LeseWindstatistik(const QString& name, TWindstatistik& ws, TStatMelder& m);

// ---- Traffic-turbulence parameters ("vdi_frei.par") ----
struct TVerkehrsParameter {
    long double a = 0.35L;   // exponent
    long double du = 1.0L;   // additive speed, m/s
    long double us = 3.8L;   // threshold speed, m/s
    long double K = 1.0L;    // constant
};
// Reads the parameter file into p; false when it is missing or faulty
// (p then holds whatever was read: the caller falls back to the defaults).
bool LeseParameterdatei(const QString& name, TVerkehrsParameter& p, TStatMelder& m);

// ---- Computation speeds ("u_rechen.dat") ----
enum class RechenwerteStatus { Gelesen, Fehlerhaft, Fehlt };
// Nine speeds, the first number of each line; a speed that is not a positive
// number makes the file faulty.
RechenwerteStatus LeseRechenwerte(const QString& name, std::array<long double, kStufen>& x);

// ---- Index file ----
struct TIndex {
    int32_t I = 0, J = 0;
};
// The cells of an index file (lines whose words 1 and 2 are integers); an
// empty list when the file does not exist.
std::vector<TIndex> LeseIndexdatei(const QString& name);

// ---- Concentration layer of the converter ----
struct TKonzZelle {
    int32_t I = 0, J = 0;
    float Konz = 0;  // µg/m³
};
// Substance (first field of line 1) and every cell record, read by the
// front end's level-file reader (shell/level_datei.h). A line that does not
// hold its fields throws LevelZeilenFehler; the cells before it have been
// appended.
void LeseKonzSchicht(const QString& name, std::string& substanz, std::vector<TKonzZelle>& zellen);

// ---- Run log of the dispersion series ----
struct TLaufLog {
    long double za = 0, Ua = 0;       // anemometer height, speed
    long double Stabilitaet = 0;      // K/100 m
    long double z0ein = 10;           // cm
    long double Href = 100;           // reference height, m
    long double x0 = 0, y0 = 0;       // map origin
};
// Fehlt: no such log. Unlesbar: it exists (as a file or a folder) but
// cannot be read. KeineAnemometerhoehe, KeineGeschwindigkeit: the key is
// missing. Fehlerhaft: a key holds text that is no number. For Unlesbar and
// Fehlerhaft meldung says why (German; the log, the line, the text found).
// Other keys that are missing take their defaults.
enum class LaufLogStatus { Ok, Fehlt, Unlesbar, KeineAnemometerhoehe, KeineGeschwindigkeit, Fehlerhaft };
LaufLogStatus LeseLaufLog(const QString& name, TLaufLog& log, QString& meldung);
// Prefix of direction d under "Ausgabedatei" (first 8 characters); false
// when the key is missing ("abcde"). An empty value is a prefix like any other.
bool SektorPrefix(const QString& logName, int d, std::string& prefix);

// ---- Tool control files ----
// "~CSLICEO.~IN": result path, geometry path, level folder, base name,
// selector, one item per line, names as Latin-1 text. Throws FileError for a
// name the file cannot carry (see ToolZeile).
std::string CsliceSteuerung(const QString& ergebnis, const QString& geometrie, const QString& ordner,
                            const QString& basis, int selektor);
// "~vprof.~in": five lines of width 8 with 2 decimals.
std::string VprofEingabe(long double Ua, long double za, long double stabilitaet, long double z0ein,
                         long double Href);
// The first number of line 6; false when there is none.
bool LiesVprofAntwort(const std::string& path, long double& uref);

// ---- Time-function files (".egn", ".egb", ".egr") ----
std::string ZeitfunktionText(const TZeitfunktion& z, const QString& jetzt);
// Reads slices 1..4 (words 1 and 2 of lines 2..5) into z and derives slice 5;
// false when the file has fewer lines or a word is not a number (z is then
// unchanged).
bool LiesZeitfunktion(const std::string& path, TZeitfunktion& z);

}  // namespace zephlo::statistik
