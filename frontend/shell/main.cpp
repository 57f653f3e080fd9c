// WinZephlo: the desktop front end.
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/session_forms.h"
#include "shell/window_manager.h"

#include "common/paths.h"

#include <QScreen>

#include <memory>

int main(int argc, char** argv) {
    // A write beyond the file size limit fails as on a full disk (the file is
    // named, the earlier one kept) instead of ending the program.
    zephlo::fail_writes_beyond_size_limit();
    zephlo::ZephloApplication app(argc, argv);
    std::unique_ptr<zephlo::TZEPHLOMain> main(zephlo::StartFrontEnd());
    QObject::connect(main.get(), &zephlo::TZEPHLOMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    main->showMaximized();
    // Without a window manager nobody maximises it: it takes the screen's
    // work area itself.
    if (!zephlo::WindowManagerRunning()) main->setGeometry(main->screen()->availableGeometry());
    return app.exec();
}
