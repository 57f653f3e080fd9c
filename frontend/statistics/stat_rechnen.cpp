/*
 * Helpers and the per-point core of the statistics. PaarWert rounds every intermediate value to a
 * 40-bit mantissa. Potenz, ProfilExponent and GeschwindigkeitsFaktor build the speed factor per
 * stability class and speed step. BerechnePunkt turns one cell's concentrations into the annual
 * mean and a list of concentration/frequency pairs, then sorts the pairs and sums frequencies from
 * the top to find the percentile. PerzentilMitVorbelastung combines that percentile with the
 * background.
 */
#include "statistics/stat_rechnen.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zephlo::statistik {

// Zero, non-finite values and magnitudes of at least kPaarMaximum pass unchanged, and results
// below 2^-128 become 0. For 3, frexp gives 0.75 and e=2, and 0.75·2^40 is a whole number, so 3
// comes back exactly.
long double PaarWert(long double v) {
    if (v == 0 || !std::isfinite(v)) return v;
    const long double betrag = std::fabs(v);
    if (betrag >= kPaarMaximum) return v;
    int e = 0;
    const long double m = std::frexp(v, &e);  // 0.5 <= |m| < 1
    const long double r = std::ldexp(std::nearbyint(std::ldexp(m, 40)), e - 40);
    if (std::fabs(r) < std::ldexp(1.0L, -128)) return 0;
    return r;
}

// A non-positive base yields 0 instead of a NaN from the logarithm, and exponents below -200 also
// flush to 0.
long double Potenz(long double b, long double e) {
    if (b <= 0) return 0;
    const long double x = e * std::log(b);
    if (x < -200) return 0;
    return std::exp(x);
}

// O is clamped to 1..kKlassen, so O=0 gives 0.37. Outside open land the exponent is 0.31 for every
// class.
long double ProfilExponent(int O, bool freiland) {
    static constexpr std::array<long double, kKlassen> frei = {0.37L, 0.32L, 0.26L, 0.18L, 0.14L, 0.12L};
    if (!freiland) return 0.31L;
    return frei[static_cast<size_t>(std::clamp(O, 1, kKlassen) - 1)];
}

// With a=1, K=1 and du=0 the lower branch also reduces to 1/u.
long double GeschwindigkeitsFaktor(const TGeschwindigkeitsParameter& p, int O, long double x) {
    const long double u = x * p.S * Potenz(p.Href / p.zs, ProfilExponent(O, p.Freiland));
    if (u > p.us) return 1 / u;
    return p.K * Potenz(p.us, p.a - 1) / Potenz(u + p.du, p.a);
}

// Either side zero or P of at least 100 gives the plain sum. Values within 0.1% of each other are
// pulled 0.2% apart first. Then x is iterated to a change of at most 1e-6 or kMaxIterationen
// steps, and the result is scaled by the larger value.
long double PerzentilMitVorbelastung(long double P, long double B, long double C) {
    if (P >= 100 || B == 0 || C == 0) return B + C;
    const long double hi = std::max(B, C);
    long double lo = std::min(B, C);
    if (std::fabs((hi - lo) / lo) < 0.001L) lo = lo * 0.998L;
    const long double r = lo / hi;
    const long double s = 1 - 0.01L * P;
    const long double lns = std::log(s);
    const long double grenze = std::log(1e-20L);
    long double x = 1;
    for (int n = 0; n < kMaxIterationen; ++n) {
        const long double alt = x;
        const long double e = lns * (alt / r - 1);
        // Exponents below ln(1e-20) count as exp = 0.
        const long double g = e >= grenze ? 1 - std::exp(e) : 1;
        x = std::log(1 - r * g) / lns + 1;
        if (std::fabs(x - alt) <= 1e-6L) break;
    }
    return x * hi;
}

// Both shares are capped at 1.
long double NO2AnteilJMW(long double x) { return std::min(1.0L, 103 / (x + 130) + 0.005L); }
long double NO2AnteilPerzentil(long double x) { return std::min(1.0L, 111 / (x + 119) + 0.039L); }

// Solves the share formula back for NOx. ok turns false, and 0 is returned, when the root is
// negative.
long double NOxAusNO2JMW(long double y, bool& ok) {
    const long double A = 100 * (103.65L - y);
    const long double x = std::sqrt(A * A + 26000 * y) - A;
    ok = x >= 0;
    return ok ? x : 0;
}

long double NOxAusNO2Perzentil(long double y, bool& ok) {
    const long double A = (115.641L - y) / 0.078L;
    const long double x = std::sqrt(A * A + 119 * y / 0.039L) - A;
    ok = x >= 0;
    return ok ? x : 0;
}

// Four slices of 25 hours and one of 68 fill the 168-hour week, all with factor 1.
void TZeitfunktion::Reset() {
    for (int k = 0; k < 4; ++k) s[static_cast<size_t>(k)] = {1.0L, 25.0L / 168.0L};
    s[4] = {1.0L, 68.0L / 168.0L};
}

// f5 is chosen so the hour-weighted factors sum to 1. A fifth slice with almost no hours gets
// factor 0.
void TZeitfunktion::AktualisiereFaktor5() {
    const long double h5 = s[4].h;
    if (h5 <= 1e-10L) {
        s[4].f = 0;
        return;
    }
    long double summe = 0;
    for (int k = 0; k < 4; ++k) summe += s[static_cast<size_t>(k)].f * s[static_cast<size_t>(k)].h;
    s[4].f = (1 - summe) / h5;
}

void TZeitfunktion::Ableiten() {
    s[4].h = 1 - (s[0].h + s[1].h + s[2].h + s[3].h);
    AktualisiereFaktor5();
}

void SortierePaare(std::vector<TKonzPaar>& paare, int lo, int hi) {
    // The recursion goes into the smaller part only, so its depth stays
    // logarithmic even for unfavourable orders.
    while (lo < hi) {
        // Sorts by Konz ascending over the inclusive range lo..hi.
        const long double pivot = paare[static_cast<size_t>((lo + hi) / 2)].Konz;
        int i = lo, j = hi;
        while (i <= j) {
            while (paare[static_cast<size_t>(i)].Konz < pivot) ++i;
            while (pivot < paare[static_cast<size_t>(j)].Konz) --j;
            if (i <= j) {
                std::swap(paare[static_cast<size_t>(i)], paare[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            if (lo < j) SortierePaare(paare, lo, j);
            lo = i;
        } else {
            if (i < hi) SortierePaare(paare, i, hi);
            hi = j;
        }
    }
}

// Adds to jmw and sets perzentil only when a percentile is found, so the caller supplies their
// starting values. Each pair slot is reused until a pair with Konz above 1e-38 and frequency above
// 1e-15 advances b.
PunktErgebnis BerechnePunkt(const TPunktRechnung& r, const float* c, long double& jmw, long double& perzentil,
                            std::vector<TKonzPaar>& paare) {
    if (paare.size() < static_cast<size_t>(kMaxPaare)) paare.resize(static_cast<size_t>(kMaxPaare));
    int b = 0;
    for (int L = 0; L < r.n; ++L) {
        const long double cL = c[L];
        const auto& FL = (*r.F)[static_cast<size_t>(L)];
        for (int O = 0; O < kKlassen; ++O) {
            for (int P = 0; P < kStufen; ++P) {
                const long double F = FL[static_cast<size_t>(O)][static_cast<size_t>(P)];
                const long double t =
                    PaarWert(r.Faktor[static_cast<size_t>(O)][static_cast<size_t>(P)] * r.Uref * cL);
                jmw += t * F / r.N;
                for (int k = 0; k < kZeitscheiben; ++k) {
                    const TZeitscheibe& z = r.Zeit.s[static_cast<size_t>(k)];
                    TKonzPaar& paar = paare[static_cast<size_t>(b)];
                    paar.Haeufigkeit = PaarWert(z.h * F / r.N);
                    if (std::fabs(t) <= 1e-38L) {
                        paar.Konz = 0;
                    } else {
                        // A concentration beyond these limits stops the point with UeberlaufKonz.
                        if (std::fabs(t) > 1e38L) return PunktErgebnis::UeberlaufKonz;
                        const long double konz = t * z.f;
                        if (std::fabs(konz) >= kPaarMaximum) return PunktErgebnis::UeberlaufKonz;
                        paar.Konz = PaarWert(konz);
                    }
                    if (paar.Konz > 1e-38L && paar.Haeufigkeit > 1e-15L) ++b;
                }
            }
        }
    }
    if (b == 0) return PunktErgebnis::Ok;
    // For P=98 the top tail holds 0.02 of the frequency.
    const long double T = PaarWert((100 - r.Perzentil) * 0.01L);
    SortierePaare(paare, 0, b - 1);
    // With 100 pairs or fewer, or when the largest pair alone reaches T, perzentil stays as given.
    if (b <= 100 || paare[static_cast<size_t>(b - 1)].Haeufigkeit >= T) return PunktErgebnis::Ok;
    long double S = 0;
    int q = b - 1;
    // Take top frequencies 0.015 then 0.01 against T=0.02. The loop ends with q=b-3, so q+2
    // selects the top pair, the last one added before T was reached.
    while (S < T && q >= 0) {
        S = PaarWert(S + paare[static_cast<size_t>(q)].Haeufigkeit);
        --q;
    }
    perzentil = PerzentilMitVorbelastung(r.Perzentil, r.I2V, paare[static_cast<size_t>(q + 2)].Konz);
    return PunktErgebnis::Ok;
}

}  // namespace zephlo::statistik
