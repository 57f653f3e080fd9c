// The arithmetic of the statistics on cases computed by hand: powers, pair
// precision, speed factors, percentile with background, NO2 relations, the
// time function, the pair sort and whole cells.
#include "statistics/stat_rechnen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zephlo::statistik {
namespace {

TEST(StatistikRechnen, PotenzAndPairPrecision) {
    EXPECT_NEAR(static_cast<double>(Potenz(2, 3)), 8.0, 1e-15);
    EXPECT_EQ(Potenz(1e-100L, 2), 0);  // 2 ln b < -200
    EXPECT_EQ(Potenz(0, 0.5L), 0);
    EXPECT_NEAR(static_cast<double>(Potenz(1e-40L, 5)), 0.0, 0.0);  // -460 < -200

    const long double eins = 1;
    EXPECT_EQ(PaarWert(eins + std::ldexp(1.0L, -39)), eins + std::ldexp(1.0L, -39));  // 40 significant bits
    EXPECT_EQ(PaarWert(eins + std::ldexp(1.0L, -45)), eins);
    EXPECT_EQ(PaarWert(eins + std::ldexp(3.0L, -41)), eins + std::ldexp(1.0L, -39));  // to nearest
    EXPECT_EQ(PaarWert(-eins - std::ldexp(3.0L, -41)), -eins - std::ldexp(1.0L, -39));
    EXPECT_EQ(PaarWert(std::ldexp(1.0L, -128)), std::ldexp(1.0L, -128));
    EXPECT_EQ(PaarWert(std::ldexp(1.0L, -129)), 0);  // below the smallest magnitude
    const long double drittel = PaarWert(1.0L / 3);
    EXPECT_NE(drittel, 1.0L / 3);
    EXPECT_LT(std::fabs(drittel - 1.0L / 3), std::ldexp(1.0L, -41));
}

TEST(StatistikRechnen, GeschwindigkeitsFaktorTable) {
    TGeschwindigkeitsParameter aus;  // traffic box off: us 0, a 1, du 0, K 1
    aus.Href = 10;
    aus.zs = 10;
    TGeschwindigkeitsParameter frei = aus;
    frei.Href = 100;
    frei.Freiland = true;
    TGeschwindigkeitsParameter stadt = frei;
    stadt.Freiland = false;
    TGeschwindigkeitsParameter verkehr = aus;
    verkehr.us = 3.8L;
    verkehr.a = 0.35L;
    TGeschwindigkeitsParameter verkehrDu = verkehr;
    verkehrDu.du = 1;
    TGeschwindigkeitsParameter skaliert = aus;
    skaliert.S = 2;
    struct Fall {
        const char* was;
        const TGeschwindigkeitsParameter& p;
        int O;
        long double x;
        double erwartet;
    } faelle[] = {
        {"off, equal heights", aus, 3, 2, 0.5},
        {"off, scaled by S", skaliert, 3, 2, 0.25},
        {"open country class 1", frei, 1, 2, 1 / (2 * std::pow(10.0, 0.37))},
        {"open country class 6", frei, 6, 2, 1 / (2 * std::pow(10.0, 0.12))},
        {"built-up, any class", stadt, 1, 2, 1 / (2 * std::pow(10.0, 0.31))},
        {"built-up, class 6", stadt, 6, 2, 1 / (2 * std::pow(10.0, 0.31))},
        {"traffic below threshold", verkehr, 3, 2, std::pow(3.8, -0.65) / std::pow(2.0, 0.35)},
        {"traffic at threshold", verkehr, 3, 3.8L, 1 / 3.8},
        {"traffic above threshold", verkehr, 3, 5, 0.2},
        {"traffic with delta u", verkehrDu, 3, 2, std::pow(3.8, -0.65) / std::pow(3.0, 0.35)},
    };
    for (const Fall& f : faelle)
        EXPECT_NEAR(static_cast<double>(GeschwindigkeitsFaktor(f.p, f.O, f.x)), f.erwartet, 1e-12) << f.was;
}

TEST(StatistikRechnen, PerzentilMitVorbelastung) {
    EXPECT_EQ(PerzentilMitVorbelastung(100, 40, 7), 47);
    EXPECT_EQ(PerzentilMitVorbelastung(98, 0, 7), 7);
    EXPECT_EQ(PerzentilMitVorbelastung(98, 40, 0), 40);
    // Expected values from a separate double-precision run of the same
    // iteration (stop at |x - x_old| <= 1e-6); equal loads converge slowly.
    struct Fall {
        long double P, B, C;
        double erwartet;
    } faelle[] = {{98, 40, 10, 42.94150855753111},
                  {98, 10, 40, 42.94150855753111},
                  {90, 40, 39, 66.7279536114672},
                  {98, 25, 25, 37.24261203636479},  // lo reduced to 0.998 lo
                  {50, 3, 100, 104.39433475846099}};
    for (const Fall& f : faelle)
        EXPECT_NEAR(static_cast<double>(PerzentilMitVorbelastung(f.P, f.B, f.C)), f.erwartet, 1e-9 * f.erwartet)
            << static_cast<double>(f.P) << " " << static_cast<double>(f.B) << " " << static_cast<double>(f.C);
}

TEST(StatistikRechnen, NO2SharesAndTheirInverses) {
    EXPECT_NEAR(static_cast<double>(NO2AnteilJMW(0)), 103.0 / 130 + 0.005, 1e-15);
    EXPECT_NEAR(static_cast<double>(NO2AnteilJMW(20)), 103.0 / 150 + 0.005, 1e-15);
    EXPECT_NEAR(static_cast<double>(NO2AnteilPerzentil(0)), 111.0 / 119 + 0.039, 1e-15);
    EXPECT_EQ(NO2AnteilJMW(-100), 1);  // never above 1
    EXPECT_EQ(NO2AnteilPerzentil(-100), 1);
    for (long double x : {0.5L, 20.0L, 150.0L, 900.0L}) {
        bool ok = false;
        EXPECT_NEAR(static_cast<double>(NOxAusNO2JMW(x * NO2AnteilJMW(x), ok)), static_cast<double>(x), 1e-9 * x);
        EXPECT_TRUE(ok);
        EXPECT_NEAR(static_cast<double>(NOxAusNO2Perzentil(x * NO2AnteilPerzentil(x), ok)), static_cast<double>(x),
                    1e-9 * x);
        EXPECT_TRUE(ok);
    }
}

TEST(StatistikRechnen, TimeFunction) {
    TZeitfunktion z;
    EXPECT_NEAR(static_cast<double>(z.s[4].f), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(z.s[4].h), 68.0 / 168, 1e-15);
    z.s[2].f = 2;  // factor of slice 3
    z.Ableiten();
    EXPECT_NEAR(static_cast<double>(z.s[4].f), 43.0 / 68, 1e-15);
    z.Reset();
    z.s[0].f = 20;
    z.AktualisiereFaktor5();
    EXPECT_LT(z.s[4].f, 0);
    z.Reset();
    for (int k = 0; k < 4; ++k) z.s[static_cast<size_t>(k)].h = 0.25L;
    z.Ableiten();  // h5 = 0: no fifth slice
    EXPECT_EQ(z.s[4].f, 0);
}

TEST(StatistikRechnen, SortierePaareSortsWholePairs) {
    std::mt19937 zufall(7);
    for (int n : {1, 2, 17, 500}) {
        std::vector<TKonzPaar> p(static_cast<size_t>(n) + 3);
        for (int k = 0; k < n; ++k)
            p[static_cast<size_t>(k)] = {static_cast<long double>(zufall() % 50), static_cast<long double>(k)};
        p[static_cast<size_t>(n)] = {-1, -1};  // beyond hi: untouched
        auto erwartet = p;
        std::stable_sort(erwartet.begin(), erwartet.begin() + n,
                         [](const TKonzPaar& a, const TKonzPaar& b) { return a.Konz < b.Konz; });
        SortierePaare(p, 0, n - 1);
        for (int k = 0; k < n; ++k) EXPECT_EQ(p[static_cast<size_t>(k)].Konz, erwartet[static_cast<size_t>(k)].Konz);
        EXPECT_EQ(p[static_cast<size_t>(n)].Konz, -1);
        // Every frequency travelled with its concentration: the original
        // index k held Konz of the k-th random draw.
        std::vector<int> gesehen(static_cast<size_t>(n), 0);
        for (int k = 0; k < n; ++k) ++gesehen[static_cast<size_t>(p[static_cast<size_t>(k)].Haeufigkeit)];
        EXPECT_TRUE(std::all_of(gesehen.begin(), gesehen.end(), [](int v) { return v == 1; }));
    }
}

// Three sectors, every class and speed with frequency 1, factors 1, U_ref 1:
// the pairs of a sector carry c_L times the slice factor.
class PunktTest : public ::testing::Test {
protected:
    PunktTest() {
        for (int L = 0; L < 3; ++L)
            for (auto& klasse : F[static_cast<size_t>(L)]) klasse.fill(1);
        r.n = 3;
        r.F = &F;
        r.N = 162;
        for (auto& k : r.Faktor) k.fill(1);
        r.Uref = 1;
        r.Zeit.s[0].f = 0.5L;
        r.Zeit.s[1].f = 1.0L;
        r.Zeit.s[2].f = 1.5L;
        r.Zeit.s[3].f = 2.0L;
        r.Zeit.Ableiten();  // f5 = 43/68
    }
    long double perzentil(int P, const std::array<float, 3>& c, long double& jmw) {
        r.Perzentil = P;
        jmw = 10;
        long double p = kFehlwert;
        EXPECT_EQ(BerechnePunkt(r, c.data(), jmw, p, paare), PunktErgebnis::Ok);
        return p;
    }
    std::array<std::array<std::array<long double, kStufen>, kKlassen>, kMaxSektoren> F{};
    TPunktRechnung r;
    std::vector<TKonzPaar> paare;
};

TEST_F(PunktTest, AnnualMeanAndPercentileSelection) {
    long double jmw = 0;
    // Only sector 3 carries 3 ug/m3: 270 pairs of 1.5, 1.897, 3, 4.5 and 6,
    // 54 each, each slice-4 pair with frequency 25/168/162.
    EXPECT_NEAR(static_cast<double>(perzentil(95, {0, 0, 3}, jmw)), 6.0, 1e-12);  // 54 pairs of 6 hold 0.0496 < 0.05
    EXPECT_NEAR(static_cast<double>(jmw), 10 + 54 * 3.0 / 162, 1e-12);
    EXPECT_NEAR(static_cast<double>(perzentil(90, {0, 0, 3}, jmw)), 4.5, 1e-12);  // 6 and 4.5 hold 0.0992 < 0.1
    // All kept pairs together stay below T = 0.5: pair 1 (the second smallest).
    EXPECT_NEAR(static_cast<double>(perzentil(50, {0, 0, 3}, jmw)), 1.5, 1e-12);
    // P = 100: T = 0, the largest pair alone reaches it.
    EXPECT_EQ(perzentil(100, {1, 2, 3}, jmw), kFehlwert);
    EXPECT_NEAR(static_cast<double>(jmw), 10 + 54 * 6.0 / 162, 1e-12);
    // With a background the selected concentration is combined with it.
    r.I2V = 40;
    EXPECT_NEAR(static_cast<double>(perzentil(95, {0, 0, 3}, jmw)),
                static_cast<double>(PerzentilMitVorbelastung(95, 40, 6)), 1e-12);
}

TEST_F(PunktTest, FewPairsLeaveThePercentileUnformed) {
    // One class and speed only: 3 sectors x 5 slices = 15 pairs <= 100.
    for (auto& s : F)
        for (auto& k : s) k.fill(0);
    for (int L = 0; L < 3; ++L) F[static_cast<size_t>(L)][2][3] = 1;
    r.N = 3;
    long double jmw = 0;
    EXPECT_EQ(perzentil(98, {1, 2, 3}, jmw), kFehlwert);
    EXPECT_NEAR(static_cast<double>(jmw), 10 + 2.0, 1e-12);
    // A zero concentration adds nothing and keeps no pair.
    EXPECT_EQ(perzentil(98, {0, 0, 0}, jmw), kFehlwert);
    EXPECT_EQ(jmw, 10);
}

TEST_F(PunktTest, OverflowOfTheConcentrationIsReported) {
    r.Uref = 1e30L;
    long double jmw = 0, p = kFehlwert;
    const std::array<float, 3> c = {1e9f, 0, 0};
    EXPECT_EQ(BerechnePunkt(r, c.data(), jmw, p, paare), PunktErgebnis::UeberlaufKonz);
}

}  // namespace
}  // namespace zephlo::statistik
