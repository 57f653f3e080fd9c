// The main window started offscreen: menus, enabling, settings, session log,
// program folder and the session forms.
#include "harness/gui_harness.h"
#include "shell/about.h"
#include "shell/platform.h"
#include "shell/session_forms.h"
#include "shell/statusun.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>

namespace zephlo {
namespace {

class MainWindowTest : public test::GuiTest {};

TEST_F(MainWindowTest, MenusCaptionsAndHints) {
    startMainWindow();
    EXPECT_EQ(itemCaptions("&Konfiguration"),
              QStringList({"&Neu", "&Öffnen ...", "&Speichern", "Speichern &unter ...", "S&chließen", "-",
                           "&Bitmap laden ...", "Bitmap entfernen", "-", "Gebäudekataster laden ...",
                           "Gebäudekataster speichern ...", "Gebäudekataster entfernen", "Gebäudekataster gridden",
                           "-", "Georeferenzieren ...", "Georeferenzierung zurücksetzen",
                           "Georeferenzierung laden ...", "Georeferenzierung speichern ...", "-", "&Import ...",
                           "&Export ...", "-", "Einstellungen ...", "-", "Druckereinstellung ...", "&Drucken ...",
                           "-", "&Beenden"}));
    EXPECT_EQ(itemCaptions("&Parameter"),
              QStringList({"&Bearbeiten ...", "&Öffnen ...", "&Speichern", "Speichern &unter"}));
    EXPECT_EQ(itemCaptions("&Ausführen"),
              QStringList({"&Einzelsituation", "&Mehrere Anströmwinkel ...", "&Batchbetrieb ...",
                           "&Statistische Kennwerte berechnen ...", "-", "&Abbrechen"}));
    EXPECT_EQ(itemCaptions("&Grafik"), QStringList({"&Ergebnisdatei öffnen ...", "-", "&Drucken ...",
                                                    "&Exportieren ...", "-", "Einstellungen ..."}));
    EXPECT_EQ(itemCaptions("&Fenster").mid(0, 4),
              QStringList({"Ü&berlappend", "&Nebeneinander", "&Symbole anordnen", "&Alle verkleinern"}));
    EXPECT_EQ(itemCaptions("&Info"), QStringList({"&Info"}));

    TZEPHLOMain* m = mainWindow();
    EXPECT_EQ(m->Parameter1->menuAction()->statusTip(), QStringLiteral("Steuerparameter"));
    EXPECT_EQ(m->Fenster1->menuAction()->statusTip(), QStringLiteral("Befehle zum Anordnen von Fenstern"));
    EXPECT_EQ(m->Info1->menuAction()->statusTip(), QStringLiteral("Hilfethemen"));
    EXPECT_EQ(action("&Fenster", "Ü&berlappend")->statusTip(), QStringLiteral("Fenster überlappend anordnen"));
    EXPECT_EQ(action("&Fenster", "&Nebeneinander")->statusTip(), QStringLiteral("Fenster nicht überlappend anordnen"));
    EXPECT_EQ(action("&Fenster", "&Symbole anordnen")->statusTip(),
              QStringLiteral("Fenstersymbole am unteren Rand des Hauptfensters anordnen"));
    EXPECT_EQ(action("&Fenster", "&Alle verkleinern")->statusTip(), QStringLiteral("Alle Fenster verkleinern"));
    for (QAction* menu : m->menuBar()->actions())
        for (QAction* a : menu->menu()->actions()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    const std::pair<const char*, const char*> buttons[] = {
        {"SBKonfNeu", "Neue Konfigurationsdatei anlegen"}, {"SBKonfOpen", "Konfigurationsdatei öffnen"},
        {"SBKonfSave", "Konfigurationsdatei speichern"},   {"SBKonfSaveAs", "Konfigurationsdatei speichern unter"},
        {"OpenBtn", "Parameterdatei öffnen"},              {"SaveBtn", "Parameterdatei speichern"},
        {"SBIniSaveAs", "Parameterdatei speichern unter"}};
    const auto tools = m->SpeedPanel->findChildren<QToolButton*>();
    ASSERT_EQ(tools.size(), 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(tools[k]->objectName(), QString::fromLatin1(buttons[k].first));
        EXPECT_EQ(tools[k]->toolTip(), QString::fromUtf8(buttons[k].second));
        EXPECT_EQ(tools[k]->size(), QSize(24, 24));
    }
    EXPECT_EQ(m->SpeedPanel->height(), 34);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("WinZEPHLO Version 1.36 32bit"));
    EXPECT_FALSE(action("&Ausführen", "&Abbrechen")->isEnabled());
    EXPECT_TRUE(action("&Ausführen", "&Einzelsituation")->isEnabled());
    EXPECT_FALSE(m->Timer1->isActive());
    EXPECT_EQ(m->Timer1->interval(), 1000);
}

TEST_F(MainWindowTest, StartSetsProgramFolderAndOpensSessionLog) {
    env.writeFile("kill.me", "Kill me as soon as possible\n");  // leftover, any case
    startMainWindow();
    EXPECT_EQ(PrgDir, env.prgDir());
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(env.prgDir()).canonicalFilePath());
    EXPECT_FALSE(env.exists("KILL.ME"));
    EXPECT_EQ(Sprache, QStringLiteral("Deutsch"));
    TZEPHLOMain* m = mainWindow();
    EXPECT_TRUE(m->Ueberschreiben);
    EXPECT_EQ(m->StapelModus, 0);
    EXPECT_EQ(m->JobListe, env.prgDir() + "/JOB.LST");
    EXPECT_TRUE(env.dialogs().calls().isEmpty());

    ASSERT_NE(StatusDLG, nullptr);
    EXPECT_EQ(StatusDLG->windowTitle(), QStringLiteral("Statusinformation"));
    ASSERT_EQ(sessionLog().size(), 1);
    EXPECT_TRUE(sessionLog()[0].startsWith(QStringLiteral("ZEPHLO-Session eröffnet am: ")));
    EXPECT_GT(sessionLog()[0].size(), 30);
    // The log window lies along the bottom of the client area, 150 high.
    auto* sub = qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->height(), 150);
    EXPECT_EQ(sub->geometry().bottom() + 1, m->MdiArea()->viewport()->height());
    // Closing it only minimises it.
    sub->close();
    processEvents();
    EXPECT_EQ(StatusDLG->parentWidget(), sub);
    EXPECT_TRUE(sub->isMinimized());

    SessionLog(QStringLiteral("Gebäude ä"));
    closeMainWindow();
    EXPECT_EQ(StatusDLG, nullptr);
    const std::string saved = env.readFile("AUS/~status.log");
    EXPECT_EQ(saved.substr(0, 28), "ZEPHLO-Session er\xF6" "ffnet am: ");  // Latin-1
    EXPECT_NE(saved.find("Geb\xE4ude \xE4\n"), std::string::npos);
}

TEST_F(MainWindowTest, SessionLogThatCannotBeSavedIsToldAtExit) {
    startMainWindow();
    // A folder in the place of the log file.
    QDir(env.prgDir()).mkpath(QStringLiteral("AUS/~status.log"));
    const QString log = env.path(QStringLiteral("AUS/~status.log"));
    env.dialogs().clear();
    closeMainWindow();
    EXPECT_EQ(env.dialogs().messages().join('|').toStdString(),
              ("Das Sitzungsprotokoll wurde nicht gespeichert.\nDie Datei " + log +
               " kann nicht geschrieben werden: ein Ordner dieses Namens existiert.")
                  .toStdString());
    ASSERT_EQ(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].type, MsgType::Error);
    EXPECT_EQ(env.dialogs().calls()[0].parent, nullptr);
    EXPECT_TRUE(QFileInfo(log).isDir());
}

// A window manager maximises the main window only after it has been shown:
// the session log lies along the bottom of the client area, over its whole
// width, at the size the client area ends up with, until the user places it.
TEST_F(MainWindowTest, SessionLogLiesAlongTheBottomOfTheMaximisedWindow) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QWidget* client = m->MdiArea()->viewport();
    auto amBoden = [client] { return QRect(0, client->height() - 150, client->width(), 150); };
    EXPECT_EQ(sub->geometry(), amBoden());
    const QSize vorher = client->size();
    m->showMaximized();
    processEvents();
    ASSERT_TRUE(m->isMaximized());
    ASSERT_NE(client->size(), vorher);
    EXPECT_EQ(sub->geometry(), amBoden());

    // Moved by the user: it stays where it was put.
    sub->move(20, 30);
    const QRect gesetzt = sub->geometry();
    const QSize maximiert = client->size();
    m->showNormal();
    m->resize(700, 500);
    processEvents();
    ASSERT_NE(client->size(), maximiert);
    EXPECT_EQ(sub->geometry(), gesetzt);
}

// The restore button in the menu bar of a maximised child (minimise,
// restore, close lie side by side in the menu bar's right corner).
void RestoreButtonKlicken(TZEPHLOMain* m) {
    QWidget* knoepfe = m->menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(knoepfe, nullptr);
    ASSERT_TRUE(knoepfe->isVisible());
    QTest::mouseClick(knoepfe, Qt::LeftButton, Qt::NoModifier, QPoint(knoepfe->width() / 2, knoepfe->height() / 2));
}

// A maximised session log keeps following the work area: the frame shrinks
// while the log is maximised (it was maximised by the user, or it became the
// active child of a maximised one), and restored through the menu bar's
// button it lies along the bottom of the smaller work area, and goes on
// following it, also through the next round. Once moved it stays put, but
// a place that the shrunken area no longer shows is brought back in.
TEST_F(MainWindowTest, MaximisedSessionLogRestoredAfterTheFrameShrankLiesInTheWorkArea) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    auto* log = qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget());
    ASSERT_NE(log, nullptr);
    const QWidget* client = m->MdiArea()->viewport();
    auto amBoden = [client] { return QRect(0, client->height() - 150, client->width(), 150); };
    auto rahmen = [m](int breite, int hoehe) {
        m->resize(breite, hoehe);
        processEvents();
    };
    for (int runde = 0; runde < 2; ++runde) {
        rahmen(1280, 1000);  // as maximised on a large screen
        EXPECT_EQ(log->geometry(), amBoden()) << runde;
        log->showMaximized();
        processEvents();
        ASSERT_TRUE(log->isMaximized());
        rahmen(853, 682);  // back to its normal size
        RestoreButtonKlicken(m);
        processEvents();
        ASSERT_FALSE(log->isMaximized()) << runde;
        EXPECT_TRUE(client->rect().contains(log->geometry())) << runde;
        EXPECT_EQ(log->geometry(), amBoden()) << runde;
        rahmen(700, 500);
        EXPECT_EQ(log->geometry(), amBoden()) << runde;
    }
    // Minimised in between, the same.
    log->showMinimized();
    processEvents();
    rahmen(1280, 1000);
    log->showNormal();
    processEvents();
    EXPECT_EQ(log->geometry(), amBoden());

    // Placed by the user, near the bottom of the large area: it stays where
    // it is while the area shows it, and comes back into the smaller one.
    log->setGeometry(40, client->height() - 200, 600, 150);
    const QRect gesetzt = log->geometry();
    rahmen(1280, 990);
    EXPECT_EQ(log->geometry(), gesetzt);
    log->showMaximized();
    processEvents();
    rahmen(853, 682);
    log->showNormal();
    processEvents();
    EXPECT_TRUE(client->rect().contains(log->geometry())) << log->geometry().y();
    EXPECT_EQ(log->geometry().left(), gesetzt.left());
    EXPECT_EQ(log->size(), gesetzt.size());
    const QRect zurueck = log->geometry();
    rahmen(900, 700);  // no longer follows
    EXPECT_EQ(log->geometry(), zurueck);
}

// Every child is kept within reach of the work area: restored from
// maximised or minimised, or when the area shrinks, a child that would lie
// outside it is moved in, and shrunk where it is larger. One that was
// placed hanging over the edge stays there while a piece of its title bar
// remains in the area.
TEST_F(MainWindowTest, ChildrenStayWithinReachOfTheWorkArea) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    const QWidget* client = m->MdiArea()->viewport();
    auto rahmen = [m](int breite, int hoehe) {
        m->resize(breite, hoehe);
        processEvents();
    };
    auto innen = [client](QMdiSubWindow* sub) { return client->rect().contains(sub->geometry()); };
    const struct {
        const char* was;
        QPoint ort;   // in the large area (1280 x 1000 frame)
        QSize groesse;
        Qt::WindowState zustand;  // while the area shrinks
    } faelle[] = {
        {"unten rechts, maximiert", {700, 600}, {400, 300}, Qt::WindowMaximized},
        {"rechts, Titelleiste bliebe sichtbar, maximiert", {600, 300}, {400, 300}, Qt::WindowMaximized},
        {"unten rechts, minimiert", {700, 600}, {400, 300}, Qt::WindowMinimized},
        {"unten rechts", {700, 600}, {400, 300}, Qt::WindowNoState},
        {"groesser als der kleine Bereich", {10, 10}, {1000, 800}, Qt::WindowNoState},
        {"groesser, maximiert", {10, 10}, {1000, 800}, Qt::WindowMaximized},
    };
    for (const auto& fall : faelle) {
        rahmen(1280, 1000);
        auto* w = new QWidget;
        QMdiSubWindow* sub = m->AddMdiChild(w, fall.groesse);
        sub->move(fall.ort);
        processEvents();
        ASSERT_TRUE(innen(sub)) << fall.was;
        if (fall.zustand == Qt::WindowMaximized) sub->showMaximized();
        if (fall.zustand == Qt::WindowMinimized) sub->showMinimized();
        processEvents();
        rahmen(853, 682);
        sub->showNormal();
        processEvents();
        EXPECT_TRUE(innen(sub)) << fall.was << " " << sub->geometry().x() << "," << sub->geometry().y() << " "
                                << sub->width() << "x" << sub->height();
        if (fall.groesse.width() <= client->width() && fall.groesse.height() <= client->height())
            EXPECT_EQ(sub->size(), fall.groesse) << fall.was;  // moved, not shrunk
        else
            EXPECT_EQ(sub->size(), fall.groesse.boundedTo(client->size())) << fall.was;
        sub->close();
        processEvents();
    }

    // Hanging over the right edge by the user's drag on its title bar.
    rahmen(1280, 1000);
    QMdiSubWindow* sub = m->AddMdiChild(new QWidget, QSize(400, 300));
    sub->move(100, 100);
    processEvents();
    auto maus = [sub](QEvent::Type art, QPoint imBereich, Qt::MouseButtons tasten) {
        const QPointF lokal = sub->mapFromParent(imBereich);
        QMouseEvent e(art, lokal, sub->mapToGlobal(lokal), Qt::LeftButton, tasten, Qt::NoModifier);
        QApplication::sendEvent(sub, &e);
    };
    const QPoint griff = sub->pos() + QPoint(60, 8);  // on the title bar
    const QPoint ziel(client->width() - 120, 300);
    maus(QEvent::MouseMove, griff, Qt::NoButton);  // the pointer comes over the title bar
    maus(QEvent::MouseButtonPress, griff, Qt::LeftButton);
    maus(QEvent::MouseMove, griff + QPoint(20, 0), Qt::LeftButton);
    maus(QEvent::MouseMove, ziel, Qt::LeftButton);
    maus(QEvent::MouseButtonRelease, ziel, Qt::NoButton);
    processEvents();
    const QRect haengt = sub->geometry();
    ASSERT_GT(haengt.right(), client->width()) << haengt.x();
    rahmen(1270, 990);  // its title bar remains in the area
    EXPECT_EQ(sub->geometry(), haengt);
    sub->showMaximized();
    processEvents();
    sub->showNormal();
    processEvents();
    EXPECT_EQ(sub->geometry(), haengt);
    rahmen(853, 682);  // now it would be out of reach
    EXPECT_TRUE(innen(sub)) << sub->geometry().x() << "," << sub->geometry().y();
    EXPECT_EQ(sub->size(), haengt.size());
    // Inside again: a further shrink keeps it wholly inside.
    rahmen(700, 560);
    EXPECT_TRUE(innen(sub)) << sub->geometry().x() << "," << sub->geometry().y();
}

// The log keeps its last line in view when its window changes size, unless
// the user has scrolled away from the end.
TEST_F(MainWindowTest, SessionLogFollowsItsLastLineAfterAResize) {
    startMainWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget());
    ASSERT_NE(sub, nullptr);
    QScrollBar* bar = StatusDLG->Memo1->verticalScrollBar();
    for (int k = 0; k < 40; ++k) SessionLog(QStringLiteral("Zeile %1").arg(k));
    processEvents();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Maximised and back, as "&Nebeneinander" or the title bar's buttons do.
    sub->showMaximized();
    processEvents();
    sub->showNormal();
    processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    sub->resize(sub->width(), 100);
    processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    SessionLog(QStringLiteral("neu"));
    processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up by the user: the view stays where it is.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int oben = bar->value();
    ASSERT_LT(oben, bar->maximum());
    sub->resize(sub->width(), 90);
    processEvents();
    SessionLog(QStringLiteral("weiter"));
    processEvents();
    EXPECT_EQ(bar->value(), oben);
    // Back at the end it follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    sub->resize(sub->width(), 80);
    SessionLog(QStringLiteral("letzte"));
    processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(MainWindowTest, WrongProgramFolderIsReportedAndStartGoesOn) {
    env.writeFile("KILL.ME", "x");
    startMainWindow(env.prgDir() + "/missing/WinZephlo");
    // (statistics: the statistics dialog then reports its parameter file missing)
    ASSERT_FALSE(env.dialogs().messages().isEmpty());
    ASSERT_EQ(env.dialogs().messages().first(), QStringLiteral("Falscher PrgDir in Ini-Datei !"));
    EXPECT_EQ(env.dialogs().calls()[0].type, MsgType::Error);
    EXPECT_FALSE(mainWindow()->Ueberschreiben);
    EXPECT_TRUE(mainWindow()->JobListe.isEmpty());
    EXPECT_TRUE(env.exists("KILL.ME"));  // not deleted
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(sessionLog().value(0).startsWith(QStringLiteral("ZEPHLO-Session eröffnet am: ")));
}

TEST_F(MainWindowTest, SettingsRoundTrip) {
    // No settings file: defaults.
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    EXPECT_EQ(m->LinienDicke, 1);
    EXPECT_EQ(m->EmissionsFarbe, QColor(0, 128, 0));
    EXPECT_EQ(m->HoehenFarben[0], QColor(255, 0, 0));
    EXPECT_EQ(m->HoehenFarben[7], QColor(128, 255, 236));
    EXPECT_EQ(m->HoehenFarben[13], QColor(255, 0, 0));
    closeMainWindow();
    // After the first exit the file holds "KonfParameter" with "PW" and "EFarbe" only.
    const std::string first = env.readFile(env.settingsFile());
    EXPECT_NE(first.find("[KonfParameter]"), std::string::npos) << first;
    EXPECT_NE(first.find("PW=1"), std::string::npos) << first;
    EXPECT_NE(first.find("EFarbe=32768"), std::string::npos) << first;
    EXPECT_EQ(first.find("Level"), std::string::npos) << first;

    // Changed values are written back; building colours come from the file.
    env.writeFile(env.settingsFile(), first + "[Gebaeudehoehenfarben]\nLevel2=16711680\n");
    startMainWindow();
    m = mainWindow();
    EXPECT_EQ(m->HoehenFarben[1], QColor(0, 0, 255));
    EXPECT_EQ(m->HoehenFarben[2], QColor(0, 0, 255));  // default of Level3
    m->LinienDicke = 3;
    m->EmissionsFarbe = QColor(255, 0, 0);
    closeMainWindow();
    startMainWindow();
    EXPECT_EQ(mainWindow()->LinienDicke, 3);
    EXPECT_EQ(mainWindow()->EmissionsFarbe, QColor(255, 0, 0));
    EXPECT_EQ(mainWindow()->HoehenFarben[1], QColor(0, 0, 255));
}

TEST_F(MainWindowTest, DestroyDeletesLeftoverLibraryFile) {
    startMainWindow();
    env.writeFile("ZEPH_32.dll", "x");
    closeMainWindow();
    EXPECT_FALSE(env.exists("ZEPH_32.dll"));
}

TEST_F(MainWindowTest, UpdateMenuItemsRules) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    const QStringList konfItems = {"&Drucken ...", "&Speichern", "S&chließen", "Speichern &unter ...",
                                   "&Bitmap laden ...", "Georeferenzieren ...", "Georeferenzierung laden ...",
                                   "Georeferenzierung speichern ...", "Bitmap entfernen",
                                   "Georeferenzierung zurücksetzen", "Einstellungen ...", "Gebäudekataster gridden",
                                   "Gebäudekataster laden ...", "Gebäudekataster speichern ...",
                                   "Gebäudekataster entfernen", "&Import ...", "&Export ..."};
    const QStringList always = {"&Neu", "&Öffnen ...", "Druckereinstellung ...", "&Beenden"};
    auto expectKonf = [&](bool enabled) {
        for (const QString& c : konfItems) EXPECT_EQ(action("&Konfiguration", c)->isEnabled(), enabled) << c.toStdString();
        EXPECT_EQ(m->SBKonfSave->isEnabled(), enabled);
        EXPECT_EQ(m->SBKonfSaveAs->isEnabled(), enabled);
        for (const QString& c : always) EXPECT_TRUE(action("&Konfiguration", c)->isEnabled()) << c.toStdString();
    };
    // Only the session log window: configuration commands off, "&Fenster" on.
    ASSERT_EQ(m->MdiChildCount(), 1);
    expectKonf(false);
    for (const QString& c : itemCaptions("&Fenster").mid(0, 4)) EXPECT_TRUE(action("&Fenster", c)->isEnabled());
    EXPECT_FALSE(action("&Parameter", "&Speichern")->isEnabled());
    EXPECT_FALSE(action("&Parameter", "Speichern &unter")->isEnabled());
    EXPECT_FALSE(m->SaveBtn->isEnabled());
    EXPECT_FALSE(m->SBIniSaveAs->isEnabled());
    EXPECT_TRUE(action("&Parameter", "&Bearbeiten ...")->isEnabled());

    // A second child (a configuration or graphics window) enables them.
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("unbenannte Ergebnisdatei"));
    QMdiSubWindow* sub = m->AddMdiChild(child);
    processEvents();
    expectKonf(true);
    ParameterBestaetigt = true;
    m->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(StatusDLG->parentWidget()));
    processEvents();
    EXPECT_TRUE(action("&Parameter", "&Speichern")->isEnabled());
    EXPECT_TRUE(m->SBIniSaveAs->isEnabled());
    ParameterBestaetigt = false;

    // Activating a window hides the status labels and stops the blinking.
    m->Label1->setText(QStringLiteral("Level: 3"));
    m->Label1->show();
    m->Label3->show();
    m->Timer1->start();
    m->MdiArea()->setActiveSubWindow(sub);
    processEvents();
    EXPECT_FALSE(m->Label1->isVisible());
    EXPECT_FALSE(m->Label3->isVisible());
    EXPECT_FALSE(m->Timer1->isActive());

    // Closing the child frees it and disables the commands again.
    sub->close();
    processEvents();
    EXPECT_EQ(m->MdiChildCount(), 1);
    expectKonf(false);
}

TEST_F(MainWindowTest, Timer1BlinksLabel3) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    TZEPHLOMain::SetLabelColor(m->Label3, QColor(255, 0, 0));
    m->Timer1->setInterval(1);
    m->Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([m] { return m->Label3Color() == QColor(0, 0, 255); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([m] { return m->Label3Color() == QColor(255, 0, 0); }, 5000));
}

TEST_F(MainWindowTest, StatusBarShowsFreeMemory) {
    startMainWindow();
    TEStatusBar* bar = mainWindow()->EStatusBar1;
    EXPECT_TRUE(bar->Enabled());
    EXPECT_EQ(bar->UpdateInterval(), 0);
    EXPECT_EQ(bar->height(), 21);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return !bar->Caption().isEmpty(); }, 5000));
    EXPECT_TRUE(bar->Caption().startsWith(QStringLiteral("Freier Speicher : ")));
    EXPECT_TRUE(bar->Caption().endsWith(QStringLiteral("kByte    ")));
    EXPECT_EQ(mainWindow()->Label3->parentWidget(), bar);
}

TEST_F(MainWindowTest, RunLockAndStopRequest) {
    startMainWindow();
    TZEPHLOMain* m = mainWindow();
    int released = 0, cancelled = 0;
    QObject::connect(m, &TZEPHLOMain::ausfuehrenFreigegeben, [&] { ++released; });
    QObject::connect(m, &TZEPHLOMain::abbruchAngefordert, [&] { ++cancelled; });
    m->SperreAusfuehren();
    EXPECT_FALSE(action("&Ausführen", "&Einzelsituation")->isEnabled());
    EXPECT_FALSE(action("&Ausführen", "&Statistische Kennwerte berechnen ...")->isEnabled());
    ASSERT_TRUE(trigger("&Ausführen", "&Abbrechen"));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(env.readFile("KILL.ME"), "Kill me as soon as possible\n");
    EXPECT_EQ(sessionLog().last(), QStringLiteral("Berechnung wird abgebrochen ... bitte warten ..."));
    m->GibAusfuehrenFrei();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(action("&Ausführen", "&Einzelsituation")->isEnabled());
    EXPECT_FALSE(trigger("&Ausführen", "&Abbrechen"));  // disabled again

    // Closing the main window while runs are locked writes the stop file.
    env.writeFile("KILL.ME", "");
    ASSERT_TRUE(QFile::remove(env.path("KILL.ME")));
    m->SperreAusfuehren();
    closeMainWindow();
    EXPECT_TRUE(env.exists("KILL.ME"));
}

TEST_F(MainWindowTest, ErrorInAnEventHandlerDoesNotEndTheProgram) {
    startMainWindow();
    class Throwing : public QObject {
    public:
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("kaputt");
            return QObject::event(e);
        }
    } throwing;
    QApplication::postEvent(&throwing, new QEvent(QEvent::User));
    processEvents();
    EXPECT_EQ(env.dialogs().messages(), QStringList({"kaputt"}));
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(trigger("&Fenster", "&Alle verkleinern"));
}

TEST_F(MainWindowTest, SessionFormsAboutBoxAndWindowCommands) {
    startMainWindow();
    EXPECT_EQ(SessionFormNames().mid(0, 2), QStringList({"TEFileDlg", "TAboutBox"}));
    ASSERT_NE(SessionForm("TAboutBox"), nullptr);
    ASSERT_EQ(SessionForm("TAboutBox"), AboutBox);
    EXPECT_FALSE(AboutBox->isVisible());
    ASSERT_TRUE(trigger("&Info", "&Info"));
    EXPECT_TRUE(AboutBox->isVisible());
    EXPECT_FALSE(AboutBox->isModal());
    EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("Infos"));
    // Title and close only: an X11 window manager offers no minimise/maximise.
    const Qt::WindowFlags flags = AboutBox->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(AboutBox->minimumSize(), AboutBox->maximumSize());
    EXPECT_EQ(AboutBox->Version->text(), QStringLiteral("Version 1.36 32bit"));
    EXPECT_EQ(AboutBox->ProductName->text(), QStringLiteral("WinZephlo"));
    // Left open behind the main window, "Info" brings it back with the
    // keyboard's focus, so that Escape or Return closes it.
    mainWindow()->activateWindow();
    processEvents();
    ASSERT_EQ(QApplication::activeWindow(), mainWindow());
    ASSERT_TRUE(trigger("&Info", "&Info"));
    processEvents();
    EXPECT_EQ(QApplication::activeWindow(), AboutBox);
    AboutBox->close();

    auto* child = new QWidget;
    mainWindow()->AddMdiChild(child);
    processEvents();
    ASSERT_TRUE(trigger("&Fenster", "&Alle verkleinern"));
    for (QMdiSubWindow* sub : mainWindow()->MdiArea()->subWindowList()) EXPECT_TRUE(sub->isMinimized());
    EXPECT_TRUE(trigger("&Fenster", "&Symbole anordnen"));
    EXPECT_TRUE(trigger("&Fenster", "Ü&berlappend"));
    EXPECT_TRUE(trigger("&Fenster", "&Nebeneinander"));
}

TEST_F(MainWindowTest, PrefixPickerTakesNameOfChosenFile) {
    startMainWindow();
    ASSERT_NE(EFileDlg, nullptr);
    EXPECT_EQ(EFileDlg->windowTitle(), QStringLiteral("EFileDlg"));
    EXPECT_EQ(EFileDlg->Edit1->text(), QStringLiteral("KONF"));
    env.writeFile("EIN/STROEM.INP", "x");
    env.dialogs().choose(env.prgDir() + "/EIN/STROEM.INP");
    // Shown modally; the test drives it through the modal-dialog hook.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TEFileDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg->Edit1, &dbl);
        dlg->accept();
    });
    EXPECT_EQ(EFileDlg->exec(), QDialog::Accepted);
    EXPECT_EQ(EFileDlg->Edit1->text(), QStringLiteral("STROEM"));
    ASSERT_EQ(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].request.filter, QStringLiteral("Konfigurationsdatei (*.inp)|*.inp"));
    EXPECT_EQ(env.dialogs().calls()[0].request.fileName, QStringLiteral("*.inp"));
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(env.prgDir() + "/EIN").canonicalFilePath());
}

}  // namespace
}  // namespace zephlo
