// CPU use of an idle front end: starts WinZephlo's main window and session
// forms in a temporary program folder, lets it settle, then measures the
// process's CPU time over a span of wall-clock time during which nothing
// happens but its timers. Prints the share of one core in percent.
//
//   frontend_idle_bench [seconds]   (default 20; any Qt platform, e.g.
//                                    QT_QPA_PLATFORM=offscreen or xcb)
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace {
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    zephlo::ZephloApplication app(argc, argv);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("prg/EIN"));
    QDir(root.path()).mkpath(QStringLiteral("prg/AUS"));
    // The delivered data the session forms read at start.
    QFile::copy(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN/vdi_frei.par"), root.path() + QStringLiteral("/prg/EIN/vdi_frei.par"));
    zephlo::SetSettingsFolder(root.path() + QStringLiteral("/config"));
    std::unique_ptr<zephlo::TZEPHLOMain> main(zephlo::StartFrontEnd(root.path() + QStringLiteral("/prg/WinZephlo")));
    main->resize(1280, 900);
    main->show();

    double cpu0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(2000, [&] {  // settled: start measuring
        cpu0 = cpu_seconds();
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    });
    app.exec();
    const double cpu = cpu_seconds() - cpu0;
    const double span = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("idle front end: %.3f s CPU in %.1f s = %.2f %% of one core\n", cpu, span, 100.0 * cpu / span);
    main.reset();
    return 0;
}
