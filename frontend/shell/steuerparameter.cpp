#include "shell/steuerparameter.h"

#include "common/errors.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/platform.h"
#include "shell/statusun.h"
#include "shell/zroutines.h"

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

namespace {

// Reads the value lines of a control file in the writer's order. A value
// that is no number where the record needs one, and a file that ends before
// a value the record needs, are refused with a FileError that names the
// file, the line and what was found there (German for the front end).
class Leser {
public:
    Leser(const QStringList& lines, const QString& name) : lines_(lines), name_(name.toStdString()) {}

    // The trimmed value of the next line (columns 70 to 79).
    QString wert(const char* was, const char* what) {
        if (next_ >= lines_.size()) {
            if (lines_.isEmpty())
                throw FileError(name_ + ": expected " + what + ", found an empty file",
                                name_ + ": " + was + " erwartet, die Datei ist leer");
            const std::string zeile = std::to_string(lines_.size());
            throw FileError(name_ + ", end of file after line " + zeile + ": expected " + what,
                            name_ + ", Dateiende nach Zeile " + zeile + ": " + was + " erwartet");
        }
        return TrimBlanks(lines_[next_++].mid(kLabelBreite, 10));
    }
    int32_t ganz(const char* was, const char* what) {
        const QString text = wert(was, what);
        int32_t value = 0;
        if (!TextToLong(text, value)) falsch(was, what, text);
        return value;
    }
    long double reell(const char* was, const char* what) {
        const QString text = wert(was, what);
        long double value = 0;
        if (!TextToReal(text, value)) falsch(was, what, text);
        return value;
    }
    // The value of the line read last is not what the record needs.
    [[noreturn]] void falsch(const char* was, const char* what, const QString& found) const {
        const std::string zeile = std::to_string(next_);
        const std::string gefunden =
            found.isEmpty() ? std::string("Spalten 70 bis 79 sind leer") : "gefunden " + quote_found(ToL1(found));
        const std::string found_en =
            found.isEmpty() ? std::string("columns 70 to 79 are empty") : "found " + quote_found(ToL1(found));
        throw FileError(name_ + ", line " + zeile + ": expected " + what + ", " + found_en,
                        name_ + ", Zeile " + zeile + ": " + was + " erwartet, " + gefunden);
    }

private:
    const QStringList& lines_;
    std::string name_;
    qsizetype next_ = 2;  // title and date are skipped
};

}  // namespace

void LeseSteuerparameter(const QStringList& lines, TSteuerParameter& ziel, const QString& name) {
    Leser in(lines, name);
    // Read into a copy: a refused file leaves the record as it was. Fields
    // whose lines the record does not have keep their values.
    TSteuerParameter p = ziel;
    p.Modell = TrimBlanks(in.wert("Simulationsart (s oder a)", "the run type (s or a)").left(1)).toLower();
    p.KonfigurationsPrefix =
        FeldGetrimmt(in.wert("Konfigurationsdatei (Präfix)", "the configuration prefix"), kPrefixLaenge);
    p.istart = in.ganz("ganze Zahl für istart (1: Neustart, 0: Folgelauf)", "an integer for istart (1 or 0)");
    p.isteps = in.ganz("ganze Zahl für isteps (Anzahl Zeitschritte)", "an integer for isteps (the number of time steps)");
    if (p.Modell == QLatin1String("s") && p.istart == 1) {
        p.z0ein = in.reell("Zahl für z0ein (Rauhigkeitslänge in cm)", "a number for z0ein (roughness length in cm)");
        if (p.z0ein < 1) p.z0ein = 1;
        p.zanem = in.reell("Zahl für zanem (Anemometerhöhe in m)", "a number for zanem (anemometer height in m)");
        p.uv0 = in.reell("Zahl für uv0 (Windgeschwindigkeit in m/s)", "a number for uv0 (wind speed in m/s)");
        p.winku = in.reell("Zahl für winku (Windrichtung in Grad)", "a number for winku (wind direction in degrees)");
        p.dtdz = in.reell("Zahl für dtdz (Schichtung in K/100m)", "a number for dtdz (stratification in K/100m)");
        p.eeps = TrimBlanks(in.wert("eeps (e oder k)", "eeps (e or k)").left(1)).toLower();
    }
    const char* const abbrWas = "s oder ganze Zahl für abbr (Abbruchkriterium in s)";
    const char* const abbrWhat = "s or an integer for abbr (time limit in s)";
    const QString abbr = in.wert(abbrWas, abbrWhat);
    p.abbr = FeldGetrimmt(abbr.toLower(), kAbbrLaenge);
    // Anything but stationarity is the time limit in seconds; an empty
    // criterion counts as stationarity in the dialog.
    if (!p.abbr.isEmpty() && !p.abbr.startsWith(QLatin1Char('s'))) {
        int32_t sekunden = 0;
        if (!TextToLong(p.abbr, sekunden)) in.falsch(abbrWas, abbrWhat, abbr);
    }
    if (p.Modell == QLatin1String("a"))
        p.nik = in.ganz("ganze Zahl für nik (Korrekturschritte)", "an integer for nik (correction steps)");
    p.AusgabePrefix = FeldGetrimmt(in.wert("Ausgabedateien (Präfix)", "the output prefix"), kPrefixLaenge);
    if (p.MitWindfeld())
        p.WindfeldPrefix =
            FeldGetrimmt(in.wert("Binär-Eingabedatei Windfeld (Präfix)", "the wind-field input prefix"), kPrefixLaenge);
    if (p.MitKonzentration())
        p.KonzentrationsPrefix = FeldGetrimmt(
            in.wert("Binär-Eingabedatei Konzentration (Präfix)", "the concentration input prefix"), kPrefixLaenge);
    ziel = p;
}

void LeseSteuerparameterdatei(const QString& fileName, TSteuerParameter& p) {
    const std::string bytes = read_file(ToPath(fileName));
    QStringList lines = L1(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line end
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    LeseSteuerparameter(lines, p, fileName);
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
