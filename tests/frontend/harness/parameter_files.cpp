/*
 * Produces parameter files the front end must refuse, each paired with a case name and the message
 * text expected for it. Nearly every case starts from the delivered stroem.ini or ausbr.ini in the
 * source data. It either swaps one value through WithValue, which puts the value at column 70, or
 * cuts the file after some number of lines. The groups are unreadable numbers, values out of
 * range, refused prefixes, truncated files and an empty file. The line numbers in the expected
 * texts follow the layout of the delivered files.
 */
#include "harness/parameter_files.h"

#include "common/paths.h"
#include "harness/gui_harness.h"

namespace zephlo::test {

namespace {

// Reads the file from the source tree on every call, so each case starts from the unmodified
// delivered file.
std::string Delivered(const char* name) { return read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/") + name); }

// The first n lines of a text, each with its line end.
std::string FirstLines(const std::string& text, int n) {
    // Requires that the text has at least n lines ending in '\n'. For example, n = 2 on
    // "a\nb\nc\n" gives "a\nb\n".
    size_t end = 0;
    for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

}  // namespace

// Turns the dispersion file into a follow-up run (istart 0). It then inserts a concentration-input
// line straight after the wind-field line.
std::string FollowUpDispersionFile() {
    const std::string ausbr = WithValue(Delivered("ausbr.ini"), "istart", "0");
    const std::string wind = "Binaer-Eingabedatei Windfeld (prefix)";
    // This relies on the delivered ausbr.ini containing the wind-field label. The label found is
    // the first line that holds it.
    const size_t after = ausbr.find('\n', ausbr.find(wind)) + 1;
    // The 42-character label plus 27 blanks fills 69 columns, so "konz" starts at column 70 just
    // as WithValue would place it.
    return ausbr.substr(0, after) + std::string("Binaer-Eingabedatei Konzentration (prefix)").append(27, ' ') + "konz\n" +
           ausbr.substr(after);
}

std::vector<RefusedParameterFile> RefusedParameterFiles() {
    std::vector<RefusedParameterFile> cases;
    // These expected descriptions are shared by several groups, so the same field is quoted with
    // the same wording everywhere.
    const char* const istartWas = "ganze Zahl für istart (1: Neustart, 0: Folgelauf)";
    const char* const istepsWas = "ganze Zahl von 1 bis 9999 für isteps (Anzahl Zeitschritte)";
    const char* const z0einWas = "Zahl von 1 bis 500 für z0ein (Rauhigkeitslänge in cm)";
    const char* const zanemWas = "Zahl von 2.00 bis 200.00 für zanem (Anemometerhöhe in m)";
    const char* const uv0Was = "Zahl von 0.10 bis 20.00 für uv0 (Windgeschwindigkeit in m/s)";
    const char* const winkuWas = "Zahl von 0.00 bis 360.00 für winku (Windrichtung in Grad)";
    const char* const dtdzWas = "Zahl von -10.00 bis 10.00 für dtdz (Schichtung in K/100m)";
    const char* const abbrWas = "s oder ganze Zahl von 60 bis 10800 für abbr (Abbruchkriterium in s)";
    const char* const nikWas = "ganze Zahl von 0 bis 2 für nik (Korrekturschritte)";

    // Each numeric value of a file whose record has it.
    const struct {
        const char* file;
        const char* label;
        // This is the 1-based line of the field in the delivered file, and it is the number the
        // expected message names.
        int line;
        const char* was;
    } fields[] = {
        {"stroem.ini", "istart", 5, istartWas}, {"stroem.ini", "isteps", 6, istepsWas},
        {"stroem.ini", "z0ein", 7, z0einWas},   {"stroem.ini", "zanem", 8, zanemWas},
        {"stroem.ini", "uv0", 9, uv0Was},       {"stroem.ini", "winku", 10, winkuWas},
        {"stroem.ini", "dtdz", 11, dtdzWas},    {"stroem.ini", "abbr", 13, abbrWas},
        {"ausbr.ini", "nik", 8, nikWas},
    };
    for (const auto& f : fields) {
        // There are five bad strings for each of the nine fields, which makes 45 cases. An empty
        // value is expected to be reported as empty columns 70 to 79 rather than quoted.
        for (const std::string bad : {"3,00", "abc", "", "1e", "-"}) {
            cases.push_back({std::string(f.label) + " = '" + bad + "'", WithValue(Delivered(f.file), f.label, bad),
                             ", Zeile " + std::to_string(f.line) + ": " + f.was + " erwartet, " +
                                 (bad.empty() ? std::string("Spalten 70 bis 79 sind leer") : "gefunden '" + bad + "'")});
        }
    }

    // Values that read but lie outside what the dialog's field or the model
    // takes, and stop criteria that the model does not read (a time limit
    // longer than its five columns, text after it, a word for "s").
    const struct {
        const char* file;
        const char* label;
        int line;
        const char* was;
        // These values parse but must still be refused. For example, "59" and "10801" fall just
        // outside abbr's 60 to 10800.
        std::vector<std::string> values;
    } ranges[] = {
        {"stroem.ini", "Steuerparameter", 3, "Simulationsart (s oder a)", {"x", "k"}},
        {"stroem.ini", "istart", 5, istartWas, {"2", "-1"}},
        {"stroem.ini", "isteps", 6, istepsWas, {"0", "10000", "123456", "00000000010000"}},
        {"stroem.ini", "z0ein", 7, z0einWas, {"501", "1e999"}},
        {"stroem.ini", "zanem", 8, zanemWas, {"1.9", "200.01", "1e999", "-1e999", "10.0000000e2"}},
        {"stroem.ini", "uv0", 9, uv0Was, {"0.09", "20.01", "1e999", "-3.00", "1.0000000000e3"}},
        {"stroem.ini", "winku", 10, winkuWas, {"-0.01", "360.01", "1e999"}},
        {"stroem.ini", "dtdz", 11, dtdzWas, {"-10.01", "10.01", "1e999"}},
        {"stroem.ini", "abbr", 13, abbrWas,
         {"123456", "99999999", "60   junk", "1234 67", "30000000", "59", "0", "10801", "99999", "-60", "stat",
          "s   x", "1e3"}},
        {"ausbr.ini", "abbr", 7, abbrWas, {"123456", "1234 67"}},
        {"ausbr.ini", "nik", 8, nikWas, {"3", "-1"}},
    };
    // The eleven entries give 43 cases together, and each quotes the bad value in full.
    for (const auto& f : ranges) {
        for (const std::string& bad : f.values) {
            cases.push_back({std::string(f.label) + " = '" + bad + "'", WithValue(Delivered(f.file), f.label, bad),
                             ", Zeile " + std::to_string(f.line) + ": " + f.was + " erwartet, gefunden '" + bad + "'"});
        }
    }
    // A time limit whose digits run on past column 79 is quoted whole.
    const std::string lang(40, '7');
    // All 40 digits are appended, so the value runs past column 79.
    cases.push_back({"abbr of 40 digits", WithValue(Delivered("stroem.ini"), "abbr", lang),
                     ", Zeile 13: " + std::string(abbrWas) + " erwartet, gefunden '" + lang + "'"});
    // An anemometer at or below the roughness length (300 cm).
    cases.push_back({"zanem below z0ein", WithValue(WithValue(Delivered("stroem.ini"), "z0ein", "300"), "zanem", "2.5"),
                     ", Zeile 8: Anemometerhöhe über der Rauhigkeitslänge von 3.00 m für zanem erwartet, gefunden '2.5'"});
    // Prefixes the dialog or the model refuses.
    const struct {
        const char* file;
        const char* label;
        int line;
        const char* was;
        std::string value;
        // This is the expected end of the message. A tab is quoted as \x09, and the Latin-1 bytes
        // are quoted as the letters they encode.
        const char* found;
    } prefixes[] = {
        {"stroem.ini", "Konfigurationsdatei", 4, "Konfigurationsdatei (Präfix)", "", "Spalten 70 bis 79 sind leer"},
        {"stroem.ini", "Ausgabedateien", 14, "Ausgabedateien (Präfix)", "   ", "Spalten 70 bis 79 sind leer"},
        {"stroem.ini", "Ausgabedateien", 14, "Ausgabedateien (Präfix)", "../x", "gefunden '../x'"},
        {"ausbr.ini", "Binaer-Eingabedatei Windfeld", 10, "Binär-Eingabedatei Windfeld (Präfix)", "a\\b",
         "gefunden 'a\\b'"},
        {"ausbr.ini", "Ausgabedateien", 9, "Ausgabedateien (Präfix)", "a\tb", "gefunden 'a\\x09b'"},
        // Longer than the dialog's field: cut, it would name other files.
        {"stroem.ini", "Konfigurationsdatei", 4, "Konfigurationsdatei (Präfix) von höchstens 8 Zeichen",
         "abcdefghijklmn", "gefunden 'abcdefghijklmn'"},
        {"ausbr.ini", "Ausgabedateien", 9, "Ausgabedateien (Präfix) von höchstens 8 Zeichen", "abcdefg xy",
         "gefunden 'abcdefg xy'"},
        // Latin-1 letters are one character each: nine are too many.
        {"stroem.ini", "Ausgabedateien", 14, "Ausgabedateien (Präfix) von höchstens 8 Zeichen",
         "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xe9\xff", "gefunden 'ÄÖÜäöüßéÿ'"},
    };
    // The eight prefix entries each give one case.
    for (const auto& f : prefixes)
        cases.push_back({std::string(f.label) + " = '" + f.value + "'", WithValue(Delivered(f.file), f.label, f.value),
                         ", Zeile " + std::to_string(f.line) + ": " + f.was + " erwartet, " + f.found});

    // Each file cut before each of its values.
    const char* const art = "Simulationsart (s oder a)";
    // These are the expected descriptions in the order their values appear in each file. The
    // message names "Binär" with an umlaut even though the file label reads "Binaer".
    const char* const konf = "Konfigurationsdatei (Präfix)";
    const char* const istart = istartWas;
    const char* const isteps = istepsWas;
    const char* const abbr = abbrWas;
    const char* const nik = nikWas;
    const char* const ausgabe = "Ausgabedateien (Präfix)";
    const char* const wind = "Binär-Eingabedatei Windfeld (Präfix)";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<const char*> values;
    } files[] = {
        {"stroem.ini", Delivered("stroem.ini"),
         {art, konf, istart, isteps, z0einWas, zanemWas, uv0Was, winkuWas, dtdzWas, "eeps (e oder k)", abbr, ausgabe}},
        {"ausbr.ini", Delivered("ausbr.ini"), {art, konf, istart, isteps, abbr, nik, ausgabe, wind}},
        {"follow-up dispersion", FollowUpDispersionFile(),
         {art, konf, istart, isteps, abbr, nik, ausgabe, wind, "Binär-Eingabedatei Konzentration (Präfix)"}},
    };
    for (const auto& f : files) {
        for (size_t k = 0; k < f.values.size(); ++k) {
            const int lines = 2 + static_cast<int>(k);
            cases.push_back({std::string(f.name) + " cut after line " + std::to_string(lines), FirstLines(f.bytes, lines),
                             ", Dateiende nach Zeile " + std::to_string(lines) + ": " + f.values[k] + " erwartet"});
        }
    }
    // An empty file is expected to name no line. Together with the groups above, the list holds
    // 128 cases.
    cases.push_back({"empty file", "", ": Simulationsart (s oder a) erwartet, die Datei ist leer"});
    return cases;
}

}  // namespace zephlo::test
