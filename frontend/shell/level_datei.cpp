/*
 * Reads a converter's level file into memory at construction and walks it line by line with pos_
 * and zeile_. LiesKopf, called first for a concentration file, and then LiesZelle, called until it
 * returns false, split each line into blank-separated fields and check them. Any rule broken
 * throws LevelZeilenFehler naming the line number reached.
 */
#include "shell/level_datei.h"

#include "common/list_reader.h"
#include "common/paths.h"
#include "common/text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zephlo {

namespace {

bool Steuerzeichen(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so Latin-1 or UTF-8 text in a field is allowed.
    return b < 0x20 || b == 0x7f;
}

bool HatSteuerzeichen(const std::string& text) {
    for (char c : text)
        if (Steuerzeichen(c)) return true;
    return false;
}

// The fields of a line, what lies between blanks, into felder (whose room
// the next line uses again).
void Felder(const std::string& zeile, std::vector<std::string>& felder) {
    felder.clear();
    size_t p = 0;
    // Only the space separates fields; a tab stays inside a field and is refused later as a
    // control character.
    while (true) {
        while (p < zeile.size() && zeile[p] == ' ') ++p;
        if (p >= zeile.size()) return;
        const size_t start = p;
        while (p < zeile.size() && zeile[p] != ' ') ++p;
        felder.emplace_back(zeile, start, p - start);
    }
}

}  // namespace

TLevelDatei::TLevelDatei(const std::string& name) : name_(name), text_(read_file(name)) {}

void TLevelDatei::Fehler(const std::string& grund) const {
    throw LevelZeilenFehler(name_, "Zeile " + std::to_string(zeile_) + ": " + grund);
}

bool TLevelDatei::LiesZeile(std::string& zeile) {
    if (pos_ >= text_.size()) return false;
    ++zeile_;
    const size_t ende = text_.find('\n', pos_);
    if (ende == std::string::npos) {
        // The converters end every line; text after the last line end is
        // what is left of a file that was cut short.
        Fehler("Zeilenende erwartet, Dateiende gefunden");
    }
    zeile.assign(text_, pos_, ende - pos_);
    // Only the CR of a CR LF end is removed; a CR elsewhere in the line stays and is refused.
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    pos_ = ende + 1;
    return true;
}

std::string TLevelDatei::LiesKopf() {
    if (!LiesZeile(zeile_text_)) {
        zeile_ = 1;
        Fehler("Stoffname erwartet, Dateiende gefunden");
    }
    std::vector<std::string>& felder = felder_;
    Felder(zeile_text_, felder);
    if (felder.empty()) Fehler("Stoffname erwartet, Zeilenende gefunden");
    if (HatSteuerzeichen(felder[0])) Fehler("Stoffname erwartet, gefunden " + quote_found(felder[0]));
    return felder[0];
}

bool TLevelDatei::LiesZelle(int& i, int& j, std::initializer_list<const char*> werte, double* wert) {
    std::vector<std::string>& felder = felder_;
    do {
        if (!LiesZeile(zeile_text_)) return false;
        Felder(zeile_text_, felder);
    } while (felder.empty());
    auto fehler = [&](size_t n, const std::string& was) {
        Fehler(was + " erwartet" + (n < felder.size() ? ", gefunden " + quote_found(felder[n]) : ", Zeilenende gefunden"));
    };
    int* zelle[] = {&i, &j};
    for (size_t n = 0; n < 2; ++n) {
        long long v = 0;
        // Parsing into long long and checking against the int32 limits refuses e.g. "3000000000"
        // instead of letting it wrap.
        if (n >= felder.size() || HatSteuerzeichen(felder[n]) || !parse_int(felder[n], v) || v < INT32_MIN ||
            v > INT32_MAX)
            fehler(n, std::string("ganze Zahl für ") + (n == 0 ? "i" : "j"));
        *zelle[n] = static_cast<int>(v);
    }
    size_t n = 2;
    for (const char* was : werte) {
        // The converters write single-precision values.
        if (n >= felder.size() || HatSteuerzeichen(felder[n]) || !parse_real(felder[n], *wert) ||
            !(std::fabs(*wert) <= FLT_MAX))
            fehler(n, std::string("Zahl für ") + was);
        // wert advances once per name, so the caller's array needs one element for each entry of
        // werte.
        ++wert;
        ++n;
    }
    // A control character also in a field that is not used.
    for (; n < felder.size(); ++n)
        if (HatSteuerzeichen(felder[n])) fehler(n, "Text ohne Steuerzeichen");
    return true;
}

}  // namespace zephlo
