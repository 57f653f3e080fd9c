// The configuration window offscreen with a background bitmap, the
// georeference dialog, building digitising with mouse and keys, the building
// cadastre through the "&Konfiguration" menu and the exchange with a stand-in
// for the outside gridder.
#include "common/paths.h"
#include "common/text.h"
#include "editor/konf_commands.h"
#include "editor/konf_geo_dialogs.h"
#include "editor/konf_dialogs.h"
#include "editor/konf_kataster.h"
#include "editor/konfdlg.h"
#include "harness/gui_harness.h"
#define ZEPHLO_EDITOR_WINDOW_TESTS
#include "editor_fixtures.h"
#include "shell/about.h"
#include "shell/konsole.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace zephlo::test {
namespace {

class EditorGeo : public EditorWindowTest {
protected:
    // A new window that counts as unchanged.
    TKonfDLG* neu(int nx, int ny, int nz, int lx, int ly, int lz) {
        TKonfDLG* w = EditorWindowTest::neu(nx, ny, nz, lx, ly, lz);
        if (w) w->Geaendert = false;
        return w;
    }

    static QPoint cell(TKonfDLG* w, int i, int j) {
        const KonfDaten& k = w->K;
        const int r = k.ny - j;
        return w->Screen(k.GridView((k.XLinien[i - 1].Anzeige + k.XLinien[i].Anzeige) / 2,
                                    (k.YLinien[r].Anzeige + k.YLinien[r + 1].Anzeige) / 2));
    }

    // The building dialog answered with height and name (or cancelled).
    void answerBuilding(const QString& height, const QString& name, bool ok = true, QString* shown = nullptr) {
        whenModal([=](QWidget* d) {
            auto* b = qobject_cast<TDigiHoeheDLG*>(d);
            ASSERT_NE(b, nullptr);
            if (shown) *shown = b->Edit1->text() + QLatin1Char('|') + b->Edit2->text();
            b->Edit1->setText(height);
            b->Edit2->setText(name);
            if (ok)
                b->accept();
            else
                b->reject();
        });
    }

    void ctrlClicks(TKonfDLG* w, std::initializer_list<QPoint> points) {
        for (QPoint p : points) QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::ControlModifier, p);
    }

    // An executable stand-in for the outside gridder in the program folder.
    void gridder(const std::string& script) {
        env.writeFile(QStringLiteral("cubix32"), "#!/bin/sh\n" + script);
        QFile::setPermissions(env.path(QStringLiteral("cubix32")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    Real number(const QString& text) {
        long double v = 0;
        EXPECT_TRUE(TextToReal(text, v)) << text.toStdString();
        return v;
    }
};

TEST_F(EditorGeo, BackgroundBitmapAndGeoreference) {
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 255));
    ASSERT_TRUE(image.save(env.path(QStringLiteral("EIN/karte.bmp")), "BMP"));
    env.writeFile(QStringLiteral("EIN/kaputt.bmp"), "keine Bitmap");
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);

    env.dialogs().choose(env.path(QStringLiteral("EIN/karte.bmp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Bitmap laden ..."));
    ASSERT_EQ(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("Bitmap laden"));
    EXPECT_EQ(env.dialogs().calls()[0].request.filterIndex, 6);
    EXPECT_EQ(env.dialogs().calls()[0].request.fileName, QStringLiteral("*.bmp"));
    EXPECT_TRUE(w->K.BitmapVorhanden);
    EXPECT_NEAR(w->K.BitmapTeiler, 2, 1e-12);
    EXPECT_NEAR(w->K.AnzeigeMaxX, 500, 1e-9);
    EXPECT_FALSE(w->Geaendert);
    EXPECT_FALSE(w->PaintBox1->grab().isNull());
    // A file that is no bitmap is ignored without a message.
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/kaputt.bmp")));
    trigger("&Konfiguration", "&Bitmap laden ...");
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    EXPECT_EQ(w->K.BitmapDatei, ToL1(env.path(QStringLiteral("EIN/karte.bmp"))));
    trigger("&Konfiguration", "Bitmap entfernen");
    EXPECT_FALSE(w->K.BitmapVorhanden);
    EXPECT_NEAR(w->K.AnzeigeMaxX, 100, 1e-9);

    // Two control points: the first by double-clicks and typed coordinates,
    // the second by a double-click, typed coordinates and a second double-click.
    TPassDLG* d = georeferenzieren();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(w->Modus, 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Georeferenzieren"));
    EXPECT_EQ(d->GroupBox1->title(), QStringLiteral("1. Paßpunkt"));
    const QPoint a = cell(w, 2, 2);
    QTest::mouseMove(w->PaintBox1, a);
    EXPECT_EQ(mainWindow()->Label3->text(), QStringLiteral("Georeferenzieren"));
    EXPECT_TRUE(mainWindow()->Label3->isVisible());
    EXPECT_NEAR(number(d->Edit1->text()), 15, 0.5);  // map position of the mouse
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, a);
    EXPECT_TRUE(w->PixelFest);
    const Real ax = number(d->xPixel->text()), ay = number(d->yPixel->text());
    d->Edit1->setText(QStringLiteral("1000"));
    d->Edit2->setText(QStringLiteral("2000"));
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    EXPECT_EQ(d->GroupBox1->title(), QStringLiteral("2. Paßpunkt"));
    EXPECT_FALSE(w->PixelFest);

    const QPoint b = cell(w, 5, 2);
    QTest::mouseMove(w->PaintBox1, b);
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, b);
    const Real bx = number(d->xPixel->text());
    d->Edit1->setText(QString::fromLatin1(RealToText(0, 4, 1000 + (bx - ax) / 2).c_str()));
    d->Edit2->setText(QStringLiteral("2000"));
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, b);
    processEvents();
    EXPECT_EQ(PassDLG(), nullptr);
    EXPECT_EQ(w->Modus, 0);
    EXPECT_TRUE(w->Geaendert);
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    EXPECT_NEAR(w->K.Passpunkte[0].xPixel, ax, 1e-9);
    EXPECT_NEAR(w->K.Passpunkte[0].yPixel, ay, 1e-9);
    EXPECT_EQ(w->K.Passpunkte[0].xKoordinate, 1000);
    EXPECT_NEAR(w->K.Passpunkte[2].yKoordinate, 2000 + (bx - ax) / 2, 1e-3);
    // 0.5 m per display unit now; the grid keeps its map position.
    EXPECT_NEAR(w->K.AnzeigeLaengeX, 100, 1e-3);
    EXPECT_NEAR(w->K.XLinien[3].Modell, 30, 1e-9);
    // The map origin lies 1000 m (2000 display units) west of the first point.
    EXPECT_NEAR(w->K.UrsprungX, ax - 2000, 1e-3);

    // Points closer than 10 display units: the error, the old points stay.
    const auto kept = w->K.Passpunkte;
    d = georeferenzieren();
    ASSERT_NE(d, nullptr);
    QTest::mouseMove(w->PaintBox1, a);
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Die eingegebene Passung ist fehlerhaft:\nDer Abstand der 3 Punkte "
                                          "zueinander muß mindestens 10 Pixel betragen !")}));
    EXPECT_EQ(w->K.Passpunkte[1].xPixel, kept[1].xPixel);
    EXPECT_EQ(w->Modus, 0);
    // Abbruch ends the capture.
    ASSERT_NE(georeferenzieren(), nullptr);
    QTest::mouseClick(PassDLG()->CancelButton, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(PassDLG(), nullptr);
    EXPECT_EQ(w->Modus, 0);

    // Saved as "ref.txt" with the extension changed; then the reset; then loaded back.
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/ref.txt")));
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "Georeferenzierung speichern ...");
    ASSERT_GE(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("Referenzierung speichern"));
    EXPECT_EQ(env.dialogs().calls()[0].request.filterIndex, 4);
    EXPECT_EQ(env.dialogs().calls()[0].request.initialDir, env.path(QStringLiteral("EIN")));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({env.path(QStringLiteral("EIN/ref.txt")) +
                           QStringLiteral(" hat nicht die Dateierweiterung *.PSG! Ändern?")}));
    EXPECT_TRUE(env.exists(QStringLiteral("EIN/ref.PSG")));
    EXPECT_FALSE(env.exists(QStringLiteral("EIN/ref.txt")));
    // An existing file answered No stays as it was.
    const std::string saved = env.readFile(QStringLiteral("EIN/ref.PSG"));
    env.dialogs().choose(env.path(QStringLiteral("EIN/ref.PSG")));
    env.dialogs().answer(No);
    trigger("&Konfiguration", "Georeferenzierung speichern ...");
    EXPECT_EQ(env.dialogs().messages().back(),
              env.path(QStringLiteral("EIN/ref.PSG")) + QStringLiteral(" existiert bereits! Überschreiben?"));
    // The existing file behind a changed extension is asked about as well.
    env.dialogs().choose(env.path(QStringLiteral("EIN/ref")));
    env.dialogs().answer(Yes);
    w->K.Passpunkte[0].xKoordinate = 1;
    trigger("&Konfiguration", "Georeferenzierung speichern ...");
    EXPECT_EQ(env.dialogs().messages().back(),
              env.path(QStringLiteral("EIN/ref.PSG")) + QStringLiteral(" existiert bereits! Überschreiben?"));
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/ref.PSG")), saved);
    w->K.Passpunkte[0].xKoordinate = 1000;

    trigger("&Konfiguration", "Georeferenzierung zurücksetzen");
    EXPECT_EQ(w->K.Passpunkte[1].yPixel, 500);
    EXPECT_NEAR(w->K.AnzeigeLaengeX, 100, 1e-9);  // two units per metre again
    EXPECT_NEAR(w->K.XLinien[3].Modell, 30, 1e-9);

    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/ref.PSG")));
    trigger("&Konfiguration", "Georeferenzierung laden ...");
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("Referenzierung laden"));
    EXPECT_EQ(env.dialogs().calls()[0].request.filterIndex, 5);
    EXPECT_NEAR(w->K.AnzeigeLaengeX, 100, 1e-3);
    EXPECT_EQ(w->K.Passpunkte[0].xKoordinate, 1000);
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/ref.PSG")), saved);
    // A file without valid data changes nothing.
    env.writeFile(QStringLiteral("EIN/leer.psg"), "[Passung0]\nxpixel=1\n");
    env.dialogs().choose(env.path(QStringLiteral("EIN/leer.psg")));
    trigger("&Konfiguration", "Georeferenzierung laden ...");
    EXPECT_EQ(env.dialogs().messages().back(),
              env.path(QStringLiteral("EIN/leer.psg")) + QStringLiteral(" enthält keine gültigen Passungsdaten!"));
    EXPECT_EQ(w->K.Passpunkte[0].xKoordinate, 1000);
    w->Geaendert = false;
}

// The georeference dialog stays on top of the main window: its messages are
// boxes of its own, transient for it, so that a window manager keeps them
// above it (a box of the main window would lie beneath the dialog).
TEST_F(EditorGeo, GeoreferenceMessagesOpenAboveTheDialog) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    TPassDLG* d = georeferenzieren();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A message whose caller names no parent goes over the dialog while it
    // is the active window, else over the main window.
    for (QWidget* aktiv : {static_cast<QWidget*>(d), static_cast<QWidget*>(mainWindow())}) {
        QApplication::setActiveWindow(aktiv);
        processEvents();
        env.dialogs().error(QStringLiteral("Fehler"));
        EXPECT_EQ(env.dialogs().calls().last().parent, aktiv);
    }
    std::unique_ptr<Dialogs> skript = SetDialogs(nullptr);  // Qt's message boxes from here on
    QStringList texte;
    auto beantworte = [&] {
        whenModal([&](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            texte << box->text();
            EXPECT_EQ(box->parentWidget(), d);
            ASSERT_NE(box->windowHandle(), nullptr);
            EXPECT_EQ(box->windowHandle()->transientParent(), d->windowHandle());
            box->accept();
        });
    };
    const QPoint a = cell(w, 2, 2);
    QTest::mouseMove(w->PaintBox1, a);
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, a);
    d->Edit1->setText(QStringLiteral("1e12"));
    beantworte();
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    processEvents();
    // Two points at the same place.
    d->Edit1->setText(QStringLiteral("1000"));
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    beantworte();
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    processEvents();
    SetDialogs(std::move(skript));
    EXPECT_EQ(texte, QStringList({QStringLiteral("Unzulässiger Wert für Koordinaten !"),
                                  QStringLiteral("Die eingegebene Passung ist fehlerhaft:\nDer Abstand der 3 Punkte "
                                                 "zueinander muß mindestens 10 Pixel betragen !")}));
    EXPECT_EQ(PassDLG(), nullptr);
}

// While the georeference dialog is open (it stays on top), the dialogs and
// boxes of the main window's commands are transient for it, so that a window
// manager keeps them above it; once hidden they belong to their own parent
// again.
TEST_F(EditorGeo, MainWindowDialogsOpenAboveTheGeoreferenceDialog) {
    env.writeFile(QStringLiteral("EIN/leer.psg"), "[Passung0]\nxpixel=1\n");
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    TPassDLG* d = georeferenzieren();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->windowHandle(), nullptr);
    QApplication::setActiveWindow(mainWindow());  // the user goes on in the main window
    processEvents();
    // The parameter dialog.
    QString titel;
    QWindow* ueber = nullptr;
    whenModal([&](QWidget* m) {
        titel = m->windowTitle();
        ueber = m->windowHandle()->transientParent();
        static_cast<QDialog*>(m)->reject();
    });
    ASSERT_TRUE(trigger("&Parameter", "&Bearbeiten ..."));
    EXPECT_EQ(titel, QStringLiteral("unbenannte Ini-Datei"));
    EXPECT_EQ(ueber, d->windowHandle());

    // Qt's own file dialog and message box of "Georeferenzierung laden ...".
    std::unique_ptr<Dialogs> skript = SetDialogs(nullptr);
    QStringList gesehen;
    whenModal([&](QWidget* m) {
        auto* datei = qobject_cast<QFileDialog*>(m);
        ASSERT_NE(datei, nullptr);
        gesehen << datei->windowTitle();
        EXPECT_EQ(datei->windowHandle()->transientParent(), d->windowHandle());
        auto* name = datei->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(env.path(QStringLiteral("EIN/leer.psg")));
        static_cast<QDialog*>(datei)->accept();
        whenModal([&](QWidget* b) {
            auto* box = qobject_cast<QMessageBox*>(b);
            ASSERT_NE(box, nullptr);
            gesehen << box->text();
            EXPECT_EQ(box->windowHandle()->transientParent(), d->windowHandle());
            box->accept();
        });
    });
    ASSERT_TRUE(trigger("&Konfiguration", "Georeferenzierung laden ..."));
    processEvents();
    EXPECT_EQ(gesehen, QStringList({QStringLiteral("Referenzierung laden"),
                                    env.path(QStringLiteral("EIN/leer.psg")) +
                                        QStringLiteral(" enthält keine gültigen Passungsdaten!")}));

    // A dialog of a dialog that stands above it keeps belonging to that one.
    {
        QDialog dialog(mainWindow());
        dialog.show();
        QDialog unter(&dialog);
        unter.show();
        EXPECT_EQ(dialog.windowHandle()->transientParent(), d->windowHandle());
        EXPECT_EQ(unter.windowHandle()->transientParent(), dialog.windowHandle());
    }

    // A dialog that lives on belongs to the main window again once hidden,
    // and opens over it alone when the on-top window is gone.
    ASSERT_NE(EFileDlg, nullptr);
    whenModal([&](QWidget* m) {
        ueber = m->windowHandle()->transientParent();
        static_cast<QDialog*>(m)->reject();
    });
    EFileDlg->exec();
    EXPECT_EQ(ueber, d->windowHandle());
    EXPECT_EQ(EFileDlg->windowHandle()->transientParent(), mainWindow()->windowHandle());
    d->reject();
    processEvents();
    ASSERT_EQ(PassDLG(), nullptr);
    whenModal([&](QWidget* m) {
        ueber = m->windowHandle()->transientParent();
        static_cast<QDialog*>(m)->reject();
    });
    EFileDlg->exec();
    EXPECT_EQ(ueber, mainWindow()->windowHandle());
    SetDialogs(std::move(skript));
}

// Windows that opened while the georeference dialog was shown (a box of the
// main window, the console of a failed run that stays open) are transient
// for it; as soon as it closes, by Abbruch, Escape or its close box, they
// belong to the main window again, so that it does not hide them.
TEST_F(EditorGeo, WindowsLentToTheGeoreferenceDialogComeBackWhenItCloses) {
    env.writeFile(QStringLiteral("zephlo32"), "#!/bin/sh\necho 'zephlo32: Fehler: nx zu gross'\nexit 1\n");
    QFile::setPermissions(env.path(QStringLiteral("zephlo32")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startMainWindow();
    ASSERT_NE(neu(5, 5, 3, 50, 50, 30), nullptr);
    QWindow* haupt = mainWindow()->windowHandle();
    ASSERT_NE(AboutBox, nullptr);
    const std::pair<const char*, std::function<void(TPassDLG*)>> wege[] = {
        {"Abbruch", [](TPassDLG* d) { QTest::mouseClick(d->CancelButton, Qt::LeftButton); }},
        {"Escape", [](TPassDLG* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](TPassDLG* d) { d->close(); }},
    };
    for (const auto& [wie, schliesse] : wege) {
        SCOPED_TRACE(wie);
        TPassDLG* d = georeferenzieren();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->windowHandle(), nullptr);
        ASSERT_TRUE(trigger("&Info", "&Info"));
        ASSERT_TRUE(AboutBox->isVisible());
        EXPECT_EQ(AboutBox->windowHandle()->transientParent(), d->windowHandle());
        ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
        TKonsole* k = Konsole();
        ASSERT_NE(k, nullptr);
        ASSERT_TRUE(k->isVisible());  // with the error
        EXPECT_EQ(k->windowHandle()->transientParent(), d->windowHandle());
        schliesse(d);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(AboutBox->windowHandle()->transientParent(), haupt);
        EXPECT_EQ(k->windowHandle()->transientParent(), haupt);
        processEvents();
        EXPECT_EQ(PassDLG(), nullptr);
        // The next failed run shows the same console, over the main window.
        ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
        EXPECT_TRUE(k->isVisible());
        EXPECT_EQ(k->windowHandle()->transientParent(), haupt);
        AboutBox->hide();
        k->hide();
    }
}

TEST_F(EditorGeo, DigitisingWithMouseAndKeys) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    w->Gebudedigitalisieren1->trigger();
    EXPECT_EQ(w->Modus, 2);
    EXPECT_EQ(w->Gebudedigitalisieren1->text(), QStringLiteral("Gebäude digitalisieren beenden"));
    EXPECT_EQ(mainWindow()->Label3->text(), QStringLiteral("Gebäude digitalisieren"));
    EXPECT_TRUE(mainWindow()->Timer1->isActive());

    // Four vertices, Ctrl released: the dialog shows the default and takes height and name.
    const QPoint p[4] = {cell(w, 2, 2), cell(w, 4, 2), cell(w, 4, 4), cell(w, 2, 4)};
    ctrlClicks(w, {p[0], p[1], p[2], p[3]});
    QTest::mouseMove(w->PaintBox1, p[0] + QPoint(3, 3));  // rubber line (Ctrl not held by the move)
    QString shown;
    answerBuilding(QStringLiteral("15.5"), QStringLiteral("Haus"), true, &shown);
    QTest::keyRelease(w, Qt::Key_Control);
    processEvents();
    EXPECT_EQ(shown, QStringLiteral("10.0|Geb_1"));
    ASSERT_EQ(w->K.Gebaeude.size(), 1u);
    const TGebaeude& g = w->K.Gebaeude[0];
    EXPECT_EQ(g.Kennung, "Haus");
    EXPECT_EQ(g.Hoehe, 15.5);
    ASSERT_EQ(g.Punkte.size(), 4u);
    const Vec2 m2 = w->K.BoxToMap(p[2].x(), p[2].y());
    EXPECT_NEAR(g.Punkte[2].X, m2.x, 1e-9);
    EXPECT_NEAR(g.Punkte[2].Y, 35, 1);
    EXPECT_EQ(w->K.AktGebaeude, 0);
    EXPECT_FALSE(w->Geaendert);  // digitising does not change the configuration

    // Two vertices: deleted without a dialog; Cancel in the dialog deletes too.
    ctrlClicks(w, {cell(w, 1, 5), cell(w, 2, 5)});
    QTest::keyRelease(w, Qt::Key_Control);
    EXPECT_EQ(w->K.Gebaeude.size(), 1u);
    ctrlClicks(w, {cell(w, 1, 5), cell(w, 2, 5), cell(w, 2, 4)});
    answerBuilding(QStringLiteral("5"), QStringLiteral("weg"), false);
    QTest::keyRelease(w, Qt::Key_Control);
    processEvents();
    EXPECT_EQ(w->K.Gebaeude.size(), 1u);
    // Ctrl released without new vertices keeps the buildings as they are.
    QTest::keyRelease(w, Qt::Key_Control);
    EXPECT_EQ(w->K.Gebaeude[0].Kennung, "Haus");

    // A second building; a left click selects the nearest, the status shows it,
    // a double-click edits it (a height that is no number becomes 10 m).
    ctrlClicks(w, {cell(w, 5, 1), cell(w, 5, 5), cell(w, 4, 5)});
    answerBuilding(QStringLiteral("8"), QStringLiteral("Turm"));
    QTest::keyRelease(w, Qt::Key_Control);
    processEvents();
    ASSERT_EQ(w->K.Gebaeude.size(), 2u);
    QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, cell(w, 3, 2));
    EXPECT_EQ(w->K.AktGebaeude, 0);
    QTest::mouseMove(w->PaintBox1, cell(w, 3, 3));
    EXPECT_TRUE(mainWindow()->Label1->text().contains(QStringLiteral(" Gebäude-Nr.: 1 Höhe: 15.5")))
        << mainWindow()->Label1->text().toStdString();
    EXPECT_TRUE(mainWindow()->Label2->text().startsWith(QStringLiteral(" y: ")));
    answerBuilding(QStringLiteral("hoch"), QStringLiteral("Halle"));
    QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, cell(w, 3, 2));
    processEvents();
    EXPECT_EQ(w->K.Gebaeude[0].Kennung, "Halle");
    EXPECT_EQ(w->K.Gebaeude[0].Hoehe, 10);
    EXPECT_FALSE(w->PaintBox1->grab().isNull());

    // Delete removes the selected building.
    QTest::keyRelease(w, Qt::Key_Delete);
    ASSERT_EQ(w->K.Gebaeude.size(), 1u);
    EXPECT_EQ(w->K.Gebaeude[0].Kennung, "Turm");
    EXPECT_EQ(w->K.AktGebaeude, 0);

    w->Gebudedigitalisieren1->trigger();
    EXPECT_EQ(w->Modus, 0);
    EXPECT_EQ(w->Gebudedigitalisieren1->text(), QStringLiteral("Gebäude digitalisieren"));
    EXPECT_FALSE(mainWindow()->Timer1->isActive());
    // The buildings are not saved: removing them asks first.
    EXPECT_TRUE(w->GebaeudeGeaendert);
    const QString question =
        QStringLiteral("Die digitalisierten Gebäude sind nicht gespeichert. Sollen sie verworfen werden?");
    env.dialogs().clear();
    env.dialogs().answer(No);
    trigger("&Konfiguration", "Gebäudekataster entfernen");
    EXPECT_EQ(env.dialogs().messages(), QStringList({question}));
    EXPECT_EQ(w->K.Gebaeude.size(), 1u);
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "Gebäudekataster entfernen");
    EXPECT_TRUE(w->K.Gebaeude.empty());
    EXPECT_FALSE(w->GebaeudeGeaendert);
}

TEST_F(EditorGeo, CadastreFilesThroughTheMenu) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    TGebaeude g;
    g.Hoehe = 12;
    g.Kennung = "Geb_1";
    g.Punkte = {{10, 10}, {20, 10}, {20, 30}};
    w->K.Gebaeude.push_back(g);
    const std::string bln = KatasterText(w->K, 1, "");

    env.dialogs().choose(env.path(QStringLiteral("AUS/haus")));
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "Gebäudekataster speichern ...");
    ASSERT_FALSE(env.dialogs().calls().isEmpty());
    const auto& call = env.dialogs().calls()[0];
    EXPECT_EQ(call.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(call.text, QStringLiteral("Gebäudekataster speichern"));
    EXPECT_EQ(call.request.filterIndex, 5);
    EXPECT_EQ(call.request.fileName, QStringLiteral("*.bln"));
    EXPECT_EQ(call.request.initialDir, env.path(QStringLiteral("AUS")));
    EXPECT_EQ(env.dialogs().messages().front(), QStringLiteral(" Gebäudekatasterdatei ") +
                                                     env.path(QStringLiteral("AUS/haus")) +
                                                     QStringLiteral(" hat nicht die Dateierweiterung *.BLN! Ändern?"));
    EXPECT_EQ(env.readFile(QStringLiteral("AUS/haus.BLN")), bln);
    // Overwrite answered No.
    w->K.Gebaeude[0].Hoehe = 99;
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/haus.BLN")));
    trigger("&Konfiguration", "Gebäudekataster speichern ...");
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral(" Gebäudekatasterdatei haus.BLN existiert. Überschreiben?")}));
    EXPECT_EQ(env.readFile(QStringLiteral("AUS/haus.BLN")), bln);

    // A folder that cannot be written: reported, not silent.
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("fehlt/haus.bln")));
    trigger("&Konfiguration", "Gebäudekataster speichern ...");
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Fehler beim Speichern von ") + env.path(QStringLiteral("fehlt/haus.bln"))}));

    trigger("&Konfiguration", "Gebäudekataster entfernen");
    EXPECT_TRUE(w->K.Gebaeude.empty());
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/haus.BLN")));
    trigger("&Konfiguration", "Gebäudekataster laden ...");
    EXPECT_EQ(env.dialogs().calls()[0].request.filterIndex, 7);
    ASSERT_EQ(w->K.Gebaeude.size(), 1u);
    EXPECT_EQ(w->K.Gebaeude[0].Hoehe, 12);
    EXPECT_FALSE(w->Geaendert);

    // Export in the gridder's form; imported with its grid into a window with another spacing.
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/haus.cux")));
    trigger("&Konfiguration", "&Export ...");
    EXPECT_EQ(env.dialogs().calls()[0].request.filter, QStringLiteral("Cubix-Datei (*.cux)|*.cux"));
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("Gebäudekataster im Cubixformat exportieren"));
    EXPECT_TRUE(env.dialogs().messages().isEmpty());
    TKonfDLG* v = neu(5, 5, 3, 100, 100, 30);
    ASSERT_NE(v, nullptr);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/haus.cux")));
    env.dialogs().answer(Yes);
    trigger("&Konfiguration", "&Import ...");
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("Gebäudekataster im Cubixformat laden"));
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Soll die Gitterverteilung aus der Gebäudekatasterdatei übernommen werden ?")}));
    EXPECT_NEAR(v->K.XLinien[2].Modell, 20, 1e-9);
    EXPECT_NEAR(v->K.LaengeX, 50, 1e-9);
    EXPECT_NEAR(v->K.AnzeigeLaengeX, 100, 1e-9);
    ASSERT_EQ(v->K.Gebaeude.size(), 1u);
    EXPECT_EQ(v->K.Gebaeude[0].Punkte[2].Y, 30);
    EXPECT_TRUE(v->Geaendert);  // grid, origin and rotation were taken
    EXPECT_FALSE(v->GebaeudeGeaendert);
    v->Geaendert = false;
    // A file refused after its origin was read (-8) leaves the window as it was.
    KonfDaten other = v->K;
    other.RefX = 500;
    other.Gebaeude.clear();
    std::string bad = KatasterText(other, 2, "");
    bad.replace(bad.find("\n0\n"), 3, "\n1\n");
    env.writeFile(QStringLiteral("AUS/falsch.cux"), bad);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/falsch.cux")));
    env.dialogs().answer(No);
    trigger("&Konfiguration", "&Import ...");
    EXPECT_EQ(env.dialogs().messages().back(),
              QStringLiteral("Fehler beim Laden der Gebäudekatasterdatei ! (RC=-8)"));
    EXPECT_EQ(v->K.RefX, 0);
    EXPECT_EQ(v->K.Gebaeude.size(), 1u);
    // Other cell counts: the error with its code.
    TKonfDLG* x = neu(6, 5, 3, 60, 50, 30);
    ASSERT_NE(x, nullptr);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("AUS/haus.cux")));
    trigger("&Konfiguration", "&Import ...");
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Fehler beim Laden der Gebäudekatasterdatei ! (RC=-1)")}));
    EXPECT_TRUE(x->K.Gebaeude.empty());
}

TEST_F(EditorGeo, GridderExchange) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    // Without buildings there is nothing to grid.
    trigger("&Konfiguration", "Gebäudekataster gridden");
    EXPECT_EQ(env.dialogs().messages(),
              QStringList({QStringLiteral("Es sind noch keine Gebäude digitalisiert worden.\nd.h. es gibt auch noch "
                                          "nichts zu gridden !")}));
    TGebaeude g;
    g.Punkte = {{10, 10}, {30, 10}, {30, 20}};
    w->K.Gebaeude.push_back(g);

    // The stand-in checks what the window hands over and answers with levels.
    gridder(
        "[ \"$(cat CUBIX.CFG)\" = \"~GEBKATA\" ] || exit 1\n"
        "[ \"$(sed -n 2p '~GEBKATA.CUX')\" = \"5 5 3\" ] || exit 1\n"
        "grep -q '^4 1  10.00 $' '~GEBKATA.CUX' || exit 1\n"
        "cat > '~GEBKATA.INP' <<'X'\n"
        "   5   5   3  90.0 0.0 0.0\n"
        " 0 10 20 30 40 50\n 0 10 20 30 40 50\n 0 10 20 30\n"
        "  0  0  0  0  0\n  0  0  0  0  0\n  0  0  0  0  0\n  0  2  2  0  0\n  0  0  0  0  0\n"
        "X\n");
    env.dialogs().clear();
    trigger("&Konfiguration", "Gebäudekataster gridden");
    EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
    EXPECT_EQ(w->K.Zelle(2, 2).Level, 2);
    EXPECT_EQ(w->K.Zelle(3, 2).Level, 2);
    EXPECT_EQ(w->K.Zelle(2, 3).Level, 0);
    EXPECT_TRUE(w->Geaendert);
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_EQ(env.readFile(QStringLiteral("CUBIX.CFG")), "~GEBKATA\n");
    const std::string head = "WinZephlo Geb\xe4udedigitalisierung. Erstellt am: ";
    EXPECT_EQ(env.readFile(QStringLiteral("~GEBKATA.CUX")).substr(0, head.size()), head);

    // A gridder that writes no answer: the levels stay (also when an old
    // answer lies in the folder) and the main window is usable.
    gridder("exit 0\n");
    env.writeFile(QStringLiteral("~GEBKATA.INP"), "1\n2\n3\n4\n 3 3 3 3 3\n");
    w->Geaendert = false;
    trigger("&Konfiguration", "Gebäudekataster gridden");
    EXPECT_EQ(w->K.Zelle(2, 2).Level, 2);
    EXPECT_EQ(w->K.Zelle(1, 5).Level, 0);
    EXPECT_FALSE(w->Geaendert);
    EXPECT_TRUE(mainWindow()->isEnabled());

    // An answer with a level above nz: nothing of it is taken, it is reported.
    gridder(
        "printf '1\\n2\\n3\\n4\\n 1 1 1 1 1\\n 1 9 1 1 1\\n' > '~GEBKATA.INP'\n");
    env.dialogs().clear();
    trigger("&Konfiguration", "Gebäudekataster gridden");
    EXPECT_EQ(w->K.Zelle(5, 5).Level, 0);
    EXPECT_EQ(w->K.Zelle(1, 4).Level, 0);
    EXPECT_EQ(w->K.Zelle(2, 2).Level, 2);
    EXPECT_FALSE(w->Geaendert);
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages()[0].contains(QStringLiteral("Zeile 6: Gebäudehöhe (Level) von 0 bis 3")));
}

// A reference file whose control points span no triangle is not taken: the
// window keeps the default georeference and saves finite grid lines. A value
// that still cannot be written is refused with the reason, the file on disk
// stays as it was and the changes stay marked.
TEST_F(EditorGeo, DegenerateReferenceFileAndUnwritableValues) {
    const std::string original = read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp");
    env.writeFile(QStringLiteral("EIN/strasse.inp"), original);
    env.writeFile(QStringLiteral("EIN/strasse.REF"),
                  "Referendaten f\xfcr Datei: x\n0 0 0 0\n0 0 0 0\n0 0 0 0\nFALSE\n");
    startMainWindow();
    env.dialogs().choose(env.path(QStringLiteral("EIN/strasse.inp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
    TKonfDLG* w = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->K.Passpunkte[1].yPixel, 500);
    EXPECT_TRUE(std::isfinite(w->K.Zoom));
    env.dialogs().clear();
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/strasse.inp")).substr(0, 200), original.substr(0, 200));

    // A georeference broken in memory gives NaN metre values: refused.
    const std::string saved = env.readFile(QStringLiteral("EIN/strasse.inp"));
    for (TPasspunkt& p : w->K.Passpunkte) p = TPasspunkt{};
    w->K.UpdatePassDeterminants();
    w->Geaendert = true;
    env.dialogs().clear();
    ASSERT_TRUE(trigger("&Konfiguration", "&Speichern"));
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    const QString message = env.dialogs().messages().front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler beim Speichern von "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("strasse.inp: Die x-Gitterlinie 0 ist nicht speicherbar (NAN); die "
                                                "Konfiguration wird nicht gespeichert")))
        << message.toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("EIN/strasse.inp")), saved);
    EXPECT_TRUE(w->Geaendert);
    w->K.ResetGeoref();
    w->Geaendert = false;
}

// Changes of grid heights and digitised buildings are not lost on close
// without a question.
TEST_F(EditorGeo, CloseAsksAboutHeightsAndDigitisedBuildings) {
    env.writeFile(QStringLiteral("EIN/strasse.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp"));
    startMainWindow();
    env.dialogs().choose(env.path(QStringLiteral("EIN/strasse.inp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
    TKonfDLG* w = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(w, nullptr);
    // A grid height changed in its dialog.
    TZChaDLG* z = ZChaDLG();
    z->Activate(w);
    z->SEk->setValue(3);
    z->Edit1->setText(QStringLiteral("3.6"));
    z->Edit1Exit();
    z->reject();
    EXPECT_TRUE(w->Geaendert);
    // A digitised building.
    w->ToggleDigitise();
    ctrlClicks(w, {cell(w, 2, 2), cell(w, 5, 2), cell(w, 5, 5)});
    answerBuilding(QStringLiteral("12"), QStringLiteral("Halle"));
    QTest::keyRelease(w, Qt::Key_Control);
    processEvents();
    ASSERT_EQ(w->K.Gebaeude.size(), 1u);
    EXPECT_TRUE(w->GebaeudeGeaendert);
    w->ToggleDigitise();

    // Close: No to the configuration, Cancel to the buildings keeps the window.
    const QString konf = QStringLiteral("Möchten Sie die Änderungen in strasse.inp speichern?");
    const QString gebaeude = QStringLiteral("Möchten Sie die digitalisierten Gebäude als Gebäudekataster speichern?");
    env.dialogs().clear();
    env.dialogs().answer(No);
    env.dialogs().answer(Cancel);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    EXPECT_EQ(env.dialogs().messages(), QStringList({konf, gebaeude}));
    ASSERT_EQ(mainWindow()->ActiveChildAs<TKonfDLG>(), w);
    // Yes to the buildings saves them as a cadastre, then the window closes.
    env.dialogs().clear();
    env.dialogs().answer(No);
    env.dialogs().answer(Yes);
    env.dialogs().choose(env.path(QStringLiteral("AUS/halle.bln")));
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    EXPECT_EQ(env.dialogs().messages(), QStringList({konf, gebaeude}));
    EXPECT_NE(env.readFile(QStringLiteral("AUS/halle.bln")).find(" Halle"), std::string::npos);
    EXPECT_EQ(mainWindow()->ActiveChildAs<TKonfDLG>(), nullptr);
}

// Names in files are Latin-1, names on disk UTF-8: the reference file of
// "Straße.inp" is "Straße.REF", its bitmap name is read as Latin-1, and a
// bitmap that cannot be loaded keeps its name and divisor in the file.
TEST_F(EditorGeo, ReferenceFileNamesAndAMissingBitmap) {
    const std::string konf = read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp");
    env.writeFile(QStringLiteral("EIN/Straße.inp"), konf);
    const std::string points =
        " 0.00000000000000E+0000  0.00000000000000E+0000  3.45678000000000E+0006  5.43210000000000E+0006\n"
        " 0.00000000000000E+0000  5.00000000000000E+0002  3.45678000000000E+0006  5.43185000000000E+0006\n"
        " 5.00000000000000E+0002  0.00000000000000E+0000  3.45703000000000E+0006  5.43210000000000E+0006\n";
    const std::string missing = "Referendaten f\xfcr Datei: alt\n" + points +
                                "TRUE\n/nirgends/Karte\xe4.bmp\n 2.00000000000000E+0000\n";
    env.writeFile(QStringLiteral("EIN/Straße.REF"), missing);
    startMainWindow();
    env.dialogs().choose(env.path(QStringLiteral("EIN/Straße.inp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
    TKonfDLG* w = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->K.Passpunkte[0].xKoordinate, 3456780);  // the reference file was found
    EXPECT_FALSE(w->K.BitmapVorhanden);
    trigger("&Konfiguration", "S&chließen");
    processEvents();
    const std::string ref = env.readFile(QStringLiteral("EIN/Straße.REF"));
    const std::string head = "Referendaten f\xfcr Datei: " + utf8_to_latin1(ToPath(env.path(QStringLiteral("EIN/Straße.inp"))));
    EXPECT_EQ(ref.substr(0, ref.find('\n')), head);
    EXPECT_EQ(ref.substr(ref.find("TRUE")), "TRUE\n/nirgends/Karte\xe4.bmp\n 2.00000000000000E+0000\n");
    EXPECT_FALSE(file_exists(ToPath(env.prgDir()) + "/EIN/Stra\xdf" "e.REF"));

    // A bitmap whose Latin-1 name stands for a UTF-8 name on disk is loaded.
    QImage bild(40, 20, QImage::Format_RGB32);
    bild.fill(Qt::gray);
    ASSERT_TRUE(bild.save(env.path(QStringLiteral("EIN/Kärtchen.bmp")), "BMP"));
    env.writeFile(QStringLiteral("EIN/Straße.REF"), "Referendaten f\xfcr Datei: alt\n" + points + "TRUE\n" +
                                                       utf8_to_latin1(ToPath(env.path(QStringLiteral("EIN/Kärtchen.bmp")))) +
                                                       "\n 2.00000000000000E+0000\n");
    env.dialogs().choose(env.path(QStringLiteral("EIN/Straße.inp")));
    ASSERT_TRUE(trigger("&Konfiguration", "&Öffnen ..."));
    w = mainWindow()->ActiveChildAs<TKonfDLG>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->K.BitmapVorhanden);

    // A name Latin-1 cannot hold is refused before anything is written.
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/Straße€.inp")));
    EXPECT_FALSE(KonfigurationSpeichernUnter(w));
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages().front().contains(QStringLiteral("enthält Zeichen"))) ;
    EXPECT_FALSE(env.exists(QStringLiteral("EIN/Straße€.inp")));
    // Such a configuration is not opened: its name could not go into the
    // reference file.
    env.writeFile(QStringLiteral("EIN/Straße€.inp"), konf);
    env.dialogs().clear();
    env.dialogs().choose(env.path(QStringLiteral("EIN/Straße€.inp")));
    trigger("&Konfiguration", "&Öffnen ...");
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages().front().startsWith(QStringLiteral("Der Dateiname")));
    EXPECT_EQ(mainWindow()->ActiveChildAs<TKonfDLG>(), w);
    // So is a bitmap whose name could not go into the reference file.
    ASSERT_TRUE(bild.save(env.path(QStringLiteral("EIN/Karte€.bmp")), "BMP"));
    env.dialogs().clear();
    w->LoadBackgroundBitmap(env.path(QStringLiteral("EIN/Karte€.bmp")));
    ASSERT_EQ(env.dialogs().messages().size(), 1);
    EXPECT_TRUE(env.dialogs().messages().front().startsWith(QStringLiteral("Der Name der Bitmap")));
    EXPECT_EQ(w->K.BitmapDatei, utf8_to_latin1(ToPath(env.path(QStringLiteral("EIN/Kärtchen.bmp")))));
    w->Geaendert = false;
}

// Ends the test program with a message, instead of letting it wait for ever,
// when a read blocks on a FIFO (a reader that opens one waits for a writer).
class HangGuard {
public:
    explicit HangGuard(unsigned seconds) {
        std::signal(SIGALRM, &HangGuard::fail);
        ::alarm(seconds);
    }
    ~HangGuard() {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static void fail(int) {
        static const char text[] = "the bitmap was read from a FIFO and the read waited for a writer\n";
        [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
        ::_exit(1);
    }
};

// A FIFO under the name of a background bitmap is refused at once with the
// file layer's message, whether the bitmap is loaded by the bitmap command or
// named by the reference file of a configuration; an ordinary bitmap under
// the same name is loaded either way.
TEST_F(EditorGeo, BitmapNamedByAFifoIsRefusedAtOnce) {
    env.writeFile(QStringLiteral("EIN/karte.inp"), read_file(ZEPHLO_SOURCE_DIR "/data/EIN/strasse.inp"));
    const QString bitmap = env.path(QStringLiteral("EIN/karte.bmp"));
    env.writeFile(QStringLiteral("EIN/karte.REF"),
                  "Referendaten f\xfcr Datei: alt\n"
                  " 0.00000000000000E+0000  0.00000000000000E+0000  3.45678000000000E+0006  5.43210000000000E+0006\n"
                  " 0.00000000000000E+0000  5.00000000000000E+0002  3.45678000000000E+0006  5.43185000000000E+0006\n"
                  " 5.00000000000000E+0002  0.00000000000000E+0000  3.45703000000000E+0006  5.43210000000000E+0006\n"
                  "TRUE\n" + utf8_to_latin1(ToPath(bitmap)) + "\n 2.00000000000000E+0000\n");
    const QString refused = QStringLiteral("Die Datei ") + bitmap +
                            QStringLiteral(" kann nicht gelesen werden: es ist keine gewöhnliche Datei.");
    startMainWindow();
    struct Way {
        const char* name;
        std::function<TKonfDLG*()> load;
    };
    const Way ways[] = {
        // What "&Bitmap laden ..." calls with the chosen name (the scripted
        // file dialog, unlike the platform's, offers regular files only).
        {"bitmap command",
         [&]() -> TKonfDLG* {
             TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
             if (!w) return nullptr;
             env.dialogs().clear();
             w->LoadBackgroundBitmap(bitmap);
             return w;
         }},
        {"reference file",
         [&]() -> TKonfDLG* {
             env.dialogs().clear();
             env.dialogs().choose(env.path(QStringLiteral("EIN/karte.inp")));
             trigger("&Konfiguration", "&Öffnen ...");
             return mainWindow()->ActiveChildAs<TKonfDLG>();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QFile::remove(bitmap);
        ASSERT_EQ(::mkfifo(QFile::encodeName(bitmap).constData(), 0644), 0);
        TKonfDLG* w = nullptr;
        {
            HangGuard guard(20);
            w = way.load();
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(env.dialogs().messages(), QStringList{refused});
        EXPECT_FALSE(w->K.BitmapVorhanden);
        EXPECT_TRUE(w->HintergrundBitmap.isNull());

        QFile::remove(bitmap);
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(bitmap, "BMP"));
        w = way.load();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(env.dialogs().messages().isEmpty()) << env.dialogs().messages().join('|').toStdString();
        EXPECT_TRUE(w->K.BitmapVorhanden);
        EXPECT_EQ(w->HintergrundBitmap.size(), QSize(100, 60));
    }
}

TEST_F(EditorGeo, CommandsDoNothingWithAnotherWindowActive) {
    startMainWindow();
    TKonfDLG* w = neu(5, 5, 3, 50, 50, 30);
    ASSERT_NE(w, nullptr);
    for (QMdiSubWindow* sub : mainWindow()->MdiArea()->subWindowList())
        if (!qobject_cast<TKonfDLG*>(sub->widget())) mainWindow()->MdiArea()->setActiveSubWindow(sub);
    env.dialogs().clear();
    for (const char* item : {"&Bitmap laden ...", "Gebäudekataster laden ...", "Gebäudekataster speichern ...",
                             "Gebäudekataster gridden", "Georeferenzieren ...", "Georeferenzierung laden ...",
                             "Georeferenzierung speichern ...", "&Import ...", "&Export ..."})
        trigger(QStringLiteral("&Konfiguration"), QString::fromUtf8(item));
    EXPECT_TRUE(env.dialogs().calls().isEmpty());
    EXPECT_EQ(PassDLG(), nullptr);
    EXPECT_EQ(w->Modus, 0);
}

}  // namespace
}  // namespace zephlo::test
