#pragma once
// Names and files of the model runs that need no window: the per-direction
// prefixes of a series and the copy of the inflow sections between run logs.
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
// FileError when the target cannot be written.
void KopiereAnstroemung(const QString& vonLog, const QString& nachLog);

}  // namespace zephlo
