/*
 * Tests the temp-folder guard, the temp-folder cleaner and its preview, and the removal of listed
 * entries, all against a throwaway tree. Each test builds a Fixture: a temporary folder holding a
 * protected home and system folder, a trash inside that home, and FileOpServices wired to both.
 * CheckTempFolder decides whether a folder may be cleaned at all. CleanTempFolders and
 * PreviewTempFolders walk the accepted folders against an OpenFiles snapshot and report what went,
 * what stayed and what was refused. RecycleListed re-checks each ListedEntry's device, inode and
 * mode before moving it to the trash.
 */
#include "cleaning/temp_folders.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cleaning/listed_removal.h"
#include "platform/trash.h"
#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

// A user id different from the one running the test; files chowned to it stand for another user's
// files, which the cleaner must leave alone.
constexpr uid_t kOtherUser = 65534;

struct Fixture {
    TempDir dir;
    // The protected roots of this test: its own home and a system folder.
    platform::ProtectedPaths rule{{dir / "home/user", dir / "usr"}};
    // The trash sits inside the protected home, so trashing must work even though the guard
    // refuses that home as a target.
    platform::Trash trash{dir / "home/user/.local/share/Trash"};
    FileOpServices services;
    // Creates the trash's parent and usr/lib, so that every path the guard test refuses exists on
    // disk.
    Fixture() {
        dir.mkdir("home/user/.local/share");
        dir.mkdir("usr/lib");
        // The services hold pointers to this fixture's own members, so a copied Fixture would
        // still point at the original.
        services.trash = &trash;
        services.protectedPaths = &rule;
    }
    // Original paths of everything in the trash, sorted so that tests can search them without
    // depending on trash order.
    std::vector<std::string> Trashed() const {
        std::vector<std::string> names;
        for (const auto& item : trash.List()) names.push_back(item.originalPath);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Every spelling must produce kNotThisSystemFolder followed by the path exactly as given: the
// root, the home, its ancestors, a dot-dot path, a trailing slash, a symlink to an ancestor, the
// system folder and a folder below it.
TEST(TempFolderGuard, ProtectedFoldersAndTheirAncestorsAreRefusedHoweverSpelled) {
    Fixture fx;
    const std::string cache = fx.dir.mkdir("home/user/.cache/app");
    fs::create_directory_symlink(fx.dir / "home", fx.dir / "link-to-home");
    fs::create_directory_symlink(cache, fx.dir / "link-to-cache");
    for (const std::string& refused :
         {std::string("/"), fx.dir / "home/user", fx.dir / "home", fx.dir.path(), fx.dir / "home/../home/user",
          fx.dir / "home/user/", fx.dir / "link-to-home", fx.dir / "usr", fx.dir / "usr/lib"}) {
        // The third argument adds dir/usr as a system folder, and usr/lib below it is refused as
        // well.
        const std::string why = CheckTempFolder(refused, fx.rule, {fx.dir / "usr"});
        EXPECT_EQ(why, std::string(kNotThisSystemFolder) + refused) << refused;
    }
    // An empty string means the folder may be cleaned; a folder inside the protected home is
    // allowed.
    EXPECT_EQ(CheckTempFolder(cache, fx.rule, {fx.dir / "usr"}), "");
    // Without the extra argument, the real /usr/share is still refused.
    EXPECT_NE(CheckTempFolder("/usr/share", fx.rule), "");
    // A link that leads to an allowed folder is accepted.
    EXPECT_EQ(CheckTempFolder(fx.dir / "link-to-cache", fx.rule), "");
    // Not a folder at all.
    EXPECT_NE(CheckTempFolder(fx.dir / "missing", fx.rule), "");
    EXPECT_NE(CheckTempFolder(fx.dir.write("file", "x"), fx.rule), "");
}

// Builds one of each kind of entry the cleaner must sort out: the user's own files, nested empty
// folders, another user's file, a FIFO, a symlink into the home, a bound Unix socket and a file
// this process holds open.
TEST(TempFolderClean, EmptiesTheFolderOfTheUsersFilesOnlyAndLogsWhatStayed) {
    Fixture fx;
    const std::string tmp = fx.dir.mkdir("shared-tmp");
    fx.dir.write("shared-tmp/a.txt", "aaaa");
    fx.dir.write("shared-tmp/sub/b.txt", "b");
    fx.dir.mkdir("shared-tmp/sub/deeper/deepest");
    const std::string others = fx.dir.write("shared-tmp/others/theirs.txt", "t");
    ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
    const std::string open = fx.dir.write("shared-tmp/open.log", "busy");
    ASSERT_EQ(::mkfifo((fx.dir / "shared-tmp/fifo").c_str(), 0600), 0);
    fs::create_symlink(fx.dir / "home/user", fx.dir / "shared-tmp/link-to-home");
    // Binding the socket to a path creates a socket file inside the folder that is cleaned.
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = fx.dir / "shared-tmp/s";
    // Checks that the path fits sun_path, including its terminating NUL, before the strcpy.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sockPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A process (this one) holds open.log open: the kernel's list says so.
    const int fd = ::open(open.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The snapshot is taken once, before cleaning, and CleanTempFolders judges "in use" only from
    // it.
    const OpenFiles openFiles = OpenFiles::OfRunningProcesses();

    const std::string second = fx.dir.mkdir("second");
    fx.dir.write("second/c.txt", "c");
    // Two folders in one call; both are reported together in a single result.
    TempFolderClean clean = CleanTempFolders({tmp, second}, fx.rule, openFiles, fx.services, NullProgress());
    ::close(fd);
    ::close(sock);

    EXPECT_FALSE(clean.stopped);
    EXPECT_TRUE(clean.refused.empty());
    // Only the open file counts as not done; the FIFO, the socket and another user's file are
    // skipped without being listed here.
    EXPECT_EQ(clean.notDone, (std::vector<std::string>{open}));
    // Empty folders are not counted as items: sub/deeper/deepest goes, but the count stays 4.
    EXPECT_EQ(clean.report.items, 4u);  // a.txt, b.txt, the link, c.txt
    // The link went as itself; what it pointed to is untouched.
    EXPECT_TRUE(fs::is_directory(fx.dir / "home/user/.local"));
    EXPECT_TRUE(fs::exists(others));
    EXPECT_TRUE(fs::exists(fx.dir / "shared-tmp/fifo"));
    EXPECT_TRUE(fs::exists(sockPath));
    EXPECT_TRUE(fs::exists(open));
    // sub held only b.txt and empty folders, so once b.txt was trashed it was removed too. The
    // named top folders themselves stay.
    EXPECT_FALSE(fs::exists(fx.dir / "shared-tmp/sub"));  // emptied, then removed itself
    EXPECT_TRUE(fs::is_directory(tmp));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_TRUE(fs::is_empty(second));
    const auto trashed = fx.Trashed();
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), fx.dir / "shared-tmp/a.txt"), trashed.end());
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), fx.dir / "second/c.txt"), trashed.end());

    // The in-use log: the header as it stands, then the file, CRLF line ends.
    const std::string log = fx.dir / "vantum.log";
    std::string error;
    // The log is written after the clean from notDone, with CRLF line ends after the header and
    // after each path.
    ASSERT_TRUE(WriteInUseLog(log, clean.notDone, &error)) << error;
    EXPECT_EQ(ReadFile(log), std::string(kInUseLogHeader) + "\r\n" + open + "\r\n");
}

// Every entry below a folder with its type and size, to see that a preview changed nothing.
std::vector<std::string> Listing(const std::string& top) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
        const auto st = fs::symlink_status(e.path());
        out.push_back(e.path().string() + " " + std::to_string(static_cast<int>(st.type())) +
                      (fs::is_regular_file(st) ? " " + std::to_string(fs::file_size(e.path())) : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The preview must leave the disk exactly as it was, yet report the same removed, skipped, notDone
// and refused sets as the clean that follows.
TEST(TempFolderClean, ThePreviewTouchesNothingAndNamesWhatTheCleanThenRemoves) {
    Fixture fx;
    const std::string tmp = fx.dir.mkdir("tmp");
    fx.dir.write("tmp/a.bin", std::string(10000, 'a'));
    fx.dir.write("tmp/sub/b.txt", "b");
    fx.dir.mkdir("tmp/sub/empty/emptier");
    // kept/busy.log is marked in use, so its folder cannot be emptied, while kept/deeper can.
    const std::string busy = fx.dir.write("tmp/kept/busy.log", "busy");  // its folder stays
    fx.dir.write("tmp/kept/deeper/gone.txt", "g");
    const std::string others = fx.dir.write("tmp/theirs/t.txt", "t");
    ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::mkfifo((fx.dir / "tmp/fifo").c_str(), 0600), 0);
    fs::create_symlink(fx.dir / "home/user", fx.dir / "tmp/link-to-home");
    // The OpenFiles set is built by hand from busy.log's device and inode, so no process has to
    // hold it open.
    struct stat st {};
    ASSERT_EQ(::lstat(busy.c_str(), &st), 0);
    OpenFiles open;
    open.Add(st.st_dev, st.st_ino);
    // The home folder is included to get one refusal in both runs.
    const std::vector<std::string> folders{tmp, fx.dir / "home/user"};
    const auto before = Listing(fx.dir.path());

    TempFolderClean preview = PreviewTempFolders(folders, fx.rule, open, NullProgress());
    EXPECT_EQ(Listing(fx.dir.path()), before);
    EXPECT_TRUE(fx.Trashed().empty());
    // Counted from four files: a.bin, b.txt, gone.txt and the link.
    EXPECT_EQ(preview.report.items, 4u);  // a.bin, b.txt, gone.txt, the link
    // At least the 10000 bytes of a.bin; the other entries may add more.
    EXPECT_GE(preview.report.bytesFreed, 10000u);
    EXPECT_EQ(preview.notDone, (std::vector<std::string>{busy}));
    ASSERT_EQ(preview.refused.size(), 1u);  // the home folder

    TempFolderClean clean = CleanTempFolders(folders, fx.rule, open, fx.services, NullProgress());
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Compared sorted, since only the set of names, not their order, has to match.
    EXPECT_EQ(sorted(preview.report.removed), sorted(clean.report.removed));
    EXPECT_EQ(sorted(preview.report.skipped), sorted(clean.report.skipped));
    EXPECT_EQ(preview.report.items, clean.report.items);
    EXPECT_EQ(preview.report.bytesFreed, clean.report.bytesFreed);
    EXPECT_EQ(preview.notDone, clean.notDone);
    EXPECT_EQ(preview.refused, clean.refused);
    EXPECT_TRUE(fs::exists(busy));
    // deeper went once gone.txt was trashed; kept itself stays because busy.log is still in it.
    EXPECT_FALSE(fs::exists(fx.dir / "tmp/kept/deeper"));
    EXPECT_FALSE(fs::exists(fx.dir / "tmp/sub"));
    EXPECT_TRUE(fs::exists(others));
}

// Paths given straight to CleanTempFolders, without a prior CheckTempFolder, must still be refused
// when they name the home, an ancestor of it, a link to it or the root.
TEST(TempFolderClean, FoldersHandEditedIntoTheSettingsAreCheckedAgain) {
    Fixture fx;
    fx.dir.write("home/user/Documents/keep.txt", "mine");
    fs::create_directory_symlink(fx.dir / "home/user", fx.dir / "innocent");
    TempFolderClean clean = CleanTempFolders({fx.dir / "home/user", fx.dir / "home/../home", fx.dir / "innocent", "/"},
                                             fx.rule, {}, fx.services, NullProgress());
    EXPECT_EQ(clean.refused.size(), 4u);
    EXPECT_EQ(clean.report.items, 0u);
    EXPECT_TRUE(fs::exists(fx.dir / "home/user/Documents/keep.txt"));
    EXPECT_TRUE(fx.Trashed().empty());
}

// A tmpfs mounted below the cleaned folder must not be entered, and its mount point must not be
// removed. Only mine.txt may go.
TEST(TempFolderClean, NeverEntersAnotherFileSystemNorRemovesItsMountPoint) {
    Fixture fx;
    const std::string tmp = fx.dir.mkdir("tmp");
    const std::string mnt = fx.dir.mkdir("tmp/mnt");
    fx.dir.write("tmp/mine.txt", "x");
    // The mount lives in a mount namespace of a child process only.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mnt.c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(10);
        // If open fails it returns -1, close(-1) fails, and the child exits with 11.
        if (::close(::open((mnt + "/inside.txt").c_str(), O_WRONLY | O_CREAT, 0600)) != 0) ::_exit(11);
        TempFolderClean clean = CleanTempFolders({tmp}, fx.rule, {}, fx.services, NullProgress());
        const bool inside = ::access((mnt + "/inside.txt").c_str(), F_OK) == 0;
        const bool point = ::access(mnt.c_str(), F_OK) == 0;
        const bool mine = ::access((tmp + "/mine.txt").c_str(), F_OK) == 0;
        ::_exit(clean.report.items == 1 && inside && point && !mine ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A setup failure makes the test fail with this message; it is not skipped.
    ASSERT_NE(WEXITSTATUS(status), 10) << "mount namespaces are not available to this test";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Entries are recorded at listing time with their device, inode and mode. Then b is replaced by a
// link to another file, and c's identity is marked as open.
TEST(ListedRemoval, AFileSwappedForALinkOrChangedStaysAndIsNamed) {
    Fixture fx;
    const std::string a = fx.dir.write("a.tmp", "a"), b = fx.dir.write("b.tmp", "b"), c = fx.dir.write("c.tmp", "c");
    // The lstat result is not checked; the three files exist when it runs.
    auto listed = [](const std::string& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return ListedEntry{p, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                           static_cast<std::uint32_t>(st.st_mode)};
    };
    std::vector<ListedEntry> entries{listed(a), listed(b), listed(c)};
    const std::string target = fx.dir.write("precious", "keep");
    fs::remove(b);
    fs::create_symlink(target, b);  // swapped between listing and delete
    OpenFiles open;
    open.Add(entries[2].dev, entries[2].ino);
    ListedRemoval r = RecycleListed(entries, open, fx.services, NullProgress());
    // removed holds indexes into entries, so only a.tmp (index 0) went.
    EXPECT_EQ(r.removed, (std::vector<std::size_t>{0}));
    EXPECT_EQ(r.inUse, (std::vector<std::string>{c}));
    ASSERT_EQ(r.problems.size(), 1u);
    // Problems read "path: reason", with kChangedReason for an entry whose identity no longer
    // matches its listing.
    EXPECT_EQ(r.problems[0], b + ": " + kChangedReason);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::is_symlink(b));
    // The file the new link points to is untouched, so the link was never followed.
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_TRUE(fs::exists(c));
}

}  // namespace
}  // namespace vantum::cleaning
