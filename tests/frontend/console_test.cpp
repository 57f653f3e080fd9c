// The console window of a started program: output shown as it comes (in
// batches), long lines wrapped, the console kept above the main window, the
// front end painted but deaf to the user while it waits, closing the console
// ends the program.
#include "harness/gui_harness.h"
#include "shell/konsole.h"
#include "shell/platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace zephlo {
namespace {

class Zaehler : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), paints % 2 ? Qt::white : Qt::lightGray);
    }
};

class KonsoleTest : public test::GuiTest {
protected:
    // Puts the probe in as "zephlo32" with the given print behaviour.
    void probe(const char* printTxt) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZEPHLO_PROBE_PROGRAM), env.prgDir() + "/zephlo32"));
        env.writeFile("print.txt", printTxt);
    }
    // Calls poll every 20 ms while scexe waits.
    bool runPolling(const std::function<void()>& poll) {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, poll);
        timer.start();
        return scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir());
    }
};

TEST_F(KonsoleTest, ShowsOutputWhileRunningKeepsPaintingAndTakesNoInput) {
    TZEPHLOMain* main = startMainWindow();
    probe("5 150 150\n");
    auto* zaehler = new Zaehler;
    zaehler->setMinimumSize(200, 100);
    main->AddMdiChild(zaehler)->raise();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, zaehler, [zaehler] { zaehler->update(); });
    repaint.start(20);
    processEvents();

    QMenuBar* bar = main->menuBar();
    const QPoint ausfuehren = bar->actionGeometry(main->Ausfuehren1->menuAction()).center();
    bool sahZeileImLauf = false, geklickt = false, popupImLauf = false;
    bool transientImLauf = false, konsoleAktivNachKlick = false;
    int paintsBeiZeile1 = -1, paintsZuletzt = -1;
    const bool started = runPolling([&] {
        TKonsole* k = Konsole();
        if (!k || env.exists("ran.txt")) return;
        if (k->Text().contains("Zeile 1") && !k->Text().contains("Zeile 5")) {
            sahZeileImLauf = true;
            if (paintsBeiZeile1 < 0) paintsBeiZeile1 = zaehler->paints;
        }
        paintsZuletzt = zaehler->paints;
        if (QApplication::activePopupWidget()) popupImLauf = true;
        if (sahZeileImLauf && !geklickt) {
            // A window manager keeps a transient window above its parent;
            // X11 marks a dialog as transient, not a plain window.
            transientImLauf = k->windowHandle() && k->windowHandle()->transientParent() == main->windowHandle() &&
                              k->windowHandle()->type() == Qt::Dialog;
            main->activateWindow();
            processEvents();
            geklickt = true;
            QTest::mouseClick(bar, Qt::LeftButton, {}, ausfuehren);
            QTest::keyClick(main, Qt::Key_A, Qt::AltModifier);
            processEvents();
            // Without one, the click itself brings the console back up.
            konsoleAktivNachKlick = QApplication::activeWindow() == k;
        }
    });
    ASSERT_TRUE(started);
    // Returned after the end: the probe writes ran.txt last.
    EXPECT_TRUE(env.exists("ran.txt"));
    EXPECT_EQ(LastExitStatus(), 0);
    EXPECT_TRUE(sahZeileImLauf);
    EXPECT_TRUE(geklickt);
    EXPECT_FALSE(popupImLauf);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(transientImLauf);
    EXPECT_TRUE(konsoleAktivNachKlick);
    // The main window kept painting while the program ran.
    EXPECT_GE(paintsZuletzt - paintsBeiZeile1, 5) << paintsBeiZeile1 << " " << paintsZuletzt;

    TKonsole* k = Konsole();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Text(), QStringLiteral("Zeile 1\nZeile 2\nZeile 3\nZeile 4\nZeile 5\nEnde"));
    EXPECT_EQ(k->windowTitle(), QStringLiteral("zephlo32"));
    EXPECT_EQ(k->pos(), QPoint(200, 30));
    EXPECT_TRUE(QFontInfo(k->TextFeld()->font()).fixedPitch());
    EXPECT_FALSE(k->isVisible());  // a program that ended with status 0 closes its console

    // After the run the front end takes input again.
    QTest::mouseClick(bar, Qt::LeftButton, {}, ausfuehren);
    processEvents();
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Closed by its close box: the program ends; a console left open after a
// run closes by Escape as well.
TEST_F(KonsoleTest, ClosingTheConsoleEndsTheProgram) {
    probe("1 0 20000\n");
    const std::pair<const char*, std::function<void(TKonsole*)>> ways[] = {
        {"close box", [](TKonsole* k) { k->close(); }},
    };
    for (const auto& weg : ways) {
        const char* const way = weg.first;
        const auto& schliessen = weg.second;  // named apart: lambdas capture no structured bindings in C++17
        QFile::remove(env.path("ran.txt"));
        bool geschlossen = false;
        ASSERT_TRUE(runPolling([&] {
            TKonsole* k = Konsole();
            if (!geschlossen && k && k->Text().contains("Zeile 1")) {
                geschlossen = true;
                schliessen(k);
            }
        })) << way;
        EXPECT_TRUE(geschlossen) << way;
        EXPECT_FALSE(env.exists("ran.txt")) << way;  // ended before its last step
        EXPECT_EQ(LastExitStatus(), -1) << way;
        EXPECT_TRUE(LastRunClosedByUser()) << way;
        EXPECT_EQ(LastErrorOrOutputLine(), QStringLiteral("Ende")) << way;  // the probe's last line before it holds
        EXPECT_FALSE(Konsole()->isVisible()) << way;
    }

    // A program that ends by itself was not closed by the user.
    QFile::remove(env.path("print.txt"));
    ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
    EXPECT_EQ(LastExitStatus(), 3);
    EXPECT_FALSE(LastRunClosedByUser());
    EXPECT_EQ(LastErrorOrOutputLine(), QString());
    ASSERT_TRUE(Konsole()->isVisible());  // a failed run leaves it open
    QTest::keyClick(Konsole()->findChild<QWidget*>(QStringLiteral("KonsolenText")), Qt::Key_Escape);
    EXPECT_FALSE(Konsole()->isVisible());
}

// Escape while the program runs, meant for the main window that a click
// has just raised the console over, or pressed in the console itself: the
// program runs on to its end and the console stays until then.
TEST_F(KonsoleTest, EscapeWhileTheProgramRunsEndsNothing) {
    TZEPHLOMain* main = startMainWindow();
    probe("1 0 600\n");
    QMenuBar* bar = main->menuBar();
    const QPoint ausfuehren = bar->actionGeometry(main->Ausfuehren1->menuAction()).center();
    int escapes = 0;
    bool sichtbarDanach = false;
    ASSERT_TRUE(runPolling([&] {
        TKonsole* k = Konsole();
        if (escapes > 0 || !k || !k->Text().contains("Zeile 1")) return;
        main->activateWindow();
        processEvents();
        QTest::mouseClick(bar, Qt::LeftButton, {}, ausfuehren);  // raises and activates the console
        processEvents();
        QWidget* fokus = QApplication::focusWidget();
        for (QWidget* ziel : std::initializer_list<QWidget*>{fokus ? fokus : k, k->TextFeld(), k}) {
            QTest::keyClick(ziel, Qt::Key_Escape);
            ++escapes;
        }
        processEvents();
        sichtbarDanach = k->isVisible();
    }));
    EXPECT_EQ(escapes, 3);
    EXPECT_TRUE(sichtbarDanach);
    EXPECT_TRUE(env.exists("ran.txt"));  // ran to its end
    EXPECT_EQ(LastExitStatus(), 0);
    EXPECT_FALSE(LastRunClosedByUser());
}

// The filter that lets input through to one window only goes with that
// window: hidden or destroyed, it holds back nothing any more (iconified, it
// stays).
TEST_F(KonsoleTest, TheInputFilterGoesWithItsWindow) {
    QPushButton anderes(QStringLiteral("anderes"));
    anderes.show();
    int klicks = 0;
    QObject::connect(&anderes, &QPushButton::clicked, [&] { ++klicks; });
    const std::pair<const char*, std::function<void(QWidget*&)>> wege[] = {
        {"hidden", [](QWidget*& w) { w->hide(); }},
        {"closed", [](QWidget*& w) { w->close(); }},
        {"destroyed", [](QWidget*& w) {
             delete w;
             w = nullptr;
         }},
    };
    for (const auto& [wie, weg] : wege) {
        SCOPED_TRACE(wie);
        auto* fenster = new QWidget;
        fenster->show();
        processEvents();
        klicks = 0;
        {
            EingabeNurFuer nur(fenster);
            QTest::mouseClick(&anderes, Qt::LeftButton);
            EXPECT_EQ(klicks, 0);
            fenster->showMinimized();
            processEvents();
            QTest::mouseClick(&anderes, Qt::LeftButton);
            EXPECT_EQ(klicks, 0);
            EXPECT_TRUE(nur.Aktiv());
            fenster->showNormal();
            weg(fenster);
            EXPECT_FALSE(nur.Aktiv());
            QTest::mouseClick(&anderes, Qt::LeftButton);
            EXPECT_EQ(klicks, 1);
        }
        QTest::mouseClick(&anderes, Qt::LeftButton);
        EXPECT_EQ(klicks, 2);
        delete fenster;
    }
    // A window destroyed while hidden sends no hide event.
    auto* verborgen = new QWidget;
    EingabeNurFuer nur(verborgen);
    EXPECT_TRUE(nur.Aktiv());
    delete verborgen;
    EXPECT_FALSE(nur.Aktiv());
    QTest::mouseClick(&anderes, Qt::LeftButton);
    EXPECT_EQ(klicks, 3);
}

// A program that writes many lines quickly is shown in batches, at most
// every kStapelMs, not line by line.
TEST_F(KonsoleTest, FastOutputIsShownInBatches) {
    startMainWindow();
    probe("300 1 0\n");
    int anzeigen = 0;
    QElapsedTimer dauer;
    dauer.start();
    QMetaObject::Connection zaehlen;
    ASSERT_TRUE(runPolling([&] {
        if (Konsole() && !zaehlen)
            zaehlen = QObject::connect(Konsole()->TextFeld(), &QPlainTextEdit::textChanged, [&] { ++anzeigen; });
    }));
    QObject::disconnect(zaehlen);
    const qint64 ms = dauer.elapsed();
    ASSERT_TRUE(Konsole());
    EXPECT_TRUE(Konsole()->Text().endsWith(QStringLiteral("Zeile 300\nEnde")));
    // The count depends on how long the run took, not on the 300 lines.
    EXPECT_LE(anzeigen, ms / TKonsole::kStapelMs + 3) << ms << " ms";
}

// Long lines wrap at the window's width: nothing is cut, nothing needs a
// horizontal scroll bar.
TEST_F(KonsoleTest, LongLinesWrap) {
    TZEPHLOMain* main = startMainWindow();
    TKonsole k(main);
    k.show();
    const QString lang = QStringLiteral(" zephlo32: Fehler: ") + QString(150, QLatin1Char('x')) + QStringLiteral(" Ende");
    k.Beginne(QStringLiteral("p"));
    k.Ausgabe(lang.toUtf8() + "\nkurz\n");
    processEvents();
    QPlainTextEdit* feld = k.TextFeld();
    const QTextBlock block = feld->document()->firstBlock();
    ASSERT_EQ(block.text(), lang);
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GE(block.layout()->lineCount(), 2);
    EXPECT_EQ(feld->horizontalScrollBar()->maximum(), 0);
    // Every visual line fits into the viewport.
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), feld->viewport()->width());
}

TEST(KonsoleZeilen, LineEndsEncodingsAndTheLastLine) {
    TKonsole k;
    struct Fall {
        std::vector<QByteArray> stuecke;
        QString text;
        QString letzte;
    } faelle[] = {
        {{"a\r", "\nb\rc\n", "d"}, "a\nb\nc\nd", "d"},
        {{"Pr\xc3\xbc", "fung\n"}, QStringLiteral("Prüfung"), QStringLiteral("Prüfung")},
        {{"Gr\xf6\xdf", "e\r\n"}, QStringLiteral("Größe"), QStringLiteral("Größe")},
        {{"x\r"}, "x", "x"},
        {{" Grund: zu gro\xdf \n", " \n\n"}, QStringLiteral(" Grund: zu groß \n \n"), QStringLiteral("Grund: zu groß")},
        {{" \n"}, " ", ""},
        // The model's error line before its closing line is the reason.
        {{" zephlo32: Fehler: step 2, cell (5, 4, 3): c\n", " ---> Lauf ohne Ergebnis beendet !\n"},
         QStringLiteral(" zephlo32: Fehler: step 2, cell (5, 4, 3): c\n ---> Lauf ohne Ergebnis beendet !"),
         QStringLiteral("zephlo32: Fehler: step 2, cell (5, 4, 3): c")},
    };
    for (const Fall& f : faelle) {
        k.Beginne("p");
        for (const QByteArray& s : f.stuecke) k.Ausgabe(s);
        k.Abschliessen();
        EXPECT_EQ(k.Text(), f.text);
        EXPECT_EQ(k.FehlerOderLetzteZeile(), f.letzte) << f.text.toStdString();
    }
}

}  // namespace
}  // namespace zephlo
