/*
 * Tests the searches for temp files by pattern and for zero-byte files over a scanned size tree,
 * and the size text used by the results. Fixture::Scan builds a TSizeTree from the temporary
 * folder. Each search then walks the tree's folders from a start folder, re-reads them on disk and
 * returns rows, unreadable folders and a stopped flag. StopAfter records the progress range and
 * position and asks for an abort once a given number of folders has been reached.
 */
#include "cleaning/temp_search.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "cleaning/temp_types.h"
#include "core/scan.h"
#include "core/size_tree.h"
#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// max stays -1 until SizeRange is called. AbortRequested turns true as soon as the reported
// position reaches folders.
struct StopAfter : ProgressSink {
    int folders;
    int max = -1, pos = 0;
    explicit StopAfter(int n) : folders(n) {}
    void SizeRange(int m) override { max = m; }
    void SizeProgress(int p) override { pos = p; }
    bool AbortRequested() override { return pos >= folders; }
};

struct Fixture {
    TempDir dir;
    TSizeTree tree;
    TSizeFolder* top = nullptr;
    // ASSERT_NE returns early from this void method, leaving top null when the scan yields no top
    // folder.
    void Scan() {
        ScanResult r = vantum::Scan(tree, dir.path(), {}, NullProgress());
        ASSERT_NE(r.top, nullptr);
        top = r.top;
    }
    // Strips base from each row's folder and appends the name, for example folder "<dir>/sub/"
    // with base "<dir>/" and name "c.TMP" gives "sub/c.TMP". Each folder is expected to start with
    // base.
    static std::vector<std::string> Rows(const FileSearchResult& r, const std::string& base) {
        std::vector<std::string> out;
        for (const auto& f : r.files) out.push_back(f.folder.substr(base.size()) + f.name);
        return out;
    }
};

TEST(TempSearch, EachFolderListedOnceRowsInPatternOrderAndOneRowPerFile) {
    Fixture fx;
    fx.dir.write("b.tmp", "12345");
    fx.dir.write("a.bak", "x");
    fx.dir.write("x.tmp.bak", "");  // matches both patterns: one row, under the first
    fx.dir.write("keep.txt", "x");
    // The upper-case extension still matches "*.tmp", so matching ignores case.
    fx.dir.write("sub/c.TMP", "abc");
    fx.dir.mkdir("sub/d.tmp");  // a folder is never a row
    fx.dir.write(".hidden.tmp", "");
    // A dangling link named *.bak becomes a row, but fifo.tmp does not, as the expected rows show.
    ASSERT_EQ(::symlink("/nowhere", (fx.dir / "sub/link.bak").c_str()), 0);
    ASSERT_EQ(::mkfifo((fx.dir / "fifo.tmp").c_str(), 0600), 0);
    fx.Scan();
    // A limit of 1000 is never reached; the sink only records the range and position.
    StopAfter sink(1000);
    // "*.tmp" appears twice, yet each file still yields one row.
    auto r = SearchTempFiles(*fx.top, {"*.tmp", "*.bak", "*.tmp"}, sink);
    auto rows = Fixture::Rows(r, fx.dir.path() + "/");
    // The first two rows are the top folder's "*.tmp" matches; they are sorted because their order
    // within one pattern is not fixed.
    std::vector<std::string> first(rows.begin(), rows.begin() + 2), tail(rows.begin() + 2, rows.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{".hidden.tmp", "b.tmp"}));
    // "*.bak" rows of the top come after its "*.tmp" rows; the sub-folder follows its parent.
    ASSERT_EQ(tail.size(), 4u);
    // Only the top's two "*.bak" rows are sorted. The sub-folder's rows must come after them in
    // pattern order, c.TMP before link.bak.
    std::sort(tail.begin(), tail.begin() + 2);
    EXPECT_EQ(tail, (std::vector<std::string>{"a.bak", "x.tmp.bak", "sub/c.TMP", "sub/link.bak"}));
    // Folders are counted from the tree, so the empty sub/d.tmp counts as one.
    EXPECT_EQ(sink.max, 3);  // the top, sub and sub/d.tmp
    EXPECT_EQ(sink.pos, 3);
    EXPECT_FALSE(r.stopped);
    for (const auto& f : r.files)
        if (f.name == "b.tmp") {
            EXPECT_EQ(f.size, 5u);
        }
}

// A search starts at the given tree folder and visits only folders the scan recorded, so a file in
// a folder made after the scan is not found.
TEST(TempSearch, VisitsOnlyTheTreesFoldersFromTheStartFolder) {
    Fixture fx;
    fx.dir.write("top.tmp", "");
    fx.dir.write("a/in.tmp", "");
    fx.Scan();
    fx.dir.write("new/late.tmp", "");  // not in the tree
    TSizeFolder* a = fx.tree.FindFolder(fx.dir / "a");
    ASSERT_NE(a, fx.top);
    auto fromA = SearchTempFiles(*a, {"*.tmp"}, NullProgress());
    EXPECT_EQ(Fixture::Rows(fromA, fx.dir.path() + "/"), (std::vector<std::string>{"a/in.tmp"}));
    auto all = SearchTempFiles(*fx.top, {"*.tmp"}, NullProgress());
    EXPECT_EQ(all.files.size(), 2u);
    // An empty pattern list yields no rows.
    EXPECT_TRUE(SearchTempFiles(*fx.top, {}, NullProgress()).files.empty());
    // A folder that went away lists nothing and is no error.
    fs::remove_all(fx.dir / "a");
    auto gone = SearchTempFiles(*fx.top, {"*.tmp"}, NullProgress());
    EXPECT_EQ(gone.files.size(), 1u);
    EXPECT_TRUE(gone.unreadable.empty());
}

// After the scan, folder a is renamed and a directory link put in its place. The search names it
// as unreadable and lists nothing through it.
TEST(TempSearch, FolderSwappedForALinkIsNamedAndEscapeStops) {
    Fixture fx;
    fx.dir.write("a/x.tmp", "");
    fx.dir.write("b/y.tmp", "");
    fx.Scan();
    // The folder swapped for a link after the scan: not followed, named.
    fs::rename(fx.dir / "a", fx.dir / "a.real");
    fs::create_directory_symlink(fx.dir / "a.real", fx.dir / "a");
    auto r = SearchTempFiles(*fx.top, {"*.tmp"}, NullProgress());
    ASSERT_EQ(r.unreadable.size(), 1u);
    EXPECT_NE(r.unreadable[0].find(fx.dir / "a"), std::string::npos);
    EXPECT_EQ(Fixture::Rows(r, fx.dir.path() + "/"), (std::vector<std::string>{"b/y.tmp"}));
    // A limit of 1 aborts right after the first folder: stopped is set and the position is 1.
    StopAfter stop(1);
    auto stopped = SearchTempFiles(*fx.top, {"*.tmp"}, stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stop.pos, 1);
}

// Only regular files of size zero are rows, hidden ones and nested ones included. An empty folder,
// a dangling link, a FIFO and a socket are not.
TEST(TempSearch, ZeroByteFilesAreRegularFilesOfSizeZero) {
    Fixture fx;
    fx.dir.write("empty", "");
    fx.dir.write(".empty", "");
    fx.dir.write("full", "x");
    fx.dir.write("sub/e2", "");
    fx.dir.mkdir("emptydir");
    ASSERT_EQ(::symlink("/nowhere", (fx.dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((fx.dir / "fifo").c_str(), 0600), 0);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = fx.dir / "sock";
    // The socket is bound only if its path fits sun_path; the bind result is not checked.
    if (sock.size() < sizeof addr.sun_path) {
        std::strcpy(addr.sun_path, sock.c_str());
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    fx.Scan();
    auto r = SearchZeroByteFiles(*fx.top, NullProgress());
    ::close(s);
    auto rows = Fixture::Rows(r, fx.dir.path() + "/");
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{".empty", "empty", "sub/e2"}));
}

// 1536 is 1.5 × 1024, giving "1.5 kb". 3145728 is 3 × 1048576, giving "3 Mb", with the trailing
// zeros dropped. The second argument sets the decimal separator.
TEST(TempSearch, SizeTexts) {
    EXPECT_EQ(TempSizeText(0), "0 kb");
    EXPECT_EQ(TempSizeText(1536), "1.5 kb");
    EXPECT_EQ(TempSizeText(3145728), "3 Mb");
    EXPECT_EQ(TempSizeText(1536, ','), "1,5 kb");
    EXPECT_EQ(TempSizeText(5ull << 30), "5 Gb");
    EXPECT_EQ(TempSizeText(1023), "1 kb");  // 0.999 rounds to two decimals
}

}  // namespace
}  // namespace vantum::cleaning
