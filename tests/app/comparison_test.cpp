// Comparing the tree shown with an older size tree, and opening ncdu/gdu exports, in the real
// window with real folders, real .vtr files and exports written by our own writer and by ncdu.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>

#include "app/app_actions.h"
#include "app/comparison_controller.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/scan_controller.h"
#include "app/size_views.h"
#include "app/tree_file_controller.h"
#include "core/ncdu_json_writer.h"
#include "core/scan.h"
#include "core/size_tree.h"
#include "core/tree_file.h"
#include "views/bar_chart.h"
#include "views/charts_controller.h"
#include "views/comparison.h"
#include "views/pie_chart.h"
#include "views/size_ranking.h"
#include "views/size_ranking_model.h"
#include "views/size_tree_list.h"
#include "views/size_tree_model.h"
#include "views_window.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::app;
using vantum::test::TempDir;
using vantum::test::TestWindow;

namespace {

using vantum::test::ScanFolder;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct Window : vantum::test::ViewsWindow {
    views::SizeTreeModel& ListModel() { return *sv->List().Model(); }
    ComparisonController& Comparison() { return window->Comparison(); }
    AppActions& Actions() { return window->Actions(); }
};

// The row of the top folder's child with this display name, or an invalid index.
QModelIndex ChildRow(views::SizeTreeModel& m, const QString& name) {
    const QModelIndex top = m.index(0, 0);
    for (int r = 0; r < m.rowCount(top); ++r)
        if (m.index(r, 0, top).data().toString() == name) return m.index(r, 0, top);
    return {};
}

QString ChangeOf(views::SizeTreeModel& m, const QString& name) {
    const QModelIndex row = ChildRow(m, name);
    return row.isValid() ? row.siblingAtColumn(views::SizeTreeModel::ColChange).data().toString() : QString("?");
}

// T with keep (unchanged), grow and gone; a file of 64 KiB in each.
struct Fixture {
    TempDir dir;
    std::string t;
    Fixture() {
        t = dir.mkdir("T");
        for (const char* name : {"keep", "grow", "gone"}) dir.write(std::string("T/") + name + "/f.bin", std::string(65536, 'x'));
    }
    // What changed since the older tree: grow has 1 MiB more, gone went, fresh came.
    void Change() {
        dir.write("T/grow/more.bin", std::string(1 << 20, 'm'));
        std::filesystem::remove_all(dir / "T/gone");
        dir.write("T/fresh/n.bin", std::string(65536, 'n'));
    }
};

TEST(ComparisonWindow, ShowsChangesFollowsNewTreesAndStops) {
    Fixture fx;
    Window w;
    EXPECT_FALSE(w.Actions().actCompare->isEnabled()) << "nothing to compare before a scan";
    ScanFolder(w, fx.t);
    ASSERT_TRUE(w.Actions().actCompare->isEnabled());
    EXPECT_FALSE(w.Actions().actStopCompare->isEnabled());
    const std::string old = fx.dir / "old.vtr";
    SaveToFile(w->Tree(), old);
    fx.Change();
    ScanFolder(w, fx.t);

    w.prompts.files.push_back(Prompts::FileChoice{Q(old), 1});
    w.Actions().actCompare->trigger();
    ASSERT_TRUE(w.Comparison().Comparing()) << w.prompts.texts().join("\n").toStdString();
    EXPECT_TRUE(w.prompts.texts("ask").isEmpty()) << "\"T/\" and \"T\" are the same top folder";
    for (QAction* a : {w.Actions().actStopCompare, w.Actions().actShowGrowth, w.Actions().actRankByGrowth})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    views::SizeTreeModel& m = w.ListModel();
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(ChangeOf(m, "keep"), "");
    EXPECT_EQ(ChangeOf(m, "grow"), "+1 Mb");
    EXPECT_TRUE(ChangeOf(m, "fresh").startsWith("new +")) << ChangeOf(m, "fresh").toStdString();
    EXPECT_TRUE(ChangeOf(m, "gone (gone)").startsWith("gone -")) << ChangeOf(m, "gone (gone)").toStdString();
    EXPECT_EQ(m.FolderAt(ChildRow(m, "gone (gone)")), nullptr);
    EXPECT_TRUE(w->Status().TreeState().contains("Compared with old.vtr: +")) << w->Status().TreeState().toStdString();

    // The bars show growth while the pies keep sizes; the ranking ranks by growth.
    views::ChartsController& charts = w.sv->Charts();
    w.Actions().actShowGrowth->setChecked(true);
    ASSERT_NE(charts.bars()->Model(), nullptr);
    EXPECT_TRUE(charts.bars()->Title().startsWith(views::kGrowthTitle));
    EXPECT_FALSE(charts.pies()->Title().startsWith(views::kGrowthTitle));
    w.Actions().actRankByGrowth->setChecked(true);
    EXPECT_TRUE(w.sv->Ranking().SizeRankGB()->title().startsWith(views::SizeRanking::kGrowthCaptionPrefix));
    ASSERT_GE(w.sv->Ranking().Model()->rowCount(), 1);
    EXPECT_EQ(w.sv->Ranking().Model()->FolderAt(w.sv->Ranking().Model()->index(0, 0))->Name, "grow");

    // A refresh rebuilds the tree: the comparison is made again against the new folders.
    fx.dir.write("T/keep/added.bin", std::string(1 << 20, 'k'));
    w->Scan().RefreshBranch(w->Tree().Top());
    ASSERT_TRUE(vantum::test::WaitUntilIdle(*w));
    ASSERT_TRUE(w.Comparison().Comparing());
    // Matched against the new tree's folders (the old ones are gone).
    EXPECT_EQ(w.Comparison().Current()->diff.Find(w->Tree().Top()), &w.Comparison().Current()->diff.changes.front());
    EXPECT_EQ(ChangeOf(w.ListModel(), "keep"), "+1 Mb");
    EXPECT_TRUE(charts.bars()->Title().startsWith(views::kGrowthTitle)) << "growth stays on";

    // A scan of the same folder compares again; a scan of another folder ends the comparison.
    ScanFolder(w, fx.t);
    EXPECT_TRUE(w.Comparison().Comparing());
    EXPECT_EQ(w.ListModel().columnCount(), 5);
    ScanFolder(w, fx.dir / "T/grow");
    EXPECT_FALSE(w.Comparison().Comparing());
    EXPECT_EQ(w.ListModel().columnCount(), 4);
    EXPECT_FALSE(charts.bars()->Title().startsWith(views::kGrowthTitle));
    EXPECT_TRUE(w->Status().TreeState().contains(kComparisonEndedText));
    EXPECT_FALSE(w.Actions().actShowGrowth->isEnabled());

    // Compared again, then stopped by the user.
    ScanFolder(w, fx.t);
    ASSERT_TRUE(w.Comparison().CompareWith(Q(old)));
    w.Actions().actStopCompare->trigger();
    EXPECT_FALSE(w.Comparison().Comparing());
    EXPECT_EQ(w.ListModel().columnCount(), 4);
    EXPECT_FALSE(w->Status().TreeState().contains("Compared with"));
    EXPECT_FALSE(w.sv->Ranking().SizeRankGB()->title().startsWith(views::SizeRanking::kGrowthCaptionPrefix));
}

TEST(ComparisonWindow, AnotherTopFolderIsComparedOnlyWhenConfirmedAndBadFilesAreRefused) {
    Fixture fx;
    Window w;
    ScanFolder(w, fx.dir / "T/keep");
    const std::string other = fx.dir / "other.vtr";
    SaveToFile(w->Tree(), other);
    ScanFolder(w, fx.t);

    w.prompts.answers.push_back(Prompts::Answer::No);
    EXPECT_FALSE(w.Comparison().CompareWith(Q(other)));
    ASSERT_EQ(w.prompts.texts("ask").size(), 1);
    EXPECT_TRUE(w.prompts.texts("ask")[0].contains("T/keep"));
    EXPECT_FALSE(w.Comparison().Comparing());
    w.prompts.answers.push_back(Prompts::Answer::Yes);
    EXPECT_TRUE(w.Comparison().CompareWith(Q(other)));
    // A new scan of the same folder keeps the confirmed pairing.
    ScanFolder(w, fx.t);
    EXPECT_TRUE(w.Comparison().Comparing());
    w.Comparison().StopComparing();

    const std::string broken = fx.dir.write("broken.json", "[1,0,{\"progname\":\"ncdu\"},\n[{\"name\":\"/x\"},{\"name\":");
    w.prompts.shown.clear();
    EXPECT_FALSE(w.Comparison().CompareWith(Q(broken)));
    ASSERT_EQ(w.prompts.texts().size(), 1);
    EXPECT_TRUE(w.prompts.texts()[0].contains("byte")) << w.prompts.texts()[0].toStdString();
    EXPECT_FALSE(w.Comparison().Comparing());
    EXPECT_FALSE(w->IsBusy());
    EXPECT_FALSE(w.Comparison().CompareWith(Q(fx.dir.write("empty.vtr", std::string(4, '\0')))));
    EXPECT_EQ(w.prompts.texts().size(), 2) << "refused with a message";
    EXPECT_FALSE(w.Comparison().Comparing());
}

// Totals of the window's tree after opening a file, as the tree list's first row shows them.
double OpenedTotal(Window& w, const std::string& file) {
    if (!w->TreeFiles().ReloadTreeFile(Q(file))) return -1;
    return w->Tree().Top() ? w->Tree().Top()->CumulatedSize() : -1;
}

TEST(ComparisonWindow, OpensNcduExportsInTheSizeUnitOfTheSetting) {
    Fixture fx;
    Window w;
    ScanFolder(w, fx.t);
    const double scanned = w->Tree().Top()->CumulatedSize();
    const std::string ours = fx.dir / "ours.json";
    SaveNcduJson(w->Tree(), ours);
    EXPECT_DOUBLE_EQ(OpenedTotal(w, ours), scanned);
    EXPECT_TRUE(w->TreeFiles().TreeReloaded());
    EXPECT_EQ(w.ListModel().rowCount(w.ListModel().index(0, 0)), 3);

    // asize and dsize differ: the setting picks one.
    const std::string hand = fx.dir.write(
        "hand.json",
        "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.19\",\"timestamp\":1},\n"
        "[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096},{\"name\":\"big\",\"asize\":1048576,\"dsize\":8192}]]\n");
    w->Scan().ApparentSizes = false;
    EXPECT_DOUBLE_EQ(OpenedTotal(w, hand), (4096 + 8192) / 1048576.0);
    w->Scan().ApparentSizes = true;
    EXPECT_DOUBLE_EQ(OpenedTotal(w, hand), (4096 + 1048576) / 1048576.0);

    // A broken export is named with the byte where reading stopped, and nothing stays shown.
    w.prompts.shown.clear();
    EXPECT_LT(OpenedTotal(w, fx.dir.write("bad.json", "[1,0,{},[{\"name\":\"/a\"},{\"name\":\"b\",\"asize\":-5}]]")), 0);
    ASSERT_EQ(w.prompts.texts().size(), 1);
    EXPECT_TRUE(w.prompts.texts()[0].contains("bad.json")) << w.prompts.texts()[0].toStdString();
    EXPECT_TRUE(w.prompts.texts()[0].contains("byte ")) << w.prompts.texts()[0].toStdString();
    EXPECT_EQ(w->Tree().Top(), nullptr);
    EXPECT_EQ(w.ListModel().rowCount(), 0);
}

TEST(ComparisonWindow, OpensWhatNcduWrites) {
    if (std::system("command -v ncdu >/dev/null 2>&1") != 0) GTEST_SKIP() << "ncdu is not installed";
    Fixture fx;
    Window w;
    const std::string out = fx.dir / "ncdu.json";
    const std::string cmd = "ncdu -0 -x -o '" + out + "' '" + fx.t + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ScanFolder(w, fx.t);
    const double scanned = w->Tree().Top()->CumulatedSize();
    // The export compares with the scan of the same folder: nothing changed.
    ASSERT_TRUE(w.Comparison().CompareWith(Q(out)));
    EXPECT_TRUE(w.Comparison().Current()->diff.Empty());
    EXPECT_EQ(ChangeOf(w.ListModel(), "grow"), "");
    EXPECT_DOUBLE_EQ(OpenedTotal(w, out), scanned) << "ncdu counts disk usage as the scan does";
    // The opened export is of the compared folder: it is compared in turn.
    ASSERT_TRUE(w.Comparison().Comparing());
    EXPECT_TRUE(w.Comparison().Current()->diff.Empty());
}

}  // namespace
