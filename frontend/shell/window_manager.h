#pragma once
// Whether a window manager places and maximises the front end's windows. On
// an X display without one nobody does: a window asked to be maximised keeps
// the size it was created with, and the program sizes it itself.
class QWindow;

namespace zephlo {

// False only on an X display that no window manager serves (no
// _NET_SUPPORTING_WM_CHECK window); true elsewhere, also without a display.
bool WindowManagerRunning();

// Makes window transient for parent (for none when it is null). Qt hands a
// window's transient parent to an X window manager only when it maps the
// window; a window that is already shown gets it here at once, so that the
// window manager keeps it above its new parent from now on.
void SetTransientFor(QWindow* window, QWindow* parent);

}  // namespace zephlo
