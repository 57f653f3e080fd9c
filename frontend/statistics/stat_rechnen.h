#pragma once
// The arithmetic of the statistical evaluation: powers, the speed factor of a
// stability and speed class, the percentile with background load, the NO2
// share of NOx and its inverses, the time function of the percentile, the
// reduced-precision pair store and the computation of one evaluated cell.
// No files and no windows here.
#include <array>
#include <cstdint>
#include <vector>

namespace zephlo::statistik {

constexpr int kMaxSektoren = 36;
constexpr int kKlassen = 6;         // stability classes
constexpr int kStufen = 9;          // speed classes
constexpr int kZeitscheiben = 5;    // slices of the time function
constexpr int kMaxPaare = kMaxSektoren * kKlassen * kStufen * kZeitscheiben;  // 9720
constexpr long double kFehlwert = -999;

// The nine program-wide computation speeds of the speed classes, m/s.
constexpr std::array<long double, kStufen> kStandardGeschwindigkeiten = {1.0L, 1.5L, 2.0L, 3.0L, 4.5L,
                                                                        6.0L, 7.5L, 9.0L, 12.0L};

// The pair store keeps its values in a 6-byte real: 40 significant bits,
// magnitudes from 2^-128 up to just below 2^127 (smaller ones become 0).
// PaarWert rounds a value to that format (to nearest); values beyond its
// range are returned unchanged (the callers test them first).
long double PaarWert(long double v);
constexpr long double kPaarMaximum = 1.7014118346046923e38L;  // 2^127

// b^e as exp(e * ln b); 0 when e * ln b < -200 and for b <= 0.
long double Potenz(long double b, long double e);

// Parameters of the speed factor.
struct TGeschwindigkeitsParameter {
    long double S = 1;        // speed scaling factor of the wind statistics
    long double Href = 100;   // reference height, m
    long double zs = 10;      // anemometer height of the wind statistics, m
    bool Freiland = false;    // open-country statistics
    long double us = 0;       // threshold speed, m/s
    long double a = 1;        // exponent
    long double du = 0;       // additive speed, m/s
    long double K = 1;        // constant
};

// Profile exponent of stability class O (1..6).
long double ProfilExponent(int O, bool freiland);

// Concentration factor for stability class O (1..6) and class speed x.
long double GeschwindigkeitsFaktor(const TGeschwindigkeitsParameter& p, int O, long double x);

// Percentile P of the total load from background B and additional load C.
// The iteration is bounded (kMaxIterationen); it converges for 0 < lo/hi < 1.
constexpr int kMaxIterationen = 10000000;
long double PerzentilMitVorbelastung(long double P, long double B, long double C);

// NO2 share of an NOx value x (µg/m³) for the annual mean and the percentile.
long double NO2AnteilJMW(long double x);
long double NO2AnteilPerzentil(long double x);
// NOx value whose NO2 value is y (the positive roots); a negative result
// makes ok false (and the result 0).
long double NOxAusNO2JMW(long double y, bool& ok);
long double NOxAusNO2Perzentil(long double y, bool& ok);

// Time function of the percentile: five slices {factor, frequency}; slice 5
// is derived from slices 1..4 so that the weighted factors average to 1.
struct TZeitscheibe {
    long double f = 1;
    long double h = 0;
};
struct TZeitfunktion {
    std::array<TZeitscheibe, kZeitscheiben> s{};
    TZeitfunktion() { Reset(); }
    // f1..f4 = 1, h1..h4 = 25/168, h5 = 68/168, f5 = 1.
    void Reset();
    // f5 from the stored h5: 0 when h5 <= 1e-10, else (1 - sum f_k h_k) / h5.
    void AktualisiereFaktor5();
    // h5 = 1 - (h1 + .. + h4), then f5 as above.
    void Ableiten();
};

// A pair of the percentile: concentration and frequency, both in pair precision.
struct TKonzPaar {
    long double Konz = 0;
    long double Haeufigkeit = 0;
};

// Sorts pairs lo..hi ascending by Konz (quicksort on the middle pivot).
void SortierePaare(std::vector<TKonzPaar>& paare, int lo, int hi);

// Everything the computation of one cell needs besides its concentrations.
struct TPunktRechnung {
    int n = 0;                     // sectors
    // F(L, O, P) as fractions, L = 1..n (index L-1), O = 1..6, P = 1..9.
    const std::array<std::array<std::array<long double, kStufen>, kKlassen>, kMaxSektoren>* F = nullptr;
    long double N = 1;             // sum of all F
    // factor(O, x_P) for every class and speed, index [O-1][P-1].
    std::array<std::array<long double, kStufen>, kKlassen> Faktor{};
    long double Uref = 1;          // reference speed, m/s
    TZeitfunktion Zeit;
    int Perzentil = 98;            // P in percent
    long double I2V = 0;           // background of the percentile
};

enum class PunktErgebnis { Ok, UeberlaufKonz };

// Adds the additional load of the cell with concentrations c[0..n-1] (one per
// sector) to jmw and forms its percentile (kFehlwert when it cannot be
// formed). paare is the reused pair store (at least kMaxPaare entries).
PunktErgebnis BerechnePunkt(const TPunktRechnung& r, const float* c, long double& jmw, long double& perzentil,
                            std::vector<TKonzPaar>& paare);

}  // namespace zephlo::statistik
