#include "shell/steuerparameter.h"

#include "common/errors.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/platform.h"
#include "shell/statusun.h"
#include "shell/zroutines.h"

#include <algorithm>
#include <cmath>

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

QString Wertebereich::Grenze(long double v) const { return TrimBlanks(QRealToText(6, dezimalen, v)); }

QString Wertebereich::Text() const {
    return QStringLiteral("von ") + Grenze(von) + QStringLiteral(" bis ") + Grenze(bis);
}

// The dialog's fields lie within what the model takes.
static_assert(kBereichZeitlimit.von >= 0 && kBereichZeitlimit.bis <= kMaxTimeLimitField);
static_assert(kBereichIsteps.von >= 1);
static_assert(kBereichZ0ein.von >= kMinInflowRoughnessCm && kBereichZ0ein.bis <= kMaxInflowRoughnessCm);
static_assert(kBereichZanem.von >= kMinAnemometerHeight && kBereichZanem.bis <= kMaxAnemometerHeight);
static_assert(kBereichUv0.von >= kMinInflowSpeed && kBereichUv0.bis <= kMaxInflowSpeed);
static_assert(kBereichWinku.von >= -kMaxAngle && kBereichWinku.bis <= kMaxAngle);
static_assert(kBereichDtdz.von >= -kMaxStratification && kBereichDtdz.bis <= kMaxStratification);
static_assert(kBereichNik.von >= 0 && kBereichNik.bis <= kMaxCorrectionSteps);

namespace {

// What a line must hold, German for the message and English for the log of
// the error.
struct Erwartet {
    std::string was, what;
};

// "ganze Zahl von 1 bis 9999 für isteps (...)" and its English form.
Erwartet mitBereich(const char* art, const char* kind, const Wertebereich& b, const char* fuer, const char* for_) {
    const std::string von = ToL1(b.Grenze(b.von)), bis = ToL1(b.Grenze(b.bis));
    return {std::string(art) + " von " + von + " bis " + bis + " für " + fuer,
            std::string(kind) + " from " + von + " to " + bis + " for " + for_};
}

// Reads the value lines of a control file in the writer's order. A value
// that the record cannot take, and a file that ends before a value the
// record needs, are refused with a FileError that names the file, the line
// and what was found there (German for the front end).
class Leser {
public:
    Leser(const QStringList& lines, const QString& name) : lines_(lines), name_(name.toStdString()) {}

    // The next line from column 70 on, trailing blanks dropped.
    QString rest(const Erwartet& e) {
        if (next_ >= lines_.size()) {
            if (lines_.isEmpty())
                throw FileError(name_ + ": expected " + e.what + ", found an empty file",
                                name_ + ": " + e.was + " erwartet, die Datei ist leer");
            const std::string zeile = std::to_string(lines_.size());
            throw FileError(name_ + ", end of file after line " + zeile + ": expected " + e.what,
                            name_ + ", Dateiende nach Zeile " + zeile + ": " + e.was + " erwartet");
        }
        QString value = lines_[next_++].mid(kLabelBreite);
        while (!value.isEmpty() && value.back().unicode() < 33) value.chop(1);
        return value;
    }
    // The trimmed value of the next line: columns 70 to 79, and a word that
    // runs on past column 79 taken whole, so that a number is never read cut
    // short ("1.5000000000e1" is 15, not 1.5).
    QString wert(const Erwartet& e) {
        const QString r = rest(e);
        qsizetype ende = std::min<qsizetype>(r.size(), kWertBreite);
        if (ende == kWertBreite && r[ende - 1].unicode() > 32)
            while (ende < r.size() && r[ende].unicode() > 32) ++ende;
        zuletzt_ = TrimBlanks(r.left(ende));
        return zuletzt_;
    }
    int32_t ganz(const Erwartet& e, long double von, long double bis) {
        const QString text = wert(e);
        int32_t value = 0;
        if (!TextToLong(text, value) || value < von || value > bis) falsch(e, text);
        return value;
    }
    long double reell(const Erwartet& e) {
        const QString text = wert(e);
        long double value = 0;
        if (!TextToReal(text, value)) falsch(e, text);
        return value;
    }
    // The value of the line read last is not what the record needs.
    [[noreturn]] void falsch(const Erwartet& e, const QString& found) const {
        const std::string zeile = std::to_string(next_);
        const std::string gefunden =
            found.isEmpty() ? std::string("Spalten 70 bis 79 sind leer") : "gefunden " + quote_found(ToL1(found));
        const std::string found_en =
            found.isEmpty() ? std::string("columns 70 to 79 are empty") : "found " + quote_found(ToL1(found));
        throw FileError(name_ + ", line " + zeile + ": expected " + e.what + ", " + found_en,
                        name_ + ", Zeile " + zeile + ": " + e.was + " erwartet, " + gefunden);
    }
    // The last value read, as the message quotes it.
    QString zuletzt() const { return zuletzt_; }

private:
    static constexpr qsizetype kWertBreite = 10;  // columns 70 to 79
    const QStringList& lines_;
    QString zuletzt_;
    std::string name_;
    qsizetype next_ = 2;  // title and date are skipped
};

// A real value held to its range.
long double reellImBereich(Leser& in, const Erwartet& e, const Wertebereich& b) {
    const long double value = in.reell(e);
    if (!b.enthaelt(value)) in.falsch(e, in.zuletzt());
    return value;
}

// A prefix: the trimmed value, held to the rule of the prefixes
// (common/control_values.h). The dialog refuses an empty one, also for the
// configuration, and one longer than its field (which would name other files
// if it were cut).
QString prefix(Leser& in, const Erwartet& e, PrefixKind kind) {
    const QString value = in.wert(e);
    const PrefixCheck check = check_prefix(ToL1(value), kind);
    if (check.result == PrefixCheck::TooLong) {
        const std::string n = std::to_string(kMaxPrefixLength);
        in.falsch({e.was + " von höchstens " + n + " Zeichen", e.what + " of at most " + n + " characters"}, value);
    }
    if (value.isEmpty() || !check.ok()) in.falsch(e, value);
    return value;
}

}  // namespace

void LeseSteuerparameter(const QStringList& lines, TSteuerParameter& ziel, const QString& name) {
    Leser in(lines, name);
    // Read into a copy: a refused file leaves the record as it was. Fields
    // whose lines the record does not have keep their values.
    TSteuerParameter p = ziel;
    const Erwartet art{"Simulationsart (s oder a)", "the run type (s or a)"};
    const QString modell = in.wert(art);
    p.Modell = TrimBlanks(modell.left(1)).toLower();
    // The writer and the model tell the run kinds by these two letters only.
    if (p.Modell != QLatin1String("s") && p.Modell != QLatin1String("a")) in.falsch(art, modell);
    p.KonfigurationsPrefix =
        prefix(in, {"Konfigurationsdatei (Präfix)", "the configuration prefix"}, PrefixKind::Configuration);
    p.istart = in.ganz({"ganze Zahl für istart (1: Neustart, 0: Folgelauf)", "an integer for istart (1 or 0)"}, 0, 1);
    p.isteps = in.ganz(mitBereich("ganze Zahl", "an integer", kBereichIsteps, "isteps (Anzahl Zeitschritte)",
                                  "isteps (the number of time steps)"),
                       kBereichIsteps.von, kBereichIsteps.bis);
    if (p.Modell == QLatin1String("s") && p.istart == 1) {
        const Erwartet z0 = mitBereich("Zahl", "a number", kBereichZ0ein, "z0ein (Rauhigkeitslänge in cm)",
                                       "z0ein (roughness length in cm)");
        p.z0ein = in.reell(z0);
        if (p.z0ein < 1) p.z0ein = 1;
        if (!kBereichZ0ein.enthaelt(p.z0ein)) in.falsch(z0, in.zuletzt());
        p.zanem = reellImBereich(in,
                                 mitBereich("Zahl", "a number", kBereichZanem, "zanem (Anemometerhöhe in m)",
                                            "zanem (anemometer height in m)"),
                                 kBereichZanem);
        // The model carries the inflow profile only above the roughness length.
        if (!AnemometerUeberRauhigkeit(p)) {
            const std::string z0m = ToL1(TrimBlanks(QRealToText(6, 2, std::round(p.z0ein) / 100)));
            in.falsch({"Anemometerhöhe über der Rauhigkeitslänge von " + z0m + " m für zanem",
                       "an anemometer height above the roughness length of " + z0m + " m for zanem"},
                      in.zuletzt());
        }
        p.uv0 = reellImBereich(in,
                               mitBereich("Zahl", "a number", kBereichUv0, "uv0 (Windgeschwindigkeit in m/s)",
                                          "uv0 (wind speed in m/s)"),
                               kBereichUv0);
        p.winku = reellImBereich(in,
                                 mitBereich("Zahl", "a number", kBereichWinku, "winku (Windrichtung in Grad)",
                                            "winku (wind direction in degrees)"),
                                 kBereichWinku);
        p.dtdz = reellImBereich(in,
                                mitBereich("Zahl", "a number", kBereichDtdz, "dtdz (Schichtung in K/100m)",
                                           "dtdz (stratification in K/100m)"),
                                kBereichDtdz);
        p.eeps = TrimBlanks(in.wert({"eeps (e oder k)", "eeps (e or k)"}).left(1)).toLower();
    }
    // The stop criterion as the model reads it from the file the writer
    // makes of it (the value trimmed and lower-cased, from column 70): "s",
    // or a time limit in the five columns 70 to 74 and nothing after them;
    // the limit must lie within the dialog's range as well.
    const Erwartet abbr = mitBereich("s oder ganze Zahl", "s or an integer", kBereichZeitlimit,
                                     "abbr (Abbruchkriterium in s)", "abbr (time limit in s)");
    const QString text = TrimBlanks(in.rest(abbr));
    const QString kriterium = text.toLower();
    const StopCriterionRead gelesen = read_stop_criterion(ToL1(kriterium));
    if (!gelesen.ok() ||
        (gelesen.result == StopCriterionRead::TimeLimit && !kBereichZeitlimit.enthaelt(gelesen.seconds)))
        in.falsch(abbr, text);
    p.abbr = FeldGetrimmt(kriterium, kAbbrLaenge);
    if (p.Modell == QLatin1String("a"))
        p.nik = in.ganz(mitBereich("ganze Zahl", "an integer", kBereichNik, "nik (Korrekturschritte)",
                                   "nik (correction steps)"),
                        kBereichNik.von, kBereichNik.bis);
    p.AusgabePrefix = prefix(in, {"Ausgabedateien (Präfix)", "the output prefix"}, PrefixKind::Result);
    if (p.MitWindfeld())
        p.WindfeldPrefix = prefix(in, {"Binär-Eingabedatei Windfeld (Präfix)", "the wind-field input prefix"},
                                  PrefixKind::Result);
    if (p.MitKonzentration())
        p.KonzentrationsPrefix =
            prefix(in, {"Binär-Eingabedatei Konzentration (Präfix)", "the concentration input prefix"},
                   PrefixKind::Result);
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
