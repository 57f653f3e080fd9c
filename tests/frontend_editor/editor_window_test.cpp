// The configuration window offscreen: new configuration through the domain
// dialog, levels and sources on marked cells, save and re-open byte for byte,
// the model reading what the editor wrote, the close question, the text view,
// printing, status texts and the small dialogs.
#include "common/paths.h"
#include "editor/konf_commands.h"
#include "editor/konf_dialogs.h"
#include "editor/konfdlg.h"
#include "harness/gui_harness.h"
#define ZEPHLO_EDITOR_WINDOW_TESTS
#include "editor_fixtures.h"
#include "model/routines.h"
#include "model/state.h"
#include "shell/platform.h"
#include "shell/statusun.h"

#include <QLabel>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace zephlo::test {
namespace {

class EditorWindow : public EditorWindowTest {
protected:

    // Paint-box point of the centre of cell (i, j), 1-based from the south-west.
    static QPoint cell(TKonfDLG* w, int i, int j) {
        const KonfDaten& k = w->K;
        const int r = k.ny - j;
        return w->Screen(k.GridView((k.XLinien[i - 1].Anzeige + k.XLinien[i].Anzeige) / 2,
                                    (k.YLinien[r].Anzeige + k.YLinien[r + 1].Anzeige) / 2));
    }

    static void mark(TKonfDLG* w, Qt::KeyboardModifier key, std::initializer_list<std::pair<int, int>> cells) {
        for (auto [i, j] : cells) {
            QTest::mousePress(w->PaintBox1, Qt::LeftButton, key, cell(w, i, j));
            QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, key, cell(w, i, j));
        }
    }

    // Ctrl marks, building-height dialog answered with the level.
    void setLevel(TKonfDLG* w, int level, std::initializer_list<std::pair<int, int>> cells) {
        mark(w, Qt::ControlModifier, cells);
        whenModal([level](QWidget* d) {
            auto* z = qobject_cast<TZSelDLG*>(d);
            ASSERT_NE(z, nullptr);
            z->SEk->setValue(level);
            z->accept();
        });
        QTest::keyRelease(w, Qt::Key_Control);
        processEvents();
    }

    // Alt marks, source dialog answered.
    void setSource(TKonfDLG* w, const QString& stoff, int typ, int layer, const QString& strength,
                   std::initializer_list<std::pair<int, int>> cells) {
        mark(w, Qt::AltModifier, cells);
        whenModal([=](QWidget* d) {
            auto* q = qobject_cast<TQSelDLG*>(d);
            ASSERT_NE(q, nullptr);
            q->EditStoffname->setText(stoff);
            q->SetTyp(typ);
            q->SEk->setValue(layer);
            q->Edit1->setText(strength);
            q->accept();
        });
        QTest::keyRelease(w, Qt::Key_Alt);
        processEvents();
    }

    int konfWindows() const {
        int n = 0;
        for (QMdiSubWindow* s : mainWindow()->MdiArea()->subWindowList())
            if (qobject_cast<TKonfDLG*>(s->widget())) ++n;
        return n;
    }
};

const std::string kExpected =
    "   5   5   3  90.0        0.0        0.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0   10.0   20.0   30.0   40.0   50.0\n"
    "    0.0   10.0   20.0   30.0\n"
    "  0  0  0  0  0\n"
    "  0  0  0  0  0\n"
    "  0  1  2  0  0\n"
    "  0  0  0  0  0\n"
    "  0  0  0  0  0\n"
    "j\n"
    " 1.00000000000000E+0001 1.00000000000000E+0000\n"
    "NOx 0.00000000000000E+0000 0.00000000000000E+0000 0.00000000000000E+0000\n"
    "pq   3   3   1 1.50000000000000E+0002 Punktquelle. Einheit: [mg/s]\n"
    "lx   2   3   2 2.50000000000000E-0002 Linienquelle in x-Richtung. Einheit: [mg/(ms)]\n";

TEST_F(EditorWindow, NewEditSaveReopenAndTheModelReadsIt) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("unbenannte Konfigurationsdatei"));
    EXPECT_TRUE(w->Geaendert);
    EXPECT_EQ(w->K.nx, 5);

    setLevel(w, 2, {{3, 3}});
    setLevel(w, 1, {{2, 3}});
    EXPECT_EQ(w->K.Zelle(3, 3).Level, 2);
    EXPECT_EQ(w->K.Zelle(2, 3).Level, 1);
    EXPECT_FALSE(w->MarkenOffen);
    setSource(w, QStringLiteral("NOx"), 0, 1, QStringLiteral("150"), {{3, 3}});
    setSource(w, QStringLiteral("NOx"), 2, 2, QStringLiteral("0.025"), {{2, 3}});
    ASSERT_EQ(w->K.Quellen.size(), 2u);

    // "&Speichern" of an unnamed configuration runs the save-as dialog. The
    // level next to the west border is asked about for the scratch copy and
    // for the file (answered No both times).
    const QString name = env.path(QStringLiteral("EIN/neu.inp"));
    env.dialogs().clear();
    env.dialogs().choose(name);
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    ASSERT_EQ(env.dialogs().calls().size(), 3);
    const auto& call = env.dialogs().calls().front();
    EXPECT_EQ(call.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(call.text, QStringLiteral("Konfigurationsdatei speichern unter"));
    EXPECT_EQ(call.request.filterIndex, 3);
    EXPECT_EQ(call.request.initialDir, env.path(QStringLiteral("EIN")));
    const QString border = QStringLiteral(
        "Es wurde(n) 1 Randbox(en) gefunden, die nicht das Kriterium gleicher Gebäudehöhe erfüllen!  Korrigieren?");
    EXPECT_EQ(env.dialogs().messages(), QStringList({border, border}));
    EXPECT_EQ(env.readFile(name), kExpected);
    EXPECT_TRUE(env.exists(QStringLiteral("~konf.inp")));
    EXPECT_EQ(w->windowTitle(), name);
    EXPECT_FALSE(w->Geaendert);
    EXPECT_TRUE(w->GetWriteRef());

    // The model reads the file the editor wrote.
    ModelState s;
    s.run.flow = false;
    s.run.files.configuration = ToPath(name);
    read_configuration(s);
    EXPECT_EQ(s.nx, 5);
    EXPECT_EQ(s.nz, 3);
    EXPECT_EQ(s.level(4, 4), 2);
    EXPECT_EQ(s.level(3, 4), 1);
    EXPECT_EQ(s.substance, "NOx");
    EXPECT_GT(s.source(4, 4, 2), 0.0f);
    EXPECT_EQ(s.source_type(3, 4, 3), 2);
    EXPECT_NEAR(s.z0(2, 2), 0.1f, 1e-6f);

    // Re-open: the same values, and "&Speichern" writes the same bytes without a dialog.
    env.dialogs().clear();
    env.dialogs().choose(name);
    ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
    TKonfDLG* r = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r, w);
    EXPECT_EQ(r->GetKonfName(), name);
    EXPECT_EQ(r->K.Zelle(3, 3).Level, 2);
    EXPECT_EQ(r->K.Stoff, "NOx");
    remove_file(ToPath(name));
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    EXPECT_EQ(env.readFile(name), kExpected);
    int fileDialogs = 0;
    for (const auto& c : env.dialogs().calls()) fileDialogs += c.kind == ScriptedDialogs::Kind::Message ? 0 : 1;
    EXPECT_EQ(fileDialogs, 1);  // only the open dialog

    // Closing an unchanged, named window writes its reference file.
    ASSERT_TRUE(trigger("&Konfiguration", "S&chließen"));
    processEvents();
    EXPECT_TRUE(env.exists(QStringLiteral("EIN/neu.REF")));
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/neu.REF")).substr(0, 24), "Referendaten f\xfcr Datei: ");
}

// The delivered examples open and save without any question; what is saved
// is the file as delivered, the substance values in the exponent form (a
// flow-only file gains the line of the substance "ENDE").
TEST_F(EditorWindow, DeliveredConfigurationsSaveWithoutQuestions) {
    const std::string zero = " 0.00000000000000E+0000";
    const struct {
        const char* file;
        std::string from, to;
    } cases[] = {
        {"strasse.inp", "", "ENDE" + zero + zero + zero + "\n"},
        {"quellen.inp", "NOx    1.00    0.00    0.00\n", "NOx 1.00000000000000E+0000" + zero + zero + "\n"},
    };
    startMainWindow();
    for (const auto& c : cases) {
        const QString name = QStringLiteral("EIN/") + QString::fromLatin1(c.file);
        const std::string original = read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/") + c.file);
        env.writeFile(name, original);
        env.dialogs().clear();
        env.dialogs().choose(env.path(name));
        ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
        TKonfDLG* w = mainWindow()->ActiveChildAs<TKonfDLG>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->K.nx, 25);
        ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << c.file << ": " << env.dialogs().messages().join('|').toStdString();
        std::string expected = original;
        if (c.from.empty())
            expected += c.to;
        else
            expected.replace(expected.find(c.from), c.from.size(), c.to);
        EXPECT_EQ(env.readFile(name), expected) << c.file;
        // The text view shows the file as written, again without a question.
        w->ShowKonfText();
        EXPECT_TRUE(w->TextViewShown());
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << c.file;
        std::string shown = ToL1(w->Memo1->toPlainText());
        while (!shown.empty() && shown.back() == '\n') shown.pop_back();
        EXPECT_TRUE(shown + "\n" == expected) << c.file;
        ASSERT_TRUE(trigger("&Konfiguration", "S&chließen"));
        processEvents();
    }
}

// A window opened while another child is maximised is shown maximised: it
// fills the work area, and the one maximised before is back at its normal
// place. Every kind of child: a configuration opened, one whose file could
// not be read, a new one, a graphics window; a minimised window stays so.
TEST_F(EditorWindow, ChildOpenedWhileAnotherIsMaximisedIsShownMaximised) {
    for (const char* datei : {"strasse.inp", "quellen.inp"})
        env.writeFile(QStringLiteral("EIN/") + QString::fromLatin1(datei),
                      read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/") + datei));
    env.writeFile(QStringLiteral("EIN/gross.inp"), "  99   5   3  90.0        0.0        0.0\n");  // refused
    startMainWindow();
    QMdiArea* area = mainWindow()->MdiArea();
    auto sub = [](QWidget* w) { return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr; };
    auto oeffne = [&](const char* menu, const char* item, const QString& datei) {
        env.dialogs().choose(env.path(datei));
        EXPECT_TRUE(trigger(QString::fromUtf8(menu), QString::fromUtf8(item)));
        return mainWindow()->ActiveMdiChild();
    };
    const QSize konf(640, 480);  // the normal size of a configuration window
    const struct {
        const char* was;
        QSize normal;  // empty: its own
        std::function<QWidget*()> oeffnen;
    } arten[] = {
        {"Konfiguration", konf, [&] { return oeffne("&Konfiguration", "&Öffnen ...", QStringLiteral("EIN/strasse.inp")); }},
        {"Konfiguration, nicht lesbar", konf,
         [&] {
             QWidget* w = oeffne("&Konfiguration", "&Öffnen ...", QStringLiteral("EIN/gross.inp"));
             EXPECT_FALSE(env.dialogs().messages().isEmpty());  // the error was shown, the window stays
             return w;
         }},
        {"neue Konfiguration", konf, [&] { return neu(5, 5, 3, 50, 50, 30); }},
        {"Grafik", QSize(), [&] { return oeffne("&Grafik", "&Ergebnisdatei öffnen ...", QStringLiteral("EIN/quellen.inp")); }},
    };
    QMdiSubWindow* log = sub(StatusDLG);
    ASSERT_NE(log, nullptr);
    const QRect logPlatz = log->geometry();
    log->showMaximized();
    QMdiSubWindow* vorher = log;
    QSize vorherNormal = logPlatz.size();
    for (const auto& art : arten) {
        QMdiSubWindow* s = sub(art.oeffnen());
        ASSERT_NE(s, nullptr) << art.was;
        ASSERT_NE(s, vorher) << art.was;
        processEvents();
        EXPECT_TRUE(s->isMaximized()) << art.was;
        EXPECT_EQ(s->geometry(), area->viewport()->rect()) << art.was;
        EXPECT_FALSE(vorher->isMaximized()) << art.was;
        if (vorherNormal.isValid()) { EXPECT_EQ(vorher->size(), vorherNormal) << art.was; }
        vorher = s;
        vorherNormal = art.normal;
    }
    EXPECT_EQ(log->geometry(), logPlatz);

    // A minimised window stays minimised.
    vorher->showNormal();
    log->showMinimized();
    processEvents();
    ASSERT_TRUE(log->isMinimized());
    vorher->showMaximized();
    processEvents();
    QMdiSubWindow* s = sub(neu(5, 5, 3, 50, 50, 30));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isMaximized());
    EXPECT_TRUE(log->isMinimized());

    // Without a maximised window a configuration opens at its normal size.
    s->showNormal();
    processEvents();
    s = sub(neu(5, 5, 3, 50, 50, 30));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isMaximized());
    EXPECT_EQ(s->size(), QSize(640, 480));
    for (QMdiSubWindow* w : area->subWindowList())
        if (auto* k = qobject_cast<TKonfDLG*>(w->widget())) k->Geaendert = false;
}

// A maximised configuration closed: the session log becomes the active
// child and is shown maximised. The frame goes back to its normal size, and
// the log, restored through the menu bar's button, lies along the bottom of
// the smaller work area (not at its old place below it), and follows the
// area on.
TEST_F(EditorWindow, SessionLogRestoredAfterAMaximisedConfigurationClosedLiesInTheWorkArea) {
    env.writeFile(QStringLiteral("EIN/strasse.inp"), read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp")));
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    QMdiArea* area = m->MdiArea();
    const QWidget* client = area->viewport();
    auto amBoden = [client] { return QRect(0, client->height() - 150, client->width(), 150); };
    auto rahmen = [m](int breite, int hoehe) {
        m->resize(breite, hoehe);
        processEvents();
    };
    auto* log = qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget());
    ASSERT_NE(log, nullptr);
    for (int runde = 0; runde < 2; ++runde) {
        rahmen(1280, 1000);  // as maximised on a large screen
        env.dialogs().choose(env.path(QStringLiteral("EIN/strasse.inp")));
        ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
        TKonfDLG* konf = mainWindow()->ActiveChildAs<TKonfDLG>();
        ASSERT_NE(konf, nullptr);
        qobject_cast<QMdiSubWindow*>(konf->parentWidget())->showMaximized();
        processEvents();
        ASSERT_TRUE(trigger("&Konfiguration", "S&chließen"));
        processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        ASSERT_TRUE(log->isMaximized());
        rahmen(853, 682);
        QWidget* knoepfe = m->menuBar()->cornerWidget(Qt::TopRightCorner);  // minimise, restore, close
        ASSERT_NE(knoepfe, nullptr);
        QTest::mouseClick(knoepfe, Qt::LeftButton, Qt::NoModifier, QPoint(knoepfe->width() / 2, knoepfe->height() / 2));
        processEvents();
        ASSERT_FALSE(log->isMaximized()) << runde;
        EXPECT_TRUE(client->rect().contains(log->geometry())) << runde << ": " << log->geometry().y();
        EXPECT_EQ(log->geometry(), amBoden()) << runde;
        rahmen(700, 500);
        EXPECT_EQ(log->geometry(), amBoden()) << runde;
    }
}

TEST_F(EditorWindow, CloseQuestionForUnsavedChanges) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);

    // Cancel keeps the window open.
    env.dialogs().answer(Cancel);
    trigger("&Konfiguration", "S&chließen");
    EXPECT_EQ(konfWindows(), 1);
    EXPECT_EQ(env.dialogs().messages().back(),
              QStringLiteral("Möchten Sie die Änderungen in der unbenannten Konfigurationsdatei speichern?"));

    // Yes runs the save-as dialog; a name without extension is changed to ".INP".
    env.dialogs().answer(Yes);
    env.dialogs().choose(env.path(QStringLiteral("EIN/gebiet")));
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    EXPECT_EQ(konfWindows(), 0);
    EXPECT_TRUE(env.exists(QStringLiteral("EIN/gebiet.INP")));
    EXPECT_TRUE(env.exists(QStringLiteral("EIN/gebiet.REF")));

    // A named window with changes, answered No: nothing written, not even the reference file.
    remove_file(ToPath(env.path(QStringLiteral("EIN/gebiet.REF"))));
    const std::string saved = env.readFile(QStringLiteral("EIN/gebiet.INP"));
    env.dialogs().choose(env.path(QStringLiteral("EIN/gebiet.INP")));
    trigger("&Konfiguration", "&Öffnen ...");
    TKonfDLG* r = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(r, nullptr);
    setLevel(r, 3, {{3, 3}});
    EXPECT_TRUE(r->Geaendert);
    env.dialogs().answer(No);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    EXPECT_EQ(konfWindows(), 0);
    EXPECT_EQ(env.dialogs().messages().back(), QStringLiteral("Möchten Sie die Änderungen in gebiet.INP speichern?"));
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/gebiet.INP")), saved);
    EXPECT_FALSE(env.exists(QStringLiteral("EIN/gebiet.REF")));

    // Cancelling the domain dialog of a new configuration closes its window.
    whenModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    trigger("&Konfiguration", "&Neu");
    processEvents();
    EXPECT_EQ(konfWindows(), 0);
}

TEST_F(EditorWindow, SaveAsAsksBeforeOverwriting) {
    env.writeFile(QStringLiteral("EIN/alt.inp"), "keep\n");
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    env.dialogs().choose(env.path(QStringLiteral("EIN/alt.inp")));  // answer No to the overwrite question
    EXPECT_FALSE(KonfigurationSpeichernUnter(w));
    EXPECT_EQ(env.dialogs().messages().back(), QStringLiteral(" Datei alt.inp existiert. Überschreiben?"));
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/alt.inp")), "keep\n");
    EXPECT_TRUE(w->Geaendert);
    // A folder that cannot be written: the error is reported in German with
    // its reason, the window keeps its changes.
    env.writeFile(QStringLiteral("AUS/keinOrdner"), "x");
    const struct {
        const char* datei;
        const char* grund;
    } faelle[] = {
        {"fehlt/neu.inp", "Datei oder Ordner existiert nicht"},
        {"AUS/keinOrdner/neu.inp", "ein Teil des Pfades ist kein Ordner"},
    };
    for (const auto& f : faelle) {
        const QString name = env.path(QString::fromLatin1(f.datei));
        env.dialogs().choose(name);
        EXPECT_FALSE(KonfigurationSpeichernUnter(w));
        EXPECT_EQ(env.dialogs().messages().back().toStdString(),
                  ("Fehler beim Speichern von " + name + "\nDie Datei " + name + " kann nicht geschrieben werden: " +
                   QString::fromUtf8(f.grund) + ".").toStdString());
        EXPECT_EQ(env.dialogs().calls().last().type, MsgType::Error);
        EXPECT_TRUE(w->GetKonfName().isEmpty());
    }
    w->Geaendert = false;
}

TEST_F(EditorWindow, TextViewStatusTextsAndPrint) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    setLevel(w, 2, {{2, 4}});
    QTest::mouseMove(w->PaintBox1, cell(w, 2, 4));
    processEvents();
    EXPECT_TRUE(mainWindow()->Label1->text().contains(QStringLiteral(" i: 2 Dx: 10.0 Höhe: 20.0")))
        << mainWindow()->Label1->text().toStdString();
    EXPECT_TRUE(mainWindow()->Label2->text().contains(QStringLiteral(" j: 4 Dy: 10.0")));

    // A plain double-click opens the text view; one on the text goes back.
    // (the simulated double-click brings no first click of its own)
    QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, cell(w, 3, 3));
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, cell(w, 3, 3));
    processEvents();
    ASSERT_TRUE(w->TextViewShown());
    EXPECT_TRUE(w->Memo1->toPlainText().startsWith(QStringLiteral("   5   5   3  90.0")));
    QTest::mouseDClick(w->Memo1->viewport(), Qt::LeftButton);
    EXPECT_FALSE(w->TextViewShown());

    // Printing: cancelled prints nothing; confirmed writes the page.
    const QString pdf = env.path(QStringLiteral("AUS/konf.pdf"));
    KonfPrinter().setOutputFormat(QPrinter::PdfFormat);
    KonfPrinter().setOutputFileName(pdf);
    env.dialogs().confirmPrint(false);
    trigger("&Konfiguration", "&Drucken ...");
    EXPECT_FALSE(env.exists(QStringLiteral("AUS/konf.pdf")));
    env.dialogs().confirmPrint(true);
    trigger("&Konfiguration", "&Drucken ...");
    EXPECT_TRUE(env.exists(QStringLiteral("AUS/konf.pdf")));
    w->Geaendert = false;
}

TEST_F(EditorWindow, SmallDialogs) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    w->K.ZLinien[1].Modell = 2;
    w->K.ZLinien[2].Modell = 5;
    w->K.ZLinien[3].Modell = 10;

    // The domain dialog refuses cells narrower than the file can write.
    TGrenzDLG* g = GrenzDLG();
    g->SELx->setValue(2);
    g->SENx->setValue(29);
    env.dialogs().clear();
    g->setResult(QDialog::Rejected);
    g->accept();
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral(
                  "Maschenweite unter 0.1 m unzulässig (Gebietsgröße durch Anzahl der Gitterzellen) !")}));
    EXPECT_NE(g->result(), QDialog::Accepted);
    g->SELx->setValue(300);

    // Grid heights: 10 is refused with the interval, 9.9 taken; Cancel keeps it.
    TZChaDLG* z = ZChaDLG();
    z->Activate(w);
    z->SEk->setValue(2);
    EXPECT_EQ(z->Edit1->text(), QStringLiteral("5.00"));
    z->Edit1->setText(QStringLiteral("10"));
    z->accept();
    EXPECT_EQ(env.dialogs().messages().back(),
              QStringLiteral("Ungültige numerische Eingabe für Gitterhöhe\noder nicht im Intervall von 2.10 m bis "
                             "9.90 m !"));
    EXPECT_EQ(w->K.ZLinien[2].Modell, 5);
    z->Edit1->setText(QStringLiteral("9.9"));
    z->Edit1Exit();
    z->reject();
    EXPECT_NEAR(w->K.ZLinien[2].Modell, 9.9L, 1e-12L);
    EXPECT_EQ(z->SEk->maximum(), 2);

    // Building height label.
    w->K.ZLinien[2].Modell = 6;
    TZSelDLG* h = ZSelDLG();
    h->Activate(w);
    h->SEk->setValue(2);
    EXPECT_EQ(h->Label1->text(), QStringLiteral("Höhe:  6.00 m"));

    // Sources: the strength and the substance name are checked on OK.
    TQSelDLG* q = QSelDLG();
    w->QuelleUnterMaus = -1;
    q->Activate(w);
    EXPECT_EQ(q->Lvon->text(), QStringLiteral("0.00 m ..."));
    EXPECT_EQ(q->Lbis->text(), QStringLiteral("  2.00 m"));
    q->EditStoffname->setText(QStringLiteral("NO2"));
    const struct {
        const char* strength;
        const char* name;
        const char* message;
    } cases[] = {
        {"1,5", "NO2", "Unzulässiger Wert für Quellstärke !"},
        {"1e-3", "", "Leere Eingabe für Stoffname unzulässig !"},
        {"1.5", "Ende", "Stoffname ENDE unzulässig !"},
        // One word of Latin-1: the model reads the name up to the first blank.
        {"1.5", "NO 2", "Stoffname mit Leerzeichen unzulässig !"},
        {"1.5", " ENDE ", "Stoffname ENDE unzulässig !"},
        {"1.5", "NO₂", "Der Stoffname 'NO₂' enthält Zeichen, die sich in den Dateien nicht speichern lassen "
                            "(nur Zeichen des Latin-1-Zeichensatzes) !"},
    };
    for (const auto& c : cases) {
        q->Edit1->setText(QString::fromUtf8(c.strength));
        q->EditStoffname->setText(QString::fromUtf8(c.name));
        env.dialogs().clear();
        q->accept();
        ASSERT_EQ(env.dialogs().messages().size(), 1) << c.strength;
        EXPECT_EQ(env.dialogs().messages().front(), QString::fromUtf8(c.message));
    }
    q->Edit1->setText(QStringLiteral("1.5"));
    q->EditStoffname->setText(QStringLiteral(" NO2 "));
    env.dialogs().clear();
    q->accept();
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    EXPECT_EQ(q->EditStoffname->text(), QStringLiteral("NO2"));

    // Drawing settings: pen width and colour go to the window and the main window;
    // the text font stays.
    const QFont font = w->GetTextFont();
    whenModal([](QWidget* d) {
        auto* s = qobject_cast<TZeichDLG*>(d);
        ASSERT_NE(s, nullptr);
        s->SpinEdit1->setValue(3);
        s->SetPanelColour(QColor(0, 0, 255));
        s->accept();
    });
    trigger("&Konfiguration", "Einstellungen ...");
    EXPECT_EQ(w->LinienDicke, 3);
    EXPECT_EQ(w->EmissionsFarbe, QColor(0, 0, 255));
    EXPECT_EQ(mainWindow()->LinienDicke, 3);
    EXPECT_EQ(w->GetTextFont(), font);

    // Grid parameters: OK with the fields unchanged keeps the grid and the
    // values the fields show rounded, and sets the modified flag.
    w->Geaendert = false;
    const Real x3 = w->K.XLinien[3].Modell;
    w->K.z0Boden = 2.5L;
    w->K.z0Wand = 0.4L;
    SetGridParams(w->K, 37.4L, 1000.125L, 2000, 2.5L, 0.4L);
    w->K.GridToDisplay();
    whenModal([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
    w->ShowGridParams();
    EXPECT_TRUE(w->Geaendert);
    EXPECT_NEAR(w->K.XLinien[3].Modell, x3, 1e-9);
    EXPECT_NEAR(w->K.WinkelGrad(), 37.4L, 1e-9);
    EXPECT_EQ(w->K.z0Boden, 2.5L);
    EXPECT_EQ(w->K.z0Wand, 0.4L);
    EXPECT_EQ(w->K.RefX, 1000.125L);
    // A field the user changes is taken.
    whenModal([](QWidget* d) {
        auto* g = qobject_cast<TWinkDLG*>(d);
        ASSERT_NE(g, nullptr);
        g->SEzz0->setValue(7);
        g->accept();
    });
    w->ShowGridParams();
    EXPECT_EQ(w->K.z0Boden, 7);
    EXPECT_EQ(w->K.z0Wand, 0.4L);
    w->Geaendert = false;
}

// The grid-parameter dialog's buttons change the configuration at once; the
// change stays after Cancel, counts as a change and is what a save writes.
TEST_F(EditorWindow, GridParameterButtonsFollowedByCancel) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 4, 50, 50, 40);
    ASSERT_NE(w, nullptr);
    const Real xs[] = {0, 4, 8, 30, 42, 50};
    for (int i = 0; i <= 5; ++i) w->K.XLinien[i].Modell = xs[i];
    w->K.GridToDisplay();
    w->Geaendert = false;

    // "Horizontales Gitter äquidistant", then Cancel.
    whenModal([](QWidget* d) {
        auto* g = qobject_cast<TWinkDLG*>(d);
        ASSERT_NE(g, nullptr);
        g->Button2->click();
        g->reject();
    });
    w->ShowGridParams();
    EXPECT_TRUE(w->Geaendert);
    for (int i = 0; i <= 5; ++i) EXPECT_NEAR(w->K.XLinien[i].Modell, 10 * i, 1e-9) << i;
    // Saving asks nothing about border rows and writes what the view shows.
    const QString name = env.path(QStringLiteral("EIN/gleich.inp"));
    env.dialogs().clear();
    w->SaveKonf(name);
    EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/gleich.inp")).substr(41, 43),
              "    0.0   10.0   20.0   30.0   40.0   50.0\n");
    for (int i = 0; i <= 5; ++i) EXPECT_NEAR(w->K.XLinien[i].Anzeige, 20 * i, 1e-9) << i;
    EXPECT_FALSE(w->Geaendert);

    // "Gitterhöhen": a height entered there, then Cancel in both dialogs.
    whenModal([this](QWidget* d) {
        auto* g = qobject_cast<TWinkDLG*>(d);
        ASSERT_NE(g, nullptr);
        whenModal([](QWidget* h) {
            auto* z = qobject_cast<TZChaDLG*>(h);
            ASSERT_NE(z, nullptr);
            z->SEk->setValue(2);
            z->Edit1->setText(QStringLiteral("15"));
            z->Edit1Exit();
            z->reject();
        });
        g->Button1->click();
        g->reject();
    });
    w->ShowGridParams();
    EXPECT_EQ(w->K.ZLinien[2].Modell, 15);
    EXPECT_TRUE(w->Geaendert);
    w->Geaendert = false;
}

// The mouse handlers dispatch by buttons and keys as the events bring them.
TEST_F(EditorWindow, MouseEventsDragGridLinesAndMarkCells) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    w->Geaendert = false;
    auto move = [w](QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->PaintBox1->mapToGlobal(p)), Qt::NoButton, buttons,
                      keys);
        QApplication::sendEvent(w->PaintBox1, &e);
    };
    const KonfDaten& k = w->K;
    // Shift-drag of x line 2 (in the middle of a row) by 8 pixels to the east.
    const QPoint on = w->Screen(k.GridView(k.XLinien[2].Anzeige, (k.YLinien[2].Anzeige + k.YLinien[3].Anzeige) / 2));
    QTest::mousePress(w->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, on);
    move(on + QPoint(4, 0), Qt::LeftButton, Qt::ShiftModifier);
    move(on + QPoint(8, 0), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, on + QPoint(8, 0));
    const Real metres = 8 / k.Zoom / 2;  // two display units per metre
    EXPECT_NEAR(k.XLinien[2].Modell, 20 + metres, 1e-6);
    EXPECT_NEAR(k.XLinien[1].Modell, 10 + metres / 2, 1e-6);  // lines between the fixed ends follow
    EXPECT_NEAR(k.XLinien[5].Modell, 50, 1e-9);
    EXPECT_NEAR(k.YLinien[2].Modell, 20, 1e-9);
    EXPECT_TRUE(w->Geaendert);

    // A move with the left button alone draws no grid line and marks nothing.
    const double before = static_cast<double>(k.XLinien[2].Modell);
    move(on + QPoint(20, 0), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(static_cast<double>(k.XLinien[2].Modell), before);

    // Ctrl-drag over three cells of the south row marks them; releasing Ctrl
    // assigns the level.
    auto centre = [w](int i, int j) {
        const KonfDaten& c = w->K;
        const int r = c.ny - j;
        return w->Screen(c.GridView((c.XLinien[i - 1].Anzeige + c.XLinien[i].Anzeige) / 2,
                                    (c.YLinien[r].Anzeige + c.YLinien[r + 1].Anzeige) / 2));
    };
    QTest::mousePress(w->PaintBox1, Qt::LeftButton, Qt::ControlModifier, centre(3, 3));
    move(centre(4, 3), Qt::LeftButton, Qt::ControlModifier);
    move(centre(4, 4), Qt::LeftButton, Qt::ControlModifier);
    move(centre(2, 2), Qt::NoButton, Qt::ControlModifier);  // no button: no mark
    QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, Qt::ControlModifier, centre(4, 4));
    EXPECT_TRUE(w->MarkenOffen);
    whenModal([](QWidget* d) {
        auto* z = qobject_cast<TZSelDLG*>(d);
        ASSERT_NE(z, nullptr);
        z->SEk->setValue(2);
        z->accept();
    });
    QTest::keyRelease(w, Qt::Key_Control);
    processEvents();
    EXPECT_EQ(k.Zelle(3, 3).Level, 2);
    EXPECT_EQ(k.Zelle(4, 3).Level, 2);
    EXPECT_EQ(k.Zelle(4, 4).Level, 2);
    EXPECT_EQ(k.Zelle(2, 2).Level, 0);
    w->Geaendert = false;
}

// What the plan view paints, read back from its pixels.
TEST_F(EditorWindow, PlanViewPaintsSourcesBuildingsFixedLinesAndMapLines) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 25, 50, 50, 100);
    ASSERT_NE(w, nullptr);
    KonfDaten& k = w->K;
    // The map origin 2 m east of a purple and 2 m north of a green map line
    // (the first ones: 100 * trunc(min / 100), less 100 m for x).
    SetGridParams(k, 90, -98, 202, 10, 1);
    k.GridToDisplay();
    w->FitZoom();
    k.Zelle(2, 2).Level = 20;  // above the last height colour
    k.Quellen.push_back({"pq", 4, 4, 1, 5, ""});
    k.XLinien[3].Fest = true;
    w->SetDrawSettings(1, QColor(0, 0, 255));
    QImage image(w->PaintBox1->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        w->PaintTo(p);
    }
    auto colourNear = [&image](QPoint at, QColor c) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(at + QPoint(dx, dy)) == c) return true;
        return false;
    };
    auto grid = [&](Real a, Real b) { return w->Screen(k.GridView(a, b)); };
    auto map = [&](Real x, Real y) {
        return w->Screen(k.WorldToPixel({x, y}) - Vec2{k.AnzeigeMinX - 10, k.AnzeigeMinY - 10});
    };
    const auto& X = k.XLinien;
    const auto& Y = k.YLinien;
    // The source cell (4, 4) is filled with the source colour.
    EXPECT_EQ(image.pixelColor(grid((X[3].Anzeige + X[4].Anzeige) / 2, (Y[1].Anzeige + Y[2].Anzeige) / 2)),
              QColor(0, 0, 255));
    // The building of level 20 in cell (2, 2) is outlined in the last height colour.
    const QColor last = mainWindow()->HoehenFarben[13];
    ASSERT_NE(last, mainWindow()->HoehenFarben[12]);
    EXPECT_TRUE(colourNear(grid((X[1].Anzeige + X[2].Anzeige) / 2, Y[3].Anzeige), last));
    EXPECT_EQ(image.pixelColor(grid((X[1].Anzeige + X[2].Anzeige) / 2, (Y[3].Anzeige + Y[4].Anzeige) / 2)),
              QColor(Qt::white));  // outlined, not filled
    // The fixed x line 3 is red, a free one is not.
    const Real row = (Y[0].Anzeige + Y[1].Anzeige) / 2;
    EXPECT_TRUE(colourNear(grid(X[3].Anzeige, row), QColor(255, 0, 0)));
    EXPECT_FALSE(colourNear(grid(X[2].Anzeige, row), QColor(255, 0, 0)));
    // The first map lines: Y = 200 in green, X = -100 in purple.
    EXPECT_TRUE(colourNear(map(-98 + 15, 200), QColor(0, 128, 0)));
    EXPECT_TRUE(colourNear(map(-100, 202 + 15), QColor(128, 0, 128)));
    EXPECT_FALSE(colourNear(map(-98 + 15, 201), QColor(0, 128, 0)));

    // Extents far beyond the map bounds draw no map lines and do not hang.
    k.KarteMinY = 2e21L;
    k.KarteMaxY = 3e21L;
    k.KarteMinX = -1e300L;
    k.KarteMaxX = 1e300L;
    QImage none(w->PaintBox1->size(), QImage::Format_RGB32);
    QPainter p(&none);
    w->PaintTo(p);
    w->Geaendert = false;
}

TEST_F(EditorWindow, RubberBandZoomAndCommandsOnOtherWindows) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    const Real zoom = w->K.Zoom;
    const QPoint a = cell(w, 2, 4);
    // A click without moving does not zoom.
    QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, a);
    EXPECT_EQ(w->K.Zoom, zoom);
    // A rectangle of a quarter of the client width zooms by four.
    const int dx = w->ClientSize().width() / 4;
    w->MouseDown(a, ShiftState::Left);
    w->MouseMove(a + QPoint(dx, 5), ShiftState::Left);
    w->MouseUp(a + QPoint(dx, 5));
    EXPECT_NEAR(w->K.Zoom, zoom * w->ClientSize().width() / dx, 1e-9);
    EXPECT_FALSE(w->RubberBandActive());
    w->FitZoom();
    EXPECT_EQ(w->K.Zoom, zoom);

    // With the session log active, the configuration commands do nothing.
    QMdiSubWindow* log = nullptr;
    for (QMdiSubWindow* sub : mainWindow()->MdiArea()->subWindowList())
        if (!qobject_cast<TKonfDLG*>(sub->widget())) log = sub;
    ASSERT_NE(log, nullptr);
    mainWindow()->MdiArea()->setActiveSubWindow(log);
    env.dialogs().clear();
    trigger("&Konfiguration", "Speichern &unter ...");
    trigger("&Konfiguration", "S&chließen");
    EXPECT_TRUE(env.dialogs().calls().isEmpty());
    EXPECT_EQ(konfWindows(), 1);
    w->Geaendert = false;
}

}  // namespace
}  // namespace zephlo::test
