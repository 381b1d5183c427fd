// The scan in the window against vantum-cli on the same tree, measured in the same run, and
// the time from the start of main to a visible window with an empty settings folder.
// Usage: bench_app_scan TREE VANTUM_CLI [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "app/navigation.h"
#include "gui/prompts.h"
#include "window_bench_support.h"
#include "core/size_tree.h"

namespace {

using vantum::bench::BenchPrompts;
using vantum::bench::Median;

}  // namespace

// The timer starts before the argument check and before the QApplication exists, so both start-up
// figures include Qt's own initialisation.
int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_app_scan TREE VANTUM_CLI [RUNS]\n");
        return 2;
    }
    // Set before the QApplication is built, since Qt picks the platform plugin then; qputenv
    // replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString cli = QString::fromLocal8Bit(argv[2]);
    // std::max keeps at least one counted round, also when the argument is not a number and atoi
    // gives 0.
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    QTemporaryDir settings;
    BenchPrompts prompts(vantum::Prompts::Answer::Cancel);
    vantum::app::MainWindowOptions o;
    o.prompts = &prompts;
    // The settings file sits in a fresh temporary folder whose AppData subfolder does not exist
    // yet, so the window starts as on a first launch.
    o.settingsPath = (settings.path() + QStringLiteral("/AppData/Vantu.ini")).toStdString();
    double welcomeAt = 0;
    // welcomeAt stays 0 if the window never calls showWelcome during start-up.
    o.showWelcome = [&] { welcomeAt = sinceStart.nsecsElapsed() / 1e6; };
    o.openUrl = [](const QUrl&) { return true; };
    vantum::app::MainWindow w(o);
    w.Activate();
    QApplication::processEvents();
    const double visibleAt = sinceStart.nsecsElapsed() / 1e6;
    std::printf("start-up: welcome due after %.0f ms, main window visible after %.0f ms (from main)\n",
                welcomeAt, visibleAt);

    std::vector<double> window, command;
    for (int i = 0; i <= runs; ++i) {  // the first round warms the cache and is not counted
        QElapsedTimer t;
        t.start();
        QProcess p;
        // The command's time includes starting the process and waiting for it to exit.
        p.start(cli, {QStringLiteral("scan"), tree, QStringLiteral("--top"), QStringLiteral("0")});
        p.waitForFinished(-1);
        const double c = t.nsecsElapsed() / 1e9;
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "vantum-cli failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        // The navigation runs before the timer restarts, so only the click is timed; the timing
        // relies on the click returning once the scan is done, which the check below tests.
        w.Nav().GoToPath(tree, false);
        t.restart();
        w.Widgets().scanButton->click();
        const double s = t.nsecsElapsed() / 1e9;
        if (!w.Nav().CurrentFolder()) {
            std::fprintf(stderr, "the scan in the window did not finish\n");
            return 1;
        }
        if (i == 0) continue;
        command.push_back(c);
        window.push_back(s);
    }
    const double mw = Median(window), mc = Median(command);
    std::printf("folders: %d\n", w.Tree().State.FolderCount);
    std::printf("%-14s %10s\n", "run", "median s");
    std::printf("%-14s %10.3f\n", "vantum-cli", mc);
    std::printf("%-14s %10.3f\n", "window", mw);
    // The ratio prints as 0 when the command's median is 0, instead of dividing by zero.
    std::printf("window / vantum-cli = %.2f  (goal <= 1.15)\n", mc > 0 ? mw / mc : 0.0);
    return 0;
}
