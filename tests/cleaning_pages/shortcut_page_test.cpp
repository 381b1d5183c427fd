/*
 * Tests the shortcut page: it lists broken shortcuts and empty folders of a chosen location into
 * its checked results, moves checked rows to the trash, shows messages, and handles the location
 * combo and open-in-explorer. The fixture gives the page ShortcutPageServices whose callbacks
 * record into string lists. runBusy runs the work at once with NullProgress and counts the runs.
 * ScriptedPrompts supplies answers and folders and records every text shown. dir/home is protected
 * and dir/menu is a read-only root.
 */
#include "cleaning/pages/shortcut_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cleaning/pages/checked_results_model.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/qt_app.h"
#include "support/qt_text.h"

namespace vantum::cleaning {
namespace {

using test::ScriptedPrompts;
using test::EnsureApplication;
using test::Q;
using test::TempDir;
namespace fs = std::filesystem;

struct ShortcutPageTest : ::testing::Test {
    TempDir dir;
    ScriptedPrompts prompts;
    QStringList status, pane, opened, history;
    std::string current;
    int busyRuns = 0;
    platform::ProtectedPaths rule{{dir / "home"}};
    platform::Trash trash{dir / "Trash"};
    std::unique_ptr<ShortcutPage> page;

    void SetUp() override {
        EnsureApplication();
        dir.mkdir("menu");
        ShortcutPageServices s;
        s.prompts = &prompts;
        s.currentPath = [this] { return current; };
        // The work runs synchronously, so each action's results are in place as soon as trigger
        // returns.
        s.runBusy = [this](const std::function<void(ProgressSink&)>& work) {
            ++busyRuns;
            work(NullProgress());
        };
        s.status = [this](const QString& t) { status << t; };
        s.showInPane = [this](const QString& f) { pane << f; };
        s.openExternal = [this](const QString& f) { opened << f; };
        s.showInHistory = [this](const QString& f) { history << f; };
        s.protectedPaths = &rule;
        s.trash = &trash;
        s.readOnlyRoots = {dir / "menu"};
        page = std::make_unique<ShortcutPage>(std::move(s));
    }
    // The location "Current Folder" at path.
    void At(const std::string& path) {
        current = path;
        page->LocationCombo()->setCurrentIndex(kCurrentFolder);
    }
    // Returns -1 when the path is not listed.
    int Row(const std::string& path) const {
        for (int r = 0; r < page->Results()->Count(); ++r)
            if (page->Results()->PathAt(r) == path) return r;
        return -1;
    }
    QString Cell(int row, int column) const {
        return page->Results()->data(page->Results()->index(row, column)).toString();
    }
};

// ok.desktop's Exec names an existing program, quoted and followed by %F. dead.desktop's unquoted
// program is missing, and the link points nowhere. The columns are name, target, state and full
// path.
TEST_F(ShortcutPageTest, ListsShortcutsIntoTheCheckList) {
    const std::string target = dir.write("apps/tool", "#!/bin/sh\n");
    dir.write("loc/ok.desktop", "[Desktop Entry]\nExec=\"" + target + "\" %F\n");
    dir.write("loc/dead.desktop", "[Desktop Entry]\nExec=" + dir.path() + "/apps/gone %u\n");
    ASSERT_EQ(::symlink("nowhere", (dir / "loc/link").c_str()), 0);
    At(dir / "loc");
    page->actListShortcuts->trigger();
    ASSERT_EQ(page->Results()->Count(), 3);
    const int ok = Row(dir / "loc/ok.desktop"), dead = Row(dir / "loc/dead.desktop"), link = Row(dir / "loc/link");
    ASSERT_GE(ok, 0);
    ASSERT_GE(dead, 0);
    ASSERT_GE(link, 0);
    EXPECT_EQ(Cell(ok, 0), "ok.desktop");
    EXPECT_EQ(Cell(ok, 1), Q(target));
    EXPECT_EQ(Cell(ok, 2), "OK");
    EXPECT_EQ(Cell(ok, 3), Q(dir / "loc/ok.desktop"));
    EXPECT_EQ(Cell(dead, 2), "Broken");
    // The relative link target is shown resolved against the link's own folder.
    EXPECT_EQ(Cell(link, 1), Q(dir / "loc/nowhere"));
    // Rows that are OK start unchecked; broken ones start checked.
    EXPECT_FALSE(page->Results()->IsChecked(ok));
    EXPECT_TRUE(page->Results()->IsChecked(dead));
    EXPECT_TRUE(page->Results()->IsChecked(link));
    // The status reads "Scanning" plus the folder, then the folder alone once done; no prompt is
    // shown when something is found.
    EXPECT_EQ(status, (QStringList{"Scanning " + Q(dir / "loc"), Q(dir / "loc")}));
    EXPECT_TRUE(prompts.texts().isEmpty());

    // Removal takes the checked rows only, to the trash.
    page->actDelCheckedItems->trigger();
    EXPECT_EQ(page->Results()->Count(), 1);
    EXPECT_EQ(page->Results()->PathAt(0), dir / "loc/ok.desktop");
    EXPECT_TRUE(fs::exists(dir / "loc/ok.desktop"));
    EXPECT_FALSE(fs::exists(dir / "loc/dead.desktop"));
    EXPECT_TRUE(fs::exists(dir / "Trash/files/dead.desktop"));
    EXPECT_TRUE(fs::is_symlink(dir / "Trash/files/link"));
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(ShortcutPageTest, MessagesForNothingFoundAndNoFolder) {
    dir.mkdir("clean/sub");
    dir.write("clean/sub/f", "x");
    At(dir / "clean");
    page->actListShortcuts->trigger();
    page->actListEmptyFolders->trigger();
    EXPECT_EQ(prompts.texts(), (QStringList{"No broken shortcut in " + Q(dir / "clean") + " found",
                                            "No empty folders in " + Q(dir / "clean") + " found"}));

    prompts.shown.clear();
    // With no current folder, both empty-folder actions report "No folder selected" and ask
    // nothing. Four actions have run by now and busyRuns is 2, so two of them never reached
    // runBusy.
    At("");
    page->actListEmptyFolders->trigger();
    page->actDelEmptyFolders->trigger();
    EXPECT_EQ(prompts.texts(), (QStringList{"No folder selected", "No folder selected"}));
    EXPECT_TRUE(prompts.texts("ask").isEmpty());
    EXPECT_EQ(busyRuns, 2);

    prompts.shown.clear();
    page->actDelCheckedItems->trigger();
    EXPECT_EQ(prompts.texts(), QStringList{"No items in list"});
}

// A/B/C and A/D are empty and listed. A/.git/refs is empty too, but it is not listed.
TEST_F(ShortcutPageTest, EmptyFoldersListedThenTheCascade) {
    dir.mkdir("A/B/C");
    dir.mkdir("A/.git/refs");
    dir.mkdir("A/D");
    At(dir / "A");
    page->actListEmptyFolders->trigger();
    ASSERT_EQ(page->Results()->Count(), 2);
    const int c = Row(dir / "A/B/C");
    ASSERT_GE(c, 0);
    EXPECT_EQ(Cell(c, 0), "C");
    EXPECT_EQ(Cell(c, 1), Q(dir / "A/B/C"));
    EXPECT_EQ(Cell(c, 2), "Empty");

    // "No" removes nothing; "Yes" the empty folders and those they leave empty, not A.
    page->actDelEmptyFolders->trigger();
    EXPECT_EQ(page->Results()->Count(), 0);
    EXPECT_TRUE(fs::exists(dir / "A/B/C"));
    prompts.answers.push_back(Prompts::Answer::Yes);
    page->actDelEmptyFolders->trigger();
    EXPECT_EQ(prompts.texts("ask"), QStringList(2, QString::fromLatin1(kDeleteEmptyQuestion)));
    EXPECT_FALSE(fs::exists(dir / "A/B"));
    EXPECT_FALSE(fs::exists(dir / "A/D"));
    EXPECT_TRUE(fs::exists(dir / "A/.git/refs"));
    EXPECT_TRUE(fs::is_directory(dir / "A"));
    EXPECT_EQ(status.back(), "3 empty folders moved to the trash");
}

// e1 gains a file after listing. The checked delete then removes only e2, keeps e1 in the list,
// and names it in a message that starts with kItemsLeft.
TEST_F(ShortcutPageTest, ARowThatChangedStaysAndIsNamed) {
    dir.mkdir("t/e1");
    dir.mkdir("t/e2");
    At(dir / "t");
    page->actListEmptyFolders->trigger();
    ASSERT_EQ(page->Results()->Count(), 2);
    dir.write("t/e1/new", "x");
    page->actDelCheckedItems->trigger();
    ASSERT_EQ(page->Results()->Count(), 1);
    EXPECT_EQ(page->Results()->PathAt(0), dir / "t/e1");
    EXPECT_FALSE(fs::exists(dir / "t/e2"));
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith(QString::fromLatin1(kItemsLeft)));
    EXPECT_TRUE(prompts.texts()[0].contains(Q(dir / "t/e1") + "\" is no longer empty"));
}

// Inside a read-only root, a broken shortcut is listed unchecked. Even after CheckAll it is not
// removed, and deleting empty folders only shows kReadOnlyLocation, without asking.
TEST_F(ShortcutPageTest, ReadOnlyMenuIsListedButNeverChanged) {
    dir.write("menu/dead.desktop", "[Desktop Entry]\nExec=/no/such/program\n");
    dir.mkdir("menu/empty");
    At(dir / "menu");
    page->actListShortcuts->trigger();
    ASSERT_EQ(page->Results()->Count(), 1);
    EXPECT_FALSE(page->Results()->IsChecked(0));
    page->Results()->CheckAll();
    page->actDelCheckedItems->trigger();
    EXPECT_EQ(page->Results()->Count(), 1);
    EXPECT_TRUE(fs::exists(dir / "menu/dead.desktop"));
    page->actDelEmptyFolders->trigger();
    EXPECT_TRUE(prompts.texts().contains(QString::fromLatin1(kReadOnlyLocation)));
    EXPECT_TRUE(prompts.texts("ask").isEmpty());
    EXPECT_TRUE(fs::exists(dir / "menu/empty"));
}

// The combo has 8 locations and none is chosen at first. Quick launch is disabled, with
// kQuickLaunchMissing as its tip. The test relies on XDG_DATA_HOME being set in its environment.
TEST_F(ShortcutPageTest, LocationCombo) {
    QComboBox* combo = page->LocationCombo();
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    EXPECT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->itemText(kDesktopLocation), "Desktop ");
    EXPECT_FALSE(items->item(kQuickLaunch)->isEnabled());
    EXPECT_EQ(items->item(kQuickLaunch)->toolTip(), kQuickLaunchMissing);
    EXPECT_EQ(items->item(kUserStartMenu)->toolTip(), Q(std::string(std::getenv("XDG_DATA_HOME")) + "/applications"));
    // With nothing chosen the user's menu is searched.
    EXPECT_EQ(page->ResolveLocation().folders, std::vector<std::string>{std::string(std::getenv("XDG_DATA_HOME")) + "/applications"});

    // Browse: a folder is taken over; a cancel or "/" selects the first item.
    dir.mkdir("picked");
    // The picked folder is given with a trailing slash, but it is shown, stored in history and
    // resolved without it.
    prompts.folders.push_back(Q(dir / "picked/"));
    combo->setCurrentIndex(kBrowseLocation);
    emit combo->activated(kBrowseLocation);
    EXPECT_EQ(prompts.texts("folder"), QStringList{kBrowseTitle});
    EXPECT_EQ(combo->currentIndex(), kBrowseLocation);
    EXPECT_EQ(combo->itemText(kBrowseLocation), Q(dir / "picked"));
    EXPECT_EQ(history, QStringList{Q(dir / "picked")});
    EXPECT_EQ(page->ResolveLocation().folders, std::vector<std::string>{dir / "picked"});
    // Both a cancelled browse and "/" as the answer move the combo to kCommonStartMenu.
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>("/")}) {
        prompts.folders.push_back(answer);
        combo->setCurrentIndex(kBrowseLocation);
        emit combo->activated(kBrowseLocation);
        EXPECT_EQ(combo->currentIndex(), kCommonStartMenu);
    }
}

// With no selection, OpenInExplorer does nothing. For a shortcut row, the pane shows the target's
// folder and the shortcut's folder is opened externally. For an empty-folder row, the pane shows
// that folder and nothing is opened.
TEST_F(ShortcutPageTest, OpenInExplorerShowsTargetAndShortcutFolders) {
    const std::string target = dir.write("apps/tool", "x");
    dir.write("loc/t.desktop", "[Desktop Entry]\nExec=" + target + "\n");
    dir.mkdir("loc/e");
    At(dir / "loc");
    page->OpenInExplorer();  // nothing selected: nothing happens
    EXPECT_TRUE(pane.isEmpty());
    page->actListShortcuts->trigger();
    page->ResultView()->selectionModel()->select(page->Results()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->OpenInExplorer();
    EXPECT_EQ(pane, QStringList{Q(dir / "apps")});
    EXPECT_EQ(opened, QStringList{Q(dir / "loc")});

    pane.clear();
    opened.clear();
    page->actListEmptyFolders->trigger();
    page->ResultView()->selectionModel()->select(page->Results()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->OpenInExplorer();
    EXPECT_EQ(pane, QStringList{Q(dir / "loc/e")});
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace vantum::cleaning
