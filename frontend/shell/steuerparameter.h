#pragma once
// The control parameters of one model run, their two default records, the
// writer and reader of the model's control file ("zephlo.ini" and the
// parameter files "*.ini") and the echo of a record into the session log.
// No window is needed here.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "common/control_values.h"

namespace zephlo {

struct TSteuerParameter {
    QString Modell;                // "s" flow model, "a" dispersion model
    QString KonfigurationsPrefix;  // up to 8 characters
    int32_t istart = 0;            // 1 new run, 0 follow-up run
    int32_t isteps = 0;            // maximum number of time steps
    long double z0ein = 0;         // roughness length of the inflow profile, cm
    long double zanem = 0;         // anemometer height, m
    long double uv0 = 0;           // wind speed at the anemometer, m/s
    long double winku = 0;         // wind direction, degrees from north
    long double dtdz = 0;          // stratification, K/100 m
    QString eeps;                  // "e" E-epsilon closure, "k" mixing-length closure
    QString abbr;                  // "s" stationarity, or the time limit in seconds
    int32_t nik = 0;               // advection correction steps 0 to 2
    QString AusgabePrefix;
    QString WindfeldPrefix;
    QString KonzentrationsPrefix;

    bool operator==(const TSteuerParameter&) const = default;

    // Flow model (the lower-case Modell is "s").
    bool Stroemung() const { return Modell.toLower() == QLatin1String("s"); }
    // A new flow run: the start parameters are part of the run.
    bool NeuerStroemungslauf() const { return Stroemung() && istart == 1; }
    // The run reads a binary wind field (every run except a new flow run).
    bool MitWindfeld() const { return !(istart != 0 && Stroemung()); }
    // The run reads a binary concentration field (follow-up dispersion run).
    bool MitKonzentration() const { return istart == 0 && !Stroemung(); }
};

// Text fields are cut to their length when stored.
constexpr int kPrefixLaenge = kMaxPrefixLength;
constexpr int kAbbrLaenge = 5;
inline QString Feld(const QString& text, int length) { return text.left(length); }
// A value read from a file: cut to its field, then trimmed, so that a blank
// at the cut does not stay in the field (the stop criterion "s    and more",
// which the model reads as "s", gives "s").
QString FeldGetrimmt(const QString& text, int length);

// The range of a value of the control parameters, bounds included: what the
// dialog's field takes (its spin edit's range or its range check). Each lies
// within what the model takes (common/control_values.h; checked where the
// ranges are defined), and the reader of parameter files and run logs holds
// every value to it, so that a value read is one that the dialog's OK and the
// model accept. dezimalen: of the bounds as the messages show them.
struct Wertebereich {
    long double von, bis;
    int dezimalen;
    bool enthaelt(long double v) const { return v >= von && v <= bis; }
    // "von 0.10 bis 20.00": the bounds as the dialog's range message shows them.
    QString Text() const;
    QString Grenze(long double v) const;
};
inline constexpr Wertebereich kBereichZeitlimit{60, 10800, 0};   // abbr in s, SpinEdit1
inline constexpr Wertebereich kBereichIsteps{1, 9999, 0};        // SpinEdit2
inline constexpr Wertebereich kBereichZ0ein{1, kMaxInflowRoughnessCm, 0};  // cm, Edit1
inline constexpr Wertebereich kBereichZanem{2, 200, 2};          // m, Edit2
inline constexpr Wertebereich kBereichUv0{0.1L, 20, 2};          // m/s, Edit3
inline constexpr Wertebereich kBereichWinku{0, 360, 2};          // degrees, Edit4
inline constexpr Wertebereich kBereichDtdz{-10, 10, 2};          // K/100 m, Edit5
inline constexpr Wertebereich kBereichNik{0, kMaxCorrectionSteps, 0};  // RGAdvektionsschema

TSteuerParameter DefaultStroemungsWerte();
TSteuerParameter DefaultAusbreitungsWerte();

// The records of the session (filled when the main window is created).
extern TSteuerParameter AktuelleParameter;
extern TSteuerParameter DefaultStroemung;
extern TSteuerParameter DefaultAusbreitung;
extern TSteuerParameter LaufParameter;

// The lines of the control file for a record (without line ends), in the
// layout of the model: labels of 69 characters, values from column 70. now
// is the "Erzeugt am: " text.
QStringList SteuerparameterZeilen(const TSteuerParameter& p, const QString& now);

// Writes the record as a control file (Latin-1, replaced atomically); throws
// FileError when it cannot be written or a prefix holds a character Latin-1
// cannot carry (the file is then left as it was).
void SchreibeSteuerparameterdatei(const TSteuerParameter& p, const QString& fileName);

// The anemometer stands above the inflow roughness length, both as the
// control file carries them (z0ein in whole cm, zanem with one decimal) and
// as the model reads them: the model's and vprof32's own rule. True for a
// record that is no new flow run (it carries no start parameters).
bool AnemometerUeberRauhigkeit(const TSteuerParameter& p);

// Reads a control file into the record: the first two lines are skipped, each
// further line gives the 10 characters from column 70 (a word that runs on
// past column 79 whole: a number is not read cut short), taken in the writer's
// order and only where the record read so far says the line exists. Fields
// whose lines the record does not have keep their values. Every value is held
// to what the dialog's field and the model take, and refused otherwise: a run
// type other than s or a, a number that does not read or lies outside its
// range (the table above; istart 0 or 1), an anemometer that does not stand
// above the roughness length, a stop criterion that the model would not read
// ("s" or a whole number of seconds in columns 70 to 74 and nothing after
// them) or that lies outside its range, an empty prefix, one longer than its
// 8 characters and one with a control character or, for the prefixes of
// result files, a path separator;
// a file that ends before a value the record needs is refused too. The
// refusal is a FileError naming the file (name), the line and the text found
// there, and the record is left as it was. Throws FileError as well when the
// file cannot be read.
void LeseSteuerparameter(const QStringList& lines, TSteuerParameter& p, const QString& name);
void LeseSteuerparameterdatei(const QString& fileName, TSteuerParameter& p);

// The lines of the session-log echo of a record (each preceded by two
// blanks; start parameters for every flow record).
QStringList SteuerparameterProtokoll(const TSteuerParameter& p, const QString& now);
// Appends the echo to the session log.
void ProtokolliereSteuerparameter(const TSteuerParameter& p);

}  // namespace zephlo
