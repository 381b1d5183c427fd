/*
 * Tests ShredFile, which overwrites a regular file for a given number of passes and then removes
 * it, returning a ShredResult with ok, a message and the count of other hard links. A witness hard
 * link keeps the overwritten data readable after the shredded name is gone, so tests read it to
 * see the last pass's pattern. A file with other names is shredded only when a ShredQuestions
 * object agrees. Progress goes to a ProgressSink, and the tests check that each refusal or failure
 * leaves the file under its name.
 */
#include "filemgr/shredder.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "support/temp_dir.h"

namespace vantum {
namespace {

using test::ReadFile;
using test::TempDir;

// Letters A to W repeating every 23 bytes, so no byte equals any of the pass patterns checked
// here.
std::string Original(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 23);
    return s;
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Records every SizeRange and SizeProgress call in the order they arrive.
struct Recorder : ProgressSink {
    std::vector<int> ranges, positions;
    void SizeRange(int m) override { ranges.push_back(m); }
    void SizeProgress(int p) override { positions.push_back(p); }
};

// A second hard link keeps the overwritten data visible after the shredded name is gone.
TEST(Shredder, OverwritesEveryByteAndDeletes) {
    // Shorter than a block, one block and a part, and past the 256 KiB write buffer.
    for (std::size_t size : {0, 1, 900, 1024, 1500, 10240, 262144 + 5}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TempDir dir;
        const std::string file = dir.write("victim.dat", Original(size));
        ASSERT_EQ(link(file.c_str(), (dir / "witness").c_str()), 0);
        Recorder progress;
        ShredAllowLinks allow;
        // Four passes give a range of 5 and positions 1 to 5, one more than the pass count.
        const ShredResult r = ShredFile(file, 4, progress, &allow);
        ASSERT_TRUE(r.ok) << r.message;
        // The witness is the single other link reported.
        EXPECT_EQ(r.other_links, 1u);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"witness"});
        EXPECT_EQ(ReadFile(dir / "witness"), std::string(size, '\x0F'));  // pass 4's pattern
        EXPECT_EQ(progress.ranges, std::vector<int>{5});
        EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

// Records each question with its path and link count and returns the preset answer.
struct LinkQuestions : ShredQuestions {
    bool answer = false;
    std::vector<std::pair<std::string, std::uint64_t>> asked;
    bool AllowOtherLinks(const std::string& path, std::uint64_t others) override {
        asked.emplace_back(path, others);
        return answer;
    }
};

TEST(Shredder, OtherHardLinksNeedConsent) {
    TempDir dir;
    const std::string file = dir.write("shared.txt", Original(3000));
    ASSERT_EQ(link(file.c_str(), (dir / "second").c_str()), 0);
    ASSERT_EQ(link(file.c_str(), (dir / "third").c_str()), 0);
    const std::string refused = "Cannot shred " + file + ": it has 2 other hard links, whose data would be overwritten too";

    // The default arguments supply no ShredQuestions, so any extra link means refusal.
    ShredResult r = ShredFile(file, 2);  // nobody to ask: refused
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, refused);
    LinkQuestions no;
    r = ShredFile(file, 2, NullProgress(), &no);
    EXPECT_EQ(r.message, refused);
    // Asked once, with the count of other names, 2; the no leaves every name and every byte in
    // place.
    EXPECT_EQ(no.asked, (std::vector<std::pair<std::string, std::uint64_t>>{{file, 2}}));
    EXPECT_EQ(ReadFile(dir / "second"), Original(3000));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"shared.txt", "second", "third"}));

    LinkQuestions yes;
    yes.answer = true;
    r = ShredFile(file, 2, NullProgress(), &yes);
    ASSERT_TRUE(r.ok) << r.message;
    // The summary line mentions other links only when there are some; a count of 0 gives the bare
    // path.
    EXPECT_EQ(ShredSummaryLine(file, r.other_links),
              file + " (its data were overwritten also under its 2 other hard links)");
    // Two passes end with the 0x00 pattern that LastPassPattern lists.
    EXPECT_EQ(ReadFile(dir / "third"), std::string(3000, '\0'));
    EXPECT_EQ(ShredSummaryLine(file, 0), file);

    // A file with one name is never asked about.
    const std::string single = dir.write("single", "x");
    LinkQuestions unused;
    // With no other link, the question object is never consulted.
    EXPECT_TRUE(ShredFile(single, 1, NullProgress(), &unused).ok);
    EXPECT_TRUE(unused.asked.empty());
}

TEST(Shredder, LastPassPattern) {
    // The last-pass byte for 0 to 5 passes; at 6 passes the test expects varied data instead.
    const std::uint8_t expected[] = {0x00, 0xFF, 0x00, 0xF0, 0x0F, 0x00};
    for (int passes = 0; passes <= 6; ++passes) {
        TempDir dir;
        const std::string file = dir.write("f", Original(3000));
        ASSERT_EQ(link(file.c_str(), (dir / "witness").c_str()), 0);
        ShredAllowLinks allow;
        ASSERT_TRUE(ShredFile(file, passes, NullProgress(), &allow).ok);
        const std::string blocks = ReadFile(dir / "witness");
        if (passes < 6) {
            EXPECT_EQ(blocks, std::string(3000, static_cast<char>(expected[passes]))) << passes;
            EXPECT_EQ(ShredPatternByte(passes), expected[passes]);
        } else {
            // Random data: not one repeated byte, and no longer the original.
            EXPECT_NE(blocks.find_first_not_of(blocks[0]), std::string::npos);
            EXPECT_NE(blocks.substr(2048), Original(3000).substr(2048));
        }
    }
}

TEST(Shredder, RefusesWhatItMustNotTouch) {
    TempDir dir;
    const std::string file = dir.write("keep.txt", Original(2048));
    // A file already named $000000.tmp beside the target makes ShredFile fail with File exists and
    // leave both files as they were.
    const std::string temp = dir.write("$000000.tmp", "other data");
    ShredResult r = ShredFile(file, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Cannot find " + file + " !\n" + file + ": File exists");
    EXPECT_EQ(ReadFile(file), Original(2048));
    EXPECT_EQ(ReadFile(temp), "other data");

    EXPECT_EQ(ShredFile(dir / "missing", 4).message,
              "Cannot find " + dir / "missing" + " !\n" + dir / "missing" + ": No such file or directory");

    const std::string other = dir.write("sub/target.txt", Original(4096));
    const std::string link = dir / "sub/link";
    // A symlink is refused as not a regular file and is not followed, so its target stays intact.
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    r = ShredFile(link, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Cannot shred " + link + ": not a regular file");
    EXPECT_EQ(ReadFile(other), Original(4096));
    EXPECT_EQ(Names(dir / "sub"), (std::set<std::string>{"link", "target.txt"}));

    EXPECT_EQ(ShredFile(dir / "sub", 4).message, "Cannot shred " + dir / "sub" + ": not a regular file");
    const std::string dangling = dir / "dangling";
    ASSERT_EQ(symlink("nowhere", dangling.c_str()), 0);
    // A dangling link fails too, and the final listing shows that nothing was removed.
    EXPECT_FALSE(ShredFile(dangling, 4).ok);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"keep.txt", "$000000.tmp", "sub", "dangling"}));
}

// A file already bearing that temporary name is shredded normally.
TEST(Shredder, FileAlreadyNamedLikeTheTemporaryName) {
    TempDir dir;
    const std::string file = dir.write("$000000.tmp", Original(5000));
    EXPECT_TRUE(ShredFile(file, 1).ok);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(Shredder, WriteFailureGivesTheFileItsNameBack) {
    // A file size limit below the file's size makes the overwriting fail part way.
    TempDir dir;
    const std::string file = dir.write("f.dat", Original(10240));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 2048 bytes is below the 10240-byte file, so the overwrite fails part way; with SIGXFSZ
    // ignored this shows up as File too large instead of ending the process.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ShredResult r = ShredFile(file, 2);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Cannot shred " + file + "\n" + file + ": File too large");
    // The file keeps its name and its full 10240-byte size.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"f.dat"});
    EXPECT_EQ(ReadFile(file).size(), 10240u);
}

}  // namespace
}  // namespace vantum
