/*
 * The configuration editor's window: a scroll area holding a paint box that draws the plan, and a
 * read-only text view of the configuration file that can take its place. The paint box turns each
 * mouse event into a ShiftState and passes it to the window's MouseDown, MouseMove, MouseUp and
 * DblClick, each inside Guarded under a handler name. These branch on Modus: cell marking,
 * grid-line dragging and zoom in mode 0, the Georef handlers in mode 1 and the Digi handlers in
 * mode 2. Cells marked with Ctrl or Alt wait in K until the key's release opens the level or
 * source dialog. Every file is written through WriteKonfFile, which turns grid lines into metre
 * values and checks the border rows before anything is written.
 */
#include "editor/konfdlg.h"

#include "common/errors.h"
#include "common/paths.h"
#include "common/text.h"
#include "editor/konf_commands.h"
#include "editor/konf_dialogs.h"
#include "editor/konf_file.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zephlo {

namespace {
// Yellow marks cells waiting for a level (Ctrl), lime marks cells waiting for sources (Alt), and
// red draws fixed grid lines and building levels when there is no main window.
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
}  // namespace

ShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // Only Shift, Ctrl and Alt count; any other modifier is masked off, so, for example, Meta+left
    // still gives Left.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Exactly one of the three keys gives a specific left state; two together, such as Ctrl+Shift
    // with left, give Other.
    if (buttons == Qt::LeftButton) {
        if (keys == Qt::NoModifier) return ShiftState::Left;
        if (keys == Qt::ControlModifier) return ShiftState::CtrlLeft;
        if (keys == Qt::AltModifier) return ShiftState::AltLeft;
        if (keys == Qt::ShiftModifier) return ShiftState::ShiftLeft;
        return ShiftState::Other;
    }
    // The right button maps to Right only without keys; this is what opens the popup menu.
    if (buttons == Qt::RightButton && keys == Qt::NoModifier) return ShiftState::Right;
    // The two button-less states come from moves (mouseMoveEvent passes the held buttons), where
    // none are held.
    if (buttons == Qt::NoButton && keys == Qt::NoModifier) return ShiftState::None;
    if (buttons == Qt::NoButton && keys == Qt::ControlModifier) return ShiftState::Ctrl;
    return ShiftState::Other;
}

// ---- paint box ----

TPaintBox::TPaintBox(TKonfDLG* owner) : QWidget(nullptr), owner_(owner) {
    setObjectName(QStringLiteral("PaintBox1"));
    // Mouse tracking delivers moves without a pressed button too, so the status labels follow the
    // pointer.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle white itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The paint box never takes focus; the window keeps it and so receives the key releases that
    // finish marking and digitising.
    setFocusPolicy(Qt::NoFocus);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // PaintTo does all the drawing; Guarded keeps an exception from escaping the paint event.
    Guarded("PaintBox1Paint", [&] { owner_->PaintTo(p); });
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
    owner_->setFocus();  // the window takes the key releases (Ctrl, Alt)
    const QPoint pos = e->position().toPoint();
    const ShiftState s = ShiftStateOf(e->button(), e->modifiers());
    Guarded("PaintBox1MouseDown", [&] { owner_->MouseDown(pos, s); });
    // The menu opens after MouseDown has recorded the press position.
    if (s == ShiftState::Right) owner_->PopupMenu1->popup(e->globalPosition().toPoint());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // buttons() gives the held set; during a move button() would be NoButton.
    Guarded("PaintBox1MouseMove", [&] { owner_->MouseMove(pos, ShiftStateOf(e->buttons(), e->modifiers())); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Every release ends in ZoomToRect, which does nothing unless a plain left press started a
    // rubber rectangle.
    Guarded("PaintBox1MouseUp", [&] { owner_->MouseUp(pos); });
}

// The double-click comes before the press of the second click, which then
// counts as none of the plain states.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // A quick second Ctrl+click while digitising is one more vertex.
    if (owner_->Modus == 2 && ShiftStateOf(e->button(), e->modifiers()) == ShiftState::CtrlLeft) {
        // The state is passed explicitly, since the press that follows the double-click would not
        // count as CtrlLeft.
        Guarded("PaintBox1MouseDown", [&] { owner_->MouseDown(pos, ShiftState::CtrlLeft); });
        return;
    }
    Guarded("PaintBox1DblClick", [&] {
        // DblClick still sees plainClick_ and pick_ from the first click; only then does MouseDown
        // record the position, and its doubleClick flag clears rubber_ and plainClick_ and
        // returns, so the coming release does not zoom.
        owner_->DblClick();
        owner_->MouseDown(pos, ShiftState::Other, true);
    });
}

// ---- window ----

TKonfDLG::TKonfDLG(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KonfDLG"));
    setWindowTitle(QStringLiteral("Untergeordnetes MDI"));
    // Closing destroys the window; closeEvent keeps it alive only by ignoring the event.
    setAttribute(Qt::WA_DeleteOnClose);
    // Strong focus lets the window receive the key releases of Ctrl and Alt.
    setFocusPolicy(Qt::StrongFocus);
    QFont system(QStringLiteral("System"));
    system.setPixelSize(13);
    setFont(system);
    // Without a main window the pen width and emission colour keep their member defaults.
    if (ZEPHLOMain) {
        LinienDicke = ZEPHLOMain->LinienDicke;
        EmissionsFarbe = ZEPHLOMain->EmissionsFarbe;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("PlanView"));
    // The paint box keeps the size set from the zoom, so the scroll area scrolls over it instead
    // of shrinking it.
    Scroll->setWidgetResizable(false);
    Scroll->setFocusPolicy(Qt::NoFocus);
    PaintBox1 = new TPaintBox(this);
    // Every size the paint box later gets is at least 1 by 1 as well.
    PaintBox1->resize(1, 1);
    Scroll->setWidget(PaintBox1);
    layout->addWidget(Scroll);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(12);
    Memo1->setFont(fixed);
    // The filter catches a double-click in the text view and returns to the plan.
    Memo1->viewport()->installEventFilter(this);
    Memo1->hide();
    layout->addWidget(Memo1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu action runs its handler inside Guarded under the given name; the handler is
    // captured by value.
    auto item = [this](const char* caption, const char* where, auto handler) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [where, handler] { Guarded(where, handler); });
        return a;
    };
    Winkel1 = item("&Rechengitter ...", "Winkel1", [this] { ShowGridParams(); });
    PopupMenu1->addSeparator();
    // ToggleGrid switches this caption between "unsichtbar" and "sichtbar".
    Rechengitterunsichtbar1 = item("Rechengitter unsichtbar", "Rechengitterunsichtbar1", [this] { ToggleGrid(); });
    Zoomzurcksetzen1 = item("Zoom zurücksetzen", "Zoomzurcksetzen1", [this] { FitZoom(); });
    Neuzeichnen1 = item("&Neuzeichnen", "Neuzeichnen1", [this] { PaintBox1->update(); });
    Randreihenprfenundkorrigieren1 =
        item("R&andreihen prüfen und korrigieren", "Randreihen", [this] { CheckBorderRowsItem(); });
    PopupMenu1->addSeparator();
    Gebudedigitalisieren1 = item("Gebäude digitalisieren", "Gebudedigitalisieren1", [this] { ToggleDigitise(); });
}

TKonfDLG::~TKonfDLG() = default;

QFont TKonfDLG::GetTextFont() const { return Memo1->font(); }
void TKonfDLG::SetTextFont(const QFont& font) { Memo1->setFont(font); }

void TKonfDLG::SetDrawSettings(int penWidth, const QColor& colour) {
    LinienDicke = penWidth;
    EmissionsFarbe = colour;
    // The new width and colour show only after a repaint.
    PaintBox1->update();
}

// isHidden reflects the explicit hide/show, even while the window itself is not visible.
bool TKonfDLG::TextViewShown() const { return !Memo1->isHidden(); }

// ---- files ----

NeueDomaene TKonfDLG::NewKonf() {
    TGrenzDLG* dlg = GrenzDLG();
    // The dialog is filled from this window's current values.
    dlg->Refill(*this);
    if (dlg->exec() != QDialog::Accepted) {
        // When the cancellation happens while the grid parameters dialog runs, the window is
        // closed only after that dialog has returned, in ShowGridParams.
        if (inGridDialog_)
            closeAfterGridDialog_ = true;
        else
            CloseKonf();
        return NeueDomaene::Abgebrochen;
    }
    // Sources outside the new grid address cells that will not exist: they go
    // only when the user agrees; otherwise nothing changes.
    const auto aussen = std::count_if(K.Quellen.begin(), K.Quellen.end(), [dlg](const TQuelle& q) {
        return !QuelleImGitter(q, dlg->SENx->value(), dlg->SENy->value(), dlg->SENz->value());
    });
    if (aussen > 0) {
        const QString text =
            aussen == 1 ? QStringLiteral("1 Quelle liegt außerhalb des neuen Rechengitters und wird gelöscht.")
                        : QString::number(aussen) +
                              QStringLiteral(" Quellen liegen außerhalb des neuen Rechengitters und werden gelöscht.");
        if (!dialogs().askYesNo(MsgType::Warning, text + QStringLiteral(" Trotzdem fortfahren?")))
            return NeueDomaene::Beibehalten;
    }
    K.LaengeX = dlg->SELx->value();
    K.LaengeY = dlg->SELy->value();
    K.LaengeZ = dlg->SELz->value();
    K.nx = dlg->SENx->value();
    K.ny = dlg->SENy->value();
    K.nz = dlg->SENz->value();
    K.Drehung = KonfDaten::GradZuDrehung(dlg->SEWin->value());
    // The display extents are derived before the cells are allocated for the new nx by ny.
    K.ModelToDisplayExtents();
    K.AllocCells();
    // The same test as above, now against K, removes the outside sources.
    K.Quellen.erase(std::remove_if(K.Quellen.begin(), K.Quellen.end(),
                                   [this](const TQuelle& q) { return !QuelleImGitter(q, K.nx, K.ny, K.nz); }),
                    K.Quellen.end());
    // A new grid has its reference point at world (0, 0); its pixel position becomes the origin.
    K.RefX = K.RefY = 0;
    const Vec2 u = K.WorldToPixel({0, 0});
    K.UrsprungX = u.x;
    K.UrsprungY = u.y;
    K.GitterVorhanden = true;
    // The zoom is fitted before the grid lines are spread and converted to metre values.
    FitZoom();
    qidistantesGitter(K);
    K.GridToModel();
    K.z0Boden = dlg->SEzz0->value();
    K.z0Wand = dlg->SEz0wand->value();
    // Marks the configuration as changed, so closing asks to save it.
    Geaendert = true;
    PaintBox1->update();
    return NeueDomaene::Angelegt;
}

void TKonfDLG::LoadKonf(const QString& name) {
    // The edit flags are cleared before reading; an exception from ReadKonfText propagates.
    Memo1->document()->setModified(false);
    Geaendert = false;
    // The file is read into a copy, so a reading error leaves K as it was.
    KonfDaten k = K;
    ReadKonfText(ToPath(name), read_file(ToPath(name)), k);
    // The rotation as read is passed through GradZuDrehung into K's form.
    k.Drehung = KonfDaten::GradZuDrehung(k.Drehung);
    // The lengths follow from the outer grid lines, e.g. X lines at 0 and 500 give LaengeX 500;
    // the line arrays need nx + 1, ny + 1 and nz + 1 entries.
    k.LaengeX = k.XLinien[k.nx].Modell - k.XLinien[0].Modell;
    k.LaengeY = k.YLinien[k.ny].Modell - k.YLinien[0].Modell;
    k.LaengeZ = k.ZLinien[k.nz].Modell - k.ZLinien[0].Modell;
    k.GitterVorhanden = true;
    K = k;
    MarkenOffen = false;
    try {
        // The reference file is optional; when absent the georeference stays as read.
        const std::string ref = ReferenzPfad(ToPath(PrgDir), ToPath(name));
        if (file_exists(ref)) ApplyReferenzText(read_file(ref), K);
    } catch (const std::exception&) {
        // An unreadable reference file keeps the default georeference.
    }
    // LoadBitmap may clear BitmapVorhanden when the file cannot be read.
    if (K.BitmapVorhanden) LoadBitmap();
    // The origin is placed after the reference file, since that can change RefX and RefY.
    const Vec2 u = K.WorldToPixel({K.RefX, K.RefY});
    K.UrsprungX = u.x;
    K.UrsprungY = u.y;
    K.GridToDisplay();
    FitZoom();
}

bool TKonfDLG::ReadBitmap(const std::string& path, QImage& image) {
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const FileError& e) {
        // A missing or unreadable bitmap is passed over in silence (its drive
        // may be back next time); a FIFO or device under its name is named,
        // since nothing would ever be shown from it.
        if (name_exists(path) && !file_exists(path) && !directory_exists(path)) {
            // The wait cursor is lifted for the message and put back, since LoadBitmap removes it
            // at its end.
            QApplication::restoreOverrideCursor();
            dialogs().message(MsgType::Error, Meldung(e), OkOnly);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return false;
    }
    // The image format is found from the bytes; data that decode to nothing count as unreadable.
    return image.loadFromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))) && !image.isNull();
}

void TKonfDLG::LoadBitmap() {
    // Restored at the end on both paths.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage image;
    // The bitmap name is stored as file text and is turned into a path before reading.
    const std::string path = resolve_path(path_from_file_text(K.BitmapDatei));
    if (!ReadBitmap(path, image)) {
        // Not shown, but its name and divisor stay in the reference file
        // (the drive may be back next time).
        K.BitmapVorhanden = false;
        // BitmapFehlt records that a named bitmap could not be shown, as opposed to having none.
        K.BitmapFehlt = true;
        HintergrundBitmap = QImage();
    } else {
        HintergrundBitmap = image;
        K.BitmapBreite = image.width();
        K.BitmapHoehe = image.height();
    }
    QApplication::restoreOverrideCursor();
}

void TKonfDLG::SaveKonf(const QString& name) {
    // What cannot be saved is reported for the user's file, before the
    // scratch copy is written.
    if (!K.GitterVorhanden) throw FileError(ToPath(name) + ": keine Konfiguration zum Speichern");
    // Metre values first, so the writability check sees what will be written.
    K.GridToModel();
    CheckKonfWritable(ToPath(name), K);
    // The scratch copy in the program directory is rewritten only while the plan, not the text
    // view, is shown.
    if (!TextViewShown()) WriteKonfFile(PrgDir + QStringLiteral("/~konf.inp"));
    WriteKonfFile(name);
    // Both change flags are cleared, so closing right after asks nothing.
    Memo1->document()->setModified(false);
    Geaendert = false;
}

int TKonfDLG::CheckBorderRows() {
    // Each finding is put to the user as a Yes/No question; true means correct it. Geaendert is
    // passed along with K; a result above 0 means something was found.
    return zephlo::CheckBorderRows(K, Geaendert, [](const QString& text) {
        return dialogs().message(MsgType::Error, text, YesNo) == Yes;
    });
}

void TKonfDLG::WriteKonfFile(const QString& name) {
    if (!K.GitterVorhanden) throw FileError(ToPath(name) + ": keine Konfiguration zum Speichern");
    // The metre values first: the check and its corrections work on them.
    K.GridToModel();
    // Border rows are checked, and corrected where the user agrees, before the writability check
    // and the write.
    CheckBorderRows();
    CheckKonfWritable(ToPath(name), K);
    // An atomic write leaves the old file whole when writing fails.
    write_file_atomic(ToPath(name), KonfText(K));
    // A correction may have moved grid lines, so the plan is repainted.
    PaintBox1->update();
}

void TKonfDLG::CloseKonf() {
    // Inside an MDI area the frame is closed, so the frame goes away together with the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TKonfDLG::closeEvent(QCloseEvent* e) {
    // Set when the user declines saving the configuration; the reference file is then not written.
    bool answeredNo = false;
    // Either a change in the plan or an edit in the text view asks for saving.
    if (Geaendert || Memo1->document()->isModified()) {
        if (!KonfName_.isEmpty()) {
            const int a = dialogs().message(
                MsgType::Confirmation,
                QStringLiteral("Möchten Sie die Änderungen in ") + FilePart(KonfName_) + QStringLiteral(" speichern?"),
                YesNoCancel);
            if (a == Cancel) {
                e->ignore();
                return;
            }
            if (a == Yes) {
                // A failed save keeps the window open, so nothing is lost.
                if (!Guarded("SaveKonf", [this] { SaveKonf(KonfName_); })) {
                    e->ignore();  // not saved: the window stays open
                    return;
                }
            } else {
                answeredNo = true;
            }
        } else {
            const int a = dialogs().message(
                MsgType::Confirmation,
                QStringLiteral("Möchten Sie die Änderungen in der unbenannten Konfigurationsdatei speichern?"),
                YesNoCancel);
            // Cancelling the Save As dialog also keeps the window open.
            if (a == Cancel || (a == Yes && !KonfigurationSpeichernUnter(this))) {
                e->ignore();
                return;
            }
            answeredNo = a != Yes;
        }
    }
    // The cadastre question comes only when buildings were changed and some exist.
    if (GebaeudeGeaendert && !K.Gebaeude.empty()) {
        const int a = dialogs().message(
            MsgType::Confirmation,
            QStringLiteral("Möchten Sie die digitalisierten Gebäude als Gebäudekataster speichern?"), YesNoCancel);
        if (a == Cancel || (a == Yes && !KatasterSpeichernUnter(this))) {
            e->ignore();
            return;
        }
    }
    // The background image is released before the window goes.
    HintergrundBitmap = QImage();
    // Only when the configuration is the window's own file and the user did not answer No; a
    // failure is reported by Guarded, but the close still proceeds.
    if (EigeneDatei_ && !answeredNo) {
        Guarded("ReferenzDatei", [this] {
            std::string name;
            // The configuration name must be expressible as file text, or no reference file is
            // written.
            if (!file_text_from_path(ToPath(KonfName_), name))
                throw FileError(ToPath(KonfName_) + ": der Name lässt sich nicht in die Referenzdatei schreiben");
            write_file_atomic(ReferenzPfad(ToPath(PrgDir), ToPath(KonfName_)), ReferenzText(K, name));
        });
    }
    e->accept();
}

// ---- view ----

QSize TKonfDLG::ClientSize() const { return Scroll->maximumViewportSize(); }

void TKonfDLG::ComputeDrawExtents() {
    // The paint box takes the scroll ranges, rounded to the nearest pixel and at least 1 by 1.
    K.ComputeDrawExtents();
    PaintBox1->resize(std::max(1, static_cast<int>(std::lrint(K.ScrollRangeX()))),
                      std::max(1, static_cast<int>(std::lrint(K.ScrollRangeY()))));
}

void TKonfDLG::FitZoom() {
    const QSize c = ClientSize();
    // The zoom is fitted to the viewport without scroll bars, then the view scrolls back to its
    // top left.
    K.FitZoomTo(c.width(), c.height());
    ComputeDrawExtents();
    Scroll->horizontalScrollBar()->setValue(0);
    Scroll->verticalScrollBar()->setValue(0);
    PaintBox1->update();
}

QPoint TKonfDLG::Screen(Vec2 view) const {
    // View coordinates times the zoom, rounded to the nearest pixel: x 12.5 at zoom 2 gives 25.
    return {static_cast<int>(std::llrint(view.x * K.Zoom)), static_cast<int>(std::llrint(view.y * K.Zoom))};
}

QPolygon TKonfDLG::CellPolygon(int c, int r) const {
    // Cell (c, r) is bounded by X lines c and c + 1 and Y lines r and r + 1, in display
    // coordinates turned through GridView.
    const Real w = K.XLinien[c].Anzeige, e = K.XLinien[c + 1].Anzeige;
    const Real n = K.YLinien[r].Anzeige, s = K.YLinien[r + 1].Anzeige;
    return QPolygon({Screen(K.GridView(w, n)), Screen(K.GridView(e, n)), Screen(K.GridView(e, s)),
                     Screen(K.GridView(w, s))});
}

namespace {
// Inversion needs raster operations; without them the drawing falls back to plain black lines.
bool CanInvert(QPainter& p) { return p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes); }

// A line that inverts what lies below (black where raster operations are not available).
void SetInvertingPen(QPainter& p, int width) {
    p.setPen(QPen(Qt::black, width));
    p.setCompositionMode(CanInvert(p) ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
}
}  // namespace

namespace {
// The largest number of map lines drawn in one direction.
constexpr Real kMaxKartenlinien = 5000;
}  // namespace

void TKonfDLG::DrawMapLines(QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Map lines use the same 10-unit margin as the bitmap.
    const Vec2 off{K.AnzeigeMinX - 10, K.AnzeigeMinY - 10};
    auto line = [&](Vec2 a, Vec2 b) { p.drawLine(Screen(K.WorldToPixel(a) - off), Screen(K.WorldToPixel(b) - off)); };
    // A family of lines that would be more than a few thousand (extents that
    // are not finite or absurdly large) is left out: the loop would not end.
    auto few = [](Real first, Real last) {
        // E.g. from 0 to 600000 there would be 6000 lines, above the limit, so none are drawn.
        const Real n = (last - first) / 100;
        return std::isfinite(first) && std::isfinite(last) && n <= kMaxKartenlinien;
    };
    p.setPen(QPen(QColor(0, 128, 0), 1));
    // Rounded toward zero to a multiple of 100: KarteMinY 1234 gives a first line at 1200.
    const Real y0 = 100 * std::trunc(K.KarteMinY / 100);
    if (few(y0, K.KarteMaxY))
        for (int n = 0; y0 + 100 * n <= K.KarteMaxY; ++n) line({K.KarteMinX, y0 + 100 * n}, {K.KarteMaxX, y0 + 100 * n});
    p.setPen(QPen(QColor(128, 0, 128), 1));
    // The vertical lines start one step earlier: KarteMinX 1234 gives 1100.
    const Real x0 = 100 * std::trunc(K.KarteMinX / 100) - 100;
    if (few(x0, K.KarteMaxX))
        for (int n = 0; x0 + 100 * n <= K.KarteMaxX; ++n) line({x0 + 100 * n, K.KarteMinY}, {x0 + 100 * n, K.KarteMaxY});
}

void TKonfDLG::DrawXLines(QPainter& p) {
    // nx + 1 lines, from index 0 to nx, each across the full display height.
    for (int i = 0; i <= K.nx; ++i) {
        // Fixed lines are opaque red; the others invert what lies below, so they show on any
        // bitmap.
        if (K.XLinien[i].Fest) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(kRed, 1));
        } else {
            SetInvertingPen(p, 1);
        }
        p.drawLine(Screen(K.GridView(K.XLinien[i].Anzeige, 0)),
                   Screen(K.GridView(K.XLinien[i].Anzeige, K.AnzeigeLaengeY)));
    }
}

void TKonfDLG::DrawYLines(QPainter& p) {
    // ny + 1 lines, each across the full display width.
    for (int j = 0; j <= K.ny; ++j) {
        if (K.YLinien[j].Fest) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(kRed, 1));
        } else {
            SetInvertingPen(p, 1);
        }
        p.drawLine(Screen(K.GridView(0, K.YLinien[j].Anzeige)),
                   Screen(K.GridView(K.AnzeigeLaengeX, K.YLinien[j].Anzeige)));
    }
}

void TKonfDLG::PaintTo(QPainter& p) {
    if (K.BitmapVorhanden && !HintergrundBitmap.isNull()) {
        // The bitmap's top left sits at the view origin shifted by the 10-unit margin.
        const QPoint tl = Screen(Vec2{0, 0} - Vec2{K.AnzeigeMinX - 10, K.AnzeigeMinY - 10});
        // The bitmap's size on screen is zoom over divisor: zoom 1, divisor 2 and 4000 pixels give
        // 2000.
        const int w = static_cast<int>(std::lrint(K.Zoom / K.BitmapTeiler * HintergrundBitmap.width()));
        const int h = static_cast<int>(std::lrint(K.Zoom / K.BitmapTeiler * HintergrundBitmap.height()));
        // Drawing is limited to sizes of 1 to 32767 pixels; otherwise the bitmap is switched off.
        if (w > 0 && h > 0 && w < 32768 && h < 32768) {
            p.drawImage(QRect(tl, QSize(w, h)), HintergrundBitmap);
        } else {
            K.BitmapVorhanden = false;
            QApplication::restoreOverrideCursor();
            // The message is posted to the event loop so that no dialog opens inside the paint
            // event.
            QTimer::singleShot(0, this, [] {
                dialogs().message(MsgType::Information, QStringLiteral("Die Bitmap ist für die WINZEPHLO zu groß !"),
                                  OkOnly);
            });
        }
    }
    DrawMapLines(p);
    // Without a grid only the bitmap and the map lines are drawn.
    if (!K.GitterVorhanden) return;
    if (GitterSichtbar) {
        DrawXLines(p);
        DrawYLines(p);
    }
    // Source cells: filled, combined with what lies below by AND.
    p.setBrush(EmissionsFarbe);
    p.setPen(QPen(Qt::black, 1));
    p.setCompositionMode(CanInvert(p) ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_SourceOver);
    for (const TQuelle& q : K.Quellen)
        if (q.I >= 1 && q.I <= K.nx && q.J >= 1 && q.J <= K.ny) p.drawPolygon(CellPolygon(q.I - 1, K.ny - q.J));
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int r = 0; r < K.ny; ++r) {
        for (int c = 0; c < K.nx; ++c) {
            const int level = K.Zellen[r][c].Level;
            // Cells at level 0 or below are not outlined.
            if (level <= 0) continue;
            // Levels above 14 share the 14th colour: level 20 uses index 13.
            const QColor colour = ZEPHLOMain ? ZEPHLOMain->HoehenFarben[std::min(level, 14) - 1] : QColor(kRed);
            p.setPen(QPen(colour, LinienDicke));
            p.drawPolygon(CellPolygon(c, r));
        }
    }
    DrawBuildings(p);
    // Cells marked and waiting for the release of Ctrl or Alt.
    p.setPen(QPen(markFarbe_, LinienDicke));
    for (int r = 0; r < K.ny; ++r)
        for (int c = 0; c < K.nx; ++c)
            if (K.Zellen[r][c].Markiert) p.drawPolygon(CellPolygon(c, r));
    // The rubber rectangle shows only once the pointer has moved from the press point.
    if (rubber_ && mouse_ != press_) {
        SetInvertingPen(p, 1);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(press_, mouse_).normalized());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// ---- mouse and keys ----

void TKonfDLG::MarkCell(QPoint p, const QColor& colour) {
    // The cell under the point is found into AktSpalte and AktZeile; a point outside the grid
    // marks nothing.
    if (!K.GitterVorhanden) return;
    const Vec2 box{static_cast<Real>(p.x()), static_cast<Real>(p.y())};
    if (!CellColumnAt(K, box, AktSpalte) || !CellRowAt(K, box, AktZeile)) return;
    K.Zellen[AktZeile][AktSpalte].Markiert = true;
    markFarbe_ = colour;
    // MarkenOffen lets the release of Ctrl or Alt open its dialog.
    MarkenOffen = true;
    PaintBox1->update();
}

void TKonfDLG::MouseDown(QPoint p, ShiftState s, bool doubleClick) {
    // The previous press is kept in both pixel and map coordinates before the new one is recorded.
    prevPressMap_ = pressMap_;
    pressMap_ = K.BoxToMap(p.x(), p.y());
    prevPress_ = press_;
    press_ = mouse_ = prevMouse_ = p;
    rubber_ = false;
    plainClick_ = false;
    // A double-click only records the position; see mouseDoubleClickEvent.
    if (doubleClick) return;
    // Marking and line picking need a visible grid.
    const bool grid = GitterSichtbar && K.GitterVorhanden;
    if (Modus == 0) {
        const Vec2 box{static_cast<Real>(p.x()), static_cast<Real>(p.y())};
        switch (s) {
        // Remembered for DblClick, which then opens the text view.
        case ShiftState::Left: plainClick_ = true; break;
        case ShiftState::CtrlLeft:
            if (grid) MarkCell(p, kYellow);
            break;
        case ShiftState::AltLeft:
            if (grid) {
                // The source in the cell under the press, or -1 when there is none or the press
                // lies outside the grid.
                QuelleUnterMaus = (CellColumnAt(K, box, AktSpalte) && CellRowAt(K, box, AktZeile))
                                      ? FindSourceAt(K, AktSpalte, AktZeile)
                                      : -1;
                MarkCell(p, kLime);
            }
            break;
        case ShiftState::ShiftLeft:
            // Shift+left picks the grid lines that a Shift drag then moves.
            if (grid) pick_ = PickGridLines(K, box);
            break;
        default: break;
        }
    } else if (Modus == 2) {
        DigiMouseDown(p, s);
    }
    // A plain left press starts a rubber rectangle in every mode.
    if (s == ShiftState::Left) rubber_ = true;
}

void TKonfDLG::MouseMove(QPoint p, ShiftState s) {
    TZEPHLOMain* main = ZEPHLOMain;
    if (main) {
        main->Label1->show();
        main->Label2->show();
    }
    prevMouse_ = mouse_;
    mouse_ = p;
    const Vec2 box{static_cast<Real>(p.x()), static_cast<Real>(p.y())};
    if (main && (Modus == 0 || Modus == 1)) {
        // The status texts use the locale's decimal point and update AktSpalte and AktZeile.
        const StatusTexte t = StatusTexts(K, box, AktSpalte, AktZeile, QLocale().decimalPoint().at(0));
        main->Label1->setText(t.label1);
        main->Label2->setText(t.label2);
    }
    if (Modus == 0) {
        if (main) {
            // Moving in mode 0 hides Label3 and stops its timer.
            main->Label3->hide();
            main->Timer1->stop();
        }
        if (GitterSichtbar && K.GitterVorhanden) {
            if (s == ShiftState::ShiftLeft) {
                // Dragging moves the lines picked at the Shift press and counts as a change.
                DragGridLines(K, pick_, box);
                Geaendert = true;
                PaintBox1->update();
            } else if (s == ShiftState::CtrlLeft) {
                // Dragging with Ctrl or Alt keeps marking cells, as the press did.
                MarkCell(p, kYellow);
            } else if (s == ShiftState::AltLeft) {
                MarkCell(p, kLime);
            }
        }
    } else if (Modus == 1) {
        GeorefMouseMove(p);
    } else if (Modus == 2) {
        DigiMouseMove(p, s);
    }
    // The rubber rectangle is redrawn while a plain left drag goes on.
    if (s == ShiftState::Left && rubber_) PaintBox1->update();
}

void TKonfDLG::MouseUp(QPoint p) { ZoomToRect(p); }

void TKonfDLG::ZoomToRect(QPoint p) {
    if (!rubber_) return;
    rubber_ = false;
    const QSize client = ClientSize();
    // h is the larger ratio of rectangle to viewport: 200 by 300 in 800 by 600 gives max(0.25,
    // 0.5) = 0.5, so the zoom doubles.
    const Real h = std::max(std::abs(mouse_.x() - press_.x()) / static_cast<Real>(client.width()),
                            std::abs(mouse_.y() - press_.y()) / static_cast<Real>(client.height()));
    // A new zoom of 50 or more is refused; the small addend keeps a zero-size rectangle (h = 0)
    // from dividing by zero and lands it here too.
    if (K.Zoom / (h + 1e-10L) >= 50) {
        prevMouse_ = mouse_;
        mouse_ = p;
        PaintBox1->update();  // the rubber rectangle disappears
        return;
    }
    K.Zoom = K.Zoom / h;
    PaintBox1->resize(std::max(1, static_cast<int>(std::lrint(K.ScrollRangeX()))),
                      std::max(1, static_cast<int>(std::lrint(K.ScrollRangeY()))));
    // The press point, scaled by 1/h, becomes the scroll position.
    Scroll->horizontalScrollBar()->setValue(static_cast<int>(std::lrint(press_.x() / h)));
    Scroll->verticalScrollBar()->setValue(static_cast<int>(std::lrint(press_.y() / h)));
    PaintBox1->update();
}

void TKonfDLG::DblClick() {
    if (Modus == 1) {
        GeorefDblClick();
        return;
    }
    if (Modus == 2) {
        DigiDblClick();
        return;
    }
    if (Modus != 0) return;
    // A plain click opens the text view; otherwise the lines picked by a Shift press change
    // between fixed and free.
    if (plainClick_) {
        ShowKonfText();
    } else if (GitterSichtbar && K.GitterVorhanden) {
        ToggleFixedLine(K, pick_);
        PaintBox1->update();
    }
}

void TKonfDLG::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat releases are skipped, so a held key finishes marking only once.
    if (e->isAutoRepeat()) return;
    const int key = e->key();
    Guarded("FormKeyUp", [&] { KeyUp(key); });
}

void TKonfDLG::KeyUp(int key) {
    // In mode 2 every release goes to the digitising code.
    if (Modus == 2) {
        DigiKeyUp(key);
        return;
    }
    if (Modus != 0 || !MarkenOffen) return;
    // Ctrl's release gives the marked cells the chosen level; a cancelled dialog clears the marks.
    if (key == Qt::Key_Control) {
        TZSelDLG* dlg = ZSelDLG();
        dlg->Activate(this);
        if (dlg->exec() == QDialog::Accepted) {
            Geaendert = true;
            AssignLevel(K, dlg->SEk->value());
        } else {
            ClearMarks(K);
        }
        MarkenOffen = false;
        PaintBox1->update();
    } else if (key == Qt::Key_Alt) {
        TQSelDLG* dlg = QSelDLG();
        dlg->Activate(this);
        if (dlg->exec() == QDialog::Accepted) {
            Geaendert = true;
            AssignSources(K, dlg->Typ(), dlg->SEk->value(), dlg->Staerke, ToL1(dlg->EditStoffname->text()));
        } else {
            ClearMarks(K);
        }
        MarkenOffen = false;
        PaintBox1->update();
    }
}

// ---- text view ----

void TKonfDLG::ShowKonfText() {
    // Restored when the text view closes.
    savedScroll_ = {Scroll->horizontalScrollBar()->value(), Scroll->verticalScrollBar()->value()};
    try {
        const QString scratch = PrgDir + QStringLiteral("/~konf.inp");
        // The text view shows the file as written, read back from the scratch copy, border-row
        // check included.
        WriteKonfFile(scratch);
        Memo1->setPlainText(L1(read_file(ToPath(scratch))));
        Memo1->document()->setModified(false);
        Scroll->hide();
        Memo1->show();
    } catch (const std::exception& e) {
        // The text view stays closed.
        dialogs().message(MsgType::Error, Meldung(e), OkOnly);
    }
}

void TKonfDLG::HideKonfText() {
    // The text view's size is remembered when it closes.
    textViewSize_ = Memo1->size();
    Memo1->hide();
    Scroll->show();
    Scroll->horizontalScrollBar()->setValue(savedScroll_.x());
    Scroll->verticalScrollBar()->setValue(savedScroll_.y());
}

bool TKonfDLG::eventFilter(QObject* watched, QEvent* event) {
    // A double-click in the text is consumed and returns to the plan; other events go on as usual.
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        HideKonfText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- popup ----

void TKonfDLG::ToggleGrid() {
    GitterSichtbar = !GitterSichtbar;
    // The caption names the action the next click performs.
    Rechengitterunsichtbar1->setText(GitterSichtbar ? QStringLiteral("Rechengitter unsichtbar")
                                                    : QStringLiteral("Rechengitter sichtbar"));
    if (ZEPHLOMain) {
        ZEPHLOMain->Label3->hide();
        ZEPHLOMain->Timer1->stop();
    }
    PaintBox1->update();
}

void TKonfDLG::CheckBorderRowsItem() {
    if (!K.GitterVorhanden) return;
    // A result above 0 means rows were found, so the plan is repainted; otherwise the user is told
    // nothing was found.
    if (CheckBorderRows() > 0)
        PaintBox1->update();
    else
        dialogs().message(MsgType::Information,
                          QStringLiteral("Es wurde keine Fehler gefunden. Also gibt es auch nicht zu korrigieren!"),
                          OkOnly);
}

void TKonfDLG::ShowGridParams() {
    if (!K.GitterVorhanden) return;
    TWinkDLG dlg(this, ZEPHLOMain);
    // While the flag is set, a cancelled NewKonf only requests the close, which happens here once
    // the dialog has returned.
    inGridDialog_ = true;
    dlg.exec();
    inGridDialog_ = false;
    if (closeAfterGridDialog_) {
        closeAfterGridDialog_ = false;
        CloseKonf();
    }
}

void TKonfDLG::PrintImage(QPrinter& printer) {
    const QPixmap image = grab();
    QPainter p(&printer);
    // The printer's paint engine keeps the transform a job leaves on it, and
    // the session prints graphics on the same printer: the picture is scaled
    // into its rectangle of the page, the painter's coordinates stay the
    // page's own.
    p.resetTransform();
    const QRect page = p.viewport();
    QSize size = image.size();
    // The picture is scaled to fit the page while keeping its aspect ratio, drawn from the page's
    // top left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(page.topLeft(), size), image);
}

}  // namespace zephlo
