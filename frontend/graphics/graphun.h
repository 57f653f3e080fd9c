#pragma once
// The graphics window: an MDI child that opens one configuration, wind
// result, concentration result or statistics file, has the converter tools
// turn binary results into level files, and draws one level at a time.
#include "graphics/graph_view.h"
#include "graphics/result_files.h"

#include <QTime>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QPainter;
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
    // arrow factor F and text-column height H (at least 300).
    void Zeichne(QPainter& canvas, int imin, double Z, double F, int imax, int jmin, int jmax, int H);
    std::vector<Zeichenbefehl> Zeichenliste(const QPaintDevice* device, int imin, double Z, double F, int imax,
                                            int jmin, int jmax, int H);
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
    // The graph settings dialog belongs to the settings of the window; until
    // it exists this only repaints.
    void ZeigeEinstellungen();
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

private:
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

}  // namespace zephlo
