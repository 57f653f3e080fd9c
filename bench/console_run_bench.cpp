// Cost of the console: the same flow run of the example configuration
// ("strasse", a time limit instead of stationarity, so every step is run and
// prints its line) once as zephlo32 alone (output to /dev/null) and once
// started by the front end through its console (main window shown), in
// turn, everything pinned to one core. Prints the wall-clock times, the
// CPU times of the model and of the front end, and the ratios console /
// alone of the medians: of the wall-clock times, of the CPU times (the
// model's and the front end's against the model's alone), and of the model's
// CPU time alone plus the front end's against it (the cost of the console
// alone: other load on a shared machine slows the model itself from run to
// run and blurs the first two).
//
//   console_run_bench [steps] [repetitions]   (default 2000 and 3; any Qt
//                                              platform, e.g. offscreen or xcb)
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/session_forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// CPU time of this process (RUSAGE_SELF) or of its ended children
// (RUSAGE_CHILDREN).
double cpu_seconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The first core this process may run on; the process and every program it
// starts stay on it.
int pin_to_one_core() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
    }
    return -1;
}

// The delivered flow control file with the step count and a time limit far
// beyond it (values from column 70).
QByteArray control_file(const QByteArray& delivered, int steps) {
    QList<QByteArray> lines = delivered.split('\n');
    for (QByteArray& line : lines) {
        if (line.size() < 69) continue;
        if (line.startsWith("isteps")) line = line.left(69) + QByteArray::number(steps);
        if (line.startsWith("abbr")) line = line.left(69) + "99999";
    }
    return lines.join('\n');
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int cpu = pin_to_one_core();
    zephlo::ZephloApplication app(argc, argv);

    QTemporaryDir root;
    const QString prg = root.path() + QStringLiteral("/prg");
    QDir(root.path()).mkpath(QStringLiteral("prg/EIN"));
    QDir(root.path()).mkpath(QStringLiteral("prg/AUS"));
    const QDir data(QStringLiteral(ZEPHLO_SOURCE_DIR "/data/EIN"));
    for (const QString& name : data.entryList(QDir::Files)) QFile::copy(data.filePath(name), prg + "/EIN/" + name);
    if (!QFile::copy(QStringLiteral(ZEPHLO_MODEL_PROGRAM), prg + QStringLiteral("/zephlo32"))) {
        std::fprintf(stderr, "cannot copy %s\n", ZEPHLO_MODEL_PROGRAM);
        return 1;
    }
    QFile delivered(data.filePath(QStringLiteral("stroem.ini")));
    QFile control(prg + QStringLiteral("/zephlo.ini"));
    if (!delivered.open(QIODevice::ReadOnly) || !control.open(QIODevice::WriteOnly) ||
        control.write(control_file(delivered.readAll(), steps)) < 0 || !control.flush()) {
        std::fprintf(stderr, "cannot write the control file\n");
        return 1;
    }
    control.close();

    zephlo::SetSettingsFolder(root.path() + QStringLiteral("/config"));
    std::unique_ptr<zephlo::TZEPHLOMain> main(zephlo::StartFrontEnd(prg + QStringLiteral("/WinZephlo")));
    main->resize(1280, 800);
    main->show();
    QCoreApplication::processEvents();

    std::vector<double> alone, console, frontCpu, modelAloneCpu, modelConsoleCpu;
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer wall;
        double model0 = cpu_seconds(RUSAGE_CHILDREN);
        QProcess process;
        process.setProgram(prg + QStringLiteral("/zephlo32"));
        process.setWorkingDirectory(prg);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        wall.start();
        process.start();
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "zephlo32 alone failed\n");
            return 1;
        }
        alone.push_back(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
        modelAloneCpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - model0);
        model0 = cpu_seconds(RUSAGE_CHILDREN);

        const double cpu0 = cpu_seconds();
        wall.start();
        if (!zephlo::scexe(QStringLiteral("ZEPHLO32.EXE"), prg) || zephlo::LastExitStatus() != 0) {
            std::fprintf(stderr, "zephlo32 through the console failed\n");
            return 1;
        }
        console.push_back(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
        frontCpu.push_back(cpu_seconds() - cpu0);
        modelConsoleCpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - model0);
        std::printf("run %d: alone %.2f s (model %.2f s CPU), through the console %.2f s (model %.2f s CPU, "
                    "front end %.2f s CPU)\n",
                    r + 1, alone.back(), modelAloneCpu.back(), console.back(), modelConsoleCpu.back(), frontCpu.back());
        std::fflush(stdout);
    }
    std::printf("%d steps on core %d, median of %d: alone %.2f s, through the console %.2f s; "
                "ratio console / alone = %.3f (wall clock), %.3f (CPU time: model and front end / model alone), "
                "%.3f (model alone plus the front end / model alone)\n",
                steps, cpu, repetitions, median(alone), median(console), median(console) / median(alone),
                (median(modelConsoleCpu) + median(frontCpu)) / median(modelAloneCpu),
                1.0 + median(frontCpu) / median(modelAloneCpu));
    main->close();
    main.reset();
    return 0;
}
