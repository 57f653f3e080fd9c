/*
 * Test double for Dialogs that records every dialog and answers it from queues. Each override
 * builds a Call, takes its answer from the front of the matching queue (buttons_, files_ or
 * prints_), appends the Call to calls_ and returns the answer. When that queue is empty, it uses a
 * cancelling answer and marks the Call unscripted. Each queue is used strictly in order, so a test
 * must queue its answers in the order the code under test asks for them.
 */
#include "shell/scripted_dialogs.h"

#include "common/paths.h"

#include <QWidget>

namespace zephlo {

// Only message calls are kept, so the result can be shorter than calls().
QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Call& c : calls_)
        if (c.kind == Kind::Message) texts << c.text;
    return texts;
}

int ScriptedDialogs::message(MsgType type, const QString& text, int buttons, QWidget* parent) {
    Call call{Kind::Message, type, buttons, text, {}, 0, {}, true};
    // Stores the top-level window of the given widget, so a box opened from a child control
    // records its window; with no widget, MessageParent() is stored.
    call.parent = parent ? parent->window() : MessageParent();
    // OK-only boxes never use up a queued answer, which leaves the queued answers for real
    // questions.
    if (buttons == OkOnly || buttons == 0) {
        call.answer = Ok;
    } else if (!buttons_.empty()) {
        call.answer = buttons_.front();
        buttons_.pop_front();
    } else {
        call.scripted = false;
        // No if offered, else Cancel, else Ok; for example, Yes|No|Cancel gives No and Yes|Cancel
        // gives Cancel.
        call.answer = (buttons & No) ? No : (buttons & Cancel) ? Cancel : Ok;
    }
    calls_.push_back(call);
    return call.answer;
}

QString ScriptedDialogs::nextFile(Kind kind, const FileDialogRequest& request) {
    Call call{kind, MsgType::Plain, 0, request.title, request, 0, {}, true};
    if (!files_.empty()) {
        call.chosen = files_.front();
        files_.pop_front();
    } else {
        call.scripted = false;
    }
    calls_.push_back(call);
    return call.chosen;
}

QString ScriptedDialogs::openFile(const FileDialogRequest& request) {
    const QString chosen = nextFile(Kind::OpenFile, request);
    // An empty choice passes through as a cancel. A queued path that is not an existing file is
    // marked refused and returned as empty, and its queue entry is still used up.
    if (chosen.isEmpty() || file_exists(chosen.toStdString())) return chosen;
    calls_.back().refused = true;
    return {};
}
QString ScriptedDialogs::saveFile(const FileDialogRequest& request) { return nextFile(Kind::SaveFile, request); }

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& startDir) {
    FileDialogRequest request;
    request.title = title;
    request.initialDir = startDir;
    return nextFile(Kind::Folder, request);
}

bool ScriptedDialogs::nextPrint(Kind kind) {
    Call call{kind, MsgType::Plain, 0, {}, {}, 0, {}, true};
    bool ok = false;
    if (!prints_.empty()) {
        ok = prints_.front();
        prints_.pop_front();
    } else {
        call.scripted = false;
    }
    // The recorded answer mirrors the result, so the unscripted case shows as Cancel.
    call.answer = ok ? Ok : Cancel;
    calls_.push_back(call);
    return ok;
}

bool ScriptedDialogs::printDialog(QPrinter&, bool) { return nextPrint(Kind::Print); }
bool ScriptedDialogs::printerSetup(QPrinter&) { return nextPrint(Kind::PrinterSetup); }

}  // namespace zephlo
