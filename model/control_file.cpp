#include "model/control_file.h"

#include "common/errors.h"
#include "common/list_reader.h"
#include "model/routines.h"

namespace zephlo {

namespace {

constexpr int kValueColumn = 70;

std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string trim(const std::string& text) {
    size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    return trim_right(text.substr(b));
}

[[noreturn]] void bad_value(const ListReader& control, const char* expected, const std::string& found) {
    throw FileError(control.name() + ", line " + std::to_string(control.line_number()) + ": expected " +
                    expected + " in columns from 70, found '" + found + "'");
}

// Integer read from a fixed field: blanks are ignored, an empty field is 0.
int32_t field_int(const ListReader& control, const std::string& line, int first, int last, const char* expected) {
    const std::string text = trim(column_text(line, first, last));
    if (text.empty()) return 0;
    long long v = 0;
    if (!parse_int(text, v) || v < INT32_MIN || v > INT32_MAX) bad_value(control, expected, text);
    return static_cast<int32_t>(v);
}

float field_real(const ListReader& control, const std::string& line, int first, int last, const char* expected) {
    const std::string text = trim(column_text(line, first, last));
    if (text.empty()) return 0.0f;
    float v = 0.0f;  // parsed straight to single precision: rounded once
    if (!parse_real(text, v)) bad_value(control, expected, text);
    return v;
}

// A prefix: columns 70-77 with trailing blanks removed; leading characters stay.
std::string field_prefix(const std::string& line) { return trim_right(column_text(line, kValueColumn, kValueColumn + 7)); }

char field_letter(const std::string& line) {
    return line.size() >= static_cast<size_t>(kValueColumn) ? line[kValueColumn - 1] : ' ';
}

}  // namespace

std::string column_text(const std::string& line, int first, int last) {
    if (static_cast<int>(line.size()) < first) return std::string();
    const int end = std::min<int>(last, static_cast<int>(line.size()));
    return line.substr(first - 1, end - first + 1);
}

std::string control_line(ListReader& control, const char* expected) {
    std::string line;
    if (!control.read_line(line))
        throw FileError(control.name() + ", line " + std::to_string(control.line_number() + 1) +
                        ": unexpected end of file, expected " + expected);
    return trim_right(line);
}

void read_run_kind(ModelState& s, ListReader& control) {
    control_line(control, "the title line");
    control_line(control, "the line with the date of writing");
    const std::string line = control_line(control, "the run type (s or a)");
    const char kind = field_letter(line);
    s.run.flow = (kind == 's' || kind == 'S');
}

void read_config_name(ModelState& s, ListReader& control) {
    const std::string line = control_line(control, "the configuration prefix");
    s.run.files.configuration = "EIN/" + field_prefix(line) + ".inp";
}

void read_run_parameters(ModelState& s, ListReader& control) {
    RunState& r = s.run;
    std::string line = control_line(control, "istart");
    const int32_t istart = field_int(control, line, 70, 74, "istart (1 or 0)");
    r.follow_up = (istart == 0);
    line = control_line(control, "isteps");
    r.steps = field_int(control, line, 70, 74, "the number of time steps");

    if (r.flow && istart == 1) {
        line = control_line(control, "z0ein");
        r.z0ein = static_cast<float>(field_int(control, line, 70, 74, "z0ein in whole cm")) * 0.01f;
        line = control_line(control, "zanem");
        r.zanem = field_real(control, line, 70, 76, "the anemometer height");
        line = control_line(control, "uv0");
        r.uv0 = field_real(control, line, 70, 76, "the wind speed");
        line = control_line(control, "winku");
        r.winku = field_real(control, line, 70, 76, "the wind direction");
        line = control_line(control, "dtdz");
        r.dtdz = field_real(control, line, 70, 76, "the stratification");
        line = control_line(control, "eeps");
        r.eeps = (field_letter(line) == 'e');
    }

    line = control_line(control, "abbr");
    const std::string criterion = column_text(line, 70, 74);
    if (trim_right(criterion) == "s") {
        r.criterion = Criterion::Stationary;
    } else {
        const std::string text = trim(criterion);
        long long v = 0;
        if (text.empty() || !parse_int(text, v)) bad_value(control, "'s' or a whole number of seconds", criterion);
        r.criterion = Criterion::TimeLimit;
        r.time_limit = static_cast<float>(v);
    }

    if (!r.flow) {
        line = control_line(control, "nik");
        r.nik = field_int(control, line, 70, 74, "the number of correction steps");
    }
}

void read_result_names(ModelState& s, ListReader& control) {
    RunState& r = s.run;
    FileNames& f = r.files;
    std::string line = control_line(control, "the output prefix");
    const std::string out = "AUS/" + field_prefix(line);
    if (r.flow) {
        f.wind_table = out + ".uvw";
        f.turbulence_table = out + ".tur";
        f.run_log = out + ".prs";
        f.wind_out = out + ".zwu";
        f.turbulence_out = out + ".zwt";
    } else {
        f.concentration_table = out + ".kon";
        f.run_log = out + ".pra";
        f.concentration_out = out + ".zwk";
    }
    if (!r.flow || r.follow_up) {
        line = control_line(control, "the wind-field input prefix");
        const std::string in = "AUS/" + field_prefix(line);
        f.wind_in = in + ".zwu";
        f.turbulence_in = in + ".zwt";
    }
    if (!r.flow && r.follow_up) {
        line = control_line(control, "the concentration input prefix");
        f.concentration_in = "AUS/" + field_prefix(line) + ".zwk";
    }
}

}  // namespace zephlo
