#pragma once
// The graphics window: an MDI child that opens one configuration, wind
// result, concentration result or statistics file, has the converter tools
// turn binary results into level files, and draws one level at a time.
#include "graphics/graph_view.h"
#include "graphics/graph_zoom.h"
#include "graphics/greinun.h"
#include "graphics/result_files.h"

#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPainter;
class QPrinter;
class QRubberBand;
class QScrollArea;

namespace zephlo {

class TGraphDLG;

// The paint box: paints through its window and reports the mouse.
class TGraphPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TGraphPaintBox(TGraphDLG* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGraphDLG* owner_;
};

class TGraphDLG : public QWidget {
    Q_OBJECT
public:
    explicit TGraphDLG(QWidget* parent = nullptr);  // FormCreate
    ~TGraphDLG() override;                          // FormDestroy

    // Lets the user choose a file and opens it; true when it was opened.
    // When the choice is cancelled or the opening fails the window closes.
    bool ErgebnisOeffnen();

    // Draws lines imin..imax, jmin..jmax of the level shown with zoom Z,
    // arrow factor F and text-column height H (at least 300), the text column
    // at most spalte pixels wide (0: as wide as its lines need).
    void Zeichne(QPainter& canvas, int imin, double Z, double F, int imax, int jmin, int jmax, int H, int spalte = 0);
    std::vector<Zeichenbefehl> Zeichenliste(const QPaintDevice* device, int imin, double Z, double F, int imax,
                                            int jmin, int jmax, int H, int spalte = 0);
    void PaintBox1Paint(QPainter& canvas);
    // The whole level as the paint box shows it, on a white image of the
    // paint box's size.
    QImage Bild();

    void Einpassen();
    void HheresLevel1Click();
    void NiedrigeresLevel1Click();
    void Skalieren1Click();
    void Zoomzurcksetzen1Click() { Einpassen(); }
    void Einstellungen1Click() { ZeigeEinstellungen(); }
    // Shows the graph settings dialog modally for this window and repaints.
    void ZeigeEinstellungen();
    TGraphEinstellungen HoleEinstellungen() const;
    // Takes the settings, sets the arrow length per m/s and, for a wind
    // result, enables "Skalieren ..." exactly when w colours the cells.
    void SetzeEinstellungen(const TGraphEinstellungen& e);

    // Mouse over the paint box, in drawing coordinates (rubber-band zoom,
    // popup menu, status text). global: the screen position of p.
    void PaintBox1MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p, QPoint global);
    void PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint p);
    void PaintBox1MouseUp(QPoint p);
    bool Gummiband = false;
    QPoint Anker, Vorher, Aktuell;
    QRubberBand* Band;

    // The grid lines inside the visible part of the scrolled drawing.
    Indexbereich SichtbarerBereich() const;
    // Size of the client area and scroll positions of the drawing.
    QSize ClientGroesse() const;
    QPoint RollPosition() const;

    // Printing, export and clipboard copy. Drucken prints the whole grid, or,
    // when the printer's print range is the selection, the range chosen in
    // the print-range dialog.
    void Drucken(QPrinter& drucker);
    void Exportieren(const QString& Dateiname);
    // Ctrl+C (exactly Ctrl) copies the drawing to the clipboard.
    void FormKeyDown(int key, Qt::KeyboardModifiers mods);
    // The print range of the last output.
    Indexbereich Druckbereich;
    // "Level: " and the level shown, into the main window's Label1.
    void ZeigeStatus();
    QString StatusText() const;

    TGraphDaten Daten;
    TAnzeige Anzeige;
    QString BasisU, BasisK;

    QScrollArea* ScrollBox;
    TGraphPaintBox* PaintBox1;
    QMenu* PopupMenu1;
    QAction *Zoomzurcksetzen1, *HheresLevel1, *NiedrigeresLevel1, *Skalieren1, *Einstellungen1;

    // The clock that names the tools' files (tests set a fixed time).
    static void SetzeUhr(std::function<QTime()> uhr);

    // Scroll ranges: the size of the drawing at the present zoom.
    Rollbereich Rollweite;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The range for an output: the visible range as preset in the
    // print-range dialog; false when it was cancelled.
    bool WaehleBereich(bool& schirm);
    // Refuses an empty or inverted Druckbereich with its message.
    bool BereichOk();
    // Draws Druckbereich onto an output of width w and height ht in the
    // given font, its text column measured on that font.
    void ZeichneAusgabe(QPainter& canvas, const QFont& schrift, int w, int ht, bool schirm,
                        const std::function<bool()>& weiter = {});
public:
    // The drawing of Druckbereich on an output of width w and height ht in
    // the given font, with a text column of width b (measured when not given).
    std::vector<Zeichenbefehl> AusgabeListe(const QFont& schrift, int w, int ht, std::optional<int> b, bool schirm);

private:
    void SetzeRollbereich();
    void DeckeClientflaeche();
    bool OeffneKonzentration(const QString& name);
    bool OeffneWind(const QString& name);
    bool OeffneKonfiguration(const QString& name);
    void OeffneStatistik(const QString& name);
    bool LiesGeometrie(const QString& name);
    bool LiesWindNeben(const QString& zwu);
    void LiesLevel();
    void Fehlschlag(const QString& text);
    void Schliessen();
    void HauptfensterFreigeben(bool frei);
    TLUT Vorlage() const;
    QString NeuerBasisName(const QString& prefix);
    QString InPrgDir(const QString& name) const;
    void LoescheToolDateien(const QString& basis);
    bool IstErweiterung(const char* ext) const;
};

extern TGraphDLG* GraphDLG;

// The command "&Ergebnisdatei öffnen ...": a new graphics window in the main
// window's MDI area that lets the user open a result.
TGraphDLG* ErgebnisdateiOeffnen();

// The other commands of the "&Grafik" menu; each acts on the active graphics
// window and does nothing when the active window is of another kind.
void GrafikDrucken();       // "&Drucken ...": print dialog, then print
void GrafikExportieren();   // "&Exportieren ...": save dialog, then export
void GrafikEinstellungen(); // "Einstellungen ...": the graph settings

}  // namespace zephlo
