// The commands of "&Parameter" and "&Ausführen": the parameter files and the
// parameter dialog, the single run, the series of inflow directions and the
// job list. Every step is recorded in the session log.
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/dialogs.h"
#include "shell/laeufe.h"
#include "shell/main_window.h"
#include "shell/parameterdlg.h"
#include "shell/platform.h"
#include "shell/stapeldlg.h"
#include "shell/statusun.h"
#include "shell/steuerparameter.h"
#include "shell/zroutines.h"

#include <QDir>

namespace zephlo {

// Descriptions and patterns alternate, separated by '|'. Metafiles and bitmaps are offered for
// opening only; SaveDialogFilter leaves them out.
const QString TZEPHLOMain::OpenDialogFilter = QStringLiteral(
    "Alle Dateien (*.*)|*.*|Zephlo.ini (*.ini)|*.ini|Konfigurationsdatei (*.inp)|*.inp|Windows MetaFile (*.wmf)|*.wmf|"
    "Passungsdatei (*.psg)|*.psg|Bitmaps (*.bmp)|*.bmp|Gebäudekataster (*.bln)|*.bln");
const QString TZEPHLOMain::SaveDialogFilter = QStringLiteral(
    "Alle Dateien (*.*)|*.*|Zephlo.ini (*.ini)|*.ini|Konfigurationsdatei (*.inp)|*.inp|Passungsdatei (*.psg)|*.psg|"
    "Gebäudekataster (*.bln)|*.bln");

namespace {

bool existiert(const QString& path) { return file_exists(ToPath(path)); }
// Runs treat the existence of PrgDir/KILL.ME as a stop request: SchreibeStopDatei creates it, and
// every run deletes it before it starts, so an old request does not end a new run.
QString stopDatei() { return PrgDir + QStringLiteral("/KILL.ME"); }
bool gestoppt() { return existiert(stopDatei()); }
void loescheStopDatei() { remove_file(ToPath(stopDatei())); }
// Configuration files are looked up under PrgDir/EIN; wind, turbulence and concentration fields,
// as well as results, under PrgDir/AUS.
QString ein(const QString& name) { return PrgDir + QStringLiteral("/EIN/") + name; }
QString aus(const QString& name) { return PrgDir + QStringLiteral("/AUS/") + name; }

// A failed check: error box and the same text as "FEHLER: " line.
void fehler(const QString& message) {
    dialogs().error(message);
    SessionLog(QStringLiteral("FEHLER: ") + message);
}

// Starts the model in PrgDir with the control file of the record and waits.
// A failed start, a run the user stopped by closing its console, and a run
// the model ended with an error (bad input, a file it could not read or
// write; its error line, the reason, is logged below) are logged; the
// caller then logs no end of a run, so neither is reported as a finished run.
bool starteModell(const TSteuerParameter& p) {
    // The model reads its parameters from PrgDir/zephlo.ini, so that file is overwritten with this
    // record before each start, and PrgDir becomes the current folder for the model.
    SchreibeSteuerparameterdatei(p, PrgDir + QStringLiteral("/zephlo.ini"));
    QDir::setCurrent(PrgDir);
    // The three failure cases are checked in this order. Each one logs its own line and returns
    // false, which stops a series or a job list.
    if (!scexe(QStringLiteral("ZEPHLO32.EXE"), PrgDir)) {
        SessionLog(QStringLiteral("FEHLER: ZEPHLO-Lauf nicht gestartet am: ") + NowText());
        return false;
    }
    if (LastRunClosedByUser()) {
        SessionLog(QStringLiteral("ZEPHLO-Lauf vom Benutzer abgebrochen am: ") + NowText());
        return false;
    }
    if (LastExitStatus() != 0) {
        SessionLog(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ") + NowText());
        if (!LastErrorOrOutputLine().isEmpty()) SessionLog(QStringLiteral("  ") + LastErrorOrOutputLine());
        return false;
    }
    return true;
}

// For direction 270 this gives "Winkel270", the key that names that direction's result in the
// [Ausgabedatei] section of the series log.
QString winkelKey(int d) { return QStringLiteral("Winkel") + QString::number(d); }

}  // namespace

// ---------------------------------------------------------------- parameters

void TZEPHLOMain::LeseSteuerparameterdatei(const QString& fileName) {
    // Reads into AktuelleParameter; an error in the file is raised to the caller's Guarded or
    // catch.
    zephlo::LeseSteuerparameterdatei(fileName, AktuelleParameter);
}

namespace {
// The title names the file the parameters came from. UpdateMenuItems runs afterwards, so the save
// commands match ParameterBestaetigt as the dialog left it.
void zeigeParameterDialog(TZEPHLOMain* main) {
    TParameterDlg dlg(main);
    dlg.setWindowTitle(ParameterDateiName.isEmpty() ? QStringLiteral("unbenannte Ini-Datei")
                                                    : QStringLiteral("Ini-Datei: ") + ParameterDateiName);
    dlg.exec();
    main->UpdateMenuItems();
}
}  // namespace

void TZEPHLOMain::ParBearbeitenClick() { zeigeParameterDialog(this); }

void TZEPHLOMain::ParOeffnenClick() {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Parameterdatei öffen");
    dialogRequest.filter = OpenDialogFilter;
    dialogRequest.filterIndex = 2;
    dialogRequest.fileName = QStringLiteral("*.ini");
    const QString name = dialogs().openFile(dialogRequest);
    if (name.isEmpty()) return;
    // A file that is refused (its box comes from the guard of the command)
    // changes neither the parameters nor the name "&Speichern" writes to.
    LeseSteuerparameterdatei(name);
    // This is reached only when reading did not throw, so a refused file keeps the old name.
    ParameterDateiName = name;
    zeigeParameterDialog(this);
}

void TZEPHLOMain::ParSpeichernClick() {
    // Without a file name yet, "&Speichern" acts as "Speichern &unter".
    if (ParameterDateiName.isEmpty()) {
        ParSpeichernUnterClick();
        return;
    }
    SchreibeSteuerparameterdatei(AktuelleParameter, ParameterDateiName);
}

void TZEPHLOMain::ParSpeichernUnterClick() {
    FileDialogRequest dialogRequest;
    dialogRequest.title = QStringLiteral("Parameterdatei speichern unter");
    dialogRequest.filter = SaveDialogFilter;
    dialogRequest.filterIndex = 2;
    dialogRequest.fileName = QStringLiteral("*.ini");
    dialogRequest.initialDir = PrgDir + QStringLiteral("/EIN");
    const QString name = dialogs().saveFile(dialogRequest);
    if (name.isEmpty()) return;
    // The chosen name is stored before the extension question. For example, "lauf.txt" becomes
    // "lauf.INI" when the user answers yes, and stays "lauf.txt" otherwise; it is stored even if
    // the write that follows fails.
    ParameterDateiName = name;
    if (GetExt(name).toUpper() != QLatin1String("INI") &&
        dialogs().askYesNo(MsgType::Warning, name + QStringLiteral(" hat nicht die Dateierweiterung *.INI! Ändern?")))
        ParameterDateiName = ChangeExt(name, QStringLiteral("INI"));
    SchreibeSteuerparameterdatei(AktuelleParameter, ParameterDateiName);
}

// ---------------------------------------------------------------- runs

namespace {
// Runs a run command; an error inside it unlocks the run commands before it
// is reported, so that the next run can be started.
template <class F>
auto mitFreigabe(TZEPHLOMain* main, F&& body) {
    // Hands back body's result unchanged; only an exception unlocks the run commands, and it is
    // then rethrown to the command's Guarded.
    try {
        return body();
    } catch (...) {
        main->GibAusfuehrenFrei();
        throw;
    }
}
}  // namespace

// Returns false only when starteModell fails. A missing input or a kept result still returns true,
// so a job list goes on to its next entry in those cases. The run commands are unlocked on every
// path.
bool TZEPHLOMain::RechneEinzelsituation() {
    return mitFreigabe(this, [this] {
        loescheStopDatei();
        SperreAusfuehren();
        const TSteuerParameter& p = AktuelleParameter;
        const QString konf = ein(p.KonfigurationsPrefix + QStringLiteral(".INP"));
        bool ok = true;
        if (!existiert(konf)) {
            fehler(QStringLiteral("Konfigurationsdatei ") + konf + QStringLiteral(" existiert nicht !"));
            ok = false;
        }
        // A run that computes a new flow field needs no wind or turbulence input; otherwise both
        // field files must exist in AUS.
        if (ok && !p.NeuerStroemungslauf()) {
            const QString zwu = aus(p.WindfeldPrefix + QStringLiteral(".ZWU"));
            const QString zwt = aus(p.WindfeldPrefix + QStringLiteral(".ZWT"));
            if (!existiert(zwu)) {
                fehler(QStringLiteral("Windfeld-Eingabedatei ") + zwu + QStringLiteral(" existiert nicht !"));
                ok = false;
            } else if (!existiert(zwt)) {
                fehler(QStringLiteral("Turbulenzfeld-Eingabedatei ") + zwt + QStringLiteral(" existiert nicht !"));
                ok = false;
            }
        }
        if (ok && p.MitKonzentration()) {
            const QString zwk = aus(p.KonzentrationsPrefix + QStringLiteral(".ZWK"));
            if (!existiert(zwk)) {
                fehler(QStringLiteral("BinKonzEingabedatei ") + zwk + QStringLiteral(" existiert nicht !"));
                ok = false;
            }
        }
        bool gestartet = true;
        if (ok) {
            const QString ergebnis = aus(p.AusgabePrefix + ErgebnisEndung(p));
            const bool vorhanden = existiert(ergebnis);
            // Outside a job list, the user is asked about an existing result on every run. Inside
            // a job list, Ueberschreiben keeps the value chosen in the batch dialog.
            if (!StapelGestartet) {
                Ueberschreiben = true;
                if (vorhanden && !dialogs().askYesNo(MsgType::Warning, ergebnis + QStringLiteral(" ist bereits vorhanden! ") +
                                                                           QStringLiteral("Überschreiben?")))
                    Ueberschreiben = false;
            }
            if (vorhanden && !Ueberschreiben) {
                SessionLog(QStringLiteral("INFORMATION: ZEPHLO-Ergebnisdatei ") + ergebnis +
                           QStringLiteral(" bereits vorhanden und wird nicht überschrieben !"));
            } else {
                SessionLog(QStringLiteral("ZEPHLO-Einzelrechnung gestartet am: ") + NowText());
                SessionLog(QStringLiteral("SteuerParameter:"));
                ProtokolliereSteuerparameter(p);
                SessionLog(QStringLiteral("ZEPHLO läuft ..."));
                gestartet = starteModell(p);
                // If the stop file appeared while the model ran, the end is logged as stopped
                // rather than finished.
                if (gestartet)
                    SessionLog((gestoppt() ? QStringLiteral("ZEPHLO-Lauf abgebrochen am: ")
                                           : QStringLiteral("ZEPHLO-Lauf beendet am: ")) +
                               NowText());
            }
        }
        GibAusfuehrenFrei();
        return gestartet;
    });
}

// Takes words 5 and 6 of the first line of EIN/<prefix>.inp as the origin; a word that is no
// number gives 0. A missing or unreadable file leaves x0 and y0 as the caller set them.
void TZEPHLOMain::LeseKonfigurationsUrsprung(const QString& prefix, long double& x0, long double& y0) const {
    const QString name = ein(TrimBlanks(prefix) + QStringLiteral(".inp"));
    if (!existiert(name)) return;
    try {
        const std::string text = read_file(ToPath(name));
        const QString first = L1(text.substr(0, text.find('\n')));
        const CharSet blank = MakeCharSet(" \r\t");
        if (!TextToReal(NthWord(5, first, blank), x0)) x0 = 0;
        if (!TextToReal(NthWord(6, first, blank), y0)) y0 = 0;
    } catch (const std::exception&) {
        // an unreadable configuration leaves the origin as it is
    }
}

// Runs one model run per direction from ErsterWinkel to LetzterWinkel in steps of WinkelInkrement;
// 0 to 30 in steps of 10 runs 0, 10, 20 and 30. A failed check unlocks the run commands and
// returns true; only a failed model run returns false. After a finished series the caller unlocks.
bool TZEPHLOMain::RechneMehrereWindrichtungen() {
    return mitFreigabe(this, [this]() -> bool {
        loescheStopDatei();
        SperreAusfuehren();
        const TSteuerParameter& basis = AktuelleParameter;
        // LaufParameter is the working copy whose per-direction fields change; basis still refers
        // to AktuelleParameter, which stays untouched.
        LaufParameter = basis;
        SessionLog(QStringLiteral("ZEPHLO-Stapelbetrieb gestartet am: ") + NowText());
        auto abbruch = [this] {
            GibAusfuehrenFrei();
            return true;
        };
        if (ErsterWinkel > LetzterWinkel) {
            SessionLog(QStringLiteral("FEHLER: Erste ausgewählte Windrichtung ist größer als letzte Windrichtung"));
            return abbruch();
        }
        SessionLog(QStringLiteral("SteuerParameter:"));
        // The logged parameters show the first direction of the series.
        LaufParameter.winku = ErsterWinkel;
        ProtokolliereSteuerparameter(LaufParameter);

        const QString konf = ein(basis.KonfigurationsPrefix + QStringLiteral(".INP"));
        if (!existiert(konf)) {
            fehler(QStringLiteral("Konfigurationsdatei ") + konf + QStringLiteral(" existiert nicht !"));
            return abbruch();
        }
        const bool neueStroemung = basis.NeuerStroemungslauf();
        const bool stroemung = basis.Stroemung();
        const QString endung = ErgebnisEndung(basis);
        // Directions whose result is kept need no inputs.
        auto gebraucht = [&](int d) {
            return Ueberschreiben || !existiert(aus(RichtungsPrefix(basis.AusgabePrefix, d) + endung));
        };
        // All inputs of all needed directions are checked before the first run, so a series never
        // stops halfway for a missing file.
        if (!neueStroemung) {
            for (int d = ErsterWinkel; d <= LetzterWinkel; d += WinkelInkrement) {
                if (!gebraucht(d)) continue;
                const QString w = RichtungsPrefix(basis.WindfeldPrefix, d);
                if (!existiert(aus(w + QStringLiteral(".ZWU")))) {
                    fehler(QStringLiteral("Eingabewindfelddatei ") + aus(w + QStringLiteral(".ZWU")) +
                           QStringLiteral(" existiert nicht !"));
                    return abbruch();
                }
                if (!existiert(aus(w + QStringLiteral(".ZWT")))) {
                    fehler(QStringLiteral("Eingabeturbulenzfelddatei ") + aus(w + QStringLiteral(".ZWT")) +
                           QStringLiteral(" existiert nicht !"));
                    return abbruch();
                }
            }
        }
        if (basis.MitKonzentration()) {
            for (int d = ErsterWinkel; d <= LetzterWinkel; d += WinkelInkrement) {
                if (!gebraucht(d)) continue;
                const QString k = aus(RichtungsPrefix(basis.KonzentrationsPrefix, d) + QStringLiteral(".ZWK"));
                if (!existiert(k)) {
                    fehler(QStringLiteral("Eingabekonzentrationsdatei ") + k + QStringLiteral(" existiert nicht !"));
                    return abbruch();
                }
            }
        }

        // The run log of the series.
        const QString log = PrgDir + QLatin1Char('/') + TrimBlanks(basis.AusgabePrefix) + QStringLiteral(".LOG");
        // A folder of a log's name is a log that cannot be read (said below).
        auto logDa = [](const QString& path) { return existiert(path) || directory_exists(ToPath(path)); };
        // A series on existing wind fields without its own log copies the log of the wind field
        // run, so the inflow values come with it.
        if (!neueStroemung && !logDa(log)) {
            const QString windLog = PrgDir + QLatin1Char('/') + TrimBlanks(basis.WindfeldPrefix) + QStringLiteral(".LOG");
            if (!logDa(windLog)) {
                fehler(QStringLiteral("Log-Datei ") + StripExt(windLog) + QStringLiteral(".LOG existiert nicht !"));
                return abbruch();
            }
            try {
                KopiereAnstroemung(windLog, log);
            } catch (const FileError& e) {
                fehler(Meldung(e));
                return abbruch();
            }
        }
        // A log that cannot be read ends the series before any run.
        IniFile L(ToPath(log));
        if (!L.read_error().empty()) {
            fehler(QString::fromStdString(L.read_error()));
            return abbruch();
        }
        // True when the key in [Anstroemung] holds a number; the value itself is thrown away.
        auto zahl = [&L](const char* key) {
            long double value = 0;
            return TextToReal(L1(L.read_string("Anstroemung", key, "")), value);
        };
        // Runs on existing wind fields need both inflow values in the log; a missing key and a
        // non-number get different messages.
        if (!neueStroemung) {
            const std::pair<const char*, const char*> werte[] = {
                {"Anemometerhoehe", "Kein gültiger Wert für Anemometerhöhe in LOG-Datei"},
                {"Geschwindigkeit", "Kein gültiger Wert für Windgeschwindigkeit in Anemometerhöhe in LOG-Datei"}};
            for (const auto& [key, fehlt] : werte) {
                long double value = 0;
                QString meldung;
                switch (LeseLogZahl(L, log, "Anstroemung", key, value, meldung)) {
                case LogWert::Fehlt: fehler(QString::fromUtf8(fehlt)); return abbruch();
                case LogWert::KeineZahl: fehler(meldung); return abbruch();
                case LogWert::Zahl: break;
                }
            }
        }
        // When results are overwritten in a non-flow series, the old result list is dropped and
        // rebuilt from this series' directions.
        if (!stroemung && Ueberschreiben) L.erase_section("Ausgabedatei");
        // A new flow series writes its inflow values and the configuration origin when the log has
        // neither value yet, or when results are overwritten. Deferred mode collects the six
        // writes, and update_file stores them together.
        if (neueStroemung && ((!zahl("Anemometerhoehe") && !zahl("Geschwindigkeit")) || Ueberschreiben)) {
            auto text = [](int width, long double value) { return ToL1(TrimBlanks(QRealToText(width, 2, value))); };
            long double x0 = 0, y0 = 0;
            LeseKonfigurationsUrsprung(LaufParameter.KonfigurationsPrefix, x0, y0);
            L.set_deferred(true);
            L.write_string("Anstroemung", "Anemometerhoehe", text(8, LaufParameter.zanem));
            L.write_string("Anstroemung", "Geschwindigkeit", text(8, LaufParameter.uv0));
            L.write_string("Anstroemung", "Stabilitaet", text(8, LaufParameter.dtdz));
            L.write_string("Anstroemung", "z0ein", text(8, LaufParameter.z0ein));
            L.write_string("Konfiguration", "x0", text(10, x0));
            L.write_string("Konfiguration", "y0", text(10, y0));
            L.update_file();
            L.set_deferred(false);
        }

        // The stop file is checked before each direction, so a stop ends the series between runs.
        // The per-direction prefixes come from RichtungsPrefix applied to the base prefixes.
        for (int d = ErsterWinkel; d <= LetzterWinkel; d += WinkelInkrement) {
            if (gestoppt()) break;
            LaufParameter.winku = d;
            LaufParameter.AusgabePrefix = RichtungsPrefix(basis.AusgabePrefix, d);
            LaufParameter.WindfeldPrefix = RichtungsPrefix(basis.WindfeldPrefix, d);
            LaufParameter.KonzentrationsPrefix = RichtungsPrefix(basis.KonzentrationsPrefix, d);
            const QString ergebnis = aus(LaufParameter.AusgabePrefix + endung);
            const std::string ergebnisKey = DateiText(TrimBlanks(LaufParameter.AusgabePrefix));
            if (existiert(ergebnis) && !Ueberschreiben) {
                SessionLog(QStringLiteral("INFORMATION: ZEPHLO-Ergebnisdatei ") + ergebnis + QStringLiteral(" für Windrichtung ") +
                           QString::number(d) + QStringLiteral(" Grad bereits vorhanden und wird nicht überschrieben !"));
                // A kept result is still listed in the log, so the list names every direction of
                // the series.
                if (!stroemung) L.write_string("Ausgabedatei", ToL1(winkelKey(d)), ergebnisKey);
                continue;
            }
            SessionLog(QStringLiteral("ZEPHLO-Lauf für Windrichtung ") + QString::number(d) +
                       QStringLiteral(" Grad gestartet am: ") + NowText());
            SessionLog(QStringLiteral("Aktuelle Ausgabedatei    (prefix)                                       ") +
                       TrimBlanks(LaufParameter.AusgabePrefix));
            // A failed model run ends the series at once; the remaining directions are not run.
            if (!starteModell(LaufParameter)) return false;
            if (!gestoppt()) {
                SessionLog(QStringLiteral("ZEPHLO-Lauf Windrichtung ") + QString::number(d) +
                           QStringLiteral(" Grad beendet am: ") + NowText());
                // Only runs that finished without a stop request are listed.
                if (!stroemung) L.write_string("Ausgabedatei", ToL1(winkelKey(d)), ergebnisKey);
            }
        }
        return true;
    });
}

void TZEPHLOMain::Einzelsituation1Click() {
    // With StapelGestartet cleared, RechneEinzelsituation asks about overwriting an existing
    // result.
    StapelGestartet = false;
    RechneEinzelsituation();
}

namespace {
QString stapelEnde(bool abgebrochen) {
    return (abgebrochen ? QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")
                        : QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")) +
           NowText();
}
}  // namespace

// The series runs only when the dialog leaves StapelGestartet set; only then is the overwrite
// checkbox taken over. The run commands are unlocked in the end in every case.
void TZEPHLOMain::Stapelbetrieb2Click() {
    StapelGestartet = false;
    Ueberschreiben = true;
    bool gestartet = true;
    {
        TStapelDLG dlg(Ueberschreiben, this);
        dlg.exec();
        if (StapelGestartet) Ueberschreiben = dlg.Ueberschreiben->isChecked();
    }
    if (StapelGestartet) gestartet = RechneMehrereWindrichtungen();
    // A series that could not start the model counts as stopped.
    SessionLog(stapelEnde(gestoppt() || !gestartet));
    GibAusfuehrenFrei();
}

// Each line of the job list names a parameter file; a relative line is looked up under EIN. Mode 0
// runs each file as a single run, any other mode as a series of directions. The dialog's values
// are taken over only when it leaves StapelGestartet set.
void TZEPHLOMain::Batchbetrieb1Click() {
    StapelGestartet = false;
    Ueberschreiben = true;
    {
        TBatchDLG dlg(JobListe, StapelModus, Ueberschreiben, this);
        dlg.exec();
        if (StapelGestartet) {
            Ueberschreiben = dlg.Ueberschreiben->isChecked();
            JobListe = dlg.JobListeEdit->text();
            StapelModus = dlg.Modus->ItemIndex();
        }
    }
    if (!StapelGestartet) return;
    mitFreigabe(this, [this] {
        SperreAusfuehren();
        if (!existiert(JobListe)) {
            fehler(QStringLiteral("JobDatei ") + JobListe + QStringLiteral(" existiert nicht !"));
            GibAusfuehrenFrei();
            return;
        }
        QStringList eintraege;
        try {
            // EIN becomes the current folder while the list is read.
            QDir::setCurrent(PrgDir + QStringLiteral("/EIN"));
            // Lists saved by the desktop's editors are UTF-8; older ones Latin-1.
            eintraege = FromPath(list_bytes_to_utf8(read_file(ToPath(JobListe)))).split(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            // A list that cannot be read (a read error) says why, like a missing one.
            fehler(Meldung(e));
            GibAusfuehrenFrei();
            return;
        }
        // A final newline leaves one empty last entry; "a.ini\nb.ini\n" splits into three, and the
        // third one is dropped here.
        if (!eintraege.isEmpty() && eintraege.last().isEmpty()) eintraege.removeLast();
        // A list written with CR LF line ends names the same files.
        for (QString& line : eintraege)
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        auto pfad = [](const QString& line) { return QDir::isAbsolutePath(line) ? line : ein(line); };
        // Every file is checked before the first run, so a wrong line stops the list before any
        // work is done.
        for (const QString& line : eintraege) {
            // The message names the path looked up: a line "EIN/x.ini" is
            // looked for as EIN/EIN/x.ini.
            if (!existiert(pfad(line))) {
                fehler(QStringLiteral("ZEPHLO-Ini-Datei ") + pfad(line) + QStringLiteral(" existiert nicht !"));
                GibAusfuehrenFrei();
                return;
            }
        }
        // The stop file is deleted only once the checks have passed.
        loescheStopDatei();
        bool gestartet = true;
        for (const QString& line : eintraege) {
            if (gestoppt()) break;
            // Reset for each entry, because starteModell makes PrgDir the current folder.
            QDir::setCurrent(PrgDir + QStringLiteral("/EIN"));
            // A parameter file that cannot be read or holds a value that is
            // no number stops the list here, like a failed run.
            try {
                LeseSteuerparameterdatei(pfad(line));
            } catch (const FileError& e) {
                fehler(Meldung(e));
                gestartet = false;
                break;
            }
            // A false result, from a failed model start or an error end, stops the rest of the
            // list.
            gestartet = StapelModus == 0 ? RechneEinzelsituation() : RechneMehrereWindrichtungen();
            if (!gestartet) break;  // the model could not be started or ended with an error
        }
        // In mode 1 the end of the batch is logged as a series end; single runs log their own end.
        if (StapelModus == 1) SessionLog(stapelEnde(gestoppt() || !gestartet));
        GibAusfuehrenFrei();
    });
}

// The statistics dialog connects its own handler to this menu item
// (statistics/statkenn_dlg.cpp); the slot itself has nothing to do.
void TZEPHLOMain::StatistischeKennwerteberechnen1Click() {}

}  // namespace zephlo
