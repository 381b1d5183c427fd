/*
 * Tests shortcut and empty-folder search and removal on real folders in a temporary directory.
 * ListShortcuts walks a folder for shell-link files, .desktop entries and symbolic links,
 * appending FoundItems that carry a state, a target and a checked flag; ListEmptyFolders appends
 * empty folders the same way. RemoveFoundItem takes one listed item and, through a RemovalContext
 * of protected paths, a trash and read-only roots, checks it again before trashing it;
 * DeleteEmptyFolders searches and trashes in one call. Two tests compare results against the find
 * command's output, and one checks the folder locations derived from XDG variables and HOME.
 */
#include "cleaning/shortcut_cleaner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cleaning/shortcut_locations.h"
#include "lnk_builder.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds shell-link bytes whose local base path is target, so the cleaner sees a link to that
// path.
std::string Lnk(const std::string& target) {
    test::LnkFixture f;
    f.localBasePath = target;
    return test::BuildLnk(f);
}

// symlink stores target verbatim, so a relative target is resolved from the link's own folder, not
// from the working directory.
void Link(const std::string& target, const std::string& at) { ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at; }

// Keeps the items' order, which the ordering checks below rely on.
std::vector<std::string> Paths(const std::vector<FoundItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.path);
    return out;
}

// Returns the first item with exactly this path, or null when none matches.
const FoundItem* Find(const std::vector<FoundItem>& items, const std::string& path) {
    for (const auto& i : items)
        if (i.path == path) return &i;
    return nullptr;
}

// Lines of a shell command's output, as a set.
std::set<std::string> ShellLines(const std::string& cmd) {
    std::set<std::string> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // When popen fails the result is empty, which makes the comparing test fail rather than stop.
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        // Drops the newline so lines compare equal to plain paths.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out.insert(line);
    }
    ::pclose(p);
    return out;
}

TEST(ListShortcuts, StatesOrderAndWhatIsChecked) {
    TempDir d;
    // The program name holds a space, so the Exec= lines below only work if their quotes are
    // honoured.
    const std::string app = d.write("bin/my app", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(app.c_str(), 0755), 0);
    d.write("loc/ok.lnk", Lnk(app));
    d.write("loc/gone.lnk", Lnk(d / "bin/deleted.exe"));
    // A link with a network name and no local path is reported as "Network Link", neither OK nor
    // broken.
    d.write("loc/share.lnk", [] {
        test::LnkFixture f;
        f.netName = "\\\\server\\share";
        f.commonPathSuffix = "x.doc";
        return test::BuildLnk(f);
    }());
    // Data that cannot be parsed as a shell link gets the condition "undefined" and stays
    // unchecked.
    d.write("loc/damaged.lnk", "not a shell link");
    // Quotes and field codes around the program of Exec=.
    d.write("loc/quoted.desktop", "[Desktop Entry]\nType=Application\nExec=\"" + app + "\" --open %U\n");
    // The quoted program path here does not exist, so this entry is Broken.
    d.write("loc/missing.desktop", "[Desktop Entry]\nExec=\"" + d.path() + "/bin/no such\" %f\n");
    d.write("loc/plain.txt", "x");
    Link(d / "bin/deleted.exe", d / "loc/dangling");
    // The relative target climbs out and back in through ../bin and resolves, so the link is not
    // listed.
    Link("../bin/../bin/my app", d / "loc/fine");  // target exists: not a shortcut to clean
    d.write("loc/sub/deeper.lnk", Lnk(d / "nowhere"));
    d.mkdir("loc/.hidden");
    // Unlike the empty-folder search, the shortcut search enters dot-folders, so this link is
    // found.
    Link("/nonexistent/x", d / "loc/.hidden/inside-dot-folder");

    std::vector<FoundItem> items;
    // The empty braces are the read-only roots; with none, no item is marked read-only.
    auto outcome = ListShortcuts(d / "loc", ShortcutScope::EveryShortcut, {}, items);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_TRUE(outcome.unreadable.empty());

    struct Row {
        const char* name;
        const char* condition;
        bool checked;
    };
    // Only Broken rows come checked for removal; OK, network and undefined rows are listed
    // unchecked.
    for (const Row& r : {Row{"ok.lnk", "OK", false}, Row{"gone.lnk", "Broken", true},
                         Row{"share.lnk", "Network Link", false}, Row{"damaged.lnk", "undefined", false},
                         Row{"quoted.desktop", "OK", false}, Row{"missing.desktop", "Broken", true},
                         Row{"dangling", "Broken", true}, Row{"sub/deeper.lnk", "Broken", true},
                         Row{".hidden/inside-dot-folder", "Broken", true}}) {
        const FoundItem* item = Find(items, d / ("loc/" + std::string(r.name)));
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->Condition(), r.condition) << r.name;
        EXPECT_EQ(item->checked, r.checked) << r.name;
        EXPECT_EQ(item->kind, FoundKind::Shortcut);
    }
    // The target of a .desktop entry is its program, with the quotes and the arguments after it
    // removed.
    EXPECT_EQ(Find(items, d / "loc/quoted.desktop")->target, app);
    EXPECT_EQ(Find(items, d / "loc/dangling")->target, d / "bin/deleted.exe");
    EXPECT_EQ(Find(items, d / "loc/gone.lnk")->Caption(), "gone.lnk");
    EXPECT_EQ(Find(items, d / "loc/fine"), nullptr);
    EXPECT_EQ(Find(items, d / "loc/plain.txt"), nullptr);
    // Nine items: everything in loc except the live link fine and plain.txt.
    EXPECT_EQ(items.size(), 9u);

    // A folder's own shortcuts come before those of its sub-folders.
    auto at = [&](const std::string& rel) {
        auto paths = Paths(items);
        return std::find(paths.begin(), paths.end(), d / rel) - paths.begin();
    };
    // A folder's own entries, dot-folders included, are listed before those of its sub-folders.
    EXPECT_LT(at("loc/ok.lnk"), at("loc/sub/deeper.lnk"));
    EXPECT_LT(at("loc/dangling"), at("loc/.hidden/inside-dot-folder"));

    std::vector<FoundItem> broken;
    ListShortcuts(d / "loc", ShortcutScope::BrokenOnly, {}, broken);
    // BrokenOnly keeps the five Broken rows: gone.lnk, missing.desktop, dangling, sub/deeper.lnk
    // and .hidden/inside-dot-folder.
    EXPECT_EQ(broken.size(), 5u);
    for (const auto& i : broken) EXPECT_EQ(i.state, ShortcutState::Broken) << i.path;
}

TEST(ListShortcuts, BrokenLinksAreTheSetFindSees) {
    TempDir d;
    d.write("t/file", "x");
    d.mkdir("t/dir");
    Link("file", d / "t/ok");
    Link("dir", d / "t/okdir");
    Link("missing", d / "t/rel-missing");
    Link("/definitely/not/here", d / "t/abs-missing");
    // The target runs through a regular file, so it cannot be reached.
    Link("file/below", d / "t/through-a-file");
    // self and the pair a and b resolve only to each other and never reach a file.
    Link("self", d / "t/self");
    Link("b", d / "t/a");
    Link("a", d / "t/b");
    Link("../t/okdir/../gone", d / "t/dir/up-and-gone");
    Link("chain2", d / "t/chain1");
    // chain1 to chain2 to ok to file resolves, so neither link in the chain is broken.
    Link("ok", d / "t/chain2");  // chain ending at an existing file
    // This target is looked up in t/dir, where no ok exists.
    Link("ok", d / "t/dir/ok-in-dir");  // relative to its own folder: dangles
    d.mkdir("t/.dot");
    Link("x", d / "t/.dot/inside");
    // A FIFO is a special file, not a link, so it must not be listed.
    ASSERT_EQ(::mkfifo((d / "t/fifo").c_str(), 0600), 0);

    std::vector<FoundItem> items;
    ListShortcuts(d / "t", ShortcutScope::BrokenOnly, {}, items);
    const auto paths = Paths(items);
    std::set<std::string> ours(paths.begin(), paths.end());
    // find -xtype l prints links whose target cannot be reached.
    std::set<std::string> theirs = ShellLines("find '" + d.path() + "/t' -xtype l 2>/dev/null");
    // find names a loop on standard error rather than listing it; it is as dead as the rest.
    std::set<std::string> loops = {d / "t/self", d / "t/a", d / "t/b"};
    for (const auto& l : loops) {
        EXPECT_EQ(ours.count(l), 1u) << l;
        ours.erase(l);
    }
    EXPECT_EQ(ours, theirs);
    // Six besides the loops: rel-missing, abs-missing, through-a-file, dir/up-and-gone,
    // dir/ok-in-dir and .dot/inside.
    EXPECT_EQ(ours.size(), 6u);
}

TEST(ListShortcuts, ReadOnlyLocationIsListedButNeverRemoved) {
    TempDir d;
    d.write("menu/dead.desktop", "[Desktop Entry]\nExec=/no/such/program\n");
    std::vector<FoundItem> items;
    // The location itself is given as a read-only root, so its broken entry is listed but marked
    // read-only and left unchecked.
    ListShortcuts(d / "menu", ShortcutScope::EveryShortcut, {d / "menu"}, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].readOnly);
    EXPECT_FALSE(items[0].checked);

    platform::ProtectedPaths rule({});
    platform::Trash bin(d / "Trash");
    // The context holds the protection rule, the trash and the read-only roots.
    RemovalContext ctx{rule, bin, {d / "menu"}};
    // RemoveFoundItem returns a reason, empty on success; here it refuses and the file stays.
    EXPECT_NE(RemoveFoundItem(items[0], ctx).find("read-only"), std::string::npos);
    EXPECT_TRUE(fs::exists(d / "menu/dead.desktop"));
    d.mkdir("menu/empty/inner");
    // DeleteEmptyFolders removes nothing below a read-only root either, so its count is 0.
    EXPECT_EQ(DeleteEmptyFolders(d / "menu", ctx).items, 0u);
    EXPECT_TRUE(fs::exists(d / "menu/empty/inner"));
}

TEST(ShortcutLocations, SystemMenusAreReadOnlyAndUserFoldersAreNot) {
    TempDir d;
    d.mkdir("sys/applications");
    // The relative entry is to be ignored, and "none" has no applications folder.
    ASSERT_EQ(::setenv("XDG_DATA_DIRS", (d.path() + "/sys:relative/ignored:" + d.path() + "/none").c_str(), 1), 0);
    auto menus = SystemMenuFolders();
    // Menu folders follow the order of XDG_DATA_DIRS and leave out ones that do not exist.
    EXPECT_EQ(menus.front(), d / "sys/applications");
    EXPECT_EQ(std::count(menus.begin(), menus.end(), d / "none/applications"), 0);  // does not exist
    auto roots = ReadOnlyRoots();
    EXPECT_TRUE(IsInsideAny(d / "sys/applications/x.desktop", roots));
    // The read-only roots still cover the missing folder, so it stays off-limits should it appear.
    EXPECT_TRUE(IsInsideAny(d / "none/applications", roots));
    EXPECT_FALSE(IsInsideAny(UserMenuFolder() + "/x.desktop", roots));
    // applications2 shares only a text prefix with applications; containment is checked by whole
    // path components.
    EXPECT_FALSE(IsInsideAny(d / "sys/applications2", roots));
    ::unsetenv("XDG_DATA_DIRS");
    // The system's folders are never changed, unless the home folder lies below one of them.
    for (const char* system : {"/usr", "/etc", "/var", "/opt"})
        EXPECT_TRUE(IsInsideAny(std::string(system) + "/x", roots)) << system;
    const std::string oldHome = std::getenv("HOME");
    ::setenv("HOME", "/var/home/someone", 1);
    roots = ReadOnlyRoots();
    // With the home folder below /var, the home sub-tree is writable while the other system
    // folders stay read-only.
    EXPECT_FALSE(IsInsideAny("/var/home/someone/Desktop/empty", roots));
    EXPECT_TRUE(IsInsideAny("/usr/share/x", roots));
    ::setenv("HOME", oldHome.c_str(), 1);

    const std::string home = std::getenv("HOME");
    // user-dirs.dirs gives the desktop as $HOME/Schreibtisch, which DesktopFolder expands with the
    // current home.
    d.write("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", (d / "cfg").c_str(), 1);
    EXPECT_EQ(DesktopFolder(), home + "/Schreibtisch");
    ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    // The recent-documents folder lies below XDG_DATA_HOME.
    EXPECT_EQ(RecentDocumentsFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/RecentDocuments");
}

TEST(ListEmptyFolders, OnlyFoldersThatHoldNothingAndMayGo) {
    TempDir d;
    d.mkdir("A/B/C");           // C empty, B holds only C: only C is listed
    d.mkdir("A/.hidden");       // a dot-folder is no candidate...
    d.mkdir("A/.cache/empty");  // ...and is not entered
    d.mkdir("A/.git/refs/heads");
    d.write("A/.git/packed-refs", "# pack-refs\n");
    d.mkdir("A/keep");
    // A single file, even an empty dot-file, makes a folder not empty.
    d.write("A/keep/.placeholder", "");
    // x/A shares the start's name but is not the start, so it is listed.
    d.mkdir("A/x/A");
    d.mkdir("A/Desktop");  // a user folder (protected)
    // lost+found is empty but never listed.
    d.mkdir("A/lost+found");
    // A link to a folder is no folder, so A/linked is not listed.
    Link("/nowhere", d / "A/linked");
    d.mkdir("A/only-a-link");
    // A dangling link is still an entry, so only-a-link is not empty.
    Link("/nowhere", d / "A/only-a-link/l");

    // Desktop is empty but protected, so it is not listed.
    platform::ProtectedPaths rule({d / "A/Desktop"});
    std::vector<FoundItem> items;
    auto outcome = ListEmptyFolders(d / "A", rule, {}, items);
    const auto paths = Paths(items);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), (std::set<std::string>{d / "A/x/A", d / "A/B/C"}));
    for (const auto& i : items) {
        EXPECT_EQ(i.kind, FoundKind::EmptyFolder);
        EXPECT_EQ(i.Condition(), "Empty");
        EXPECT_EQ(i.target, i.path);
        EXPECT_TRUE(i.checked);
    }
    // Dot-folders are not counted; Desktop and lost+found are counted though not listed.
    EXPECT_EQ(outcome.folders, 9u);  // A, B, C, keep, x, x/A, Desktop, lost+found, only-a-link
}

TEST(ListEmptyFolders, TheSetFindSeesOutsideDotFolders) {
    TempDir d;
    std::vector<std::string> dirs = {d / "t"};
    d.mkdir("t");
    unsigned seed = 12345;
    // A linear congruential step with a fixed seed builds the same tree on each run; the shift
    // drops the low bits before taking the value modulo 1000.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000u; };
    for (int i = 0; i < 400; ++i) {
        const std::string parent = dirs[next() % dirs.size()];
        // About one name in twenty starts with a dot, making a dot-folder whose sub-tree is
        // neither searched nor listed.
        const std::string name = (next() % 20 == 0 ? "." : "") + std::string("d") + std::to_string(i);
        ASSERT_EQ(::mkdir((parent + "/" + name).c_str(), 0755), 0);
        dirs.push_back(parent + "/" + name);
        // About a third of the steps put an empty file in a folder drawn at random, so some
        // folders stop being empty; substr makes the path relative to the temporary folder.
        if (next() % 3 == 0) d.write(dirs[next() % dirs.size()].substr(d.path().size() + 1) + "/f" + std::to_string(i), "");
    }
    std::vector<FoundItem> items;
    ListEmptyFolders(d / "t", platform::ProtectedPaths({}), {}, items);
    const auto paths = Paths(items);
    const std::set<std::string> ours(paths.begin(), paths.end());
    // No folder is listed twice.
    EXPECT_EQ(ours.size(), paths.size());
    // find prunes dot-named entries below the start and prints the empty folders; -mindepth 1 also
    // keeps the start itself out.
    EXPECT_EQ(ours, ShellLines("find '" + d.path() + "/t' -mindepth 1 -name '.*' -prune -o -type d -empty -print"));
    // Checks the random tree gave enough empty folders for the comparison to mean something.
    EXPECT_GT(ours.size(), 50u);
}

TEST(ListEmptyFolders, MountPointsAreNeitherListedNorEntered) {
    TempDir d;
    d.mkdir("top/mnt");
    d.mkdir("top/plain");
    test::TmpfsMount m(d / "top/mnt", 64);
    REQUIRE_MOUNT(m);
    ::mkdir((d / "top/mnt/inside").c_str(), 0755);
    std::vector<FoundItem> items;
    ListEmptyFolders(d / "top", platform::ProtectedPaths({}), {}, items);
    EXPECT_EQ(Paths(items), std::vector<std::string>{d / "top/plain"});

    // Nor removed by the cascade, empty as it may be once its content is gone.
    ::rmdir((d / "top/mnt/inside").c_str());
    platform::ProtectedPaths rule({});
    platform::Trash bin(d / "Trash");
    RemovalContext ctx{rule, bin, {}};
    auto report = DeleteEmptyFolders(d / "top", ctx);
    EXPECT_EQ(report.removed, std::vector<std::string>{d / "top/plain"});
    EXPECT_TRUE(fs::exists(d / "top/mnt"));
}

TEST(DeleteEmptyFolders, CascadesUpwardsButKeepsTheStartAndItsNamesake) {
    TempDir d;
    d.mkdir("A/B/C");
    d.mkdir("A/x/A");
    d.mkdir("A/y/z");
    d.write("A/y/file", "x");
    d.mkdir("A/.git/objects");
    platform::ProtectedPaths rule({});
    platform::Trash bin(d / "Trash");
    RemovalContext ctx{rule, bin, {}};
    SearchOutcome outcome;
    // The trailing slash must not stop the start from being recognised and kept.
    auto report = DeleteEmptyFolders(d / "A/", ctx, NullProgress(), &outcome);
    // Deepest first: C goes before B; the order of siblings is the file system's.
    auto& removed = report.removed;
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
              (std::set<std::string>{d / "A/y/z", d / "A/B/C", d / "A/B"}));
    // C goes to the trash before B, and only then is B empty.
    EXPECT_LT(std::find(removed.begin(), removed.end(), d / "A/B/C"), std::find(removed.begin(), removed.end(), d / "A/B"));
    EXPECT_TRUE(report.skipped.empty());
    // x/A, named like the start, is kept, and so is x, which still holds it.
    EXPECT_TRUE(fs::exists(d / "A/x/A"));
    // .git/objects stays because dot-folders are not entered.
    EXPECT_TRUE(fs::exists(d / "A/.git/objects"));
    // y holds a file, so only z below it goes.
    EXPECT_TRUE(fs::exists(d / "A/y/file"));
    EXPECT_FALSE(fs::exists(d / "A/B"));
    // Each went to the trash, with its record.
    EXPECT_TRUE(fs::is_directory(d / "Trash/files/B"));
    EXPECT_TRUE(fs::is_directory(d / "Trash/files/C"));
    // The trash keeps each folder under files and a .trashinfo record under info.
    EXPECT_TRUE(fs::exists(d / "Trash/info/B.trashinfo"));
}

TEST(RemoveFoundItem, ChecksTheEntryAgainJustBefore) {
    TempDir d;
    d.mkdir("t/empty1");
    d.mkdir("t/empty2");
    d.mkdir("t/empty3");
    d.mkdir("t/empty4");
    Link("/gone", d / "t/dangling");
    Link("/gone", d / "t/dangling2");
    // Protection is given to removal only, so empty4 is listed by the search below and refused at
    // removal.
    platform::ProtectedPaths rule({d / "t/empty4"});
    std::vector<FoundItem> items;
    ListEmptyFolders(d / "t", platform::ProtectedPaths({}), {}, items);
    ListShortcuts(d / "t", ShortcutScope::BrokenOnly, {}, items);
    // Four empty folders and two broken links.
    ASSERT_EQ(items.size(), 6u);

    // Swapped for a link to a full folder, filled, removed, a link swapped for a file.
    d.write("full/precious", "data");
    ASSERT_EQ(::rmdir((d / "t/empty1").c_str()), 0);
    // empty1 becomes a link to a full folder; removal must refuse it rather than follow it into
    // full.
    Link(d / "full", d / "t/empty1");
    d.write("t/empty2/new", "x");
    ASSERT_EQ(::rmdir((d / "t/empty3").c_str()), 0);
    ASSERT_EQ(::unlink((d / "t/dangling").c_str()), 0);
    // The listed link is now a regular file, so it must be refused as replaced.
    d.write("t/dangling", "now a file");

    platform::Trash bin(d / "Trash");
    RemovalContext ctx{rule, bin, {}};
    struct Case {
        const char* rel;
        const char* why;  // empty: removed
    };
    for (const Case& c : {Case{"t/empty1", "replaced"}, Case{"t/empty2", "no longer empty"},
                          Case{"t/empty3", "gone already"}, Case{"t/empty4", "protected"},
                          Case{"t/dangling", "replaced"}, Case{"t/dangling2", ""}}) {
        const FoundItem* item = Find(items, d / c.rel);
        ASSERT_NE(item, nullptr) << c.rel;
        std::string why = RemoveFoundItem(*item, ctx);
        // A non-empty why expects a reason containing it; an empty one expects success.
        if (*c.why) EXPECT_NE(why.find(c.why), std::string::npos) << c.rel << ": " << why;
        else EXPECT_EQ(why, "") << c.rel;
    }
    EXPECT_TRUE(fs::exists(d / "full/precious"));
    EXPECT_TRUE(fs::exists(d / "t/empty2/new"));
    EXPECT_EQ(test::ReadFile(d / "t/dangling"), "now a file");
    EXPECT_TRUE(fs::is_directory(d / "t/empty4"));
    // dangling2 is still a broken link, so it is removed and shows up in the trash as a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "t/dangling2")));
    EXPECT_TRUE(fs::is_symlink(d / "Trash/files/dangling2"));
}

// A progress sink that asks to stop once a set number of polls has passed.
class StopAfter : public ProgressSink {
public:
    explicit StopAfter(int folders) : left_(folders) {}
    // With 2, the first poll leaves 1 and the second 0, both false; the third makes it -1 and
    // returns true.
    bool AbortRequested() override { return --left_ < 0; }

private:
    int left_;
};

TEST(DeleteEmptyFolders, AStoppedSearchRemovesNothing) {
    TempDir d;
    for (int i = 0; i < 5; ++i) d.mkdir("A/" + std::to_string(i));
    platform::ProtectedPaths rule({});
    platform::Trash bin(d / "Trash");
    RemovalContext ctx{rule, bin, {}};
    // The search stops part-way, and nothing it found by then may be removed.
    StopAfter stop(2);
    SearchOutcome outcome;
    auto report = DeleteEmptyFolders(d / "A", ctx, stop, &outcome);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(report.items, 0u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(fs::exists(d / ("A/" + std::to_string(i))));
}

}  // namespace
}  // namespace vantum::cleaning
