// Platform layers of the front end without a window: program start, memory
// status, settings folder and file, the dialog seam and the error guard.
#include "harness/gui_harness.h"
#include "common/paths.h"
#include "editor/konf_file.h"
#include "shell/application.h"
#include "shell/dialogs.h"
#include "shell/konsole.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/shell_settings.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zephlo {
namespace {

using test::FrontEndEnvironment;

TEST(Scexe, RunsProgramInFolderAndWaitsForIt) {
    QTemporaryDir elsewhere;  // a working folder of the test's own, not the program folder
    FrontEndEnvironment env;
    // "ZEPHLO32.EXE" stands for the executable "zephlo32" in the folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEPHLO_PROBE_PROGRAM), env.prgDir() + "/zephlo32"));
    QDir::setCurrent(elsewhere.path());
    EXPECT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
    // The probe sleeps before it writes: the file is there only if scexe waited.
    ASSERT_TRUE(env.exists("ran.txt"));
    EXPECT_EQ(QString::fromStdString(env.readFile("ran.txt")).trimmed(),
              QFileInfo(env.prgDir()).canonicalFilePath());
    EXPECT_TRUE(env.dialogs().calls().isEmpty());
}

TEST(Scexe, ProgramNamesAreFoundWithoutRegardToCase) {
    FrontEndEnvironment env;
    env.writeFile("CUBIX32.exe", "x");
    env.writeFile("wslice32", "x");
    env.writeFile("WSLICE32.EXE", "x");  // both: the name without ".exe" first, as the launcher
    EXPECT_EQ(ResolveProgram("WSLICE32.EXE", env.prgDir()), env.prgDir() + "/wslice32");
    EXPECT_EQ(ResolveProgram("CUBIX32.exe", env.prgDir()), env.prgDir() + "/CUBIX32.exe");
    EXPECT_EQ(ResolveProgram("cubix32.EXE", env.prgDir()), env.prgDir() + "/CUBIX32.exe");
    EXPECT_EQ(ResolveProgram("VPROF32.EXE", env.prgDir()), QString());
}

TEST(Scexe, FailedStartShowsMessage) {
    FrontEndEnvironment env;
    env.writeFile("cslice32", "not a program");  // exists but cannot be started
    for (const char* program : {"MISSING.EXE", "CSLICE32.EXE"}) {
        env.dialogs().clear();
        EXPECT_FALSE(scexe(QString::fromLatin1(program), env.prgDir())) << program;
        ASSERT_EQ(env.dialogs().calls().size(), 1) << program;
        EXPECT_EQ(env.dialogs().calls()[0].type, MsgType::Plain);
        EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("scexe: Fehler bei CreateProcess!"));
    }
}

TEST(GermanTexts, QtDialogsSpeakGerman) {
    auto* app = dynamic_cast<ZephloApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->GermanTranslationsLoaded());
    QFileDialog open(nullptr, QStringLiteral("Öffnen"));
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList labels;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = open.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        labels << label->text();
    }
    EXPECT_EQ(labels, QStringList({"Suchen in:", "Datei&name:", "Dateien des Typs:"}));
    auto* box = open.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Öffnen"));
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QColorDialog colour;
    EXPECT_EQ(colour.windowTitle(), QStringLiteral("Farbauswahl"));
    // The standard buttons of the front end's own dialogs.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Qt's own date texts (the file dialog's date column) follow the system locale.
    EXPECT_EQ(QLocale::system().toString(QDate(2026, 12, 14), QLocale::ShortFormat), QStringLiteral("14.12.26"));
    // ... and so do the names of file types in its type column.
    EXPECT_TRUE(QLocale().uiLanguages().value(0).startsWith(QStringLiteral("de"))) << QLocale().uiLanguages().join(' ').toStdString();
    // Session log and file headers: German date and time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(NowText())
                    .hasMatch())
        << NowText().toStdString();
}

// The detail columns (size, type, date) and the side bar of the file dialog
// show their whole texts, captions included, for a folder as the program
// folder holds: a sub-folder and a result file of some hundred kilobytes.
TEST(GermanTexts, FileDialogShowsWholeTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("EIN")));
    QFile result(dir.filePath(QStringLiteral("ausbr.zwk")));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write(QByteArray(128816, '\0'));
    result.close();
    // Qt keeps the dialog's column widths and side bar width between runs in
    // the user's settings: start from an empty settings folder, as on a fresh
    // machine, without touching the user's own.
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QFileDialog dlg(nullptr, QStringLiteral("Öffnen"), dir.path());
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setViewMode(QFileDialog::Detail);
    FitFileDialog(dlg);
    dlg.show();
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dlg.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(sidebar, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model->rowCount(root) == 2 &&
               !model->data(model->index(dir.filePath(QStringLiteral("ausbr.zwk")), 0).siblingAtColumn(1)).toString().isEmpty();
    }));
    QCoreApplication::processEvents();
    QHeaderView* header = tree->header();
    for (int column = 1; column < header->count(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column), header->sectionSize(column)) << caption.toStdString();
        EXPECT_LT(header->fontMetrics().horizontalAdvance(caption), header->sectionSize(column)) << caption.toStdString();
    }
    EXPECT_LE(sidebar->sizeHintForColumn(0), sidebar->viewport()->width());
    dlg.close();
}

// Window titles are the captions alone. Qt's platform plugins append the
// application's display name to the title a window hands them when the
// program has set one (an unset one follows the application name), unless the
// title already ends with it.
class WindowTitles : public test::GuiTest {
protected:
    static bool displayNameSet() {
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(name + QStringLiteral("-Probe"));
        const bool set = QGuiApplication::applicationDisplayName() != name + QStringLiteral("-Probe");
        QCoreApplication::setApplicationName(name);
        return set;
    }
    // The title the desktop shows for a shown top-level window (UTF-8).
    static std::string desktopTitle(const QWidget* w) {
        if (!w->windowHandle()) return "(no window)";
        const QString title = w->windowHandle()->title();
        const QString display = QGuiApplication::applicationDisplayName();
        if (!displayNameSet() || title.endsWith(display)) return title.toStdString();
        return (title + QStringLiteral(" \u2014 ") + display).toStdString();
    }
};

TEST_F(WindowTitles, NoDisplayNameIsAppended) {
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("WinZephlo"));
    TZEPHLOMain* main = startMainWindow();
    EXPECT_EQ(desktopTitle(main), (QStringLiteral("WinZEPHLO ") + VersionText).toStdString());

    std::string dialog;
    whenModal([&dialog](QWidget* w) {
        dialog = desktopTitle(w);
        w->close();
    });
    ASSERT_TRUE(trigger(QStringLiteral("&Ausführen"), QStringLiteral("&Mehrere Anströmwinkel ...")));
    EXPECT_EQ(dialog, "Stapelbetrieb");

    // The console of a program that fails stays open with its title.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEPHLO_PROBE_PROGRAM), env.prgDir() + "/zephlo32"));
    ASSERT_TRUE(scexe(QStringLiteral("ZEPHLO32.EXE"), env.prgDir()));
    ASSERT_NE(Konsole(), nullptr);
    ASSERT_TRUE(Konsole()->isVisible());
    EXPECT_EQ(desktopTitle(Konsole()), "zephlo32");
    Konsole()->close();
}

TEST(MemoryStatus, AvailablePlusFreeSwap) {
    const std::string meminfo =
        "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    8000123 kB\n"
        "SwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n";
    EXPECT_EQ(FreeMemoryKBytes(meminfo), 9500123u);
    EXPECT_EQ(FreeMemoryKBytes("MemAvailable: 12 kB\n"), 12u);
    EXPECT_EQ(FreeMemoryKBytes("nothing\n"), std::nullopt);
    EXPECT_GT(FreeMemoryKBytes(), 0u);
    EXPECT_EQ(FreeMemoryText(9500123), QStringLiteral("Freier Speicher : 9500123kByte    "));
}

TEST(ShellSettingsFile, MissingFileGivesDefaults) {
    FrontEndEnvironment env;
    EXPECT_EQ(EinstellungsDatei(), env.settingsDir() + "/Zephlo.ini");
    const ShellSettings s = ReadShellSettings(ToPath(EinstellungsDatei()));
    EXPECT_EQ(s.LinienDicke, 1);
    EXPECT_EQ(s.EmissionsFarbe, 32768);
    const std::array<int32_t, 14> expected = {255, 65280, 16711680, 32896, 32768, 8388608, 8421376,
                                              15531904, 8403200, 16646407, 16711820, 16711935, 4194432, 255};
    EXPECT_EQ(s.HoehenFarben, expected);
    EXPECT_EQ(ColorFromTColor(15531904), QColor(128, 255, 236));
    EXPECT_EQ(TColorFromColor(QColor(7, 1, 254)), 16646407);
}

TEST(ShellSettingsFile, ReadsAnyCaseAndWritesBackKeepingOtherLines) {
    FrontEndEnvironment env;
    const std::string path = ToPath(EinstellungsDatei());
    env.writeFile(EinstellungsDatei(),
                  "[StKennDLG]\nLOGEdit= C:\\alt\\stroem.LOG\nEdit1=1,5\n"
                  "[gebaeudehoehenfarben]\nlevel3=4711\n[KONFPARAMETER]\npw=4\n");
    ShellSettings s = ReadShellSettings(path);
    EXPECT_EQ(s.LinienDicke, 4);
    EXPECT_EQ(s.EmissionsFarbe, 32768);
    EXPECT_EQ(s.HoehenFarben[2], 4711);
    EXPECT_EQ(s.HoehenFarben[3], 32896);

    WriteShellSettings(path, 2, 255);
    s = ReadShellSettings(path);
    EXPECT_EQ(s.LinienDicke, 2);
    EXPECT_EQ(s.EmissionsFarbe, 255);
    const std::string text = env.readFile(EinstellungsDatei());
    EXPECT_NE(text.find("LOGEdit= C:\\alt\\stroem.LOG"), std::string::npos) << text;
    EXPECT_NE(text.find("Edit1=1,5"), std::string::npos) << text;
    EXPECT_NE(text.find("level3=4711"), std::string::npos) << text;
}

TEST(ShellSettingsFile, WritingCreatesTheFolder) {
    FrontEndEnvironment env;
    SetSettingsFolder(env.settingsDir() + "/new/sub");
    WriteShellSettings(ToPath(EinstellungsDatei()), 3, 32768);
    EXPECT_EQ(ReadShellSettings(ToPath(EinstellungsDatei())).LinienDicke, 3);
}

TEST(DialogSeam, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters("Alle Dateien (*.*)|*.*|Zephlo.ini (*.ini)|*.ini"),
              QStringList({"Alle Dateien (*)", "Zephlo.ini (*.ini)"}));
    EXPECT_EQ(QtNameFilters("Ini-Dateilisten (*.LST)|*.LST"), QStringList({"Ini-Dateilisten (*.LST)"}));
    EXPECT_EQ(QtNameFilters("Zeitreihen|*.egn;*.egb;*.egr"), QStringList({"Zeitreihen (*.egn *.egb *.egr)"}));
}

TEST(DialogSeam, ScriptedAnswersAndDefaults) {
    FrontEndEnvironment env;
    env.dialogs().answer(Yes);
    env.writeFile("EIN/a.inp", "x");
    env.dialogs().choose(env.path("EIN/a.inp"));
    EXPECT_TRUE(dialogs().askYesNo(MsgType::Warning, "Überschreiben?"));
    EXPECT_FALSE(dialogs().askYesNo(MsgType::Warning, "Nochmal?"));  // nothing queued: No
    EXPECT_EQ(dialogs().message(MsgType::Error, "Fehler", OkOnly), Ok);
    FileDialogRequest request;
    request.title = "Bitmap laden";
    EXPECT_EQ(dialogs().openFile(request), env.path("EIN/a.inp"));
    EXPECT_EQ(dialogs().saveFile(request), QString());  // nothing queued: cancelled
    // An open dialog refuses a name that does not exist; a save dialog takes it.
    env.dialogs().choose(env.path("EIN/neu.inp"));
    env.dialogs().choose(env.path("EIN/neu.inp"));
    EXPECT_EQ(dialogs().openFile(request), QString());
    EXPECT_TRUE(env.dialogs().calls().last().refused);
    EXPECT_EQ(dialogs().saveFile(request), env.path("EIN/neu.inp"));
    EXPECT_FALSE(env.dialogs().calls().last().refused);
    const auto& calls = env.dialogs().calls();
    ASSERT_EQ(calls.size(), 7);
    EXPECT_TRUE(calls[0].scripted);
    EXPECT_FALSE(calls[1].scripted);
    EXPECT_EQ(calls[3].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(calls[3].request.title, QStringLiteral("Bitmap laden"));
    EXPECT_FALSE(calls[4].scripted);
    EXPECT_TRUE(env.dialogs().allAnswersUsed());
}

TEST(Guard, FileErrorsSpeakGermanAndQuoteShortly) {
    FrontEndEnvironment env;
    QDir(env.prgDir()).mkpath("AUS/Ordner.inp");
    const QString ordner = env.path("AUS/Ordner.inp");
    const QString fehlt = env.path("AUS/fehlt/neu.ini");
    EXPECT_FALSE(Guarded("test", [&] { read_file(ToPath(ordner)); }));
    EXPECT_FALSE(Guarded("test", [&] { write_file_atomic(ToPath(fehlt), "x"); }));
    // A configuration whose first word is long Latin-1 text.
    const std::string lang = "Gr\xf6\xdf" "e" + std::string(200, 'x');
    EXPECT_FALSE(Guarded("test", [&] {
        KonfDaten k;
        ReadKonfText("EIN/k.inp", lang + " 3 1 0\n", k);
    }));
    EXPECT_EQ(env.dialogs().messages().join('\n').toStdString(),
              QStringList({"Die Datei " + ordner + " kann nicht gelesen werden: es ist ein Ordner.",
                           "Die Datei " + fehlt + " kann nicht geschrieben werden: Datei oder Ordner existiert nicht.",
                           "EIN/k.inp, Zeile 1: Zellenzahl nx von 2 bis 29 erwartet, gefunden 'Größe" +
                               QString(35, 'x') + "...'"}).join('\n').toStdString());
}

TEST(Guard, ExceptionBecomesErrorBox) {
    FrontEndEnvironment env;
    bool after = false;
    EXPECT_FALSE(Guarded("test", [] { throw std::runtime_error("EIN/konf.inp, line 2: expected a number"); }));
    EXPECT_TRUE(Guarded("test", [&] { after = true; }));
    EXPECT_TRUE(after);
    ASSERT_EQ(env.dialogs().calls().size(), 1);
    EXPECT_EQ(env.dialogs().calls()[0].type, MsgType::Error);
    EXPECT_EQ(env.dialogs().calls()[0].text, QStringLiteral("EIN/konf.inp, line 2: expected a number"));
}

}  // namespace
}  // namespace zephlo
