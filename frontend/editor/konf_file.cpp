/*
 * Reads and writes the configuration file and its reference file. ReadKonfText parses the counts,
 * rotation and reference point of the first line, the x, y and z grid lines, a level per cell, the
 * roughness block, the substance line and the sources into a KonfDaten, throwing FileError at the
 * first value it refuses. KonfText writes the same layout, and CheckKonfWritable checks the values
 * before saving, then reads KonfText's output back through ReadKonfText. The reference text holds
 * three control points and the background bitmap; ApplyReferenzText returns false for a file it
 * cannot use.
 */
#include "editor/konf_file.h"

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "editor/konf_scanner.h"
#include "shell/zroutines.h"

#include <cctype>
#include <cfloat>
#include <cmath>

namespace zephlo {

namespace {

// Words of the header and substance lines are separated by blanks only.
const CharSet kBlank = MakeCharSet(" ");

// A value for a message: huge values in a short exponent form.
std::string Meldungswert(Real v) {
    // Finite values below 1e9 in magnitude get two decimals; larger ones a mantissa with four
    // decimals and a decimal exponent, e.g. 2.5e12 gives mantissa 2.5 and E12, which keeps the
    // message short.
    if (!std::isfinite(v) || std::fabs(v) < 1e9L) return RealToText(0, 2, v);
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    return RealToText(0, 4, v / std::pow(10.0L, e)) + "E" + std::to_string(e);
}

// The values are shown as written: rounded, 0.001 would read as '0.00' and
// 1000000.04 as '1000000.0', like values the rule accepts.
void ReadLines(TextScanner& in, std::array<TGitterLinie, kMaxLinien>& lines, int n, const char* what) {
    std::string before;
    for (int i = 0; i <= n; ++i) {
        std::string text;
        lines[i].Modell = in.real(what, &text);
        lines[i].Fest = false;
        lines[i].Anzeige = 0;
        // The refused value is quoted in the text it was written in.
        if (!GitterlinieZulaessig(lines[i].Modell)) in.fail(std::string(what) + " von -1000000 bis 1000000 m", text);
        // The editor's own spacing, wider than the model's millimetre: closer
        // lines cannot be written back with one decimal (a small allowance
        // for the binary value of numbers like 0.3).
        if (i > 0 && !(lines[i].Modell - lines[i - 1].Modell >= kMinLinienAbstand - 1e-9L))
            in.fail(std::string(what) + " mindestens 0.1 m größer als die vorige (" + quote_found(before) +
                        "; der Editor schreibt Gitterlinien mit einer Nachkommastelle)",
                    text);
        // Kept so a spacing message can quote the previous value as written.
        before = text;
    }
    // Entries past n are reset, so nothing of a previously loaded grid is left beyond the new
    // count.
    for (int i = n + 1; i < kMaxLinien; ++i) lines[i] = TGitterLinie{};
}

int32_t Count(const std::string& name, const std::string& word, int lowest, const char* what) {
    int32_t v = 0;
    // A word that is no integer or lies outside lowest to kMaxZellen is refused. nx and ny need at
    // least 2 because the editor's border-row checks read rows 1 and ny - 2.
    if (!TextToLong(word, v) || v < lowest || v > kMaxZellen)
        throw FileError(name + ", Zeile 1: " + what + " von " + std::to_string(lowest) + " bis " +
                        std::to_string(kMaxZellen) + " erwartet, gefunden " + quote_found(word));
    return v;
}

}  // namespace

// Finite and within float range, so the value does not overflow to infinity in the model's single
// precision.
bool ModellWert(Real v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// Compared in single precision, as the model reads the values: what one of
// the two accepts, the other accepts too.
bool GeschwindigkeitZulaessig(Real v) {
    return ModellWert(v) && static_cast<float>(v) >= 0.0f && static_cast<float>(v) <= kMaxStoffGeschwindigkeit;
}

bool QuellstaerkeZulaessig(Real v) {
    return ModellWert(v) && static_cast<float>(v) >= 0.0f && static_cast<float>(v) <= kMaxSourceStrength;
}

void ReadKonfText(const std::string& name, const std::string& text, KonfDaten& k) {
    TextScanner in(name, text);
    std::string line1;
    if (!in.readln(line1)) in.fail("Zellenzahlen", "");
    k.nx = Count(name, NthWord(1, line1, kBlank), 2, "Zellenzahl nx");
    k.ny = Count(name, NthWord(2, line1, kBlank), 2, "Zellenzahl ny");
    k.nz = Count(name, NthWord(3, line1, kBlank), 1, "Zellenzahl nz");
    long double v = 0;
    const std::string winkel = NthWord(4, line1, kBlank);
    // The negated comparison also refuses NaN; the value is stored as read.
    if (!TextToReal(winkel, v) || !(std::fabs(v) <= kMaxWinkel))
        throw FileError(name + ", Zeile 1: Drehung der x-Achse von " + float_text(-kMaxAngle) + " bis " +
                            float_text(kMaxAngle) + " Grad erwartet, gefunden " + quote_found(winkel));
    k.Drehung = v;
    for (int w = 5; w <= 6; ++w) {
        const std::string word = NthWord(w, line1, kBlank);
        Real& ref = w == 5 ? k.RefX : k.RefY;
        // A missing or unreadable word becomes 0; a readable value outside the coordinate range is
        // refused.
        ref = TextToReal(word, v) ? v : 0;
        if (!KoordinateZulaessig(ref))
            throw FileError(name + ", Zeile 1: Referenzkoordinate von -1E9 bis 1E9 m erwartet, gefunden " + quote_found(word));
    }

    ReadLines(in, k.XLinien, k.nx, "x-Gitterlinie");
    ReadLines(in, k.YLinien, k.ny, "y-Gitterlinie");
    ReadLines(in, k.ZLinien, k.nz, "Gitterhöhe");
    // The ground line must be exactly 0.
    if (k.ZLinien[0].Modell != 0) in.fail("Gitterhöhe 0.0 des Bodens", RealToText(0, 1, k.ZLinien[0].Modell));

    // Cells are allocated only once nx and ny are known. Levels index ZLinien, hence 0 to nz; each
    // grid row is one text line and readln moves on after its values.
    k.AllocCells();
    for (auto& row : k.Zellen) {
        for (TZelle& c : row) {
            c.Level = in.integer("Gebäudehöhe (Level)");
            if (c.Level < 0 || c.Level > k.nz)
                in.fail("Gebäudehöhe von 0 bis " + std::to_string(k.nz), std::to_string(c.Level));
        }
        in.readln();
    }

    std::string mode;
    // Blank lines before the mode are skipped; only the first character of the trimmed line
    // counts.
    while (TrimBlanks(mode).empty()) {
        if (!in.readln(mode)) in.fail("Rauhigkeitsmodus", "");
    }
    k.RauhigkeitsModus = TrimBlanks(mode)[0];
    // The model refuses negative roughness lengths. A refused value is shown
    // as written, so that it never reads like a bound (-0.001, not -0.00).
    auto roughness = [&in](const char* what) {
        std::string t;
        const Real v = in.real(what, &t);
        if (!ModellWert(v) || v < 0) in.fail(std::string(what) + " von 0 bis 3.4E+38 cm", t);
        return v;
    };
    // Mode 'j' carries a ground and a wall roughness; any other mode carries the wall roughness
    // and then a class from 0 to 6 per cell, one grid row per line.
    if (k.RauhigkeitsModus == 'j') {
        k.z0Boden = roughness("Bodenrauhigkeit");
        k.z0Wand = roughness("Wandrauhigkeit");
        in.readln();
    } else {
        k.z0Wand = roughness("Wandrauhigkeit");
        in.readln();
        for (auto& row : k.Zellen) {
            for (TZelle& c : row) {
                c.Klasse = in.integer("Rauhigkeitsklasse");
                if (c.Klasse < 0 || c.Klasse > 6) in.fail("Rauhigkeitsklasse von 0 bis 6", std::to_string(c.Klasse));
            }
            in.readln();
        }
    }

    // Cleared before the optional part, so a flow-only file leaves no sources.
    k.Quellen.clear();
    std::string stoff;
    // Taken before the read, this is the number of the substance line itself; the source loop
    // subtracts one after its read for the same reason.
    const int stoffZeile = in.lineNumber();
    if (!in.readln(stoff)) return;  // a flow-only configuration
    k.Stoff = TrimBlanks(NthWord(1, stoff, kBlank));
    // The model and the tools carry the name as one word of their files.
    if (!k.Stoff.empty() && !is_single_word(k.Stoff))
        throw FileError(name + ", Zeile " + std::to_string(stoffZeile) +
                        ": Stoffname ohne Steuerzeichen erwartet, gefunden " + quote_found(k.Stoff));
    for (int w = 0; w < 3; ++w) {
        // A missing or unreadable value becomes 0; the first value only has to be finite.
        k.StoffWerte[w] = TextToReal(NthWord(w + 2, stoff, kBlank), v) ? v : 0;
        if (!ModellWert(k.StoffWerte[w]))
            throw FileError(name + ", Zeile " + std::to_string(stoffZeile) +
                            ": endlicher Stoffwert bis 3.4E+38 erwartet, gefunden " +
                            quote_found(NthWord(w + 2, stoff, kBlank)));
        // The settling and the deposition velocity.
        if (w > 0 && !GeschwindigkeitZulaessig(k.StoffWerte[w]))
            throw FileError(name + ", Zeile " + std::to_string(stoffZeile) + ": " +
                            (w == 1 ? "Sinkgeschwindigkeit" : "Depositionsgeschwindigkeit") +
                            " von 0 bis " + float_text(kMaxStoffGeschwindigkeit) + " m/s erwartet, gefunden " +
                            quote_found(NthWord(w + 2, stoff, kBlank)));
    }

    std::string q;
    while (in.readln(q)) {
        if (TrimBlanks(q).empty()) continue;
        const int number = in.lineNumber() - 1;
        TQuelle s;
        // The type is the first three characters, which KonfText writes directly before i. The
        // rest goes to its own scanner named with file and line, and any failure on i, j or k
        // becomes a single message about the cell.
        s.Typ = TrimBlanks(q.substr(0, 3));
        TextScanner rest(name + ", Zeile " + std::to_string(number), q.size() > 3 ? q.substr(3) : std::string());
        auto bad = [&](const char* what) {
            throw FileError(name + ", Zeile " + std::to_string(number) + ": " + what + " der Quelle erwartet");
        };
        try {
            s.I = rest.integer("i");
            s.J = rest.integer("j");
            s.K = rest.integer("k");
        } catch (const FileError&) {
            bad("Zelle i, j, k");
        }
        // The strength, then one blank, then the comment.
        std::string tail;
        rest.readln(tail);
        size_t p = 0;
        while (p < tail.size() && (tail[p] == ' ' || tail[p] == '\t')) ++p;
        size_t e = p;
        while (e < tail.size() && tail[e] != ' ' && tail[e] != '\t') ++e;
        double st = 0;
        // An empty token or one parse_real refuses counts as a missing strength; the range is then
        // checked as float.
        if (e == p || !parse_real(tail.substr(p, e - p), st)) bad("Quellstärke");
        if (!QuellstaerkeZulaessig(st))
            throw FileError(name + ", Zeile " + std::to_string(number) +
                            ": Quellstärke von 0 bis " + float_text(kMaxSourceStrength) + " erwartet, gefunden " +
                            quote_found(tail.substr(p, e - p)));
        s.Staerke = st;
        if (e < tail.size()) ++e;
        s.Kommentar = tail.substr(e);
        // Sources outside the grid would address cells that do not exist.
        if (!QuelleImGitter(s, k.nx, k.ny, k.nz)) continue;
        k.Quellen.push_back(std::move(s));
    }
}

namespace {

// One exponent format for roughness, substance values and strengths, so all of them read back the
// same way.
std::string E23(Real v) { return kept_apart(fmt_pe(static_cast<double>(v), 23, 14, 4)); }

[[noreturn]] void NichtSchreibbar(const std::string& name, const std::string& what, Real v) {
    throw FileError(name + ": " + what + " ist nicht speicherbar (" + Meldungswert(v) +
                    "); die Konfiguration wird nicht gespeichert.");
}

// rule: what the value must be, as a sentence without its end. The range is
// checked in single precision, as the model reads the value, and the value is
// shown as that float in its shortest form, so that it never reads like the
// bound it lies beyond (10.000001, not 10.00, beside 10).
[[noreturn]] void AusserhalbBereich(const std::string& name, const std::string& rule, Real v) {
    throw FileError(name + ": " + rule + " (gefunden " + float_text(static_cast<float>(v)) +
                    "); die Konfiguration wird nicht gespeichert.");
}

}  // namespace

// Checks run from the header to the sources and the first failure throws. Non-finite values get
// the "not storable" message before the range checks, which would refuse them as well.
void CheckKonfWritable(const std::string& name, const KonfDaten& k) {
    auto finite = [&](Real v, const std::string& what) {
        if (!ModellWert(v)) NichtSchreibbar(name, what, v);
    };
    // The angle as written, with one decimal: the conversion to radians and
    // back may leave 720 a hair beyond the bound.
    const Real alpha = k.WinkelGrad();
    // The allowance of 0.05 is half the written decimal: any angle below kMaxWinkel + 0.05 is
    // written as at most kMaxWinkel.
    if (!(std::fabs(alpha) < kMaxWinkel + 0.05L)) NichtSchreibbar(name, "Die Drehung der x-Achse", alpha);
    if (!KoordinateZulaessig(k.RefX)) NichtSchreibbar(name, "Die Referenzkoordinate x", k.RefX);
    if (!KoordinateZulaessig(k.RefY)) NichtSchreibbar(name, "Die Referenzkoordinate y", k.RefY);
    auto axis = [&](const std::array<TGitterLinie, kMaxLinien>& l, int n, const char* what) {
        for (int i = 0; i <= n; ++i)
            if (!GitterlinieZulaessig(l[i].Modell))
                NichtSchreibbar(name, std::string(what) + " " + std::to_string(i), l[i].Modell);
    };
    axis(k.XLinien, k.nx, "Die x-Gitterlinie");
    axis(k.YLinien, k.ny, "Die y-Gitterlinie");
    axis(k.ZLinien, k.nz, "Die Gitterhöhe");
    finite(k.z0Boden, "Die Bodenrauhigkeit");
    finite(k.z0Wand, "Die Wandrauhigkeit");
    for (Real v : k.StoffWerte) finite(v, "Ein Stoffwert");
    for (const TQuelle& q : k.Quellen) finite(q.Staerke, "Eine Quellstärke");
    if (!GeschwindigkeitZulaessig(k.StoffWerte[1]))
        AusserhalbBereich(name, "Die Sinkgeschwindigkeit muss zwischen 0 und " + float_text(kMaxStoffGeschwindigkeit) +
                                    " m/s liegen", k.StoffWerte[1]);
    if (!GeschwindigkeitZulaessig(k.StoffWerte[2]))
        AusserhalbBereich(name, "Die Depositionsgeschwindigkeit muss zwischen 0 und " +
                                    float_text(kMaxStoffGeschwindigkeit) + " m/s liegen", k.StoffWerte[2]);
    for (const TQuelle& q : k.Quellen)
        if (!QuellstaerkeZulaessig(q.Staerke))
            AusserhalbBereich(name, "Eine Quellstärke muss zwischen 0 und " + float_text(kMaxSourceStrength) + " liegen",
                              q.Staerke);
    // What is written must read back: grid lines that round to equal values,
    // for instance, would not.
    KonfDaten probe;
    try {
        ReadKonfText(name, KonfText(k), probe);
    } catch (const FileError& e) {
        std::string detail = german_message(e);
        // The reader's messages start with the file name; it is cut off so the name appears once.
        if (detail.compare(0, name.size() + 2, name + ", ") == 0) detail.erase(0, name.size() + 2);
        throw FileError(name + ": so geschrieben ließe sich die Datei nicht wieder lesen (" + detail +
                        "); die Konfiguration wird nicht gespeichert.");
    }
}

// Writes the layout ReadKonfText reads, with the angle taken from WinkelGrad and the angle,
// reference point and grid lines written with one decimal; levels and classes come one grid row
// per line.
std::string KonfText(const KonfDaten& k) {
    std::string out;
    out += fmt_i(k.nx, 4) + fmt_i(k.ny, 4) + fmt_i(k.nz, 4) + kept_apart(fmt_f(static_cast<double>(k.WinkelGrad()), 6, 1)) +
           " " + fmt_f(static_cast<double>(k.RefX), 10, 1) + " " + fmt_f(static_cast<double>(k.RefY), 10, 1) + "\n";
    auto lines = [&out](const std::array<TGitterLinie, kMaxLinien>& l, int n) {
        for (int i = 0; i <= n; ++i) out += kept_apart(fmt_f(static_cast<double>(l[i].Modell), 7, 1));
        out += "\n";
    };
    lines(k.XLinien, k.nx);
    lines(k.YLinien, k.ny);
    lines(k.ZLinien, k.nz);
    for (const auto& row : k.Zellen) {
        for (const TZelle& c : row) out += kept_apart(fmt_i(c.Level, 3));
        out += "\n";
    }
    // The mode character decides which roughness block follows, as in the reader.
    out += std::string(1, k.RauhigkeitsModus) + "\n";
    if (k.RauhigkeitsModus == 'j') {
        out += E23(k.z0Boden) + E23(k.z0Wand) + "\n";
    } else {
        out += E23(k.z0Wand) + "\n";
        for (const auto& row : k.Zellen) {
            for (const TZelle& c : row) out += kept_apart(fmt_i(c.Klasse, 3));
            out += "\n";
        }
    }
    // The substance values in the exponent form: a fixed form with two
    // decimals would change small settling and deposition values.
    out += k.Stoff;
    for (Real v : k.StoffWerte) out += E23(v);
    out += "\n";
    // The type text comes first, where the reader takes three characters; then i, j, k, the
    // strength, one blank and the comment, which the reader splits at that blank.
    for (const TQuelle& q : k.Quellen)
        out += q.Typ + fmt_i(q.I, 4) + fmt_i(q.J, 4) + fmt_i(q.K, 4) + E23(q.Staerke) + " " + q.Kommentar + "\n";
    return out;
}

std::string ReferenzPfad(const std::string& prgDir, const std::string& konfName) {
    // The reference file lies in the EIN directory below prgDir and is named after the
    // configuration without its extension.
    return prgDir + "/EIN/" + FilePart(StripExt(konfName)) + ".REF";
}

std::string ReferenzText(const KonfDaten& k, const std::string& konfName) {
    // A header line, which ApplyReferenzText reads and ignores; then one line per control point
    // with pixel x, y and map x, y; then whether a bitmap belongs to the configuration and, if so,
    // its file and divisor.
    std::string out = "Referendaten f\xfcr Datei: " + konfName + "\n";
    auto e23 = [](Real v) { return fmt_pe(static_cast<double>(v), 23, 14, 4); };
    for (const TPasspunkt& p : k.Passpunkte)
        out += e23(p.xPixel) + " " + e23(p.yPixel) + " " + e23(p.xKoordinate) + " " + e23(p.yKoordinate) + "\n";
    // A bitmap flagged BitmapFehlt is written like a present one, so its name and divisor are
    // kept.
    const bool bitmap = k.BitmapVorhanden || k.BitmapFehlt;
    out += bitmap ? "TRUE\n" : "FALSE\n";
    if (bitmap) out += k.BitmapDatei + "\n" + e23(k.BitmapTeiler) + "\n";
    return out;
}

// All twelve values must be coordinates in range. The determinants are computed on a scratch
// configuration, which leaves the caller's data untouched, and both must be finite and non-zero.
bool PasspunkteBrauchbar(const std::array<TPasspunkt, 3>& points) {
    for (const TPasspunkt& p : points)
        for (Real v : {p.xPixel, p.yPixel, p.xKoordinate, p.yKoordinate})
            if (!KoordinateZulaessig(v)) return false;
    KonfDaten probe;
    probe.Passpunkte = points;
    probe.UpdatePassDeterminants();
    return std::isfinite(probe.DetPixel) && probe.DetPixel != 0 && std::isfinite(probe.DetKoord) &&
           probe.DetKoord != 0;
}

bool ApplyReferenzText(const std::string& text, KonfDaten& k) {
    TextScanner in("REF", text);
    // Clears both bitmap flags and reports the file as unusable.
    auto incomplete = [&k] {
        k.BitmapVorhanden = false;
        k.BitmapFehlt = false;
        return false;
    };
    try {
        std::string line;
        if (!in.readln(line)) return incomplete();
        std::array<TPasspunkt, 3> p{};
        for (TPasspunkt& q : p) {
            // Each point needs one line of four numbers.
            if (in.atEnd()) return incomplete();
            q.xPixel = in.real("xPixel");
            q.yPixel = in.real("yPixel");
            q.xKoordinate = in.real("xKoordinate");
            q.yKoordinate = in.real("yKoordinate");
            in.readln();
        }
        if (!in.readln(line)) return incomplete();
        // Any text other than TRUE, in any letter case, means no bitmap; nothing further is read
        // then.
        k.BitmapVorhanden = equals_nocase(trim_blanks(line), "TRUE");
        if (k.BitmapVorhanden) {
            if (!in.readln(line)) return incomplete();
            k.BitmapDatei = trim_blanks(line);
            if (in.atEnd()) return incomplete();
            const Real teiler = in.real("BitmapTeiler");
            // The divisor must be positive and finite; NaN fails the comparison.
            if (!(teiler > 0 && std::isfinite(teiler))) return incomplete();
            k.BitmapTeiler = teiler;
        }
        // Control points that span no triangle give no transform (a zoom of
        // NaN and NaN grid lines): the file counts as incomplete.
        if (!PasspunkteBrauchbar(p)) return incomplete();
        // The points are taken only after everything was read and passed, so a rejected file
        // leaves the previous points.
        k.Passpunkte = p;
        k.UpdatePassDeterminants();
        k.BitmapFehlt = false;
        return true;
    } catch (const FileError&) {
        return false;  // a value that is no number ends the reading silently
    }
}

}  // namespace zephlo
