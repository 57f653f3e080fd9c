#include "harness/parameter_files.h"

#include "common/paths.h"
#include "harness/gui_harness.h"

namespace zephlo::test {

namespace {

std::string Delivered(const char* name) { return read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/") + name); }

// The first n lines of a text, each with its line end.
std::string FirstLines(const std::string& text, int n) {
    size_t end = 0;
    for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

}  // namespace

std::string FollowUpDispersionFile() {
    const std::string ausbr = WithValue(Delivered("ausbr.ini"), "istart", "0");
    const std::string wind = "Binaer-Eingabedatei Windfeld (prefix)";
    const size_t after = ausbr.find('\n', ausbr.find(wind)) + 1;
    return ausbr.substr(0, after) + std::string("Binaer-Eingabedatei Konzentration (prefix)").append(27, ' ') + "konz\n" +
           ausbr.substr(after);
}

std::vector<RefusedParameterFile> RefusedParameterFiles() {
    std::vector<RefusedParameterFile> cases;

    // Each numeric value of a file whose record has it.
    const struct {
        const char* file;
        const char* label;
        int line;
        const char* was;
        bool emptyAllowed;  // an empty criterion counts as stationarity
    } fields[] = {
        {"stroem.ini", "istart", 5, "ganze Zahl für istart (1: Neustart, 0: Folgelauf)", false},
        {"stroem.ini", "isteps", 6, "ganze Zahl für isteps (Anzahl Zeitschritte)", false},
        {"stroem.ini", "z0ein", 7, "Zahl für z0ein (Rauhigkeitslänge in cm)", false},
        {"stroem.ini", "zanem", 8, "Zahl für zanem (Anemometerhöhe in m)", false},
        {"stroem.ini", "uv0", 9, "Zahl für uv0 (Windgeschwindigkeit in m/s)", false},
        {"stroem.ini", "winku", 10, "Zahl für winku (Windrichtung in Grad)", false},
        {"stroem.ini", "dtdz", 11, "Zahl für dtdz (Schichtung in K/100m)", false},
        {"stroem.ini", "abbr", 13, "s oder ganze Zahl für abbr (Abbruchkriterium in s)", true},
        {"ausbr.ini", "nik", 8, "ganze Zahl für nik (Korrekturschritte)", false},
    };
    for (const auto& f : fields) {
        for (const std::string bad : {"3,00", "abc", "", "1e", "-"}) {
            if (bad.empty() && f.emptyAllowed) continue;
            cases.push_back({std::string(f.label) + " = '" + bad + "'", WithValue(Delivered(f.file), f.label, bad),
                             ", Zeile " + std::to_string(f.line) + ": " + f.was + " erwartet, " +
                                 (bad.empty() ? std::string("Spalten 70 bis 79 sind leer") : "gefunden '" + bad + "'")});
        }
    }

    // Each file cut before each of its values.
    const char* const art = "Simulationsart (s oder a)";
    const char* const konf = "Konfigurationsdatei (Präfix)";
    const char* const istart = "ganze Zahl für istart (1: Neustart, 0: Folgelauf)";
    const char* const isteps = "ganze Zahl für isteps (Anzahl Zeitschritte)";
    const char* const abbr = "s oder ganze Zahl für abbr (Abbruchkriterium in s)";
    const char* const nik = "ganze Zahl für nik (Korrekturschritte)";
    const char* const ausgabe = "Ausgabedateien (Präfix)";
    const char* const wind = "Binär-Eingabedatei Windfeld (Präfix)";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<const char*> values;
    } files[] = {
        {"stroem.ini", Delivered("stroem.ini"),
         {art, konf, istart, isteps, "Zahl für z0ein (Rauhigkeitslänge in cm)", "Zahl für zanem (Anemometerhöhe in m)",
          "Zahl für uv0 (Windgeschwindigkeit in m/s)", "Zahl für winku (Windrichtung in Grad)",
          "Zahl für dtdz (Schichtung in K/100m)", "eeps (e oder k)", abbr, ausgabe}},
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
    cases.push_back({"empty file", "", ": Simulationsart (s oder a) erwartet, die Datei ist leer"});
    return cases;
}

}  // namespace zephlo::test
