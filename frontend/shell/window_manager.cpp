#include "shell/window_manager.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(ZEPHLO_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#define ZEPHLO_X11_CHECK 1
#endif

namespace zephlo {

#ifdef ZEPHLO_X11_CHECK
namespace {
// The window named by a WINDOW property, or XCB_WINDOW_NONE.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_window_t result = XCB_WINDOW_NONE;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&result, xcb_get_property_value(reply), sizeof result);
    std::free(reply);
    return result;
}
}  // namespace
#endif

bool WindowManagerRunning() {
#ifdef ZEPHLO_X11_CHECK
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return true;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    // A running window manager names a window of its own on the root
    // window, which names itself again (a stale property names a window
    // that is gone).
    const xcb_window_t own = WindowProperty(c, screen->root, check);
    return own != XCB_WINDOW_NONE && WindowProperty(c, own, check) == own;
#else
    return true;
#endif
}

void SetTransientFor(QWindow* window, QWindow* parent) {
    if (!window) return;
    window->setTransientParent(parent);
#ifdef ZEPHLO_X11_CHECK
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window->handle() || !window->isVisible()) return;  // Qt sets it when it maps the window
    const auto id = static_cast<xcb_window_t>(window->winId());
    const QWindow* eigenes = window->transientParent();  // Qt refuses some (itself, a child window)
    if (eigenes && eigenes->handle()) {
        const auto parentId = static_cast<xcb_window_t>(eigenes->winId());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parentId);
    } else {
        xcb_delete_property(c, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(c);
#endif
}

}  // namespace zephlo
