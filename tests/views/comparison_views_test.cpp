// The views of a comparison with an older tree: the change column and the gone rows of the tree
// list, the growth bars, and the ranking by growth.
#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "size_tree_fixture.h"
#include "views/bar_chart.h"
#include "views/chart_model.h"
#include "views/comparison.h"
#include "views/size_bar_delegate.h"
#include "views/size_ranking.h"
#include "views/size_ranking_model.h"
#include "views/size_tree_model.h"

using namespace vantum;
using namespace vantum::views;
using vantum::test::AddChild;
using vantum::test::AddTop;
using vantum::test::SumSizes;

namespace {

// Older: /d with a (10 MB, holding x 5 MB), b (20 MB), cache (30 MB, holding tmp 1 MB).
// Newer: /d/ with a (12 MB, holding x 2 MB), b (20 MB), fresh (7 MB): a grew, x shrank,
// fresh is new, cache (and tmp in it) is gone.
struct Trees {
    std::shared_ptr<TSizeTree> older = std::make_shared<TSizeTree>();
    TSizeTree newer;
    TSizeFolder *a, *x, *b, *fresh, *top;
    Trees() {
        TSizeFolder* o = AddTop(*older, "/d", 1);
        AddChild(AddChild(o, "a", 10), "x", 5);
        AddChild(o, "b", 20);
        AddChild(AddChild(o, "cache", 30), "tmp", 1);
        SumSizes(o);
        top = AddTop(newer, "/d/", 1);
        a = AddChild(top, "a", 12);
        x = AddChild(a, "x", 2);
        b = AddChild(top, "b", 20);
        fresh = AddChild(top, "fresh", 7);
        SumSizes(top);
    }
    std::shared_ptr<const Comparison> Compare() { return MakeComparison(older, newer); }
};

class ComparisonViewsTest : public ::testing::Test {
protected:
    void SetUp() override { vantum::test::EnsureApplication(); }
};

TEST_F(ComparisonViewsTest, ChangeColumnMarksNewFoldersAndListsGoneOnesAsInertRows) {
    Trees t;
    SizeTreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.AddFolderRow({}, t.top);
    ASSERT_EQ(m.columnCount(), 4);
    auto comparison = t.Compare();
    EXPECT_DOUBLE_EQ(comparison->maxChange, 31) << "the gone cache with tmp, the top folder left out";
    m.SetComparison(comparison);
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(SizeTreeModel::ColChange, Qt::Horizontal).toString(), "Change");

    const QModelIndex top = m.index(0, 0);
    ASSERT_EQ(m.rowCount(top), 4) << "a, b, fresh, then the gone cache";
    auto cell = [&](int row, int col, int role = Qt::DisplayRole) { return m.index(row, col, top).data(role); };
    EXPECT_EQ(m.index(0, SizeTreeModel::ColChange).data().toString(), "-25 Mb") << "the total (67 -> 42), without a bar";
    EXPECT_FALSE(m.index(0, SizeTreeModel::ColChange).data(ChangeValueRole).isValid());
    EXPECT_EQ(cell(0, SizeTreeModel::ColChange).toString(), "-1 Mb");  // 15 -> 14
    EXPECT_DOUBLE_EQ(cell(0, SizeTreeModel::ColChange, ChangeValueRole).toDouble(), -1);
    EXPECT_EQ(cell(1, SizeTreeModel::ColChange).toString(), "") << "unchanged";
    EXPECT_EQ(cell(2, SizeTreeModel::ColChange).toString(), "new +7 Mb");
    EXPECT_TRUE(cell(2, SizeTreeModel::ColName, Qt::ToolTipRole).toString().contains(kNewHint));
    EXPECT_EQ(cell(3, SizeTreeModel::ColName).toString(), "cache (gone)");
    EXPECT_EQ(cell(3, SizeTreeModel::ColChange).toString(), "gone -31 Mb");
    EXPECT_TRUE(cell(3, SizeTreeModel::ColName, Qt::ToolTipRole).toString().contains("/d/cache"));

    // A gone row can be neither selected nor acted on, and shows nothing below it.
    const QModelIndex gone = m.index(3, 0, top);
    EXPECT_EQ(m.FolderAt(gone), nullptr);
    EXPECT_FALSE(m.flags(gone) & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    EXPECT_EQ(m.rowCount(gone), 0);
    EXPECT_EQ(m.parent(gone), top);
    EXPECT_EQ(m.ChangeAt(gone)->path, "/d/cache");

    // Sorting moves the present rows only; the gone row stays last.
    m.sort(SizeTreeModel::ColChange, Qt::AscendingOrder);
    std::vector<QString> names;
    for (int r = 0; r < m.rowCount(top); ++r) names.push_back(m.index(r, 0, top).data().toString());
    EXPECT_EQ(names, (std::vector<QString>{"a", "b", "fresh", "cache (gone)"}));
    m.sort(SizeTreeModel::ColChange, Qt::DescendingOrder);
    EXPECT_EQ(m.FolderAt(m.index(0, 0, top)), t.fresh);
    EXPECT_EQ(m.index(3, 0, top).data().toString(), "cache (gone)");

    // Clearing (before the tree goes) ends the comparison.
    m.Clear();
    EXPECT_EQ(m.CurrentComparison(), nullptr);
    EXPECT_EQ(m.columnCount(), 4);
}

TEST_F(ComparisonViewsTest, ChangeBarGrowsFromTheMiddle) {
    struct Case {
        double mb, scale;
        int width, length;
    } cases[] = {
        {10, 10, 100, 50}, {-10, 10, 100, 50}, {5, 10, 100, 25}, {0.001, 10, 100, 1},
        {20, 10, 100, 50}, {0, 10, 100, 0},    {5, 0, 100, 0},   {5, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mb);
        EXPECT_EQ(MeasureChangeBar(c.mb, c.scale, c.width), c.length);
    }
    EXPECT_GT(ChangeBarColour(1).green(), ChangeBarColour(1).red());
    EXPECT_GT(ChangeBarColour(-1).red(), ChangeBarColour(-1).green());
    EXPECT_EQ(ChangeText(0.0004), "");
    EXPECT_EQ(ChangeText(2048), "+2 Gb");
    EXPECT_EQ(ChangeText(-0.5), "-512 kb");
}

TEST_F(ComparisonViewsTest, GrowthChartHasSignedValuesGoneEntriesAndTheFilesChange) {
    Trees t;
    auto c = t.Compare();
    ChartModel m = BuildGrowthChartModel(*t.top, c->diff);
    EXPECT_EQ(m.title, kGrowthTitle + "/d/");
    ASSERT_EQ(m.count(), 5);
    std::vector<QString> labels;
    for (const ChartEntry& e : m.entries) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<QString>{"a", "b", "fresh (new)", "cache (gone)", kAllFilesLabel}));
    EXPECT_DOUBLE_EQ(m.entries[0].value.ToDouble(), -1);
    EXPECT_EQ(m.entries[0].colour, kShrinkColour);
    EXPECT_DOUBLE_EQ(m.entries[1].value.ToDouble(), 0);
    EXPECT_DOUBLE_EQ(m.entries[2].value.ToDouble(), 7);
    EXPECT_EQ(m.entries[2].colour, kGrowthColour);
    const QLocale plain(QLocale::C);
    EXPECT_EQ(m.MarkText(2, plain), "fresh (new) +7 MB");
    EXPECT_EQ(m.MarkText(0, plain), "a -1 MB");
    EXPECT_EQ(m.entries[3].kind, ChartEntryKind::GoneFolder);
    EXPECT_EQ(m.entries[3].path, "/d/cache");
    EXPECT_DOUBLE_EQ(m.entries[3].value.ToDouble(), -31);
    EXPECT_DOUBLE_EQ(m.entries[4].value.ToDouble(), 0) << "the top folder's own files did not change";

    // Negative bars reach left from the zero line, positive ones right of it.
    Bars bars;
    bars.resize(600, 400);
    bars.SetModel(std::make_shared<const ChartModel>(m));
    const QRect area(0, 0, 600, 400);
    const QRectF shrink = bars.BarRect(3, area), grow = bars.BarRect(2, area), none = bars.BarRect(1, area);
    ASSERT_FALSE(shrink.isNull());
    EXPECT_NEAR(shrink.right(), grow.left(), 0.5) << "both start at zero";
    EXPECT_NEAR(none.width(), 0, 0.5);
    EXPECT_NEAR(shrink.width() / grow.width(), 31.0 / 7.0, 0.05);
    EXPECT_EQ(bars.EntryAt(shrink.center().toPoint()), 3);
    EXPECT_EQ(bars.EntryAt(grow.center().toPoint()), 2);
    QImage image(600, 400, QImage::Format_ARGB32);
    QPainter p(&image);
    bars.Draw(p, area);  // the marks of negative bars stand left of them, inside the chart
}

TEST_F(ComparisonViewsTest, RankingByGrowthListsFoldersWhoseFilesGrewLargestFirst) {
    Trees t;
    auto c = t.Compare();
    // a's own files grew by 2 (10 -> 12) though a shrank as a whole; fresh is new with 7.
    EXPECT_EQ(RankFoldersByGrowth(t.top, c->diff), (std::vector<TSizeFolder*>{t.fresh, t.a}));


    SizeRankingModel m;
    m.SetRows(RankFoldersByGrowth(t.top, c->diff), c);
    EXPECT_EQ(m.headerData(SizeRankingModel::ColSize, Qt::Horizontal).toString(), "Growth of files in dir");
    EXPECT_EQ(m.index(0, SizeRankingModel::ColSize).data().toString(), "+7 Mb");
    EXPECT_DOUBLE_EQ(m.index(1, SizeRankingModel::ColBar).data(BarValueRole).toDouble(), 2);
    m.SetRows({t.a});
    EXPECT_EQ(m.index(0, SizeRankingModel::ColSize).data().toString(), "12 Mb") << "sizes again without it";
}

}  // namespace
