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

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>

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
    // A folder that cannot be written: the error is reported, the window keeps its changes.
    env.dialogs().choose(env.path(QStringLiteral("fehlt/neu.inp")));
    EXPECT_FALSE(KonfigurationSpeichernUnter(w));
    EXPECT_TRUE(env.dialogs().messages().back().startsWith(QStringLiteral("Fehler beim Speichern von ")));
    EXPECT_TRUE(w->GetKonfName().isEmpty());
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
    };
    for (const auto& c : cases) {
        q->Edit1->setText(QString::fromUtf8(c.strength));
        q->EditStoffname->setText(QString::fromUtf8(c.name));
        env.dialogs().clear();
        q->accept();
        ASSERT_EQ(env.dialogs().messages().size(), 1) << c.strength;
        EXPECT_EQ(env.dialogs().messages().front(), QString::fromUtf8(c.message));
    }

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

    // Grid parameters: OK with the fields unchanged keeps the grid, sets the modified flag.
    w->Geaendert = false;
    const Real x3 = w->K.XLinien[3].Modell;
    whenModal([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
    w->ShowGridParams();
    EXPECT_TRUE(w->Geaendert);
    EXPECT_NEAR(w->K.XLinien[3].Modell, x3, 1e-9);
    EXPECT_NEAR(w->K.WinkelGrad(), 90, 1e-9);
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
