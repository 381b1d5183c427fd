// The pane's zip and unzip commands and "Move to archive", on real files and archives.
#include "filemgr/dialogs/zip_commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "filemgr/dialogs/zip_options_dialog.h"
#include "filemgr/zip_archive.h"
#include "dialogs_fixture.h"

namespace vantum {
namespace {

using test::Names;
using test::OnNextDialog;
using test::ReadFile;
using test::TempDir;

// Returns the entry names sorted, so results can be compared with a fixed list. Any message from
// ListArchive fails the test. Folder entries end in '/'.
std::vector<std::string> Entries(const std::string& archive) {
    std::string message;
    std::vector<std::string> names = ListArchive(archive, message);
    EXPECT_EQ(message, "");
    std::sort(names.begin(), names.end());
    return names;
}

// ZipCommands is given level, and the tests read level afterwards to see the compression setting
// it kept.
struct ZipFixture : ::testing::Test {
    void SetUp() override { test::EnsureApplication(); }
    TempDir dir;
    test::ScriptedPrompts prompts;
    test::GaugeRecorder gauge;
    int level = 4;
    ZipCommands commands{{prompts, gauge, level, nullptr}};
};

TEST_F(ZipFixture, DialogPacksWhereItSaysAndKeepsTheLevelOnCancel) {
    const std::string pane = dir.mkdir("pane");
    dir.write("pane/Docs/letter.txt", "dear");
    dir.write("pane/Docs/sub/notes.md", "notes");
    const std::string other = dir.mkdir("elsewhere");

    // Cancel: nothing is written, the level moved on the track bar stays.
    OnNextDialog<Tzipoptions>([](Tzipoptions& d) {
        // The dialog is reached from a zero-delay timer. These checks run while ZipWithDialog is
        // still blocked in the modal dialog.
        EXPECT_EQ(d.windowTitle(), "Zip File");
        EXPECT_EQ(d.pages->currentIndex(), Tzipoptions::ZipPage);
        EXPECT_EQ(d.compressionlbl->text(), "Compression Level: 4");
        // Moving the slider updates the label straight away, before any button is pressed.
        d.compression->setValue(7);
        EXPECT_EQ(d.compressionlbl->text(), "Compression Level: 7");
        // SpeedButton3 closes the dialog without packing, yet the level of 7 still reaches level
        // (checked below).
        d.SpeedButton3->click();
    });
    // No archive is written: pane still holds only Docs.
    EXPECT_FALSE(commands.ZipWithDialog({dir / "pane/Docs"}, pane).changed);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(Names(pane), std::set<std::string>{"Docs"});

    // Go, with the location picked with "...", a typed extension, no move and a password.
    prompts.folders = {QString::fromStdString(other)};
    // The second dialog opens with the level of 7 kept from the cancelled one. The file name and
    // location default to the first selection.
    OnNextDialog<Tzipoptions>([&](Tzipoptions& d) {
        EXPECT_EQ(d.FileNameInEdt->text(), "Docs");
        EXPECT_EQ(d.LocationInEdt->text(), QString::fromStdString(pane + "/Docs.ZIP"));
        EXPECT_EQ(d.compression->value(), 7);
        EXPECT_TRUE(d.UseDirNamesCB->isChecked());
        EXPECT_TRUE(d.MoveInCB->isChecked());
        EXPECT_TRUE(d.PwNote->text().contains("7-Zip"));
        // SpeedButton1 opens the folder picker, which is answered with other from prompts.folders.
        d.SpeedButton1->click();
        d.FileNameInEdt->setText("backup.zip");
        // The field shows folder + typed name + ".ZIP", so "backup.zip" reads "backup.zip.ZIP".
        // The archive still ends up as other/backup.ZIP, so the typed extension is dropped when
        // packing.
        EXPECT_EQ(d.LocationInEdt->text(), QString::fromStdString(other + "/backup.zip.ZIP"));
        d.MoveInCB->setChecked(false);
        d.PwInEdt->setText("s3cret");
        // SpeedButton4 starts packing with what the dialog shows.
        d.SpeedButton4->click();
    });
    const ZipCommandResult r = commands.ZipWithDialog({dir / "pane/Docs"}, pane);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(prompts.texts("folder"), QStringList{"Select a folder"});
    const std::string archive = other + "/backup.ZIP";
    // With folder names on, each path keeps the Docs/ prefix, and folders get entries of their
    // own.
    EXPECT_EQ(Entries(archive), (std::vector<std::string>{"Docs/", "Docs/letter.txt", "Docs/sub/", "Docs/sub/notes.md"}));
    EXPECT_EQ(ReadFile(dir / "pane/Docs/letter.txt"), "dear");  // not moved

    // The password holds: without it nothing unpacks, with it everything does.
    ZipUnpackOptions without;
    // The archive is encrypted, so extraction without the password fails.
    EXPECT_FALSE(ExtractArchive(archive, dir / "out1", without).ok);
    ZipUnpackOptions with;
    with.password = "s3cret";
    EXPECT_TRUE(ExtractArchive(archive, dir / "out2", with).ok);
    EXPECT_EQ(ReadFile(dir / "out2/Docs/sub/notes.md"), "notes");
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join("\n").toStdString();
}

// No dialog is shown. The archive is named after the first file found (a.txt inside A), is written
// in pane with ".ZIP", and both selected folders are removed. keep.txt is left alone.
TEST_F(ZipFixture, RightButtonMovesIntoAnArchiveNamedAfterTheFirstFile) {
    const std::string pane = dir.mkdir("pane");
    dir.write("pane/A/a.txt", "aaa");
    dir.write("pane/B/b.txt", "bbb");
    dir.write("pane/keep.txt", "stays");
    const ZipCommandResult r = commands.MoveIntoArchive({dir / "pane/A", dir / "pane/B"}, pane);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.status, QString::fromStdString("2 files packed into " + pane + "/a.ZIP, 2 originals removed"));
    EXPECT_EQ(Entries(pane + "/a.ZIP"), (std::vector<std::string>{"A/", "A/a.txt", "B/", "B/b.txt"}));
    EXPECT_EQ(Names(pane), (std::set<std::string>{"a.ZIP", "keep.txt"}));
    EXPECT_TRUE(prompts.texts().isEmpty());

    // Nothing selected: nothing happens.
    EXPECT_FALSE(commands.MoveIntoArchive({}, pane).changed);
    // An empty selection shows nothing at all, not even a message.
    EXPECT_TRUE(prompts.shown.empty());
}

// Unticking folder names stores entries flat, so X/same.txt and Y/same.txt would collide. The
// command refuses with one message and changes no source file.
TEST_F(ZipFixture, FlatPackingRefusesTwoFilesOfOneName) {
    const std::string pane = dir.mkdir("pane");
    dir.write("pane/X/same.txt", "1");
    dir.write("pane/Y/same.txt", "2");
    OnNextDialog<Tzipoptions>([](Tzipoptions& d) {
        d.UseDirNamesCB->setChecked(false);
        d.SpeedButton4->click();
    });
    EXPECT_FALSE(commands.ZipWithDialog({dir / "pane/X", dir / "pane/Y"}, pane).changed);
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith("Two files would be stored as \"same.txt\"")) << prompts.texts()[0].toStdString();
    EXPECT_EQ(ReadFile(dir / "pane/X/same.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "pane/Y/same.txt"), "2");
}

TEST_F(ZipFixture, UnzipNeedsExactlyOneArchiveRecognisedByItsContents) {
    const std::string a = dir.write("one.txt", "not a zip");
    const std::string b = dir.write("two.txt", "x");
    commands.UnzipWithDialog({});
    commands.UnzipHere({a, b}, false);
    commands.UnzipHere({a}, false);
    commands.UnzipWithDialog({dir / "gone.zip"});
    // The messages come in call order. The empty dialog call and the two-file selection both say
    // no zip is selected. one.txt is rejected by its contents, and the missing file is reported as
    // not found.
    EXPECT_EQ(prompts.texts(), (QStringList{"No zip file selected", "No zip file selected",
                                            QString::fromStdString(a + ": not a zip archive"), "File not found"}));

    // A zip archive by another name is one all the same.
    dir.write("src/lib.txt", "library");
    ZipPackOptions pack;
    // A zip written under a .jar name is still unpacked, which shows the archive is recognised by
    // its bytes, not its extension.
    ASSERT_TRUE(AddToArchive(dir / "tool.jar", {dir / "src/lib.txt"}, pack).ok);
    // With true it unpacks into a new folder named after the archive without its extension: tool/.
    const ZipCommandResult r = commands.UnzipHere({dir / "tool.jar"}, true);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(ReadFile(dir / "tool/lib.txt"), "library");
}

TEST_F(ZipFixture, UnzipHereAsksBeforeReplacingFiles) {
    dir.write("src/report.txt", "from the archive");
    dir.write("src/data/table.csv", "1,2");
    ZipPackOptions pack;
    const std::string archive = dir / "pane/report.zip";
    dir.mkdir("pane");
    ASSERT_TRUE(AddToArchive(archive, {dir / "src/report.txt", dir / "src/data"}, pack).ok);
    dir.write("pane/report.txt", "edited here");

    // One question covers all existing files; its text gives the count of 1. Answering No keeps
    // report.txt but still unpacks data/table.csv, so the result counts as a change.
    prompts.answers = {Prompts::Answer::No};  // keep the file that exists
    ZipCommandResult r = commands.UnzipHere({archive}, false);
    ASSERT_EQ(prompts.texts("ask").size(), 1);
    EXPECT_TRUE(prompts.texts("ask")[0].startsWith("1 files of the archive exist already in " +
                                                    QString::fromStdString(dir / "pane")));
    EXPECT_EQ(ReadFile(dir / "pane/report.txt"), "edited here");
    EXPECT_EQ(ReadFile(dir / "pane/data/table.csv"), "1,2");
    EXPECT_TRUE(r.changed);

    // Cancel unpacks nothing at all, so the edited table.csv survives and changed is false.
    prompts.answers = {Prompts::Answer::Cancel};
    dir.write("pane/data/table.csv", "changed");
    EXPECT_FALSE(commands.UnzipHere({archive}, false).changed);
    EXPECT_EQ(ReadFile(dir / "pane/data/table.csv"), "changed");

    // Yes replaces both files with the archive's copies.
    prompts.answers = {Prompts::Answer::Yes};
    commands.UnzipHere({archive}, false);
    EXPECT_EQ(ReadFile(dir / "pane/report.txt"), "from the archive");
    EXPECT_EQ(ReadFile(dir / "pane/data/table.csv"), "1,2");

    // Ctrl: into a fresh folder named after the archive, nothing to ask.
    prompts.shown.clear();
    // Unpacking into pane/report finds no existing files, so nothing is asked. The status counts
    // the 2 files.
    r = commands.UnzipHere({archive}, true);
    EXPECT_EQ(r.status, QString::fromStdString("2 files unpacked into " + dir / "pane/report"));
    EXPECT_EQ(ReadFile(dir / "pane/report/report.txt"), "from the archive");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ZipFixture, UnzipDialogTakesFolderPasswordAndFolderNames) {
    dir.write("src/deep/inner.txt", "inner");
    ZipPackOptions pack;
    pack.password = "pw";
    const std::string archive = dir / "a.zip";
    ASSERT_TRUE(AddToArchive(archive, {dir / "src/deep"}, pack).ok);
    const std::string into = dir.mkdir("into");
    prompts.folders = {QString::fromStdString(into)};
    OnNextDialog<Tzipoptions>([&](Tzipoptions& d) {
        EXPECT_EQ(d.pages->currentIndex(), Tzipoptions::UnzipPage);
        // The output folder defaults to the archive's folder with a trailing '/'. With folder
        // names unticked, entries are unpacked flat: inner.txt lands without deep/.
        EXPECT_EQ(d.DirOut->text(), QString::fromStdString(dir.path() + "/"));
        EXPECT_FALSE(d.UseDirOutCb->isChecked());
        // SpeedButton2 picks the output folder from prompts.folders and shows it with a trailing
        // '/'.
        d.SpeedButton2->click();
        EXPECT_EQ(d.DirOut->text(), QString::fromStdString(into + "/"));
        d.PwOutEdt->setText("pw");
        d.SpeedButton4->click();
    });
    EXPECT_TRUE(commands.UnzipWithDialog({archive}).changed);
    EXPECT_EQ(Names(into), std::set<std::string>{"inner.txt"});  // flat

    // A wrong password unpacks nothing and says so.
    OnNextDialog<Tzipoptions>([&](Tzipoptions& d) {
        // With a wrong password, one message is shown and nothing is unpacked, not even into the
        // default folder with folder names ticked.
        d.PwOutEdt->setText("wrong");
        d.UseDirOutCb->setChecked(true);
        d.SpeedButton4->click();
    });
    EXPECT_FALSE(commands.UnzipWithDialog({archive}).changed);
    EXPECT_EQ(prompts.texts().size(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "deep/inner.txt"));
}

// The folder's contents are packed into <name>_vti.zip inside the folder itself, with paths
// relative to the folder, and the packed originals are removed. The gauge range is set to 1000.
TEST_F(ZipFixture, MoveFolderToArchiveLeavesTheFolderHoldingTheArchive) {
    dir.write("Data/a.bin", std::string(5000, 'a'));
    dir.write("Data/sub/b.bin", std::string(3000, 'b'));
    const ZipCommandResult r = commands.MoveFolderToArchive(dir / "Data");
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(Names(dir / "Data"), std::set<std::string>{"Data_vti.zip"});
    EXPECT_EQ(Entries(dir / "Data/Data_vti.zip"), (std::vector<std::string>{"a.bin", "sub/", "sub/b.bin"}));
    EXPECT_EQ(gauge.range, 1000);
    EXPECT_TRUE(prompts.texts().isEmpty());

    // Cancelled through the gauge: everything stays.
    dir.write("More/c.txt", "c");
    // The abort flag makes AbortRequested return true. The command reports the cancel, and the
    // folder keeps its file.
    gauge.abort = true;
    EXPECT_EQ(commands.MoveFolderToArchive(dir / "More").status, "Packing cancelled");
    EXPECT_EQ(Names(dir / "More"), std::set<std::string>{"c.txt"});
}

}  // namespace
}  // namespace vantum
