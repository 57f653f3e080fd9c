#include "shell/steuerparameter.h"

#include "common/limits.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "shell/platform.h"
#include "shell/statusun.h"
#include "shell/zroutines.h"

#include <optional>

namespace zephlo {

TSteuerParameter AktuelleParameter;
TSteuerParameter DefaultStroemung;
TSteuerParameter DefaultAusbreitung;
TSteuerParameter LaufParameter;

TSteuerParameter DefaultStroemungsWerte() {
    TSteuerParameter p;
    p.Modell = QStringLiteral("s");
    p.KonfigurationsPrefix = QStringLiteral("konf");
    p.istart = 1;
    p.isteps = 999;
    p.z0ein = 10;
    p.zanem = 100;
    p.uv0 = 10;
    p.winku = 5;
    p.dtdz = 0;
    p.eeps = QStringLiteral("e");
    p.abbr = QStringLiteral("s");
    p.nik = 0;
    p.AusgabePrefix = QStringLiteral("stroem");
    p.WindfeldPrefix = QStringLiteral("stroem");
    p.KonzentrationsPrefix = QStringLiteral("stroem");
    return p;
}

TSteuerParameter DefaultAusbreitungsWerte() {
    TSteuerParameter p = DefaultStroemungsWerte();
    p.Modell = QStringLiteral("a");
    return p;
}

namespace {

const char* const kTitel = "Steuerparameterdatei für Modell ZEPHLO";
const char* const kModell = "Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)";
const char* const kKonf = "Konfigurationsdatei (prefix)";
const char* const kIstart = "istart (1: Neustart, 0: Folgelauf)";
const char* const kIsteps = "isteps (Anzahl Zeitschritte bis Zwischenspeicherung)";
const char* const kZ0ein = "z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)";
const char* const kZanem = "zanem  (Anemometerhoehe in m)";
const char* const kUv0 = "uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)";
const char* const kWinku = "winku  (Windrichtung in Grad gegen N in Anemometerhoehe)";
const char* const kDtdz = "dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)";
const char* const kEeps = "eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)";
const char* const kAbbr = "abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)";
const char* const kNik = "nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)";
const char* const kAusgabe = "Ausgabedateien      (prefix)";
const char* const kWindfeld = "Binaer-Eingabedatei Windfeld (prefix)";
const char* const kKonz = "Binaer-Eingabedatei Konzentration (prefix)";

constexpr int kLabelBreite = 69;

QString zeile(const char* label, const QString& value) {
    return QString::fromUtf8(label).leftJustified(kLabelBreite, QLatin1Char(' ')) + TrimBlanks(value);
}

QString zahl(int width, int decimals, long double value) { return TrimBlanks(QRealToText(width, decimals, value)); }

QString ganz(int32_t value) { return QString::number(value); }

// The value lines; startImmer: the start parameters for every flow record.
QStringList werte(const TSteuerParameter& p, bool startImmer) {
    QStringList lines;
    lines << zeile(kModell, p.Modell) << zeile(kKonf, p.KonfigurationsPrefix) << zeile(kIstart, ganz(p.istart))
          << zeile(kIsteps, ganz(p.isteps));
    if (startImmer ? p.Stroemung() : p.NeuerStroemungslauf()) {
        lines << zeile(kZ0ein, zahl(5, 0, p.z0ein)) << zeile(kZanem, zahl(6, 1, p.zanem))
              << zeile(kUv0, zahl(6, 2, p.uv0)) << zeile(kWinku, zahl(6, 2, p.winku))
              << zeile(kDtdz, zahl(6, 2, p.dtdz)) << zeile(kEeps, p.eeps);
    }
    lines << zeile(kAbbr, p.abbr);
    if (p.Modell.toLower() == QLatin1String("a")) lines << zeile(kNik, ganz(p.nik));
    lines << zeile(kAusgabe, p.AusgabePrefix);
    if (p.MitWindfeld()) lines << zeile(kWindfeld, p.WindfeldPrefix);
    if (p.MitKonzentration()) lines << zeile(kKonz, p.KonzentrationsPrefix);
    return lines;
}

}  // namespace

bool AnemometerUeberRauhigkeit(const TSteuerParameter& p) {
    if (!p.NeuerStroemungslauf()) return true;
    long long z0 = 0;
    float zanem = 0;
    if (!parse_int(zahl(5, 0, p.z0ein).toStdString(), z0) || !parse_real(zahl(6, 1, p.zanem).toStdString(), zanem))
        return true;  // the model reports a value that is no number itself
    return above_roughness_length(zanem, static_cast<float>(z0));
}

QStringList SteuerparameterZeilen(const TSteuerParameter& p, const QString& now) {
    QStringList lines;
    lines << QString::fromUtf8(kTitel) << QStringLiteral("Erzeugt am: ") + now;
    lines << werte(p, false);
    lines << QStringLiteral(" ") << QStringLiteral(" ")
          << QStringLiteral("Bei Aenderung der Voreinstellungen darauf achten,")
          << QString::fromUtf8("dass die einzelnen Werte immer in der 70. Spalte beginnen!").leftJustified(kLabelBreite) +
                 QLatin1Char('^');
    return lines;
}

void SchreibeSteuerparameterdatei(const TSteuerParameter& p, const QString& fileName) {
    // The prefixes are Latin-1 in the file; a prefix Latin-1 cannot hold is
    // refused before anything is written.
    std::string text;
    for (const QString& line : SteuerparameterZeilen(p, NowText())) text += DateiText(line) + "\n";
    write_file_atomic(resolve_path(ToPath(fileName)), text);
}

QString FeldGetrimmt(const QString& text, int length) { return TrimBlanks(text.left(length)); }

void LeseSteuerparameter(const QStringList& lines, TSteuerParameter& p) {
    qsizetype next = 2;  // title and date are skipped
    // The trimmed value of the next line (columns 70 to 79), or nothing at the end.
    auto wert = [&]() -> std::optional<QString> {
        if (next >= lines.size()) return std::nullopt;
        return TrimBlanks(lines[next++].mid(kLabelBreite, 10));
    };
    auto ganzzahl = [](const QString& text) {
        int32_t value = 0;
        TextToLong(text, value);  // a failure leaves the position of the bad character
        return value;
    };
    auto reell = [](const QString& text) {
        long double value = 0;
        TextToReal(text, value);
        return value;
    };
    std::optional<QString> v;
    if (!(v = wert())) return;
    p.Modell = TrimBlanks(v->left(1)).toLower();
    if (!(v = wert())) return;
    p.KonfigurationsPrefix = FeldGetrimmt(*v, kPrefixLaenge);
    if (!(v = wert())) return;
    p.istart = ganzzahl(*v);
    if (!(v = wert())) return;
    p.isteps = ganzzahl(*v);
    if (p.Modell == QLatin1String("s") && p.istart == 1) {
        if (!(v = wert())) return;
        p.z0ein = reell(*v);
        if (p.z0ein < 1) p.z0ein = 1;
        for (long double* feld : {&p.zanem, &p.uv0, &p.winku, &p.dtdz}) {
            if (!(v = wert())) return;
            *feld = reell(*v);
        }
        if (!(v = wert())) return;
        p.eeps = TrimBlanks(v->left(1)).toLower();
    }
    if (!(v = wert())) return;
    p.abbr = FeldGetrimmt(v->toLower(), kAbbrLaenge);
    if (p.Modell == QLatin1String("a")) {
        if (!(v = wert())) return;
        p.nik = ganzzahl(*v);
    }
    if (!(v = wert())) return;
    p.AusgabePrefix = FeldGetrimmt(*v, kPrefixLaenge);
    if (p.MitWindfeld()) {
        if (!(v = wert())) return;
        p.WindfeldPrefix = FeldGetrimmt(*v, kPrefixLaenge);
    }
    if (p.MitKonzentration()) {
        if (!(v = wert())) return;
        p.KonzentrationsPrefix = FeldGetrimmt(*v, kPrefixLaenge);
    }
}

void LeseSteuerparameterdatei(const QString& fileName, TSteuerParameter& p) {
    const std::string bytes = read_file(ToPath(fileName));
    QStringList lines = L1(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line end
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    LeseSteuerparameter(lines, p);
}

QStringList SteuerparameterProtokoll(const TSteuerParameter& p, const QString& now) {
    QStringList lines;
    lines << QString::fromUtf8(kTitel) << QStringLiteral("Erzeugt am: ") + now;
    lines << werte(p, true);
    for (QString& line : lines) line.prepend(QStringLiteral("  "));
    return lines;
}

void ProtokolliereSteuerparameter(const TSteuerParameter& p) {
    for (const QString& line : SteuerparameterProtokoll(p, NowText())) SessionLog(line);
}

}  // namespace zephlo
