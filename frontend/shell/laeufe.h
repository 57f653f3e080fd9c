#pragma once
// Names and files of the model runs that need no window: the per-direction
// prefixes of a series, the copy of the inflow sections between run logs and
// the numbers read from a run log.
#include "common/ini_file.h"
#include "shell/steuerparameter.h"

#include <QString>

namespace zephlo {

// The prefix of direction d in a series: the first five characters of the
// base padded with "_", then the degrees, cut to 8 characters
// ("stroem", 270 -> "stroe270"; "ab", 10 -> "ab___10").
QString RichtungsPrefix(const QString& base, int d);

// ".ZWU" for a flow run, ".ZWK" for a dispersion run.
QString ErgebnisEndung(const TSteuerParameter& p);

// Copies "Anemometerhoehe", "Geschwindigkeit", "Stabilitaet", "z0ein" of
// "Anstroemung" and "x0", "y0" of "Konfiguration" from one run log into
// another; a key missing in the source arrives as "§ § § § ". Throws
// FileError when the source cannot be read (nothing is written then) or the
// target cannot be written.
void KopiereAnstroemung(const QString& vonLog, const QString& nachLog);

// A number under a key of a run log: the series and the statistics read the
// inflow, the reference height and the map origin this way.
enum class LogWert {
    Fehlt,      // no such key, or the mark of a key the copy did not find
    Zahl,       // value holds the number
    KeineZahl,  // the key holds text that is no number: meldung says so
};
// A number is held to the range of its key (LogBereich): one outside it is
// KeineZahl as well. meldung (German) names the log (name), the line and the
// text found.
// The range of a number of a run log: the inflow keys of "Anstroemung" take
// the ranges of the parameters they were written from, "Referenzhoehe" the
// heights of the inflow profile, "x0" and "y0" of "Konfiguration" the map
// coordinates (common/limits.h). Null for another key.
const Wertebereich* LogBereich(const char* section, const char* key);
LogWert LeseLogZahl(const IniFile& log, const QString& name, const char* section, const char* key,
                    long double& value, QString& meldung);

}  // namespace zephlo
