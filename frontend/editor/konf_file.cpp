#include "editor/konf_file.h"

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "editor/konf_scanner.h"
#include "shell/zroutines.h"

#include <cctype>

namespace zephlo {

namespace {

const CharSet kBlank = MakeCharSet(" ");

void ReadLines(TextScanner& in, std::array<TGitterLinie, kMaxLinien>& lines, int n, const char* what) {
    for (int i = 0; i <= n; ++i) {
        lines[i].Modell = in.real(what);
        lines[i].Fest = false;
        lines[i].Anzeige = 0;
        if (i > 0 && !(lines[i].Modell > lines[i - 1].Modell))
            in.fail(std::string(what) + " größer als die vorige", RealToText(0, 1, lines[i].Modell));
    }
    for (int i = n + 1; i < kMaxLinien; ++i) lines[i] = TGitterLinie{};
}

int32_t Count(const std::string& name, const std::string& word, int lowest, const char* what) {
    int32_t v = 0;
    if (!TextToLong(word, v) || v < lowest || v > kMaxZellen)
        throw FileError(name + ", Zeile 1: " + what + " von " + std::to_string(lowest) + " bis " +
                        std::to_string(kMaxZellen) + " erwartet, gefunden " + quote_found(word));
    return v;
}

}  // namespace

void ReadKonfText(const std::string& name, const std::string& text, KonfDaten& k) {
    TextScanner in(name, text);
    std::string line1;
    if (!in.readln(line1)) in.fail("Zellenzahlen", "");
    k.nx = Count(name, NthWord(1, line1, kBlank), 2, "Zellenzahl nx");
    k.ny = Count(name, NthWord(2, line1, kBlank), 2, "Zellenzahl ny");
    k.nz = Count(name, NthWord(3, line1, kBlank), 1, "Zellenzahl nz");
    long double v = 0;
    const std::string winkel = NthWord(4, line1, kBlank);
    if (!TextToReal(winkel, v))
        throw FileError(name + ", Zeile 1: Drehung der x-Achse erwartet, gefunden " + quote_found(winkel));
    k.Drehung = v;
    k.RefX = TextToReal(NthWord(5, line1, kBlank), v) ? v : 0;
    k.RefY = TextToReal(NthWord(6, line1, kBlank), v) ? v : 0;

    ReadLines(in, k.XLinien, k.nx, "x-Gitterlinie");
    ReadLines(in, k.YLinien, k.ny, "y-Gitterlinie");
    ReadLines(in, k.ZLinien, k.nz, "Gitterhöhe");
    if (k.ZLinien[0].Modell != 0) in.fail("Gitterhöhe 0.0 des Bodens", RealToText(0, 1, k.ZLinien[0].Modell));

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
    while (TrimBlanks(mode).empty()) {
        if (!in.readln(mode)) in.fail("Rauhigkeitsmodus", "");
    }
    k.RauhigkeitsModus = TrimBlanks(mode)[0];
    if (k.RauhigkeitsModus == 'j') {
        k.z0Boden = in.real("Bodenrauhigkeit");
        k.z0Wand = in.real("Wandrauhigkeit");
        in.readln();
    } else {
        k.z0Wand = in.real("Wandrauhigkeit");
        in.readln();
        for (auto& row : k.Zellen) {
            for (TZelle& c : row) {
                c.Klasse = in.integer("Rauhigkeitsklasse");
                if (c.Klasse < 0 || c.Klasse > 6) in.fail("Rauhigkeitsklasse von 0 bis 6", std::to_string(c.Klasse));
            }
            in.readln();
        }
    }

    k.Quellen.clear();
    std::string stoff;
    if (!in.readln(stoff)) return;  // a flow-only configuration
    k.Stoff = TrimBlanks(NthWord(1, stoff, kBlank));
    for (int w = 0; w < 3; ++w) k.StoffWerte[w] = TextToReal(NthWord(w + 2, stoff, kBlank), v) ? v : 0;

    std::string q;
    while (in.readln(q)) {
        if (TrimBlanks(q).empty()) continue;
        const int number = in.lineNumber() - 1;
        TQuelle s;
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
        if (e == p || !parse_real(tail.substr(p, e - p), st)) bad("Quellstärke");
        s.Staerke = st;
        if (e < tail.size()) ++e;
        s.Kommentar = tail.substr(e);
        // Sources outside the grid would address cells that do not exist.
        if (s.I < 1 || s.J < 1 || s.K < 1 || s.I > k.nx || s.J > k.ny || s.K > k.nz) continue;
        k.Quellen.push_back(std::move(s));
    }
}

std::string KonfText(const KonfDaten& k) {
    std::string out;
    out += fmt_i(k.nx, 4) + fmt_i(k.ny, 4) + fmt_i(k.nz, 4) + fmt_f(static_cast<double>(k.WinkelGrad()), 6, 1) + " " +
           fmt_f(static_cast<double>(k.RefX), 10, 1) + " " + fmt_f(static_cast<double>(k.RefY), 10, 1) + "\n";
    auto lines = [&out](const std::array<TGitterLinie, kMaxLinien>& l, int n) {
        for (int i = 0; i <= n; ++i) out += fmt_f(static_cast<double>(l[i].Modell), 7, 1);
        out += "\n";
    };
    lines(k.XLinien, k.nx);
    lines(k.YLinien, k.ny);
    lines(k.ZLinien, k.nz);
    for (const auto& row : k.Zellen) {
        for (const TZelle& c : row) out += fmt_i(c.Level, 3);
        out += "\n";
    }
    auto e23 = [](Real v) { return fmt_pe(static_cast<double>(v), 23, 14, 4); };
    out += std::string(1, k.RauhigkeitsModus) + "\n";
    if (k.RauhigkeitsModus == 'j') {
        out += e23(k.z0Boden) + e23(k.z0Wand) + "\n";
    } else {
        out += e23(k.z0Wand) + "\n";
        for (const auto& row : k.Zellen) {
            for (const TZelle& c : row) out += fmt_i(c.Klasse, 3);
            out += "\n";
        }
    }
    out += k.Stoff;
    for (Real v : k.StoffWerte) out += fmt_f(static_cast<double>(v), 8, 2);
    out += "\n";
    for (const TQuelle& q : k.Quellen)
        out += q.Typ + fmt_i(q.I, 4) + fmt_i(q.J, 4) + fmt_i(q.K, 4) + e23(q.Staerke) + " " + q.Kommentar + "\n";
    return out;
}

std::string ReferenzPfad(const std::string& prgDir, const std::string& konfName) {
    return prgDir + "/EIN/" + FilePart(StripExt(konfName)) + ".REF";
}

std::string ReferenzText(const KonfDaten& k, const std::string& konfName) {
    auto e23 = [](Real v) { return fmt_pe(static_cast<double>(v), 23, 14, 4); };
    std::string out = "Referendaten f\xfcr Datei: " + konfName + "\n";
    for (const TPasspunkt& p : k.Passpunkte)
        out += e23(p.xPixel) + " " + e23(p.yPixel) + " " + e23(p.xKoordinate) + " " + e23(p.yKoordinate) + "\n";
    out += k.BitmapVorhanden ? "TRUE\n" : "FALSE\n";
    if (k.BitmapVorhanden) out += k.BitmapDatei + "\n" + e23(k.BitmapTeiler) + "\n";
    return out;
}

bool ApplyReferenzText(const std::string& text, KonfDaten& k) {
    TextScanner in("REF", text);
    try {
        std::string line;
        if (!in.readln(line)) {
            k.BitmapVorhanden = false;
            return false;
        }
        std::array<TPasspunkt, 3> p{};
        for (TPasspunkt& q : p) {
            if (in.atEnd()) {
                k.BitmapVorhanden = false;
                return false;
            }
            q.xPixel = in.real("xPixel");
            q.yPixel = in.real("yPixel");
            q.xKoordinate = in.real("xKoordinate");
            q.yKoordinate = in.real("yKoordinate");
            in.readln();
        }
        if (!in.readln(line)) {
            k.BitmapVorhanden = false;
            return false;
        }
        k.BitmapVorhanden = equals_nocase(trim_blanks(line), "TRUE");
        if (k.BitmapVorhanden) {
            if (!in.readln(line)) {
                k.BitmapVorhanden = false;
                return false;
            }
            k.BitmapDatei = trim_blanks(line);
            if (in.atEnd()) {
                k.BitmapVorhanden = false;
                return false;
            }
            k.BitmapTeiler = in.real("BitmapTeiler");
        }
        k.Passpunkte = p;
        k.UpdatePassDeterminants();
        return true;
    } catch (const FileError&) {
        return false;  // a value that is no number ends the reading silently
    }
}

}  // namespace zephlo
