#pragma once
// The configuration file (".inp") and the reference file (".REF") of the
// editor: reading into and writing from KonfDaten, without a window. Texts
// are Latin-1 bytes; numbers are read and written independently of the locale.
#include "editor/konf_data.h"

#include <string>

namespace zephlo {

// Fills k from the text of a configuration file (name is used in messages).
// The rotation is stored in degrees in Drehung, as read; the caller converts.
// Grid lines, cells, roughness, substance and sources are replaced; sources
// outside the grid are dropped. A value that cannot be read, counts outside
// 2..29 (nz 1..29), grid lines that do not ascend, building levels outside
// 0..nz or roughness classes outside 0..6 throw FileError naming the file,
// the line and what was expected. A file that ends after the roughness part
// (a flow-only configuration) keeps the substance "ENDE" and has no sources.
void ReadKonfText(const std::string& name, const std::string& text, KonfDaten& k);

// The configuration file of k in the editor's widths, lines ended by "\n".
// Uses the Modell values as they are (the caller runs GridToModel first).
std::string KonfText(const KonfDaten& k);

// Path of the reference file of a configuration: prgDir/EIN/<base>.REF.
std::string ReferenzPfad(const std::string& prgDir, const std::string& konfName);

// The reference file of k (konfName as the window holds it).
std::string ReferenzText(const KonfDaten& k, const std::string& konfName);

// Applies a reference file to k: BitmapVorhanden, BitmapDatei and
// BitmapTeiler as far as read; the control points (and the determinants) only
// when the file is complete. Returns true when it was complete. Never throws.
bool ApplyReferenzText(const std::string& text, KonfDaten& k);

}  // namespace zephlo
