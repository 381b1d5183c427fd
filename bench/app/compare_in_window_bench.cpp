// "Compare with size tree..." in the window over two trees of N folders (default 20 000): the
// time from the command to the painted comparison (reading the older .vtr, matching, the change
// column, growth bars and growth ranking), against the goal of 100 ms and against opening the
// same tree without a comparison, measured in the same run.
//
//   (configure with -DVANTUM_BUILD_BENCH=ON) ninja -C build bench_app_compare
//   QT_QPA_PLATFORM=offscreen build/src/app/bench_app_compare [folders] [runs]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_actions.h"
#include "app/comparison_controller.h"
#include "app/main_window.h"
#include "app/size_views.h"
#include "app/tree_file_controller.h"
#include "core/size_tree.h"
#include "core/tree_diff.h"
#include "core/tree_file.h"
#include "gui/prompts.h"
#include "window_bench_support.h"

using namespace vantum;

namespace {

using vantum::bench::BenchPrompts;
using vantum::bench::Median;

// Breadth first, 2 to 9 children each, until n folders. The older variant leaves out every
// 50th folder with its branch (gone) and sizes differ by the generator; the newer one has them.
void BuildTree(TSizeTree& tree, int n, bool older) {
    TSizeFolder* top = tree.Root->AddSubFolder("/bench");
    top->Name = "bench";
    std::vector<TSizeFolder*> queue{top};
    unsigned seed = older ? 777u : 12345u;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    int count = 1;
    for (std::size_t q = 0; q < queue.size() && count < n; ++q) {
        const int kids = 2 + static_cast<int>((q * 7 + 3) % 8);
        for (int k = 0; k < kids && count < n; ++k, ++count) {
            if (older && count % 50 == 0) continue;
            TSizeFolder* f = queue[q]->AddChild("d" + std::to_string(k));
            f->FilesSize = (next() % 100000) / 97.0;
            queue.push_back(f);
        }
    }
    tree.SumBranch(tree.Root.get());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const std::string newerFile = dir.filePath("newer.vtr").toStdString();
    const std::string olderFile = dir.filePath("older.vtr").toStdString();
    {
        TSizeTree newer, older;
        BuildTree(newer, folders, false);
        BuildTree(older, folders, true);
        SaveToFile(newer, newerFile);
        SaveToFile(older, olderFile);
        std::printf("trees: %d and %d folders\n", newer.CountFolders(newer.Top()), older.CountFolders(older.Top()));
    }

    BenchPrompts prompts(Prompts::Answer::Yes);
    app::MainWindowOptions o;
    o.prompts = &prompts;
    o.settingsPath = dir.filePath("Vantu.ini").toStdString();
    o.showWelcome = [] {};
    o.openUrl = [](const QUrl&) { return false; };
    app::MainWindow w(o);
    w.InstallSizeViews();
    w.Activate();
    w.Actions().actShowGrowth->setChecked(true);
    w.Actions().actRankByGrowth->setChecked(true);

    std::vector<double> open, compare, stop, diffOnly;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        w.TreeFiles().ReloadTreeFile(QString::fromStdString(newerFile));
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        if (!w.Comparison().CompareWith(QString::fromStdString(olderFile))) return 1;
        QApplication::processEvents();
        compare.push_back(t.nsecsElapsed() / 1e6);

        // The matching alone, as the core does it.
        TSizeTree older;
        LoadFromFile(older, olderFile);
        t.restart();
        TreeDiff d = DiffTrees(older, w.Tree());
        diffOnly.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        w.Comparison().StopComparing();
        QApplication::processEvents();
        stop.push_back(t.nsecsElapsed() / 1e6);
    }
    const double c = Median(compare), op = Median(open);
    std::printf("open tree (no comparison)   %8.1f ms\n", op);
    std::printf("compare (read, match, show) %8.1f ms   goal 100 ms: %.2f x goal, %.2f x open\n", c, c / 100, c / op);
    std::printf("  of it the matching        %8.1f ms\n", Median(diffOnly));
    std::printf("stop comparing              %8.1f ms\n", Median(stop));
    return 0;
}
