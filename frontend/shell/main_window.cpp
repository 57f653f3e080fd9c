/*
 * Builds the main window: a row of speed buttons and two labels at the top, the MDI area in the
 * middle and a status bar at the bottom, with the menus wired through addItem. Every button and
 * menu command, the show handler and the settings file access run inside Guarded, so an error ends
 * that step and is reported. The status log window is kept docked along the bottom of the MDI
 * viewport until the user moves it. Other normal children are pulled back into the viewport when
 * it shrinks; an event filter and two per-child properties decide which children to move.
 * SperreAusfuehren and GibAusfuehrenFrei lock and unlock the run commands, and FormCreate reads
 * the shell settings that FormDestroy writes back.
 */
#include "shell/main_window.h"

#include "common/paths.h"
#include "shell/dialogs.h"
#include "shell/platform.h"
#include "shell/statusun.h"
#include "shell/steuerparameter.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace zephlo {

// Session globals. PrgDir is set in FormCreate from the program's folder, and every EIN/AUS path
// and the stop file are built on it. ZEPHLOMain points to the one main window while it exists.
QString PrgDir;
QString Sprache;
const QString VersionText = QStringLiteral("Version 1.36 32bit");
bool ParameterBestaetigt = false;
QString ParameterDateiName;
TZEPHLOMain* ZEPHLOMain = nullptr;

namespace {
// Label3 blinks between these two colours, switching once per Timer1 tick.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Properties of an MDI child: its window state is changing (until the change
// has been handled), and it was placed so that it hangs over the edge of the
// work area.
constexpr const char* kImZustandswechsel = "zephloImZustandswechsel";
// Kept on the QMdiSubWindow as dynamic properties, so the state lives with each child and needs no
// table in the window.
constexpr const char* kUeberDemRand = "zephloUeberDemRand";
// The piece of the title bar that must stay in the work area for a child
// hanging over its edge to be left where it is.
constexpr int kGriffBreite = 16;
// For example, a child pushed left so that only 100 px of its title bar lie inside the area is
// still left there, because 100 is at least 16.
constexpr int kGriffHoehe = 8;

// Only children that are neither minimised, maximised, full-screen nor shaded are docked or moved;
// the others keep whatever place the area gives them.
bool Normal(const QMdiSubWindow* sub) {
    return !(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           !sub->isShaded();
}

// The strip checked is the child's top edge, one title bar high, clipped to the area. A child
// whose top lies above the area is never treated as reachable, however much of its title bar
// shows, so it is always pulled back down.
bool TitelleisteErreichbar(const QMdiSubWindow* sub, const QRect& area) {
    const QRect r = sub->geometry();
    const int hoehe = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    const QRect sichtbar = QRect(r.topLeft(), QSize(r.width(), hoehe)).intersected(area);
    return r.top() >= area.top() && sichtbar.width() >= kGriffBreite && sichtbar.height() >= kGriffHoehe;
}
}  // namespace

// ZEPHLOMain and the dialog and console owners are set before anything else is built, so that
// dialogs shown from FormCreate already have this window as their parent. FormCreate runs last
// because it connects to mdiArea_ and reads the settings into members that buildPanels has
// created.
TZEPHLOMain::TZEPHLOMain(const QString& programFile, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ZEPHLOMain"));
    ZEPHLOMain = this;
    SetDialogParent(this);
    SetConsoleOwner(this);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    buildPanels();
    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SpeedPanel);
    layout->addWidget(mdiArea_, 1);
    layout->addWidget(EStatusBar1);
    setCentralWidget(central);
    FormCreate(programFile);
}

// The global is cleared only if it still names this window, so destroying some other instance
// leaves the live window registered.
TZEPHLOMain::~TZEPHLOMain() {
    FormDestroy();
    if (ZEPHLOMain == this) {
        ZEPHLOMain = nullptr;
        SetConsoleOwner(nullptr);
    }
}

// The panel and the status bar have fixed heights; the MDI area added between them in the
// constructor takes all the remaining height.
void TZEPHLOMain::buildPanels() {
    SpeedPanel = new QWidget(this);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setFixedHeight(34);
    auto* row = new QHBoxLayout(SpeedPanel);
    row->setContentsMargins(4, 5, 8, 5);
    row->setSpacing(2);
    SBKonfNeu = addSpeedButton("SBKonfNeu", "Neue Konfigurationsdatei anlegen", QStyle::SP_FileIcon,
                               &TZEPHLOMain::KonfNeuClick);
    SBKonfOpen = addSpeedButton("SBKonfOpen", "Konfigurationsdatei öffnen", QStyle::SP_DirOpenIcon,
                                &TZEPHLOMain::KonfOeffnenClick);
    SBKonfSave = addSpeedButton("SBKonfSave", "Konfigurationsdatei speichern", QStyle::SP_DialogSaveButton,
                                &TZEPHLOMain::KonfSpeichernClick);
    SBKonfSaveAs = addSpeedButton("SBKonfSaveAs", "Konfigurationsdatei speichern unter", QStyle::SP_DriveFDIcon,
                                  &TZEPHLOMain::KonfSpeichernUnterClick);
    OpenBtn = addSpeedButton("OpenBtn", "Parameterdatei öffnen", QStyle::SP_DialogOpenButton,
                             &TZEPHLOMain::ParOeffnenClick);
    SaveBtn = addSpeedButton("SaveBtn", "Parameterdatei speichern", QStyle::SP_DialogApplyButton,
                             &TZEPHLOMain::ParSpeichernClick);
    SBIniSaveAs = addSpeedButton("SBIniSaveAs", "Parameterdatei speichern unter", QStyle::SP_FileDialogDetailedView,
                                 &TZEPHLOMain::ParSpeichernUnterClick);
    // The buttons are added in this order, configuration commands first and parameter commands
    // second, ahead of a stretch that pushes Label1 and Label2 to the right end.
    for (QToolButton* b : {SBKonfNeu, SBKonfOpen, SBKonfSave, SBKonfSaveAs, OpenBtn, SaveBtn, SBIniSaveAs})
        row->addWidget(b);
    row->addStretch(1);
    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(11);
    bold.setBold(true);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    Label1 = new QLabel(SpeedPanel);
    Label2 = new QLabel(SpeedPanel);
    for (QLabel* l : {Label1, Label2}) {
        l->setFont(bold);
        l->setMinimumWidth(300);
        labels->addWidget(l);
    }
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    row->addLayout(labels);

    EStatusBar1 = new TEStatusBar(this);
    EStatusBar1->setObjectName(QStringLiteral("EStatusBar1"));
    EStatusBar1->SetSectMainBevel(sbLow);
    EStatusBar1->SetSectDateBevel(sbLow);
    EStatusBar1->SetSectTimeBevel(sbLow);
    EStatusBar1->SetAlignDate(TAlign::alLeft);
    EStatusBar1->SetAlignTime(TAlign::alLeft);
    EStatusBar1->SetAlign(TAlign::alBottom);
    EStatusBar1->setFixedHeight(21);
    // The status bar's timer signal runs inside Guarded like a command, so an error while writing
    // the free memory text is reported instead of escaping the event loop.
    connect(EStatusBar1, &TEStatusBar::OnTimer, this, [this] { Guarded("EStatusBar1", [this] { EStatusBar1Timer(); }); });
    EStatusBar1->SetEnabled(true);
    EStatusBar1->SetUpdateInterval(0);
    Label3 = new QLabel(EStatusBar1);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Label3 and StatusLine sit at fixed positions inside the status bar rather than in a layout,
    // so they keep those places whatever the window's width.
    Label3->setGeometry(208, 2, 360, 17);
    StatusLine = new QLabel(EStatusBar1);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setGeometry(572, 2, 10, 17);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One-second tick that flips Label3's colour. UpdateMenuItems and GibAusfuehrenFrei both stop
    // it.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// The icon arrives as an int and is cast back to QStyle::StandardPixmap. The lambda keeps name as
// a bare pointer for Guarded, so name must outlive the button; every caller here passes a string
// literal.
QToolButton* TZEPHLOMain::addSpeedButton(const char* name, const char* hint, int icon, void (TZEPHLOMain::*slot)()) {
    auto* b = new QToolButton(SpeedPanel);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    b->setToolTip(QString::fromUtf8(hint));
    b->setStatusTip(QString::fromUtf8(hint));
    connect(b, &QToolButton::clicked, this, [this, slot, name] { Guarded(name, [this, slot] { (this->*slot)(); }); });
    return b;
}

// Same pattern as addSpeedButton: caption is kept as a pointer for Guarded, so it must be a
// literal. A null hint leaves the tooltip and the status tip unset.
QAction* TZEPHLOMain::addItem(QMenu* menu, const char* caption, void (TZEPHLOMain::*slot)(), const char* hint) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    if (hint) {
        a->setToolTip(QString::fromUtf8(hint));
        a->setStatusTip(QString::fromUtf8(hint));
    }
    connect(a, &QAction::triggered, this, [this, slot, caption] { Guarded(caption, [this, slot] { (this->*slot)(); }); });
    return a;
}

void TZEPHLOMain::buildMenus() {
    using M = TZEPHLOMain;
    QMenuBar* bar = menuBar();
    // Creates a top-level menu; its hint, when given, goes on the menu's own action.
    auto menu = [bar](const char* caption, const char* hint) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        if (hint) {
            m->menuAction()->setToolTip(QString::fromUtf8(hint));
            m->menuAction()->setStatusTip(QString::fromUtf8(hint));
        }
        return m;
    };
    Konfiguration1 = menu("&Konfiguration", nullptr);
    KonfNeu1 = addItem(Konfiguration1, "&Neu", &M::KonfNeuClick);
    KonfOeffnen1 = addItem(Konfiguration1, "&Öffnen ...", &M::KonfOeffnenClick);
    KonfSpeichern1 = addItem(Konfiguration1, "&Speichern", &M::KonfSpeichernClick);
    KonfSpeichernUnter1 = addItem(Konfiguration1, "Speichern &unter ...", &M::KonfSpeichernUnterClick);
    KonfSchliessen1 = addItem(Konfiguration1, "S&chließen", &M::KonfSchliessenClick);
    Konfiguration1->addSeparator();
    BitmapLaden1 = addItem(Konfiguration1, "&Bitmap laden ...", &M::BitmapLadenClick);
    BitmapEntfernen1 = addItem(Konfiguration1, "Bitmap entfernen", &M::BitmapEntfernenClick);
    Konfiguration1->addSeparator();
    KatasterLaden1 = addItem(Konfiguration1, "Gebäudekataster laden ...", &M::KatasterLadenClick);
    KatasterSpeichern1 = addItem(Konfiguration1, "Gebäudekataster speichern ...", &M::KatasterSpeichernClick);
    KatasterEntfernen1 = addItem(Konfiguration1, "Gebäudekataster entfernen", &M::KatasterEntfernenClick);
    KatasterGridden1 = addItem(Konfiguration1, "Gebäudekataster gridden", &M::KatasterGriddenClick);
    Konfiguration1->addSeparator();
    Georeferenzieren1 = addItem(Konfiguration1, "Georeferenzieren ...", &M::GeoreferenzierenClick);
    GeoZuruecksetzen1 = addItem(Konfiguration1, "Georeferenzierung zurücksetzen", &M::GeoZuruecksetzenClick);
    GeoLaden1 = addItem(Konfiguration1, "Georeferenzierung laden ...", &M::GeoLadenClick);
    GeoSpeichern1 = addItem(Konfiguration1, "Georeferenzierung speichern ...", &M::GeoSpeichernClick);
    Konfiguration1->addSeparator();
    Import1 = addItem(Konfiguration1, "&Import ...", &M::ImportClick);
    Export1 = addItem(Konfiguration1, "&Export ...", &M::ExportClick);
    Konfiguration1->addSeparator();
    KonfEinstellungen1 = addItem(Konfiguration1, "Einstellungen ...", &M::KonfEinstellungenClick);
    Konfiguration1->addSeparator();
    Druckereinstellung1 = addItem(Konfiguration1, "Druckereinstellung ...", &M::DruckereinstellungClick);
    KonfDrucken1 = addItem(Konfiguration1, "&Drucken ...", &M::KonfDruckenClick);
    Konfiguration1->addSeparator();
    Beenden1 = addItem(Konfiguration1, "&Beenden", &M::Beenden1Click);

    Parameter1 = menu("&Parameter", "Steuerparameter");
    ParBearbeiten1 = addItem(Parameter1, "&Bearbeiten ...", &M::ParBearbeitenClick);
    ParOeffnen1 = addItem(Parameter1, "&Öffnen ...", &M::ParOeffnenClick);
    ParSpeichern1 = addItem(Parameter1, "&Speichern", &M::ParSpeichernClick);
    ParSpeichernUnter1 = addItem(Parameter1, "Speichern &unter", &M::ParSpeichernUnterClick);

    Ausfuehren1 = menu("&Ausführen", nullptr);
    Einzelsituation1 = addItem(Ausfuehren1, "&Einzelsituation", &M::Einzelsituation1Click);
    Stapelbetrieb2 = addItem(Ausfuehren1, "&Mehrere Anströmwinkel ...", &M::Stapelbetrieb2Click);
    Batchbetrieb1 = addItem(Ausfuehren1, "&Batchbetrieb ...", &M::Batchbetrieb1Click);
    StatistischeKennwerteberechnen1 =
        addItem(Ausfuehren1, "&Statistische Kennwerte berechnen ...", &M::StatistischeKennwerteberechnen1Click);
    Ausfuehren1->addSeparator();
    Beenden2 = addItem(Ausfuehren1, "&Abbrechen", &M::Beenden2Click);
    // "&Abbrechen" starts disabled and stays so until SperreAusfuehren enables it for a run.
    Beenden2->setEnabled(false);

    Grafik1 = menu("&Grafik", nullptr);
    ErgebnisOeffnen1 = addItem(Grafik1, "&Ergebnisdatei öffnen ...", &M::ErgebnisOeffnenClick);
    Grafik1->addSeparator();
    GrafikDrucken1 = addItem(Grafik1, "&Drucken ...", &M::GrafikDruckenClick);
    GrafikExportieren1 = addItem(Grafik1, "&Exportieren ...", &M::GrafikExportierenClick);
    Grafik1->addSeparator();
    GrafikEinstellungen1 = addItem(Grafik1, "Einstellungen ...", &M::GrafikEinstellungenClick);

    Fenster1 = menu("&Fenster", "Befehle zum Anordnen von Fenstern");
    Ueberlappend1 = addItem(Fenster1, "Ü&berlappend", &M::UeberlappendClick, "Fenster überlappend anordnen");
    Nebeneinander1 = addItem(Fenster1, "&Nebeneinander", &M::NebeneinanderClick, "Fenster nicht überlappend anordnen");
    SymboleAnordnen1 = addItem(Fenster1, "&Symbole anordnen", &M::SymboleAnordnenClick,
                               "Fenstersymbole am unteren Rand des Hauptfensters anordnen");
    AlleVerkleinern1 = addItem(Fenster1, "&Alle verkleinern", &M::AlleVerkleinernClick, "Alle Fenster verkleinern");
    Fenster1->addSeparator();
    // The open MDI children, listed below the commands.
    connect(Fenster1, &QMenu::aboutToShow, this, [this] {
        const auto actions = Fenster1->actions();
        for (int k = actions.indexOf(AlleVerkleinern1) + 2; k < actions.size(); ++k) {
            Fenster1->removeAction(actions[k]);
            actions[k]->deleteLater();
        }
        int n = 0;
        for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
            QAction* a = Fenster1->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
            a->setCheckable(true);
            a->setChecked(sub == mdiArea_->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { mdiArea_->setActiveSubWindow(sub); });
        }
    });

    Info1 = menu("&Info", "Hilfethemen");
    InfoItem1 = addItem(Info1, "&Info", &M::InfoClick);
}

// Reads Zephlo.ini under Guarded, so a bad settings file is reported while construction goes on
// with the current colours and line width. PrgDir comes from the program's path, or from
// programFile when one is given.
void TZEPHLOMain::FormCreate(const QString& programFile) {
    Sprache = QStringLiteral("Deutsch");
    setWindowTitle(QStringLiteral("WinZEPHLO ") + VersionText);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TZEPHLOMain::UpdateMenuItems);
    // The connection is kept so that FormDestroy can cut it before the widgets go away.
    focusConnection_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { UpdateMenuItems(); });

    const QString program = programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
    PrgDir = DirPart(program);
    Guarded("Zephlo.ini", [this] {
        const ShellSettings s = ReadShellSettings(ToPath(EinstellungsDatei()));
        LinienDicke = s.LinienDicke;
        EmissionsFarbe = ColorFromTColor(s.EmissionsFarbe);
        for (int k = 0; k < kHoehenFarbenAnzahl; ++k) HoehenFarben[k] = ColorFromTColor(s.HoehenFarben[k]);
    });

    // The session's records start empty (they stay so when PrgDir is wrong).
    AktuelleParameter = DefaultStroemung = DefaultAusbreitung = LaufParameter = TSteuerParameter{};
    ParameterBestaetigt = false;
    // When PrgDir cannot be made the current folder, the error box is shown and the parameter
    // records stay empty, with prgDirOk_ false.
    prgDirOk_ = !PrgDir.isEmpty() && QDir::setCurrent(PrgDir);
    if (!prgDirOk_) {
        dialogs().message(MsgType::Error, QStringLiteral("Falscher PrgDir in Ini-Datei !"), OkOnly);
        return;
    }
    DefaultStroemung = DefaultStroemungsWerte();
    DefaultAusbreitung = DefaultAusbreitungsWerte();
    AktuelleParameter = DefaultStroemung;
    ParameterDateiName.clear();
    Ueberschreiben = true;
    StapelModus = 0;
    JobListe = PrgDir + QStringLiteral("/JOB.LST");
    // A stop file left over from an earlier session is removed, so the first run does not see it
    // and report itself as stopped.
    remove_file(ToPath(PrgDir + QStringLiteral("/KILL.ME")));
}

// showEvent can come more than once (after a minimise, for example); shown_ makes sure FormShow
// runs only on the first one.
void TZEPHLOMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        Guarded("FormShow", [this] { FormShow(); });
    }
}

// Creates the status log child, watches it like any other child and docks it along the bottom.
// Setting statusUnten_ to true marks it as docked.
void TZEPHLOMain::FormShow() {
    // The viewport's filter follows its size; every child is watched where it
    // is added (here and in AddMdiChild).
    mdiArea_->viewport()->installEventFilter(this);
    auto* log = new TStatusDLG;
    statusWindow_ = mdiArea_->addSubWindow(log);
    statusWindow_->setObjectName(QStringLiteral("StatusWindow"));
    KindBeobachten(statusWindow_);
    statusWindow_->show();
    SessionLog(QStringLiteral("ZEPHLO-Session eröffnet am: ") + NowText());
    statusUnten_ = true;
    StatusfensterUntenAnlegen();
}

// For example, a viewport of 1000×600 asks for the rect (0, 450, 1000, 150). The geometry actually
// applied is stored afterwards, because the frame's size limits may change it and later
// comparisons must match exactly.
void TZEPHLOMain::StatusfensterUntenAnlegen() {
    const QSize client = mdiArea_->viewport()->size();
    SetzeKindGeometrie(statusWindow_, QRect(0, client.height() - 150, client.width(), 150));
    statusGesetzt_ = statusWindow_->geometry();  // as the frame's limits let it be
}

// While eigeneGeometrie_ is set, the event filter ignores the Move and Resize events this call
// causes, so they do not count as a user placement. The previous value is restored rather than
// cleared, so nested calls keep the outer flag. The over-edge mark is then computed from the final
// geometry.
void TZEPHLOMain::SetzeKindGeometrie(QMdiSubWindow* sub, const QRect& geometry) {
    const bool vorher = eigeneGeometrie_;
    eigeneGeometrie_ = true;
    sub->setGeometry(geometry);
    eigeneGeometrie_ = vorher;
    sub->setProperty(kUeberDemRand, !mdiArea_->viewport()->rect().contains(sub->geometry()));
}

void TZEPHLOMain::KindBeobachten(QMdiSubWindow* sub) { sub->installEventFilter(this); }

// Runs from the zero-delay timer that eventFilter posts, after the area has finished restoring the
// child. A status window still at exactly its docked geometry is docked again to the current
// viewport; any other child that has become normal is pulled into reach.
void TZEPHLOMain::NachZustandswechsel(QMdiSubWindow* sub) {
    sub->setProperty(kImZustandswechsel, false);
    if (sub->isHidden() || !Normal(sub)) return;
    if (sub == statusWindow_ && statusUnten_) {
        // Back where it was put: it lies along the bottom of the area as it
        // is now, whatever the area did meanwhile.
        statusUnten_ = sub->geometry() == statusGesetzt_;
        if (statusUnten_) {
            StatusfensterUntenAnlegen();
            return;
        }
    }
    InReichweite(sub);
}

// For example, in an 800×600 area a child at (700, 500) sized 300×200 that is not marked as over
// the edge keeps its size and moves to x = min(700, 800−300) = 500 and y = min(500, 600−200) =
// 400. Its size is cut down to the area but never below the child's minimum size or minimum size
// hint.
void TZEPHLOMain::InReichweite(QMdiSubWindow* sub) {
    if (sub->isHidden() || !Normal(sub)) return;
    const QRect area = mdiArea_->viewport()->rect();
    const QRect r = sub->geometry();
    if (area.contains(r)) return;
    if (sub->property(kUeberDemRand).toBool() && TitelleisteErreichbar(sub, area)) return;
    const QSize size = r.size().boundedTo(area.size()).expandedTo(sub->minimumSizeHint()).expandedTo(sub->minimumSize());
    const int x = std::max(0, std::min(r.x(), area.width() - size.width()));
    const int y = std::max(0, std::min(r.y(), area.height() - size.height()));
    SetzeKindGeometrie(sub, QRect(QPoint(x, y), size));
}

// Viewport resizes re-dock the status window and pull the children into reach. A state change on a
// child marks it and defers the handling. A move or resize of a normal child that is not in a
// state change and was not made by SetzeKindGeometrie records whether it now hangs over the edge.
bool TZEPHLOMain::eventFilter(QObject* watched, QEvent* event) {
    QWidget* viewport = mdiArea_->viewport();
    if (watched == viewport) {
        if (event->type() == QEvent::Resize) {
            // Still where it was put, in its normal state: it has not been
            // placed otherwise since. Minimised or maximised it waits.
            if (statusUnten_ && statusWindow_ && Normal(statusWindow_)) {
                // If the user has moved it since it was docked, the geometries no longer match and
                // it stops following the bottom edge for good.
                statusUnten_ = statusWindow_->geometry() == statusGesetzt_;
                if (statusUnten_) StatusfensterUntenAnlegen();
            }
            for (QMdiSubWindow* sub : mdiArea_->subWindowList()) InReichweite(sub);
        }
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && sub->parentWidget() == viewport) {
        if (event->type() == QEvent::WindowStateChange) {
            // The area restores, maximises or minimises the child now and
            // finishes with it before the call comes.
            sub->setProperty(kImZustandswechsel, true);
            // The area processes the state change only after this event returns; the zero-delay
            // single shot lets that finish first. Because the timer's context is sub, the call is
            // dropped if sub is destroyed before it fires.
            QTimer::singleShot(0, sub, [this, sub] { NachZustandswechsel(sub); });
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !eigeneGeometrie_ &&
                   !sub->property(kImZustandswechsel).toBool() && Normal(sub)) {
            // Placed by the user or the program: whether it hangs over the
            // edge on purpose.
            sub->setProperty(kUeberDemRand, !viewport->rect().contains(sub->geometry()));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// FormClose writes the stop file first if a run is locked. The close is then cancelled as soon as
// any child other than the status window refuses to close. On acceptance, closed is emitted, and
// main.cpp connects it to QApplication::quit.
void TZEPHLOMain::closeEvent(QCloseEvent* event) {
    Guarded("FormClose", [this] { FormClose(); });
    // The other MDI children may refuse (unsaved changes).
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (sub == statusWindow_) continue;
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}

void TZEPHLOMain::FormClose() {
    if (RunsLocked()) SchreibeStopDatei();
}

// The destroyed_ flag makes a second call do nothing. The connections to UpdateMenuItems are cut
// first, so the teardown of children does not call it on half-destroyed widgets. The shell
// settings are written back, and with a known PrgDir the session log is saved to AUS/~status.log.
void TZEPHLOMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    disconnect(focusConnection_);
    disconnect(mdiArea_, &QMdiArea::subWindowActivated, this, &TZEPHLOMain::UpdateMenuItems);
    Guarded("Zephlo.ini", [this] {
        WriteShellSettings(ToPath(EinstellungsDatei()), LinienDicke, TColorFromColor(EmissionsFarbe));
    });
    if (!PrgDir.isEmpty()) {
        remove_file(ToPath(PrgDir + QStringLiteral("/ZEPH_32.dll")));
        if (StatusDLG) {
            try {
                StatusDLG->SaveToFile(PrgDir + QStringLiteral("/AUS/~status.log"));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "WinZephlo: session log not saved: %s\n", e.what());
                // The user is told before the program ends; the window is on
                // its way out, so the box stands on its own.
                if (DialogParent() == this) SetDialogParent(nullptr);
                try {
                    dialogs().error(QStringLiteral("Das Sitzungsprotokoll wurde nicht gespeichert.\n") + Meldung(e));
                } catch (...) {
                }
            }
        }
    }
}

QMdiSubWindow* TZEPHLOMain::AddMdiChild(QWidget* child, const QSize& size) {
    QMdiSubWindow* sub = mdiArea_->addSubWindow(child);
    // Children added here are deleted on close. The status window is added in FormShow without
    // this attribute, so it is not deleted when closed.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The normal size is set before the child is shown: while another child
    // is maximised, the area shows the new one maximised as it activates it,
    // and a size set afterwards would shrink it without its frame.
    if (size.isValid()) sub->resize(size);
    KindBeobachten(sub);
    sub->show();
    UpdateMenuItems();
    return sub;
}

QWidget* TZEPHLOMain::ActiveMdiChild() const {
    QMdiSubWindow* sub = mdiArea_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

int TZEPHLOMain::MdiChildCount() const { return static_cast<int>(mdiArea_->subWindowList().size()); }

// The save commands follow ParameterBestaetigt. The window commands need at least one child. The
// configuration commands need more than one child, because the status log window counts as one:
// with only that window open, children is 1 and they are disabled. The blinking labels are hidden
// and the timer is stopped.
void TZEPHLOMain::UpdateMenuItems() {
    for (QAction* a : {ParSpeichern1, ParSpeichernUnter1}) a->setEnabled(ParameterBestaetigt);
    SaveBtn->setEnabled(ParameterBestaetigt);
    SBIniSaveAs->setEnabled(ParameterBestaetigt);
    const int children = MdiChildCount();
    for (QAction* a : {Ueberlappend1, Nebeneinander1, SymboleAnordnen1, AlleVerkleinern1}) a->setEnabled(children > 0);
    const bool konf = children > 1;
    for (QAction* a : {KonfDrucken1, KonfSpeichern1, KonfSchliessen1, KonfSpeichernUnter1, BitmapLaden1,
                       Georeferenzieren1, GeoLaden1, GeoSpeichern1, BitmapEntfernen1, GeoZuruecksetzen1,
                       KonfEinstellungen1, KatasterGridden1, KatasterLaden1, KatasterSpeichern1, KatasterEntfernen1,
                       Import1, Export1})
        a->setEnabled(konf);
    SBKonfSave->setEnabled(konf);
    SBKonfSaveAs->setEnabled(konf);
    Label1->hide();
    Label2->hide();
    Label3->hide();
    Timer1->stop();
}

// Locks all run commands at once and enables "&Abbrechen"; the run code in main_runs.cpp calls
// this before it starts work.
void TZEPHLOMain::SperreAusfuehren() {
    for (QAction* a : {Einzelsituation1, Stapelbetrieb2, Batchbetrieb1, StatistischeKennwerteberechnen1})
        a->setEnabled(false);
    Beenden2->setEnabled(true);
}

// The exact reverse of SperreAusfuehren. It also stops the blinking and emits
// ausfuehrenFreigegeben to any listeners.
void TZEPHLOMain::GibAusfuehrenFrei() {
    for (QAction* a : {Einzelsituation1, Stapelbetrieb2, Batchbetrieb1, StatistischeKennwerteberechnen1})
        a->setEnabled(true);
    Beenden2->setEnabled(false);
    Timer1->stop();
    Label3->hide();
    emit ausfuehrenFreigegeben();
}

// A run counts as active while either run command is disabled; FormClose uses this to decide
// whether to write the stop file.
bool TZEPHLOMain::RunsLocked() const { return !Einzelsituation1->isEnabled() || !Stapelbetrieb2->isEnabled(); }

void TZEPHLOMain::SchreibeStopDatei() {
    // Only the stop file's existence matters (gestoppt in main_runs.cpp tests for it), not its
    // text; it is written atomically at the resolved path.
    write_file_atomic(resolve_path(ToPath(PrgDir + QStringLiteral("/KILL.ME"))), "Kill me as soon as possible\n");
}

QPrinter& TZEPHLOMain::Drucker() {
    // The shared printer is created on first use and then kept, so settings made in the printer
    // set-up stay in force for later prints.
    if (!drucker_) drucker_ = std::make_unique<QPrinter>();
    return *drucker_;
}

QColor TZEPHLOMain::Label3Color() const { return Label3->palette().color(QPalette::WindowText); }

void TZEPHLOMain::SetLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// Red becomes blue; blue, or any other colour, becomes red.
void TZEPHLOMain::Timer1Timer() { SetLabelColor(Label3, Label3Color() == kRed ? kBlue : kRed); }

// Called by the status bar's timer through the Guarded connection in buildPanels.
void TZEPHLOMain::EStatusBar1Timer() { EStatusBar1->SetCaption(FreeMemoryText(FreeMemoryKBytes())); }

}  // namespace zephlo
