// vantum-cli find-empty-folders and find-broken-links on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cli/cli_shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vantum::test::Cli;
using vantum::test::Result;
using vantum::test::Shell;
using vantum::test::TempDir;

std::string Q(const std::string& path) { return "'" + path + "'"; }

// t/a/b is the only empty folder, since t/a holds b, t/keep holds files and .git is a dot-folder;
// t/keep/dead is the only broken link, because alive points to f beside it.
TEST(FindCleanableCli, ListsAndTrashesWhatWasFound) {
    TempDir d;
    d.mkdir("t/a/b");
    d.mkdir("t/.git/refs");
    d.write("t/keep/f", "x");
    ASSERT_EQ(::symlink("/gone", (d / "t/keep/dead").c_str()), 0);
    ASSERT_EQ(::symlink("f", (d / "t/keep/alive").c_str()), 0);

    Result r = Shell(Cli() + " find-empty-folders " + Q(d / "t"), false);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, d / "t/a/b\n");
    r = Shell(Cli() + " find-broken-links " + Q(d / "t"), false);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, d / "t/keep/dead\n");

    // Trashing a broken link moves the link entry itself and leaves the live link and its file in
    // place.
    r = Shell(Cli() + " find-broken-links " + Q(d / "t") + " --trash");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "trashed " + d / "t/keep/dead\n");
    // symlink_status checks the link entry and not its target, so this proves the dangling link
    // itself is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "t/keep/dead")));
    EXPECT_TRUE(fs::exists(d / "t/keep/alive"));

    // --trash alone takes what was listed; --cascade also the folders that leaves empty.
    r = Shell(Cli() + " find-empty-folders " + Q(d / "t") + " --trash");
    // Plain --trash takes only b, which was listed, so t/a, empty now, stays.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(d / "t/a"));
    EXPECT_FALSE(fs::exists(d / "t/a/b"));
    // The second run lists t/a, which is empty now, and trashes it; t/.git/refs survives because
    // dot-folders are not searched.
    r = Shell(Cli() + " find-empty-folders " + Q(d / "t") + " --trash --cascade");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "trashed " + d / "t/a\n");
    EXPECT_TRUE(fs::exists(d / "t/.git/refs"));
    // Trashed entries land in Trash/files under XDG_DATA_HOME, named after their base names dead
    // and b.
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files";
    EXPECT_TRUE(fs::is_symlink(trash + "/dead"));
    EXPECT_TRUE(fs::is_directory(trash + "/b"));
}

// Each argument line must exit with 2: a missing path, an unknown option, --cascade without
// --trash, or a second path.
TEST(FindCleanableCli, BadArguments) {
    TempDir d;
    d.write("file", "x");
    for (const char* args : {"find-empty-folders", "find-broken-links", "find-empty-folders . --bogus",
                                    "find-empty-folders . --cascade", "find-broken-links . --cascade",
                                    "find-broken-links . ."}) {
        EXPECT_EQ(Shell(Cli() + " " + std::string(args)).code, 2) << args;
    }
    // A regular file and a path that does not exist are both refused with 2 and an "is not a
    // folder" message.
    for (const std::string& path : {d / "file", d / "missing"}) {
        Result r = Shell(Cli() + " find-empty-folders " + Q(path));
        EXPECT_EQ(r.code, 2) << path;
        EXPECT_NE(r.out.find("is not a folder"), std::string::npos) << r.out;
    }
}

// As an unprivileged user, where permissions hold (the tests run as root): a folder that
// cannot be listed is not empty and is named.
TEST(FindCleanableCli, UnreadableFolderIsNotEmpty) {
    // A missing setpriv fails the test rather than skipping it.
    if (Shell("command -v setpriv").code != 0) GTEST_FAIL() << "setpriv (util-linux) is needed";
    TempDir d;
    // The temporary folder, t and open are opened to others so the unprivileged user can walk down
    // to locked.
    ASSERT_EQ(::chmod(d.path().c_str(), 0755), 0);
    d.mkdir("t/locked");
    d.mkdir("t/open");
    ASSERT_EQ(::chmod((d / "t").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((d / "t/open").c_str(), 0755), 0);
    // Mode 0 leaves locked unlistable to any user but root.
    ASSERT_EQ(::chmod((d / "t/locked").c_str(), 0), 0);
    std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    // When not root, the command runs as the current user, for whom mode 0 already holds.
    if (::geteuid() != 0) asNobody.clear();
    Result r = Shell(asNobody + Cli() + " find-empty-folders " + Q(d / "t"), false);
    // Exit code 3 marks a search that could not read everything, while stdout still names only
    // open.
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_EQ(r.out, d / "t/open\n");
    // Inside the braces stderr is sent to the captured stream and stdout is discarded, so only the
    // error line is compared.
    r = Shell("{ " + asNobody + Cli() + " find-empty-folders " + Q(d / "t") + " 2>&1 >/dev/null; }", false);
    EXPECT_EQ(r.out, "vantum-cli: cannot read " + d / "t/locked\n");
    // Restores the mode so the temporary folder can be removed afterwards.
    ASSERT_EQ(::chmod((d / "t/locked").c_str(), 0755), 0);
}

}  // namespace
