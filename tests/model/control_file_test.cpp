// Reading of the control file and the driver's start and stop behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/list_reader.h"
#include "common/text.h"
#include "model/control_file.h"
#include "model/result_files.h"
#include "model/routines.h"
#include "record_patch.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace zephlo;

namespace {

// One value line: the label padded to 69 characters, the value from column 70.
std::string value_line(const std::string& label, const std::string& value) {
    // Assigning the label and then calling resize(69) pads a short label with blanks and cuts a
    // longer one. The value therefore always begins at column 70, whatever the label's length. For
    // example, a 30-character label gets 39 blanks.
    std::string line = label;
    line.resize(69, ' ');
    return line + value + "\n";
}

// The defaults make a valid new flow run with the prefix "abc". Each test changes only the fields
// it probes. control_text writes a field only for the run kinds that carry it, so setting nik or
// konz on a new flow run leaves the text unchanged.
struct Values {
    std::string modell = "s", konf = "abc", istart = "1", isteps = "100", z0 = "10", zanem = "10.0",
                uv0 = "3.00", winku = "270.00", dtdz = "0.00", eeps = "e", abbr = "s", nik = "1", aus = "abc",
                wind = "wind", konz = "konz";
};

// Writes a control file with the lines the front end writes for the run kind.
std::string control_text(const Values& v) {
    // Both "s" and "S" give a flow run here, as in the reader, which accepts "S" for the run kind
    // (shown in a later test). Any other letter makes the text a dispersion run.
    const bool flow = v.modell == "s" || v.modell == "S";
    // Two header lines come before the values, so the run kind stands on the third line of the
    // file. Every line number in the expected messages counts these two lines.
    std::string t = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 14.12.2026 10:00:00\n";
    t += value_line("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", v.modell);
    t += value_line("Konfigurationsdatei (prefix)", v.konf);
    t += value_line("istart (1: Neustart, 0: Folgelauf)", v.istart);
    t += value_line("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", v.isteps);
    // Only a new flow run carries the six inflow lines, the seventh to twelfth of the file. They
    // push the criterion to the thirteenth line and the output prefix to the fourteenth. In every
    // other run kind the criterion is the seventh line.
    if (flow && v.istart == "1") {
        t += value_line("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", v.z0);
        t += value_line("zanem  (Anemometerhoehe in m)", v.zanem);
        t += value_line("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", v.uv0);
        t += value_line("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", v.winku);
        t += value_line("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", v.dtdz);
        t += value_line("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", v.eeps);
    }
    t += value_line("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", v.abbr);
    // Only a dispersion run has a nik line, right after the criterion, so it is the eighth line of
    // the file.
    if (!flow) t += value_line("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", v.nik);
    t += value_line("Ausgabedateien      (prefix)", v.aus);
    // The wind-field input prefix is written for every run kind except a new flow run. A follow-up
    // flow run takes its stored field from here, and both dispersion runs need one. Traced for a
    // new dispersion run: criterion 7, nik 8, output prefix 9, wind prefix 10.
    if (!(flow && v.istart != "0")) t += value_line("Binaer-Eingabedatei Windfeld (prefix)", v.wind);
    // Only a follow-up dispersion run names a stored concentration field; it lands on the eleventh
    // line.
    if (v.istart == "0" && !flow) t += value_line("Binaer-Eingabedatei Konzentrationsfeld (prefix)", v.konz);
    // These closing lines, two blank ones and the two-line note, make four lines the reader must
    // never consume. The first test counts them to show that reading stops exactly after the
    // result names.
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

// Reads the control file the way the driver does, without the configuration.
ModelState read_control(const std::string& text, int* lines_left = nullptr) {
    // A fresh state for each call keeps values read in one case out of the next.
    ModelState s;
    ListReader control("zephlo.ini", text);
    // The four readers take successive lines from the same ListReader, so they must run in the
    // order the lines stand in the file.
    read_run_kind(s, control);
    read_config_name(s, control);
    read_run_parameters(s, control);
    read_result_names(s, control);
    // Counting the lines left shows whether the readers took too few or too many lines for the run
    // kind. A null pointer skips the count.
    if (lines_left) {
        std::string line;
        *lines_left = 0;
        while (control.read_line(line)) ++*lines_left;
    }
    return s;
}

}  // namespace

// Every combination of run kind and istart is read from a complete file, and the test checks which
// file names each combination fills and which it leaves empty.
TEST(ControlFile, ReadsExactlyTheLinesOfEachRunKind) {
    struct Case {
        const char* name;
        std::string modell, istart;
        bool flow, follow_up;
        std::map<std::string, std::string> names;  // expected file names, empty when unused
    };
    // Result files are "AUS/" plus the output prefix, with the log ending in .prs for flow and
    // .pra for dispersion. Stored inputs are "AUS/" plus the wind or concentration prefix. An
    // empty expected string marks a name the run kind does not use.
    const std::vector<Case> cases = {
        {"new flow", "s", "1", true, false,
         {{"log", "AUS/abc.prs"}, {"wind_out", "AUS/abc.zwu"}, {"turb_out", "AUS/abc.zwt"},
          {"uvw", "AUS/abc.uvw"}, {"tur", "AUS/abc.tur"}, {"wind_in", ""}, {"conc_in", ""}, {"conc_out", ""}}},
        {"follow-up flow", "s", "0", true, true,
         {{"log", "AUS/abc.prs"}, {"wind_out", "AUS/abc.zwu"}, {"wind_in", "AUS/wind.zwu"},
          {"turb_in", "AUS/wind.zwt"}, {"conc_in", ""}}},
        {"new dispersion", "a", "1", false, false,
         {{"log", "AUS/abc.pra"}, {"conc_out", "AUS/abc.zwk"}, {"kon", "AUS/abc.kon"}, {"wind_in", "AUS/wind.zwu"},
          {"turb_in", "AUS/wind.zwt"}, {"conc_in", ""}, {"wind_out", ""}}},
        {"follow-up dispersion", "a", "0", false, true,
         {{"log", "AUS/abc.pra"}, {"conc_out", "AUS/abc.zwk"}, {"wind_in", "AUS/wind.zwu"},
          {"conc_in", "AUS/konz.zwk"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        v.modell = c.modell;
        v.istart = c.istart;
        // The start value -1 differs from every count read_control can store, so a missing count
        // would show up as a failure.
        int left = -1;
        const ModelState s = read_control(control_text(v), &left);
        // Four lines left means each run kind read exactly the lines control_text wrote for it.
        EXPECT_EQ(left, 4);  // the four closing lines are not read
        EXPECT_EQ(s.run.flow, c.flow);
        EXPECT_EQ(s.run.follow_up, c.follow_up);
        EXPECT_EQ(s.run.steps, 100);
        // The configuration path is built as "EIN/" plus the configuration prefix plus ".inp".
        EXPECT_EQ(s.run.files.configuration, "EIN/abc.inp");
        EXPECT_EQ(s.run.criterion, Criterion::Stationary);
        // A flow run has no nik line, so nik keeps 0. Dispersion runs read the default "1".
        EXPECT_EQ(s.run.nik, c.flow ? 0 : 1);
        const FileNames& f = s.run.files;
        // got gathers all ten names, but only the keys listed in c.names are compared. at() throws
        // on a key outside these ten, so a case may only name these keys.
        const std::map<std::string, std::string> got = {
            {"log", f.run_log},          {"wind_out", f.wind_out}, {"turb_out", f.turbulence_out},
            {"uvw", f.wind_table},       {"tur", f.turbulence_table}, {"kon", f.concentration_table},
            {"wind_in", f.wind_in},      {"turb_in", f.turbulence_in}, {"conc_in", f.concentration_in},
            {"conc_out", f.concentration_out}};
        for (const auto& [key, value] : c.names) EXPECT_EQ(got.at(key), value) << key;
    }
}

// One new flow run with every inflow value changed from the defaults, read twice, checks the
// conversions and both closure letters.
TEST(ControlFile, InflowValuesClosureAndCriterion) {
    Values v;
    // z0ein is given in centimetres and stored in metres: "25" becomes 0.25.
    v.z0 = "25";
    v.zanem = "12.5";
    v.uv0 = "3.25";
    v.winku = "225.50";
    v.dtdz = "-0.65";
    // "k" selects the K-model closure and leaves eeps false. The second read with "e" turns it
    // true.
    v.eeps = "k";
    // A number in place of "s" switches the criterion to TimeLimit, and the number becomes
    // time_limit in seconds.
    v.abbr = "3600";
    const ModelState s = read_control(control_text(v));
    EXPECT_FLOAT_EQ(s.run.z0ein, 0.25f);
    EXPECT_FLOAT_EQ(s.run.zanem, 12.5f);
    EXPECT_FLOAT_EQ(s.run.uv0, 3.25f);
    EXPECT_FLOAT_EQ(s.run.winku, 225.5f);
    EXPECT_FLOAT_EQ(s.run.dtdz, -0.65f);
    EXPECT_FALSE(s.run.eeps);
    EXPECT_EQ(s.run.criterion, Criterion::TimeLimit);
    EXPECT_EQ(s.run.time_limit, 3600.0f);

    v.abbr = "10800";
    v.eeps = "e";
    const ModelState t = read_control(control_text(v));
    EXPECT_EQ(t.run.time_limit, 10800.0f);
    EXPECT_TRUE(t.run.eeps);
    // Only the lower-case letter means stationarity; "S" is not a number.
    v.abbr = "S";
    EXPECT_THROW(read_control(control_text(v)), FileError);
}

// A value that runs on past its columns is refused, not read cut short; what
// stands within them is read, and blanks after them are no value.
TEST(ControlFile, ValuesThatRunOnPastTheirColumnsAreRefused) {
    // Each case changes one field, and its message is matched as a substring. A short message
    // checks only the opening of the error, while a long one pins the column range and the quoted
    // field.
    const struct {
        std::function<void(Values&)> set;
        std::string message;
    } cases[] = {
        {[](Values& v) { v.uv0 = "1.5000000000e1"; },
         "zephlo.ini, line 9: expected the wind speed in columns 70 to 76 and nothing after them, found '1.5000000000e1'"},
        {[](Values& v) { v.uv0 = "3.123456789"; }, "line 9: expected the wind speed in columns 70 to 76"},
        {[](Values& v) { v.zanem = "10.0   x"; }, "line 8: expected the anemometer height in columns 70 to 76"},
        {[](Values& v) { v.isteps = "1234567"; },
         "line 6: expected the number of time steps in columns 70 to 74 and nothing after them, found '1234567'"},
        {[](Values& v) { v.konf = "abcdefghij"; },
         "line 4: expected the configuration prefix of at most 8 characters in columns 70 to 77 and nothing after "
         "them, found 'abcdefghij'"},
        {[](Values& v) { v.aus = "ausgabe  x"; }, "line 14: expected the output prefix of at most 8 characters"},
        {[](Values& v) { v.abbr = "60   junk"; },
         "line 13: expected 's' or a time limit from 0 to 99999 s in columns 70 to 74 and nothing after them, found "
         "'60   junk'"},
    };
    // A fresh Values for each case keeps the changes of earlier cases out.
    for (const auto& c : cases) {
        Values v;
        c.set(v);
        try {
            read_control(control_text(v));
            // ADD_FAILURE records the accepted input but lets the loop go on, so one accepted
            // value does not hide the other cases.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Values v;
    // Each value here fills its field exactly and only blanks follow. "3.12345" takes the seven
    // columns 70 to 76, "abcdefgh" the eight prefix columns, "12345" the five step columns and
    // "60" the start of the criterion field. The reader must take the trailing blanks as no value.
    v.uv0 = "3.12345      ";
    v.konf = "abcdefgh   ";
    v.isteps = "12345  ";
    v.abbr = "60      ";
    // Upper-case "S" is accepted for the run kind, while the earlier test refuses it as a
    // criterion.
    v.modell = "S";
    const ModelState s = read_control(control_text(v));
    EXPECT_TRUE(s.run.flow);
    EXPECT_FLOAT_EQ(s.run.uv0, 3.12345f);
    // The prefix of eight characters is kept whole, with no truncation.
    EXPECT_EQ(s.run.files.configuration, "EIN/abcdefgh.inp");
    EXPECT_EQ(s.run.steps, 12345);
    EXPECT_EQ(s.run.time_limit, 60.0f);
    // A leading blank of a prefix stays, trailing blanks go.
    v.aus = " x";
    // Only trailing blanks are stripped from a prefix, so " x" yields the log name "AUS/ x.prs"
    // with the blank kept.
    EXPECT_EQ(read_control(control_text(v)).run.files.run_log, "AUS/ x.prs");
}

TEST(ControlFile, BadValuesAndEarlyEndNameTheFileAndLine) {
    // Line numbers are those of the file: only a new flow run has the inflow
    // lines 7 to 12, only a dispersion run the nik line.
    struct Case {
        const char* name;
        std::function<void(Values&)> set;
        std::string message;  // part of the message
    };
    // The lambda is shared by the cases that need a dispersion run. Those cases capture it with
    // [&], while the others capture nothing.
    auto dispersion = [](Values& v) { v.modell = "a"; };
    // Range bounds come from the messages: z0ein 0 to 500 cm, zanem 0.1 to 1000 m and above the
    // roughness length, uv0 0.01 to 100, winku -720 to 720, dtdz -50 to 50, nik 0 to 2, criterion
    // 0 to 99999 s. A criterion written as "   3600" is refused because columns 70 to 74 hold "
    // 36" and "00" follows them. A NUL at index 2 of a prefix is reported in column 72.
    const std::vector<Case> cases = {
        {"isteps not a number", [](Values& v) { v.isteps = "zehn"; }, "zephlo.ini, line 6: expected the number"},
        {"istart 2", [](Values& v) { v.istart = "2"; },
         "zephlo.ini, line 5: expected istart (1 or 0) in columns from 70, found '2'"},
        {"istart -1", [](Values& v) { v.istart = "-1"; }, "line 5: expected istart (1 or 0)"},
        {"istart blank", [](Values& v) { v.istart = ""; }, "zephlo.ini, line 5: expected istart (1 or 0) in columns from 70, found ''"},
        {"istart blanks", [&](Values& v) { dispersion(v); v.istart = "     "; }, "zephlo.ini, line 5: expected istart (1 or 0)"},
        {"isteps 0", [](Values& v) { v.isteps = "0"; },
         "zephlo.ini, line 6: expected the number of time steps (1 or more) in columns from 70, found '0'"},
        {"isteps -5", [](Values& v) { v.isteps = "-5"; }, "line 6: expected the number of time steps (1 or more)"},
        {"isteps blank", [](Values& v) { v.isteps = ""; }, "line 6: expected the number of time steps (1 or more) in columns from 70, found ''"},
        // Result prefixes name files in AUS: neither empty nor with a path separator.
        {"output prefix ../../x", [](Values& v) { v.aus = "../../x"; },
         "zephlo.ini, line 14: expected the output prefix without a path separator (/ or \\) in columns 70 to 77, "
         "found '../../x'"},
        {"output prefix blank", [](Values& v) { v.aus = "   "; },
         "zephlo.ini, line 14: expected the output prefix in columns 70 to 77, found an empty field"},
        {"output prefix with a backslash", [&](Values& v) { dispersion(v); v.aus = "AUS\\x"; }, "line 9: expected the output prefix without a path separator"},
        {"wind prefix empty", [&](Values& v) { dispersion(v); v.wind = ""; },
         "zephlo.ini, line 10: expected the wind-field input prefix in columns 70 to 77, found an empty field"},
        {"wind prefix in a folder", [](Values& v) { v.istart = "0"; v.wind = "alt/w"; },
         "zephlo.ini, line 9: expected the wind-field input prefix without a path separator"},
        {"concentration prefix ../k", [&](Values& v) { dispersion(v); v.istart = "0"; v.konz = "../k"; },
         "zephlo.ini, line 11: expected the concentration input prefix without a path separator"},
        {"concentration prefix blank", [&](Values& v) { dispersion(v); v.istart = "0"; v.konz = " "; },
         "line 11: expected the concentration input prefix in columns 70 to 77, found an empty field"},
        {"nik 99999", [&](Values& v) { dispersion(v); v.nik = "99999"; },
         "zephlo.ini, line 8: expected the number of correction steps (0, 1 or 2) in columns from 70, found '99999'"},
        {"nik 3", [&](Values& v) { dispersion(v); v.nik = "3"; }, "line 8: expected the number of correction"},
        {"nik -1", [&](Values& v) { dispersion(v); v.nik = "-1"; }, "line 8: expected the number of correction"},
        {"z0ein 99999", [](Values& v) { v.z0 = "99999"; }, "line 7: expected z0ein from 0 to 500 cm"},
        {"z0ein 501", [](Values& v) { v.z0 = "501"; }, "line 7: expected z0ein from 0 to 500 cm"},
        {"z0ein -1", [](Values& v) { v.z0 = "-1"; }, "line 7: expected z0ein from 0 to 500 cm in columns from 70, found '-1'"},
        {"zanem 1e-45", [](Values& v) { v.zanem = "1e-45"; },
         "line 8: expected the anemometer height from 0.1 to 1000 m in columns from 70, found '1e-45'"},
        {"zanem 0", [](Values& v) { v.zanem = "0.0"; }, "line 8: expected the anemometer height"},
        {"zanem -2", [](Values& v) { v.zanem = "-2.0"; }, "line 8: expected the anemometer height"},
        {"zanem 1000.1", [](Values& v) { v.zanem = "1000.1"; }, "line 8: expected the anemometer height"},
        {"zanem 0.1 under z0ein 500 cm", [](Values& v) { v.z0 = "500", v.zanem = "0.1"; },
         "line 8: expected the anemometer height above the inflow roughness length of 5 m in columns from 70, found "
         "'0.1'"},
        {"zanem equal to z0ein", [](Values& v) { v.z0 = "50", v.zanem = "0.5"; },
         "line 8: expected the anemometer height above the inflow roughness length of 0.5 m"},
        {"zanem equal to z0ein of 10 cm", [](Values& v) { v.z0 = "10", v.zanem = "0.1"; },
         "line 8: expected the anemometer height above the inflow roughness length of 0.1 m in columns from 70, found "
         "'0.1'"},
        {"zanem equal to z0ein of 120 cm", [](Values& v) { v.z0 = "120", v.zanem = "1.2"; },
         "line 8: expected the anemometer height above the inflow roughness length of 1.2 m"},
        {"uv0 1e30", [](Values& v) { v.uv0 = "1e30"; }, "line 9: expected the wind speed from 0.01 to 100 m/s"},
        {"uv0 0", [](Values& v) { v.uv0 = "0.00"; }, "line 9: expected the wind speed"},
        {"winku 3.4e38", [](Values& v) { v.winku = "3.4e38"; }, "line 10: expected the wind direction from -720"},
        {"winku -720.1", [](Values& v) { v.winku = "-720.1"; }, "line 10: expected the wind direction"},
        {"dtdz 1e30", [](Values& v) { v.dtdz = "1e30"; }, "line 11: expected the stratification from -50 to 50"},
        {"dtdz -1e30", [](Values& v) { v.dtdz = "-1e30"; }, "line 11: expected the stratification"},
        {"abbr -1", [](Values& v) { v.abbr = "-1"; },
         "zephlo.ini, line 13: expected 's' or a time limit from 0 to 99999 s in columns from 70, found '-1'"},
        {"abbr -9999", [&](Values& v) { dispersion(v); v.abbr = "-9999"; },
         "line 7: expected 's' or a time limit from 0 to 99999 s"},
        // A number longer than the five columns is refused, not read cut short.
        {"abbr 1000000", [](Values& v) { v.abbr = "1000000"; },
         "zephlo.ini, line 13: expected 's' or a time limit from 0 to 99999 s in columns 70 to 74 and nothing after "
         "them, found '1000000'"},
        {"abbr 100000", [&](Values& v) { dispersion(v); v.abbr = "100000"; },
         "line 7: expected 's' or a time limit from 0 to 99999 s in columns 70 to 74 and nothing after them, found "
         "'100000'"},
        {"abbr shifted by blanks", [](Values& v) { v.abbr = "   3600"; },
         "line 13: expected 's' or a time limit from 0 to 99999 s in columns 70 to 74 and nothing after them, found "
         "'   3600'"},
        // Control characters in names (columns 70 to 77).
        {"NUL in the configuration prefix", [](Values& v) { v.konf = std::string("qu\0el", 5); },
         "line 4: expected the configuration prefix without control characters in columns 70 to 77, "
         "found byte 0x00 in column 72"},
        {"CR in the output prefix", [](Values& v) { v.aus = "a\rb"; },
         "line 14: expected the output prefix without control characters in columns 70 to 77, "
         "found byte 0x0d in column 71"},
        {"tab in the wind prefix", [&](Values& v) { dispersion(v); v.wind = "w\tind"; },
         "line 10: expected the wind-field input prefix without control characters"},
        {"ESC in the concentration prefix", [&](Values& v) { dispersion(v); v.istart = "0"; v.konz = "k\x1b"; },
         "line 11: expected the concentration input prefix without control characters"},
    };
    // Each case builds its own file, expects a FileError and matches part of the message, as in
    // the earlier loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        c.set(v);
        try {
            read_control(control_text(v));
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The full default file is a new flow run, and the cut leaves every line up to the criterion,
    // so the reader runs out of lines where it wants the output prefix.
    const std::string text = control_text(Values());
    // find returns where the label begins, which is also where its line begins, because value_line
    // starts each line with the label.
    const std::string cut = text.substr(0, text.find("Ausgabedateien"));
    try {
        read_control(cut);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("end of file"), std::string::npos) << e.what();
    }
}

// Both ends of every range must be accepted and stored exactly.
TEST(ControlFile, RangeBoundsAreAccepted) {
    Values low, high;
    // The commas are the comma operator, so each assignment runs in turn within one statement.
    low.z0 = "0", low.zanem = "0.1", low.uv0 = "0.01", low.winku = "-720.00", low.dtdz = "-50.00";
    high.z0 = "500", high.zanem = "1000.0", high.uv0 = "100.00", high.winku = "720.00", high.dtdz = "50.00";
    // The time limit's field of five columns stays below its bound.
    low.abbr = "0", high.abbr = "99999";
    const ModelState a = read_control(control_text(low));
    EXPECT_EQ(a.run.z0ein, 0.0f);
    EXPECT_EQ(a.run.zanem, 0.1f);
    EXPECT_EQ(a.run.uv0, 0.01f);
    EXPECT_EQ(a.run.winku, -720.0f);
    EXPECT_EQ(a.run.dtdz, -50.0f);
    EXPECT_EQ(a.run.time_limit, 0.0f);
    const ModelState b = read_control(control_text(high));
    // z0ein 500 cm is stored as 5 m.
    EXPECT_EQ(b.run.z0ein, 5.0f);
    EXPECT_EQ(b.run.zanem, 1000.0f);
    EXPECT_EQ(b.run.uv0, 100.0f);
    EXPECT_EQ(b.run.winku, 720.0f);
    EXPECT_EQ(b.run.dtdz, 50.0f);
    EXPECT_EQ(b.run.time_limit, 99999.0f);
    // nik is checked at both ends. nik[0] - '0' turns the one-digit string into 0 or 2 for the
    // comparison.
    for (const char* nik : {"0", "2"}) {
        Values v;
        v.modell = "a";
        v.nik = nik;
        EXPECT_EQ(read_control(control_text(v)).run.nik, nik[0] - '0');
    }
}

// A follow-up dispersion run uses all four prefixes at once. Each Latin-1 byte above 0x7f in a
// prefix must become its two-byte UTF-8 form in the stored path, as with \xdf becoming \xc3\x9f.
TEST(ControlFile, Latin1PrefixesBecomeUtf8Paths) {
    Values v;
    v.modell = "a";
    v.istart = "0";
    // The literal is split in two because a hex escape would otherwise swallow the following 'e',
    // which is a hex digit.
    v.konf = "stra\xdf" "e";
    v.aus = "d\xfcs";
    v.wind = "\xc4rger";
    v.konz = "K\xf6ln";
    const ModelState s = read_control(control_text(v));
    EXPECT_EQ(s.run.files.configuration, "EIN/stra\xc3\x9f" "e.inp");
    EXPECT_EQ(s.run.files.concentration_out, "AUS/d\xc3\xbcs.zwk");
    EXPECT_EQ(s.run.files.run_log, "AUS/d\xc3\xbcs.pra");
    EXPECT_EQ(s.run.files.wind_in, "AUS/\xc3\x84rger.zwu");
    EXPECT_EQ(s.run.files.concentration_in, "AUS/K\xc3\xb6ln.zwk");
}

// Runs the whole program in a fresh temporary working folder.
class DriverRun : public ::testing::Test {
protected:
    // EIN and AUS are created before the folder change, since the program under test reads and
    // writes through those relative folder names.
    void SetUp() override {
        old_ = fs::current_path();
        fs::create_directories(dir_ / "EIN");
        fs::create_directories(dir_ / "AUS");
        fs::current_path(dir_);
    }
    // Restoring the old working folder keeps later tests from running inside the temporary folder.
    void TearDown() override {
        fs::current_path(old_);
    }
    // Binary mode keeps every byte as written, with no line-end translation, which matters for the
    // exact Latin-1 and control-byte inputs.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Writes the control file and runs the model with its console output
    // captured; hands back the error output.
    int run(const Values& v, std::string* err = nullptr) {
        write(dir_ / "zephlo.ini", control_text(v));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run_model();
        // Standard output is captured only to keep the console quiet and is thrown away. Only the
        // error output can be handed back.
        testing::internal::GetCapturedStdout();
        const std::string e = testing::internal::GetCapturedStderr();
        if (err) *err = e;
        return status;
    }
    test::TempDir tmp_;
    // dir_ is initialised from tmp_.path(), which works only because tmp_ is declared, and so
    // constructed, before dir_.
    fs::path old_, dir_ = tmp_.path();
};

// With no control file the program ends with status 0 after printing the start banner and a hint.
TEST_F(DriverRun, MissingControlFilePrintsTheHintAndWritesNothing) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_model(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" ZEPHLO Version 3.41\n  mit festen Feldgrenzen: 90x90x50\n \n \n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Bitte lesen Sie in der Datei README.TXT\n die Anweisungen zum Start von ZEPHLO !!\n \n"
                       " Programm-Ausfuehrung gestoppt...\n \n"),
              std::string::npos)
        << out;
    // AUS stays empty, and the working folder still holds just EIN and AUS, so no log or control
    // file was created.
    EXPECT_TRUE(fs::is_empty(dir_ / "AUS"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A stop file present before the run starts must end the run before any time step.
TEST_F(DriverRun, StopFileBeforeTheStartEndsBeforeStepOne) {
    // A 3 x 3 x 3 domain with one building.
    write(dir_ / "EIN" / "abc.inp",
          "   3   3   3   0.0        0.0        0.0\n"
          "    0.0   10.0   20.0   30.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   20.0\n"
          "  0  0  0\n  0  2  0\n  0  0  0\n"
          "j\n  0.10000000000000E+0002  0.10000000000000E+0001\n");
    // This stands for an older result. It must still be there unchanged after the stopped run.
    write(dir_ / "AUS" / "abc.zwu", "earlier result");
    write(dir_ / "zephlo.ini", control_text(Values()));
    write(dir_ / "KILL.ME", "Kill me as soon as possible\n");
    // ZEPHLO_SOURCE_DIR comes from the build. The table is copied from the source tree's data
    // folder into this run's EIN.
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_model(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // "Zeitschr." opens the console line of a time step, so its absence means no step ran.
    EXPECT_EQ(out.find("Zeitschr."), std::string::npos) << out;  // no step line
    const std::string log = read(dir_ / "AUS" / "abc.prs");
    // rfind with start position 0 can only match at the very beginning, so this checks that the
    // log opens with the start-parameter header.
    EXPECT_EQ(log.rfind(" STARTPARAMETER\n", 0), 0u) << log;
    EXPECT_EQ(log.find("Stationaritaetskriterium erreicht"), std::string::npos);
    EXPECT_EQ(read(dir_ / "AUS" / "abc.zwu"), "earlier result");
    EXPECT_FALSE(fs::exists(dir_ / "AUS" / "abc.zwt"));
    EXPECT_FALSE(fs::exists(dir_ / "AUS" / "abc.uvw"));
    EXPECT_TRUE(fs::exists(dir_ / "KILL.ME"));  // the model never deletes it
}

// True when the text holds no control byte but line ends.
bool printable(const std::string& text) {
    // Casting to unsigned char keeps Latin-1 bytes from 0x80 up as printable. Where char is signed
    // they would otherwise be negative and fall below 0x20. DEL (0x7f) is refused separately.
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return false;
    return true;
}

// Each bad input, whether in the control file or in a configuration, must end with status 1 and a
// printable message on the error output. The older result must be left as it was.
TEST_F(DriverRun, BadInputEndsWithStatus1AndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(Values&)> set;
        std::string message;  // part of the printed message
    };
    const std::vector<Case> cases = {
        {"word for a number", [](Values& v) { v.isteps = "zehn"; }, "zephlo.ini, line 6"},
        // A NUL in the value would end the message; it is shown escaped.
        {"NUL in a number", [](Values& v) { v.isteps = std::string("1\0", 2); },
         "zephlo.ini, line 6: expected the number of time steps in columns from 70, found '1\\x00'\n"},
        {"CR in a prefix", [](Values& v) { v.aus = "a\rb"; }, "found byte 0x0d in column 71\n"},
        {"nik out of range", [](Values& v) { v.modell = "a"; v.nik = "99999"; }, "zephlo.ini, line 8"},
        {"impossible wind speed", [](Values& v) { v.uv0 = "1e30"; }, "zephlo.ini, line 9"},
        // No step would write the start field as the result.
        {"no time step", [](Values& v) { v.isteps = "0"; }, "zephlo.ini, line 6"},
        // Results outside AUS.
        {"output prefix in the parent folder", [](Values& v) { v.aus = "../x"; }, "zephlo.ini, line 14"},
        // A control byte read from the configuration reaches the console escaped.
        {"control byte in the configuration", [](Values& v) { v.konf = "bad"; },
         "EIN/bad.inp, line 1: expected an integer, found '3\\x01'\n"},
        // Configurations that cannot run: a cell of zero width, a negative roughness.
        {"two equal x grid lines", [](Values& v) { v.konf = "gleich"; },
         "EIN/gleich.inp, line 2: expected x grid lines that increase, found 10 after 10"},
        {"negative ground roughness", [](Values& v) { v.konf = "rauh"; },
         "EIN/rauh.inp, line 9: expected a ground roughness length of 0 cm or more, found -10"},
    };
    // The only line of this configuration carries byte 0x01 right after its first number. The
    // console message must show it escaped as \x01.
    write(dir_ / "EIN" / "bad.inp", "   3\x01   3   3   0.0\n");
    // The y line, z line and three rows of zeros shared by the next two configurations. They
    // differ from each other only in the x line and in the value after "j".
    const std::string grid = "    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   20.0\n  0  0  0\n  0  0  0\n  0  0  0\n";
    write(dir_ / "EIN" / "gleich.inp", "   3   3   3   0.0        0.0        0.0\n    0.0   10.0   10.0   30.0\n" + grid +
                                           "j\n 10.0 1.0\n");
    // Counting the four grid lines, three rows and "j", the -10.0 stands on the ninth line, which
    // is the line the expected message names.
    write(dir_ / "EIN" / "rauh.inp", "   3   3   3   0.0        0.0        0.0\n    0.0   10.0   20.0   30.0\n" + grid +
                                         "j\n -10.0 1.0\n");
    // A valid configuration under the default prefix, for the cases whose fault lies in the
    // control file.
    write(dir_ / "EIN" / "abc.inp",
          "   3   3   3   0.0        0.0        0.0\n"
          "    0.0   10.0   20.0   30.0\n    0.0   10.0   20.0   30.0\n    0.0    5.0   10.0   20.0\n"
          "  0  0  0\n  0  0  0\n  0  0  0\nj\n 10.0 1.0\nENDE 0.0 0.0 0.0\n");
    write(dir_ / "AUS" / "abc.zwu", "earlier result");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        c.set(v);
        std::string err;
        EXPECT_EQ(run(v, &err), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_TRUE(printable(err)) << err;
        // After each case AUS holds exactly one entry, the older result, so a failed run creates
        // no file there.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "AUS"), fs::directory_iterator()), 1);
        EXPECT_EQ(read(dir_ / "AUS" / "abc.zwu"), "earlier result");
        // The prefix "../x" would put the log at the working folder's x.prs. The run must not have
        // written it there.
        EXPECT_FALSE(fs::exists(dir_ / "x.prs"));
    }
}

namespace {

// A configuration of 6 x 5 x 6 cells: seven x lines, six y lines, seven z lines and five rows of
// six entries, one of them 3.
const char* kSmallDomain =
    "   6   5   6   0.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0   60.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0    2.0    5.0    9.0   14.0   22.0   35.0\n"
    "  0  0  0  0  0  0\n  0  0  0  0  0  0\n  0  0  3  0  0  0\n  0  0  0  0  0  0\n  0  0  0  0  0  0\n"
    "j\n  0.10000000000000E+0002  0.10000000000000E+0001\n";

// Lines before the first "=====" separator are never counted.
int count_step_lines(const std::string& log) {
    int n = 0;
    std::istringstream in(log);
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        if (line.find("=====") != std::string::npos) { table = true; continue; }
        // After the separator, every line longer than 20 characters counts unless it holds "--->".
        // The end message and a short closing line such as " " are therefore left out.
        if (table && line.size() > 20 && line.find("--->") == std::string::npos) ++n;
    }
    return n;
}

}  // namespace

// Step counts and end messages of the log are checked for a time limit, a follow-up run and an
// exhausted step count, all in one working folder.
TEST_F(DriverRun, StepCountsCriteriaAndFollowUpTimeLimit) {
    write(dir_ / "EIN" / "abc.inp", kSmallDomain);
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    struct Case {
        const char* name;
        std::string istart, isteps, abbr;
        int step_lines;
        const char* end;  // expected last line of the log
    };
    // The order of cases matters. The follow-up case reads AUS/abc.zwu written by the first case,
    // because the output and wind prefixes are both "abc".
    const std::vector<Case> cases = {
        // The first step already reaches the limit: exactly one step.
        {"limit reached at once", "1", "50", "1", 1, " ---> Zeitlimit erreicht !"},
        // A follow-up run continues the stored time and limit; its own limit has no effect.
        {"follow-up after the limit", "0", "50", "9999", 1, " ---> Zeitlimit erreicht !"},
        // Never stationary within three steps: the step count ends the run, the end message is empty.
        {"step count exhausted", "1", "2", "s", 2, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values v;
        v.istart = c.istart;
        v.isteps = c.isteps;
        v.abbr = c.abbr;
        // The wind prefix is written for the follow-up case only; for the new flow runs
        // control_text leaves it out.
        v.wind = "abc";
        EXPECT_EQ(run(v), 0);
        const std::string log = read(dir_ / "AUS" / "abc.prs");
        EXPECT_EQ(count_step_lines(log), c.step_lines) << log;
        // Searching back from size() - 2 skips the log's final newline and finds the one before
        // it. last is then the final line together with its line end.
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        EXPECT_EQ(last, std::string(c.end) + "\n");
        for (const char* ext : {"uvw", "tur", "zwu", "zwt"})
            EXPECT_TRUE(fs::exists(dir_ / "AUS" / (std::string("abc.") + ext))) << ext;
    }
}

// A configuration and results named with Latin-1 prefixes in the control file must be found and
// written under UTF-8 file names.
TEST_F(DriverRun, Latin1PrefixesOpenAndWriteUtf8Names) {
    // The configuration "straße.inp" and the results "düs.*" carry UTF-8 names
    // on disk; the control file names them in Latin-1.
    write(dir_ / "EIN" / "stra\xc3\x9f" "e.inp", kSmallDomain);
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    Values v;
    v.konf = "stra\xdf" "e";
    v.aus = "d\xfcs";
    v.isteps = "2";
    std::string err;
    EXPECT_EQ(run(v, &err), 0);
    EXPECT_EQ(err, "");
    for (const char* ext : {"zwu", "zwt", "uvw", "tur", "prs"})
        EXPECT_TRUE(fs::exists(dir_ / "AUS" / (std::string("d\xc3\xbcs.") + ext))) << ext;
    // Every name in AUS must be valid UTF-8, so no raw Latin-1 byte reached a file name.
    for (const auto& entry : fs::directory_iterator(dir_ / "AUS"))
        EXPECT_TRUE(is_valid_utf8(entry.path().filename().string())) << entry.path();
    // Files hold the names as Latin-1 text.
    const std::string log = read(dir_ / "AUS" / "d\xc3\xbcs.prs");
    // Inside the log the names stay Latin-1, single bytes, unlike on disk.
    EXPECT_NE(log.find("EIN/stra\xdf" "e.inp"), std::string::npos) << log;
    EXPECT_NE(log.find("AUS/d\xfcs.zwu"), std::string::npos) << log;

    // A follow-up run finds its input by the Latin-1 prefix and replaces it.
    v.istart = "0";
    v.wind = "d\xfcs";
    v.isteps = "1";
    EXPECT_EQ(run(v), 0);
    ModelState r;
    r.run.files.wind_in = (dir_ / "AUS" / "d\xc3\xbcs.zwu").string();
    float time = 0, limit = 0;
    // read_wind_file fills r and passes back the stored time and limit through the two references.
    read_wind_file(r, time, limit);
    EXPECT_EQ(r.config_name, "EIN/stra\xdf" "e.inp");
    // A time above 0 shows the follow-up run carried the stored time forward.
    EXPECT_GT(time, 0.0f);
    // AUS still holds five files, so the follow-up replaced its results and added none.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "AUS"), fs::directory_iterator()), 5);
}

TEST_F(DriverRun, FollowUpFlowRunAfterAPassageWasRemovedStaysFinite) {
    for (const char* name : {"strasse.inp", "strasse.001", "qurel.tab"})
        fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / name, dir_ / "EIN" / name);
    Values v;
    v.konf = "strasse";
    v.aus = "strasse";
    v.isteps = "100";
    // The follow-up run needs this run's output, so a failure here ends the test at once.
    ASSERT_EQ(run(v), 0);

    // The passage through the block is closed again: the stored flow through
    // it must not enter the follow-up run.
    fs::remove(dir_ / "EIN" / "strasse.001");
    v.istart = "0";
    v.wind = "strasse";
    v.aus = "folge";
    v.isteps = "3";
    EXPECT_EQ(run(v), 0);
    ModelState r;
    r.run.files.wind_in = (dir_ / "AUS" / "folge.zwu").string();
    float time = 0, limit = 0;
    ASSERT_NO_THROW(read_wind_file(r, time, limit));  // every value finite
    float top = 0.0f;
    // top becomes the largest magnitude of r.u over the index ranges of these loops. It must stay
    // below 20.
    for (int k = 1; k <= r.nk - 1; ++k)
        for (int j = 1; j <= r.nj - 1; ++j)
            for (int i = 1; i <= r.ni; ++i) top = std::max(top, std::fabs(r.u(i, j, k)));
    EXPECT_LT(top, 20.0f);
}

TEST_F(DriverRun, DamagedBinaryInputEndsTheRunAndKeepsOlderResults) {
    // Two lines are appended to the small configuration so it can also drive the dispersion run
    // below.
    write(dir_ / "EIN" / "abc.inp",
          std::string(kSmallDomain) + "NO2       46.00    0.01    0.01\npq   3   3   2 1.00000000000000E+0002\n");
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    Values flow;
    flow.isteps = "3";
    // This flow run writes abc.zwu and abc.zwt, the clean source for every damaged copy.
    ASSERT_EQ(run(flow), 0);

    // 6 x 5 x 6 cells: 9 x 8 x 8 grid lines; column (4, 4) is item 28 of record 4.
    struct Case {
        const char* name;
        const char* ext;
        int record, item;
        bool integer;
        int32_t int_value;
        float real_value;
        std::string message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"roof index far below", "zwu", 4, 28, true, -100000000, 0,
         "AUS/bad.zwu, record 4, column (4, 4): expected a roof index from 2 to 8, found -100000000"},
        {"roof index beyond the grid", "zwu", 4, 28, true, 91, 0, "AUS/bad.zwu, record 4, column (4, 4)"},
        {"roof index INT_MIN", "zwt", 4, 1, true, INT32_MIN, 0, "AUS/bad.zwt, record 4, column (1, 1)"},
        {"NaN velocity", "zwu", 7, 100, false, 0, nan,
         "AUS/bad.zwu, record 7: expected values of u from -1000 to 1000 m/s, found NaN"},
        {"w of 1e10 m/s at one face", "zwu", 9, 300, false, 0, 1e10f,
         "AUS/bad.zwu, record 9: expected values of w from -1000 to 1000 m/s, found 1e+10 at (4, 3, 6)"},
        {"infinite K_h", "zwt", 9, 200, false, 0, std::numeric_limits<float>::infinity(),
         "AUS/bad.zwt, record 9: expected values of K_h from 0 to 1e+05 m^2/s, found Infinity"},
        {"negative K_h", "zwt", 9, 200, false, 0, -2.05e11f,
         "AUS/bad.zwt, record 9: expected values of K_h from 0 to 1e+05 m^2/s, found -2.05e+11"},
        {"NaN roughness", "zwt", 5, 3, false, 0, nan,
         "AUS/bad.zwt, record 5: expected finite ground roughness lengths of 0 m or more, found NaN at (3, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwriting both copies before each case means only that case's single patch is present.
        for (const char* ext : {"zwu", "zwt"})
            fs::copy_file(dir_ / "AUS" / (std::string("abc.") + ext), dir_ / "AUS" / (std::string("bad.") + ext),
                          fs::copy_options::overwrite_existing);
        const std::string damaged = (dir_ / "AUS" / (std::string("bad.") + c.ext)).string();
        if (c.integer)
            test::patch_int(damaged, c.record, c.item, c.int_value);
        else
            test::patch_real(damaged, c.record, c.item, c.real_value);
        // The older concentration result is reset before each case, so it shows whether that case
        // wrote over it.
        write(dir_ / "AUS" / "out.zwk", "earlier result");
        Values v;
        v.modell = "a";
        v.wind = "bad";
        v.aus = "out";
        v.isteps = "5";
        std::string err;
        // The dispersion run reads the damaged "bad" files. It must stop with status 1, name the
        // file, record and place in its message, and leave no .pra log or .kon table.
        EXPECT_EQ(run(v, &err), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(read(dir_ / "AUS" / "out.zwk"), "earlier result");
        EXPECT_FALSE(fs::exists(dir_ / "AUS" / "out.pra"));
        EXPECT_FALSE(fs::exists(dir_ / "AUS" / "out.kon"));
    }
}

// A stored ground roughness of -0 is read as the roughness 0 of a
// configuration: a follow-up flow run on it writes finite surface-layer values.
TEST_F(DriverRun, FollowUpFlowRunReadsARoughnessOfMinusZeroAsZero) {
    write(dir_ / "EIN" / "abc.inp", kSmallDomain);
    fs::copy_file(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN" / "qurel.tab", dir_ / "EIN" / "qurel.tab");
    Values flow;
    flow.isteps = "3";
    ASSERT_EQ(run(flow), 0);
    // The first item of record 5 is set to -0.0 in both stored files. The follow-up flow run below
    // reads them as its input.
    for (const char* ext : {"zwu", "zwt"}) test::patch_real((dir_ / "AUS" / (std::string("abc.") + ext)).string(), 5, 1, -0.0f);
    Values v;
    v.istart = "0";
    v.isteps = "3";
    v.wind = "abc";
    v.aus = "neu";
    std::string err;
    ASSERT_EQ(run(v, &err), 0) << err;
    ModelState s;
    s.run.files.turbulence_in = (dir_ / "AUS" / "neu.zwt").string();
    float t = 0, tl = 0;
    bool eeps = false;
    // Reading back the follow-up's turbulence output without a throw shows the run stored only
    // values the reader accepts.
    EXPECT_NO_THROW(read_turbulence_file(s, t, tl, eeps, true));
}
