#pragma once
// Windows that stay on top of the others (the georeference dialog, the print
// progress dialog) and the dialogs opened while they are open. A window
// manager keeps such a window above every window that is not its own, so a
// dialog or box of the main window would open beneath it. While one is
// shown, every dialog window that opens (modal dialogs, file dialogs,
// message boxes, the console) is made transient for it unless it already
// belongs to it, and so stands above it; when the dialog is hidden again it
// belongs to its own parent as before. Without a window manager a window
// that opens later lies above the earlier ones anyway.
class QApplication;

namespace zephlo {

// Installs the rule for the application (ZephloApplication does so).
void KeepDialogsAboveOnTopWindows(QApplication& app);

}  // namespace zephlo
