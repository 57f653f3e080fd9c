/*
 * Shows Qt's message boxes, file and folder pickers and print dialogs behind the Dialogs
 * interface. dialogs() creates a QtDialogs on first use; SetDialogs swaps in another
 * implementation and hands back the old one. File dialogs take filters in "name|patterns" pairs,
 * converted by QtNameFilters, and are widened by FitFileDialog. The parent comes from
 * SetDialogParent, held in a QPointer so that a destroyed parent reads as null.
 */
#include "shell/dialogs.h"

#include "shell/zroutines.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace zephlo {

void FitFileDialog(QFileDialog& dialog) {
    // The tree and sidebar are found by object name, so this takes effect only on Qt's own dialog,
    // which every caller here requests with DontUseNativeDialog.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // Long type names ("Einfaches Textdokument") push the last column
        // (the date) out of the view: the dialog grows by what is missing, as
        // far as the screen allows, and then the name column gives way down
        // to the width its names need.
        QPointer<QTreeView> view(tree);
        // Example: header 820 wide and viewport 700 leave 120 missing; with 50 free on the screen
        // the dialog grows by 50, and a name column of 300 that needs 180 shrinks to max(180, 300
        // - 70) = 230.
        auto fit = [view, &dialog] {
            if (!view || !dialog.isVisible()) return;
            QHeaderView* h = view->header();
            int missing = h->length() - view->viewport()->width();
            if (missing <= 0) return;
            if (const QScreen* screen = dialog.screen()) {
                const QRect area = screen->availableGeometry();
                const int grow = std::min(missing, std::max(area.width() - dialog.frameGeometry().width(), 0));
                if (grow > 0) {
                    dialog.resize(dialog.width() + grow, dialog.height());
                    missing -= grow;
                    // Kept on the screen: moved left by what now sticks out.
                    const int out = dialog.frameGeometry().right() - area.right();
                    if (out > 0) dialog.move(std::max(dialog.x() - out, area.left()), dialog.y());
                }
            }
            if (missing <= 0) return;
            const int needed = std::max(static_cast<QAbstractItemView*>(view.data())->sizeHintForColumn(0), h->sectionSizeHint(0));
            if (h->sectionSize(0) > needed) h->resizeSection(0, std::max(needed, h->sectionSize(0) - missing));
        };
        // Deferred to the event loop so the fit sees the geometry after the resize that triggered
        // it; the dialog is the context, so the connections end with it.
        auto later = [&dialog, fit] { QTimer::singleShot(0, &dialog, fit); };
        QObject::connect(header, &QHeaderView::sectionResized, &dialog, later);
        QObject::connect(header, &QHeaderView::geometriesChanged, &dialog, later);
    }
    if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        const int scrollBar = sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sidebar);
        // Wide enough for the longest entry, both frame edges and a vertical scroll bar.
        sidebar->setMinimumWidth(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + scrollBar);
    }
}

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in name and pattern pairs; a trailing name without patterns is dropped, and an
    // empty filter gives an empty list.
    for (int k = 0; k + 1 < parts.size(); k += 2) {
        QString name = parts[k].trimmed();
        QStringList patterns;
        for (const QString& p : parts[k + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        // Qt takes the patterns from the last parentheses of the name.
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        result << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QString Umbrechbar(const QString& text) {
    constexpr int kLauf = 40;
    QString out;
    out.reserve(text.size() + text.size() / kLauf);
    int lauf = 0;
    for (const QChar c : text) {
        out += c;
        // A blank, '/' or '\' already allows a wrap, so the count starts again there; 85 letters
        // without any get a break after the 40th and the 80th.
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            lauf = 0;
        } else if (++lauf == kLauf) {
            out += QChar(0x200B);  // zero-width space: a place to wrap that shows nothing
            lauf = 0;
        }
    }
    return out;
}

namespace {

QPointer<QWidget> g_parent;

class QtDialogs : public Dialogs {
public:
    int message(MsgType type, const QString& text, int buttons, QWidget* parent) override {
        // A box is a dialog window transient for its parent's window, which
        // the window manager keeps it above.
        QMessageBox box(parent ? parent->window() : MessageParent());
        switch (type) {
        case MsgType::Plain:
            box.setWindowTitle(QApplication::applicationName());
            break;
        case MsgType::Warning:
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(QStringLiteral("Warnung"));
            break;
        case MsgType::Error:
            box.setIcon(QMessageBox::Critical);
            box.setWindowTitle(QStringLiteral("Fehler"));
            break;
        case MsgType::Information:
            box.setIcon(QMessageBox::Information);
            box.setWindowTitle(QStringLiteral("Information"));
            break;
        case MsgType::Confirmation:
            box.setIcon(QMessageBox::Question);
            box.setWindowTitle(QStringLiteral("Bestätigen"));
            break;
        }
        box.setText(Umbrechbar(text));
        // The ids are bit flags; each one set in buttons adds its standard button with a German
        // caption, and no flags give a plain OK.
        struct B { int id; QMessageBox::StandardButton sb; const char* caption; };
        const B all[] = {{Yes, QMessageBox::Yes, "&Ja"}, {No, QMessageBox::No, "&Nein"},
                         {Ok, QMessageBox::Ok, "OK"}, {Cancel, QMessageBox::Cancel, "Abbrechen"}};
        for (const B& b : all) {
            if (buttons & b.id) box.addButton(b.sb)->setText(QString::fromUtf8(b.caption));
        }
        if (buttons == 0) box.addButton(QMessageBox::Ok);
        const int chosen = box.exec();
        for (const B& b : all)
            if (chosen == b.sb) return b.id;
        // An answer matching no offered button counts as Cancel when offered, else No, else Ok.
        return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
    }

    QString openFile(const FileDialogRequest& request) override { return fileDialog(request, false); }
    QString saveFile(const FileDialogRequest& request) override { return fileDialog(request, true); }

    QString chooseFolder(const QString& title, const QString& startDir) override {
        QFileDialog dlg(DialogParent(), title, startDir);
        dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::Directory);
        FitFileDialog(dlg);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        return dlg.selectedFiles().first();
    }

    bool printDialog(QPrinter& printer, bool selectionOnly) override {
        QPrintDialog dlg(&printer, DialogParent());
        if (selectionOnly) {
            // Qt's default options less the page numbers, plus the selection:
            // "Print to File (PDF)" stays (the only choice on a machine
            // without a printer).
            dlg.setOptions((dlg.options() & ~QAbstractPrintDialog::PrintPageRange) |
                           QAbstractPrintDialog::PrintSelection);
            dlg.setPrintRange(QAbstractPrintDialog::Selection);
        }
        return dlg.exec() == QDialog::Accepted;
    }

    bool printerSetup(QPrinter& printer) override {
        QPageSetupDialog dlg(&printer, DialogParent());
        return dlg.exec() == QDialog::Accepted;
    }

private:
    static QString fileDialog(const FileDialogRequest& request, bool save) {
        QFileDialog dlg(DialogParent(), request.title);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The save dialog asks nothing about an existing file; the chosen name is returned as it
        // is.
        if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = QtNameFilters(request.filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // filterIndex counts from 1; a value out of range leaves Qt's first filter selected.
            const int index = request.filterIndex - 1;
            if (index >= 0 && index < filters.size()) dlg.selectNameFilter(filters[index]);
        }
        dlg.setDirectory(request.initialDir.isEmpty() ? QDir::currentPath() : request.initialDir);
        if (!request.fileName.isEmpty() && !request.fileName.contains(QLatin1Char('*')))
            dlg.selectFile(request.fileName);
        FitFileDialog(dlg);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        // A name typed with blanks at its end is taken without them: such a
        // file would hide from every filter and could not be named again.
        return save ? TrimBlanks(dlg.selectedFiles().first()) : dlg.selectedFiles().first();
    }
};

// The instance is created lazily by dialogs(), not at program start.
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> instance;
    return instance;
}

}  // namespace

Dialogs& dialogs() {
    auto& d = current();
    if (!d) d = std::make_unique<QtDialogs>();
    return *d;
}

// Passing null makes the next dialogs() call create a fresh QtDialogs.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> replacement) {
    auto& d = current();
    std::unique_ptr<Dialogs> old = std::move(d);
    d = std::move(replacement);
    return old;
}

void SetDialogParent(QWidget* parent) { g_parent = parent; }
QWidget* DialogParent() { return g_parent.data(); }

QWidget* MessageParent() {
    QWidget* aktiv = QApplication::activeWindow();
    // An active window that stays on top becomes the parent, so the box is transient for it and
    // shown above it; otherwise the dialog parent is used, which may be null.
    if (aktiv && aktiv->isVisible() && aktiv->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return aktiv;
    return DialogParent();
}

}  // namespace zephlo
