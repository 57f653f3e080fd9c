// The control-parameter dialog (filling, visibility, checks when an edit is
// left, OK and the default buttons) and the commands of "&Parameter".
#include "harness/gui_harness.h"
#include "harness/parameter_files.h"
#include "common/paths.h"
#include "shell/parameterdlg.h"
#include "shell/platform.h"
#include "shell/steuerparameter.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace zephlo {
namespace {

class ParameterDialogTest : public test::GuiTest {
protected:
    void SetUp() override {
        startMainWindow();
        env.dialogs().clear();  // messages of the start
    }

    // Types a text into an edit and leaves it for the given widget.
    void typeAndLeave(TParameterDlg& dlg, QLineEdit* edit, const QString& text, QWidget* next) {
        edit->setFocus();
        processEvents();
        edit->setText(text);
        next->setFocus();
        processEvents();
        (void)dlg;
    }
};

TEST_F(ParameterDialogTest, VisibilityFollowsTheRunKind) {
    TParameterDlg dlg(mainWindow());
    dlg.show();
    struct Case {
        int modell, start;
        bool startparameter, windfeld, konzentration, advektion;
    };
    const Case cases[] = {{0, 0, true, false, false, false},
                          {0, 1, false, true, false, false},
                          {1, 0, false, true, false, true},
                          {1, 1, false, true, true, true}};
    for (const Case& c : cases) {
        dlg.RGSteuerparameter->SetItemIndex(c.modell);
        dlg.RGiStart->SetItemIndex(c.start);
        SCOPED_TRACE(c.modell * 10 + c.start);
        EXPECT_EQ(dlg.Startparameter->isVisible(), c.startparameter);
        EXPECT_EQ(dlg.Edit9->isVisible(), c.windfeld);
        EXPECT_EQ(dlg.LabelWindfeld->isVisible(), c.windfeld);
        EXPECT_EQ(dlg.Edit8->isVisible(), c.konzentration);
        EXPECT_EQ(dlg.RGAdvektionsschema->isVisible(), c.advektion);
    }
    EXPECT_FALSE(dlg.SpinEdit1->isVisible());
    dlg.RGAbbruchkriterium->SetItemIndex(1);
    EXPECT_TRUE(dlg.SpinEdit1->isVisible());
    EXPECT_TRUE(dlg.LabelSimulationsende->isVisible());
}

TEST_F(ParameterDialogTest, FillOkAndDefaults) {
    AktuelleParameter.abbr = QStringLiteral("3600");
    AktuelleParameter.z0ein = 12.5L;
    AktuelleParameter.dtdz = -1.25L;
    AktuelleParameter.isteps = 20000;  // outside the spin edit: the bound
    TParameterDlg dlg(mainWindow());
    EXPECT_EQ(dlg.RGSteuerparameter->ItemIndex(), 0);
    EXPECT_EQ(dlg.RGAbbruchkriterium->ItemIndex(), 1);
    EXPECT_EQ(dlg.SpinEdit1->value(), 3600);
    EXPECT_EQ(dlg.SpinEdit2->value(), 9999);
    EXPECT_EQ(dlg.Edit1->value(), 13);
    // A roughness length the model would refuse cannot be entered.
    dlg.Edit1->setValue(9999);
    EXPECT_EQ(dlg.Edit1->value(), 500);
    dlg.Edit1->setValue(13);
    EXPECT_EQ(dlg.Edit2->text(), QStringLiteral("100.0"));
    EXPECT_EQ(dlg.Edit3->text(), QStringLiteral("10.00"));
    EXPECT_EQ(dlg.Edit5->text(), QStringLiteral("-1.25"));
    EXPECT_EQ(dlg.Edit7->text(), QStringLiteral("stroem"));

    dlg.RGAbbruchkriterium->SetItemIndex(0);
    dlg.RGSteuerparameter->SetItemIndex(1);
    dlg.RGAdvektionsschema->SetItemIndex(2);
    dlg.Edit6->setText(QStringLiteral("  quellen "));
    dlg.OKButtonClick();
    EXPECT_EQ(env.dialogs().messages(), QStringList{});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ParameterBestaetigt);
    EXPECT_EQ(AktuelleParameter.Modell, QStringLiteral("a"));
    EXPECT_EQ(AktuelleParameter.abbr, QStringLiteral("s    "));
    EXPECT_EQ(AktuelleParameter.nik, 2);
    EXPECT_EQ(AktuelleParameter.isteps, 9999);
    EXPECT_EQ(AktuelleParameter.z0ein, 13);
    EXPECT_EQ(AktuelleParameter.KonfigurationsPrefix, QStringLiteral("quellen"));

    // A default button copies at once; the copy stays after Cancel.
    TParameterDlg again(mainWindow());
    again.DefaultS->click();
    EXPECT_EQ(again.RGSteuerparameter->ItemIndex(), 0);
    again.AbbruchButton->click();
    EXPECT_EQ(AktuelleParameter, DefaultStroemung);

    // A correction-step count outside the items of a parameter file chooses
    // the nearest item, so OK stores a count the model knows.
    for (const auto& [gelesen, item] : {std::pair{5, 2}, {-1, 0}, {-2147483647 - 1, 0}, {1, 1}}) {
        AktuelleParameter = DefaultAusbreitung;
        AktuelleParameter.nik = gelesen;
        TParameterDlg third(mainWindow());
        EXPECT_EQ(third.RGAdvektionsschema->ItemIndex(), item) << gelesen;
        third.OKButtonClick();
        EXPECT_EQ(AktuelleParameter.nik, item) << gelesen;
    }
}

TEST_F(ParameterDialogTest, ChecksWhenAnEditIsLeft) {
    TParameterDlg dlg(mainWindow());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    processEvents();
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {dlg.Edit2, "250", "Eingabe außerhalb der zulässigen Bereichs von 2.00 ... 200.00"},
        {dlg.Edit2, "200", ""},
        {dlg.Edit3, "0.05", "Eingabe außerhalb der zulässigen Bereichs von 0.10 ... 20.00"},
        {dlg.Edit5, "1x5", "Unzulässige Eingabe in der 2-ten Stelle !"},
        {dlg.Edit4, "-1", "Eingabe außerhalb der zulässigen Bereichs von 0.00 ... 360.00"},
        {dlg.Edit6, "", "Leereingabe unzulässig !"},
        {dlg.Edit7, "abcdefghi", "Dateipräfix länger als 8 unzulässig !"},
        {dlg.Edit7, "   ", ""},
        {dlg.Edit6, "Straße", ""},
        // Latin-1 letters are one character each.
        {dlg.Edit7, "äöüßÄÖÜé", ""},
        {dlg.Edit7, "äöüßÄÖÜéÿ", "Dateipräfix länger als 8 unzulässig !"},
        {dlg.Edit7, "čas", "Dateipräfix mit Zeichen außerhalb von Latin-1 unzulässig !"},
        // What the model refuses in a prefix: a path separator in a result
        // prefix (not in the configuration's), a control character in any.
        {dlg.Edit7, "../x", "Dateipräfix mit / oder \\ unzulässig !"},
        {dlg.Edit7, "a\\b", "Dateipräfix mit / oder \\ unzulässig !"},
        {dlg.Edit6, "a/b", ""},
        {dlg.Edit6, "a\tb", "Dateipräfix mit Steuerzeichen unzulässig !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        env.dialogs().clear();
        typeAndLeave(dlg, c.edit, QString::fromUtf8(c.text), dlg.SpinEdit2);
        const QStringList expected =
            *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(env.dialogs().messages(), expected);
        if (*c.message) {
            EXPECT_EQ(QApplication::focusWidget(), c.edit);  // the focus went back
            EXPECT_EQ(env.dialogs().calls().last().type, MsgType::Error);
            // OK does not close the dialog while the value is bad.
            dlg.OKButton->click();
            processEvents();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), c.edit);
        }
        c.edit->setText(c.edit == dlg.Edit2 || c.edit == dlg.Edit4 || c.edit == dlg.Edit5 ? QStringLiteral("10")
                        : c.edit == dlg.Edit3                                          ? QStringLiteral("1")
                                                                                       : QStringLiteral("konf"));
    }
    // Leaving for Cancel checks nothing.
    env.dialogs().clear();
    typeAndLeave(dlg, dlg.Edit2, QStringLiteral("250"), dlg.AbbruchButton);
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    dlg.AbbruchButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// OK checks every number edit shown, also one that was never entered: a
// value outside its field's range keeps the dialog open and stores nothing.
TEST_F(ParameterDialogTest, OkChecksEveryShownNumberEdit) {
    const struct {
        QLineEdit* TParameterDlg::*edit;
        const char* text;
        const char* message;
    } faelle[] = {
        {&TParameterDlg::Edit3, "1e999", "Eingabe außerhalb der zulässigen Bereichs von 0.10 ... 20.00"},
        {&TParameterDlg::Edit2, "0", "Eingabe außerhalb der zulässigen Bereichs von 2.00 ... 200.00"},
        {&TParameterDlg::Edit5, "x", "Unzulässige Eingabe in der 1-ten Stelle !"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        AktuelleParameter = DefaultStroemung;
        ParameterBestaetigt = false;
        env.dialogs().clear();
        TParameterDlg dlg(mainWindow());
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.SpinEdit2->setFocus();
        processEvents();
        QLineEdit* edit = dlg.*f.edit;
        edit->setText(QString::fromLatin1(f.text));
        dlg.OKButton->click();
        processEvents();
        EXPECT_EQ(env.dialogs().messages(), QStringList{QString::fromUtf8(f.message)});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(ParameterBestaetigt);
        EXPECT_EQ(AktuelleParameter, DefaultStroemung);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        dlg.AbbruchButton->click();
    }
}

// OK refuses an anemometer at or below the inflow roughness length as the
// control file would carry them (one decimal of zanem), since the model
// refuses that run; a record without start parameters is not held to it.
TEST_F(ParameterDialogTest, OkRefusesAnAnemometerTheModelRefuses) {
    struct Fall {
        int z0;            // Rauhigkeitslänge [cm]
        const char* zanem; // Anemometerhöhe [m]
        int modell, start;
        bool angenommen;
    } faelle[] = {
        {300, "2", 0, 0, false},   {300, "3", 0, 0, false},  {300, "3.04", 0, 0, false},
        {300, "3.1", 0, 0, true},  {199, "2", 0, 0, true},   {200, "2.0", 0, 0, false},
        {300, "2", 0, 1, true},    {300, "2", 1, 0, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.z0) + " cm, " + f.zanem + " m, " + std::to_string(f.modell * 10 + f.start));
        AktuelleParameter = DefaultStroemung;
        ParameterBestaetigt = false;
        env.dialogs().clear();
        TParameterDlg dlg(mainWindow());
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        processEvents();
        dlg.Edit1->setValue(f.z0);
        dlg.Edit2->setText(QString::fromLatin1(f.zanem));
        dlg.RGSteuerparameter->SetItemIndex(f.modell);
        dlg.RGiStart->SetItemIndex(f.start);
        dlg.OKButton->click();
        processEvents();
        EXPECT_EQ(ParameterBestaetigt, f.angenommen);
        if (f.angenommen) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join(u'\n').toStdString();
            EXPECT_EQ(AktuelleParameter.z0ein, f.z0);
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(AktuelleParameter, DefaultStroemung);  // nothing stored
        ASSERT_EQ(env.dialogs().messages().size(), 1);
        const QString meldung = env.dialogs().messages().first();
        EXPECT_TRUE(meldung.contains(QStringLiteral("Rauhigkeitslänge")) &&
                    meldung.contains(QStringLiteral("Anemometerhöhe")))
            << meldung.toStdString();
        EXPECT_EQ(env.dialogs().calls().last().type, MsgType::Error);
        EXPECT_EQ(QApplication::focusWidget(), dlg.Edit2);
        dlg.AbbruchButton->click();
    }
    AktuelleParameter = DefaultStroemung;
}

TEST_F(ParameterDialogTest, DoubleClickPicksAPrefix) {
    TParameterDlg dlg(mainWindow());
    env.writeFile("AUS/wind90.zwu", "x");
    env.dialogs().choose(env.path("AUS/wind90.zwu"));
    dlg.WaehlePrefix(dlg.Edit9);
    EXPECT_EQ(dlg.Edit9->text(), QStringLiteral("wind90"));
    const auto& call = env.dialogs().calls().last();
    EXPECT_EQ(call.request.filterIndex, 3);
    EXPECT_EQ(call.request.fileName, QStringLiteral("*.zwu"));
    EXPECT_EQ(call.request.initialDir, env.prgDir() + QStringLiteral("/AUS"));

    // A name with umlauts is taken; one that Latin-1 cannot hold is refused
    // and the edit keeps its prefix.
    env.writeFile("EIN/Straße.inp", "x");
    env.writeFile("AUS/čas.zwu", "x");
    env.dialogs().choose(env.path("EIN/Straße.inp"));
    dlg.WaehlePrefix(dlg.Edit6);
    EXPECT_EQ(dlg.Edit6->text(), QStringLiteral("Straße"));
    env.dialogs().clear();
    env.dialogs().choose(env.path("AUS/čas.zwu"));
    dlg.WaehlePrefix(dlg.Edit9);
    EXPECT_EQ(dlg.Edit9->text(), QStringLiteral("wind90"));
    EXPECT_EQ(env.dialogs().messages(), QStringList{QStringLiteral("Dateipräfix mit Zeichen außerhalb von Latin-1 unzulässig !")});
}

TEST_F(ParameterDialogTest, ParameterFileCommands) {
    // Save commands are disabled until the dialog was confirmed.
    EXPECT_FALSE(action("&Parameter", "&Speichern")->isEnabled());
    whenModal([](QWidget* w) { qobject_cast<TParameterDlg*>(w)->OKButton->click(); });
    ASSERT_TRUE(trigger("&Parameter", "&Bearbeiten ..."));
    mainWindow()->UpdateMenuItems();
    ASSERT_TRUE(action("&Parameter", "&Speichern")->isEnabled());

    // "&Speichern" without a name runs "Speichern &unter"; No to the
    // extension question keeps the name as typed.
    env.dialogs().choose(env.path("EIN/lauf"));
    env.dialogs().answer(No);
    ASSERT_TRUE(trigger("&Parameter", "&Speichern"));
    const auto& calls = env.dialogs().calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].text, QStringLiteral("Parameterdatei speichern unter"));
    EXPECT_EQ(calls[0].request.filterIndex, 2);
    EXPECT_EQ(calls[0].request.fileName, QStringLiteral("*.ini"));
    EXPECT_EQ(calls[0].request.initialDir, env.prgDir() + QStringLiteral("/EIN"));
    EXPECT_EQ(calls[1].text, env.path("EIN/lauf") + QStringLiteral(" hat nicht die Dateierweiterung *.INI! Ändern?"));
    EXPECT_EQ(calls[1].type, MsgType::Warning);
    EXPECT_TRUE(env.exists("EIN/lauf"));
    EXPECT_EQ(ParameterDateiName, env.path("EIN/lauf"));

    // Yes changes the extension; "&Speichern" then writes without asking.
    env.dialogs().clear();
    env.dialogs().choose(env.path("EIN/lauf2.txt"));
    env.dialogs().answer(Yes);
    ASSERT_TRUE(trigger("&Parameter", "Speichern &unter"));
    EXPECT_EQ(ParameterDateiName, env.path("EIN/lauf2.INI"));
    AktuelleParameter.isteps = 77;
    env.dialogs().clear();
    ASSERT_TRUE(trigger("&Parameter", "&Speichern"));
    EXPECT_TRUE(env.dialogs().calls().isEmpty());
    TSteuerParameter back;
    LeseSteuerparameterdatei(env.path("EIN/lauf2.INI"), back);
    EXPECT_EQ(back.isteps, 77);

    // "&Öffnen ..." then Cancel in the dialog keeps the file's values and name.
    AktuelleParameter.isteps = 5;
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Ini-Datei: ") + ParameterDateiName);
        qobject_cast<TParameterDlg*>(w)->AbbruchButton->click();
    });
    env.dialogs().choose(env.path("EIN/lauf2.INI"));
    ASSERT_TRUE(trigger("&Parameter", "&Öffnen ..."));
    EXPECT_EQ(AktuelleParameter.isteps, 77);
    EXPECT_EQ(ParameterDateiName, env.path("EIN/lauf2.INI"));
    EXPECT_EQ(env.dialogs().calls().last().text, QStringLiteral("Parameterdatei öffen"));
}

// "&Öffnen ..." with a parameter file the reader refuses: its message in an
// error box, no dialog, and the parameters and the file name "&Speichern"
// writes to stay as they were. A valid file still reads as before.
TEST_F(ParameterDialogTest, OpenRefusesUnreadableNumbersAndEarlyEnds) {
    AktuelleParameter = DefaultStroemung;
    AktuelleParameter.uv0 = 7.5L;
    AktuelleParameter.AusgabePrefix = QStringLiteral("vorher");
    const TSteuerParameter vorher = AktuelleParameter;
    ParameterDateiName = env.path("EIN/vorher.ini");
    // A parameter dialog that opens is counted and closed, so that a fault
    // cannot hang the test.
    int geoeffnet = 0;
    QTimer waechter;
    QObject::connect(&waechter, &QTimer::timeout, [&geoeffnet] {
        if (auto* dlg = qobject_cast<TParameterDlg*>(QApplication::activeModalWidget())) {
            ++geoeffnet;
            dlg->reject();
        }
    });
    waechter.start(10);
    const QString file = env.path("EIN/kap.ini");
    for (const test::RefusedParameterFile& c : test::RefusedParameterFiles()) {
        SCOPED_TRACE(c.what);
        env.writeFile(file, c.bytes);
        env.dialogs().clear();
        env.dialogs().choose(file);
        ASSERT_TRUE(trigger("&Parameter", "&Öffnen ..."));
        ASSERT_EQ(env.dialogs().calls().size(), 2);
        EXPECT_EQ(env.dialogs().calls()[1].type, MsgType::Error);
        EXPECT_EQ(env.dialogs().calls()[1].text.toStdString(), c.message(ToPath(file)));
        EXPECT_EQ(AktuelleParameter, vorher);
        EXPECT_EQ(ParameterDateiName, env.path("EIN/vorher.ini"));
    }
    waechter.stop();
    EXPECT_EQ(geoeffnet, 0);

    // The dialog shows the values it had.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TParameterDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ini-Datei: ") + ParameterDateiName);
        EXPECT_EQ(dlg->Edit3->text(), QStringLiteral("7.50"));
        EXPECT_EQ(dlg->Edit7->text(), QStringLiteral("vorher"));
        dlg->AbbruchButton->click();
    });
    ASSERT_TRUE(trigger("&Parameter", "&Bearbeiten ..."));

    // The delivered file under another output prefix reads as before.
    const std::string stroem = env.readFile(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/stroem.ini"));
    env.writeFile(file, test::WithValue(stroem, "Ausgabedateien", "kap"));
    env.dialogs().clear();
    env.dialogs().choose(file);
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TParameterDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Edit1->value(), 10);
        EXPECT_EQ(dlg->Edit2->text(), QStringLiteral("10.0"));
        EXPECT_EQ(dlg->Edit3->text(), QStringLiteral("3.00"));
        EXPECT_EQ(dlg->Edit4->text(), QStringLiteral("270.00"));
        EXPECT_EQ(dlg->Edit7->text(), QStringLiteral("kap"));
        dlg->AbbruchButton->click();
    });
    ASSERT_TRUE(trigger("&Parameter", "&Öffnen ..."));
    EXPECT_EQ(env.dialogs().messages(), QStringList());
    EXPECT_EQ(ParameterDateiName, file);
    EXPECT_EQ(AktuelleParameter.uv0, 3);
}

TEST_F(ParameterDialogTest, PrinterSetupAndExitCommands) {
    ASSERT_TRUE(trigger("&Konfiguration", "Druckereinstellung ..."));
    ASSERT_EQ(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].kind, ScriptedDialogs::Kind::PrinterSetup);
    ASSERT_TRUE(trigger("&Konfiguration", "&Beenden"));
    EXPECT_FALSE(mainWindow()->isVisible());
}

}  // namespace
}  // namespace zephlo
