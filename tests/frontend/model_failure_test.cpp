// A model run that blows up, started from the main window with the real
// zephlo32 on the example data: the session log reports it as failed, not as
// finished, and no result is written.
#include "harness/gui_harness.h"
#include "shell/steuerparameter.h"

#include <string>

namespace zephlo {
namespace {

class ModelFailureTest : public test::GuiTest {
protected:
    void SetUp() override {
        env.installModel();
        startMainWindow();
        env.dialogs().clear();  // messages of the start
    }

    void setParameters(bool flow, const char* konf, const char* aus, const char* wind, int steps) {
        AktuelleParameter = flow ? DefaultStroemung : DefaultAusbreitung;
        AktuelleParameter.KonfigurationsPrefix = QString::fromLatin1(konf);
        AktuelleParameter.AusgabePrefix = QString::fromLatin1(aus);
        AktuelleParameter.WindfeldPrefix = QString::fromLatin1(wind);
        AktuelleParameter.isteps = steps;
        AktuelleParameter.zanem = 10;
        AktuelleParameter.uv0 = 3;
    }
};

TEST_F(ModelFailureTest, BlownUpDispersionRunIsLoggedAsFailed) {
    setParameters(true, "quellen", "quellen", "quellen", 3);
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    ASSERT_TRUE(sessionLog().last().startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: ")));
    ASSERT_TRUE(env.exists("AUS/quellen.zwu"));

    // A deposition velocity of 10 m/s takes the lowest air cells below zero
    // ((1 - vd dt / dz) = -1.7 with dt 0.27 s and dz 1 m): the field explodes
    // within a few steps.
    std::string inp = env.readFile(QStringLiteral("EIN/quellen.inp"));
    const std::string substance = "NOx    1.00    0.00    0.00";
    const size_t at = inp.find(substance);
    ASSERT_NE(at, std::string::npos);
    inp.replace(at, substance.size(), "NOx    1.00    0.00   10.00");
    env.writeFile(QStringLiteral("EIN/steil.inp"), inp);
    setParameters(false, "steil", "steil", "quellen", 50);
    env.dialogs().clear();
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Einzelsituation")));
    EXPECT_TRUE(sessionLog().last().startsWith(QStringLiteral("FEHLER: ZEPHLO-Lauf mit Fehler beendet am: ")))
        << sessionLog().last().toStdString();
    int finished = 0;  // only the flow run
    for (const QString& line : sessionLog()) finished += line.startsWith(QStringLiteral("ZEPHLO-Lauf beendet am: "));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(env.exists("AUS/steil.zwk"));
    EXPECT_FALSE(env.exists("AUS/steil.kon"));
    EXPECT_NE(env.readFile(QStringLiteral("AUS/steil.pra")).find(" zephlo32: Fehler: step 5, cell ("), std::string::npos);
}

}  // namespace
}  // namespace zephlo
