// Copy with overwrite-older from the pane: picker, the one question, the log.
#include "filemgr/dialogs/copy_older_command.h"

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "dialogs_fixture.h"

namespace vantum {
namespace {

using test::ReadFile;
using test::TempDir;

// Gives the file the same access and modification time, in whole seconds since the epoch. A failed
// ASSERT_EQ here ends only this helper, so the calling test goes on with the old time.
void SetTime(const std::string& path, time_t when) {
    const utimbuf t{when, when};
    ASSERT_EQ(utime(path.c_str(), &t), 0);
}

// Members are initialised in declaration order, so prompts, gauge and start exist before command
// is built from them. The lambda reads current each time it is called rather than once at
// construction.
struct CopyFixture : ::testing::Test {
    void SetUp() override { test::EnsureApplication(); }
    TempDir dir;
    test::ScriptedPrompts prompts;
    test::GaugeRecorder gauge;
    std::string start;
    std::string current = "/somewhere/current";
    // The log goes to settings/Vantu.log. Tests that read the log create the settings folder
    // first.
    CopyOlderCommand command{{prompts, gauge, start, [this] { return current; }, dir / "settings/Vantu.log"}};
};

// An empty selection returns an empty status and shows exactly one message. The folder picker is
// never opened.
TEST_F(CopyFixture, NothingSelected) {
    EXPECT_EQ(command.Run({}, dir.path(), dir.path()), "");
    EXPECT_EQ(prompts.texts(), QStringList{"You must select a folder or files in the \"Explorer List view\" first"});
    EXPECT_TRUE(prompts.texts("folder").isEmpty());
}

// Times decide what is copied. old.txt is newer at the source (2000000000 against 1000000000), so
// it is overwritten. newer.txt is older at the source, so it is kept. fresh.txt and single.txt do
// not exist at the destination, so they are copied. That gives 3 copied and 1 kept.
TEST_F(CopyFixture, AsksOnceAndOverwritesOnlyOlderFiles) {
    dir.mkdir("settings");
    const std::string src = dir.mkdir("src");
    dir.write("src/Project/old.txt", "new text");
    dir.write("src/Project/newer.txt", "source");
    dir.write("src/Project/deep/fresh.txt", "fresh");
    dir.write("src/single.txt", "single");
    const std::string dest = dir.mkdir("dest");
    dir.write("dest/Project/old.txt", "old text");
    dir.write("dest/Project/newer.txt", "edited at the destination");
    SetTime(src + "/Project/old.txt", 2000000000);
    SetTime(dest + "/Project/old.txt", 1000000000);
    SetTime(src + "/Project/newer.txt", 1000000000);
    SetTime(dest + "/Project/newer.txt", 2000000000);

    prompts.folders = {QString::fromStdString(dest)};
    prompts.choices = {0};  // "&All": overwrite older
    const QString status = command.Run({src + "/Project", src + "/single.txt"}, src, src + "/Project");
    // The status adds up the case above: old.txt, fresh.txt and single.txt are copied, and
    // newer.txt is kept.
    EXPECT_EQ(status, "3 files copied, 1 kept, 0 errors");
    EXPECT_EQ(prompts.texts("folder"), QStringList{QString::fromStdString("Copy " + src + "/Project to:")});
    // Choice 0 picks the first button after the text, "&All". Only one question is asked for the
    // whole selection, though two destination files already exist.
    EXPECT_EQ(prompts.texts("choose"),
              QStringList{"One or more file exists. Overwrite all (YesToAll?),\n\r Overwrite older (All) or dont "
                          "overwrite (NoToAll)|&All|N&o to All|Yes to &All"});
    EXPECT_EQ(ReadFile(dest + "/Project/old.txt"), "new text");
    EXPECT_EQ(ReadFile(dest + "/Project/newer.txt"), "edited at the destination");
    EXPECT_EQ(ReadFile(dest + "/Project/deep/fresh.txt"), "fresh");
    EXPECT_EQ(ReadFile(dest + "/single.txt"), "single");
    // The chosen destination is stored in start, so the next picker opens there.
    EXPECT_EQ(start, dest);  // the next picker starts here
    const std::string log = ReadFile(dir / "settings/Vantu.log");
    // Each log line has a reason prefix and a path relative to src, and ends in \r\n. A kept file
    // leaves no line at all.
    EXPECT_NE(log.find("ovrewrite older:Project/old.txt\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("not there:Project/deep/fresh.txt\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("newer.txt"), std::string::npos) << log;
    // texts() with no kind holds the plain message boxes, so no error or notice was shown.
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("\n").toStdString();

    // A second run asks again; closing the question leaves every existing file alone.
    dir.write("src/single.txt", "changed");
    // choices is not refilled, so the second question has no scripted answer and counts as closed.
    // The choose count of 2 covers both runs.
    prompts.folders = {QString::fromStdString(dest)};
    EXPECT_EQ(command.Run({src + "/single.txt"}, src, src), "0 files copied, 1 kept, 0 errors");
    EXPECT_EQ(prompts.texts("choose").size(), 2);
    EXPECT_EQ(ReadFile(dest + "/single.txt"), "single");
}

// No folder is scripted, so the picker is cancelled. The status is empty, the log left by an
// earlier run is truncated to nothing, and start stays empty.
TEST_F(CopyFixture, CancelledPickerWritesAnEmptyLogAndADestinationInsideIsRefused) {
    dir.mkdir("settings");
    dir.write("settings/Vantu.log", "not there:from an earlier run\r\n");
    const std::string src = dir.mkdir("src");
    dir.write("src/a.txt", "a");
    EXPECT_EQ(command.Run({src + "/a.txt"}, src, src), "");
    EXPECT_EQ(ReadFile(dir / "settings/Vantu.log"), "");
    EXPECT_EQ(start, "");

    // A destination inside the source is refused with a message; nothing is copied.
    prompts.folders = {QString::fromStdString(dir.mkdir("src/inner"))};
    // Only the leading counts are compared. The refusal still returns a status but copies nothing.
    EXPECT_EQ(command.Run({src + "/a.txt", src + "/inner"}, src, src).left(15), "0 files copied,");
    ASSERT_EQ(prompts.texts().size(), 1);
    // a.txt is not copied into inner either, so the refusal covers the whole selection and not
    // just the offending item.
    EXPECT_FALSE(std::filesystem::exists(dir / "src/inner/a.txt"));
}

}  // namespace
}  // namespace vantum
