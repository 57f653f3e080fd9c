#pragma once
// The one seam through which the front end shows message boxes, asks
// questions and lets the user choose files, folders and printers. The real
// implementation uses Qt dialogs; tests install a ScriptedDialogs that answers
// from a script and records what was shown.
#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QPrinter;
class QWidget;

namespace zephlo {

enum class MsgType { Plain, Warning, Error, Information, Confirmation };

// Buttons of a message box; a message returns the one chosen.
enum MsgButton : int { Ok = 1, Cancel = 2, Yes = 4, No = 8 };
constexpr int OkOnly = Ok;
constexpr int YesNo = Yes | No;
constexpr int YesNoCancel = Yes | No | Cancel;
constexpr int OkCancel = Ok | Cancel;

// A file dialog as the front end describes it: the filter in the form
// "Name (*.ext)|*.ext|Other (*.x)|*.x", the filter chosen by its 1-based index,
// the preset file name (often "*.ext") and the initial folder (empty: the
// current folder).
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;
    QString initialDir;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a message box over parent (null: over MessageParent()); returns
    // the button chosen (Ok for OK-only boxes). A window that stays on top of
    // the others names itself, so that its messages open above it.
    virtual int message(MsgType type, const QString& text, int buttons, QWidget* parent) = 0;
    int message(MsgType type, const QString& text, int buttons) { return message(type, text, buttons, nullptr); }
    // Returns the chosen file's full path, or an empty text when cancelled.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    // Returns the chosen folder, or an empty text when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startDir) = 0;
    // The print dialog; true when confirmed. With selectionOnly it offers the
    // "selection" page range too and presets it.
    virtual bool printDialog(QPrinter& printer, bool selectionOnly) = 0;
    virtual bool printerSetup(QPrinter& printer) = 0;

    // Short forms.
    void showMessage(const QString& text) { message(MsgType::Plain, text, OkOnly); }
    void error(const QString& text, QWidget* parent = nullptr) { message(MsgType::Error, text, OkOnly, parent); }
    void warning(const QString& text) { message(MsgType::Warning, text, OkOnly); }
    void information(const QString& text, QWidget* parent = nullptr) {
        message(MsgType::Information, text, OkOnly, parent);
    }
    bool askYesNo(MsgType type, const QString& text) { return message(type, text, YesNo) == Yes; }
};

// The dialogs in use. Starts as the Qt implementation (when a QApplication
// exists); SetDialogs replaces it and returns the previous one.
Dialogs& dialogs();
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> replacement);

// The widget that dialogs are shown over (the main window once it exists).
void SetDialogParent(QWidget* parent);
QWidget* DialogParent();
// The window a message box belongs to when its caller names none: the active
// window when that one stays on top of the others (a box of the main window
// would open beneath it), otherwise DialogParent().
QWidget* MessageParent();

// The text of a message box with a place to wrap (a zero-width space) after
// every 40 characters that hold none (no blank, no / or \): a box wraps its
// text only between words, and a long file name would run past its edge.
QString Umbrechbar(const QString& text);

// Converts a filter of the form "A (*.a)|*.a|B|*.b;*.c" into Qt's name
// filters ("A (*.a)", "B (*.b *.c)"); "*.*" becomes "*".
QStringList QtNameFilters(const QString& filter);

// Qt's own file dialog sizes its detail columns and its side bar for short
// English texts; the German captions, sizes and dates in the fonts used here
// would be cut. Lets those columns follow their contents and widens the side
// bar to its entries. The name column keeps its width and stays adjustable.
void FitFileDialog(QFileDialog& dialog);

}  // namespace zephlo
