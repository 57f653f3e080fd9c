/*
 * Derives a series' file names and reads numbers from run logs. RichtungsPrefix and ErgebnisEndung
 * build names from their inputs alone. KopiereAnstroemung checks each inflow key of the source log
 * with LeseLogZahl before it creates the target. LeseLogZahl takes the key's range from
 * LogBereich, so a copied value and a value read later are held to the same limits.
 */
#include "shell/laeufe.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

namespace zephlo {

QString RichtungsPrefix(const QString& base, int d) {
    // Eight "_" are appended first so that left(5) always has five characters: "x", 5 -> "x____" +
    // "5" = "x____5"; the final left(8) cuts only a base whose degrees run to four digits or more.
    return (base + QStringLiteral("________")).left(5).append(QString::number(d)).left(8);
}

QString ErgebnisEndung(const TSteuerParameter& p) {
    return p.Stroemung() ? QStringLiteral(".ZWU") : QStringLiteral(".ZWK");
}

namespace {
// What the copy writes for a key the source log does not have.
std::string FehltText() { return ToL1(QStringLiteral("§ § § § ")); }
}  // namespace

void KopiereAnstroemung(const QString& vonLog, const QString& nachLog) {
    const IniFile von(ToPath(vonLog));
    // The source is read and checked before the target is opened, so a failure here leaves the
    // target untouched.
    if (!von.read_error().empty()) throw FileError(ToPath(vonLog) + ": cannot be read", von.read_error());
    const std::pair<const char*, const char*> keys[] = {
        {"Anstroemung", "Anemometerhoehe"}, {"Anstroemung", "Geschwindigkeit"}, {"Anstroemung", "Stabilitaet"},
        {"Anstroemung", "z0ein"},           {"Konfiguration", "x0"},           {"Konfiguration", "y0"}};
    // A value the series would refuse is refused in the log it stands in,
    // before the new log is made, so that no copy of it is left behind.
    for (const auto& [section, key] : keys) {
        long double value = 0;
        QString meldung;
        // Only KeineZahl stops the copy; a missing key (Fehlt) is copied below as the marker text.
        if (LeseLogZahl(von, vonLog, section, key, value, meldung) == LogWert::KeineZahl)
            throw FileError(ToPath(vonLog) + ": a value of [" + section + "] " + key + " cannot be used",
                            meldung.toStdString());
    }
    IniFile nach(ToPath(nachLog));
    nach.set_deferred(true);
    const std::string fehlt = FehltText();
    // read_string's default puts the marker under a key the source lacks, and LeseLogZahl later
    // reports that key as Fehlt.
    for (const auto& [section, key] : keys) nach.write_string(section, key, von.read_string(section, key, fehlt));
    nach.update_file();
}

namespace {
// A reference height as the reference-height wind tool takes it (it reads
// the value written with 2 decimals in single precision).
constexpr Wertebereich kBereichReferenzhoehe{0.1L, kProfileTop, 2};
// The build fails if the lowest reference height and kMinProfileHeight drift apart in single
// precision.
static_assert(static_cast<float>(kBereichReferenzhoehe.von) == kMinProfileHeight);
constexpr Wertebereich kBereichKoordinate{-kMaxMapCoordinate, kMaxMapCoordinate, 2};
}  // namespace

const Wertebereich* LogBereich(const char* section, const char* key) {
    const struct {
        const char* section;
        const char* key;
        const Wertebereich* bereich;
    } bereiche[] = {{"Anstroemung", "Anemometerhoehe", &kBereichZanem}, {"Anstroemung", "Geschwindigkeit", &kBereichUv0},
                    {"Anstroemung", "Stabilitaet", &kBereichDtdz},      {"Anstroemung", "z0ein", &kBereichZ0ein},
                    {"Anstroemung", "Referenzhoehe", &kBereichReferenzhoehe}, {"Konfiguration", "x0", &kBereichKoordinate},
                    {"Konfiguration", "y0", &kBereichKoordinate}};
    // Names match without regard to case. "Referenzhoehe" has a range here although
    // KopiereAnstroemung does not copy it.
    for (const auto& b : bereiche)
        if (equals_nocase(b.section, section) && equals_nocase(b.key, key)) return b.bereich;
    return nullptr;
}

LogWert LeseLogZahl(const IniFile& log, const QString& name, const char* section, const char* key,
                    long double& value, QString& meldung) {
    if (!log.value_exists(section, key)) return LogWert::Fehlt;
    const std::string text = log.read_string(section, key, "");
    // Both sides are trimmed, so the marker counts as missing with or without its trailing blank.
    if (trim_blanks(text) == trim_blanks(FehltText())) return LogWert::Fehlt;
    const Wertebereich* bereich = LogBereich(section, key);
    long double v = 0;
    // Without a range any parsed number is taken. A number outside its range fails exactly like
    // unparsable text, and value keeps what it held.
    if (TextToReal(text, v) && (!bereich || bereich->enthaelt(v))) {
        value = v;
        return LogWert::Zahl;
    }
    // Gives e.g. "lauf.log, Zeile 7: Zahl für Geschwindigkeit in [Anstroemung] erwartet, der Wert
    // ist leer", with the range's text before "für" when the key has one.
    meldung = name + QStringLiteral(", Zeile ") + QString::number(log.key_line_number(section, key)) +
              QStringLiteral(": Zahl ") + (bereich ? bereich->Text() + QStringLiteral(" ") : QString()) +
              QStringLiteral("für ") + QString::fromLatin1(key) + QStringLiteral(" in [") +
              QString::fromLatin1(section) + QStringLiteral("] erwartet, ") +
              (text.empty() ? QStringLiteral("der Wert ist leer")
                            : QStringLiteral("gefunden ") + QString::fromStdString(quote_found(text)));
    return LogWert::KeineZahl;
}

}  // namespace zephlo
