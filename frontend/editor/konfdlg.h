#pragma once
// TKonfDLG: the configuration window, an MDI child that holds one
// configuration (KonfDaten) and edits it on a zoomable plan view. The data,
// the transforms, the file format and the grid operations live in
// konf_data, konf_file and konf_edit; this class is the thin window around them.
#include "editor/konf_data.h"
#include "editor/konf_edit.h"
#include "editor/konf_kataster.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QScrollArea;

namespace zephlo {

class TKonfDLG;

// The plan view: paints the configuration and passes the mouse to the window.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(TKonfDLG* owner);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TKonfDLG* owner_;
};

// Mouse buttons and keys as one state; compared as a whole.
// Ctrl: the Ctrl key held with no button.
enum class ShiftState { None, Left, CtrlLeft, AltLeft, ShiftLeft, Right, Ctrl, Other };

// How NewKonf ended: a new domain was laid out; the domain dialog was
// cancelled (the window closes); or the user kept the sources that would lie
// outside the new grid, and the window stays as it was.
enum class NeueDomaene { Angelegt, Abgebrochen, Beibehalten };

class TKonfDLG : public QWidget {
    Q_OBJECT
public:
    explicit TKonfDLG(QWidget* parent = nullptr);
    ~TKonfDLG() override;

    KonfDaten K;
    bool Geaendert = false;
    // The digitised buildings changed since they were last loaded or saved as
    // a cadastre (they are not part of the configuration file).
    bool GebaeudeGeaendert = false;
    int Modus = 0;  // 0 edit, 1 georeference, 2 digitise
    bool GitterSichtbar = true;
    bool MarkenOffen = false;
    int AktSpalte = 0, AktZeile = 0;
    int QuelleUnterMaus = -1;
    bool PixelFest = false, KoordFest = false;  // capture flags of the georeference
    DigiZustand Digi;                          // building digitising
    int LinienDicke = 1;
    QColor EmissionsFarbe{0, 128, 0};
    QImage HintergrundBitmap;

    TPaintBox* PaintBox1;
    QPlainTextEdit* Memo1;
    QScrollArea* Scroll;
    QMenu* PopupMenu1;
    QAction *Winkel1, *Rechengitterunsichtbar1, *Zoomzurcksetzen1, *Neuzeichnen1, *Randreihenprfenundkorrigieren1,
        *Gebudedigitalisieren1;

    // Accessors of the shell.
    QString GetKonfName() const { return KonfName_; }
    void SetKonfName(const QString& name) { KonfName_ = name; }
    bool GetWriteRef() const { return EigeneDatei_; }
    void SetWriteRef(bool own) { EigeneDatei_ = own; }
    QFont GetTextFont() const;
    void SetTextFont(const QFont& font);
    void SetDrawSettings(int penWidth, const QColor& colour);

    // Files. NewKonf asks before it drops sources that lie outside the new
    // grid. LoadKonf, SaveKonf and WriteKonfFile throw FileError on errors of
    // the file itself.
    NeueDomaene NewKonf();
    void LoadKonf(const QString& name);
    void SaveKonf(const QString& name);
    void WriteKonfFile(const QString& name);
    void CloseKonf();
    bool TextViewShown() const;

    // View.
    void ComputeDrawExtents();
    void FitZoom();
    QSize ClientSize() const;
    QPoint Screen(Vec2 view) const;  // view position (display units before zooming) to paint-box pixels

    // Editing (public for the key and mouse handlers and tests).
    void MouseDown(QPoint p, ShiftState s, bool doubleClick = false);
    void MouseMove(QPoint p, ShiftState s);
    void MouseUp(QPoint p);
    void DblClick();
    void KeyUp(int key);
    void MarkCell(QPoint p, const QColor& colour);
    void ZoomToRect(QPoint p);
    void ShowKonfText();
    void HideKonfText();
    void ToggleGrid();
    void CheckBorderRowsItem();  // popup "R&andreihen prüfen und korrigieren"
    void ShowGridParams();       // popup "&Rechengitter ..."
    // Border-row check with its questions (Geaendert set on corrections).
    int CheckBorderRows();

    // Georeference and background bitmap.
    // A bitmap that cannot be read or decoded is ignored; a name that holds no
    // regular file is reported (ReadBitmap).
    void LoadBackgroundBitmap(const QString& name);
    void RemoveBitmap();
    void StartGeoref();
    void ResetGeorefCommand();  // the shell's "Georeferenzierung zurücksetzen"
    void LoadPassung(const QString& name);
    void SavePassung(const QString& name);  // throws FileError when it cannot be written

    // Digitised buildings and the cadastre.
    void ToggleDigitise();  // popup "Gebäude digitalisieren"
    void ClearBuildings();  // no repaint
    // When the digitised buildings hold unsaved changes, asks whether they may
    // be replaced; true when there is nothing to lose or the answer was Yes.
    bool BuildingsMayGo();
    // Writes the cadastre (mode 1 polygons, 2 the gridder's form); throws FileError.
    void WriteKataster(int mode, const QString& name);
    // Extension and overwrite questions, then WriteKataster; a write error is
    // reported. True when the file was written.
    bool SaveKataster(const QString& ext, int mode, const QString& name);
    // Reads the cadastre; reports an error code, updates the view.
    void LoadKataster(int mode, const QString& name);
    // The exchange with the outside gridder; throws FileError when its answer
    // cannot be opened (the main window is enabled again).
    void GridBuildings();

    // Prints the window's image fitted to the page.
    void PrintImage(QPrinter& printer);

    void PaintTo(QPainter& p);
    bool RubberBandActive() const { return rubber_; }
    QPoint PressPoint() const { return press_; }
    QPoint MousePoint() const { return mouse_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override { return {640, 480}; }

private:
    void LoadBitmap();
    // Reads a bitmap file through the file layer and decodes it. False when
    // it cannot be read or decoded; a name that holds no regular file (a FIFO,
    // a socket, a device) is also reported with the file layer's message.
    static bool ReadBitmap(const std::string& path, QImage& image);
    QPolygon CellPolygon(int c, int r) const;  // column from the west, row from the north (0-based)
    void DrawMapLines(QPainter& p);
    void DrawXLines(QPainter& p);
    void DrawYLines(QPainter& p);
    void DrawBuildings(QPainter& p);
    QPoint MapScreen(const TKartenPunkt& m) const;
    void GeorefMouseMove(QPoint p);
    void GeorefDblClick();
    void DigiMouseDown(QPoint p, ShiftState s);
    void DigiMouseMove(QPoint p, ShiftState s);
    void DigiKeyUp(int key);
    void DigiDblClick();
    void FinishBuilding();
    bool EditBuilding(int index);  // the building dialog; true on OK

    QString KonfName_;
    bool EigeneDatei_ = false;
    // While the grid-parameter dialog runs, a cancelled domain dialog closes
    // the window only after that dialog: the window must outlive the dialog's
    // event loop and the popup menu that opened it.
    bool inGridDialog_ = false;
    bool closeAfterGridDialog_ = false;
    QColor markFarbe_{255, 255, 0};
    // Transient mouse state.
    QPoint press_, prevPress_, mouse_, prevMouse_;
    Vec2 pressMap_, prevPressMap_;
    bool rubber_ = false;
    bool plainClick_ = false;
    GridPick pick_;
    bool digiRubber_ = false;  // rubber line from the last vertex to the mouse
    QPoint savedScroll_;
    QSize textViewSize_;
};

// Builds the paint-box's screen state from a mouse event.
ShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace zephlo
