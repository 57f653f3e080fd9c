#include "shell/on_top.h"

#include "shell/window_manager.h"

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

// Whether the window's own chain of transient parents leads to target.
bool LeadsTo(const QWindow* window, const QWindow* target) {
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == target) return true;
    return false;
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
            if (type == QEvent::Show)
                tops.emplace_back(widget);
            else if (QWindow* window = widget->windowHandle())
                giveBackAllLentTo(window);  // at once, not when each of them hides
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
    // A window made transient for an on-top window, the window it was
    // transient for before, and the on-top window (also as a plain address:
    // when it is destroyed, the pointer is null before the signal comes).
    struct Leihe {
        QPointer<QWindow> fenster;
        QPointer<QWindow> eigenes;
        const QObject* an = nullptr;
        QMetaObject::Connection ende;
    };

    void lend(QWindow* window, QWidget* top) {
        QWindow* topWindow = top ? top->windowHandle() : nullptr;
        if (!topWindow) return;
        if (LeadsTo(window->transientParent(), topWindow)) return;  // already its own (its boxes, their boxes)
        // Never a loop: an on-top window that belongs to this window itself
        // (through its transient parents or its parent widgets) stays above
        // it anyway, and a window transient for its own transient child
        // hangs every modal box that looks for the windows it blocks.
        if (LeadsTo(topWindow, window)) return;
        for (const QWidget* w = top; w; w = w->parentWidget())
            if (w->window()->windowHandle() == window) return;
        giveBack(window);
        Leihe leihe{window, window->transientParent(), topWindow, {}};
        leihe.ende = connect(topWindow, &QObject::destroyed, this, [this, topWindow] { giveBackAllLentTo(topWindow); });
        lent_.push_back(std::move(leihe));
        SetTransientFor(window, topWindow);
    }

    static void restore(Leihe& leihe) {
        QObject::disconnect(leihe.ende);
        if (leihe.fenster) SetTransientFor(leihe.fenster, leihe.eigenes);
    }

    void giveBack(QWindow* window) {
        giveBackWhere([window](const Leihe& leihe) { return leihe.fenster == window; });
    }

    void giveBackAllLentTo(const QObject* top) {
        giveBackWhere([top](const Leihe& leihe) { return leihe.an == top; });
    }

    // Gives back the windows that match and forgets the ones that are gone.
    template <class Passt>
    void giveBackWhere(Passt passt) {
        std::vector<Leihe> bleiben;
        for (Leihe& leihe : lent_) {
            if (leihe.fenster && !passt(leihe))
                bleiben.push_back(std::move(leihe));
            else
                restore(leihe);
        }
        lent_ = std::move(bleiben);
    }

    std::vector<Leihe> lent_;
};

}  // namespace

void KeepDialogsAboveOnTopWindows(QApplication& app) {
    static QPointer<OnTopStacking> installed;
    if (installed) return;
    installed = new OnTopStacking(&app);
    app.installEventFilter(installed);
}

}  // namespace zephlo
