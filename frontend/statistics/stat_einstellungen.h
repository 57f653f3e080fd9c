#pragma once
// The statistics dialog's section "StKennDLG" of the settings file
// "Zephlo.ini": file names, background, traffic-turbulence texts, time
// function, evaluated layer and cells, percentile. No widgets.
#include "statistics/stat_rechnen.h"

#include <QString>
#include <array>

namespace zephlo::statistik {

struct TStatEinstellungen {
    QString LOGEdit, OUTEdit, IndexEdit, WndEdit;
    QString Edit1 = QStringLiteral("3.8");   // threshold speed
    QString Edit2 = QStringLiteral("0.35");  // exponent
    QString Edit5 = QStringLiteral("0");     // additive speed
    QString Edit3 = QStringLiteral("10");    // I1V
    QString Edit4 = QStringLiteral("40");    // I2V
    TZeitfunktion Zeit;                      // Konz1..5, Hfkt1..5
    int Level = 1;
    int xmin = 1, xmax = 999, ymin = 1, ymax = 999;
    bool xalle = true, yalle = true;
    bool ausDatei = false;
    int Perzentil = 98;
    bool VerkehrserzeuteTurbulenz = false;   // written only
};

// Reads the section; a missing key gives its default (file names below
// prgDir).
TStatEinstellungen LeseStatEinstellungen(const QString& datei, const QString& prgDir);
// Writes every key but "RechneInGebaeuden". Throws FileError.
void SchreibeStatEinstellungen(const QString& datei, const TStatEinstellungen& e);
// "RechneInGebaeuden" (False when missing).
bool LeseRechneInGebaeuden(const QString& datei);

}  // namespace zephlo::statistik
