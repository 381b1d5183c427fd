// "Save size tree as", "Open stored size tree" and the command-line reload in the real window,
// with real tree files in temporary folders.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <filesystem>
#include <tuple>

#include "app/command_states.h"
#include "app/file_search_controller.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/tree_file_controller.h"
#include "core/size_tree.h"
#include "core/tree_file.h"
#include "window_harness.h"
#include "support/qt_text.h"

using namespace vantum;
using namespace vantum::app;
using vantum::test::ReadFile;
using vantum::test::TempDir;
using vantum::test::TestWindow;

namespace {

using vantum::test::Q;

// Also records the calls the plain recording views do not know.
class MarkRecordingViews : public test::RecordingViews {
public:
    // Keeps its own handle to the shared log so the two extra overrides write into the same call
    // list as the base class. They push directly instead of going through the base's Note, so
    // onCall does not run for them.
    explicit MarkRecordingViews(std::shared_ptr<Log> log) : RecordingViews(log), log_(std::move(log)) {}
    void SetRestored(bool on) override { log_->calls.push_back(on ? "SetRestored(1)" : "SetRestored(0)"); }
    void ClearSizeRanking() override { log_->calls.push_back("ClearSizeRanking"); }

private:
    std::shared_ptr<Log> log_;
};

// Replaces the plain recording views that TestWindow installs with the marking ones over the same
// `views` log, so tests read the extra calls from `w.views`.
struct Window : TestWindow {
    explicit Window(app::MainWindowHooks hooks = {}) : TestWindow({}, std::move(hooks)) {
        window->SetAnalyserViews(std::make_unique<MarkRecordingViews>(views));
    }
};

// T with A (holding C) and B, a few kilobytes of files.
struct Fixture {
    // Sizes are 40000, 20000 and 70000 bytes. Below Root the scan yields the four folders T, A, C
    // and B.
    TempDir dir;
    std::string t;
    Fixture() {
        t = dir.mkdir("T");
        dir.write("T/A/a.bin", std::string(40000, 'a'));
        dir.write("T/A/C/c.bin", std::string(70000, 'c'));
        dir.write("T/B/b.bin", std::string(20000, 'b'));
    }
};

// Unlike ScanFolder, this passes true to GoToPath. Its ASSERTs only return from this helper, and
// the calling test keeps running after a failure.
void Scan(TestWindow& w, const std::string& folder) {
    w->Nav().GoToPath(Q(folder), true);
    w->Actions().actRun->trigger();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    ASSERT_NE(w->Nav().CurrentFolder(), nullptr);
}

// Every folder below Root in pre-order with what the file carries.
using Record = std::tuple<std::string, std::string, double, double, int>;
// Walks the tree iteratively in pre-order. Children are pushed in reverse so the first one pops
// first. With Root→[T], T→[A,B] and A→[C], the pops are T, A, C, B. Root itself is never recorded.
std::vector<Record> Records(const TSizeTree& tree) {
    std::vector<Record> out;
    std::vector<const TSizeFolder*> stack;
    for (auto it = tree.Root->SubFolders.rbegin(); it != tree.Root->SubFolders.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const TSizeFolder* f = stack.back();
        stack.pop_back();
        // Tuple equality compares all five fields, sizes as exact doubles, so a reloaded tree must
        // restore every size and count exactly.
        out.emplace_back(f->Path(), f->Name, f->FilesSize, f->SubFoldersSize, f->SubFolderCount());
        for (auto it = f->SubFolders.rbegin(); it != f->SubFolders.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// One scripted answer to a file dialog: the chosen path and the filter index, 1 unless given.
Prompts::FileChoice Choice(const std::string& path, int filter = 1) { return {Q(path), filter}; }

// After any tree-file command: idle, arrow cursor, no gauge left, the panels cleared soon.
void ExpectCommandEnded(TestWindow& w) {
    EXPECT_FALSE(w->IsBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->Status().GaugeVisible());
    // An active Timer3 means the panel clear is still pending, not yet done.
    EXPECT_TRUE(w->Status().Timer3().isActive());
}

}  // namespace

// Calling the slot directly skips the action's disabled state, so this checks that the controller
// itself refuses to save without a tree and does not open a dialog.
TEST(TreeFileCommands, MenuEntriesAndEnabling) {
    Window w;
    w->Activate();
    TreeFileController& c = w->TreeFiles();
    QAction* actSave = w->Actions().actSave;
    QAction* actOpen = w->Actions().actOpen;
    // One action each, the window's.
    EXPECT_EQ(w->Actions().Find("actSave"), actSave);
    // findChildren over the whole window proves exactly one action has that object name, so a
    // second copy made elsewhere would fail here.
    EXPECT_EQ(w->findChildren<QAction*>("actSave"), QList<QAction*>{actSave});
    EXPECT_EQ(w->findChildren<QAction*>("actOpen"), QList<QAction*>{actOpen});
    QMenu* file = w->Widgets().menuBar->findChild<QMenu*>("File1");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(actSave));
    EXPECT_TRUE(file->actions().contains(actOpen));
    EXPECT_EQ(actSave->text(), "S&ave size tree as");
    EXPECT_EQ(actSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(actOpen->shortcut(), QKeySequence("Ctrl+O"));
    // Save needs a current folder; Open is always there.
    EXPECT_FALSE(actSave->isEnabled());
    EXPECT_TRUE(actOpen->isEnabled());
    c.actSaveExecute();  // nothing to save: no dialog
    EXPECT_TRUE(w.prompts.shown.empty());

    // While a scan runs every tree command is off, the find commands included.
    Fixture f;
    std::vector<bool> anyOn;
    // Samples the enabled state at every view call made during the scan. The non-empty check below
    // proves the sampling actually ran.
    w.views->onCall = [&](const std::string&) {
        anyOn.push_back(actSave->isEnabled() || actOpen->isEnabled() ||
                        w->FileSearch().actFindFiles->isEnabled() || w->FileSearch().actfindfilescurrent->isEnabled());
    };
    Scan(w, f.t);
    ASSERT_FALSE(anyOn.empty());
    for (bool on : anyOn) EXPECT_FALSE(on);
    // Once the scan leaves a current folder, Save becomes available.
    EXPECT_TRUE(actSave->isEnabled());
}

TEST(TreeFileCommands, SavedTreeReopensInAFreshWindowMarkedReloaded) {
    Fixture f;
    const std::string file = f.dir / "saved.vtr";
    std::vector<Record> scanned;
    {
        Window w;
        w->Activate();
        Scan(w, f.t);
        scanned = Records(w->Tree());
        // Save from a sub-folder: the whole tree is written, the title names the current folder.
        w->Nav().ShowTreeFolder(w->Tree().FindFolder(f.t + "/A"));
        w.prompts.files.push_back(Choice(file));
        w->Actions().actSave->trigger();
        EXPECT_EQ(w.prompts.texts("save"), QStringList{"Save Size Tree: A"});
        ExpectCommandEnded(w);
        EXPECT_FALSE(w->TreeFiles().TreeReloaded());  // saving marks nothing
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(scanned.size(), 4u);

    // The next run, started with the file as its first argument.
    Window w;
    // The argument list stands in for the command line that reloads the file at startup.
    w->Activate({Q(file)});
    TSizeFolder* top = w->Nav().CurrentFolder();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top, w->Tree().Top());
    EXPECT_EQ(Records(w->Tree()), scanned);
    EXPECT_TRUE(w->TreeFiles().TreeReloaded());
    EXPECT_EQ(w->Status().Panel(2), "Size tree reloaded");
    EXPECT_EQ(w.views->filledWith, top);
    EXPECT_EQ(w.views->chartsOf, top);
    EXPECT_EQ(w->Widgets().fpc2->currentIndex(), kSizeTreePage);
    EXPECT_TRUE(w.prompts.shown.empty()) << "no dialog at a command-line reload";
    EXPECT_FALSE(w->Status().GaugeVisible());
    EXPECT_TRUE(w->Actions().actSave->isEnabled());
    // The exact order matters: lists cleared, then restored marking switched off around the list
    // fill and on before the ranking and charts.
    const std::vector<std::string> want{"ClearSizeTreeList", "ClearSizeRanking", "ClearBars",       "BarsNormal",
                                        "SetRestored(0)",    "FillSizeTreeList", "SetRestored(1)",  "FillSizeRanking",
                                        "ShowFolderCharts"};
    EXPECT_EQ(w.views->calls, want);

    // Saving the reopened tree writes the same records.
    const std::string again = f.dir / "again.vtr";
    w.prompts.files.push_back(Choice(again));
    w->Actions().actSave->trigger();
    // Byte equality shows that saving the same tree twice gives identical files.
    EXPECT_EQ(ReadFile(again), ReadFile(file));
}

TEST(TreeFileCommands, OpenReplacesTheTreeAndAScanEndsTheReloadedState) {
    Fixture f;
    TempDir other;
    other.write("O/x.bin", std::string(5000, 'x'));
    const std::string file = f.dir / "tree.vtr";
    {
        Window w;
        w->Activate();
        Scan(w, f.t);
        w.prompts.files.push_back(Choice(file));
        w->Actions().actSave->trigger();
    }
    Window w;
    w->Activate();
    Scan(w, other / "O");
    // Puts an entry into the back history so the later check can show that a successful open
    // empties it.
    w->Nav().GoUp();  // leaves something in BackHistory
    // No choice means the dialog was cancelled.
    w.prompts.files.push_back(std::nullopt);
    w->Actions().actOpen->trigger();  // cancelled: nothing changes
    EXPECT_EQ(w->Tree().Top()->Name, "O");
    EXPECT_FALSE(w->TreeFiles().TreeReloaded());

    std::vector<bool> busy;
    // Each view call made during the open records whether the window was busy and Open was
    // disabled at that moment.
    w.views->onCall = [&](const std::string&) { busy.push_back(w->IsBusy() && !w->Actions().actOpen->isEnabled()); };
    w.prompts.files.push_back(Choice(file));
    w->Actions().actOpen->trigger();
    // Two titles: the cancelled dialog and this one.
    EXPECT_EQ(w.prompts.texts("open"), (QStringList{"Open stored size tree", "Open stored size tree"}));
    EXPECT_EQ(w->Tree().Top()->Name, "T");
    // Root holds only T; the scanned O tree is gone.
    EXPECT_EQ(w->Tree().Root->SubFolderCount(), 1);
    EXPECT_TRUE(w->Nav().BackHistory().empty());
    EXPECT_TRUE(w->TreeFiles().TreeReloaded());
    EXPECT_EQ(w->Nav().CurrentPath(), Q(f.t + "/"));  // the folder exists here: the explorer follows
    for (bool b : busy) EXPECT_TRUE(b);
    ExpectCommandEnded(w);

    // A branch refresh rescans from the disk and keeps the mark; a scan ends it.
    w.views->onCall = nullptr;
    // Refreshing a branch keeps the reloaded mark; only the full scan below clears it, logging
    // SetRestored(0) on the way.
    w->Actions().actrefresh->trigger();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    EXPECT_TRUE(w->TreeFiles().TreeReloaded());
    w.views->calls.clear();
    Scan(w, f.t);
    EXPECT_FALSE(w->TreeFiles().TreeReloaded());
    EXPECT_NE(std::find(w.views->calls.begin(), w.views->calls.end(), "SetRestored(0)"), w.views->calls.end());
    EXPECT_NE(w->Status().Panel(2), "Size tree reloaded");
}

TEST(TreeFileCommands, AFailedOpenLeavesNothingOfTheDroppedTreeShown) {
    Fixture f;
    const std::string good = f.dir / "good.vtr";
    {
        Window w;
        w->Activate();
        Scan(w, f.t);
        w.prompts.files.push_back(Choice(good));
        w->Actions().actSave->trigger();
    }
    const std::string bytes = ReadFile(good);
    // Over 40 bytes, so cutting 7 still leaves a non-empty, partial file.
    ASSERT_GT(bytes.size(), 40u);
    // Truncated, empty, a folder under the file's name, and `missing.vtr`, which is never created,
    // cover read failures and open failures.
    f.dir.write("truncated.vtr", bytes.substr(0, bytes.size() - 7));
    f.dir.write("empty.vtr", "");
    f.dir.mkdir("folder.vtr");
    struct Case {
        std::string file;
        QString messageStart;
    } cases[] = {{f.dir / "truncated.vtr", "Stream read error"},
                 {f.dir / "empty.vtr", "Stream read error"},
                 {f.dir / "missing.vtr", "Cannot open file"},
                 {f.dir / "folder.vtr", "Cannot open file"}};
    // Each case uses a fresh window that first opens the good file and steps up, so there is a
    // reloaded tree and history for the failed open to drop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Window w;
        w->Activate();
        w.prompts.files.push_back(Choice(good));
        w->Actions().actOpen->trigger();
        ASSERT_TRUE(w->TreeFiles().TreeReloaded());
        w->Nav().GoUp();
        w.views->calls.clear();

        w.prompts.files.push_back(Choice(c.file));
        w->Actions().actOpen->trigger();
        // Without a filter this returns every message shown, and the failed open must show exactly
        // one.
        const QStringList messages = w.prompts.texts();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        EXPECT_EQ(w->Nav().CurrentFolder(), nullptr);
        EXPECT_EQ(w->Tree().Top(), nullptr);
        EXPECT_TRUE(w->Nav().BackHistory().empty());
        EXPECT_FALSE(w->TreeFiles().TreeReloaded());
        EXPECT_EQ(w->Status().Panel(2), "");
        EXPECT_FALSE(w->Actions().actSave->isEnabled());
        EXPECT_TRUE(w->Actions().actOpen->isEnabled());
        // The log was cleared before the failed open, so none of these fills may appear at all.
        for (const char* fill : {"FillSizeTreeList", "ShowFolderCharts", "FillSizeRanking", "SetRestored(1)"})
            EXPECT_EQ(std::find(w.views->calls.begin(), w.views->calls.end(), fill), w.views->calls.end()) << fill;
        ExpectCommandEnded(w);
        // A search now has nothing to search.
        w->FileSearch().actFindFiles->trigger();
        EXPECT_EQ(w.prompts.texts().last(), "You have to perform a scan first");
    }
}

TEST(TreeFileCommands, ASaveThatFailsReportsItAndKeepsTheOldFile) {
    Fixture f;
    Window w;
    w->Activate();
    Scan(w, f.t);
    const std::string locked = f.dir.write("locked.vtr", "old tree");
    // Read-only for the owner, so creating the file over it fails.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    struct Case {
        std::string file;
    } cases[] = {{locked}, {f.dir / "no/such/folder/t.vtr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing per case keeps the count at one message per failed save.
        w.prompts.shown.clear();
        w.prompts.files.push_back(Choice(c.file));
        w->Actions().actSave->trigger();
        const QStringList messages = w.prompts.texts();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("Cannot create file")) << messages[0].toStdString();
        ExpectCommandEnded(w);
        EXPECT_TRUE(w->Actions().actSave->isEnabled());
    }
    EXPECT_EQ(ReadFile(locked), "old tree");
    // A failed save must not create the missing folders.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "no"));

    // Cancelling the dialog writes nothing and shows no gauge.
    w->Status().Timer3Timer();
    w.prompts.files.push_back(std::nullopt);
    w->Actions().actSave->trigger();
    EXPECT_FALSE(w->Status().GaugeVisible());
}

namespace {

// Closing the window while a tree is saved: the save completes, then the window closes.
TEST(TreeFileCommands, ClosingDuringASaveLetsItComplete) {
    Fixture f;
    // The 300 empty folders under B enlarge the tree, giving the save more to write when the
    // queued close arrives.
    for (int i = 0; i < 300; ++i) f.dir.mkdir("T/B/many" + std::to_string(i));
    const std::string file = f.dir / "closing.vtr";
    Window w;
    w->Activate();
    Scan(w, f.t);
    const std::vector<Record> scanned = Records(w->Tree());
    // A zero-delay single shot runs only when events are processed, which happens after the
    // trigger below has started the save.
    QTimer::singleShot(0, w.window.get(), [&] { w->close(); });
    w.prompts.files.push_back(Choice(file));
    w->Actions().actSave->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    // The file is whole: it reads back into the same tree.
    Window again;
    // Reading the file back in a fresh window proves the save finished writing despite the close.
    again->Activate({Q(file)});
    EXPECT_EQ(Records(again->Tree()), scanned);
}

}  // namespace
