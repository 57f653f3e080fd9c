#pragma once
// The statistical evaluation of a dispersion series: reads the run log, the
// wind statistics and, through cslice32, the geometry and one concentration
// layer per direction, has vprof32 compute the reference speed, and forms the
// annual mean and the percentile of every selected cell (TStatKennwerte::
// BerechneKennwerte). Then the point list, the statistics file and the single
// values are written together (SchreibeAusgaben). No windows: the dialog supplies a TStatUmgebung
// for boxes, the session log, program starts, progress and the cancel flag.
#include "graphics/result_files.h"
#include "statistics/stat_dateien.h"
#include "statistics/stat_rechnen.h"

#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zephlo::statistik {

class TStatUmgebung : public TStatMelder {
public:
    virtual QString ProgrammOrdner() const = 0;            // PrgDir
    virtual void starteProgramm(const QString& name) = 0;   // scexe in PrgDir, waits
    virtual void fortschritt(const QString& text) = 0;      // progress text (Label3)
    virtual void blinken() = 0;                             // show Label3, start Timer1
    virtual void nachrichten() = 0;                         // serve the window messages
    virtual bool abgebrochen() const = 0;                   // the cancel flag
    virtual void setzeAbgebrochen() = 0;
    virtual void sperre() = 0;                              // lock the run commands
    virtual void gibFrei() = 0;                             // unlock them; sets the cancel flag
    virtual QString uhrzeit() const = 0;                    // time of day as hhnnss
};

// What the dialog hands the computation.
struct TStatEingaben {
    QString LOGEdit, WndEdit, OutEdit, DirEdit, IndexEdit;  // texts as entered
    int SEk = 1;                // evaluated layer, 1-based
    int Perzentil = 98;         // percent
    bool CBxalle = true, CByalle = true;
    int SExmin = 1, SExmax = 999, SEymin = 1, SEymax = 999;
    bool CBausDatei = false;
    bool CBEinzelWert = false;
    bool Verkehr = false;       // traffic-induced turbulence
};

struct TStatPunkt {
    long double JMW = 0;
    long double PerzentilWert = kFehlwert;
    int32_t ZellIndex = 0;
};

class TStatKennwerte {
public:
    TStatKennwerte();

    // ---- Inputs (set by the dialog) ----
    TStatEingaben E;
    long double I1V = 10, I2V = 40;          // background, µg/m³
    TVerkehrsParameter V{1, 0, 0, 1};        // a, du, us, K of this computation
    TZeitfunktion Zeit;
    std::array<long double, kStufen> x = kStandardGeschwindigkeiten;
    bool RechenwerteAusDatei = false;        // x was read from the speed file
    bool RechneInGebaeuden = false;

    // ---- State of the last computation ----
    TLaufLog Log;
    TWindstatistik Wind;
    TGraphDaten Gitter;                      // geometry head: grid, rotation, buildings
    long double SinA = 0, CosA = 1;          // of (rotation - 90) degrees
    std::string Substanz;
    std::array<std::vector<TKonzZelle>, kMaxSektoren> SektorListe;
    std::vector<TIndex> Indexliste;
    std::vector<TStatPunkt> Punktliste;
    bool MitEinzelwerten = false;            // the single values (".EZW") are written
    std::string Einzelwerte;                 // their text
    long double Uref = 0;
    long double N = 0;

    // Paths derived from the entered texts: relative names lie in PrgDir
    // (run log, wind statistics, index file, result folder) or in PrgDir/AUS
    // (the statistics file and its companions).
    QString StatistikPfad(const QString& prgDir, const QString& name) const;
    static QString ImProgrammordner(const QString& prgDir, const QString& name);
    // The geometry head that cslice32 wrote for the last computation: a file
    // of its own in PrgDir ("~K" base name, ".~in"), read and removed by
    // SchreibeAusgaben, removed at once when the computation fails. Empty when
    // there is none.
    QString KopfDatei;

    // Runs the whole evaluation for the statistics file `name`. On an error
    // it reports, releases the run commands (which sets the cancel flag) and
    // returns; after success the cancel flag is as it was.
    void BerechneKennwerte(const QString& name, TStatUmgebung& u);

    // The point list (".PKT") of the computed points.
    std::string PunktlisteText() const;
    // The appended part of the statistics file: "ENDE" line, values, trailer.
    std::string StatistikAnhang(const QString& jetzt, const QString& version) const;
    // The point's block of single values (".EZW").
    std::string EinzelwertBlock(const TStatPunkt& p, int n) const;

    // Writes the outputs of the last computation as one set: the point list,
    // the statistics file (geometry head + appended part) and, when they were
    // asked for, the single values. Throws FileError naming the file that
    // could not be written; then none of them is replaced or left behind. The
    // geometry head is removed either way.
    void SchreibeAusgaben(const QString& prgDir, const QString& name, const QString& jetzt, const QString& version);

    // Map coordinates and cell centre of a cell of the extended grid.
    struct TKoordinaten {
        long double RW = 0, HW = 0, xc = 0, yc = 0;
    };
    TKoordinaten KoordinatenPKT(int i, int j) const;  // x0 + xc cos + yc sin
    TKoordinaten KoordinatenSKW(int i, int j) const;  // xc cos + yc sin + x0
    bool IstNOX() const;

private:
    std::vector<TKonzPaar> paare_;
    bool Fehler(TStatUmgebung& u, const QString& box, const QString& logZeile);
    QString NeueBasis(TStatUmgebung& u, int schicht) const;
};

}  // namespace zephlo::statistik
