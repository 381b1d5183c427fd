/*
 * Tests browser cache and history cleaning against a fake home folder. Homes builds Firefox,
 * Chromium, Google Chrome and flatpak Brave profiles, marks two browsers as running with lock
 * links, and puts a symlink and a FIFO in one cache. Each test first finds the profiles and then
 * runs a cleaner in preview and real modes. The checks cover what goes, and what stays: running
 * browsers, bookmarks, link targets and non-files. The last test forks a child that holds an fcntl
 * lock on `.parentlock`, to show that a held lock, not the file alone, marks Firefox as running.
 */
#include "cleaning/browser_traces.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/browser_fixtures.h"
#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

using test::Count;
using test::FirefoxProfile;
using test::Sql;
using test::TempDir;
namespace fs = std::filesystem;

struct Homes {
    TempDir home;
    // Home, config and cache roots, all inside the temporary home.
    BrowserFolders folders{home.path(), home / ".config", home / ".cache"};
    Homes() {
        FirefoxProfile(home, "abc.default");
        FirefoxProfile(home, "xyz.locked");
        // A dangling symlink named `lock` is enough to mark `xyz.locked` as running.
        fs::create_symlink("127.0.1.1:+4242", home / ".mozilla/firefox/xyz.locked/lock");  // Firefox's own form
        home.write("outside/precious", "target of a link in the cache");
        // The cache gets a link pointing outside it and, next, a FIFO. Cleaning must delete the
        // link but not its target, and must skip the FIFO.
        fs::create_symlink(home / "outside/precious", home / ".cache/mozilla/firefox/abc.default/cache2/link");
        ::mkfifo((home / ".cache/mozilla/firefox/abc.default/cache2/fifo").c_str(), 0600);

        // Both profiles get six files, each holding its own name. The first four are history and
        // must go; Bookmarks and Preferences must stay.
        for (const std::string profile : {"Default", "Profile 1"})
            for (const std::string file : {"History", "History-journal", "Visited Links", "Top Sites", "Bookmarks", "Preferences"})
                home.write(".config/chromium/" + profile + "/" + file, file);
        // Not a user profile: it is never listed and never cleaned.
        home.write(".config/chromium/System Profile/History", "not a user profile");
        home.write(".cache/chromium/Default/Cache/Cache_Data/f_000001", std::string(5000, 'x'));

        home.write(".config/google-chrome/Default/History", "Chrome runs");
        home.write(".cache/google-chrome/Default/Cache/f", "Chrome's cache");
        // The SingletonLock link marks Chrome as running.
        fs::create_symlink("host-1234", home / ".config/google-chrome/SingletonLock");

        // Brave under the flatpak layout in `.var/app`, with its own config and cache roots.
        home.write(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/History", "brave");
        home.write(".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Default/Cache/f", "brave cache");
    }
};

// Reports are free-text lines, so matching is by substring.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(BrowserTraces, FindsEachBrowserAndItsLock) {
    Homes h;
    auto profiles = FindBrowserProfiles(h.folders);
    std::vector<std::string> seen;
    for (const auto& p : profiles)
        seen.push_back(p.browser + ":" + fs::path(p.profileDir).filename().string() + (p.lockFile.empty() ? "" : ":locked"));
    // Expected order and lock marks. System Profile is absent.
    EXPECT_EQ(seen, (std::vector<std::string>{"Firefox:abc.default", "Firefox:xyz.locked:locked", "Chromium:Default",
                                              "Chromium:Profile 1", "Google Chrome:Default:locked",
                                              "Brave (flatpak):Default"}));

    TempDir empty;
    // An empty home yields no profiles.
    EXPECT_TRUE(FindBrowserProfiles({empty.path(), empty / ".config", empty / ".cache"}).empty());
}

TEST(BrowserTraces, ListingTouchesNothingAndCleaningCachesSkipsRunningBrowsers) {
    Homes h;
    auto profiles = FindBrowserProfiles(h.folders);
    const std::string ff = h.home / ".cache/mozilla/firefox/abc.default/cache2";

    // True means preview: items and bytes are counted, but the next check shows nothing was
    // deleted.
    auto preview = CleanBrowserCaches(profiles, true);
    EXPECT_EQ(preview.items, 5u);  // 2 Firefox files and a link, Chromium's and Brave's file
    EXPECT_GE(preview.bytesFreed, 10000u);
    EXPECT_TRUE(fs::exists(ff + "/entries/AB12"));

    auto done = CleanBrowserCaches(profiles, false);
    // The real run must free exactly what the preview predicted.
    EXPECT_EQ(done.items, preview.items);
    EXPECT_EQ(done.bytesFreed, preview.bytesFreed);
    // The cache2 folder stays and only its contents go.
    EXPECT_TRUE(fs::is_directory(ff));
    EXPECT_FALSE(fs::exists(ff + "/entries"));
    EXPECT_FALSE(fs::is_symlink(ff + "/link"));
    EXPECT_TRUE(fs::exists(h.home / "outside/precious"));  // a link goes, never its target
    EXPECT_TRUE(fs::exists(ff + "/fifo"));
    EXPECT_TRUE(Contains(done.skipped, "fifo: not a file"));
    EXPECT_TRUE(fs::exists(h.home / ".cache/mozilla/firefox/abc.default/startupCache/keep"));
    EXPECT_FALSE(fs::exists(h.home / ".cache/chromium/Default/Cache/Cache_Data/f_000001"));
    EXPECT_FALSE(fs::exists(h.home / ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Default/Cache/f"));
    // Running browsers: named, untouched.
    EXPECT_TRUE(fs::exists(h.home / ".cache/mozilla/firefox/xyz.locked/cache2/entries/AB12"));
    EXPECT_TRUE(fs::exists(h.home / ".cache/google-chrome/Default/Cache/f"));
    EXPECT_TRUE(Contains(done.skipped, "Google Chrome is running"));
    EXPECT_TRUE(Contains(done.skipped, "Firefox is running"));
}

TEST(BrowserTraces, HistoryGoesAndBookmarksStay) {
    Homes h;
    auto profiles = FindBrowserProfiles(h.folders);
    const std::string places = h.home / ".mozilla/firefox/abc.default/places.sqlite";
    const std::string locked = h.home / ".mozilla/firefox/xyz.locked/places.sqlite";

    auto preview = CleanBrowserHistory(profiles, true);
    // The preview reports the counts while all 8 visits remain.
    EXPECT_TRUE(Contains(preview.removed, "8 visits, 2 pages"));
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_historyvisits"), 8);

    auto done = CleanBrowserHistory(profiles, false);
    EXPECT_TRUE(Contains(done.removed, "8 visits, 2 pages"));
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_historyvisits"), 0);
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_bookmarks"), 4);
    // Bookmarked pages 1 to 3 stay with their visit counts set to zero. The total of 3 shows every
    // other page was removed.
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_places WHERE id IN (1,2,3) AND visit_count = 0"), 3);
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_places"), 3);
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_origins"), 1);
    EXPECT_EQ(Count(places, "SELECT COUNT(*) FROM moz_inputhistory"), 0);
    EXPECT_EQ(Count(locked, "SELECT COUNT(*) FROM moz_historyvisits"), 8);  // Firefox runs there

    for (const std::string profile : {"Default", "Profile 1"}) {
        const std::string dir = h.home / (".config/chromium/" + profile);
        for (const char* gone : {"History", "History-journal", "Visited Links", "Top Sites"})
            EXPECT_FALSE(fs::exists(dir + "/" + gone)) << dir << gone;
        EXPECT_TRUE(fs::exists(dir + "/Bookmarks"));
        EXPECT_TRUE(fs::exists(dir + "/Preferences"));
    }
    EXPECT_TRUE(fs::exists(h.home / ".config/chromium/System Profile/History"));
    EXPECT_TRUE(fs::exists(h.home / ".config/google-chrome/Default/History"));
    EXPECT_FALSE(fs::exists(h.home / ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/History"));
    EXPECT_TRUE(Contains(done.skipped, "Google Chrome is running"));

    // A second run finds nothing left; a damaged database is reported, not a crash.
    EXPECT_TRUE(CleanBrowserHistory(profiles, false).removed.empty());
    // Text in place of the database must end up in the skipped list, named by file.
    h.home.write(".mozilla/firefox/abc.default/places.sqlite", "not a database");
    EXPECT_TRUE(Contains(CleanBrowserHistory(profiles, false).skipped, "places.sqlite"));
}

TEST(BrowserTraces, AParentLockHeldByAnotherProcessMeansFirefoxRuns) {
    TempDir home;
    FirefoxProfile(home, "p.default");
    const std::string lock = home.write(".mozilla/firefox/p.default/.parentlock", "");
    BrowserFolders folders{home.path(), home / ".config", home / ".cache"};
    // With no process holding it, a leftover `.parentlock` does not mark the profile as locked.
    EXPECT_TRUE(FindBrowserProfiles(folders).at(0).lockFile.empty());  // the file alone stays after exit

    // The pipe makes the parent wait until the child holds the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {  // holds the lock as a running Firefox does, until killed
        int fd = ::open(lock.c_str(), O_RDWR);
        // A zeroed flock has offset 0 and length 0, which covers the whole file. The lock lasts
        // only while the child lives.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &fl);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    // Blocks until the child writes its byte after taking the lock.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Profiles are found and cleaned while the lock is still held; the child is killed only
    // afterwards.
    auto profiles = FindBrowserProfiles(folders);
    auto report = CleanBrowserHistory(profiles, false);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(profiles.at(0).lockFile, lock);
    EXPECT_TRUE(Contains(report.skipped, "Firefox is running"));
    // All 8 visits survive because the profile counted as running.
    EXPECT_EQ(Count(home / ".mozilla/firefox/p.default/places.sqlite", "SELECT COUNT(*) FROM moz_historyvisits"), 8);
}

}  // namespace
}  // namespace vantum::cleaning
