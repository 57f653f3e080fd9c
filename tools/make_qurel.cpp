// make_qurel: writes the surface transfer table "qurel.tab" delivered in EIN.
//
//   make_qurel [path]      (without a path the table goes to standard output)
//
// The values follow the bulk transfer coefficients of
//   Louis, J.-F. (1979): A parametric model of vertical eddy fluxes in the
//   atmosphere. Boundary-Layer Meteorology 17, 187-202,
// which hold for unstable and for very stable stratification without a
// critical Richardson number. With a = kappa / ln(z/z0), kappa = 0.4:
//
//   C_D = a^2 F_m,   C_H = a^2 F_h / R,   R = 0.74
//   unstable (Ri_B < 0):  F = 1 - b Ri_B / (1 + c |Ri_B|^(1/2)),
//                         c = C* a^2 b (z/z0)^(1/2), b = 9.4,
//                         C* = 7.4 for momentum, 5.3 for heat
//   stable (Ri_B >= 0):   F_m = F_h = 1 / (1 + b' Ri_B)^2, b' = 4.7
//
// Entry (Ri_B, ln(z/z0)) of the momentum table is U(z)/u* = 1/sqrt(C_D); the
// scalar table holds 1.35 / (f_m C_H), which the model divides by 1.35
// (K_h/K_m) again and which equals f_m in neutral air (1.35 * 0.74 = 0.999).
//
// File layout: 30 lines; lines 1-14 the momentum table column by column
// (rows 1-9, then rows 10-18 of each column), lines 15-28 the scalar table in
// the same order, line 29 the 18 Ri_B axis values, line 30 the 7 ln(z/z0)
// axis values.
#include <cmath>
#include <string>

#include "common/fixed_format.h"

namespace zephlo::qurel {

constexpr int kRibCount = 18;
constexpr int kLnzCount = 7;
// Denser near neutral, where the profiles change fastest.
constexpr double kRib[kRibCount] = {-5.5,  -3.0,  -1.5, -0.8, -0.4, -0.2, -0.1, -0.05, -0.02,
                                    0.0,   0.02,  0.05, 0.1,  0.2,  0.4,  0.8,  1.5,   3.0};
constexpr double kLnz[kLnzCount] = {1.0, 2.0, 3.0, 5.0, 8.0, 12.0, 17.0};

constexpr double kKappa = 0.4;
constexpr double kB = 9.4;         // b of the unstable branch
constexpr double kBStable = 4.7;   // b' of the stable branch
constexpr double kCm = 7.4;        // C* for momentum
constexpr double kCh = 5.3;        // C* for heat
constexpr double kR = 0.74;        // neutral C_D / C_H
constexpr double kPrandtlModel = 1.35;

struct Coefficients {
    double cd, ch;
};

inline Coefficients louis(double rib, double lnz) {
    const double a2 = (kKappa / lnz) * (kKappa / lnz);
    double fm, fh;
    if (rib < 0.0) {
        const double root = std::sqrt(-rib);
        const double zz0 = std::sqrt(std::exp(lnz));
        fm = 1.0 - kB * rib / (1.0 + kCm * a2 * kB * zz0 * root);
        fh = 1.0 - kB * rib / (1.0 + kCh * a2 * kB * zz0 * root);
    } else {
        const double f = 1.0 / ((1.0 + kBStable * rib) * (1.0 + kBStable * rib));
        fm = f;
        fh = f;
    }
    return {a2 * fm, a2 * fh / kR};
}

inline double momentum_value(double rib, double lnz) { return 1.0 / std::sqrt(louis(rib, lnz).cd); }

inline double scalar_value(double rib, double lnz) {
    const Coefficients c = louis(rib, lnz);
    const double fm = 1.0 / std::sqrt(c.cd);
    return kPrandtlModel / (fm * c.ch);
}

// The whole file.
inline std::string make_qurel_text() {
    std::string out;
    for (int table = 0; table < 2; ++table) {
        for (int m = 0; m < kLnzCount; ++m) {
            for (int half = 0; half < 2; ++half) {
                std::string line;
                for (int i = 9 * half; i < 9 * half + 9; ++i) {
                    const double v = table == 0 ? momentum_value(kRib[i], kLnz[m]) : scalar_value(kRib[i], kLnz[m]);
                    line += fmt_f(v, 11, 4);
                }
                out += line + "\n";
            }
        }
    }
    std::string line;
    for (double r : kRib) line += fmt_f(r, 8, 3);
    out += line + "\n";
    line.clear();
    for (double l : kLnz) line += fmt_f(l, 7, 2);
    out += line + "\n";
    return out;
}

}  // namespace zephlo::qurel

#ifndef ZEPHLO_MAKE_QUREL_NO_MAIN
#include <cstdio>
#include <exception>

#include "common/paths.h"

int main(int argc, char** argv) {
    const std::string text = zephlo::qurel::make_qurel_text();
    if (argc < 2) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    try {
        zephlo::write_file_atomic(argv[1], text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_qurel: %s\n", e.what());
        return 1;
    }
    return 0;
}
#endif
