/*
 * Reads and builds the text files of the statistical evaluation, working on whole files at once.
 * LiesZeilen splits a file into lines, and most readers then take words from fixed line numbers.
 * The computation-speed reader instead walks the text as a stream of numbers with Strom. Readers
 * report faults through the given TStatMelder or through a status value and keep no state of their
 * own. The text builders return the file content and leave the writing to the caller. Word
 * positions are 1-based and split on blanks only, so a tab inside a line stays part of a word.
 */
#include "statistics/stat_dateien.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "shell/laeufe.h"
#include "shell/level_datei.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <cctype>
#include <cmath>

namespace zephlo::statistik {

namespace {

// Built once on first use and shared by every word lookup in this file.
const CharSet& Blank() {
    static const CharSet blank = MakeCharSet(" ");
    return blank;
}

std::string Wort(int n, const std::string& line) { return NthWord(n, line, Blank()); }

// False when the line holds fewer than n words or word n is not a complete real number; v then
// holds whatever TextToReal left, not a value read.
bool WortReal(int n, const std::string& line, long double& v) { return TextToReal(Wort(n, line), v); }

// Numbers read as a stream: blanks, tabs and line ends separate them.
class Strom {
public:
    // The whole file is read at construction; pos_ is the next unread byte and is shared by wort,
    // real and zeile, so calls must come in reading order.
    explicit Strom(const std::string& path) : text_(read_file(path)) {}
    bool eof() const { return pos_ >= text_.size(); }
    // Skips every separator, line ends included, so blank lines between numbers are passed over;
    // false only when nothing but separators is left.
    bool wort(std::string& w) {
        while (pos_ < text_.size() && Trenner(text_[pos_])) ++pos_;
        if (eof()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !Trenner(text_[pos_])) ++pos_;
        w = text_.substr(start, pos_ - start);
        return true;
    }
    // The word is consumed even when it is not a number; callers stop at the first false.
    bool real(long double& v) {
        std::string w;
        return wort(w) && TextToReal(w, v);
    }
    // After wort this yields the rest of the current line, which is empty when the word ended at
    // the line end, and moves past the LF.
    bool zeile(std::string& line) {
        if (eof()) return false;
        const size_t end = text_.find('\n', pos_);
        const size_t stop = end == std::string::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        return true;
    }
    void restDerZeile() {
        std::string ignoriert;
        zeile(ignoriert);
    }

private:
    static bool Trenner(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    std::string text_;
    size_t pos_ = 0;
};

}  // namespace

// Splits at LF only and drops one CR before it, so LF and CR LF files give the same lines; a final
// line end adds no empty line, and an empty file gives none.
std::vector<std::string> LiesZeilen(const std::string& path) {
    const std::string text = read_file(path);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        const size_t stop = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(pos, stop - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool LeseWindstatistik(const QString& name, TWindstatistik& ws, TStatMelder& m) {
    const std::string path = ToPath(name);
    if (!file_exists(path)) {
        const QString text = QStringLiteral("Windstatistikdatei ") + name + QStringLiteral(" existiert nicht ! ");
        m.fehler(text);
        m.log(text);
        return false;
    }
    const std::vector<std::string> z = LiesZeilen(path);
    // Line n is 1-based; a line past the end reads as empty, so its words fail and set ok to false
    // instead of indexing out of range.
    auto zeile = [&z](size_t n) { return n <= z.size() ? z[n - 1] : std::string(); };
    bool ok = true;
    ws = TWindstatistik{};
    const std::string titel = zeile(1);
    if (!WortReal(2, titel, ws.zs)) ok = false;
    // A height of 0 or less cannot scale the class speeds.
    if (ok && !(ws.zs > 0)) ok = false;
    std::string gross = titel;
    for (char& c : gross) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The match ignores case because the title is upper-cased byte by byte first.
    ws.Freiland = gross.find("FREILAND") != std::string::npos;

    const int worte = CountWords(zeile(2), Blank());
    if (worte == 36 || worte == 18 || worte == 12) {
        ws.w = 360 / worte;
        ws.ErsterWinkel = worte == 12 ? 0 : ws.w;
        ws.LetzterWinkel = worte == 12 ? 330 : 360;
        for (int O = 1; O <= kKlassen; ++O) {
            for (int P = 1; P <= kStufen; ++P) {
                const size_t n = static_cast<size_t>(2 + kStufen * (O - 1) + (P - 1));
                if (n > z.size()) {
                    ok = false;
                    // A missing line marks the file faulty, but the loops go on, so every other
                    // line is still read.
                    continue;
                }
                for (int k = 1; k <= worte; ++k) {
                    int32_t v = 0;
                    if (!TextToLong(Wort(k, z[n - 1]), v)) {
                        ok = false;
                        continue;
                    }
                    // Twelve sectors: column 1 is 0 degrees, the last sector.
                    const int L = worte == 12 ? (k == 1 ? 12 : k - 1) : k;
                    // Integers are stored as fractions: 2500 becomes 0.025.
                    ws.F[static_cast<size_t>(L - 1)][static_cast<size_t>(O - 1)][static_cast<size_t>(P - 1)] =
                        static_cast<long double>(v) * 1e-5L;
                }
            }
        }
    }
    long double s = 0;
    ws.S = WortReal(1, zeile(56), s) ? s : 1.0L;
    if (!(ws.S > 0)) ok = false;  // a factor of 0 or less leaves no speed to scale
    if (!ok) {
        const QString text = QStringLiteral("Windstatistikdatei ") + name + QStringLiteral(" ist fehlerhaft !");
        m.fehler(text);
        m.log(text);
    }
    return ok;
}

bool LeseParameterdatei(const QString& name, TVerkehrsParameter& p, TStatMelder& m) {
    const std::string path = ToPath(name);
    if (!file_exists(path)) {
        m.fehler(QStringLiteral("Parameterdatei ") + name + QStringLiteral(" existiert nicht ! "));
        return false;
    }
    const std::vector<std::string> z = LiesZeilen(path);
    auto zeile = [&z](size_t n) { return n <= z.size() ? z[n - 1] : std::string(); };
    bool ok = true;
    for (size_t n = 2; n <= 7; ++n)
        for (int k = 4; k <= 8; ++k) {
            long double v = 0;
            if (!WortReal(k, zeile(n), v)) ok = false;
        }
    const std::string par = ok ? zeile(9) : zeile(8);
    // Word k+1 goes to the k-th target in this order; a word that fails leaves that field as p
    // held it.
    long double* ziele[4] = {&p.a, &p.du, &p.us, &p.K};
    for (int k = 0; k < 4; ++k) {
        long double v = 0;
        if (WortReal(k + 1, par, v))
            *ziele[k] = v;
        else
            ok = false;
    }
    if (p.a < 0 || p.du < 0 || p.us < 0 || p.K < 0) {
        const QString text = QStringLiteral("Negative Parameter in ") + name;
        m.fehler(text);
        m.log(text);
        ok = false;
    }
    // Apart from negative values, a faulty file gets a log line but no box here.
    if (!ok) m.log(QStringLiteral("Parameterdatei ") + name + QStringLiteral(" ist fehlerhaft !"));
    return ok;
}

RechenwerteStatus LeseRechenwerte(const QString& name, std::array<long double, kStufen>& x) {
    const std::string path = ToPath(name);
    if (!file_exists(path)) return RechenwerteStatus::Fehlt;
    Strom f(path);
    // Read into a local array so that x keeps its old values unless all kStufen speeds are good.
    std::array<long double, kStufen> gelesen{};
    for (long double& v : gelesen) {
        // A speed of 0 or less would divide by zero in the speed factor.
        if (!f.real(v) || !(v > 0)) return RechenwerteStatus::Fehlerhaft;
        // Each speed is the first number of its line; the rest of that line is ignored.
        f.restDerZeile();
    }
    x = gelesen;
    return RechenwerteStatus::Gelesen;
}

std::vector<TIndex> LeseIndexdatei(const QString& name) {
    std::vector<TIndex> liste;
    const std::string path = ToPath(name);
    if (!file_exists(path)) return liste;
    // Lines without integers as words 1 and 2, headers included, are skipped without a report.
    for (const std::string& line : LiesZeilen(path)) {
        TIndex ij;
        if (TextToLong(Wort(1, line), ij.I) && TextToLong(Wort(2, line), ij.J)) liste.push_back(ij);
    }
    return liste;
}

void LeseKonzSchicht(const QString& name, std::string& substanz, std::vector<TKonzZelle>& zellen) {
    TLevelDatei f(ToPath(name));
    substanz = f.LiesKopf();
    // Cells are appended to zellen, which is not cleared first; z is reused for each record.
    TKonzZelle z;
    double c = 0;
    while (f.LiesZelle(z.I, z.J, {"die Konzentration"}, &c)) {
        z.Konz = static_cast<float>(c);
        zellen.push_back(z);
    }
}

LaufLogStatus LeseLaufLog(const QString& name, TLaufLog& log, QString& meldung) {
    const std::string path = ToPath(name);
    // A folder of that name is a log that cannot be read.
    if (!file_exists(path) && !directory_exists(path)) return LaufLogStatus::Fehlt;
    const IniFile ini(path);
    // The IniFile is asked only for its read error here; an unreadable file or folder is reported
    // with that text.
    if (!ini.read_error().empty()) {
        meldung = QString::fromStdString(ini.read_error());
        return LaufLogStatus::Unlesbar;
    }
    // A key that is missing takes its default; one that holds no number is refused.
    auto zahl = [&](const char* section, const char* key, long double& ziel, long double def) {
        // Set before the read, so a key that is missing keeps the default.
        ziel = def;
        return LeseLogZahl(ini, name, section, key, ziel, meldung);
    };
    // Only these two keys are required: a missing one gets its own status, and text that is not a
    // number gets Fehlerhaft.
    if (const LogWert w = zahl("Anstroemung", "Anemometerhoehe", log.za, 0); w != LogWert::Zahl)
        return w == LogWert::Fehlt ? LaufLogStatus::KeineAnemometerhoehe : LaufLogStatus::Fehlerhaft;
    if (const LogWert w = zahl("Anstroemung", "Geschwindigkeit", log.Ua, 0); w != LogWert::Zahl)
        return w == LogWert::Fehlt ? LaufLogStatus::KeineGeschwindigkeit : LaufLogStatus::Fehlerhaft;
    const struct {
        const char* section;
        const char* key;
        long double* ziel;
        long double def;
    } weitere[] = {{"Anstroemung", "Stabilitaet", &log.Stabilitaet, 0},
                   {"Anstroemung", "z0ein", &log.z0ein, 10},
                   {"Anstroemung", "Referenzhoehe", &log.Href, 100},
                   {"Konfiguration", "x0", &log.x0, 0},
                   {"Konfiguration", "y0", &log.y0, 0}};
    for (const auto& w : weitere)
        if (zahl(w.section, w.key, *w.ziel, w.def) == LogWert::KeineZahl) return LaufLogStatus::Fehlerhaft;
    return LaufLogStatus::Ok;
}

bool SektorPrefix(const QString& logName, int d, std::string& prefix) {
    const IniFile ini(ToPath(logName));
    // The default "abcde" marks a missing key; a stored value is cut to its first 8 characters.
    const std::string v = ini.read_string("Ausgabedatei", "Winkel" + std::to_string(d), "abcde");
    prefix.clear();
    if (v == "abcde") return false;
    prefix = v.substr(0, 8);
    return true;
}

std::string CsliceSteuerung(const QString& ergebnis, const QString& geometrie, const QString& ordner,
                            const QString& basis, int selektor) {
    // One item per line; only the selector is written without ToolZeile.
    return ToolZeile(ergebnis) + ToolZeile(geometrie) + ToolZeile(ordner) + ToolZeile(basis) +
           std::to_string(selektor) + "\n";
}

std::string VprofEingabe(long double Ua, long double za, long double stabilitaet, long double z0ein,
                         long double Href) {
    std::string t;
    // Each value is right-aligned in 8 characters with 2 decimals: 1.5 gives "    1.50".
    for (long double v : {Ua, za, stabilitaet, z0ein, Href}) t += RealToText(8, 2, v) + "\n";
    return t;
}

bool LiesVprofAntwort(const std::string& path, long double& uref) {
    if (!file_exists(path)) return false;
    const std::vector<std::string> z = LiesZeilen(path);
    if (z.size() < 6) return false;
    const CharSet trenner = MakeCharSet(" \t");
    return TextToReal(NthWord(1, z[5], trenner), uref);
}

std::string ZeitfunktionText(const TZeitfunktion& z, const QString& jetzt) {
    std::string t = ToL1(QStringLiteral("Datei erstellt von WinZEPLO am: ") + jetzt) + "\n";
    // After the header line, one line per slice: factor f and frequency h, each 8 wide with 4
    // decimals.
    for (const TZeitscheibe& s : z.s) t += RealToText(8, 4, s.f) + " " + RealToText(8, 4, s.h) + "\n";
    return t;
}

bool LiesZeitfunktion(const std::string& path, TZeitfunktion& z) {
    const std::vector<std::string> zeilen = LiesZeilen(path);
    // Works on a copy, so z is replaced only after all four slices have been read and Ableiten has
    // run.
    TZeitfunktion neu = z;
    for (size_t k = 0; k < 4; ++k) {
        if (k + 2 > zeilen.size()) return false;
        const std::string& line = zeilen[k + 1];
        if (!WortReal(1, line, neu.s[k].f) || !WortReal(2, line, neu.s[k].h)) return false;
    }
    neu.Ableiten();
    z = neu;
    return true;
}

}  // namespace zephlo::statistik
