#pragma once
// The configuration file (".inp") and the reference file (".REF") of the
// editor: reading into and writing from KonfDaten, without a window. Texts
// are Latin-1 bytes; numbers are read and written independently of the locale.
#include "common/limits.h"
#include "editor/konf_data.h"

#include <string>

namespace zephlo {

// True when the model can read v from the file: finite and within the range
// of its single-precision numbers (roughness, substance values, strengths).
bool ModellWert(Real v);

// Settling and deposition velocity of the substance line: 0 to 10 m/s, the
// model's limit.
constexpr float kMaxStoffGeschwindigkeit = kMaxSubstanceVelocity;
bool GeschwindigkeitZulaessig(Real v);

// A source strength: 0 to kMaxSourceStrength, compared in single precision as the model reads it.
bool QuellstaerkeZulaessig(Real v);

// Fills k from the text of a configuration file (name is used in messages).
// The rotation is stored in degrees in Drehung, as read; the caller converts.
// Grid lines, cells, roughness, substance and sources are replaced; sources
// outside the grid are dropped. A value that cannot be read, counts outside
// 2..29 (nz 1..29), grid lines that do not ascend, building levels outside
// 0..nz, roughness classes outside 0..6, settling or deposition velocities
// outside 0..10 m/s or negative source strengths throw FileError naming the file,
// the line and what was expected. A file that ends after the roughness part
// (a flow-only configuration) keeps the substance "ENDE" and has no sources.
void ReadKonfText(const std::string& name, const std::string& text, KonfDaten& k);

// The configuration file of k in the editor's widths, lines ended by "\n";
// a field that fills its width gets a blank in front. Uses the Modell values
// as they are (the caller runs GridToModel first).
std::string KonfText(const KonfDaten& k);

// Throws FileError (naming the file, the value and that nothing is saved)
// when k holds a value the file cannot carry: not finite, beyond the bounds
// the reader accepts, or a text that would not read back.
void CheckKonfWritable(const std::string& name, const KonfDaten& k);

// Path of the reference file of a configuration: prgDir/EIN/<base>.REF
// (UTF-8 paths in and out).
std::string ReferenzPfad(const std::string& prgDir, const std::string& konfPath);

// The reference file of k; konfName is the configuration's name as Latin-1
// file text. A bitmap that could not be loaded keeps its name and divisor.
std::string ReferenzText(const KonfDaten& k, const std::string& konfName);

// True when three control points are finite, within the coordinate bounds and
// span a triangle both in display units and in map coordinates.
bool PasspunkteBrauchbar(const std::array<TPasspunkt, 3>& points);

// Applies a reference file to k: BitmapVorhanden, BitmapDatei and
// BitmapTeiler as far as read; the control points (and the determinants) only
// when the file is complete. Control points that span no triangle (or are
// not finite) make the file incomplete. Returns true when it was complete.
// Never throws.
bool ApplyReferenzText(const std::string& text, KonfDaten& k);

}  // namespace zephlo
