// WinZephlo: the desktop front end.
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/session_forms.h"

#include <memory>

int main(int argc, char** argv) {
    zephlo::ZephloApplication app(argc, argv);
    std::unique_ptr<zephlo::TZEPHLOMain> main(zephlo::StartFrontEnd());
    QObject::connect(main.get(), &zephlo::TZEPHLOMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    main->showMaximized();
    return app.exec();
}
