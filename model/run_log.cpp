// Run log and progress lines of the model.
#include "model/run_log.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/fixed_format.h"
#include "common/paths.h"
#include "common/text.h"
#include "model/routines.h"
#include "model/time_step.h"

namespace zephlo {

namespace {

constexpr int kNameWidth = 80;  // file names are padded to 80 characters

// With no log open the line is dropped; the console copy from both() still goes out. A failing
// fputs or fputc ends the run with FileError naming the log file and the errno text.
void write_log(ModelState& s, const std::string& line) {
    if (!s.log) return;
    if (std::fputs(line.c_str(), s.log) < 0 || std::fputc('\n', s.log) == EOF)
        throw FileError(s.run.files.run_log + ": cannot be written (" + std::strerror(errno) + ")");
}

void flush_log(ModelState& s) {
    if (s.log && std::fflush(s.log) != 0)
        throw FileError(s.run.files.run_log + ": cannot be written (" + std::strerror(errno) + ")");
}

// Unlike the log writers, console write failures are ignored.
void write_console(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

// A text, then the next item from column col on.
std::string at(const std::string& head, int col, const std::string& item) {
    std::string line = head;
    to_column(line, col);
    return line + item;
}

// A path of the run (UTF-8) as file text (Latin-1); the paths come from the
// Latin-1 control file, so they always convert.
std::string name(const std::string& path) {
    // If the path does not convert, the raw path is used, so a name is always written, padded to
    // kNameWidth.
    std::string text;
    if (!file_text_from_path(path, text)) text = path;
    return pad_right(text, kNameWidth);
}

// Whole seconds of the time limit, cut towards zero.
std::string whole_seconds(float seconds) {
    // The value is cut towards zero, so 3600.9 gives 3600 and -2.5 gives -2. Magnitudes below 9e18
    // fit a long long and print as integers of width 3. Larger values, infinity and NaN fail the
    // test and go through fmt_f with no decimals instead.
    const double t = std::trunc(static_cast<double>(seconds));
    if (std::fabs(t) < 9.0e18) return fmt_i(static_cast<long long>(t), 3);
    return fmt_f(t, 3, 0);
}

void both(ModelState& s, const std::string& line) {
    write_console(line);
    write_log(s, line);
}

}  // namespace

void write_start_parameters(ModelState& s) {
    const RunState& r = s.run;
    // Any log still open is closed first, so repeating the call starts a fresh file rather than
    // leaking the old stream.
    if (s.log) std::fclose(s.log);
    s.log = nullptr;
    // A new file replaces what the name holds (a file or a symbolic link,
    // never written through); the lines then go into it as they come.
    const int fd = create_replacing(r.files.run_log);
    s.log = ::fdopen(fd, "w");
    if (!s.log) {
        // errno is saved before close, which may change it, so the message reports the fdopen
        // failure.
        const int err = errno;
        ::close(fd);
        throw FileError(r.files.run_log + ": cannot be written (" + std::strerror(err) + ")");
    }

    // Only a new flow run prints the wind parameters it starts from. Follow-up and dispersion runs
    // instead list the wind and turbulence input files, under !new_flow below.
    const bool new_flow = r.flow && !r.follow_up;
    std::vector<std::string> lines;
    lines.push_back(" STARTPARAMETER");
    lines.push_back(" --------------");
    lines.push_back(" ");
    lines.push_back(at(r.follow_up ? " Folgelauf ueber" : " Neuer Lauf ueber", 52, fmt_i(r.steps, 3) + " Zeitschritte"));
    if (r.criterion == Criterion::Stationary) {
        lines.push_back(at(" Abbruchkriterium", 52, "Stationaritaet"));
    } else {
        lines.push_back(at(" Abbruchkriterium", 52, "Zeitlimit"));
        lines.push_back(at(" Abbruch nach", 52, whole_seconds(r.time_limit) + " Sekunden"));
    }
    if (new_flow) {
        lines.push_back(" ");
        lines.push_back(at(" Anemometerhoehe", 47, fmt_f(r.zanem, 6, 1) + " m"));
        lines.push_back(at(" Windgeschwindigkeit in Anemometerhoehe", 47, fmt_f(r.uv0, 6, 1) + " m/s"));
        lines.push_back(at(" Windrichtung (0 = N)", 47, fmt_f(r.winku, 6, 1) + " Grad"));
        lines.push_back(at(" Thermische Schichtung", 47, fmt_f(r.dtdz, 6, 1) + " K/100m"));
    }
    lines.push_back(" ");
    lines.push_back(at(" Turbulenzschliessung", 52, r.eeps ? "E-eps-Modell" : "K-Modell"));
    // The advection block is for dispersion runs only. nik 0 selects the upstream scheme; for
    // example, nik 2 prints Smolarkiewicz with "2 Korrekturschritte".
    if (!r.flow) {
        if (r.nik == 0) {
            lines.push_back(at(" Advektion", 52, "Upstream"));
        } else {
            lines.push_back(at(" Advektion", 52, "Smolarkiewicz"));
            lines.push_back(at(" ", 52, fmt_i(r.nik, 1) + " Korrekturschritte"));
        }
    }
    lines.push_back(" ");
    lines.push_back(" EIN- UND AUSGABEDATEIEN");
    lines.push_back(" -----------------------");
    // The configuration name is file text already (as stored in binary headers).
    const std::string config = s.config_name.empty() ? name(r.files.configuration) : pad_right(s.config_name, kNameWidth);
    lines.push_back(at(" Konfigurationsdatei", 52, config));
    lines.push_back(" ");
    if (!r.flow) {
        lines.push_back(at(" Tabellen     Immissionsfeld", 52, name(r.files.concentration_table)));
        lines.push_back(at(" Binaerdatei  Immissionsfeld", 52, name(r.files.concentration_out)));
    } else {
        lines.push_back(at(" Tabellen     Windfeld ", 52, name(r.files.wind_table)));
        lines.push_back(at(" Tabellen     Turbulenzfeld", 52, name(r.files.turbulence_table)));
        lines.push_back(at(" Binaerdatei  Windfeld", 52, name(r.files.wind_out)));
        lines.push_back(at(" Binaerdatei  Turbulenzfeld", 52, name(r.files.turbulence_out)));
    }
    lines.push_back(" ");
    if (!new_flow) {
        lines.push_back(at(" Eingabedatei Windfeld", 52, name(r.files.wind_in)));
        lines.push_back(at(" Eingabedatei Turbulenzfeld", 52, name(r.files.turbulence_in)));
    }
    // Only a dispersion follow-up run reads an earlier concentration field, so only it lists that
    // input.
    if (!r.flow && r.follow_up) lines.push_back(at(" Eingabedatei Immissionsfeld", 52, name(r.files.concentration_in)));
    lines.push_back(" ");

    // All lines are built first, then written and flushed together, so the log holds the whole
    // start block or the run ends with FileError.
    for (const std::string& line : lines) write_log(s, line);
    flush_log(s);
}

std::string flow_step_line(const ModelState& s) {
    const RunState& r = s.run;
    // The model time fills its field from 1000 s on (a stationary run ends
    // at 1e6 s): it keeps a blank before it, apart from the time step.
    std::string line = fmt_i(r.step, 7) + fmt_f(r.dt, 6, 2) + kept_apart(fmt_f(r.time, 7, 2));
    // to_column aligns the SOR columns at 23 and the relative velocity changes at 51, under the
    // header written at step 1.
    to_column(line, 23);
    line += fmt_i(s.sor_sweeps, 3) + fmt_e(s.max_div, 14, 4) + fmt_i(s.max_div_i, 4) + fmt_i(s.max_div_j, 3) +
            fmt_i(s.max_div_k, 3);
    to_column(line, 51);
    line += fmt_f(s.rel_u, 8, 2) + fmt_f(s.rel_v, 8, 2) + fmt_f(s.rel_w, 8, 2);
    return line;
}

void write_flow_step(ModelState& s) {
    if (s.run.step == 1) {
        both(s, std::string("   ") + " Zeitschr.  Summe  ****** SOR-Iteration ******" + "   rel. Geschw.-aend. (%)");
        both(s, std::string("   ") + " Nr. (sec)  (sec)  Schr.  Div. (1/s)   i  j  k" + "      u       v       w");
        both(s, std::string("   ") + " =============================================" + "=========================");
    }
    both(s, flow_step_line(s));
    // Stdout is flushed before the log, so a stopped run keeps the line on both.
    std::fflush(stdout);
    flush_log(s);
}

std::string dispersion_step_line(const ModelState& s) {
    const RunState& r = s.run;
    std::string line = fmt_i(r.step, 10);
    to_column(line, 12);
    // Concentrations are turned from mixing ratio into mg/m**3 with kMixingRatioToMgM3; the
    // relative change has no unit and is written as it is.
    line += fmt_f(r.time, 7, 2) + fmt_e(s.c_max * kMixingRatioToMgM3, 16, 4) +
            fmt_e(s.c_change_max * kMixingRatioToMgM3, 16, 4) + fmt_e(s.c_rel_change, 16, 4);
    return line;
}

void write_dispersion_step(ModelState& s) {
    if (s.run.step == 1) {
        both(s, at("", 8, "Zeits./Zeit    Konzentrations-    Maximale        Relative"));
        both(s, at("", 8, " Nr.  (sec)   maximum (mg/m**3)   Aenderung       Aenderung"));
        both(s, at("", 8, "==========================================================="));
    }
    both(s, dispersion_step_line(s));
    std::fflush(stdout);
    flush_log(s);
    // The stationarity test runs only after the step's line is on console and in the log.
    check_dispersion_stationarity(s);
}

// An unsound run (unsound true) reports on stdout between a blank line and the closing notice. Any
// other error goes to stderr after stdout is flushed, so it follows the step lines already
// printed.
void write_run_failure(ModelState& s, const std::string& message, bool unsound) {
    const std::string line = " zephlo32: Fehler: " + message;
    if (unsound) {
        write_console(" ");
        write_console(line);
        write_console(" ---> Lauf ohne Ergebnis beendet !");
        std::fflush(stdout);
    } else {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", console_text(line).c_str());
    }
    if (!s.log) return;
    // The run ends anyway: a log that cannot be written changes nothing. The
    // message is UTF-8 (names on disk); the log is Latin-1 text.
    std::fputs(" \n", s.log);
    std::fputs((utf8_to_latin1(console_text(line)) + "\n").c_str(), s.log);
    if (unsound) std::fputs(" ---> Lauf ohne Ergebnis beendet !\n", s.log);
    std::fflush(s.log);
}

void write_end_message(ModelState& s) {
    if (!s.log) return;
    const RunState& r = s.run;
    write_log(s, " ");
    // A closing notice is written only when the chosen criterion was met; the time limit counts as
    // met once the model time reaches it. Otherwise only the blank line is written.
    if (r.criterion == Criterion::Stationary && r.stationary)
        write_log(s, " ---> Stationaritaetskriterium erreicht !");
    else if (r.criterion == Criterion::TimeLimit && r.time_limit <= r.time)
        write_log(s, " ---> Zeitlimit erreicht !");
    flush_log(s);
}

void close_run_log(ModelState& s) {
    if (!s.log) return;
    const bool failed = std::fclose(s.log) != 0;
    // s.log is cleared before the possible throw, so a later call does nothing.
    s.log = nullptr;
    if (failed) throw FileError(s.run.files.run_log + ": cannot be written (" + std::strerror(errno) + ")");
}

}  // namespace zephlo
