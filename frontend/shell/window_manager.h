#pragma once
// Whether a window manager places and maximises the front end's windows. On
// an X display without one nobody does: a window asked to be maximised keeps
// the size it was created with, and the program sizes it itself.

namespace zephlo {

// False only on an X display that no window manager serves (no
// _NET_SUPPORTING_WM_CHECK window); true elsewhere, also without a display.
bool WindowManagerRunning();

}  // namespace zephlo
