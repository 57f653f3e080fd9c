// The whole chain in a program folder whose path holds a blank, a comma and
// an umlaut, with names as German users type them: a configuration saved by
// the editor as "Straße.inp", flow and dispersion runs with the result prefix
// "düs" started by the run commands, both results in the graphics window, and
// the statistics over a series of directions. Every name on disk is UTF-8;
// the control files carry the names as Latin-1 text.
#include "common/paths.h"
#include "common/text.h"
#include "editor/konf_commands.h"
#include "editor/konfdlg.h"
#include "graphics/graphun.h"
#include "harness/gui_harness.h"
#include "shell/platform.h"
#include "shell/stapeldlg.h"
#include "shell/steuerparameter.h"
#include "statistics/stat_dateien.h"
#include "statistics/statkenn_dlg.h"

#include <QFile>
#include <QMdiSubWindow>

#include <filesystem>

namespace zephlo {
namespace {

// Twelve sectors of 30 degrees, every class used.
std::string Windstatistik12() {
    std::string t = "Beispiel 10.0 m\n";
    for (int O = 1; O <= 6; ++O)
        for (int P = 1; P <= 9; ++P) {
            for (int k = 1; k <= 12; ++k) t += " " + std::to_string(1 + k + 3 * O + P);
            t += "\n";
        }
    return t + "1.0\n";
}

bool enthaelt(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

class NamesChainTest : public test::GuiTest {
protected:
    NamesChainTest() : GuiTest(QStringLiteral("Prüf, ordner")) {}

    void SetUp() override {
        env.installModel();
        for (const char* tool : {"cslice32", "wslice32", "vprof32"})
            ASSERT_TRUE(QFile::link(QStringLiteral(ZEPHLO_BINARY_DIR "/tools/") + QLatin1String(tool),
                                    env.path(QLatin1String(tool))))
                << tool;
        startMainWindow();
        env.dialogs().clear();
    }

    void parameters(const TSteuerParameter& basis, const QString& aus, const QString& wind) {
        AktuelleParameter = basis;
        AktuelleParameter.KonfigurationsPrefix = QStringLiteral("Straße");
        AktuelleParameter.AusgabePrefix = aus;
        AktuelleParameter.WindfeldPrefix = wind;
        AktuelleParameter.isteps = 3;
        AktuelleParameter.zanem = 10;
        AktuelleParameter.uv0 = 3;
        AktuelleParameter.eeps = QStringLiteral("k");
    }

    void einzeln() {
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
        EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: ")))
            << sessionLog().last().toStdString();
    }

    void serie() {
        whenModal([](QWidget* w) {
            auto* dlg = qobject_cast<TStapelDLG*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->Auswahl->Winkelinkrement->SetItemIndex(2);
            dlg->Auswahl->ErsterWinkelEdit->setValue(0);
            dlg->Auswahl->LetzterWinkelEdit->setValue(330);
            dlg->Ueberschreiben->setChecked(true);
            dlg->Starten->click();
        });
        ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Mehrere Anströmwinkel ...")));
        EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Stapelbetrieb beendet am: ")))
            << sessionLog().last().toStdString();
    }

    // Opens a result in a graphics window; the window, or null.
    TGraphDLG* grafik(const QString& relative) {
        env.dialogs().choose(env.path(relative));
        EXPECT_TRUE(trigger(QStringLiteral("&Grafik"), QStringLiteral("&Ergebnisdatei öffnen ...")));
        processEvents();
        return mainWindow()->ActiveChildAs<TGraphDLG>();
    }
};

TEST_F(NamesChainTest, UmlautsBlanksAndCommasFromEditorToStatistics) {
    const std::string ordner = ToPath(env.prgDir());
    const std::string ordnerL1 = utf8_to_latin1(ordner);
    ASSERT_TRUE(enthaelt(ordner, "Pr\xc3\xbc" "f, ordner"));
    // A file named like the part of the folder's path before the blank.
    const std::string fremd = ordner.substr(0, ordner.find(' '));
    write_file_atomic(fremd, "fremd\n");

    // The editor saves the delivered configuration as "Straße.inp".
    env.dialogs().choose(env.path(QStringLiteral("EIN/quellen.inp")));
    ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("&Öffnen ...")));
    TKonfDLG* konf = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(konf, nullptr);
    env.dialogs().choose(env.path(QStringLiteral("EIN/Straße.inp")));
    ASSERT_TRUE(KonfigurationSpeichernUnter(konf));
    ASSERT_TRUE(trigger(QStringLiteral("&Konfiguration"), QStringLiteral("S&chließen")));
    processEvents();
    // Same configuration; the editor writes the substance values in the
    // exponent form.
    std::string erwartet = env.readFile(QStringLiteral("EIN/quellen.inp"));
    const std::string stoff = "NOx    1.00    0.00    0.00";
    ASSERT_NE(erwartet.find(stoff), std::string::npos);
    erwartet.replace(erwartet.find(stoff), stoff.size(),
                     "NOx 1.00000000000000E+0000 0.00000000000000E+0000 0.00000000000000E+0000");
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/Straße.inp")), erwartet);
    EXPECT_TRUE(env.exists(QStringLiteral("EIN/Straße.REF")));

    // A flow run and a dispersion run with the result prefix "düs".
    parameters(DefaultStroemung, QStringLiteral("düs"), QStringLiteral("düs"));
    einzeln();
    EXPECT_TRUE(env.exists(QStringLiteral("AUS/düs.zwu")));
    EXPECT_TRUE(enthaelt(env.readFile(QStringLiteral("zephlo.ini")), std::string(41, ' ') + "Stra\xdf" "e\n"));
    parameters(DefaultAusbreitung, QStringLiteral("düs"), QStringLiteral("düs"));
    einzeln();
    EXPECT_TRUE(env.exists(QStringLiteral("AUS/düs.zwk")));
    const std::string steuerung = env.readFile(QStringLiteral("zephlo.ini"));
    EXPECT_TRUE(enthaelt(steuerung, "d\xfcs\n"));
    EXPECT_FALSE(enthaelt(steuerung, "\xc3"));

    // Both results in the graphics window, their levels read.
    TGraphDLG* wind = grafik(QStringLiteral("AUS/düs.zwu"));
    ASSERT_NE(wind, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(wind->Daten.WindZellen.empty());
    TGraphDLG* konz = grafik(QStringLiteral("AUS/düs.zwk"));
    ASSERT_NE(konz, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(konz, wind);
    EXPECT_FALSE(konz->Daten.WindZellen.empty());  // the wind of the same run beside it
    for (const auto& [steuer, erste] : {std::pair{"~CSLICEO.~IN", "/AUS/d\xfcs.zwk\n"}, {"~WSLICEV.~IN", "/AUS/d\xfcs.zwu\n"}}) {
        const std::string zeile = ordnerL1 + erste;
        EXPECT_EQ(env.readFile(QLatin1String(steuer)).substr(0, zeile.size()), zeile) << steuer;
    }
    for (TGraphDLG* w : {konz, wind}) qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    processEvents();

    // A flow series "strö" and a dispersion series "düs" on it, then the
    // statistics of the series.
    parameters(DefaultStroemung, QStringLiteral("strö"), QStringLiteral("strö"));
    serie();
    parameters(DefaultAusbreitung, QStringLiteral("düs"), QStringLiteral("strö"));
    serie();
    for (int d = 0; d < 360; d += 30) EXPECT_TRUE(env.exists(QStringLiteral("AUS/düs__%1.zwk").arg(d))) << d;
    EXPECT_TRUE(enthaelt(env.readFile(QStringLiteral("düs.LOG")), "Winkel330=d\xfcs__330"));
    env.writeFile(QStringLiteral("EIN/Wind, ö.wnd"), Windstatistik12());
    whenModal([this](QWidget* w) {
        ASSERT_EQ(w, StatKennDLG);
        StatKennDLG->LOGEdit->setText(env.path(QStringLiteral("düs.LOG")));
        StatKennDLG->WndEdit->setText(env.path(QStringLiteral("EIN/Wind, ö.wnd")));
        StatKennDLG->OutEdit->setText(env.path(QStringLiteral("AUS/Statistik, düs.skw")));
        StatKennDLG->DirEdit->setText(env.path(QStringLiteral("AUS")));
        env.dialogs().answer(Yes);  // overwrite, when asked
        StatKennDLG->BitBtn1Click();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Statistische Kennwerte berechnen ...")));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("Berechnung statistischer Kenngrößen beendet am: ")))
        << sessionLog().join(QLatin1Char('\n')).toStdString();
    const std::vector<std::string> skw = statistik::LiesZeilen(ToPath(env.path(QStringLiteral("AUS/Statistik, düs.skw"))));
    ASSERT_GT(skw.size(), 30u);
    EXPECT_EQ(skw[0].substr(0, 12), "  27  22  16");
    EXPECT_TRUE(env.exists(QStringLiteral("AUS/Statistik, düs.PKT")));
    EXPECT_TRUE(enthaelt(env.readFile(QStringLiteral("~CSLICEO.~IN")), ordnerL1 + "/AUS/d\xfcs__"));
    EXPECT_EQ(read_file(fremd), "fremd\n");

    // The statistics file in the graphics window.
    TGraphDLG* stat = grafik(QStringLiteral("AUS/Statistik, düs.skw"));
    ASSERT_NE(stat, nullptr) << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(stat->Daten.WertZellen.empty());

    // Every name on disk is UTF-8, and nothing escaped the program folder.
    int dateien = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(ordner).parent_path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(is_valid_utf8(name)) << e.path().string();
        ++dateien;
    }
    EXPECT_GT(dateien, 60);
    EXPECT_TRUE(env.dialogs().messages().filter(QStringLiteral("Fehler")).isEmpty())
        << env.dialogs().messages().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zephlo
