// "Print tree view" of a fully expanded 20 000-folder tree into a PDF, against the same rows
// printed the usual Qt way (an HTML table in a QTextDocument, QTextDocument::print). Prints the
// seconds and pages of each and the ratio ours / peer; the goal is <= 2 s for ours.
//
//   (configure with -DVANTUM_BUILD_BENCH=ON) ninja -C build bench_tree_printout
//   QT_QPA_PLATFORM=offscreen build/src/views/bench_tree_printout [folders]
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/size_tree.h"
#include "no_prompts.h"
#include "views/size_tree_list.h"
#include "views/tree_printout.h"

using namespace vantum;
using namespace vantum::views;

namespace {

using bench::NoPrompts;

// 200 folders of 99 sub-folders each under one top folder: `folders` rows in all.
TSizeFolder* MakeTree(TSizeTree& tree, int folders) {
    TSizeFolder* top = tree.Root->AddSubFolder("/bench");
    top->Name = "bench";
    const int groups = std::max(1, folders / 100);
    for (int g = 0; g < groups; ++g) {
        TSizeFolder* group = top->AddSubFolder("/bench/group" + std::to_string(g));
        group->Name = "group" + std::to_string(g);
        for (int i = 0; i < 99; ++i) {
            TSizeFolder* f = group->AddSubFolder(group->Path() + "/folder" + std::to_string(i));
            f->Name = "folder" + std::to_string(i);
            f->FilesSize = (g * 7 + i) % 1000 + 0.5;
            group->SubFoldersSize += f->FilesSize;
        }
        top->SubFoldersSize += group->SubFoldersSize;
    }
    return top;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 20000;
    TSizeTree tree;
    TSizeFolder* top = MakeTree(tree, folders);
    NoPrompts prompts;
    SizeTreeList list(prompts, FolderShell{});
    list.FillSizeTreeList(top);
    list.View()->expandAll();
    QTemporaryDir dir;

    QPrinter ours;
    ours.setOutputFormat(QPrinter::PdfFormat);
    ours.setOutputFileName(dir.filePath("ours.pdf"));
    PrintoutResult result;
    std::size_t rows = 0;
    const double oursSeconds = Seconds([&] {
        const std::vector<PrintedRow> shown = ShownRows(*list.View());
        rows = shown.size();
        result = PrintRows(shown, list.View()->font(), ours);
    });

    QPrinter peer;
    peer.setOutputFormat(QPrinter::PdfFormat);
    peer.setOutputFileName(dir.filePath("peer.pdf"));
    int peerPages = 0;
    const double peerSeconds = Seconds([&] {
        QString html = QStringLiteral("<table>");
        for (const PrintedRow& r : ShownRows(*list.View()))
            html += QStringLiteral("<tr><td style=\"padding-left:%1px\">%2</td><td align=right>%3</td><td align=right>%4</td></tr>")
                        .arg(r.depth * 16).arg(r.name.toHtmlEscaped(), r.files, r.cumulated);
        html += QStringLiteral("</table>");
        QTextDocument doc;
        doc.setDefaultFont(list.View()->font());
        doc.setHtml(html);
        doc.setPageSize(peer.pageRect(QPrinter::Point).size());
        doc.print(&peer);
        peerPages = doc.pageCount();
    });

    std::printf("rows %zu\n", rows);
    std::printf("ours: %.3f s, %d pages%s\n", oursSeconds, result.pages, result.error ? " (error)" : "");
    std::printf("peer (QTextDocument::print): %.3f s, %d pages\n", peerSeconds, peerPages);
    std::printf("ratio ours/peer: %.2f; goal 2 s: %s\n", oursSeconds / peerSeconds, oursSeconds <= 2 ? "met" : "missed");
    return result.error ? 1 : 0;
}
