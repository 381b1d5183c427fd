// Chart drawing costs: 500-entry bar and pie charts (2D and 3D), a drill-down into a folder of
// 500 children with both charts redrawn, and the CPU of the 20 ms pie rotation. Run by hand:
// (configure with -DVANTUM_BUILD_BENCH=ON) ninja -C build bench_charts && build/bench/bench_charts
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/size_tree.h"
#include "views/bar_chart.h"
#include "views/charts_controller.h"
#include "views/pie_chart.h"
using namespace vantum;
using namespace vantum::views;
// Adds user and system CPU time of the whole process, all threads included, into seconds;
// differences of two calls give the CPU spent in between.
static double cpu() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any value of ONE_THREAD limits Qt's global thread pool to one thread.
    if (getenv("ONE_THREAD")) QThreadPool::globalInstance()->setMaxThreadCount(1);
    TSizeTree tree;
    std::string base = "/tmp/vantum-chart-measure";
    std::filesystem::create_directories(base);
    // The top gets 500 folders of 500 subfolders each, 250 001 folders in all, which is the count
    // printed for the drill-down; only the 500 middle folders exist on disk. Sums are kept by
    // hand: for i = 2 the folder has FilesSize 8.4 and SubFoldersSize 0 + 1 + … + 499 = 124 750.
    TSizeFolder* top = tree.Root->AddSubFolder(base);
    for (int i = 0; i < 500; ++i) {
        std::string p = base + "/folder_" + std::to_string(i);
        std::filesystem::create_directories(p);
        TSizeFolder* f = top->AddSubFolder(p);
        f->FilesSize = 1 + i * 3.7;
        for (int k = 0; k < 500; ++k) {
            TSizeFolder* g = f->AddSubFolder(p + "/sub_" + std::to_string(k));
            g->FilesSize = k;
            f->SubFoldersSize += k;
        }
        top->SubFoldersSize += f->CumulatedSize();
    }
    Bars bars;
    Pies pies;
    bars.resize(1200, 800);
    pies.resize(1200, 800);
    // The window's chart options, as the charts get them (checkable; no captions needed here).
    QObject owner;
    auto action = [&owner](bool checkable) {
        auto* a = new QAction(&owner);
        a->setCheckable(checkable);
        return a;
    };
    // Aggregate initialisation fills the ChartActions fields in declaration order: the first nine
    // actions are checkable and the last four are not.
    const ChartActions actions{action(true), action(true), action(true),  action(true),  action(true),
                               action(true), action(true), action(true),  action(true),  action(false),
                               action(false), action(false), action(false)};
    ChartsController ctl(&bars, &pies, actions);
    ctl.SetTree(&tree);
    ctl.ShowFolderCharts(top, SortMode::BySize);
    QImage img(1200, 800, QImage::Format_ARGB32_Premultiplied);
    // For each of the four combinations, the first draw runs outside the timer and is not counted;
    // then the mean of 20 draws is printed.
    for (bool three : {false, true})
        for (ChartView* c : {(ChartView*)&bars, (ChartView*)&pies}) {
            c->Set3D(three);
            // Setting NOLEG or NOMARKS, to any value, hides the legends or the marks.
            c->SetLegendVisible(!getenv("NOLEG"));
            c->SetMarksVisible(!getenv("NOMARKS"));
            {
                QPainter p(&img);
                c->Draw(p, img.rect());
            }
            QElapsedTimer t;
            t.start();
            const int n = 20;
            for (int i = 0; i < n; ++i) {
                QPainter p(&img);
                c->Draw(p, img.rect());
            }
            std::printf("%s %s, 500 entries: %.2f ms per draw\n", c == &bars ? "bars" : "pies",
                        three ? "3D" : "2D", t.nsecsElapsed() / 1e6 / n);
        }
    // Drill-down: both charts rebuilt for another folder and drawn.
    QElapsedTimer t;
    t.start();
    const int n = 20;
    for (int i = 0; i < n; ++i) {
        // The indices 0, 7, …, 133 all stay within the 500 folders; returning to the top is part
        // of each timed round, so every round starts from the same chart.
        ctl.ShowFolderCharts(tree.FindFolder(base + "/folder_" + std::to_string(i * 7)), SortMode::BySize);
        {
            QPainter p(&img);
            bars.Draw(p, img.rect());
        }
        {
            QPainter p(&img);
            pies.Draw(p, img.rect());
        }
        ctl.ShowFolderCharts(top, SortMode::BySize);
    }
    std::printf(
        "drill-down (a folder of 500 children shown + both charts drawn), tree of %d folders: %.2f ms\n",
        500 * 501 + 1, t.nsecsElapsed() / 1e6 / n);
    // Rotation: pie shown, 20 ms timer, 3 s.
    pies.resize(800, 500);
    pies.Set3D(true);
    pies.show();
    // Resizing the vector destroys all but the first 20 children of the top's fourth subfolder, so
    // the pie shows 20 slices.
    TSizeFolder* small = tree.Top()->SubFolders[3].get();
    small->SubFolders.resize(20);
    ctl.ShowFolderCharts(small, SortMode::BySize);
    // The rotation runs from its timer inside app.exec; the second trigger further down comes
    // before what the printout calls the idle measure.
    actions.rotateLeft->trigger();
    double c0 = cpu();
    QElapsedTimer w;
    w.start();
    // The single-shot timer quits the event loop after 3 s of wall time.
    QTimer::singleShot(3000, &app, &QApplication::quit);
    app.exec();
    // The share is CPU seconds over wall seconds: 0.3 s of CPU in 3 s prints 10.0 %.
    std::printf("rotation: %.1f %% of one core (rotation %d deg after %.1f s)\n",
                100 * (cpu() - c0) / (w.nsecsElapsed() / 1e9), pies.Rotation(), w.nsecsElapsed() / 1e9);
    actions.rotateLeft->trigger();
    c0 = cpu();
    w.restart();
    QTimer::singleShot(2000, &app, &QApplication::quit);
    app.exec();
    std::printf("idle (no rotation): %.1f %% of one core\n", 100 * (cpu() - c0) / (w.nsecsElapsed() / 1e9));
    // Removes the folders created on disk at the start.
    std::filesystem::remove_all(base);
}
