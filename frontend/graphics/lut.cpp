/*
 * Implements colour scales: default colours, the lookup of a value's class by lower thresholds, a
 * monotonicity check, equidistant redistribution, the scales built from a concentration maximum or
 * a w range, and reading and writing ".LUT" sections. LUTKlasse, NichtMonotonAb, Aequidistant and
 * LoadLUTFile clamp counts to 3..15, so indices stay inside the 16-element array.
 */
#include "graphics/lut.h"

#include "common/ini_file.h"
#include "shell/zroutines.h"

#include <algorithm>

namespace zephlo {

namespace {
// Element 0 pads the table so that class k maps to index k.
constexpr std::array<TColor, kLUTStufen + 1> kDefaultFarben = {
    0,        0x000000, 0x00FFFF, 0x80FFFF, 0x008080, 0x00FF80, 0x008000, 0x408000,
    0x808000, 0xECFF80, 0x803900, 0xFE0107, 0xFF008C, 0xFF00FF, 0x400080, 0x0000FF};
}  // namespace

// Indices outside 1..15 give 0.
TColor DefaultFarbe(int k) { return k >= 1 && k <= kLUTStufen ? kDefaultFarben[static_cast<size_t>(k)] : 0; }

TLUT DefaultLUT() {
    TLUT lut;
    // Class i gets threshold i, so with the defaults x = 2.5 falls into class 2.
    for (int i = 1; i <= kLUTStufen; ++i) lut[i] = {DefaultFarbe(i), static_cast<long double>(i), 2};
    lut.AnzahlStufen = kLUTStufen;
    return lut;
}

int BegrenzeStufen(long n) { return static_cast<int>(std::clamp<long>(n, kMinAnzahlStufen, kLUTStufen)); }

int LUTKlasse(long double x, const TLUT& lut) {
    const int n = BegrenzeStufen(lut.AnzahlStufen);
    int klasse = n;
    for (int k = 2; k <= n - 1; ++k)
        if (lut[k].Wert <= x && x < lut[k + 1].Wert) klasse = k;
    // This test runs after the loop, so it overrides any match made among thresholds that do not
    // increase.
    if (x < lut[2].Wert) klasse = 1;
    return klasse;
}

TColor LUTFarbe(long double x, const TLUT& lut, int& klasse) {
    klasse = LUTKlasse(x, lut);
    return lut[klasse].Farbe;
}

// The check starts at class 3 because class 1's threshold is unused.
int NichtMonotonAb(const TLUT& lut, int n) {
    n = BegrenzeStufen(n);
    for (int k = 3; k <= n; ++k)
        if (lut[k].Wert <= lut[k - 1].Wert) return k;
    return 0;
}

void Aequidistant(TLUT& lut, int n) {
    n = BegrenzeStufen(n);
    const long double w2 = lut[2].Wert, wn = lut[n].Wert;
    // Because n is at least 3 the divisor is at least 1. For w2 = 0, wn = 10 and n = 6 the step is
    // 2.5, giving class 3 at 2.5, class 6 at 10 and class 15 at 32.5.
    for (int i = 3; i <= kLUTStufen; ++i) lut[i].Wert = w2 + (wn - w2) * (i - 2) / (n - 2);
}

TLUT KonzentrationsSkala(const TLUT& vorlage, long double maximum) {
    TLUT lut = vorlage;
    lut.AnzahlStufen = kLUTStufen;
    // Class 1 starts at 0, class 2 at maximum/14 and class 15 at the maximum; for a maximum of 14
    // the thresholds are 0..14.
    for (int k = 1; k <= kLUTStufen; ++k) lut[k].Wert = (k - 1) * (1.0L / 14) * maximum;
    return lut;
}

TLUT WSkala(const TLUT& vorlage, long double wmin, long double wmax) {
    TLUT lut = vorlage;
    lut.AnzahlStufen = kLUTStufen;
    // For wmin = -1 and wmax = 12 the step is 1: class 2 starts at -1, class 15 at 12, and the
    // unused class 1 at -2.
    for (int k = 1; k <= kLUTStufen; ++k) lut[k].Wert = wmin + (k - 2) * (1.0L / 13) * (wmax - wmin);
    return lut;
}

std::string StufenWertText(long double wert, int nachkomma) { return TrimBlanks(RealToText(8, nachkomma, wert)); }

// The count is written as given and not clamped; LoadLUTFile clamps it on reading. Thresholds are
// stored as text of width 10 with 5 decimals.
void SaveLUTFile(const std::string& path, const std::string& section, const TLUT& lut, int anzahl) {
    IniFile ini(path);
    ini.set_deferred(true);
    ini.write_integer(section, "AnzahlFarbstufen", anzahl);
    for (int i = 1; i <= kLUTStufen; ++i) {
        const std::string n = std::to_string(i);
        ini.write_integer(section, "Color" + n, static_cast<long>(lut[i].Farbe));
        ini.write_string(section, "Value" + n, RealToText(10, 5, lut[i].Wert));
        ini.write_integer(section, "Nachkomma" + n, lut[i].Nachkomma);
    }
    ini.update_file();
}

// Missing keys fall back to DefaultFarbe(i), threshold i and 1 decimal, not the 2 decimals of
// DefaultLUT.
TLUT LoadLUTFile(const std::string& path, const std::string& section) {
    const IniFile ini(path);
    TLUT lut;
    lut.AnzahlStufen = BegrenzeStufen(ini.read_integer(section, "AnzahlFarbstufen", kLUTStufen));
    for (int i = 1; i <= kLUTStufen; ++i) {
        const std::string n = std::to_string(i);
        lut[i].Farbe = static_cast<TColor>(ini.read_integer(section, "Color" + n, static_cast<long>(DefaultFarbe(i))));
        long double wert = 0;
        // An unreadable text leaves what the conversion yields, as the dialog does.
        TextToReal(ini.read_string(section, "Value" + n, RealToText(10, 5, i)), wert);
        lut[i].Wert = wert;
        lut[i].Nachkomma = static_cast<uint8_t>(ini.read_integer(section, "Nachkomma" + n, 1));
    }
    return lut;
}

}  // namespace zephlo
