// Timings of the temp page: the 38-pattern search and the zero-byte search over the folders of
// a size tree, and filling the result list with 100 000 rows. Prints "name seconds" lines (and
// bytes per row) for bench/cleantemp/run, which measures find on the same tree.
#include <QApplication>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <string>

#include "cleaning/pages/checked_results_model.h"
#include "cleaning/temp_search.h"
#include "cleaning/temp_types.h"
#include "core/scan.h"
#include "core/size_tree.h"

using namespace vantum;
using Clock = std::chrono::steady_clock;

static double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    TSizeTree tree;
    if (!Scan(tree, argv[1], {}, NullProgress()).top) return 1;
    std::vector<std::string> patterns;
    for (const auto& t : cleaning::DefaultTempTypes()) patterns.push_back(t.pattern);

    double best = 1e9, bestZero = 1e9;
    size_t hits = 0, zero = 0;
    for (int i = 0; i < 3; ++i) {
        auto t = Clock::now();
        hits = cleaning::SearchTempFiles(*tree.Top(), patterns, NullProgress()).files.size();
        best = std::min(best, Since(t));
        t = Clock::now();
        zero = cleaning::SearchZeroByteFiles(*tree.Top(), NullProgress()).files.size();
        bestZero = std::min(bestZero, Since(t));
    }
    std::printf("temp_s %.4f\ntemp_hits %zu\nzero_s %.4f\nzero_hits %zu\n", best, hits, bestZero, zero);

    using Model = cleaning::CheckedResultsModel;
    Model model({{Model::Field::Name, "Filename"}, {Model::Field::Folder, "Folder"}, {Model::Field::Size, "Size of file"}});
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    std::vector<Model::Item> items;
    for (int i = 0; i < 100000; ++i)
        items.push_back({"/home/user/projects/some/folder" + std::to_string(i / 40) + "/", "file" + std::to_string(i) + ".tmp",
                         static_cast<std::uint64_t>(i) * 37, {}, {}, true, 1, static_cast<std::uint64_t>(i), 0100644});
    auto t = Clock::now();
    model.SetItems(std::move(items));
    QApplication::processEvents();
    const double fill = Since(t);
    size_t bytes = 0;
    for (int r = 0; r < model.Count(); ++r) bytes += model.RowMemory(r);
    // Folder texts are shared: 2500 of them for 100 000 rows.
    bytes += 2500 * (sizeof(std::string) + 48 + 64);
    std::printf("fill_100k_s %.4f\nbytes_per_row %.1f\n", fill, static_cast<double>(bytes) / model.Count());
    return 0;
}
