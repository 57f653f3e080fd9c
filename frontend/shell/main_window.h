#pragma once
// The main window of WinZephlo: the MDI frame with the menus, the speed
// buttons, the status labels, the blink timer and the status bar, and the
// global data of the shell.
#include "shell/shell_settings.h"
#include "shell/statbaru.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <memory>

class QMdiSubWindow;
class QMenu;
class QPrinter;

namespace zephlo {

// Global data of the shell, alive for the whole session.
extern QString PrgDir;  // program folder, without trailing "/" (except the root)
extern QString Sprache;
extern const QString VersionText;
extern bool ParameterBestaetigt;
extern QString ParameterDateiName;

class TStatusDLG;

class TZEPHLOMain : public QMainWindow {
    Q_OBJECT
public:
    // programFile: the running program's full file name (its folder becomes
    // PrgDir); empty means the running program itself.
    explicit TZEPHLOMain(const QString& programFile = QString(), QWidget* parent = nullptr);
    ~TZEPHLOMain() override;

    // --- Hooks for the editor, the graphics and the statistics ---
    QMdiArea* MdiArea() const { return mdiArea_; }
    // Adds a widget as MDI child (freed when closed, unless it refuses the
    // close) and shows it; returns its sub-window. size is the sub-window's
    // normal size (frame included; empty: the widget's own size). While
    // another child is maximised the new one is shown maximised.
    QMdiSubWindow* AddMdiChild(QWidget* child, const QSize& size = QSize());
    // The widget of the active MDI child, or null.
    QWidget* ActiveMdiChild() const;
    int MdiChildCount() const;
    template <class T>
    T* ActiveChildAs() const { return qobject_cast<T*>(ActiveMdiChild()); }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QTimer* Timer1;
    TEStatusBar* EStatusBar1;
    QLabel* StatusLine;
    QWidget* SpeedPanel;

    // Fields of the main window.
    std::array<QColor, kHoehenFarbenAnzahl> HoehenFarben;
    int LinienDicke = kDefaultLinienDicke;
    QColor EmissionsFarbe = ColorFromTColor(kDefaultEmissionsFarbe);
    bool Ueberschreiben = false;
    int StapelModus = 0;
    QString JobListe;
    bool PrgDirOk() const { return prgDirOk_; }

    // Menu items and speed buttons (named as in the form).
    QMenu *Konfiguration1, *Parameter1, *Ausfuehren1, *Grafik1, *Fenster1, *Info1;
    QAction *KonfNeu1, *KonfOeffnen1, *KonfSpeichern1, *KonfSpeichernUnter1, *KonfSchliessen1,
        *BitmapLaden1, *BitmapEntfernen1, *KatasterLaden1, *KatasterSpeichern1, *KatasterEntfernen1,
        *KatasterGridden1, *Georeferenzieren1, *GeoZuruecksetzen1, *GeoLaden1, *GeoSpeichern1, *Import1,
        *Export1, *KonfEinstellungen1, *Druckereinstellung1, *KonfDrucken1, *Beenden1;
    QAction *ParBearbeiten1, *ParOeffnen1, *ParSpeichern1, *ParSpeichernUnter1;
    QAction *Einzelsituation1, *Stapelbetrieb2, *Batchbetrieb1, *StatistischeKennwerteberechnen1, *Beenden2;
    QAction *ErgebnisOeffnen1, *GrafikDrucken1, *GrafikExportieren1, *GrafikEinstellungen1;
    QAction *Ueberlappend1, *Nebeneinander1, *SymboleAnordnen1, *AlleVerkleinern1;
    QAction* InfoItem1;
    QToolButton *SBKonfNeu, *SBKonfOpen, *SBKonfSave, *SBKonfSaveAs, *OpenBtn, *SaveBtn, *SBIniSaveAs;

    // Enables the commands by the state of the session (runs whenever
    // another window becomes active); also hides the three labels and stops
    // Timer1.
    void UpdateMenuItems();
    // Locks the run commands while a run or the statistics is active.
    void SperreAusfuehren();
    void GibAusfuehrenFrei();
    bool RunsLocked() const;
    // Writes the stop file "KILL.ME" into PrgDir.
    void SchreibeStopDatei();
    QColor Label3Color() const;
    static void SetLabelColor(QLabel* label, const QColor& color);

    // --- Control parameters and model runs (main_runs.cpp) ---
    // Reads a parameter file into AktuelleParameter; throws FileError.
    void LeseSteuerparameterdatei(const QString& fileName);
    // One run of AktuelleParameter. False when the model could not be started
    // or ended with an error (a job list then stops).
    bool RechneEinzelsituation();
    // One series over ErsterWinkel..LetzterWinkel in steps of WinkelInkrement,
    // based on AktuelleParameter. Unlocks the run commands only when it ends
    // on an error. False when a run could not start the model or the model
    // ended with an error (the series then stops).
    bool RechneMehrereWindrichtungen();
    // The map origin of a configuration (words 5 and 6 of its first line);
    // x0 and y0 stay as they are when the file does not exist.
    void LeseKonfigurationsUrsprung(const QString& prefix, long double& x0, long double& y0) const;
    // The filters of the file dialogs of the configuration and parameter
    // commands (selected by their 1-based index).
    static const QString OpenDialogFilter;
    static const QString SaveDialogFilter;
    // The printer of the session ("Druckereinstellung ..." sets it up).
    QPrinter& Drucker();

signals:
    // After the main window has been closed (the program then ends).
    void closed();
    // GibAusfuehrenFrei was called, or "&Abbrechen" was chosen: the
    // statistics sets its cancel flag.
    void ausfuehrenFreigegeben();
    void abbruchAngefordert();

public slots:
    // Commands of the menus and speed buttons (main_commands.cpp).
    void KonfNeuClick();
    void KonfOeffnenClick();
    void KonfSpeichernClick();
    void KonfSpeichernUnterClick();
    void KonfSchliessenClick();
    void BitmapLadenClick();
    void BitmapEntfernenClick();
    void KatasterLadenClick();
    void KatasterSpeichernClick();
    void KatasterEntfernenClick();
    void KatasterGriddenClick();
    void GeoreferenzierenClick();
    void GeoZuruecksetzenClick();
    void GeoLadenClick();
    void GeoSpeichernClick();
    void ImportClick();
    void ExportClick();
    void KonfEinstellungenClick();
    void DruckereinstellungClick();
    void KonfDruckenClick();
    void Beenden1Click();
    void ParBearbeitenClick();
    void ParOeffnenClick();
    void ParSpeichernClick();
    void ParSpeichernUnterClick();
    void Einzelsituation1Click();
    void Stapelbetrieb2Click();
    void Batchbetrieb1Click();
    void StatistischeKennwerteberechnen1Click();
    void Beenden2Click();
    void ErgebnisOeffnenClick();
    void GrafikDruckenClick();
    void GrafikExportierenClick();
    void GrafikEinstellungenClick();
    void UeberlappendClick();
    void NebeneinanderClick();
    void SymboleAnordnenClick();
    void AlleVerkleinernClick();
    void InfoClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& programFile);
    void FormShow();
    void FormDestroy();
    void FormClose();
    // Lays the session log window along the bottom of the client area.
    void StatusfensterUntenAnlegen();
    // Watches a child's placements and state changes (see InReichweite).
    void KindBeobachten(QMdiSubWindow* sub);
    // After a child has returned to its normal state.
    void NachZustandswechsel(QMdiSubWindow* sub);
    // Brings a child in its normal state back into the work area when it
    // lies outside: moved, and shrunk where it is larger. A child placed so
    // that it hangs over the edge keeps its place while its title bar can
    // still be reached.
    void InReichweite(QMdiSubWindow* sub);
    // Sets a child's geometry as the frame's own doing (not a placement).
    void SetzeKindGeometrie(QMdiSubWindow* sub, const QRect& geometry);
    void buildMenus();
    void buildPanels();
    void Timer1Timer();
    void EStatusBar1Timer();
    QAction* addItem(QMenu* menu, const char* caption, void (TZEPHLOMain::*slot)(), const char* hint = nullptr);
    QToolButton* addSpeedButton(const char* name, const char* hint, int icon, void (TZEPHLOMain::*slot)());

    QMdiArea* mdiArea_;
    QMdiSubWindow* statusWindow_ = nullptr;
    // The session log window follows the client area's size (a window
    // manager maximises the main window only after it is first shown) until
    // it is moved or resized in its normal state. Minimised or maximised it
    // lies where the area puts it; back in its normal state it follows on.
    bool statusUnten_ = false;
    QRect statusGesetzt_;
    bool eigeneGeometrie_ = false;  // the frame itself is placing a child
    bool shown_ = false;
    bool prgDirOk_ = false;
    bool destroyed_ = false;
    QMetaObject::Connection focusConnection_;
    std::unique_ptr<QPrinter> drucker_;
};

extern TZEPHLOMain* ZEPHLOMain;

}  // namespace zephlo
