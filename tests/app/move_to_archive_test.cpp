// "Move to archive" of the size views and the pane's archive commands in the real window:
// the folder ends up holding only its archive, and the totals follow at once.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <set>

#include "app/archive_controller.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/size_views.h"
#include "app/window_settings.h"
#include "core/size_tree.h"
#include "filemgr/zip_archive.h"
#include "views/bar_chart.h"
#include "views/charts_controller.h"
#include "views/size_ranking.h"
#include "views/size_tree_list.h"
#include "views_window.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::app;
using vantum::test::TempDir;
using vantum::test::TestWindow;
namespace fs = std::filesystem;

namespace {

using vantum::test::ScanFolder;

using Window = vantum::test::ViewsWindow;

// Collects only the direct entries of the folder, without recursing. A set makes the comparison
// ignore the order in which directory_iterator yields them, so the tests can state "only the
// archive is left" as a one-element set.
std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Text compresses well: the archive is much smaller than what it holds.
std::string Text(std::size_t n) {
    // Appends the sentence until there are at least n characters, then cuts to exactly n. File
    // sizes are therefore exact, and the repetition makes the text compress far below its length.
    std::string s;
    while (s.size() < n) s += "The quick brown fox jumps over the lazy dog. ";
    return s.substr(0, n);
}

// Answers -1 when FindFolder gives no node or a node whose Path differs from the one asked for, so
// a failed lookup is never read as a real total.
double SizeOf(Window& w, const std::string& path) {
    TSizeFolder* f = w->Tree().FindFolder(path);
    return f && f->Path() == path ? f->CumulatedSize() : -1;
}

}  // namespace

TEST(MoveToArchive, TreeListPacksTheFolderAndRefreshesIt) {
    TempDir dir;
    const std::string t = dir.mkdir("T");
    const std::string logs = dir.mkdir("T/Logs");
    dir.write("T/Logs/a.log", Text(400000));
    dir.write("T/Logs/old/b.log", Text(300000));
    dir.write("T/keep.txt", "keep");
    Window w;
    ScanFolder(w, t);
    const double before = SizeOf(w, logs);
    // 700000 bytes of text are about 0.67 in the tree's units (1 << 20 bytes count as 1.0), so the
    // folder's total must clear 0.5 before anything is packed.
    ASSERT_GT(before, 0.5);

    // MoveFolder1 works on the list's selected row, so the row must be selected before the action
    // is triggered.
    w.sv->List().SelectFolderRow(w->Tree().FindFolder(logs));
    w.sv->List().MoveFolder1->trigger();

    EXPECT_TRUE(w.prompts.texts().isEmpty()) << w.prompts.texts().join("\n").toStdString();
    // Both the file and the subfolder old are gone; only the archive named after the folder is
    // left inside it.
    EXPECT_EQ(Names(logs), (std::set<std::string>{"Logs_vti.zip"}));
    std::string message;
    // There are three entries because the subfolder is stored as an entry of its own, beside the
    // two files.
    EXPECT_EQ(ListArchive(logs + "/Logs_vti.zip", message).size(), 3u);  // a.log, old/, old/b.log
    // The total must fall to under a quarter of the earlier value without a rescan, so the tree is
    // corrected as soon as the move is done.
    EXPECT_LT(SizeOf(w, logs), before / 4);
    EXPECT_TRUE(w->Status().TreeState().contains("files moved into an archive")) << w->Status().TreeState().toStdString();
    EXPECT_FALSE(w->IsBusy());
    EXPECT_TRUE(fs::exists(t + "/keep.txt"));

    // The top folder itself: its total falls too.
    const double top = w->Tree().Top()->CumulatedSize();
    // The new file is written after the first scan. The rescan must raise the top total, which
    // proves the tree is fresh before the top folder is packed.
    dir.write("T/more.txt", Text(300000));
    w->Actions().actRun->trigger();
    ASSERT_TRUE(vantum::test::WaitUntilIdle(*w));
    const double rescanned = w->Tree().Top()->CumulatedSize();
    EXPECT_GT(rescanned, top);
    w.sv->List().SelectFolderRow(w->Tree().Top());
    w.sv->List().MoveFolder1->trigger();
    // keep.txt and more.txt go into the archive as well, because the whole top folder is packed.
    EXPECT_EQ(Names(t), (std::set<std::string>{"T_vti.zip"}));
    EXPECT_LT(w->Tree().Top()->CumulatedSize(), rescanned / 2);
}

TEST(MoveToArchive, ChartPopUpPacksTheClickedFolderAndGoesUp) {
    TempDir dir;
    const std::string t = dir.mkdir("T");
    const std::string a = dir.mkdir("T/A");
    const std::string sub = dir.mkdir("T/A/Sub");
    dir.write("T/A/Sub/s.txt", Text(200000));
    dir.write("T/A/other.txt", Text(1000));
    Window w;
    ScanFolder(w, t);
    w->Nav().ShowFolderByPath(QString::fromStdString(a));
    ASSERT_EQ(w->Nav().CurrentFolder()->Path(), a);
    views::ChartsController& c = w.sv->Charts();
    int index = -1;
    // Model() may be null, so the loop checks it first. The bar's index is found by its label,
    // because the chart's order depends on the sizes.
    for (int i = 0; c.Model() && i < c.Model()->count(); ++i)
        if (c.Model()->entries[static_cast<size_t>(i)].label == "Sub") index = i;
    ASSERT_GE(index, 0);
    // A right click makes Sub the chart's current entry, and the popup's move command acts on that
    // entry.
    emit c.bars()->entryClicked(index, Qt::RightButton);
    ASSERT_TRUE(c.actPopMoveFolder->isEnabled());
    c.actPopMoveFolder->trigger();

    EXPECT_EQ(Names(sub), (std::set<std::string>{"Sub_vti.zip"}));
    EXPECT_TRUE(fs::exists(a + "/other.txt"));
    EXPECT_EQ(w->Nav().CurrentFolder()->Path(), t + "/");  // one level up, to the top folder
    EXPECT_TRUE(w.prompts.texts().isEmpty()) << w.prompts.texts().join("\n").toStdString();
}

TEST(MoveToArchive, PaneCommandsUseTheWindowsLevelAndCopyLog) {
    TempDir dir;
    const std::string pane = dir.mkdir("pane");
    dir.write("pane/doc.txt", Text(5000));
    Window w;
    w->Activate();
    // The level is set in the settings before the pane commands run, so the archive controller
    // takes its level from there.
    w->Settings().CompressionLevel() = 9;
    ArchiveController& archives = w->Archives();
    EXPECT_TRUE(archives.Zip({pane + "/doc.txt"}, pane, true));
    EXPECT_EQ(Names(pane), (std::set<std::string>{"doc.ZIP"}));
    EXPECT_TRUE(archives.Unzip({pane + "/doc.ZIP"}, true, true));
    EXPECT_EQ(vantum::test::ReadFile(pane + "/doc/doc.txt"), Text(5000));

    const std::string dest = dir.mkdir("dest");
    // The destination is answered through the prompt queue. The copy then stores it as the next
    // start folder.
    w.prompts.folders = {QString::fromStdString(dest)};
    EXPECT_TRUE(archives.CopyOverwriteOlder({pane + "/doc"}, pane, pane));
    EXPECT_EQ(vantum::test::ReadFile(dest + "/doc/doc.txt"), Text(5000));
    EXPECT_EQ(w->Settings().CopyStartFolder(), dest);
    const std::string log = vantum::test::ReadFile(fs::path(w->Settings().Path()).replace_extension(".log").string());
    // The log lies beside the settings file under the .log extension, and its lines end in CRLF.
    // The file is recorded because it did not exist at the empty destination.
    EXPECT_EQ(log, "not there:doc/doc.txt\r\n");
    EXPECT_FALSE(w->IsBusy());
}
