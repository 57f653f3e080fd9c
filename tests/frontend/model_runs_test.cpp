// Model runs from the main window, offscreen, with the real zephlo32 on the
// example data in a temporary program folder: single runs, series of inflow
// directions with their run logs, the job list, "&Abbrechen", and the faults
// a run must not leave behind.
#include "common/ini_file.h"
#include "common/paths.h"
#include "harness/gui_harness.h"
#include "harness/parameter_files.h"
#include "shell/konsole.h"
#include "shell/parameterdlg.h"
#include "shell/platform.h"
#include "shell/stapeldlg.h"
#include "shell/statusun.h"
#include "shell/steuerparameter.h"
#include "tests/model/record_patch.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>

namespace zephlo {
namespace {

class ModelRunTest : public test::GuiTest {
protected:
    void SetUp() override {
        env.installModel();
        startMainWindow();
        env.dialogs().clear();  // messages of the start
    }

    // A delivered parameter file with few steps, saved in EIN.
    QString parameterFile(const char* delivered, const char* name, const char* steps = "3") {
        const std::string text = env.readFile(QStringLiteral("EIN/") + QString::fromLatin1(delivered));
        env.writeFile(QStringLiteral("EIN/") + QString::fromLatin1(name), test::WithValue(text, "isteps", steps));
        return env.path(QStringLiteral("EIN/") + QString::fromLatin1(name));
    }

    // Lines of the session log that start with the text.
    QStringList logLines(const QString& start) const {
        QStringList out;
        for (const QString& line : sessionLog())
            if (line.startsWith(start)) out << line;
        return out;
    }

    // Runs a series through the dialog of "&Mehrere Anströmwinkel ...".
    void series(int first, int last, int increment, bool overwrite) {
        whenModal([=](QWidget* w) {
            auto* dlg = qobject_cast<TStapelDLG*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Stapelbetrieb"));
            dlg->Auswahl->Winkelinkrement->SetItemIndex(increment / 10 - 1);
            dlg->Auswahl->ErsterWinkelEdit->setValue(first);
            dlg->Auswahl->LetzterWinkelEdit->setValue(last);
            dlg->Ueberschreiben->setChecked(overwrite);
            dlg->Starten->click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Mehrere Anströmwinkel ...")));
    }

    void setParameters(const char* modell, const char* konf, const char* aus, const char* wind, int steps) {
        AktuelleParameter = QString::fromLatin1(modell) == QLatin1String("s") ? DefaultStroemung : DefaultAusbreitung;
        AktuelleParameter.KonfigurationsPrefix = QString::fromLatin1(konf);
        AktuelleParameter.AusgabePrefix = QString::fromLatin1(aus);
        AktuelleParameter.WindfeldPrefix = QString::fromLatin1(wind);
        AktuelleParameter.isteps = steps;
        AktuelleParameter.zanem = 10;
        AktuelleParameter.uv0 = 3;
    }

    // Runs a job list through the dialog of "&Batchbetrieb ..." (mode 0:
    // single situations, 1: directions 0, 30 and 60 for each entry).
    void runJobList(const std::string& list, int mode) {
        env.writeFile("JOB.LST", list);
        whenModal([mode](QWidget* w) {
            auto* dlg = qobject_cast<TBatchDLG*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->Modus->SetItemIndex(mode);
            dlg->Auswahl->Winkelinkrement->SetItemIndex(2);
            dlg->Auswahl->ErsterWinkelEdit->setValue(0);
            dlg->Auswahl->LetzterWinkelEdit->setValue(60);
            dlg->Starten->click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Batchbetrieb ...")));
    }

    bool runsUnlocked() {
        return action(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation"))->isEnabled() &&
               !action(QStringLiteral("&Ausführen"), QStringLiteral("&Abbrechen"))->isEnabled();
    }
};

TEST_F(ModelRunTest, FlowRunThenDispersionRunFromParameterFiles) {
    for (const auto& [delivered, name, result] :
         {std::tuple{"stroemq.ini", "q.ini", "AUS/quellen.zwu"}, std::tuple{"ausbr.ini", "a.ini", "AUS/ausbr.zwk"}}) {
        const QString file = parameterFile(delivered, name);
        env.dialogs().choose(file);
        whenModal([](QWidget* w) {
            auto* dlg = qobject_cast<TParameterDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->OKButton->click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Parameter"), QStringLiteral("&Öffnen ...")));
        EXPECT_EQ(ParameterDateiName, file);
        EXPECT_EQ(AktuelleParameter.isteps, 3);
        const int before = static_cast<int>(sessionLog().size());
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
        const QStringList log = sessionLog().mid(before);
        ASSERT_GE(log.size(), 6);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("ZEPHLO-Einzelrechnung gestartet am: "))) << log[0].toStdString();
        EXPECT_EQ(log[1], QStringLiteral("SteuerParameter:"));
        EXPECT_EQ(log[2], QStringLiteral("  Steuerparameterdatei für Modell ZEPHLO"));
        EXPECT_TRUE(log[3].startsWith(QStringLiteral("  Erzeugt am: ")));
        EXPECT_EQ(log[log.size() - 2], QStringLiteral("ZEPHLO läuft ..."));
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: "))) << log.last().toStdString();
        EXPECT_TRUE(env.exists(QString::fromLatin1(result)));
        EXPECT_TRUE(runsUnlocked());
    }
    EXPECT_TRUE(env.exists("AUS/quellen.zwt"));
    EXPECT_TRUE(env.exists("AUS/ausbr.kon"));
    EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();

    // An existing result: the question, and No keeps it.
    const std::string old = env.readFile("AUS/ausbr.zwk");
    env.dialogs().answer(No);
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    EXPECT_EQ(env.dialogs().messages().last(),
              env.path("AUS/ausbr.ZWK") + QStringLiteral(" ist bereits vorhanden! Überschreiben?"));
    EXPECT_EQ(sessionLog().last(), QStringLiteral("INFORMATION: ZEPHLO-Ergebnisdatei ") + env.path("AUS/ausbr.ZWK") +
                                       QStringLiteral(" bereits vorhanden und wird nicht überschrieben !"));
    EXPECT_EQ(env.readFile("AUS/ausbr.zwk"), old);

    // Missing inputs are named, nothing is started.
    AktuelleParameter.WindfeldPrefix = QStringLiteral("fehlt");
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    const QString message = QStringLiteral("Windfeld-Eingabedatei ") + env.path("AUS/fehlt.ZWU") +
                            QStringLiteral(" existiert nicht !");
    EXPECT_EQ(env.dialogs().messages().last(), message);
    EXPECT_EQ(sessionLog().last(), QStringLiteral("FEHLER: ") + message);
    EXPECT_TRUE(runsUnlocked());
}

TEST_F(ModelRunTest, FlowSeriesThenDispersionSeriesWithRunLogs) {
    setParameters("s", "quellen", "stroem", "stroem", 3);
    series(0, 330, 30, true);
    QStringList started = logLines(QStringLiteral("ZEPHLO-Lauf für Windrichtung "));
    ASSERT_EQ(started.size(), 12);
    EXPECT_TRUE(started[11].startsWith(QStringLiteral("ZEPHLO-Lauf für Windrichtung 330 Grad gestartet am: ")));
    EXPECT_EQ(logLines(QStringLiteral("Aktuelle Ausgabedatei    (prefix)")).first(),
              QStringLiteral("Aktuelle Ausgabedatei    (prefix)                                       stroe0"));
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf Windrichtung ")).size(), 12);
    for (int d = 0; d <= 330; d += 30)
        EXPECT_TRUE(env.exists(QStringLiteral("AUS/stroe%1.zwu").arg(d))) << d;
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")));
    {
        IniFile log(ToPath(env.path("stroem.LOG")));
        EXPECT_EQ(log.read_string("Anstroemung", "Anemometerhoehe", ""), "10.00");
        EXPECT_EQ(log.read_string("Anstroemung", "Geschwindigkeit", ""), "3.00");
        EXPECT_EQ(log.read_string("Anstroemung", "Stabilitaet", ""), "0.00");
        EXPECT_EQ(log.read_string("Anstroemung", "z0ein", ""), "10.00");
        EXPECT_EQ(log.read_string("Konfiguration", "x0", ""), "3456780.00");
        EXPECT_EQ(log.read_string("Konfiguration", "y0", ""), "5432100.00");
        EXPECT_FALSE(log.section_exists("Ausgabedatei"));
    }
    // The model ran each direction with its own wind direction.
    const std::string prs = env.readFile("AUS/stroe90.prs");
    EXPECT_NE(prs.find(" 90.0 Grad"), std::string::npos);

    // A dispersion series on it copies both sections and records each result.
    setParameters("a", "quellen", "konz", "stroem", 3);
    series(0, 330, 30, true);
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf Windrichtung ")).size(), 24);
    {
        IniFile log(ToPath(env.path("konz.LOG")));
        EXPECT_EQ(log.read_string("Anstroemung", "Geschwindigkeit", ""), "3.00");
        EXPECT_EQ(log.read_string("Konfiguration", "y0", ""), "5432100.00");
        for (int d = 0; d <= 330; d += 30) {
            const std::string prefix = ToL1(QStringLiteral("konz_%1").arg(d)).substr(0, 8);
            EXPECT_EQ(log.read_string("Ausgabedatei", "Winkel" + std::to_string(d), ""), prefix);
            EXPECT_TRUE(env.exists(QString::fromStdString("AUS/" + prefix + ".zwk"))) << d;
        }
    }

    // Again without overwriting: only the missing result is computed, the
    // others are skipped and keep their keys.
    ASSERT_TRUE(remove_file(ToPath(env.path("AUS/konz_90.zwk"))));
    const std::string kept = env.readFile("AUS/konz_0.zwk");
    const int before = static_cast<int>(sessionLog().size());
    series(0, 330, 30, false);
    const QStringList log = sessionLog().mid(before);
    int skipped = 0;
    for (const QString& line : log) skipped += line.startsWith(QStringLiteral("INFORMATION: ZEPHLO-Ergebnisdatei "));
    EXPECT_EQ(skipped, 11);
    EXPECT_TRUE(log.contains(QStringLiteral("INFORMATION: ZEPHLO-Ergebnisdatei ") + env.path("AUS/konz_0.ZWK") +
                             QStringLiteral(" für Windrichtung 0 Grad bereits vorhanden und wird nicht überschrieben !")));
    int ran = 0;
    for (const QString& line : log) ran += line.startsWith(QStringLiteral("ZEPHLO-Lauf Windrichtung 90 Grad beendet"));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(env.exists("AUS/konz_90.zwk"));
    EXPECT_EQ(env.readFile("AUS/konz_0.zwk"), kept);
    IniFile konz(ToPath(env.path("konz.LOG")));
    EXPECT_EQ(konz.read_section("Ausgabedatei").size(), 12u);
}

TEST_F(ModelRunTest, SeriesErrorsRunNothing) {
    setParameters("s", "quellen", "stroem", "stroem", 3);
    series(90, 30, 10, true);
    EXPECT_TRUE(sessionLog().contains(
        QStringLiteral("FEHLER: Erste ausgewählte Windrichtung ist größer als letzte Windrichtung")));
    EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf für")).isEmpty());
    EXPECT_FALSE(env.exists("stroem.LOG"));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")));
    EXPECT_TRUE(runsUnlocked());

    // A dispersion series whose wind fields are missing names the first one.
    setParameters("a", "quellen", "konz", "stroem", 3);
    series(0, 20, 10, true);
    EXPECT_EQ(env.dialogs().messages().last(),
              QStringLiteral("Eingabewindfelddatei ") + env.path("AUS/stroe0.ZWU") + QStringLiteral(" existiert nicht !"));
    EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf für")).isEmpty());

    // Cancelling the dialog still logs the end of the series.
    const int before = static_cast<int>(sessionLog().size());
    whenModal([](QWidget* w) { qobject_cast<TStapelDLG*>(w)->Abbrechen->click(); });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Mehrere Anströmwinkel ...")));
    ASSERT_EQ(sessionLog().size(), before + 1);
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")));
}

TEST_F(ModelRunTest, IncrementRoundsTheDirectionsDown) {
    TStapelDLG dlg(true);
    EXPECT_EQ(dlg.Auswahl->LetzterWinkelEdit->value(), 350);
    dlg.Auswahl->ErsterWinkelEdit->setValue(50);
    dlg.Auswahl->Winkelinkrement->SetItemIndex(1);
    EXPECT_EQ(dlg.Auswahl->ErsterWinkelEdit->value(), 40);
    EXPECT_EQ(dlg.Auswahl->LetzterWinkelEdit->value(), 340);
    EXPECT_EQ(dlg.Auswahl->LetzterWinkelEdit->maximum(), 340);
    dlg.Auswahl->Winkelinkrement->SetItemIndex(2);
    EXPECT_EQ(dlg.Auswahl->ErsterWinkelEdit->value(), 30);
    EXPECT_EQ(dlg.Auswahl->LetzterWinkelEdit->value(), 330);
    EXPECT_EQ(dlg.Auswahl->ErsterWinkelEdit->singleStep(), 30);
}

// The job-list dialog grows for the directions of "Mehrere Anströmwinkel"
// and shrinks back to its size for "Einzelsituationen"; a width the user
// gave it stays.
TEST_F(ModelRunTest, JobListDialogTakesTheSizeOfItsMode) {
    for (const int start : {0, 1}) {
        SCOPED_TRACE(start);
        TBatchDLG dlg(QStringLiteral("JOB.LST"), start, false);
        dlg.show();
        processEvents();
        const QSize anfang = dlg.size();
        dlg.Modus->SetItemIndex(1 - start);
        processEvents();
        const QSize anders = dlg.size();
        EXPECT_NE(anders.height(), anfang.height());
        EXPECT_EQ(dlg.Auswahl->isVisible(), start == 0);
        dlg.Modus->SetItemIndex(start);
        processEvents();
        EXPECT_EQ(dlg.size(), anfang);
        dlg.resize(anfang.width() + 120, dlg.height());
        processEvents();
        dlg.Modus->SetItemIndex(1 - start);
        dlg.Modus->SetItemIndex(start);
        processEvents();
        EXPECT_EQ(dlg.size(), QSize(anfang.width() + 120, anfang.height()));
    }
}

TEST_F(ModelRunTest, AbbrechenDuringASeriesStopsIt) {
    setParameters("s", "quellen", "stroem", "stroem", 3);
    // "&Abbrechen" chosen between two runs: the first run's end line is the moment.
    bool cancelled = false;
    QObject::connect(StatusDLG->Memo1, &QPlainTextEdit::textChanged, mainWindow(), [&] {
        if (cancelled || !sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf Windrichtung 30 Grad beendet")))
            return;
        cancelled = true;
        QAction* stop = action(QStringLiteral("&Ausführen"), QStringLiteral("&Abbrechen"));
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_FALSE(action(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation"))->isEnabled());
        stop->trigger();
    });
    series(0, 330, 30, true);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(env.readFile("KILL.ME"), "Kill me as soon as possible\n");
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Berechnung wird abgebrochen ... bitte warten ...")));
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf für Windrichtung ")).size(), 2);
    EXPECT_FALSE(env.exists("AUS/stroe60.zwu"));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")));
    EXPECT_TRUE(runsUnlocked());
}

TEST_F(ModelRunTest, JobList) {
    parameterFile("stroemq.ini", "q.ini");
    parameterFile("ausbr.ini", "a.ini");
    auto runList = [this](const std::string& list, int mode) { runJobList(list, mode); };
    // A missing file among the lines: nothing runs. The message names the
    // path looked up, relative lines in EIN.
    const QString fehlt = QStringLiteral("ZEPHLO-Ini-Datei ") + env.path("EIN/fehlt.ini") + QStringLiteral(" existiert nicht !");
    runList("q.ini\nfehlt.ini\n", 0);
    EXPECT_EQ(env.dialogs().messages().last(), fehlt);
    EXPECT_EQ(sessionLog().last(), QStringLiteral("FEHLER: ") + fehlt);
    EXPECT_FALSE(env.exists("AUS/quellen.zwu"));
    EXPECT_TRUE(runsUnlocked());
    // A line that names EIN again is looked up within EIN; an absolute line as it is.
    runList("EIN/q.ini\n", 0);
    EXPECT_EQ(env.dialogs().messages().last(),
              QStringLiteral("ZEPHLO-Ini-Datei ") + env.path("EIN/EIN/q.ini") + QStringLiteral(" existiert nicht !"));
    runList(ToPath(env.path("AUS/q.ini")) + "\n", 0);
    EXPECT_EQ(env.dialogs().messages().last(),
              QStringLiteral("ZEPHLO-Ini-Datei ") + env.path("AUS/q.ini") + QStringLiteral(" existiert nicht !"));
    EXPECT_FALSE(env.exists("AUS/quellen.zwu"));

    // A name with a trailing blank is another file.
    runList("q.ini \n", 0);
    EXPECT_EQ(env.dialogs().messages().last(),
              QStringLiteral("ZEPHLO-Ini-Datei ") + env.path("EIN/q.ini ") + QStringLiteral(" existiert nicht !"));

    // CR LF line ends name the same files; the entries run in order.
    runList("q.ini\r\n" + ToPath(env.path("EIN/a.ini")) + "\r\n", 0);
    EXPECT_TRUE(env.exists("AUS/quellen.zwu"));
    EXPECT_TRUE(env.exists("AUS/ausbr.zwk"));
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf beendet am: ")).size(), 2);
    EXPECT_EQ(AktuelleParameter.AusgabePrefix, QStringLiteral("ausbr"));  // the list's last file
    EXPECT_TRUE(runsUnlocked());

    // A list saved as UTF-8 names "düs.ini" on disk; a Latin-1 list names
    // the same file.
    env.writeFile(QStringLiteral("EIN/düs.ini"), env.readFile("EIN/q.ini"));
    for (const std::string list : {"d\xc3\xbcs.ini\n", "d\xfcs.ini\n"}) {
        remove_file(ToPath(env.path("AUS/quellen.zwu")));
        env.dialogs().clear();
        runList(list, 0);
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
        EXPECT_TRUE(env.exists("AUS/quellen.zwu"));
    }

    // Series mode: each entry over the list's directions.
    runList("q.ini\n", 1);
    for (int d : {0, 30, 60}) EXPECT_TRUE(env.exists(QStringLiteral("AUS/quell%1.zwu").arg(d))) << d;
    EXPECT_TRUE(env.exists("quellen.LOG"));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")));

    // Cancelling the dialog logs nothing.
    const int before = static_cast<int>(sessionLog().size());
    whenModal([](QWidget* w) { qobject_cast<TBatchDLG*>(w)->Abbrechen->click(); });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Batchbetrieb ...")));
    EXPECT_EQ(sessionLog().size(), before);
    EXPECT_TRUE(runsUnlocked());

    // A missing list.
    env.dialogs().clear();
    whenModal([this](QWidget* w) {
        auto* dlg = qobject_cast<TBatchDLG*>(w);
        dlg->JobListeEdit->setText(env.path("nichts.LST"));
        dlg->Starten->click();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Batchbetrieb ...")));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList{QStringLiteral("JobDatei ") + env.path("nichts.LST") + QStringLiteral(" existiert nicht !")});
    EXPECT_TRUE(runsUnlocked());

    // A list that exists but cannot be read names the read error, in a box
    // and as "FEHLER: " line, and starts nothing.
    env.dialogs().clear();
    const int vorLeseFehler = static_cast<int>(sessionLog().size());
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TBatchDLG*>(w);
        dlg->JobListeEdit->setText(QStringLiteral("/proc/self/mem"));
        dlg->Starten->click();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Batchbetrieb ...")));
    const QString leseFehler =
        QStringLiteral("Die Datei /proc/self/mem kann nicht gelesen werden: Ein-/Ausgabefehler.");
    EXPECT_EQ(env.dialogs().messages(), QStringList{leseFehler});
    EXPECT_EQ(sessionLog().mid(vorLeseFehler), QStringList{QStringLiteral("FEHLER: ") + leseFehler});
    EXPECT_TRUE(runsUnlocked());
}

// A parameter file of the job list that the reader refuses stops the list
// there: its message in a box and as "FEHLER: " line, no model started,
// "zephlo.ini" as it was; the files before it have run, those after it do not.
TEST_F(ModelRunTest, JobListStopsAtARefusedParameterFile) {
    // The probe program stands in for the model: when started it writes
    // "ran.txt" and ends with status 0 (asked so by "print.txt").
    ASSERT_TRUE(QFile::remove(env.path("zephlo32")));
    ASSERT_TRUE(QFile::link(QStringLiteral(ZEPHLO_PROBE_PROGRAM), env.path("zephlo32")));
    env.writeFile("print.txt", "0 0 0\n");
    env.writeFile("zephlo.ini", "vorher\n");
    const TSteuerParameter vorher = AktuelleParameter;
    const QString kap = env.path("EIN/kap.ini");
    // In both modes: single situations, and a series for each entry (which
    // ends as stopped).
    for (const test::RefusedParameterFile& c : test::RefusedParameterFiles()) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(c.what + ", mode " + std::to_string(mode));
            env.writeFile(kap, c.bytes);
            env.dialogs().clear();
            const int before = static_cast<int>(sessionLog().size());
            runJobList("kap.ini\n", mode);
            const QString message = QString::fromStdString(c.message(ToPath(kap)));
            EXPECT_EQ(env.dialogs().messages(), QStringList{message});
            const QStringList log = sessionLog().mid(before);
            ASSERT_EQ(log.size(), 1 + mode) << log.join('|').toStdString();
            EXPECT_EQ(log[0], QStringLiteral("FEHLER: ") + message);
            if (mode == 1) {
                EXPECT_TRUE(log[1].startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")));
            }
            EXPECT_FALSE(env.exists("ran.txt"));
            EXPECT_EQ(env.readFile("zephlo.ini"), "vorher\n");
            EXPECT_EQ(AktuelleParameter, vorher);
            EXPECT_TRUE(runsUnlocked());
        }
    }

    // The delivered flow file with the wind speed "3,00" and the prefix "kap",
    // between two files that read.
    const std::string stroem = env.readFile("EIN/stroem.ini");
    env.writeFile(kap, test::WithValue(test::WithValue(stroem, "uv0", "3,00"), "Ausgabedateien", "kap"));
    env.writeFile("EIN/gut.ini", test::WithValue(stroem, "isteps", "3"));
    const QString message = kap + QStringLiteral(", Zeile 9: Zahl von 0.10 bis 20.00 für uv0 (Windgeschwindigkeit in m/s) erwartet, gefunden '3,00'");
    env.dialogs().clear();
    runJobList("gut.ini\nkap.ini\ngut.ini\n", 0);
    EXPECT_EQ(env.dialogs().messages(), QStringList{message});
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Einzelrechnung gestartet am: ")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf beendet am: ")).size(), 1);
    EXPECT_EQ(sessionLog().last(), QStringLiteral("FEHLER: ") + message);
    EXPECT_TRUE(env.exists("ran.txt"));
    EXPECT_EQ(AktuelleParameter.isteps, 3);  // the values of the file that ran
    EXPECT_FALSE(env.exists("AUS/kap.prs"));
    EXPECT_TRUE(runsUnlocked());

    // In series mode the list ends as stopped, before any series starts.
    QFile::remove(env.path("ran.txt"));
    const int before = static_cast<int>(sessionLog().size());
    runJobList("kap.ini\n", 1);
    const QStringList log = sessionLog().mid(before);
    ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
    EXPECT_EQ(log[0], QStringLiteral("FEHLER: ") + message);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: "))) << log[1].toStdString();
    EXPECT_FALSE(env.exists("ran.txt"));
    EXPECT_TRUE(runsUnlocked());
}

// The run log of a dispersion series (its own, or the wind field's it is
// copied from) that cannot be read or holds no number where the series needs
// one: the message names the log and the reason, or the line and the text
// found (in the wind field's log, before anything is copied from it); a key
// that is missing keeps its own message. Nothing runs.
TEST_F(ModelRunTest, SeriesRefusesRunLogsItCannotRead) {
    for (const char* endung : {".zwu", ".zwt"}) env.writeFile(QStringLiteral("AUS/stroe0") + endung, "x");
    const std::string gut =
        "[Anstroemung]\r\nAnemometerhoehe=10.00\r\nGeschwindigkeit=3.00\r\nStabilitaet=0.00\r\nz0ein=10.00\r\n"
        "[Konfiguration]\r\nx0=0.00\r\ny0=0.00\r\n";
    auto ersetzt = [&gut](const std::string& alt, const std::string& neu) {
        std::string t = gut;
        return t.replace(t.find(alt), alt.size(), neu);
    };
    const QString konz = env.path("konz.LOG"), stroem = env.path("stroem.LOG");
    const struct {
        const char* was;
        std::function<void()> vorbereiten;
        QString message;
    } cases[] = {
        {"own log with a comma", [&] { env.writeFile(konz, ersetzt("3.00", "3,00")); },
         konz + QStringLiteral(", Zeile 3: Zahl von 0.10 bis 20.00 für Geschwindigkeit in [Anstroemung] erwartet, gefunden '3,00'")},
        {"own log with a wind speed out of range", [&] { env.writeFile(konz, ersetzt("3.00", "1e999")); },
         konz + QStringLiteral(", Zeile 3: Zahl von 0.10 bis 20.00 für Geschwindigkeit in [Anstroemung] erwartet, gefunden '1e999'")},
        {"copied log with text", [&] { env.writeFile(stroem, ersetzt("10.00\r\nGesch", "abc\r\nGesch")); },
         stroem + QStringLiteral(", Zeile 2: Zahl von 2.00 bis 200.00 für Anemometerhoehe in [Anstroemung] erwartet, gefunden 'abc'")},
        {"copied log with a map origin out of range", [&] { env.writeFile(stroem, ersetzt("x0=0.00", "x0=1e999")); },
         stroem + QStringLiteral(", Zeile 7: Zahl von -1000000000.00 bis 1000000000.00 für x0 in [Konfiguration] erwartet, gefunden '1e999'")},
        {"copied log without wind speed", [&] { env.writeFile(stroem, ersetzt("Geschwindigkeit=3.00\r\n", "")); },
         QStringLiteral("Kein gültiger Wert für Windgeschwindigkeit in Anemometerhöhe in LOG-Datei")},
        {"own log is a folder", [&] { QDir(env.prgDir()).mkdir("konz.LOG"); },
         QStringLiteral("Die Datei ") + konz + QStringLiteral(" kann nicht gelesen werden: es ist ein Ordner.")},
        {"wind-field log is a folder", [&] { QDir(env.prgDir()).mkdir("stroem.LOG"); },
         QStringLiteral("Die Datei ") + stroem + QStringLiteral(" kann nicht gelesen werden: es ist ein Ordner.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.was);
        QFile::remove(konz);
        QFile::remove(stroem);
        QDir(env.prgDir()).rmdir("konz.LOG");
        QDir(env.prgDir()).rmdir("stroem.LOG");
        c.vorbereiten();
        setParameters("a", "quellen", "konz", "stroem", 3);
        env.dialogs().clear();
        const int before = static_cast<int>(sessionLog().size());
        series(0, 0, 10, true);
        EXPECT_EQ(env.dialogs().messages(), QStringList{c.message});
        EXPECT_TRUE(sessionLog().mid(before).contains(QStringLiteral("FEHLER: ") + c.message));
        EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf für")).isEmpty());
        EXPECT_FALSE(env.exists("AUS/konz_0.zwk"));
        EXPECT_TRUE(runsUnlocked());
        // A wind-field log that cannot be read or used is not copied.
        if (c.message.contains(stroem)) {
            EXPECT_FALSE(env.exists("konz.LOG"));
        }
    }
}

TEST_F(ModelRunTest, FaultsDoNotLeaveTheRunsLockedOrReportedAsFinished) {
    // The model cannot be started: no end line, the series stops.
    ASSERT_TRUE(QFile::remove(env.path("zephlo32")));
    setParameters("s", "quellen", "stroem", "stroem", 3);
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    EXPECT_EQ(env.dialogs().messages().last(), QStringLiteral("scexe: Fehler bei CreateProcess!"));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("FEHLER: ZEPHLO-Lauf nicht gestartet am: ")));
    EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf beendet")).isEmpty());
    EXPECT_TRUE(runsUnlocked());
    series(0, 60, 30, true);
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf für Windrichtung ")).size(), 1);
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")));
    EXPECT_TRUE(runsUnlocked());

    // The model ends with an error (an unreadable configuration): the run is
    // logged as failed, not as finished, and the series stops.
    ASSERT_TRUE(QFile::link(QStringLiteral(ZEPHLO_BINARY_DIR "/model/zephlo32"), env.path("zephlo32")));
    env.writeFile(QStringLiteral("EIN/kaputt.inp"), "   3   3   x\n");
    setParameters("s", "kaputt", "kaputt", "kaputt", 3);
    env.dialogs().clear();
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    ASSERT_GE(sessionLog().size(), 2);
    EXPECT_TRUE(sessionLog().at(sessionLog().size() - 2).startsWith(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ")));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("  zephlo32: Fehler: EIN/kaputt.inp")))
        << sessionLog().last().toStdString();
    EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf beendet")).isEmpty());
    EXPECT_TRUE(runsUnlocked());
    series(0, 60, 30, true);
    EXPECT_EQ(logLines(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ")).size(), 2);
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")));

    // An error inside a run (the control file cannot be written) is reported
    // and unlocks the run commands.
    setParameters("s", "quellen", "stroem", "stroem", 3);
    QFile::remove(env.path("zephlo.ini"));
    QDir(env.prgDir()).mkdir(QStringLiteral("zephlo.ini"));
    env.dialogs().clear();
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    EXPECT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(runsUnlocked());
}

TEST_F(ModelRunTest, ParameterFileWrittenByTheDialogIsReadByTheModel) {
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TParameterDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("unbenannte Ini-Datei"));
        dlg->Edit6->setText(QStringLiteral("strasse"));
        dlg->Edit7->setText(QStringLiteral("dlg"));
        dlg->SpinEdit2->setValue(4);
        dlg->RGAbbruchkriterium->SetItemIndex(1);
        dlg->SpinEdit1->setValue(120);
        dlg->Edit2->setText(QStringLiteral("10"));
        dlg->Edit3->setText(QStringLiteral("2.5"));
        dlg->Edit4->setText(QStringLiteral("225"));
        dlg->RGSchliessung->SetItemIndex(1);
        dlg->OKButton->click();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Parameter"), QStringLiteral("&Bearbeiten ...")));
    EXPECT_TRUE(ParameterBestaetigt);
    env.dialogs().choose(env.path("EIN/dlg.ini"));
    ASSERT_TRUE(trigger(QStringLiteral("&Parameter"), QStringLiteral("Speichern &unter")));
    QFile::copy(env.path("EIN/dlg.ini"), env.path("zephlo.ini"));
    ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
    EXPECT_TRUE(env.exists("AUS/dlg.zwu"));
    const std::string prs = env.readFile("AUS/dlg.prs");
    for (const char* text : {"4 Zeitschritte", "2.5 m/s", "225.0 Grad", "AUS/dlg.zwu"})
        EXPECT_NE(prs.find(text), std::string::npos) << text;
}

// A run that the model's guard ends is reported as failed, not as finished,
// and writes no result. The follow-up run starts from a field whose top layer
// holds far more than the domain below it: the top layer is a fixed value,
// the diffusion carries it down, and the guard ends the run in step 1.
TEST_F(ModelRunTest, BlownUpDispersionRunIsLoggedAsFailed) {
    env.writeFile(QStringLiteral("EIN/duenn.inp"),
                  read_file(std::string(ZEPHLO_SOURCE_DIR) + "/tests/model/data/duenn.inp"));
    setParameters("s", "duenn", "duenn", "duenn", 500);
    AktuelleParameter.winku = 240;
    AktuelleParameter.abbr = QStringLiteral("300");
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    ASSERT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: ")));
    ASSERT_TRUE(env.exists("AUS/duenn.zwu"));

    setParameters("a", "duenn", "start", "duenn", 5);
    AktuelleParameter.abbr = QStringLiteral("99999");
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    ASSERT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: ")));
    zephlo::test::fill_top_layer(env.path("AUS/start.zwk").toStdString(), 1.0e-3f);

    setParameters("a", "duenn", "duenn", "duenn", 50);
    AktuelleParameter.istart = 0;
    AktuelleParameter.KonzentrationsPrefix = QStringLiteral("start");
    AktuelleParameter.nik = 2;
    AktuelleParameter.abbr = QStringLiteral("20");
    env.dialogs().clear();
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    // The failure line, then the model's error line (its reason).
    ASSERT_GE(sessionLog().size(), 2);
    EXPECT_TRUE(sessionLog().at(sessionLog().size() - 2).startsWith(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ")))
        << sessionLog().at(sessionLog().size() - 2).toStdString();
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("  zephlo32: Fehler: step ")))
        << sessionLog().last().toStdString();
    int finished = 0;  // only the flow run and the first dispersion run
    for (const QString& line : sessionLog()) finished += line.startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: "));
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(env.exists("AUS/duenn.zwk"));
    EXPECT_FALSE(env.exists("AUS/duenn.kon"));
    EXPECT_NE(env.readFile(QStringLiteral("AUS/duenn.pra")).find(" zephlo32: Fehler: step 1, cell ("), std::string::npos);
}

// A configuration the model refuses: its reason, longer than a console line,
// is shown whole (wrapped) in the console and logged below the failure line,
// so it survives closing the console.
TEST_F(ModelRunTest, RefusedRunShowsAndLogsItsReason) {
    std::string inp = env.readFile(QStringLiteral("EIN/strasse.inp"));
    const std::string lines = "    0.0    8.0   16.0";
    const size_t at = inp.find(lines);
    ASSERT_NE(at, std::string::npos);
    inp.replace(at, lines.size(), "    0.0   18.0   16.0");  // x grid lines that decrease
    env.writeFile(QStringLiteral("EIN/faltig.inp"), inp);
    setParameters("s", "faltig", "faltig", "faltig", 3);
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));

    const QString grund =
        QStringLiteral("zephlo32: Fehler: EIN/faltig.inp, line 2: expected x grid lines that increase, found 16 after 18");
    ASSERT_GE(sessionLog().size(), 2);
    EXPECT_TRUE(sessionLog().at(sessionLog().size() - 2).startsWith(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ")));
    EXPECT_EQ(sessionLog().last(), QStringLiteral("  ") + grund);

    TKonsole* k = Konsole();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->isVisible());  // stays open after a failure
    processEvents();
    const QTextBlock block = k->TextFeld()->document()->lastBlock();
    EXPECT_EQ(block.text(), QStringLiteral(" ") + grund);
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GE(block.layout()->lineCount(), 2);  // longer than the console is wide: wrapped, not cut
    EXPECT_EQ(k->TextFeld()->horizontalScrollBar()->maximum(), 0);
    k->close();
}

// Closing the console while the model runs stops the run: logged as stopped
// by the user, not as a failure of the model, and a series ends there.
TEST_F(ModelRunTest, ClosingTheConsoleIsLoggedAsStoppedByTheUser) {
    setParameters("s", "quellen", "quellen", "quellen", 9999);
    QTimer schliessen;
    QObject::connect(&schliessen, &QTimer::timeout, [&] {
        if (Konsole() && Konsole()->isVisible() && Konsole()->Text().contains(QStringLiteral("=====")))
            Konsole()->close();
    });
    schliessen.start(20);
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf vom Benutzer abgebrochen am: ")))
        << sessionLog().last().toStdString();
    EXPECT_TRUE(logLines(QStringLiteral("FEHLER: ")).isEmpty());
    EXPECT_TRUE(logLines(QStringLiteral("ZEPHLO-Lauf beendet")).isEmpty());
    EXPECT_TRUE(runsUnlocked());

    series(0, 60, 30, true);
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf für Windrichtung ")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("ZEPHLO-Lauf vom Benutzer abgebrochen am: ")).size(), 2);
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb abgebrochen am: ")));
    EXPECT_TRUE(logLines(QStringLiteral("FEHLER: ")).isEmpty());
}

}  // namespace
}  // namespace zephlo
