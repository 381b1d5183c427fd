// The charts controller on real widgets (offscreen) over a size tree of real temporary folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/size_tree.h"
#include "support/temp_dir.h"
#include "views/bar_chart.h"
#include "views/chart_test_support.h"
#include "views/charts_controller.h"
#include "views/pie_chart.h"
#include "views/size_texts.h"

using namespace vantum;
using namespace vantum::views;

namespace {

// What the controller asked of the window, in order.
struct Requests {
    QObject context;  // disconnects everything when the recorder goes
    // Each vector collects the path argument of one signal, in the order of emission.
    std::vector<std::string> currentPath, target, drillDown, shellOpen;
    int treeList = 0;
    std::vector<QString> hover;

    // Recording starts at construction, so signals sent before a Requests exists are not seen; the
    // tests make one just before the action they check.
    explicit Requests(ChartsController& c) {
        QObject::connect(&c, &ChartsController::currentPathChanged, &context, [this](const std::string& p) { currentPath.push_back(p); });
        QObject::connect(&c, &ChartsController::chartTargetPathChanged, &context, [this](const std::string& p) { target.push_back(p); });
        QObject::connect(&c, &ChartsController::drillDownRequested, &context, [this](const std::string& p) { drillDown.push_back(p); });
        QObject::connect(&c, &ChartsController::openWithShellRequested, &context, [this](const std::string& p) { shellOpen.push_back(p); });
        QObject::connect(&c, &ChartsController::treeListRequested, &context, [this] { ++treeList; });
        QObject::connect(&c, &ChartsController::hoverTextChanged, &context, [this](const QString& t) { hover.push_back(t); });
    }
};

// Sends a buttonless move straight to the widget as a hover, without moving the real cursor; the
// global position comes from mapToGlobal.
void MoveTo(QWidget& w, const QPoint& pos) {
    QMouseEvent move(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

class ChartController : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    // Builds real folders on disk and a size tree over them. The charts show the sizes given to
    // the helpers, not the bytes on disk; hovering b later reads 12.5 MB.
    void SetUp() override {
        dir_.mkdir("a/deep");
        dir_.mkdir("b");
        dir_.write("b/file.txt", "x");
        top_ = test::MakeTop(tree_, dir_.path(), 3, {});
        a_ = test::AddChild(top_, dir_ / "a", 40, 60);
        test::AddChild(a_, dir_ / "a/deep", 60);
        b_ = test::AddChild(top_, dir_ / "b", 12.5);
        // Fixed chart sizes keep the click points computed from bar and slice geometry the same on
        // every run.
        bars_.resize(800, 500);
        pies_.resize(800, 500);
        ctl_.SetTree(&tree_);
        // No drive roots and zero free bytes, so no free-space text appears unless a test replaces
        // the query.
        ctl_.SetDriveQuery(test::FixedDrives({}, 0));
        // The path ends in "/", which is the form in which the controller reports paths.
        ctl_.SetCurrentPath(dir_.path() + "/");
        Show(top_);
    }

    // The folder's charts, in the window's size order.
    void Show(TSizeFolder* folder) { ctl_.ShowFolderCharts(folder, SortMode::BySize); }
    // Looks the label up in the bar chart's model and returns -1 when there is no model or no such
    // label. SlicePoint reuses the same index for the pie, which relies on both charts listing
    // entries in the same order.
    int IndexOf(const QString& label) const {
        const ChartModel* m = bars_.Model();
        for (int i = 0; m && i < m->count(); ++i)
            if (m->entries[i].label == label) return i;
        return -1;
    }
    QPoint BarPoint(const QString& label) const {
        return bars_.BarRect(IndexOf(label), bars_.rect()).center().toPoint();
    }
    QPoint SlicePoint(const QString& label) const {
        return pies_.SliceCentre(IndexOf(label), pies_.rect()).toPoint();
    }

    test::TempDir dir_;
    TSizeTree tree_;
    TSizeFolder *top_ = nullptr, *a_ = nullptr, *b_ = nullptr;
    Bars bars_;
    Pies pies_;
    test::ChartActionSet actions_;
    // Declared last, so it is constructed after the charts and actions it takes pointers to, and
    // destroyed before them.
    ChartsController ctl_{&bars_, &pies_, actions_.actions};
};

TEST_F(ChartController, LeftClickDrillsDownRightClickOnlySetsTheTarget) {
    Requests r(ctl_);
    QTest::mouseClick(&pies_, Qt::RightButton, {}, SlicePoint("b"));
    // The right click has shown the chart menu; it is closed before the checks.
    ctl_.ChartPopUp->hide();
    EXPECT_EQ(ctl_.ChartTargetPath(), dir_.path() + "/b/");
    EXPECT_EQ(ctl_.CurrentPath(), dir_.path() + "/b/");
    EXPECT_EQ(ctl_.CurrentFolder(), top_);
    EXPECT_TRUE(r.drillDown.empty());
    EXPECT_EQ(r.treeList, 0);  // only the bar chart brings the tree list

    // The drill-down is asked of the window, which shows the folder (see the window's tests).
    QTest::mouseClick(&bars_, Qt::LeftButton, {}, BarPoint("a"));
    EXPECT_EQ(r.treeList, 1);
    EXPECT_EQ(r.drillDown, std::vector<std::string>{dir_.path() + "/a/"});
    EXPECT_EQ(r.currentPath.back(), dir_.path() + "/a/");
    EXPECT_EQ(ctl_.ChartTargetPath(), dir_.path() + "/b/");
}

TEST_F(ChartController, ShownFolderEntriesDrillIntoTheFolderItself) {
    // The top folder is a drive root with 3 GiB free, that is 3 << 30 bytes, which the text shows
    // as 3072 MB.
    ctl_.SetDriveQuery(test::FixedDrives({dir_.path()}, 3ull << 30));
    ctl_.actFreeSpace->setChecked(true);
    Show(top_);
    EXPECT_EQ(bars_.FreeSpaceText(), QStringLiteral("Free Space on disk 3072 MB"));
    EXPECT_EQ(pies_.FreeSpaceText(), bars_.FreeSpaceText());
    // Both the files entry and the empty-space entry stand for the shown folder itself, so a click
    // on either asks to drill into the top path. The current folder stays top because the window,
    // not the controller, does the move.
    for (const QString& label : {kAllFilesLabel, kEmptySpaceLabel}) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_GE(IndexOf(label), 0);
        Requests r(ctl_);
        QTest::mouseClick(&bars_, Qt::LeftButton, {}, BarPoint(label));
        EXPECT_EQ(r.drillDown, std::vector<std::string>{dir_.path() + "/"});
        EXPECT_EQ(ctl_.CurrentFolder(), top_);
    }
}

TEST_F(ChartController, FreeSpaceIsThatOfTheShownFoldersFileSystemEachTime) {
    // a lives on another file system than the top folder.
    const std::string aPath = dir_ / "a";
    std::uint64_t topFree = 3ull << 30;
    ctl_.SetDriveQuery(DriveQuery{[](const std::string&) { return false; },
                                  [&](const std::string& p) { return p.rfind(aPath, 0) == 0 ? 1ull << 30 : topFree; }});
    ctl_.actFreeSpace->setChecked(true);
    Show(top_);
    EXPECT_EQ(bars_.FreeSpaceText(), QStringLiteral("Free Space on disk 3072 MB"));
    Show(a_);
    EXPECT_EQ(bars_.FreeSpaceText(), QStringLiteral("Free Space on disk 1024 MB"));
    EXPECT_EQ(bars_.Model()->entries.back().label, kEmptySpaceLabel);
    // 1 GiB is 1024 MB; in ten-thousandths that is 10240000, and a's chart stays in MB.
    EXPECT_EQ(bars_.Model()->entries.back().value.units, 10240000);
    // Asked again, not remembered: the disk filled up meanwhile.
    topFree = 2ull << 30;
    Show(top_);
    EXPECT_EQ(pies_.FreeSpaceText(), QStringLiteral("Free Space on disk 2048 MB"));
    // In all-drives mode there is no one file system: no stale text either.
    ctl_.SetScanAllDrives(true);
    Show(a_);
    EXPECT_EQ(bars_.FreeSpaceText(), QString());
}

TEST_F(ChartController, DroppedTreeLeavesNothingAndPartialTreesSaySo) {
    EXPECT_EQ(bars_.FootText(), "Size in MB");
    // 1100 MB below a: the values are in GB, and so is the foot text.
    test::AddChild(b_, dir_ / "b/big", 1100);
    b_->SubFoldersSize = 1100;
    Show(top_);
    EXPECT_EQ(bars_.Model()->unitText, "GB");
    EXPECT_EQ(bars_.FootText(), "Size in GB");
    EXPECT_EQ(pies_.FootText(), "Size in GB");

    // A partial scan adds " (partial)" to the title of both charts.
    ctl_.SetPartial(true);
    Show(top_);
    EXPECT_EQ(bars_.Title(), QString::fromStdString("Folder Sizes in: " + dir_.path() + " (partial)"));
    EXPECT_EQ(pies_.Title(), bars_.Title());

    // Clearing resets both charts to no model, the no-chart title and the MB foot text, drops the
    // free-space text, and forgets the current folder.
    ctl_.ClearCharts();
    for (ChartView* c : {static_cast<ChartView*>(&bars_), static_cast<ChartView*>(&pies_)}) {
        EXPECT_EQ(c->Model(), nullptr);
        EXPECT_EQ(c->Title(), kNoChartTitle);
        EXPECT_EQ(c->FootText(), "Size in MB");
        EXPECT_EQ(c->FreeSpaceText(), QString());
    }
    EXPECT_EQ(ctl_.CurrentFolder(), nullptr);
}

TEST_F(ChartController, HoverShowsTheMarkTextInThePanelAndTheHint) {
    Requests r(ctl_);
    // The panel text is the mark text alone; the tooltip adds the two click hints on further
    // lines.
    MoveTo(bars_, BarPoint("b"));
    ASSERT_FALSE(r.hover.empty());
    EXPECT_EQ(r.hover.back(), QStringLiteral("b 12.5 MB"));
    EXPECT_EQ(bars_.toolTip(), QStringLiteral("b 12.5 MB\nLeft click to visualize folder\nRight click to open menu"));
    // Point (2, 2) hits no bar, so an empty text is sent and the panel is cleared.
    MoveTo(bars_, QPoint(2, 2));
    EXPECT_EQ(r.hover.back(), QString());

    ctl_.actShowHints2->trigger();
    QHelpEvent tip(QEvent::ToolTip, QPoint(10, 10), bars_.mapToGlobal(QPoint(10, 10)));
    // sendEvent returns true because the chart takes the tooltip event while hints are off, so no
    // tooltip is shown.
    EXPECT_TRUE(QApplication::sendEvent(&bars_, &tip));  // swallowed while hints are off
}

TEST_F(ChartController, OptionsGoInAndOutAndApplyToBothCharts) {
    EXPECT_EQ(ctl_.Options(), ChartOptions{});
    ChartOptions o{false, true, false, true, true, true, false, false, false};
    // Options round-trip exactly and are applied to both charts. Triggering act3D and actLabels
    // afterwards changes both charts too and shows up in Options().
    ctl_.SetOptions(o);
    EXPECT_EQ(ctl_.Options(), o);
    EXPECT_FALSE(bars_.MarksVisible());
    EXPECT_FALSE(pies_.MarksVisible());
    EXPECT_TRUE(pies_.LegendVisible());
    EXPECT_FALSE(bars_.Is3D());
    EXPECT_TRUE(pies_.ExplodeBiggest());
    EXPECT_TRUE(pies_.Elliptic());
    EXPECT_FALSE(bars_.ZoomEnabled());
    EXPECT_FALSE(bars_.Gradient());
    ctl_.act3D->trigger();
    ctl_.actLabels->trigger();
    EXPECT_TRUE(pies_.Is3D());
    EXPECT_TRUE(bars_.MarksVisible());
    EXPECT_TRUE(ctl_.Options().toggle3D);
}

TEST_F(ChartController, RotationTurnsThePieEveryTick) {
    ctl_.ClearCharts();
    // With no chart shown, the rotation actions are disabled.
    EXPECT_FALSE(ctl_.actRotateLeft->isEnabled());
    Show(top_);
    ASSERT_TRUE(ctl_.actRotateLeft->isEnabled());

    QSignalSpy ticks(ctl_.Timer1, &QTimer::timeout);
    ctl_.actRotateLeft->trigger();
    EXPECT_EQ(ctl_.Timer1->interval(), 20);
    ASSERT_TRUE(ticks.wait(2000));
    // Each tick turns the pie one degree, starting from 0 and wrapping at 360, so after n ticks
    // the rotation is n % 360.
    EXPECT_EQ(pies_.Rotation(), ticks.count() % 360);

    ctl_.actRotateRight->trigger();
    // Checking right unchecks left.
    EXPECT_FALSE(ctl_.actRotateLeft->isChecked());
    const int before = pies_.Rotation();
    ticks.clear();
    ASSERT_TRUE(ticks.wait(2000));
    // Each tick now turns the pie one degree the other way; for example, from 5 after 3 ticks: (5
    // + 360 - 3) % 360 = 2.
    EXPECT_EQ(pies_.Rotation(), (before + 360 - ticks.count() % 360) % 360);

    ctl_.actRotateRight->trigger();  // unchecking stops the turning
    EXPECT_FALSE(ctl_.Timer1->isActive());
}

TEST(ChartPaging, AThousandBarsPageFromTheTop) {
    test::EnsureApplication();
    TSizeTree tree;
    std::vector<std::pair<std::string, double>> kids;
    for (int i = 0; i < 1000; ++i) kids.push_back({"d" + std::to_string(i), 1.0 + i});
    TSizeFolder* top = test::MakeTop(tree, "/t", 1, kids);
    Bars bars;
    Pies pies;
    bars.resize(800, 600);
    test::ChartActionSet actions;
    ChartsController ctl(&bars, &pies, actions.actions);
    ctl.ShowFolderCharts(top, SortMode::Unsorted);
    // 1000 folders plus the files entry make 1001 entries.
    ASSERT_EQ(bars.EntryCount(), 1001);
    EXPECT_TRUE(ctl.actBarsSpread->isEnabled());
    EXPECT_FALSE(ctl.actBarsUp->isEnabled());

    ctl.actBarsSpread->trigger();
    EXPECT_EQ(bars.PointsPerPage(), 20);
    // With 20 points per page, 1001 - 20 = 981 is the last page, which is drawn at the top.
    EXPECT_EQ(bars.FirstPosition(), 981);  // the last page: the top of the chart
    EXPECT_FALSE(ctl.actBarsSpread->isEnabled());
    EXPECT_TRUE(ctl.actBarsDown->isEnabled());
    // Bars outside the current page have a null rectangle; entry 1000 is on the page, entry 0 is
    // not.
    EXPECT_TRUE(bars.BarRect(0, bars.rect()).isNull());
    EXPECT_FALSE(bars.BarRect(1000, bars.rect()).isNull());
    ctl.actBarsUp->trigger();
    EXPECT_EQ(bars.FirstPosition(), 981);
    ctl.actBarsDown->trigger();
    // Up at the top stays at 981; one step down moves 18 positions, from 981 to 963.
    EXPECT_EQ(bars.FirstPosition(), 963);
    // A hundred steps are more than enough to reach the bottom, and the position stops at 0.
    for (int i = 0; i < 100; ++i) ctl.actBarsDown->trigger();
    EXPECT_EQ(bars.FirstPosition(), 0);

    ctl.actBarsNormal->trigger();
    EXPECT_EQ(bars.PointsPerPage(), 0);
    EXPECT_TRUE(ctl.actBarsSpread->isEnabled());
    EXPECT_FALSE(ctl.actBarsNormal->isEnabled());
    // A rebuild also shows every bar again.
    ctl.actBarsSpread->trigger();
    // A rebuild drops the spread paging even though it was switched on just before.
    ctl.ShowFolderCharts(top, SortMode::Unsorted);
    EXPECT_EQ(bars.PointsPerPage(), 0);
}

TEST_F(ChartController, FolderContentListsThePathLazily) {
    dir_.write(".hidden", "h");
    // A file of 3 MiB, with an ampersand in its name; the hidden file is 1 byte.
    dir_.write("a&b.txt", std::string(3 << 20, 'z'));
    ctl_.SetCurrentPath(dir_.path() + "/");
    emit ctl_.ChartPopUp->aboutToShow();
    QStringList captions;
    QMenu* sub = nullptr;
    for (QAction* a : ctl_.Contentoffolder1->actions()) {
        captions << a->text();
        if (a->text() == "b") sub = a->menu();
    }
    captions.sort();
    // Files with their sizes, folders by name.
    EXPECT_EQ(captions, (QStringList{".hidden\t" + SizeCellText(1 / 1048576.0), "a", "a&&b.txt\t3 Mb", "b"}));
    ASSERT_NE(sub, nullptr);
    // Until opened, the sub-menu of folder b holds only a placeholder.
    ASSERT_EQ(sub->actions().size(), 1);  // the placeholder
    emit sub->aboutToShow();
    ASSERT_EQ(sub->actions().size(), 1);
    // Opening replaces the placeholder with b's content, its one file.
    EXPECT_TRUE(sub->actions()[0]->text().startsWith(QStringLiteral("file.txt\t")));
    EXPECT_EQ(sub->actions()[0]->toolTip(), QString::fromStdString(dir_ / "b/file.txt"));

    Requests r(ctl_);
    sub->actions()[0]->trigger();
    // Triggering a file entry asks the window to open that full path through the shell.
    EXPECT_EQ(r.shellOpen, std::vector<std::string>{dir_ / "b/file.txt"});

    // A second opening keeps the filled list; a press on a chart empties it.
    emit ctl_.ChartPopUp->aboutToShow();
    EXPECT_EQ(ctl_.Contentoffolder1->actions().size(), 4);
    QTest::mousePress(&pies_, Qt::LeftButton, {}, QPoint(3, 3));
    // The press empties the list, so it must be filled again on the next opening.
    EXPECT_TRUE(ctl_.Contentoffolder1->actions().isEmpty());
}

}  // namespace

// 3 000 folders in one chart, the biggest in the middle: names on the axis, marks, the bar on
// top and the hit of a click all point at the same folder, and the biggest is seen and named.
TEST(ChartCrowded, ThreeThousandBarsNameWhatTheyShow) {
    test::EnsureApplication();
    TSizeTree tree;
    std::vector<std::pair<std::string, double>> kids;
    // Each folder gets a size between 1 and 1000, since (i * 7919) % 1000 lies in 0..999, spread
    // in no sorted order.
    for (int i = 0; i < 3000; ++i) kids.push_back({"d" + std::to_string(i), 1.0 + (i * 7919) % 1000});
    kids[1234].second = 50000;  // the biggest, among the others
    TSizeFolder* top = test::MakeTop(tree, "/t", 1, kids);
    Bars bars;
    Pies pies;
    bars.resize(800, 600);
    test::ChartActionSet actions;
    ChartsController ctl(&bars, &pies, actions.actions);
    ctl.ShowFolderCharts(top, SortMode::Unsorted);
    // 3000 folders plus the files entry make 3001 entries; Unsorted keeps the children's order, so
    // index 1234 is d1234.
    ASSERT_EQ(bars.EntryCount(), 3001);
    const ChartModel& m = *bars.Model();
    const int biggest = 1234;
    ASSERT_EQ(m.entries[biggest].label, "d1234");

    const std::vector<int> named = bars.NamedEntries(bars.rect());
    ASSERT_FALSE(named.empty());
    // Only one name fits per line of text, so far fewer entries are named than there are bars, yet
    // the biggest is among them.
    EXPECT_LT(named.size(), 100u);  // one per line of text, not one per bar
    EXPECT_NE(std::find(named.begin(), named.end(), biggest), named.end());
    for (int i : named) {
        SCOPED_TRACE(m.entries[static_cast<size_t>(i)].label.toStdString());
        const QRectF r = bars.BarRect(i, bars.rect());
        ASSERT_FALSE(r.isNull());
        // A click on the named bar where it is drawn hits that very folder.
        EXPECT_EQ(bars.EntryAt(QPoint(static_cast<int>(r.left()) + 2, static_cast<int>(r.center().y()))), i);
    }
    // The biggest bar is drawn: its colour is there, right of every other bar.
    const QImage image = bars.Render(bars.size());
    const QRectF r = bars.BarRect(biggest, bars.rect());
    const QPoint far(static_cast<int>(r.right()) - 3, static_cast<int>(r.center().y()));
    // The pixel 3 px inside the right end of the biggest bar is neither the background nor the
    // background lightened by 108, so the bar is painted there, and a hit test at that point
    // returns the same entry.
    EXPECT_NE(QColor(image.pixel(far)), bars.Background());
    EXPECT_NE(QColor(image.pixel(far)), bars.Background().lighter(108));
    EXPECT_EQ(bars.EntryAt(far), biggest);
}
