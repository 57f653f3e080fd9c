#include "shell/on_top.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

namespace zephlo {

namespace {

// The on-top windows in the order they were shown.
std::vector<QPointer<QWidget>>& onTopWindows() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// The visible window that stays on top of the others and was shown last,
// other than except; null when there is none.
QWidget* OnTopWindow(const QWidget* except) {
    const auto& tops = onTopWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (*it && *it != except && (*it)->isVisible()) return *it;
    return nullptr;
}

class OnTopStacking : public QObject {
public:
    explicit OnTopStacking(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Spontaneous events come from the window system (iconified and
        // restored windows); the window's own stacking is then unchanged.
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous()) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow()) return false;
        auto& tops = onTopWindows();
        tops.erase(std::remove_if(tops.begin(), tops.end(), [widget](const QPointer<QWidget>& w) {
                       return !w || w == widget;
                   }),
                   tops.end());
        if (widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            if (type == QEvent::Show) tops.emplace_back(widget);
            return false;
        }
        if (widget->windowType() != Qt::Dialog) return false;  // no menus, tool tips, pop-ups
        QWindow* window = widget->windowHandle();
        if (!window) return false;
        if (type == QEvent::Show)
            lend(window, OnTopWindow(widget));
        else
            giveBack(window);
        return false;
    }

private:
    void lend(QWindow* window, QWidget* top) {
        QWindow* topWindow = top ? top->windowHandle() : nullptr;
        if (!topWindow) return;
        for (QWindow* t = window->transientParent(); t; t = t->transientParent())
            if (t == topWindow) return;  // already its own (its boxes, their boxes)
        lent_.emplace_back(window, window->transientParent());
        window->setTransientParent(topWindow);
    }

    void giveBack(QWindow* window) {
        for (auto it = lent_.begin(); it != lent_.end(); ++it) {
            if (it->first == window) {
                window->setTransientParent(it->second);
                lent_.erase(it);
                break;
            }
        }
        lent_.erase(std::remove_if(lent_.begin(), lent_.end(), [](const auto& e) { return !e.first; }), lent_.end());
    }

    // Dialog windows made transient for an on-top window, with the window
    // they were transient for before.
    std::vector<std::pair<QPointer<QWindow>, QPointer<QWindow>>> lent_;
};

}  // namespace

void KeepDialogsAboveOnTopWindows(QApplication& app) {
    static QPointer<OnTopStacking> installed;
    if (installed) return;
    installed = new OnTopStacking(&app);
    app.installEventFilter(installed);
}

}  // namespace zephlo
