#pragma once
// Windows that stay on top of the others (the georeference dialog, the print
// progress dialog) and the dialogs opened while they are open. A window
// manager keeps such a window above every window that is not its own, so a
// dialog or box of the main window would open beneath it. While one is
// shown, every dialog window that opens (modal dialogs, file dialogs,
// message boxes, the console) is made transient for it unless it already
// belongs to it, and so stands above it; when the dialog is hidden again,
// or at once when the on-top window hides or is destroyed, it belongs to its
// own parent as before. No dialog is lent to an on-top window whose own
// transient parents or parent widgets lead back to it (a loop of transient
// parents hangs every modal box). Without a window manager a window that
// opens later lies above the earlier ones anyway.
class QApplication;

namespace zephlo {

// Installs the rule for the application (ZephloApplication does so).
void KeepDialogsAboveOnTopWindows(QApplication& app);

}  // namespace zephlo
