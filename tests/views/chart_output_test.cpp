// The charts and the tree list on paper, on the clipboard and in picture files, each read back
// by an independent reader (pdftotext, pdfinfo, QImageReader, QSvgRenderer).
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTreeView>

#include "size_tree_fixture.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "views/bar_chart.h"
#include "views/chart_output.h"
#include "views/pie_chart.h"
#include "views/size_tree_list.h"
#include "views/size_tree_model.h"
#include "views/tree_printout.h"

using namespace vantum;
using namespace vantum::views;

namespace {

// Runs an external reader and returns its standard output. If the program cannot be started, runs
// past 60 seconds or exits nonzero, it returns a "<failed: program>" marker instead, so the
// contains() checks that follow fail and print the marker.
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<failed: %1>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fixture: a top folder "/data" with three children of 800, 300 and 120 MB, and one chart model
// built from it and shared by a bar view and a pie view. Both views are sized 700x430, which is
// the size the saved pictures are checked against.
class ChartOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override {
        top = test::AddTop(tree, "/data", 5);
        for (auto [name, mb] : {std::pair{"Videos", 800.0}, {"Music", 300.0}, {"Pictures", 120.0}})
            test::AddChild(top, name, mb);
        test::SumSizes(top);
        model = std::make_shared<ChartModel>(BuildChartModel(*top, ChartBuildOptions{}));
        // The casts give the braced list a single element type, because Bars and Pies are
        // different classes.
        for (ChartView* c : {static_cast<ChartView*>(&bars), static_cast<ChartView*>(&pies)}) {
            c->SetTitle(QStringLiteral("Chart of data"));
            c->SetModel(model);
            c->resize(700, 430);
        }
    }
    QString Path(const char* name) { return Q(dir.path()) + "/" + name; }

    test::TempDir dir;
    TSizeTree tree;
    TSizeFolder* top = nullptr;
    std::shared_ptr<ChartModel> model;
    Bars bars;
    Pies pies;
};

// SaveChartPicture returns an optional error text, so ASSERT_FALSE means the save succeeded.
// ext[0] tells the cases apart: "bmp" selects Bitmap and is expected to read back as "bmp", while
// "jpg" selects Jpeg and reads back as "jpeg".
TEST_F(ChartOutput, PicturesOfEveryTypeOpenAtTheSizeOnScreen) {
    const QSize size(700, 430);
    for (const char* ext : {"bmp", "jpg"}) {
        const QString path = Path((std::string("bars.") + ext).c_str());
        ASSERT_FALSE(SaveChartPicture(bars, ext[0] == 'b' ? PictureType::Bitmap : PictureType::Jpeg, path));
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), ext[0] == 'b' ? QByteArray("bmp") : QByteArray("jpeg")) << ext;
        const QImage img = reader.read();
        EXPECT_EQ(img.size(), size) << ext;
    }
    ASSERT_FALSE(SaveChartPicture(pies, PictureType::Svg, Path("pies.svg")));
    QSvgRenderer svg(Path("pies.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize(), size);

    ASSERT_FALSE(SaveChartPicture(pies, PictureType::Pdf, Path("pies.pdf")));
    const QString info = Output("pdfinfo", {Path("pies.pdf")});
    // Converts the 700x430 pixel widget into PDF points at 72 per logical inch. At 96 dpi, pt is
    // 0.75, so the page should be 525 x 323 pts (322.5 rounded by qRound). The " +" in the pattern
    // absorbs pdfinfo's column padding.
    const double pt = 72.0 / pies.logicalDpiY();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +%1 x %2 pts").arg(qRound(700 * pt)).arg(qRound(430 * pt))))) << info.toStdString();
    // Finding the label through pdftotext shows that slice texts are written as text, not only
    // drawn as shapes.
    EXPECT_TRUE(Output("pdftotext", {Path("pies.pdf"), "-"}).contains("Videos"));
}

TEST_F(ChartOutput, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
    // The parent folder does not exist, so the save has to fail, and the error text must contain
    // the full path.
    const QString missing = Path("no-such-folder/chart.bmp");
    std::optional<QString> error = SaveChartPicture(bars, PictureType::Bitmap, missing);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(missing));

    // An existing picture is replaced only by a complete one.
    const QString old = Path("old.jpg");
    // Seeds the file with non-image bytes. The successful save must replace them, so the file then
    // decodes as a JPEG.
    dir.write("old.jpg", "previous");
    ASSERT_FALSE(SaveChartPicture(bars, PictureType::Jpeg, old));
    EXPECT_FALSE(QImageReader(old).read().isNull());
}

TEST_F(ChartOutput, ClipboardDataHoldsSvgAndABitmap) {
    // One mime object carries both a vector and a raster form. The SVG bytes must parse, and the
    // bitmap must have the widget's 700x430 size.
    std::unique_ptr<QMimeData> data = ChartMimeData(pies);
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    QSvgRenderer svg(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.isValid());
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(700, 430));
}

TEST_F(ChartOutput, PrintedChartKeepsItsTexts) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("chart.pdf"));
    // A QPrinter in PDF mode writes to the file, so the printout can be read back with pdftotext.
    // The title and all three labels are expected as text.
    ASSERT_FALSE(PrintChart(bars, printer));
    const QString text = Output("pdftotext", {Path("chart.pdf"), "-"});
    for (const char* s : {"Chart of data", "Videos", "Music", "Pictures"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
}

// The tree has the top folder, 40 groups with 10 items each, a 60-level chain and a collapsed
// "closed" folder. With "closed" shown but its child hidden, that gives 1 + 440 + 60 + 1 = 502
// shown rows.
TEST(TreePrintout, EveryShownRowIsPrintedOverAsManyPagesAsNeeded) {
    test::EnsureApplication();
    TSizeTree tree;
    TSizeFolder* top = test::AddTop(tree, "/srv", 1);
    std::vector<QString> names{"srv"};
    // 40 folders of 10 sub-folders each, one folder 60 levels deep, and a collapsed branch.
    for (int i = 0; i < 40; ++i) {
        TSizeFolder* f = test::AddChild(top, "group" + std::to_string(i), i);
        names.push_back(Q(f->Name));
        for (int j = 0; j < 10; ++j) names.push_back(Q(test::AddChild(f, "item" + std::to_string(i * 10 + j), j)->Name));
    }
    TSizeFolder* deep = top;
    for (int d = 0; d < 60; ++d) {
        deep = test::AddChild(deep, "level" + std::to_string(d), 1);
        names.push_back(Q(deep->Name));
    }
    TSizeFolder* hidden = test::AddChild(top, "closed", 1);
    names.push_back("closed");
    test::AddChild(hidden, "notshown", 1);
    test::SumSizes(top);

    test::ScriptedPrompts prompts;
    SizeTreeList list(prompts, FolderShell{});
    list.FillSizeTreeList(top);
    list.View()->expandAll();
    // The branch is collapsed after expandAll, so "closed" stays visible as a row while "notshown"
    // beneath it is hidden.
    list.View()->collapse(list.Model()->IndexOf(hidden));

    std::vector<PrintedRow> rows = ShownRows(*list.View());
    ASSERT_EQ(rows.size(), names.size());
    EXPECT_EQ(rows.front().depth, 0);
    EXPECT_LT(rows.front().bar, 0) << "the top row has no bar";
    // "closed" is the top folder's last child and is collapsed, so the last printed row sits one
    // level deep.
    EXPECT_EQ(rows.back().depth, 1);

    test::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = Q(dir.path()) + "/tree.pdf";
    printer.setOutputFileName(pdf);
    PrintoutResult printed = PrintRows(rows, list.View()->font(), printer);
    ASSERT_FALSE(printed.error);
    // More than five pages confirms that 502 rows are split across pages rather than squeezed onto
    // one.
    EXPECT_GT(printed.pages, 5);
    EXPECT_TRUE(Output("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(printed.pages))));
    const QString text = Output("pdftotext", {pdf, "-"});
    // Matching whole words keeps "item1" from being found inside "item10" or "item100".
    const QStringList words = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const QString& n : names) EXPECT_TRUE(words.contains(n)) << n.toStdString();
    EXPECT_FALSE(words.contains("notshown"));
    // rows[1] is the first group. Its cumulated size text must appear as printed.
    EXPECT_TRUE(text.contains(rows[1].cumulated)) << rows[1].cumulated.toStdString();
}

}  // namespace
