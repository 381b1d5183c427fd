// The pane's decisions without widgets: delete modes by button and keys, refused drop targets,
// files that ask before they run, names shown with escapes, and files on the clipboard as
// the desktop's file managers exchange them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMimeData>
#include <QUrl>

#include "explorer/file_clipboard.h"
#include "explorer/pane_rules.h"
#include "support/temp_dir.h"

using namespace vantum::explorer;
using vantum::test::TempDir;

TEST(PaneRules, DeleteModeFollowsTheExactButtonAndKeys) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        std::optional<DeleteMode> mode;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, DeleteMode::RecycleBin},
        {Qt::LeftButton, Qt::ControlModifier, DeleteMode::Shredder},
        {Qt::RightButton, Qt::NoModifier, DeleteMode::Permanently},
        {Qt::LeftButton, Qt::ShiftModifier, std::nullopt},
        {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::RightButton, Qt::ControlModifier, std::nullopt},
        {Qt::LeftButton, Qt::AltModifier, std::nullopt},
        {Qt::MiddleButton, Qt::NoModifier, std::nullopt},
        // The keypad flag is no key the user holds.
        {Qt::LeftButton, Qt::KeypadModifier, DeleteMode::RecycleBin},
    };
    for (const Case& c : cases) EXPECT_EQ(DeleteModeFor(c.button, c.keys), c.mode) << int(c.button) << " " << int(c.keys);
}

TEST(PaneRules, RefusedDropTargets) {
    TempDir d;
    const std::string a = d.mkdir("a"), child = d.mkdir("a/child"), other = d.mkdir("other");
    const std::string trash = d.mkdir("home/.local/share/Trash/files");
    EXPECT_EQ(DropRefusal({a}, other), std::nullopt);
    EXPECT_TRUE(DropRefusal({a}, a));
    EXPECT_TRUE(DropRefusal({a}, child));
    EXPECT_TRUE(DropRefusal({other, a}, child));  // any of the items
    EXPECT_TRUE(DropRefusal({a}, trash));
    EXPECT_TRUE(DropRefusal({a}, "/proc/self"));
    EXPECT_TRUE(DropRefusal({a}, "/sys"));
    EXPECT_TRUE(DropRefusal({}, other));
    EXPECT_TRUE(DropRefusal({a}, ""));
    // Spelled another way, the folder is still itself.
    EXPECT_TRUE(DropRefusal({a}, d / "other/../a/child"));
    // A link to a folder may go into that folder: the link moves, not the folder.
    ASSERT_EQ(::symlink(other.c_str(), (d / "link").c_str()), 0);
    EXPECT_EQ(DropRefusal({d / "link"}, other), std::nullopt);
}

TEST(PaneRules, ProgramsAskBeforeTheyRun) {
    TempDir d;
    const std::string text = d.write("notes.txt", "x"), script = d.write("run.sh", "#!/bin/sh\n");
    const std::string entry = d.write("app.desktop", "[Desktop Entry]\n");
    ::chmod(script.c_str(), 0755);
    EXPECT_FALSE(IsProgram(text));
    EXPECT_TRUE(IsProgram(script));
    EXPECT_TRUE(IsProgram(entry));
    EXPECT_FALSE(IsProgram(d.path()));  // folders have the x bit too
}

TEST(PaneRules, ControlBytesAreShownEscaped) {
    EXPECT_EQ(ShownName("report_\x01.lec"), QStringLiteral("report_\\x01.lec"));
    EXPECT_EQ(ShownName("/tmp/b/\xff raw.txt"), QStringLiteral("/tmp/b/\\xFF raw.txt"));
    EXPECT_EQ(ShownName("plain n\xc3\xa4me.txt"), QStringLiteral("plain n\u00e4me.txt"));
}

TEST(FileClipboard, ItemsThemselvesWithGnomeAndKdeMarkers) {
    const std::vector<std::string> paths{"/tmp/a folder", "/tmp/b/\xff raw.txt", "/tmp/100%.txt"};
    std::unique_ptr<QMimeData> copy(FilesMimeData(paths, false));
    EXPECT_TRUE(copy->hasFormat(kUriListMime));
    EXPECT_TRUE(copy->data(kGnomeCopiedFilesMime).startsWith("copy\nfile:///tmp/a%20folder\n"));
    EXPECT_FALSE(copy->hasFormat(kKdeCutMime));
    ClipboardFiles read = ReadFiles(copy.get());
    EXPECT_EQ(read.paths, paths);
    EXPECT_FALSE(read.cut);

    std::unique_ptr<QMimeData> cut(FilesMimeData(paths, true));
    EXPECT_TRUE(cut->data(kGnomeCopiedFilesMime).startsWith("cut\n"));
    EXPECT_EQ(cut->data(kKdeCutMime), "1");
    EXPECT_TRUE(ReadFiles(cut.get()).cut);

    // What Dolphin puts there: the URI list and its cut marker only.
    QMimeData kde;
    kde.setUrls({QUrl::fromLocalFile("/tmp/x")});
    kde.setData(kKdeCutMime, "1");
    read = ReadFiles(&kde);
    EXPECT_EQ(read.paths, std::vector<std::string>{"/tmp/x"});
    EXPECT_TRUE(read.cut);
}

TEST(FileClipboard, OnlyLocalFilesAreTaken) {
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a"), QUrl::fromEncoded("file:///tmp/a%2Fb"),
                  QUrl::fromEncoded("file://otherhost/tmp/c"), QUrl::fromEncoded("file://localhost/tmp/d"),
                  QUrl::fromLocalFile("/tmp/e")});
    const ClipboardFiles read = ReadFiles(&data);
    EXPECT_EQ(read.paths, (std::vector<std::string>{"/tmp/d", "/tmp/e"}));
    EXPECT_EQ(read.refused.size(), 3u);
    QMimeData none;
    none.setText("just text");
    EXPECT_TRUE(ReadFiles(&none).paths.empty());
}
