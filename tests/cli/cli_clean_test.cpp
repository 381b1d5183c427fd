/*
 * Runs vantum-cli clean as a child process with HOME set to a temp folder and the XDG and app-data
 * variables unset, then checks its output, exit code and what it left on disk. Home fills such a
 * folder with a Chromium profile and cache, a recently-used xbel list and a VLC recents file. The
 * tests check that --list changes nothing, that each named cleaner and --all remove only their
 * parts, that a running browser gives exit code 3 and bad arguments give 2, and that temp folders
 * from the settings file are emptied into the trash.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

using namespace vantum::test;
namespace fs = std::filesystem;

namespace {

struct Result {
    // Stays -1 when the process cannot be started or does not exit normally.
    int code = -1;
    std::string out;
};

// vantum-cli clean with HOME and the XDG folders inside home.
Result Clean(const TempDir& home, const std::string& args) {
    // With those variables unset, HOME alone places the config, cache and data folders the tests
    // write. stderr is merged so messages land in out. args are pasted in unquoted, so several
    // cleaner names split into separate words.
    std::string cmd = "env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u VANTUM_APPDATA HOME='" + home.path() + "' '" +
                      VANTUM_CLI_PATH + "' clean " + args + " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    // WEXITSTATUS is only read when the child exited normally.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One xbel bookmark; its mime type decides the cleaner: the audio and video entries go with
// media-history, and the document stays until recent-documents runs.
std::string Entry(const std::string& href, const std::string& mime) {
    return "<bookmark href=\"" + href + "\"><info><metadata><mime:mime-type type=\"" + mime +
           "\"/></metadata></info></bookmark>\n";
}

struct Home : TempDir {
    std::string xbel, vlc;
    Home() {
        write(".config/chromium/Default/History", std::string(3000, 'h'));
        // Bookmarks must survive the history cleaner, which removes History.
        write(".config/chromium/Default/Bookmarks", "b");
        write(".cache/chromium/Default/Cache/f", std::string(9000, 'c'));
        xbel = write(".local/share/recently-used.xbel",
                     "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n" + Entry("file:///m/song.ogg", "audio/ogg") +
                         Entry("file:///d/letter.odt", "application/vnd.oasis.opendocument.text") +
                         Entry("file:///m/film.mkv", "video/x-matroska") + "</xbel>\n");
        // Two recent entries in RecentsMRL; media-history removes the list and times keys but
        // keeps the section and the other groups.
        vlc = write(".config/vlc/vlc-qt-interface.conf",
                    "[General]\nqt-privacy-ask=false\n\n[RecentsMRL]\nlist=file:///m/a.mp3, file:///m/b.mp3\n"
                    "times=0, 0\n\n[MainWindow]\nplaylist-visible=true\n");
    }
};

}  // namespace

TEST(CliClean, ListTouchesNothingThenEachCleanerRemovesItsPart) {
    Home home;
    const std::string xbelBefore = ReadFile(home.xbel);
    Result r = Clean(home, "--list");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("browser-cache: would remove 1 item "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("browser-history: would remove 1 item "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("recent-documents: would remove 3 items"), std::string::npos) << r.out;
    // The --list run must leave every file as it was, checked below.
    EXPECT_NE(r.out.find("media-history: would remove 4 items"), std::string::npos) << r.out;  // 2 xbel + 2 VLC
    EXPECT_EQ(ReadFile(home.xbel), xbelBefore);
    EXPECT_TRUE(fs::exists(home / ".config/chromium/Default/History"));
    EXPECT_TRUE(fs::exists(home / ".cache/chromium/Default/Cache/f"));

    // Only media-history runs here, so the Chromium files are still present after it.
    r = Clean(home, "media-history");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(ReadFile(home.xbel), "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n" +
                                       Entry("file:///d/letter.odt", "application/vnd.oasis.opendocument.text") + "</xbel>\n");
    EXPECT_EQ(ReadFile(home.vlc), "[General]\nqt-privacy-ask=false\n\n[RecentsMRL]\n\n[MainWindow]\nplaylist-visible=true\n");
    EXPECT_TRUE(fs::exists(home / ".config/chromium/Default/History"));

    r = Clean(home, "--all");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(home / ".config/chromium/Default/History"));
    EXPECT_TRUE(fs::exists(home / ".config/chromium/Default/Bookmarks"));
    EXPECT_FALSE(fs::exists(home / ".cache/chromium/Default/Cache/f"));
    // After --all the xbel keeps its header and root element but has no bookmarks.
    EXPECT_EQ(ReadFile(home.xbel), "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n</xbel>\n");
    EXPECT_NE(r.out.find("total: freed"), std::string::npos);
}

TEST(CliClean, RunningBrowsersAndBadArguments) {
    Home home;
    // A SingletonLock link in the profile marks Chromium as running, so both browser cleaners are
    // skipped and the run exits 3.
    fs::create_symlink("host-1", home / ".config/chromium/SingletonLock");
    Result r = Clean(home, "browser-cache browser-history");
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("skipped Chromium is running"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(home / ".cache/chromium/Default/Cache/f"));
    EXPECT_EQ(r.out.find("recent-documents"), std::string::npos) << "only the named cleaners run";

    // No cleaner named, or --list together with --all, is a usage error with code 2.
    EXPECT_EQ(Clean(home, "").code, 2);
    EXPECT_EQ(Clean(home, "--list --all").code, 2);
    r = Clean(home, "typed-urls");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("no cleaner named"), std::string::npos);

    // With nothing found the run still succeeds and reports 0 bytes freed.
    TempDir empty;  // no browser, no lists: nothing to do, nothing fails
    r = Clean(empty, "--all");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("total: freed 0 bytes"), std::string::npos) << r.out;
}

TEST(CliClean, TempFoldersOfTheSettingsArePreviewedThenEmptiedIntoTheTrash) {
    TempDir home;
    const std::string junk = home.mkdir("junk");
    home.write("junk/a.tmp", std::string(5000, 'a'));
    home.write("junk/sub/b.tmp", "b");
    // The home folder itself, hand-edited into the list, is refused.
    home.write(".config/vantum/Vantu.ini",
               "[TempListView]\ncount=2\n0=" + junk + "\n1=" + home.path() + "\n");
    Result r = Clean(home, "--list");
    EXPECT_EQ(r.code, 3) << r.out;
    // Two items: a.tmp and the sub folder, which counts as one item.
    EXPECT_NE(r.out.find("temp-folders: would remove 2 items"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("would remove " + junk + "/sub\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped Not this system folder please!"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(home / "junk/a.tmp"));
    // A preview creates no trash folder.
    EXPECT_FALSE(fs::exists(home / ".local/share/Trash"));

    r = Clean(home, "temp-folders");
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("temp-folders: removed 2 items"), std::string::npos) << r.out;
    // The folder itself stays; only its contents go to the trash.
    EXPECT_TRUE(fs::is_directory(junk));
    EXPECT_TRUE(fs::is_empty(junk));
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/a.tmp"));
    // Nothing was in use, so the log is empty.
    EXPECT_EQ(ReadFile(home / ".config/vantum/vantum.log"), "");
}
