// The window's chart output commands: enabled by page, a cancelled print prints nothing, a
// confirmed one prints the chart shown or every shown row of the tree list, the clipboard gets
// both forms and "Save as picture" writes the chosen type under exactly the chosen name.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QStackedWidget>
#include <QSvgRenderer>

#include "app/chart_output_controller.h"
#include "app/navigation.h"
#include "app/size_views.h"
#include "app/window_layout.h"
#include "views/chart_output.h"
#include "views/chart_view.h"
#include "views/size_tree_list.h"
#include "views_window.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::app;
using vantum::test::TempDir;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Runs the pdftotext tool on the file and returns the text it writes to standard output ("-"),
// waiting up to 60 seconds. If the tool or the file is absent the result is empty, so the callers'
// contains() checks fail instead of the test stopping.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a tree T holding Alpha with 60000 bytes and Beta/Gamma with 30000, so charts and tree
// list have rows to output. The fixed window size gives the chart views a known on-screen size,
// and actRun starts the scan; tests wait with WaitUntilIdle before using the results.
struct Window : vantum::test::ViewsWindow {
    TempDir dir;
    Window() {
        dir.write("T/Alpha/a.bin", std::string(60000, 'a'));
        dir.write("T/Beta/Gamma/g.bin", std::string(30000, 'g'));
        window->resize(900, 600);
        window->Activate();
        window->Nav().GoToPath(Q(dir / "T"), false);
        window->Actions().actRun->trigger();
    }
    AppActions& a() { return window->Actions(); }
    void ShowPage(int page) { window->Widgets().pages->setCurrentIndex(page); }
};

TEST(ChartOutputCommands, EnabledOnlyWhereThereIsSomethingToOutput) {
    Window w;
    ASSERT_TRUE(vantum::test::WaitUntilIdle(*w));
    ASSERT_NE(w->Nav().CurrentFolder(), nullptr);
    for (int page : {kBarsPage, kPiesPage}) {
        w.ShowPage(page);
        EXPECT_TRUE(w.a().actPrint->isEnabled());
        EXPECT_TRUE(w.a().actSaveAsPicture->isEnabled());
    }
    w.ShowPage(kRankingPage);
    EXPECT_FALSE(w.a().actPrint->isEnabled());
    EXPECT_FALSE(w.a().actSaveAsPicture->isEnabled());
    EXPECT_TRUE(w.a().actBarClbd->isEnabled());
    EXPECT_TRUE(w.a().actPrintVST->isEnabled());
    // Triggered anyway (a shortcut racing the page switch): no dialog, nothing printed.
    w->ChartOutput().PrintChart();
    EXPECT_TRUE(w.prompts.texts("print").isEmpty());
}

TEST(ChartOutputCommands, PrintsTheChartShownAndTheTreeRowsShown) {
    Window w;
    ASSERT_TRUE(vantum::test::WaitUntilIdle(*w));
    w.ShowPage(kPiesPage);
    // Cancelled: nothing is written.
    const QString cancelledPdf = Q(w.dir / "never.pdf");
    // prompts.prints is the queue of print dialog answers; std::nullopt stands for a cancelled
    // dialog.
    w.prompts.prints = {std::nullopt};
    w.a().actPrint->trigger();
    EXPECT_EQ(w.prompts.texts("print"), QStringList{"Print visible chart"});
    EXPECT_FALSE(QFile::exists(cancelledPdf));

    const QString chartPdf = Q(w.dir / "chart.pdf");
    w.prompts.prints = {chartPdf};
    w.a().actPrint->trigger();
    const QString chartText = PdfText(chartPdf);
    EXPECT_TRUE(chartText.contains("Alpha")) << chartText.toStdString();

    // ShownRows leaves out a collapsed row's children, so Gamma under Beta is only printed once
    // every row is expanded.
    w.sv->List().View()->expandAll();
    const QString treePdf = Q(w.dir / "tree.pdf");
    w.prompts.prints = {treePdf};
    w.a().actPrintVST->trigger();
    const QString treeText = PdfText(treePdf);
    for (const char* name : {"T", "Alpha", "Beta", "Gamma"}) EXPECT_TRUE(treeText.contains(name)) << name;
    // The printout leaves out the header, so the column title "Directory" must not appear in the
    // text.
    EXPECT_FALSE(treeText.contains("Directory")) << "no header";

    // A printer that cannot write its file says so.
    w.prompts.prints = {Q(w.dir / "missing/tree.pdf")};
    w.a().actPrintVST->trigger();
    // texts() without a kind gives the messages shown; exactly one must name the unwritable path.
    ASSERT_EQ(w.prompts.texts().size(), 1);
    EXPECT_TRUE(w.prompts.texts()[0].contains("missing/tree.pdf"));
}

TEST(ChartOutputCommands, ClipboardAndPictureFiles) {
    Window w;
    ASSERT_TRUE(vantum::test::WaitUntilIdle(*w));
    // The clipboard starts with plain text so the checks below see data that actPieClbd put there,
    // not something left from before.
    QApplication::clipboard()->setText("the user's text");
    w.a().actPieClbd->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(QSvgRenderer(data->data("image/svg+xml")).isValid());
    EXPECT_TRUE(data->hasImage());

    w.ShowPage(kBarsPage);
    // The bar chart's on-screen size is what every saved picture must match: pixel size for raster
    // types, default size for SVG.
    const QSize onScreen = w->Widgets().barsHost->findChild<views::ChartView*>()->size();
    struct Case {
        int filter;
        const char* name;
        QByteArray format;  // what QImageReader sees; empty: a vector type
    } cases[] = {{1, "chart.bmp", "bmp"}, {4, "chart.jpg", "jpeg"}, {4, "no-extension", "jpeg"}, {2, "chart.svg", ""}};
    for (const Case& c : cases) {
        const QString path = Q(w.dir / c.name);
        w.prompts.files = {Prompts::FileChoice{path, c.filter}};
        w.a().actSaveAsPicture->trigger();
        ASSERT_TRUE(QFile::exists(path)) << c.name;
        if (c.format.isEmpty()) {
            EXPECT_EQ(QSvgRenderer(path).defaultSize(), onScreen);
        } else {
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), c.format) << c.name;
            EXPECT_EQ(reader.size(), onScreen) << c.name;
        }
    }
    // A successful save shows no message; the save dialog's title is checked below.
    EXPECT_TRUE(w.prompts.texts().isEmpty());
    EXPECT_EQ(w.prompts.texts("save").front(), "Save Picture to File");
}

}  // namespace
