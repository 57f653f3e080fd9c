#include "graphics/result_files.h"

#include "common/errors.h"
#include "common/limits.h"
#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/level_datei.h"
#include "shell/zroutines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace zephlo {

namespace {

// What separates values for the graphics: the blank and every character
// below it.
bool Trenner(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The graphics' scanner: sequential reading of the files the graphics open
// (configurations, the tools' geometry files, statistics files; the tools'
// level files go through the front end's level-file reader,
// shell/level_datei.h). Numbers are read across line ends, a line can be
// taken whole or skipped, and a failed read reports false: the readers then
// stop and keep what they have read. Every character up to the blank (line
// ends, tabs and other control characters) separates values. It is not the editor's scanner (editor/konf_scanner.h), which
// separates values by blanks and tabs only and reports every value it cannot
// read as an error.
class GrafikScanner {
public:
    explicit GrafikScanner(const std::string& path) : text_(read_file(path)) {}

    bool eof() const { return pos_ >= text_.size(); }
    // Number of the line the next read starts in (from 1).
    int lineNumber() const { return line_; }

    // The rest of the current line; moves to the next line.
    bool readLine(std::string& line) {
        if (eof()) return false;
        ++line_;
        const size_t end = text_.find('\n', pos_);
        const size_t stop = end == std::string::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        return true;
    }
    void skipLine() {
        std::string ignored;
        readLine(ignored);
    }
    // Up to n characters of the current line.
    std::string readChars(size_t n) {
        std::string s;
        while (s.size() < n && pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') s += text_[pos_++];
        return s;
    }
    bool readInt(int& value) {
        std::string t;
        long long v = 0;
        if (!token(t) || !parse_int(t, v) || v < INT32_MIN || v > INT32_MAX) return false;
        value = static_cast<int>(v);
        return true;
    }
    bool readReal(double& value) {
        std::string t;
        return token(t) && parse_real(t, value);
    }

private:
    bool token(std::string& t) {
        while (pos_ < text_.size() && Trenner(text_[pos_])) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (eof()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !Trenner(text_[pos_])) ++pos_;
        t = text_.substr(start, pos_ - start);
        return true;
    }

    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
};

const CharSet kBlank = MakeCharSet(" ");

std::string ErstesWort(const std::string& line) { return TrimBlanks(NthWord(1, line, kBlank)); }

std::string Gross(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Finite and strictly ascending lines 0..n.
bool Aufsteigend(const std::array<double, kMaxGitterLinien>& linien, int n) {
    for (int i = 0; i <= n; ++i) {
        if (!std::isfinite(linien[static_cast<size_t>(i)])) return false;
        if (i > 0 && !(linien[static_cast<size_t>(i)] > linien[static_cast<size_t>(i - 1)])) return false;
    }
    return true;
}

bool LiesLinien(GrafikScanner& f, int n, std::array<double, kMaxGitterLinien>& linien) {
    for (int i = 0; i <= n; ++i)
        if (!f.readReal(linien[static_cast<size_t>(i)])) return false;
    return true;
}

void LiesKonfigurationRest(GrafikScanner& f, TGraphDaten& d, KonfigurationGelesen& r) {
    // The x and y lines are what the drawing needs; the level boundaries
    // are kept as far as they can be read.
    if (!LiesLinien(f, d.nx, d.XLinie) || !LiesLinien(f, d.ny, d.YLinie)) return;
    r.gitter = true;
    if (!LiesLinien(f, d.nz, d.ZLinie)) return;
    for (int j = d.ny - 1; j >= 0; --j)
        for (int i = 0; i < d.nx; ++i) {
            int wert = 0;
            if (!f.readInt(wert)) return;
            if (wert > 0) d.GebaeudeZellen.push_back({i, j, wert});
        }
    f.skipLine();
    std::string line;
    if (!f.readLine(line)) return;
    const char modus = line.empty() ? '\0' : line[0];
    f.skipLine();
    if (modus != 'j') {
        for (int n = 0; n < d.nx * d.ny; ++n) {
            int klasse = 0;
            if (!f.readInt(klasse)) return;
        }
        f.skipLine();
    }
    if (!f.readLine(line)) return;
    d.Substanz = ErstesWort(line);
    d.QuellZellen.clear();
    while (!f.eof()) {
        TQuellZelle q;
        q.Typ = f.readChars(3);
        if (!f.readInt(q.i) || !f.readInt(q.j) || !f.readInt(q.k) || !f.readReal(q.q)) return;
        f.skipLine();
        d.QuellZellen.push_back(q);
    }
}

}  // namespace

bool TGraphDaten::IstStatistik() const { return Gross(Erweiterung) == ".SKW"; }

KonfigurationGelesen LiesKonfiguration(const std::string& name, TGraphDaten& d) {
    d.GebaeudeZellen.clear();
    KonfigurationGelesen r;
    GrafikScanner f(name);
    std::string line;
    f.readLine(line);
    while (!f.eof() && ErstesWort(line).substr(0, 1) == "!") f.readLine(line);
    const std::string kopf = TrimBlanks(line);
    auto zahl = [&](int n, int& v) {
        long long x = 0;
        if (!parse_int(TrimBlanks(NthWord(n, kopf, kBlank)), x) || x < INT32_MIN || x > INT32_MAX) return false;
        v = static_cast<int>(x);
        return true;
    };
    int nx = 0, ny = 0, nz = 0;
    const bool gelesen = zahl(1, nx) && zahl(2, ny) && zahl(3, nz);
    if (!gelesen || nx < 1 || ny < 1 || nz < 1) {
        r.fehler = name + " enthält kein lesbares Rechengitter (Zeile 1: Zellenzahlen nx, ny, nz erwartet).";
        return r;
    }
    if (nx > kMaxGitterZellen || ny > kMaxGitterZellen || nz > kMaxGitterZellen) {
        // The counts of a refused grid are not kept: nothing may loop over them.
        r.kopf = true;
        r.fehler = name + ": Das Rechengitter hat " + std::to_string(nx) + " x " + std::to_string(ny) + " x " +
                   std::to_string(nz) + " Zellen; angezeigt werden können höchstens " +
                   std::to_string(kMaxGitterZellen) + " Zellen je Richtung.";
        return r;
    }
    d.nx = nx;
    d.ny = ny;
    d.nz = nz;
    r.kopf = true;
    // A missing or unreadable angle is 0 (the conversion's failure position
    // is no angle); a finite one is taken modulo 360.
    long double winkel = 0;
    if (!TextToReal(NthWord(4, kopf, kBlank), winkel)) winkel = 0;
    if (!std::isfinite(winkel)) {
        r.fehler = name + ": Der Drehwinkel in Zeile 1 ist keine endliche Zahl.";
        return r;
    }
    // The bound of the model and the editor (common/limits.h).
    if (!(std::fabs(winkel) <= kMaxAngle)) {
        r.fehler = name + ": Der Drehwinkel in Zeile 1 liegt nicht zwischen " + float_text(-kMaxAngle) + " und " +
                   float_text(kMaxAngle) + " Grad.";
        return r;
    }
    d.DrehWinkel = std::fmod(winkel, 360.0L);
    LiesKonfigurationRest(f, d, r);
    if (!r.gitter) {
        r.fehler = name + " enthält nicht alle Gitterlinien des Rechengitters.";
    } else if (d.XLinie[static_cast<size_t>(d.nx)] == d.XLinie[0] ||
               d.YLinie[static_cast<size_t>(d.ny)] == d.YLinie[0]) {
        r.fehler = name + " beschreibt ein Rechengitter ohne Ausdehnung.";
    } else if (!Aufsteigend(d.XLinie, d.nx) || !Aufsteigend(d.YLinie, d.ny)) {
        r.fehler = name + ": Die Gitterlinien in x und y müssen endlich sein und streng aufsteigen.";
    } else {
        // The normalised grid (300 units high) must stay finite.
        const double massstab = 300 / (d.YLinie[static_cast<size_t>(d.ny)] - d.YLinie[0]);
        const double breite = (d.XLinie[static_cast<size_t>(d.nx)] - d.XLinie[0]) * massstab;
        if (!std::isfinite(massstab) || !std::isfinite(breite))
            r.fehler = name + " beschreibt ein Rechengitter, dessen Seiten sich nicht darstellen lassen.";
    }
    return r;
}

void LiesWindfeld(const std::string& name, TGraphDaten& d, double& wmin, double& wmax) {
    d.WindZellen.clear();
    wmax = -99;
    wmin = 99;
    TLevelDatei f(name);
    // A refused line leaves no part of the level behind.
    std::vector<TWindZelle> zellen;
    double kleinstes = 99, groesstes = -99;
    TWindZelle z;
    double uvw[3] = {};
    while (f.LiesZelle(z.i, z.j, {"u", "v", "w"}, uvw)) {
        z.u = uvw[0];
        z.v = uvw[1];
        z.w = uvw[2];
        zellen.push_back(z);
        kleinstes = std::min(kleinstes, z.w);
        groesstes = std::max(groesstes, z.w);
    }
    d.WindZellen = std::move(zellen);
    wmin = kleinstes;
    wmax = groesstes;
}

void LiesKonzentration(const std::string& name, TGraphDaten& d, double& maximum) {
    d.WertZellen.clear();
    maximum = -99;
    TLevelDatei f(name);
    const std::string substanz = f.LiesKopf();
    // A refused line leaves no part of the level behind.
    std::vector<TWertZelle> zellen;
    double groesstes = -99;
    TWertZelle z;
    while (f.LiesZelle(z.i, z.j, {"die Konzentration"}, &z.Wert)) {
        if (z.Wert > groesstes) groesstes = z.Wert;
        if (z.Wert > 0) zellen.push_back(z);
    }
    d.Substanz = substanz;
    d.WertZellen = std::move(zellen);
    maximum = groesstes;
}

void LiesKennwerte(const std::string& name, int spalte, TGraphDaten& d, double& maximum) {
    d.WertZellen.clear();
    maximum = -99;
    GrafikScanner f(name);
    std::string line = "Anfang";
    while (!f.eof() && Gross(ErstesWort(line)) != "ENDE") f.readLine(line);
    long double level = 0;
    d.KennwertLevel = TextToReal(TrimBlanks(NthWord(2, line, kBlank)), level) && std::fabs(level) < 1e9L
                          ? static_cast<int>(std::nearbyint(level))
                          : 0;
    while (!f.eof()) {
        TWertZelle z;
        if (!f.readInt(z.i) || !f.readInt(z.j)) return;
        double ignored = 0;
        for (int s = 0; s < spalte; ++s)
            if (!f.readReal(ignored)) return;
        if (!f.readReal(z.Wert)) return;
        f.skipLine();
        if (z.Wert > maximum) maximum = z.Wert;
        if (z.Wert > 0) d.WertZellen.push_back(z);
    }
}

std::string LevelDateiName(const std::string& basis, int n) {
    return basis + (n < 10 ? ".~0" : ".~") + std::to_string(n);
}

void NormiereKoordinaten(TGraphDaten& d) {
    d.Massstab = 300 / (d.YLinie[static_cast<size_t>(d.ny)] - d.YLinie[0]);
    d.XUrsprung = d.XLinie[0];
    d.YUrsprung = d.YLinie[0];
    for (int i = 0; i <= d.nx; ++i) d.XLinie[static_cast<size_t>(i)] = (d.XLinie[static_cast<size_t>(i)] - d.XUrsprung) * d.Massstab;
    for (int j = 0; j <= d.ny; ++j) d.YLinie[static_cast<size_t>(j)] = (d.YLinie[static_cast<size_t>(j)] - d.YUrsprung) * d.Massstab;
}

}  // namespace zephlo
