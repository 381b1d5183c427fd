/*
 * Drives a TempPage whose services are lambdas that record into the fixture's fields: status
 * lines, folders shown in the pane, files opened and busy runs. A ScriptedPrompts gives queued
 * answers and records every text shown or asked. Searches see a folder tree only after Scan sets
 * scanned, so tests that need results scan a temp tree first. The tests cover pattern and
 * zero-byte searches with their summary, moving checked rows to the trash while skipping files
 * marked as open, the type list with its dialog and file, and temp folders cleaned with an in-use
 * log.
 */
#include "cleaning/pages/temp_page.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "cleaning/pages/checked_results_model.h"
#include "cleaning/pages/temp_type_dialog.h"
#include "cleaning/temp_folders.h"
#include "core/scan.h"
#include "core/size_tree.h"
#include "platform/trash.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/qt_app.h"

namespace vantum::cleaning {
namespace {

using test::ReadFile;
using test::ScriptedPrompts;
using test::EnsureApplication;
using test::TempDir;
namespace fs = std::filesystem;

struct PageFixture : ::testing::Test {
    TempDir dir;
    TSizeTree tree;
    // These flags gate what topFolder, currentFolder and treeReloaded return, so a page built
    // before Scan sees no tree at all.
    bool scanned = false, reloaded = false;
    ScriptedPrompts prompts;
    QStringList status, pane, opened;
    int busyRuns = 0;
    // Home and usr inside the temp dir are protected; the same rule goes to the file operations
    // and to the page's folder checks.
    platform::ProtectedPaths rule{{dir / "home", dir / "usr"}};
    // The trash lives under home/.local/share, which is why SetUp creates that folder.
    platform::Trash trash{dir / "home/.local/share/Trash"};
    // Files are marked in use by device and inode; a test adds a file's pair to keep the page from
    // removing it.
    OpenFiles open;
    std::unique_ptr<TempPage> page;

    void SetUp() override {
        EnsureApplication();
        dir.mkdir("home/.local/share");
        dir.mkdir("data");
        TempPageServices s;
        s.prompts = &prompts;
        // Null until Scan; with null, the searches show kScanFirst, as the first test checks.
        s.topFolder = [this]() -> const TSizeFolder* { return scanned ? tree.Top() : nullptr; };
        // The current folder is fixed to data/sub, so a search that is not from the top finds only
        // files below it.
        s.currentFolder = [this]() -> const TSizeFolder* { return scanned ? tree.FindFolder(dir / "data/sub") : nullptr; };
        s.treeReloaded = [this] { return reloaded; };
        // The work runs at once on the calling thread and each call is counted, so results are
        // there when the page call returns, and a count of 0 proves no search ran.
        s.runBusy = [this](const std::function<void(ProgressSink&)>& work) {
            ++busyRuns;
            work(NullProgress());
        };
        s.status = [this](const QString& t) { status << t; };
        s.showInPane = [this](const QString& f) { pane << f; };
        s.openExternal = [this](const QString& f) { opened << f; };
        s.useExternalExplorer = [] { return false; };
        s.fileOps.trash = &trash;
        s.fileOps.protectedPaths = &rule;
        s.protectedPaths = &rule;
        // Returns open as it is at each call, so a pair added later in a test counts at the next
        // delete or clean.
        s.openFiles = [this] { return open; };
        // The file SaveTempTypes writes and LoadTempTypes reads back in the type-list test.
        s.typesPath = dir / "Vantu.tpl";
        s.logPath = dir / "vantum.log";
        s.tempFolder = QString::fromStdString(dir / "usertmp");
        page = std::make_unique<TempPage>(std::move(s));
    }
    void Scan() {
        // ASSERT in a void helper only returns from Scan, so on failure scanned stays false.
        ASSERT_NE(vantum::Scan(tree, dir / "data", {}, NullProgress()).top, nullptr);
        scanned = true;
    }
    QToolButton* Button(const char* name) const { return page->findChild<QToolButton*>(QString::fromLatin1(name)); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        // Strips the temp dir and one slash from each path, e.g. "<dir>/data/a.tmp" gives
        // "data/a.tmp".
        for (int r = 0; r < page->Results()->Count(); ++r) out.push_back(page->Results()->PathAt(r).substr(dir.path().size() + 1));
        return out;
    }
};

// Before Scan both searches give kScanFirst; after Scan, with reloaded set, the search gives
// kReloadedTree; none of the three reaches runBusy.
TEST_F(PageFixture, SearchesNeedAScannedTreeNotOneReadFromAFile) {
    page->SearchTempFiles(true);
    page->SearchZeroByteFiles();
    Scan();
    reloaded = true;
    page->SearchTempFiles(false);
    EXPECT_EQ(prompts.texts(), (QStringList{kScanFirst, kScanFirst, kReloadedTree}));
    EXPECT_EQ(busyRuns, 0);
}

TEST_F(PageFixture, PatternSearchFromTopOrCurrentFolderWithTheSummary) {
    dir.write("data/a.tmp", std::string(1024 * 1024, 'x'));
    dir.write("data/b.bak", "bb");
    dir.write("data/sub/c.tmp", std::string(512 * 1024, 'y'));
    dir.write("data/sub/zero", "");
    Scan();
    // Only checked types are searched, so b.bak is never listed, and the empty file matches no
    // pattern.
    page->SetTempTypes({{"*.tmp", "temp", true}, {"*.bak", "backup", false}});
    page->SearchTempFiles(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"data/a.tmp", "data/sub/c.tmp"}));
    ASSERT_GE(status.size(), 2);
    EXPECT_EQ(status[0], QString::fromLatin1(kLookForTemp) + QString::fromStdString(dir / "data"));
    // 1 MiB plus 512 KiB gives 1.50 Mb over the two checked rows.
    EXPECT_EQ(status.back(), "Found: 2 files\n\rTempSize :   1.50 Mb");
    page->SearchTempFiles(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"data/sub/c.tmp"}));
    // Unchecking a row changes the summary at the next click.
    page->Results()->setData(page->Results()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    page->UpdateTempSummary();
    // The only row is unchecked, so nothing is counted.
    EXPECT_EQ(status.back(), "Found: 0 files\n\rTempSize :   0.00 Mb");
    page->SearchZeroByteFiles();
    // The zero-byte search replaces the rows, and its summary has no size part.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"data/sub/zero"}));
    EXPECT_EQ(status.back(), "Found: 1 files");
}

TEST_F(PageFixture, DeleteMovesCheckedRowsToTheTrashAndKeepsTheRest) {
    dir.write("data/a.tmp", "a");
    dir.write("data/b.tmp", "b");
    dir.write("data/c.tmp", "c");
    Scan();
    page->SetTempTypes({{"*.tmp", "", true}});
    // With no rows listed, delete stops at kNoItemsListed.
    page->DeleteCheckedTempFiles();
    EXPECT_EQ(prompts.texts().back(), kNoItemsListed);
    page->SearchTempFiles(true);
    page->Results()->sort(0, Qt::AscendingOrder);
    page->Results()->SetChecked(1, false);  // b.tmp
    struct stat st {};
    ::lstat((dir / "data/c.tmp").c_str(), &st);
    // c.tmp is marked in use, so an accepted delete must leave it on disk.
    open.Add(st.st_dev, st.st_ino);
    // Cancel keeps everything.
    page->DeleteCheckedTempFiles();
    EXPECT_EQ(prompts.texts("ask").back(), kDeleteTempQuestion);
    EXPECT_EQ(page->Results()->Count(), 3);
    // Queues the Ok answer that the next delete question takes.
    prompts.answers.push_back(Prompts::Answer::Ok);
    page->DeleteCheckedTempFiles();
    // a.tmp is gone, b.tmp stays unchecked and c.tmp stays because it is in use.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"data/b.tmp", "data/c.tmp"}));
    EXPECT_FALSE(fs::exists(dir / "data/a.tmp"));
    EXPECT_TRUE(fs::exists(dir / "data/c.tmp"));
    EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(kInUseNotDeleted) + "\n" + QString::fromStdString(dir / "data/c.tmp"));
    // Only a.tmp reached the trash.
    ASSERT_EQ(trash.List().size(), 1u);
}

TEST_F(PageFixture, OpenInExplorerNeedsOneSelectedRow) {
    dir.write("data/sub/a.tmp", "a");
    Scan();
    page->SetTempTypes({{"*.tmp", "", true}});
    page->SearchTempFiles(true);
    page->OpenSelectedInExplorer();
    EXPECT_EQ(prompts.texts().back(), kNoItemSelected);
    // Selecting the row lets the second call go through; the pane gets the file's folder, not the
    // file, and nothing is opened externally since useExternalExplorer is false.
    page->ResultView()->selectionModel()->select(page->Results()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->OpenSelectedInExplorer();
    EXPECT_EQ(pane, (QStringList{QString::fromStdString(dir / "data/sub")}));
}

TEST_F(PageFixture, TypeListAddEditDeleteAndFile) {
    // An empty string means the type was taken; otherwise the refusal text comes back.
    EXPECT_EQ(page->AddTempType("*.tmp", "temp"), "");
    EXPECT_EQ(page->AddTempType("*.tmp", "again"), kPatternDuplicate);
    EXPECT_EQ(page->AddTempType("a=b", ""), kPatternBadChar);
    EXPECT_EQ(page->AddTempType("*.x", "y"), "");
    // The third argument edits row 1, so *.x becomes *.y and the count stays 2.
    EXPECT_EQ(page->AddTempType("*.y", "edited", 1), "");
    ASSERT_EQ(page->TempTypes().size(), 2u);
    EXPECT_EQ(page->TempTypes()[1], (TempType{"*.y", "edited", false}));  // new rows start unchecked
    // The dialog refuses and stays open.
    TempTypeDialog dialog([this](const QString& p, const QString& d) { return page->AddTempType(p, d); });
    dialog.SetValues("x;y", "z");
    dialog.accept();
    // "x;y" is refused with kPatternBadChar, so the dialog is not accepted.
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    EXPECT_EQ(dialog.Refusal(), kPatternBadChar);
    dialog.SetValues("*.ok", "fine");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(page->TempTypes().size(), 3u);
    // Delete: exactly one selected row, after the question.
    page->DeleteTempType();
    EXPECT_EQ(prompts.texts().back(), kNoItemSelected);
    page->TypeList()->topLevelItem(0)->setSelected(true);
    prompts.answers.push_back(Prompts::Answer::Yes);
    page->DeleteTempType();
    // The question names the pattern of the selected row.
    EXPECT_EQ(prompts.texts("ask").back(), "Do you really want to delete \n\r*.tmp extension?");
    EXPECT_EQ(page->TempTypes().size(), 2u);
    EXPECT_TRUE(page->TempTypesChanged());
    ASSERT_TRUE(page->SaveTempTypes());
    // A successful save clears the changed flag.
    EXPECT_FALSE(page->TempTypesChanged());
    page->SetTempTypes({});
    page->LoadTempTypes();
    EXPECT_EQ(page->TempTypes().size(), 2u);
    EXPECT_TRUE(page->TempTypes()[0].checked);  // every row read is checked
    // The second call adds nothing, so the junk types enter only once.
    page->AddLinuxJunkTypes();
    page->AddLinuxJunkTypes();
    EXPECT_EQ(page->TempTypes().size(), 2u + LinuxJunkTypes().size());
}

TEST_F(PageFixture, TempFoldersGuardedListedOnceAndCleanedWithTheLog) {
    const std::string cache = dir.mkdir("home/.cache/app");
    dir.write("home/.cache/app/x", "x");
    const std::string busy = dir.write("home/.cache/app/busy", "b");
    fs::create_directory_symlink(dir / "home", dir / "homelink");
    // A link to the protected home is refused, and the message names the path as it was given.
    EXPECT_FALSE(page->AddTempFolder(dir / "homelink"));
    EXPECT_EQ(prompts.texts().back(), QString::fromLatin1(kNotThisSystemFolder) + QString::fromStdString(dir / "homelink"));
    // The temp dir holds the protected folders, so it is refused too.
    EXPECT_FALSE(page->AddTempFolder(dir.path()));
    // The browsed folder ends in a slash; the list keeps it without one, as the later check shows.
    prompts.folders.push_back(QString::fromStdString(cache + "/"));
    page->BrowseTempFolder();
    dir.mkdir("usertmp");
    page->AddUserTempFolder();
    // The second add finds the user temp folder listed already and adds nothing.
    page->AddUserTempFolder();
    EXPECT_EQ(page->TempFolders(), (std::vector<std::string>{cache, dir / "usertmp/"}));
    struct stat st {};
    ::lstat(busy.c_str(), &st);
    open.Add(st.st_dev, st.st_ino);
    // This Yes answers the question that offers to open the in-use log.
    prompts.answers.push_back(Prompts::Answer::Yes);  // open the log
    page->CleanTempFolders(true);
    EXPECT_FALSE(fs::exists(dir / "home/.cache/app/x"));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_EQ(prompts.texts("ask").back(), kOpenInUseLogQuestion);
    EXPECT_EQ(opened, (QStringList{QString::fromStdString(dir / "vantum.log")}));
    // The log is the header, then each in-use path, each line ending in CRLF.
    EXPECT_EQ(ReadFile(dir / "vantum.log"), std::string(kInUseLogHeader) + "\r\n" + busy + "\r\n");
    // Nothing left behind: an empty log, no question.
    open = {};
    const auto asked = prompts.texts("ask").size();
    page->CleanTempFolders(true);
    EXPECT_EQ(ReadFile(dir / "vantum.log"), "");
    EXPECT_EQ(prompts.texts("ask").size(), asked);
    page->FolderList()->item(0)->setSelected(true);
    page->RemoveSelectedTempFolders();
    // Removing the selected first row leaves only the user temp folder.
    EXPECT_EQ(page->TempFolders(), (std::vector<std::string>{dir / "usertmp/"}));
}

}  // namespace
}  // namespace vantum::cleaning
