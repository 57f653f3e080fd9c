// The configuration window driven as a user drives it (menu commands, the
// grid-parameter dialog and its buttons, mouse drags), for edits that once
// were lost or written so that the file could not be read back: each ends
// with the work kept or a message, and every file written reads back alike in
// the editor and in the model.
#include <algorithm>

#include "common/paths.h"
#include "common/text.h"
#include "editor/konf_commands.h"
#include "editor/konf_dialogs.h"
#include "editor/konf_file.h"
#include "editor/konf_geo_dialogs.h"
#include "editor/konfdlg.h"
#include "harness/gui_harness.h"
#define ZEPHLO_EDITOR_WINDOW_TESTS
#include "editor_fixtures.h"
#include "model/routines.h"
#include "model/state.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace zephlo::test {
namespace {

class EditorUser : public EditorWindowTest {
protected:
    TKonfDLG* open(const QString& relative) {
        env.dialogs().choose(env.path(relative));
        EXPECT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
        return mainWindow()->ActiveChildAs<TKonfDLG>();
    }

    // The grid-parameter dialog of the popup menu, answered by script.
    void gridParams(TKonfDLG* w, std::function<void(TWinkDLG*)> answer) {
        whenModal([answer](QWidget* d) {
            auto* g = qobject_cast<TWinkDLG*>(d);
            ASSERT_NE(g, nullptr);
            answer(g);
        });
        w->Winkel1->trigger();
        processEvents();
    }

    // The saved file: opened again in the editor and saved once more it stays
    // byte for byte, and the model reads the editor's values.
    void readsBackAlike(const QString& relative) {
        const std::string text = env.readFile(relative);
        env.dialogs().clear();
        TKonfDLG* r = open(relative);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->K.GitterVorhanden) << env.dialogs().messages().join('|').toStdString();
        ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
        EXPECT_EQ(env.readFile(relative), text);
        ModelState m;
        m.run.flow = false;
        m.run.files.configuration = ToPath(env.path(relative));
        ASSERT_NO_THROW(read_configuration(m)) << text;
        KonfDaten k;  // the editor's reading of the file
        ReadKonfText("k", text, k);
        EXPECT_EQ(m.rotation, static_cast<float>(k.Drehung));
        for (int i = 0; i <= k.nx; ++i) EXPECT_EQ(m.x(i + 2), static_cast<float>(k.XLinien[i].Modell)) << i;
        for (int j = 0; j <= k.ny; ++j) EXPECT_EQ(m.y(j + 2), static_cast<float>(k.YLinien[j].Modell)) << j;
        for (int l = 0; l <= k.nz; ++l) EXPECT_EQ(m.z(l + 2), static_cast<float>(k.ZLinien[l].Modell)) << l;
        if (k.Stoff != "ENDE") {
            EXPECT_EQ(m.substance, k.Stoff);
            EXPECT_EQ(m.substance_value, static_cast<float>(k.StoffWerte[0]));
            EXPECT_EQ(m.settling, static_cast<float>(k.StoffWerte[1]));
            EXPECT_EQ(m.deposition, static_cast<float>(k.StoffWerte[2]));
        }
        r->Geaendert = false;
        trigger("&Konfiguration", "S&chließen");
        processEvents();
    }
};

// Grid height and equidistant lines through the grid-parameter dialog, both
// followed by Cancel: closing asks, Yes saves what the view shows.
TEST_F(EditorUser, DialogEditsFollowedByCancelAreAskedAboutOnClose) {
    env.writeFile(QStringLiteral("EIN/strasse.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp"));
    startMainWindow();
    TKonfDLG* w = open(QStringLiteral("EIN/strasse.inp"));
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Geaendert);
    // Equidistant lines (levels too, 58 m / 16), then the height of level 2.
    const Real z2 = 6;
    gridParams(w, [this](TWinkDLG* g) {
        whenModal([](QWidget* h) {
            auto* z = qobject_cast<TZChaDLG*>(h);
            ASSERT_NE(z, nullptr);
            z->SEk->setValue(2);
            z->Edit1->setText(QStringLiteral("6.0"));
            z->accept();
        });
        g->Button2->click();
        g->Button1->click();
        g->reject();
    });
    EXPECT_TRUE(w->Geaendert);
    const Real width = w->K.XLinien[w->K.nx].Modell / w->K.nx;
    for (int i = 0; i <= w->K.nx; ++i) EXPECT_NEAR(w->K.XLinien[i].Modell, i * width, 1e-9) << i;

    env.dialogs().clear();
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    EXPECT_EQ(env.dialogs().messages().value(0), QStringLiteral("Möchten Sie die Änderungen in strasse.inp speichern?"));
    EXPECT_EQ(env.dialogs().messages().size(), 1) << env.dialogs().messages().join('|').toStdString();
    KonfDaten saved;
    ReadKonfText("s", env.readFile(QStringLiteral("EIN/strasse.inp")), saved);
    EXPECT_NEAR(saved.ZLinien[2].Modell, z2, 0.051);
    for (int i = 0; i <= saved.nx; ++i) EXPECT_NEAR(saved.XLinien[i].Modell, i * width, 0.051) << i;
    readsBackAlike(QStringLiteral("EIN/strasse.inp"));
}

// Values that fill their field: the angle of the dialog, a substance value
// of 10000 or more and an east edge dragged beyond 10000 m; small substance
// values and a roughness of 2.5 cm survive the dialog's OK and a save.
// "Neu ..." of the grid-parameter dialog with the domain dialog cancelled
// closes the window, but only once the grid-parameter dialog and the popup
// menu that opened it are done: deleted while their event loop still runs,
// the window took the menu with it and the program crashed on the next event.
TEST_F(EditorUser, CancelledNewDomainClosesTheWindowAfterTheGridDialog) {
    env.writeFile(QStringLiteral("EIN/strasse.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp"));
    startMainWindow();
    QPointer<TKonfDLG> w = open(QStringLiteral("EIN/strasse.inp"));
    ASSERT_FALSE(w.isNull());
    bool keptDuringDialog = false;
    gridParams(w, [this, &w, &keptDuringDialog](TWinkDLG* g) {
        whenModal([](QWidget* d) {
            auto* grenz = qobject_cast<TGrenzDLG*>(d);
            ASSERT_NE(grenz, nullptr);
            grenz->reject();
        });
        g->Button3->click();
        // What the dialog's event loop does next: deletions asked for in it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptDuringDialog = !w.isNull();
        if (g->isVisible()) g->reject();
    });
    EXPECT_TRUE(keptDuringDialog);
    processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mainWindow()->ActiveChildAs<TKonfDLG>(), nullptr);
}

TEST_F(EditorUser, ValuesThatFillTheirFieldAndSmallValuesReadBack) {
    KonfDaten k = Domain(5, 5, 3, 50, 50, 30);
    k.Zelle(3, 3).Level = 2;
    k.z0Boden = 2.5L;
    k.z0Wand = 1;
    k.Stoff = "NOx";
    k.StoffWerte = {12345.6L, 0.005L, 0.0015L};
    k.Quellen = {{"pq", 2, 2, 1, 150, "Punktquelle. Einheit: [mg/s]"}};
    env.writeFile(QStringLiteral("EIN/voll.inp"), KonfText(k));
    startMainWindow();
    // Angles and reference coordinates at the ends of the dialog's ranges;
    // the angle field holds the rotation within the model's two turns.
    const struct {
        int angle;
        const char *x0, *y0;
    } cases[] = {{-100, "0", "0"},
                 {720, "-999999999.9", "1000000000"},
                 {1000000, "3456780.25", "5432100"},
                 {-720, "0", "-1000000000"},
                 {-721, "0", "0"},
                 {270, "1", "2"}};
    for (const auto& c : cases) {
        const int angle = std::clamp(c.angle, -720, 720);
        TKonfDLG* w = open(QStringLiteral("EIN/voll.inp"));
        ASSERT_NE(w, nullptr);
        gridParams(w, [&c](TWinkDLG* g) {
            g->Winkel->setValue(c.angle);
            g->Edit1->setText(QString::fromLatin1(c.x0));
            g->Edit2->setText(QString::fromLatin1(c.y0));
            g->accept();
        });
        w->grab();
        EXPECT_EQ(w->K.z0Boden, 2.5L);
        env.dialogs().clear();
        ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
        trigger("&Konfiguration", "S&chließen");
        processEvents();
        KonfDaten e;
        ReadKonfText("v", env.readFile(QStringLiteral("EIN/voll.inp")), e);
        EXPECT_NEAR(e.Drehung, angle, 1e-9) << angle;
        long double x0 = 0, y0 = 0;
        ASSERT_TRUE(TextToReal(std::string(c.x0), x0) && TextToReal(std::string(c.y0), y0));
        EXPECT_NEAR(e.RefX, x0, 0.051) << angle;
        EXPECT_NEAR(e.RefY, y0, 0.051) << angle;
        EXPECT_EQ(e.z0Boden, 2.5L);
        EXPECT_EQ(e.StoffWerte[0], 12345.6L);
        EXPECT_EQ(e.StoffWerte[1], 0.005L);
        EXPECT_EQ(e.StoffWerte[2], 0.0015L);
        readsBackAlike(QStringLiteral("EIN/voll.inp"));
    }

    // The east edge of a 9999 m domain Shift-dragged east beyond 10000 m.
    TKonfDLG* w = neu(29, 5, 3, 9999, 500, 30);
    ASSERT_NE(w, nullptr);
    const KonfDaten& g = w->K;
    const QPoint on = w->Screen(g.GridView(g.XLinien[29].Anzeige, (g.YLinien[2].Anzeige + g.YLinien[3].Anzeige) / 2));
    QTest::mousePress(w->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, on);
    for (int dx : {2, 4}) {
        QMouseEvent e(QEvent::MouseMove, QPointF(on + QPoint(dx, 0)), QPointF(w->PaintBox1->mapToGlobal(on + QPoint(dx, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(w->PaintBox1, &e);
    }
    QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, on + QPoint(4, 0));
    ASSERT_GT(w->K.XLinien[29].Modell, 10000);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/breit.inp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    KonfDaten b;
    ReadKonfText("b", env.readFile(QStringLiteral("EIN/breit.inp")), b);
    EXPECT_NEAR(b.XLinien[29].Modell, w->K.XLinien[29].Modell, 0.051);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    readsBackAlike(QStringLiteral("EIN/breit.inp"));
}

// A substance name is one word and not "ENDE", a strength one the model can
// read: others are refused with a message in the source dialog.
TEST_F(EditorUser, SourceDialogRefusesWhatTheFileCannotCarry) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    const struct {
        const char* name;
        const char* strength;
        const char* message;  // empty: accepted
    } cases[] = {
        {"NO 2", "1", "Stoffname mit Leerzeichen unzulässig !"},
        {" ENDE", "1", "Stoffname ENDE unzulässig !"},
        {"ende", "1", "Stoffname ENDE unzulässig !"},
        {"NO\t2", "1", "Stoffname mit Leerzeichen unzulässig !"},
        {"NO\x01" "2", "1", "Stoffname mit Steuerzeichen unzulässig !"},
        {"NO2\x7f", "1", "Stoffname mit Steuerzeichen unzulässig !"},
        {"   ", "1", "Leere Eingabe für Stoffname unzulässig !"},
        // Strengths the model could not read back.
        {"NO2", "1e400", "Unzulässiger Wert für Quellstärke !"},
        {"NO2", "-1e39", "Unzulässiger Wert für Quellstärke !"},
        {"NO2", "1.1e12", "Unzulässiger Wert für Quellstärke !"},
        {" NO2 ", "1e12", ""},
        // A strength of 0 or less is taken: it deletes the source.
        {"NO2", "-150", ""},
        {"NO2", "0", ""},
    };
    for (const auto& c : cases) {
        TQSelDLG* q = QSelDLG();
        q->Activate(w);
        q->EditStoffname->setText(QString::fromUtf8(c.name));
        q->Edit1->setText(QString::fromLatin1(c.strength));
        env.dialogs().clear();
        q->accept();
        if (*c.message) {
            EXPECT_EQ(env.dialogs().messages(), QStringList(QString::fromUtf8(c.message))) << c.name;
            EXPECT_EQ(q->result(), QDialog::Rejected) << c.name;
        } else {
            EXPECT_TRUE(env.dialogs().messages().isEmpty()) << c.name;
            EXPECT_EQ(q->EditStoffname->text(), QStringLiteral("NO2"));
        }
        q->setResult(QDialog::Rejected);
    }
    w->Geaendert = false;
}

// Files with values no real domain has are refused on opening with a
// message naming the file: no hang at the first paint, nothing replaced.
TEST_F(EditorUser, ImpossibleValuesAreRefusedOnOpening) {
    const std::string cells = "  0  0\n  0  0\nj\n 10 1\n";
    const struct {
        const char* file;
        std::string text;
        const char* message;
    } cases[] = {
        {"ref.inp", "   2   2   1  90.0 1e22 0.0\n 0 10 20\n 0 10 20\n 0 10\n" + cells, "Referenzkoordinate"},
        {"linie.inp", "   2   2   1  90.0 0.0 0.0\n 0 10 1e300\n 0 10 20\n 0 10\n" + cells, "x-Gitterlinie"},
        {"eng.inp", "   2   2   1  90.0 0.0 0.0\n 0 10 10.05\n 0 10 20\n 0 10\n" + cells, "mindestens 0.1 m"},
        {"winkel.inp", "   2   2   1 1e300 0.0 0.0\n 0 10 20\n 0 10 20\n 0 10\n" + cells, "Drehung"},
        {"stoff.inp", "   2   2   1  90.0 0.0 0.0\n 0 10 20\n 0 10 20\n 0 10\n" + cells + "NOx 1e400 0 0\n",
         "Zeile 9: endlicher Stoffwert"},
    };
    startMainWindow();
    for (const auto& c : cases) {
        const QString name = QStringLiteral("EIN/") + QString::fromLatin1(c.file);
        env.writeFile(name, c.text);
        env.dialogs().clear();
        TKonfDLG* w = open(name);
        processEvents();
        ASSERT_EQ(env.dialogs().messages().size(), 1) << c.file;
        EXPECT_TRUE(env.dialogs().messages()[0].contains(QString::fromUtf8(c.message)))
            << c.file << ": " << env.dialogs().messages()[0].toStdString();
        EXPECT_TRUE(env.dialogs().messages()[0].contains(QString::fromLatin1(c.file))) << c.file;
        if (w) {
            EXPECT_FALSE(w->K.GitterVorhanden) << c.file;
            w->grab();  // paints without hanging
        }
        EXPECT_EQ(env.readFile(name), c.text);
    }
}

// Cadastre files with impossible values: refused with the error code and
// the reason, the window's grid and buildings stay.
TEST_F(EditorUser, ImpossibleCadastresAreRefused) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    w->Geaendert = false;
    const std::string head = "kopf\n5 5 3\n5 10.0\n99 999.\n5 10.0\n99 999.\n3 10.0\n99 999.\n";
    const std::string tail = "0\n0.,5.\n.true.\n3 3\n";
    const struct {
        const char* file;
        int mode;
        std::string text;
        const char* reason;
    } cases[] = {
        {"ursprung.cux", 2, head + "1e22 0.0 0.0 0.0\n" + tail, "Referenzkoordinaten"},
        {"breite.cux", 2, "kopf\n5 5 3\n5 1e-300\n99 999.\n5 10.0\n99 999.\n3 10.0\n99 999.\n0 0 0 0\n" + tail,
         "Zellweite"},
        {"ecken.cux", 2, head + "0.0 0.0 0.0 0.0\n" + tail + "-2147483648 1 10 a\n0 0\n", "Eckpunkte"},
        {"ecken.bln", 1, "-2147483648 1 10 a\n0 0\n", "Eckpunkte"},
        {"fern.bln", 1, "4 1 10 a\n0 0\n1e22 0\n1 1\n0 0\n", "Koordinaten"},
    };
    const KonfDaten before = w->K;
    for (const auto& c : cases) {
        const QString name = env.path(QString::fromLatin1(c.file));
        env.writeFile(name, c.text);
        env.dialogs().clear();
        if (c.mode == 2) env.dialogs().answer(Yes);  // take the grid of the file
        w->LoadKataster(c.mode, name);
        const QStringList shown = env.dialogs().messages();
        ASSERT_FALSE(shown.isEmpty()) << c.file;
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Fehler beim Laden der Gebäudekatasterdatei ! (RC=-9)")))
            << c.file << ": " << shown.last().toStdString();
        EXPECT_TRUE(shown.last().contains(QString::fromUtf8(c.reason))) << c.file << ": " << shown.last().toStdString();
        EXPECT_EQ(KonfText(w->K), KonfText(before)) << c.file;
        EXPECT_EQ(w->K.RefX, before.RefX);
        EXPECT_TRUE(w->K.Gebaeude.empty()) << c.file;
        EXPECT_FALSE(w->Geaendert) << c.file;
        w->grab();
    }
}

}  // namespace
}  // namespace zephlo::test

namespace zephlo::test {
namespace {

// The georeference dialog shows map coordinates of the size the delivered
// examples have (seven digits and decimals) in full, not scrolled.
TEST_F(EditorUser, GeoreferenceDialogShowsWholeCoordinates) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    w->StartGeoref();
    TPassDLG* d = PassDLG();
    ASSERT_NE(d, nullptr);
    d->ShowPosition({-12345.6789L, 23456.789L}, {-3456780.125L, 5432100.5L}, false, false);
    processEvents();
    for (QLineEdit* e : {d->Edit1, d->Edit2}) {
        const int text = e->fontMetrics().horizontalAdvance(e->text());
        EXPECT_GT(e->width(), text + 8) << e->text().toStdString() << ": " << e->width() << " for " << text;
    }
    d->reject();
    processEvents();
    w->Geaendert = false;
}

// "Neu ..." with fewer layers: the one source above the new top is dropped
// only after the user agreed; declined, the window stays as it was.
TEST_F(EditorUser, NewDomainAsksBeforeSourcesOutsideTheGridAreDropped) {
    env.writeFile(QStringLiteral("EIN/quellen.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/quellen.inp"));
    startMainWindow();
    TKonfDLG* w = open(QStringLiteral("EIN/quellen.inp"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->K.Quellen.size(), 69u);
    const QString frage =
        QStringLiteral("1 Quelle liegt außerhalb des neuen Rechengitters und wird gelöscht. Trotzdem fortfahren?");
    for (int antwort : {No, Yes}) {
        env.dialogs().clear();
        env.dialogs().answer(antwort);
        gridParams(w, [this](TWinkDLG* g) {
            whenModal([](QWidget* d) {
                auto* grenz = qobject_cast<TGrenzDLG*>(d);
                ASSERT_NE(grenz, nullptr);
                grenz->SENz->setValue(10);
                grenz->accept();
            });
            g->Button3->click();
            g->accept();
        });
        EXPECT_EQ(env.dialogs().messages(), QStringList({frage})) << antwort;
        EXPECT_EQ(w->K.nz, antwort == Yes ? 10 : 16);
        EXPECT_EQ(w->K.Quellen.size(), antwort == Yes ? 68u : 69u);
    }
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    KonfDaten k;
    ReadKonfText("k", env.readFile(QStringLiteral("EIN/quellen.inp")), k);
    EXPECT_EQ(k.Quellen.size(), 68u);
    w->Geaendert = false;
}

// Map coordinates of the georeference dialog are held to the editor's bound
// where they are typed: the point is not taken and the edit keeps the focus.
TEST_F(EditorUser, GeoreferenceDialogRefusesCoordinatesBeyondTheBound) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    TPassDLG* d = georeferenzieren();
    ASSERT_NE(d, nullptr);
    struct Fall {
        const char *x, *y;
        bool genommen;
    } faelle[] = {{"1e300", "0", false}, {"0", "-1e300", false}, {"1e12", "0", false}, {"0", "nan", false},
                  {"inf", "0", false},   {"1000000001", "0", false}, {"1e9", "-1e9", true}};
    for (const Fall& f : faelle) {
        env.dialogs().clear();
        const int punkt = d->Punkt;
        d->Edit1->setText(QString::fromLatin1(f.x));
        d->Edit2->setText(QString::fromLatin1(f.y));
        d->OKButton->click();
        EXPECT_EQ(d->Punkt, f.genommen ? punkt + 1 : punkt) << f.x << " " << f.y;
        EXPECT_EQ(env.dialogs().messages(),
                  f.genommen ? QStringList() : QStringList({QStringLiteral("Unzulässiger Wert für Koordinaten !")}))
            << f.x << " " << f.y;
    }
    d->reject();
    processEvents();
    w->Geaendert = false;
}

// Control points that give no usable transform (as a georeference of 1e300
// once did) leave the plan view empty; "Georeferenzierung zurücksetzen" gives
// the grid back, and the window saves the file unchanged.
TEST_F(EditorUser, GeoreferenceResetAlwaysGivesBackAWindowThatSaves) {
    env.writeFile(QStringLiteral("EIN/strasse.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp"));
    startMainWindow();
    TKonfDLG* w = open(QStringLiteral("EIN/strasse.inp"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    const std::string gespeichert = env.readFile(QStringLiteral("EIN/strasse.inp"));
    w->K.GridToModel();
    w->K.Passpunkte = {TPasspunkt{0, 0, 1e300L, 0}, TPasspunkt{100, 0, -1e300L, 0}, TPasspunkt{0, 100, 1e300L, 2e300L}};
    w->K.UpdatePassDeterminants();
    w->K.GridToDisplay();
    ASSERT_TRUE(trigger("&Konfiguration", "Georeferenzierung zurücksetzen"));
    env.dialogs().clear();
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/strasse.inp")), gespeichert);
    w->Geaendert = false;
}

// A window left empty by a file that is no configuration cannot be saved; the
// message names the user's file, not the scratch copy.
TEST_F(EditorUser, SaveErrorNamesTheUsersFile) {
    env.writeFile(QStringLiteral("EIN/kein.inp"), "keine Konfiguration\n");
    startMainWindow();
    TKonfDLG* w = open(QStringLiteral("EIN/kein.inp"));
    ASSERT_NE(w, nullptr);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/neu.inp")));  // the window has no name yet: "Speichern unter"
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    const QString meldung = env.dialogs().messages().first();
    EXPECT_TRUE(meldung.contains(env.path(QStringLiteral("EIN/neu.inp")) + QStringLiteral(": keine Konfiguration zum Speichern")))
        << meldung.toStdString();
    EXPECT_FALSE(meldung.contains(QStringLiteral("~konf.inp"))) << meldung.toStdString();
    EXPECT_FALSE(env.exists(QStringLiteral("EIN/neu.inp")));
    w->Geaendert = false;
}

}  // namespace
}  // namespace zephlo::test
