#pragma once
// Dialogs answered from a script, for tests: every message, question and
// file dialog is recorded, and the answers are taken from queues in order.
#include "shell/dialogs.h"

#include <QList>
#include <deque>
#include <optional>

namespace zephlo {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, OpenFile, SaveFile, Folder, Print, PrinterSetup };
    struct Call {
        Kind kind;
        MsgType type = MsgType::Plain;
        int buttons = 0;
        QString text;        // message text or dialog title
        FileDialogRequest request;  // file dialogs
        int answer = 0;       // the button answered
        QString chosen;       // the file or folder answered
        bool scripted = true; // false when no answer was queued
        bool refused = false; // an open dialog given a file that does not exist
        QWidget* parent = nullptr;  // the window a message box belongs to
    };

    // Queue answers. A question with nothing queued is answered No (or Cancel
    // when it has no No button, Ok for OK-only boxes); a file or folder dialog
    // with nothing queued is cancelled; the print dialogs are cancelled. An
    // open dialog refuses a file that does not exist, as the real one does:
    // the call is marked refused and the dialog counts as cancelled.
    void answer(int button) { buttons_.push_back(button); }
    void choose(const QString& path) { files_.push_back(path); }  // empty text: Cancel
    void confirmPrint(bool ok) { prints_.push_back(ok); }

    const QList<Call>& calls() const { return calls_; }
    // Texts of all message boxes shown, in order.
    QStringList messages() const;
    void clear() { calls_.clear(); }
    bool allAnswersUsed() const { return buttons_.empty() && files_.empty() && prints_.empty(); }

    using Dialogs::message;
    int message(MsgType type, const QString& text, int buttons, QWidget* parent) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startDir) override;
    bool printDialog(QPrinter& printer, bool selectionOnly) override;
    bool printerSetup(QPrinter& printer) override;

private:
    QString nextFile(Kind kind, const FileDialogRequest& request);
    bool nextPrint(Kind kind);

    std::deque<int> buttons_;
    std::deque<QString> files_;
    std::deque<bool> prints_;
    QList<Call> calls_;
};

}  // namespace zephlo
