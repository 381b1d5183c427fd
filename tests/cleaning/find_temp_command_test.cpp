// vantum-cli find-temp and find-empty-files on a real folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace {

using vantum::test::ReadFile;
using vantum::test::TempDir;
namespace fs = std::filesystem;

// Runs the CLI through the shell with stdout and stderr written to the given files, and returns
// its exit status, or -1 when the process did not exit normally.
int Cli(const std::string& args, const std::string& outFile, const std::string& errFile) {
    std::string cmd = std::string(VANTUM_CLI_PATH) + " " + args + " > '" + outFile + "' 2> '" + errFile + "'";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The default types take a.tmp and old.BAK but not keep.txt or the empty file; the total 3 bytes
// is 2 + 1 from their contents.
TEST(FindTempCommand, ListsWithTheDefaultOrGivenTypesAndTrashesOnlyWhenAsked) {
    TempDir dir;
    const std::string tree = dir.mkdir("tree");
    dir.write("tree/a.tmp", "12");
    dir.write("tree/sub/old.BAK", "x");
    dir.write("tree/sub/empty", "");
    dir.write("tree/keep.txt", "k");
    const std::string out = dir / "out.txt", err = dir / "err.txt";
    ASSERT_EQ(Cli("find-temp '" + tree + "'", out, err), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(out), tree + "/a.tmp\n" + tree + "/sub/old.BAK\n");
    EXPECT_NE(ReadFile(err).find("Found: 2 files, 3 bytes"), std::string::npos) << ReadFile(err);

    // A template whose [tmpList] section names *.txt replaces the default types, so only keep.txt
    // matches.
    const std::string tpl = dir.write("mine.tpl", "[tmpList]\n*.txt=text\n");
    ASSERT_EQ(Cli("find-temp '" + tree + "' --patterns '" + tpl + "'", out, err), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(out), tree + "/keep.txt\n");
    // A template file that does not exist and a missing path both exit with 2.
    EXPECT_EQ(Cli("find-temp '" + tree + "' --patterns '" + (dir / "missing.tpl") + "'", out, err), 2);
    EXPECT_EQ(Cli("find-temp", out, err), 2);

    // Listing alone leaves the empty file in place; only the --trash run below moves it.
    ASSERT_EQ(Cli("find-empty-files '" + tree + "'", out, err), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(out), tree + "/sub/empty\n");
    EXPECT_TRUE(fs::exists(tree + "/sub/empty"));
    ASSERT_EQ(Cli("find-empty-files '" + tree + "' --trash", out, err), 0) << ReadFile(err);
    EXPECT_FALSE(fs::exists(tree + "/sub/empty"));
    EXPECT_NE(ReadFile(err).find("Moved to the trash: 1 files"), std::string::npos) << ReadFile(err);
    // Only matched files are trashed: a.tmp goes, keep.txt stays.
    ASSERT_EQ(Cli("find-temp '" + tree + "' --trash", out, err), 0) << ReadFile(err);
    EXPECT_FALSE(fs::exists(tree + "/a.tmp"));
    EXPECT_TRUE(fs::exists(tree + "/keep.txt"));
}

}  // namespace
