#pragma once
// Colour scales: up to 15 colour classes with a lower threshold each, the
// class lookup, the scales that a graphics window builds from the values it
// shows, and the colour-scale files (".LUT"). No widgets here; the dialog in
// lutun.h edits a scale through these routines.
#include <array>
#include <cstdint>
#include <string>

namespace zephlo {

// A colour as the files store it: hex 00BBGGRR.
using TColor = uint32_t;
constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(r & 0xFF) | (static_cast<TColor>(g & 0xFF) << 8) | (static_cast<TColor>(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr int kLUTStufen = 15;     // classes of a scale
constexpr int kMinAnzahlStufen = 3;

struct TLUTStufe {
    TColor Farbe = 0;
    long double Wert = 0;  // lower threshold (class 1: kept, not used)
    uint8_t Nachkomma = 2;
};

struct TLUT {
    // Classes 1..15; element 0 is not used.
    std::array<TLUTStufe, kLUTStufen + 1> Stufe{};
    int32_t AnzahlStufen = kLUTStufen;
    TLUTStufe& operator[](int k) { return Stufe[static_cast<size_t>(k)]; }
    const TLUTStufe& operator[](int k) const { return Stufe[static_cast<size_t>(k)]; }
};

// The default colour of class k (1..15).
TColor DefaultFarbe(int k);
// 15 classes, class i with default colour i, threshold i and 2 decimals.
TLUT DefaultLUT();
// Limits a number of classes to 3..15.
int BegrenzeStufen(long n);

// The class of x: below the threshold of class 2 class 1; a value equal to a
// threshold in the class that starts there; from the threshold of the last
// class in use on the last class. With thresholds that do not increase the
// later class wins.
int LUTKlasse(long double x, const TLUT& lut);
TColor LUTFarbe(long double x, const TLUT& lut, int& klasse);

// The first class k of 3..n whose threshold is not above that of class k-1,
// or 0 when the thresholds of classes 2..n increase.
int NichtMonotonAb(const TLUT& lut, int n);
// Equidistant thresholds from class 2 to class n (3..15), continued beyond n
// up to class 15. Requires Wert(n) > Wert(2).
void Aequidistant(TLUT& lut, int n);

// Scales built when a file is opened: 15 classes with the colours and decimals
// of the template and thresholds from the values shown.
// Concentrations: class k starts at (k-1)/14 of the maximum.
TLUT KonzentrationsSkala(const TLUT& vorlage, long double maximum);
// Vertical wind: class 2 starts at wmin, class 15 at wmax.
TLUT WSkala(const TLUT& vorlage, long double wmin, long double wmax);

// Text of a threshold in the dialog's edits: fixed point with the class's
// decimals, width 8, trimmed.
std::string StufenWertText(long double wert, int nachkomma);

// Colour-scale files. Save writes all 15 classes and the given count; load
// takes the defaults for missing keys and limits the count to 3..15.
void SaveLUTFile(const std::string& path, const std::string& section, const TLUT& lut, int anzahl);
TLUT LoadLUTFile(const std::string& path, const std::string& section);

}  // namespace zephlo
