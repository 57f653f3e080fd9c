// The statistics dialog and the main window's statistics command: range
// checks, time function, OK steps and settings, and a whole computation over
// a small dispersion series made with zephlo32, cslice32 and vprof32 in a
// temporary program folder.
#include "harness/gui_harness.h"

#include "common/fixed_format.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/statusun.h"
#include "shell/zroutines.h"
#include "statistics/stat_dateien.h"
#include "statistics/statkenn_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <map>

namespace zephlo {
namespace {

// Fixture for the statistics dialog. dialog() reaches StatKennDLG through the main window, and
// meldungen() reads the texts that env's scripted dialogs recorded since their last clear, in the
// order they were shown.
class StatistikDialogTest : public test::GuiTest {
protected:
    // The dialog is created by starting the main window, so this starts it at most once per test.
    // A test that changes files before its first call has the dialog read the changed state at
    // creation.
    TStatKennDLG* dialog() {
        if (!mainWindow()) startMainWindow();
        EXPECT_NE(StatKennDLG, nullptr);
        return StatKennDLG;
    }
    QStringList meldungen() { return env.dialogs().messages(); }
};

// The dialog is made while the main window starts. It stands directly before TSelDir in the
// session's form order, and it read the delivered parameter file without a message. Button4Click
// refills the fields with the delivered values, so Edit1, which is cleared first, shows it did so.
TEST_F(StatistikDialogTest, CreatedAtStartWithTheDeliveredParameters) {
    TStatKennDLG* d = dialog();
    // The dialog is created immediately before the folder chooser: its name is followed directly
    // by TSelDir in SessionFormNames().
    EXPECT_EQ(SessionFormNames().indexOf("TStatKennDLG") + 1, SessionFormNames().indexOf("TSelDir"));
    EXPECT_NE(SelDir, nullptr);
    EXPECT_TRUE(d->ParameterdateiOk);
    EXPECT_EQ(d->DirEdit->text(), env.prgDir() + "/aus");
    EXPECT_TRUE(meldungen().isEmpty());
    d->Edit1->clear();
    d->Button4Click();
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("3.80"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("0.350"));
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("1.00"));
}

// The parameter file is removed before dialog() starts the main window, so the dialog is created
// without it. Creation gives two messages and leaves ParameterdateiOk false, and Button4Click
// still fills in the built-in values.
TEST_F(StatistikDialogTest, MissingParameterFileUsesTheBuiltInDefaults) {
    QFile::remove(env.prgDir() + "/EIN/vdi_frei.par");
    TStatKennDLG* d = dialog();
    EXPECT_FALSE(d->ParameterdateiOk);
    EXPECT_EQ(meldungen(), QStringList({"Parameterdatei " + env.prgDir() + "/EIN/vdi_frei.par existiert nicht ! ",
                                        "StatKennDLG: Fehler beim Lesen der Datei: vdi_frei.par"}));
    d->Button4Click();
    EXPECT_EQ(d->Edit5->text(), QStringLiteral("1.00"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("0.350"));
}

// Each case puts a text in one field and calls EditExit. A refused text returns false and shows
// exactly one message naming the allowed range or the fault; an accepted one returns true and
// shows nothing.
TEST_F(StatistikDialogTest, RangeChecksAndTimeFunction) {
    TStatKennDLG* d = dialog();
    d->FormShow();
    struct Fall {
        QLineEdit* edit;
        const char* text;
        bool ok;
        QString meldung;
    } faelle[] = {
        {d->Edit2, "0.05", false, "Eingabe außerhalb der zulässigen Bereichs von 0.10 ... 1.00"},
        {d->Edit3, "1x", false, "Unzulässige Eingabe in der 2-ten Stelle !"},
        {d->Edit4, "1000", true, {}},
        {d->Edit5, "5.5", false, "Eingabe außerhalb der zulässigen Bereichs von 0.00 ... 5.00"},
        {d->F1Edit, "20", false, "Eingabewert zu groß! \nVerursacht negativen Faktor für die 5. Stufe !"},
        {d->OutEdit, "", false, "Leere Eingabe im Feld für Ausgabedatei nicht zulässig !"},
        {d->LOGEdit, "x.log", true, {}},
    };
    // The recorded messages are cleared per case so that meldungen() holds only the message of the
    // field under test.
    for (const Fall& f : faelle) {
        env.dialogs().clear();
        f.edit->setText(QString::fromUtf8(f.text));
        EXPECT_EQ(d->EditExit(f.edit), f.ok) << f.text;
        EXPECT_EQ(meldungen(), f.ok ? QStringList() : QStringList({f.meldung})) << f.text;
    }
    // The accepted "1000" in Edit4 reaches the engine as I2V; the refused texts leave nothing to
    // check there.
    EXPECT_EQ(d->Engine.I2V, 1000);

    // After the reset the labels show the two default percentages and the factor 1.0000.
    d->Button3Click();  // reset
    EXPECT_EQ(d->Label5->text(), QStringLiteral("15 %"));
    EXPECT_EQ(d->Label9->text(), QStringLiteral("40 %"));
    EXPECT_EQ(d->Label10->text(), QStringLiteral("1.0000"));
    // Setting the third step's factor changes only step index 2. Step index 1 keeps the factor 1
    // from the reset, and Label10 is recomputed on leaving the field.
    d->F3Edit->setText("2.0");
    EXPECT_TRUE(d->EditExit(d->F3Edit));
    EXPECT_EQ(d->Label10->text(), QStringLiteral("0.6324"));  // 43/68
    EXPECT_EQ(d->Engine.Zeit.s[2].f, 2);
    EXPECT_EQ(d->Engine.Zeit.s[1].f, 1);
}

// Saving and loading a time function file, the file dialogs that are used, a rejected file, and
// the folder chooser with its cancel case.
TEST_F(StatistikDialogTest, TimeFunctionFilesAndFolderChooser) {
    TStatKennDLG* d = dialog();
    d->FormShow();
    // A value other than the default is entered, so the saved file can later be told apart from a
    // reset.
    d->F2Edit->setText("0.5");
    ASSERT_TRUE(d->EditExit(d->F2Edit));
    // Saving takes a new name (the save dialog; an open dialog would refuse it).
    const QString egn = env.prgDir() + "/EIN/zeit.egn";
    // choose() queues the path that the next file or folder dialog returns.
    env.dialogs().choose(egn);
    d->Button2Click();
    EXPECT_TRUE(env.exists(egn));
    EXPECT_EQ(env.dialogs().calls().last().kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(env.dialogs().calls().last().request.title, QStringLiteral("EGX-Datei speichern ..."));
    // So does the choice of the statistics file, taken without blanks at its ends.
    env.dialogs().choose(env.prgDir() + "/AUS/neu.skw  ");
    d->OutEditDblClick();
    EXPECT_EQ(d->OutEdit->text(), env.prgDir() + "/AUS/neu.skw");
    EXPECT_EQ(env.dialogs().calls().last().kind, ScriptedDialogs::Kind::SaveFile);
    // The reset comes before loading, so "0.5000" afterwards can only come from the file. The
    // value is shown with four decimals whatever was typed.
    d->Button3Click();
    env.dialogs().choose(egn);
    d->Button1Click();
    EXPECT_EQ(d->F2Edit->text(), QStringLiteral("0.5000"));
    // The filter holds '|'-separated pairs of caption and pattern. Fields 4 and 5 are the third
    // pair, and filterIndex 3 preselects it, counting from 1.
    EXPECT_EQ(env.dialogs().calls().last().request.filter.section('|', 4, 5), QStringLiteral("EGX-Dateien (*.egn,*.egb,*.egr)|*.egn;*.egb;*.egr"));
    EXPECT_EQ(env.dialogs().calls().last().request.filterIndex, 3);

    // A header plus three value lines is refused. The message also goes into the session log, and
    // the field keeps the value loaded before.
    env.writeFile("EIN/kurz.egb", "Kopf\n 2.0 0.1\n 1.0 0.1\n 1.0 0.1\n");
    env.dialogs().clear();
    env.dialogs().choose(env.prgDir() + "/EIN/kurz.egb");
    d->Button1Click();
    EXPECT_EQ(meldungen(), QStringList({"Fehler in Emgdatei" + env.prgDir() + "/EIN/kurz.egb"}));
    EXPECT_EQ(sessionLog().last(), "Fehler in Emgdatei" + env.prgDir() + "/EIN/kurz.egb");
    EXPECT_EQ(d->F2Edit->text(), QStringLiteral("0.5000"));  // kept

    env.dialogs().choose("/daten/ergebnisse");
    d->DirEditDblClick();
    EXPECT_EQ(d->DirEdit->text(), QStringLiteral("/daten/ergebnisse"));
    // An empty choice is a cancel, and DirEdit keeps its text.
    env.dialogs().choose(QString());  // cancel: the text from before the chooser opened
    d->DirEditDblClick();
    EXPECT_EQ(d->DirEdit->text(), QStringLiteral("/daten/ergebnisse"));
}

// Every visible child inside the dialog, no two visible siblings overlapping,
// every caption whole.
void PruefeLayout(QWidget* dialog, const QString& wo) {
    // Bounds are in the dialog's own coordinates, and each child's origin is mapped into them
    // through all parent widgets.
    const QRect innen = dialog->rect();
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Hidden widgets, separate windows and the inner parts of tab bars and spin boxes are
        // skipped, because their geometry belongs to the composite widget.
        if (!w->isVisibleTo(dialog) || w->isWindow() || qobject_cast<QTabBar*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;  // the parts of composite widgets
        const QString name = wo + " " + w->metaObject()->className() + " " + w->objectName();
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(innen.contains(r)) << name.toStdString();
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label's caption must fit the width inside its frame and margins, or it would be
            // cut off.
            EXPECT_LE(fm.horizontalAdvance(l->text()), l->contentsRect().width()) << name.toStdString() << " " << l->text().toStdString();
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // A button narrower than its size hint would clip its text or icon.
            EXPECT_LE(b->sizeHint().width(), b->width()) << name.toStdString() << " " << b->text().toStdString();
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // 16 pixels are allowed for the frame and indent around a group box title.
            EXPECT_LE(fm.horizontalAdvance(g->title()) + 16, g->width()) << name.toStdString();
        }
        // A line edit lower than its minimum size hint would cut its text vertically.
        if (auto* e = qobject_cast<QLineEdit*>(w)) { EXPECT_GE(e->height(), e->minimumSizeHint().height()) << name.toStdString(); }
        if (!w->parentWidget()) continue;
        // The parent's children share the parent's coordinates, so their geometries compare
        // directly. Each pair is checked from both sides, so one overlap fails twice.
        for (QObject* o : w->parentWidget()->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (!s || s == w || !s->isVisibleTo(dialog) || s->isWindow()) continue;
            EXPECT_FALSE(w->geometry().intersects(s->geometry()))
                << name.toStdString() << " overlaps " << s->metaObject()->className() << " " << s->objectName().toStdString();
        }
    }
}

// Opens the dialog twice. The second show must give the size of the first, and every tab is
// checked under both states of the check boxes that show and hide fields.
TEST_F(StatistikDialogTest, EveryTabAndFieldShowsAtTheSizeItOpensWith) {
    TStatKennDLG* d = dialog();
    QSize erste;
    for (int mal = 0; mal < 2; ++mal) {
        d->show();
        processEvents();
        if (mal == 0) erste = d->size();
        EXPECT_EQ(d->size(), erste);  // the second call opens as large as the first
        // All four tab captions whole, side by side, without scroll arrows.
        QTabBar* bar = d->Tabs->tabBar();
        for (int k = 0; k < bar->count(); ++k) {
            // Each tab must end inside the tab widget and be at least as wide as its caption;
            // otherwise the bar would need scroll arrows or would elide the text.
            EXPECT_LE(bar->tabRect(k).right(), d->Tabs->width()) << k;
            EXPECT_GE(bar->tabRect(k).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(k))) << k;
        }
        // Every field in both states of the check boxes that show and hide them.
        // (a) index windows and traffic parameters shown, (b) the index file.
        for (bool alle : {true, false}) {
            // The states are set first and the Click handlers are then called directly, so that
            // which fields are visible follows the new states. In (a) the three "all"/file boxes
            // are off and the traffic turbulence box is on; (b) is the reverse.
            d->CBxalle->setChecked(!alle);
            d->CByalle->setChecked(!alle);
            d->CBausDatei->setChecked(!alle);
            d->CBVerkehrserzeuteTurbulenz->setChecked(alle);
            d->CBxalleClick();
            d->CByalleClick();
            d->CBausDateiClick();
            d->CBVerkehrserzeuteTurbulenzClick();
            for (int k = 0; k < d->Tabs->count(); ++k) {
                d->Tabs->setCurrentIndex(k);
                processEvents();
                PruefeLayout(d, d->Tabs->tabText(k) + (alle ? " (a)" : " (b)"));
            }
        }
        // Only when ZEPHLO_SCREENSHOTS names a folder, each tab is saved there as statkenn<k>.png.
        if (qEnvironmentVariableIsSet("ZEPHLO_SCREENSHOTS")) {
            for (int k = 0; k < d->Tabs->count(); ++k) {
                d->Tabs->setCurrentIndex(k);
                processEvents();
                d->grab().save(qEnvironmentVariable("ZEPHLO_SCREENSHOTS") + QStringLiteral("/statkenn%1.png").arg(k));
            }
        }
        // Abbruch closes the dialog, so the next round opens it anew.
        d->AbbruchClick();
        processEvents();
    }
}

// The OK button in order: window close before any OK, the extension and overwrite questions, the
// index check, the speeds file, the settings written, and the refill at the next show.
TEST_F(StatistikDialogTest, OkStepsAndSettings) {
    TStatKennDLG* d = dialog();
    d->show();
    processEvents();
    // Abgebrochen is true from showing on and stays true after closing with the window button.
    EXPECT_TRUE(d->Abgebrochen);
    d->close();  // window button before any OK
    EXPECT_TRUE(d->Abgebrochen);
    EXPECT_FALSE(d->isVisible());

    d->show();
    processEvents();
    // An existing AUS/neu.SKW makes OK ask about overwriting. The answers are used in queue order:
    // Yes renames neu.dat to neu.SKW, and No then refuses to overwrite, so the dialog stays open.
    env.writeFile("AUS/neu.SKW", "alt");
    d->OutEdit->setText("neu.dat");
    d->Perzentil->setValue(95);
    env.dialogs().answer(Yes);  // change the extension
    env.dialogs().answer(No);   // do not overwrite
    d->BitBtn1Click();
    EXPECT_EQ(d->OutEdit->text(), QStringLiteral("neu.SKW"));
    EXPECT_EQ(meldungen(), QStringList({" Ausgabedatei neu.dat hat nicht die Dateierweiterung *.SKW! Ändern?",
                                        " Ausgabedatei neu.SKW existiert. Überschreiben?"}));
    EXPECT_TRUE(d->isVisible());
    // After a refused OK, DarfSchliessen() is false and close() leaves the dialog visible.
    EXPECT_FALSE(d->DarfSchliessen());
    d->close();
    processEvents();
    EXPECT_TRUE(d->isVisible());  // only Abbruch closes it now

    env.dialogs().clear();
    // The x index range 5..3 is refused. The queued Yes answers the overwrite question, which
    // comes again because neu.SKW still exists.
    d->CBxalle->setChecked(false);
    d->SExmin->setValue(5);
    d->SExmax->setValue(3);
    env.dialogs().answer(Yes);
    d->BitBtn1Click();
    EXPECT_EQ(meldungen().last(), QStringLiteral("Bei Berechnungsgebiet ist in x-Richtung kleinster Index größer als größter Index !"));
    EXPECT_TRUE(d->isVisible());

    // With a valid range and the speeds file asked for but absent, OK still succeeds. The first
    // message names the missing file, and the engine falls back to the default speeds.
    d->SExmax->setValue(7);
    d->CBRechenWerteausDatei->setChecked(true);
    env.dialogs().clear();
    env.dialogs().answer(Yes);
    d->BitBtn1Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->Abgebrochen);
    EXPECT_EQ(meldungen().first(), "Datei mit Rechenwerten der Geschwindigkeit " + env.prgDir() +
                                       "/EIN/u_rechen.dat existiert nicht! Es werden die Vorgabewerte verwendet!");
    EXPECT_FALSE(d->Engine.RechenwerteAusDatei);
    // OK stores the fields as text in section StKennDLG of the settings file; Konz5 is written
    // with five decimals.
    IniFile ini(ToPath(env.settingsFile()));
    EXPECT_EQ(ini.read_string("StKennDLG", "OUTEdit", ""), "neu.SKW");
    EXPECT_EQ(ini.read_string("StKennDLG", "Perzentil", ""), "95");
    EXPECT_EQ(ini.read_string("StKennDLG", "xalle", ""), "0");
    EXPECT_EQ(ini.read_string("StKennDLG", "xmin", ""), "5");
    EXPECT_EQ(ini.read_string("StKennDLG", "Konz5", ""), "1.00000");

    // The next show refills from the settings; speeds from the delivered file.
    QFile::copy(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/u_rechen.dat"), env.prgDir() + "/EIN/u_rechen.dat");
    d->show();
    processEvents();
    // Showing again sets Abgebrochen and refills from the settings: percentile 95, and the x index
    // fields visible because xalle was stored as 0.
    EXPECT_TRUE(d->Abgebrochen);
    EXPECT_EQ(d->Perzentil->value(), 95);
    EXPECT_FALSE(d->SExmin->isHidden());
    env.dialogs().clear();
    env.dialogs().answer(Yes);
    d->BitBtn1Click();
    EXPECT_TRUE(d->Engine.RechenwerteAusDatei);
    // Reading the file logs one line per speed step; the last is step 9.
    EXPECT_EQ(sessionLog().last(), QStringLiteral("  Stufe 9 : 12.0 m/s"));
    d->show();
    processEvents();
    d->CBRechenWerteausDatei->setChecked(false);
    env.dialogs().answer(Yes);
    d->BitBtn1Click();
    // Unchecking the box restores the built-in speeds table on the next OK.
    EXPECT_FALSE(d->Engine.RechenwerteAusDatei);
    EXPECT_EQ(d->Engine.x, statistik::kStandardGeschwindigkeiten);
}

// The file names of the dialog go into the statistics file and "Zephlo.ini":
// a name Latin-1 cannot hold and an output that is a folder are refused where
// they are entered (leaving the field, and again at OK); the output name is
// taken without blanks at its ends; what OK stores reads back exactly.
TEST_F(StatistikDialogTest, FileNamesAreRefusedWhereEnteredAndReadBackExactly) {
    // File names are checked when a field is left and again at OK; Latin-1 is what the files can
    // store.
    TStatKennDLG* d = dialog();
    d->show();
    processEvents();
    const QString aus = env.prgDir() + "/AUS";
    const QString latin1 = QStringLiteral("' enthält Zeichen, die sich in den Dateien nicht speichern lassen (nur "
                                          "Zeichen des Latin-1-Zeichensatzes) !");
    struct Fall {
        QLineEdit* edit;
        QString text, bleibt, meldung;
    } faelle[] = {
        {d->OutEdit, aus, aus, "Ausgabedatei " + aus + " ist ein Ordner! Bitte einen Dateinamen angeben."},
        {d->OutEdit, aus + "/Stat€.skw", aus + "/Stat€.skw", "Der Dateiname '" + aus + "/Stat€.skw" + latin1},
        {d->LOGEdit, "serie€.LOG", "serie€.LOG", "Der Dateiname 'serie€.LOG" + latin1},
        {d->DirEdit, aus + "/€", aus + "/€", "Der Ordnername '" + aus + "/€" + latin1},
        {d->OutEdit, aus + "/Leer.skw  ", aus + "/Leer.skw", {}},
    };
    // EditExit returns true only where no message is expected. A refused text stays in its field
    // unchanged, while an accepted output name loses its trailing blanks.
    for (const Fall& f : faelle) {
        env.dialogs().clear();
        f.edit->setText(f.text);
        EXPECT_EQ(d->EditExit(f.edit), f.meldung.isEmpty()) << f.text.toStdString();
        EXPECT_EQ(f.edit->text(), f.bleibt);
        EXPECT_EQ(meldungen(), f.meldung.isEmpty() ? QStringList() : QStringList({f.meldung})) << f.text.toStdString();
    }
    // At OK: refused before anything is stored or computed.
    for (const Fall& f : {faelle[0], faelle[1], faelle[2]}) {
        // The other two name fields are reset to good values each time, so only the case's field
        // can cause the refusal.
        d->OutEdit->setText(aus + "/gut.skw");
        d->LOGEdit->setText("konz.LOG");
        env.dialogs().clear();
        f.edit->setText(f.text);
        // The folder name has no .SKW ending, so OK first asks about the extension, and No keeps
        // the name so that the folder check is reached.
        if (f.edit == d->OutEdit && !f.text.endsWith(".skw")) env.dialogs().answer(No);  // keep the name without .SKW
        d->BitBtn1Click();
        EXPECT_TRUE(d->isVisible()) << f.text.toStdString();
        EXPECT_TRUE(meldungen().contains(f.meldung)) << meldungen().join('|').toStdString();
        // No settings file exists afterwards: each refusal comes before OK stores anything.
        EXPECT_FALSE(env.exists(env.settingsFile()));
    }
    // Trailing blanks: no extension question, the name stored without them,
    // and every remembered path shown again as it was entered.
    d->AbbruchClick();
    d->show();
    processEvents();
    env.dialogs().clear();
    // Umlauts, a comma, blanks and µ/ß are all in Latin-1, so these names pass. The output name
    // has a trailing blank that OK removes without asking about the extension.
    const QString ordner = env.prgDir() + "/AUS/Prüf, Ä ö";
    d->DirEdit->setText(aus);
    d->OutEdit->setText(ordner + "/Leer.skw ");
    d->LOGEdit->setText(env.prgDir() + "/Serie ä, 1.LOG");
    d->WndEdit->setText(env.prgDir() + "/EIN/Wind ß.wnd");
    d->IndexEdit->setText(env.prgDir() + "/EIN/Zellen µ.ind");
    d->BitBtn1Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(meldungen().isEmpty()) << meldungen().join('|').toStdString();
    // The stored name is the trimmed one, converted with ToL1 as the settings file holds it.
    EXPECT_EQ(IniFile(ToPath(env.settingsFile())).read_string("StKennDLG", "OUTEdit", ""),
              ToL1(ordner + "/Leer.skw"));
    // The fields are cleared and the dialog is shown again. It must refill every path exactly as
    // entered, trimmed output included, so the settings round trip loses no character.
    const QStringList vorher = {d->OutEdit->text(), d->LOGEdit->text(), d->WndEdit->text(), d->IndexEdit->text()};
    for (QLineEdit* e : {d->OutEdit, d->LOGEdit, d->WndEdit, d->IndexEdit}) e->clear();
    d->show();
    processEvents();
    EXPECT_EQ(QStringList({d->OutEdit->text(), d->LOGEdit->text(), d->WndEdit->text(), d->IndexEdit->text()}), vorher);
    EXPECT_EQ(vorher.first(), ordner + "/Leer.skw");
    d->AbbruchClick();
}

// A run log that cannot be read, or that holds a value that is no number,
// ends the computation with a message that says why (the reason of the
// system for a log it cannot read): box and "FEHLER: " line, no program
// runs, nothing is written.
TEST_F(StatistikDialogTest, RunLogThatCannotBeReadOrHoldsNoNumberIsNamed) {
    // Only the main window is needed; the dialog is opened through the menu command.
    dialog();
    // A folder named like a log, and a log with a decimal comma in its third line, are the two
    // unreadable inputs beside /proc/self/mem. The existing neu.skw must survive every case.
    QDir(env.prgDir()).mkdir("ordner.LOG");
    env.writeFile("komma.LOG", "[Anstroemung]\r\nAnemometerhoehe=10.00\r\nGeschwindigkeit=3,00\r\n");
    env.writeFile("AUS/neu.skw", "alt\n");
    // For /proc/self/mem the system's reason follows the colon, so only the start of the message
    // is compared.
    const struct {
        QString log;
        QString meldung;  // the start of the message
    } faelle[] = {
        {"/proc/self/mem", "Die Datei /proc/self/mem kann nicht gelesen werden: "},
        {env.prgDir() + "/ordner.LOG", "Die Datei " + env.prgDir() + "/ordner.LOG kann nicht gelesen werden: es ist ein Ordner."},
        {env.prgDir() + "/komma.LOG",
         env.prgDir() + "/komma.LOG, Zeile 3: Zahl von 0.10 bis 20.00 für Geschwindigkeit in [Anstroemung] erwartet, gefunden '3,00'"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.log.toStdString());
        // The log and output names go into the settings before each run, because showing the
        // dialog refills from there.
        IniFile ini(ToPath(env.settingsFile()));
        ini.write_string("StKennDLG", "LOGEdit", ToPath(f.log));
        ini.write_string("StKennDLG", "OUTEdit", ToPath(env.prgDir()) + "/AUS/neu.skw");
        env.dialogs().clear();
        // The current length of the session log marks where this run's lines begin.
        const int zeilen = static_cast<int>(sessionLog().size());
        // whenModal fires when the dialog opens modally from the command. It answers the overwrite
        // question for neu.skw with Yes and presses OK.
        whenModal([this](QWidget* w) {
            ASSERT_EQ(w, StatKennDLG);
            env.dialogs().answer(Yes);  // overwrite
            StatKennDLG->BitBtn1Click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Statistische Kennwerte berechnen ...")));
        // Two messages: the overwrite question, then the error.
        ASSERT_EQ(meldungen().size(), 2) << meldungen().join('|').toStdString();
        EXPECT_TRUE(meldungen()[1].startsWith("StatKennDLG: " + f.meldung)) << meldungen()[1].toStdString();
        const QStringList log = sessionLog().mid(zeilen);
        ASSERT_EQ(log.size(), 3) << log.join('|').toStdString();
        // The log's error line repeats the message without its 13-character "StatKennDLG: "
        // prefix.
        EXPECT_EQ(log[1], "FEHLER: " + meldungen()[1].mid(13));
        EXPECT_TRUE(log[2].startsWith("Berechnung statistischer Kenngrößen abgebrochen am: ")) << log[2].toStdString();
        // After the failure the command is enabled again.
        EXPECT_TRUE(mainWindow()->StatistischeKennwerteberechnen1->isEnabled());
    }
    // The output keeps its old contents, and no "~" control file in the program folder shows that
    // no tool ran.
    EXPECT_EQ(env.readFile("AUS/neu.skw"), "alt\n");
    EXPECT_TRUE(QDir(env.prgDir()).entryList({"~*"}, QDir::Files).isEmpty());  // no control file: nothing ran
}

// ---- A whole computation over a real dispersion series ----

std::string Steuerdatei(bool stroemung, int winkel) {
    // Each label is padded to 69 characters, so the value starts in column 70, as the file's own
    // closing lines demand.
    auto zeile = [](const char* l, const std::string& v) { return pad_right(l, 69) + v + "\n"; };
    std::string t = "Steuerparameterdatei f\xfcr Modell ZEPHLO\nErzeugt am: 01.02.2026 10:00:00\n";
    t += zeile("Steuerparameter (s: Stroemungsmodell, a: Ausbreitungsmodell)", stroemung ? "s" : "a");
    t += zeile("Konfigurationsdatei (prefix)", "quellen");
    t += zeile("istart (1: Neustart, 0: Folgelauf)", "1");
    t += zeile("isteps (Anzahl Zeitschritte bis Zwischenspeicherung)", stroemung ? "10" : "20");
    // Only the flow run takes initialisation values, including the wind direction winkel.
    if (stroemung) {
        t += zeile("z0ein  (Rauhigkeitslaenge fuer 1d-Initialisierung in cm)", "10");
        t += zeile("zanem  (Anemometerhoehe in m)", "10.0");
        t += zeile("uv0    (Windgeschwindigkeit in m/s in Anemometerhoehe)", "3.00");
        t += zeile("winku  (Windrichtung in Grad gegen N in Anemometerhoehe)", std::to_string(winkel) + ".00");
        t += zeile("dtdz   (Schichtung in K/100m, 0: neutral, >0: stabil, <0: labil)", "0.00");
        t += zeile("eeps   (Schliessung, e: E-eps-Modell, k: K-Modell)", "k");
    }
    t += zeile("abbr   (Abbruchkriterium, s fuer Stationaritaet oder Sekundenzahl)", "s");
    if (!stroemung) t += zeile("nik    (Anzahl Korrekturschritte fuer Advektion, max 2, 0:upstream)", "1");
    // The flow run writes "stroe<winkel>" and the dispersion run reads that prefix and writes
    // "konz_<winkel>", so for each angle the flow run must come first.
    t += zeile("Ausgabedateien      (prefix)", (stroemung ? "stroe" : "konz_") + std::to_string(winkel));
    if (!stroemung) t += zeile("Binaer-Eingabedatei Windfeld (prefix)", "stroe" + std::to_string(winkel));
    t += " \n \nBei Aenderung der Voreinstellungen darauf achten,\n";
    t += "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^\n";
    return t;
}

// Twelve sectors; frequency of (column k, O, P): 1 + k + 3 O + P.
std::string Windstatistik12() {
    // 6 × 9 rows of 12 columns. For example, column 1 in the first row (O = 1, P = 1) holds 1 + 1
    // + 3 + 1 = 6.
    std::string t = "Beispiel 10.0 m FREILAND\n";
    for (int O = 1; O <= 6; ++O)
        for (int P = 1; P <= 9; ++P) {
            for (int k = 1; k <= 12; ++k) t += " " + std::to_string(1 + k + 3 * O + P);
            t += "\n";
        }
    return t + "1.0\n";
}

// SetUp copies the inputs, links the three built programs into the program folder and starts the
// main window. It then runs flow and dispersion for the twelve angles, and writes the run log, the
// wind statistics and the dialog's settings.
class StatistikSerieTest : public StatistikDialogTest {
protected:
    void SetUp() override {
        for (const char* datei : {"qurel.tab", "quellen.inp"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/") + datei, env.prgDir() + "/EIN/" + datei));
        for (const char* prog : {"model/zephlo32", "tools/cslice32", "tools/vprof32"}) {
            // The link is named after the part behind the '/', for example "zephlo32".
            const QString ziel = QString::fromLatin1(prog).section('/', 1);
            ASSERT_TRUE(QFile::link(QStringLiteral(ZEPHLO_BINARY_DIR "/") + prog, env.prgDir() + "/" + ziel)) << prog;
        }
        startMainWindow();
        // The series as the run commands leave it: results and run log.
        std::string log = "[Anstroemung]\r\nAnemometerhoehe=10.00\r\nGeschwindigkeit=3.00\r\nStabilitaet=0.00\r\nz0ein=10.00\r\n"
                          "[Konfiguration]\r\nx0=3456780.00\r\ny0=5432100.00\r\n[Ausgabedatei]\r\n";
        for (int d = 0; d < 360; d += 30) {
            // {true, false} runs the flow before the dispersion, and zephlo.ini is rewritten
            // before each run.
            for (bool stroemung : {true, false}) {
                env.writeFile("zephlo.ini", Steuerdatei(stroemung, d));
                ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
            }
            // Every angle must leave its dispersion result before the series is usable.
            ASSERT_TRUE(env.exists("AUS/konz_" + QString::number(d) + ".zwk")) << d;
            log += "Winkel" + std::to_string(d) + "=konz_" + std::to_string(d) + "\r\n";
        }
        env.writeFile("konz.LOG", log);
        env.writeFile("EIN/test.wnd", Windstatistik12());
        IniFile ini(ToPath(env.settingsFile()));
        ini.write_string("StKennDLG", "LOGEdit", ToPath(env.prgDir()) + "/konz.LOG");
        ini.write_string("StKennDLG", "WndEdit", ToPath(env.prgDir()) + "/EIN/test.wnd");
        ini.write_string("StKennDLG", "OUTEdit", ToPath(env.prgDir()) + "/AUS/stat.skw");
        ini.write_string("StKennDLG", "Edit3", "0");
        ini.write_string("StKennDLG", "Edit4", "0");
    }
    // Shows the dialog through the command and accepts it.
    void rechne() {
        // The callback is registered before trigger() opens the modal dialog; it presses OK, and
        // Yes covers an overwrite question if one comes.
        whenModal([this](QWidget* w) {
            ASSERT_EQ(w, StatKennDLG);
            env.dialogs().answer(Yes);  // overwrite, when asked
            StatKennDLG->BitBtn1Click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Statistische Kennwerte berechnen ...")));
    }
};

// One cell's annual mean formed independently from the converter's layers:
// JMW = U_ref * sum_L c_L sum_O,P F(L,O,P) / N / (x_P (H_ref / z_s)^p_O).
double JmwVonHand(const std::map<int, std::map<std::pair<int, int>, double>>& c, int i, int j, double uref) {
    // p is indexed by O and x by P. The quotient H_ref / z_s of the formula enters as 10.0.
    static const double p[6] = {0.37, 0.32, 0.26, 0.18, 0.14, 0.12};
    static const double x[9] = {1.0, 1.5, 2.0, 3.0, 4.5, 6.0, 7.5, 9.0, 12.0};
    double n = 0, summe = 0;
    for (int k = 1; k <= 12; ++k) {
        // Column k is direction (k − 1) · 30, so column 12 is 330 degrees.
        const int d = (k - 1) * 30;  // column 1 is 0 degrees
        for (int O = 1; O <= 6; ++O)
            for (int P = 1; P <= 9; ++P) {
                // The same frequency as Windstatistik12 writes, so n sums all 12 · 6 · 9 = 648
                // frequencies. For example, column 1, O = 1, P = 1 weighs 6 / (1.0 · 10^0.37).
                const double f = 1 + k + 3 * O + P;
                n += f;
                // c.at throws std::out_of_range if a direction or cell has no layer value.
                summe += c.at(d).at({i, j}) * f / (x[P - 1] * std::pow(10.0, p[O - 1]));
            }
    }
    return uref * summe / n;
}

// Runs the whole computation and checks the log, the menu states, every cell's annual mean against
// JmwVonHand, the percentiles, the NO2 values, and the point list with its map origin.
TEST_F(StatistikSerieTest, ComputesTheSeriesWithTheRealPrograms) {
    rechne();
    ASSERT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join("\n").toStdString();
    const QStringList log = sessionLog();
    // The start line appears once and the end line is the last one. The FREILAND line follows from
    // the header of the wind statistics.
    EXPECT_TRUE(log.filter("Berechnung statistischer Kenngrößen begonnen am: ").size() == 1);
    EXPECT_TRUE(log.last().startsWith("Berechnung statistischer Kenngrößen beendet am: ")) << log.last().toStdString();
    EXPECT_TRUE(log.contains("Bei der Windstatistik handelt es sich um eine FREILANDstatistik"));
    EXPECT_TRUE(mainWindow()->Einzelsituation1->isEnabled());
    EXPECT_FALSE(mainWindow()->Beenden2->isEnabled());
    EXPECT_TRUE(mainWindow()->Label3->isHidden());

    // The converter's own layers of the lowest level, for the check by hand.
    std::map<int, std::map<std::pair<int, int>, double>> c;
    // For each direction a control file makes cslice32 cut the konz_<d>.zwk result. The geometry
    // head goes to chk.~in and the layer to chk.~00, which LeseKonzSchicht reads.
    for (int d = 0; d < 360; d += 30) {
        env.writeFile("~CSLICEO.~IN", ToPath(env.prgDir()) + "/AUS/konz_" + std::to_string(d) + ".zwk\n" +
                                          ToPath(env.prgDir()) + "/chk.~in\n" + ToPath(env.prgDir()) + "\nchk\n0\n");
        ASSERT_TRUE(scexe(QStringLiteral("CSLICE32.exe"), env.prgDir()));
        std::string substanz;
        std::vector<statistik::TKonzZelle> zellen;
        statistik::LeseKonzSchicht(env.prgDir() + "/chk.~00", substanz, zellen);
        // Layers are keyed by direction and cell, so each direction's cut is kept apart.
        for (const auto& z : zellen) c[d][{z.I, z.J}] = z.Konz;
    }
    // The computation leaves ~vprof.~in with six lines: the fifth is the reference height, and the
    // first word of the sixth is U_ref.
    const auto vprof = statistik::LiesZeilen(ToPath(env.prgDir() + "/~vprof.~in"));
    ASSERT_EQ(vprof.size(), 6u);
    long double uref = 0;
    ASSERT_TRUE(TextToReal(NthWord(1, vprof[5], MakeCharSet(" ")), uref));
    EXPECT_EQ(vprof[4], "  100.00");  // no reference height in the run log: 100 m

    const auto skw = statistik::LiesZeilen(ToPath(env.prgDir() + "/AUS/stat.skw"));
    const auto kopf = statistik::LiesZeilen(ToPath(env.prgDir() + "/chk.~in"));
    // The grid is 27 × 22 cells. The file holds the cslice32 head, the ENDE line, one line per
    // cell, and more after them.
    ASSERT_GT(skw.size(), kopf.size() + 1 + 27 * 22);
    EXPECT_TRUE(std::equal(kopf.begin(), kopf.end(), skw.begin()));  // the geometry head of cslice32
    const size_t ende = kopf.size();
    EXPECT_EQ(skw[ende], "ENDE 0    JMW(NOX)  Perzentil(NOX) JMW(NO2)  Perzentil(NO2)");
    int gebaeude = 0, geprueft = 0, perzentile = 0;
    // Each cell line holds i, j, the annual mean, the percentile and the NO2 mean. The lines run
    // row by row with i fastest, so line j · 27 + i.
    for (size_t n = ende + 1; n < ende + 1 + 27 * 22; ++n) {
        const std::string& z = skw[n];
        const CharSet blank = MakeCharSet(" ");
        int32_t i = 0, j = 0;
        long double jmw = 0, perz = 0, no2 = 0;
        ASSERT_TRUE(TextToLong(NthWord(1, z, blank), i) && TextToLong(NthWord(2, z, blank), j)) << z;
        ASSERT_TRUE(TextToReal(NthWord(3, z, blank), jmw) && TextToReal(NthWord(4, z, blank), perz) &&
                    TextToReal(NthWord(5, z, blank), no2)) << z;
        EXPECT_EQ(static_cast<int>(n - ende - 1), j * 27 + i);  // row by row
        // −999 marks building cells, in the mean and the percentile alike.
        if (jmw == -999) {
            ++gebaeude;
            EXPECT_EQ(perz, -999);
            continue;
        }
        const double erwartet = JmwVonHand(c, i, j, static_cast<double>(uref));
        // The tolerance is 1e-5 plus 1e-6 of the value; for an expected 10 it is 1.001e-5.
        EXPECT_NEAR(static_cast<double>(jmw), erwartet, 1e-5 + 1e-6 * erwartet) << z;
        // −999 in the percentile alone is allowed; each given percentile must be at least half the
        // mean.
        if (perz != -999) {
            ++perzentile;
            EXPECT_GE(perz, jmw * 0.5) << z;
        }
        // The NO2 mean is the annual mean times the share NO2AnteilJMW gives for it.
        if (jmw > 0) { EXPECT_NEAR(static_cast<double>(no2), static_cast<double>(jmw * statistik::NO2AnteilJMW(jmw)), 1e-5); }
        ++geprueft;
    }
    EXPECT_GT(gebaeude, 0);
    EXPECT_GT(perzentile, 100);
    // The line after the last cell starts with "! Erstellt am  :".
    EXPECT_EQ(skw[ende + 1 + 27 * 22].substr(0, 16), "! Erstellt am  :");
    const auto pkt = statistik::LiesZeilen(ToPath(env.prgDir() + "/AUS/stat.PKT"));
    // The point list holds one head line plus one line per non-building cell, and its last line
    // starts with that count in a 5-character field.
    EXPECT_EQ(static_cast<int>(pkt.size()), geprueft + 1);
    EXPECT_EQ(pkt.back().substr(0, 5), fmt_i(geprueft, 5));
    // The map origin moves the first cell to the configuration's corner: the
    // centre of the boundary cell, half the first cell's width (8 m in x, 7 m
    // in y) outside.
    EXPECT_EQ(pkt[1].substr(0, 27), "    1  3456776.0  5432096.5");
}

TEST_F(StatistikSerieTest, AbbrechenDuringThePointsWritesNothing) {
    env.writeFile("AUS/stat.skw", "alt\n");
    // A 0 ms timer owned by the main window checks the status label on every pass of the event
    // loop. As soon as it reports point 5, the timer stops itself and triggers Beenden2, so the
    // stop comes while the points are being computed.
    auto* waechter = new QTimer(mainWindow());
    QObject::connect(waechter, &QTimer::timeout, mainWindow(), [this, waechter] {
        if (mainWindow()->Label3->text().startsWith("Berechne Punkt: 5 ")) {
            waechter->stop();
            mainWindow()->Beenden2->trigger();
        }
    });
    waechter->start(0);
    rechne();
    const QStringList log = sessionLog();
    EXPECT_TRUE(log.contains("Berechnung wird abgebrochen ... bitte warten ..."));
    EXPECT_TRUE(log.last().startsWith("Berechnung statistischer Kenngrößen abgebrochen am: ")) << log.last().toStdString();
    // The old output is untouched, no point list exists, and KILL.ME is left in the program
    // folder.
    EXPECT_EQ(env.readFile("AUS/stat.skw"), "alt\n");
    EXPECT_FALSE(env.exists("AUS/stat.PKT"));
    EXPECT_TRUE(env.exists("KILL.ME"));
    EXPECT_TRUE(mainWindow()->StatistischeKennwerteberechnen1->isEnabled());
}

// Outputs that cannot be written: a folder in the way of the point list, and
// a name longer than the file system takes. Each shows a message naming the
// file and the reason, is logged as a failed computation, and leaves the
// statistics file as it was and no point list or temporary file behind.
TEST_F(StatistikSerieTest, OutputsThatCannotBeWrittenAreAFailedComputation) {
    // The first case is blocked by a folder named stat.PKT. The second uses 252 'S' plus ".PKT",
    // 256 characters.
    struct Fall {
        QString name, pkt, grund;
    } faelle[] = {
        {"stat.skw", "stat.PKT", "ein Ordner dieses Namens existiert"},
        {QString(252, QLatin1Char('S')) + ".skw", QString(252, QLatin1Char('S')) + ".PKT", "Name zu lang"},
    };
    // The folder is made once; only the first case's name meets it.
    QDir(env.prgDir() + "/AUS").mkdir("stat.PKT");
    env.writeFile("AUS/stat.skw", "alt\n");
    for (const Fall& f : faelle) {
        // The output name goes into the settings before each run, so the dialog shows it at OK.
        IniFile(ToPath(env.settingsFile())).write_string("StKennDLG", "OUTEdit", ToPath(env.prgDir() + "/AUS/" + f.name));
        env.dialogs().clear();
        const int zeilen = static_cast<int>(sessionLog().size());
        rechne();
        const QString pkt = env.prgDir() + "/AUS/" + f.pkt;
        // Exactly one message starting with "Die Datei" names the point list and the reason.
        EXPECT_EQ(env.dialogs().messages().filter("Die Datei"),
                  QStringList({"Die Datei " + pkt + " kann nicht geschrieben werden: " + f.grund + "."}))
            << env.dialogs().messages().join('|').toStdString();
        const QStringList log = sessionLog().mid(zeilen);
        EXPECT_TRUE(log.contains("FEHLER: Die Datei " + pkt + " kann nicht geschrieben werden: " + f.grund + "."));
        EXPECT_TRUE(log.last().startsWith("Berechnung statistischer Kenngrößen abgebrochen am: ")) << log.last().toStdString();
        EXPECT_TRUE(log.filter("beendet am").isEmpty());
        EXPECT_TRUE(mainWindow()->StatistischeKennwerteberechnen1->isEnabled());
    }
    EXPECT_EQ(env.readFile("AUS/stat.skw"), "alt\n");
    // Hidden files are listed too. The expression keeps names ending in skw, PKT or EZW, any case,
    // and names starting with a dot, so stat.skw must be the only such file; the folder stat.PKT
    // is not a file.
    const QStringList aus = QDir(env.prgDir() + "/AUS").entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(aus.filter(QRegularExpression("\\.(skw|PKT|EZW)|^\\.", QRegularExpression::CaseInsensitiveOption))
                    == QStringList({"stat.skw"}))
        << aus.join(' ').toStdString();
    // Neither a point list nor a "~K*.~in" file is left in the program folder.
    EXPECT_TRUE(QDir(env.prgDir()).entryList({"*.PKT", "~K*.~in"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace zephlo
