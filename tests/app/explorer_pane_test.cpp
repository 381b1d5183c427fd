// The explorer pane in the real window on real temporary folders: the list linked to the tree,
// its tool bar commands with their button and key states, clipboard, drops, opening items,
// encryption, the shredder and the .lec file of the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "app/explorer_controller.h"
#include "app/navigation.h"
#include "explorer/explorer_pane.h"
#include "explorer/file_clipboard.h"
#include "filemgr/lec_names.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::explorer;
using vantum::test::ReadFile;
using vantum::test::TempDir;
using vantum::test::TestWindow;
namespace fs = std::filesystem;

namespace {

// Wraps a real test window and its explorer pane. The pane reference is taken from w during
// construction, so w must stay declared before it.
struct Pane {
    TestWindow w;
    ExplorerPane& pane = w->Explorer().Pane();

    // Shows folder in the pane and waits until its rows are there.
    void Show(const std::string& folder) {
        // ShowFolder can fill the list after it returns, so Show waits for the rows before tests
        // select or click.
        pane.ShowFolder(QString::fromStdString(folder));
        WaitRows(folder);
    }
    // Waits until the list shows what the folder holds.
    void WaitRows(const std::string& folder) {
        // The expected names come straight from the folder, hidden entries included, and both
        // lists are sorted because the model's order can differ. The wait holds for up to 10
        // seconds until the model reports this folder and exactly these names; otherwise the test
        // fails, naming the folder.
        QStringList expected;
        for (const auto& e : fs::directory_iterator(folder)) expected << QString::fromStdString(e.path().filename());
        expected.sort();
        PaneModel* m = pane.List().Model();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QStringList shown;
            for (int r = 0; r < m->rowCount(); ++r) shown << m->fileName(m->index(r, 0));
            shown.sort();
            return m->Folder() == QString::fromStdString(folder) && shown == expected;
        }, 10000)) << folder;
    }
    void Select(std::initializer_list<std::string> paths) {
        QStringList list;
        for (const auto& p : paths) list << QString::fromStdString(p);
        pane.List().SelectPaths(list);
        // A path the list does not hold yet is not selected, so a smaller count fails here instead
        // of in a later, less clear check.
        ASSERT_EQ(pane.List().SelectedPaths().size(), paths.size());
    }
    QToolButton* Button(const char* name) { return pane.Button(name); }
    // Asked gives the yes/no questions asked so far; Messages gives the messages shown.
    QStringList Asked() const { return w.prompts.texts("ask"); }
    QStringList Messages() const { return w.prompts.texts(); }
};

// Counts the entries in the trash's files folder under XDG_DATA_HOME, or 0 when that folder does
// not exist yet.
std::size_t TrashCount() {
    const fs::path files = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash/files";
    return fs::exists(files) ? std::distance(fs::directory_iterator(files), fs::directory_iterator{}) : 0;
}

}  // namespace

TEST(ExplorerPane, TheListShowsTheTreeFolderOnItsPage) {
    TempDir d;
    d.write("A/.hidden", "h");
    d.write("A/file.txt", "f");
    d.mkdir("A/sub");
    Pane p;
    // The pane sits on the explorer page of the window's stacked pages.
    ASSERT_EQ(p.w->Widgets().pages->widget(app::kExplorerPage), p.pane.parentWidget());
    // The analyser's tree moves the pane with it (Show in Vantu Explorer, open with explorer).
    p.w->Nav().GoToPath(QString::fromStdString(d / "A"), true);
    EXPECT_EQ(p.pane.Folder(), QString::fromStdString(d / "A"));
    p.WaitRows(d / "A");  // hidden items too

    // Back: the parent folder, the tree and the status following.
    p.Button("BackBtn")->click();
    // The back button goes to the parent folder, and the tree selection and current path follow
    // it; the current path carries a trailing slash.
    EXPECT_EQ(p.pane.Folder(), QString::fromStdString(d.path()));
    EXPECT_EQ(p.w->Nav().SelectedTreePath(), QString::fromStdString(d.path()));
    EXPECT_EQ(p.w->Nav().CurrentPath(), QString::fromStdString(d.path()) + "/");

    // Double click on a folder opens it in the pane.
    p.WaitRows(d.path());
    // Emitting itemOpened stands in for a double click on the row.
    emit p.pane.List().itemOpened(QString::fromStdString(d / "A"));
    EXPECT_EQ(p.pane.Folder(), QString::fromStdString(d / "A"));
    EXPECT_EQ(p.w->Nav().SelectedTreePath(), QString::fromStdString(d / "A"));
}

TEST(ExplorerPane, ViewStylesAndSortingBothWays) {
    TempDir d;
    for (const char* n : {"b.txt", "a.txt", "c.txt"}) d.write(n, "x");
    Pane p;
    p.Show(d.path());
    QMenu* pop = p.Button("IconBtn")->menu();
    // The view-style menu has four entries; the first three give Big icons, a list and the details
    // view.
    ASSERT_EQ(pop->actions().size(), 4);
    EXPECT_EQ(pop->actions()[0]->text(), "Big");
    pop->actions()[0]->trigger();
    EXPECT_EQ(p.pane.List().Style(), ViewStyle::Big);
    EXPECT_EQ(p.pane.List().IconView()->viewMode(), QListView::IconMode);
    pop->actions()[1]->trigger();
    EXPECT_EQ(p.pane.List().IconView()->viewMode(), QListView::ListMode);
    pop->actions()[2]->trigger();
    EXPECT_EQ(p.pane.List().CurrentView(), p.pane.List().DetailsView());

    QTreeView* v = p.pane.List().DetailsView();
    PaneModel* m = p.pane.List().Model();
    const QModelIndex root = v->rootIndex();
    auto first = [&] { return m->fileName(m->index(0, 0, root)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return first() == "a.txt"; }, 5000));  // sorted once read
    v->header()->setSortIndicator(0, Qt::DescendingOrder);  // what a second header click does
    ASSERT_TRUE(QTest::qWaitFor([&] { return first() == "c.txt"; }, 5000));
    v->header()->setSortIndicator(0, Qt::AscendingOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first() == "a.txt"; }, 5000));
}

TEST(ExplorerPane, DeleteButtonByButtonAndKeys) {
    TempDir d;
    const std::string a = d.write("a.txt", "a"), b = d.write("b.txt", "b");
    Pane p;
    p.Show(d.path());
    QToolButton* del = p.Button("DeleteBtn");

    // Shift, Ctrl+Shift and right with Ctrl do nothing at all.
    p.Select({a});
    QTest::mouseClick(del, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(del, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(del, Qt::RightButton, Qt::ControlModifier);
    // No question was asked and the file is still there, so none of these clicks started a delete.
    EXPECT_TRUE(p.Asked().isEmpty());
    EXPECT_TRUE(fs::exists(a));

    // Left: to the trash after the question.
    const std::size_t trashed = TrashCount();
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(p.Asked().size(), 1);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(TrashCount(), trashed + 1);

    // Right: for good.
    p.WaitRows(d.path());
    p.Select({b});
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    QTest::mouseClick(del, Qt::RightButton);
    // The permanent delete's question says "permanently"; the unchanged trash count shows the file
    // bypassed the trash.
    EXPECT_TRUE(p.Asked().back().contains("permanently"));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(TrashCount(), trashed + 1);
    // The delete has finished by the time the click returns.
    EXPECT_FALSE(p.w->IsBusy());
}

TEST(ExplorerPane, DeleteKeysAndNothingSelected) {
    TempDir d;
    const std::string a = d.write("a.txt", "a"), b = d.write("b.txt", "b");
    Pane p;
    p.Show(d.path());
    QWidget* view = p.pane.List().DetailsView();
    QTest::keyClick(view, Qt::Key_Delete);  // nothing selected
    EXPECT_TRUE(p.Asked().isEmpty());
    p.Select({a});
    p.w.prompts.answers.push_back(Prompts::Answer::No);  // declined: stays
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(fs::exists(a));
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    // Shift+Delete is the permanent delete key; b was not selected and must survive.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(p.Asked().back().contains("permanently"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

TEST(ExplorerPane, ShredderModeShredsFilesTrashesFoldersAndSparesLinkTargets) {
    TempDir d;
    const std::string top = d.mkdir("top");
    const std::string file = d.write("top/plain.txt", std::string(1500, 'p'));
    const std::string folder = d.mkdir("top/F");
    d.write("top/F/inner.txt", std::string(3000, 'i'));
    const std::string target = d.mkdir("target");
    const std::string kept = d.write("target/keep.txt", "keep me");
    const std::string link = top + "/link";
    // The link points to a folder outside top, so the shred can be checked to leave the link's
    // target untouched.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    Pane p;
    p.Show(top);
    p.Select({file, folder, link});
    // Cancel: nothing happens.
    QTest::mouseClick(p.Button("DeleteBtn"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(p.Asked().size(), 1);
    // The first question begins with kShredderQuestion and " with the file shredder ?", followed
    // by the selected paths on their own lines.
    EXPECT_TRUE(p.Asked()[0].startsWith(QString(kShredderQuestion) + " with the file shredder ?\n"));
    EXPECT_TRUE(p.Asked()[0].contains(QString::fromStdString(folder)));
    EXPECT_TRUE(fs::exists(file));

    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    QTest::mouseClick(p.Button("DeleteBtn"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    // symlink_status looks at the link itself, so the check sees whether the link is gone and not
    // whether its target exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(kept), "keep me");
    EXPECT_TRUE(p.Messages().isEmpty()) << p.Messages().join("\n").toStdString();
    // The emptied folder and the link went to the trash without a further question.
    EXPECT_EQ(p.Asked().size(), 2);
    EXPECT_FALSE(p.w->IsBusy());
}

// A link to a folder is acted on as itself: copied as a link, left out of an encryption,
// deleted as a link; the folder it points to keeps everything.
TEST(ExplorerPane, ALinkToAFolderIsCopiedEncryptedAndDeletedAsItself) {
    TempDir d;
    const std::string top = d.mkdir("top");
    const std::string dest = d.mkdir("dest");
    const std::string kept = d.write("target/keep.txt", "keep me");
    const std::string link = top + "/link";
    ASSERT_EQ(::symlink((d / "target").c_str(), link.c_str()), 0);
    Pane p;
    p.Show(top);
    p.Select({link});
    p.Button("CopyBtn")->click();
    p.Show(dest);
    p.Button("PasteBtn")->click();
    EXPECT_TRUE(fs::is_symlink(dest + "/link"));
    // The pasted item is a link with the same target path, not a copy of the folder's contents.
    EXPECT_EQ(fs::read_symlink(dest + "/link"), fs::path(d / "target"));

    p.Show(top);
    p.Select({link});
    p.w.prompts.inputs = {QString("pass")};
    QTest::mouseClick(p.Button("EncryptBtn"), Qt::LeftButton);  // left: the sources would go
    // Encryption reports the link as left alone, and the link stays in place.
    EXPECT_TRUE(p.Messages().back().contains("a symbolic link, left as it is")) << p.Messages().back().toStdString();
    EXPECT_TRUE(fs::is_symlink(link));

    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    QTest::mouseClick(p.Button("DeleteBtn"), Qt::RightButton);  // permanently
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(kept), "keep me");
    // The target folder still holds exactly its one file after the link was deleted permanently.
    EXPECT_EQ(std::distance(fs::directory_iterator(d / "target"), fs::directory_iterator{}), 1);
}

TEST(ExplorerPane, ShredderAsksBeforeAHardLinkedFile) {
    TempDir d;
    const std::string file = d.write("in/a.txt", "shared data");
    const std::string other = d / "other-name.txt";
    // A second name for the same file, outside the shown folder, so shredding the first would
    // destroy both names' data.
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    Pane p;
    p.Show(d / "in");
    p.Select({file});
    // Answers are used in order: Yes to the shred question, then No to the hard links question,
    // which leaves both names intact.
    p.w.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};  // shred; but not linked files
    QTest::mouseClick(p.Button("DeleteBtn"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(p.Asked().size(), 2);
    EXPECT_TRUE(p.Asked()[1].contains("hard links"));
    EXPECT_EQ(ReadFile(other), "shared data");
    EXPECT_TRUE(fs::exists(file));
}

TEST(ExplorerPane, CopyAndPasteKeepTheFolders) {
    TempDir d;
    d.write("src/one/same.txt", "1");
    d.write("src/two/same.txt", "2");
    const std::string dest = d.mkdir("dest");
    Pane p;
    p.Show(d / "src");
    p.Select({d / "src/one", d / "src/two"});
    p.Button("CopyBtn")->click();
    const ClipboardFiles on = ReadFiles(QApplication::clipboard()->mimeData());
    // The clipboard holds both paths in selection order, marked as a copy, not a cut.
    EXPECT_EQ(on.paths, (std::vector<std::string>{d / "src/one", d / "src/two"}));
    EXPECT_FALSE(on.cut);

    p.Show(dest);
    p.Button("PasteBtn")->click();
    EXPECT_EQ(ReadFile(dest + "/one/same.txt"), "1");
    EXPECT_EQ(ReadFile(dest + "/two/same.txt"), "2");
    EXPECT_TRUE(fs::exists(d / "src/one"));  // a copy

    // Right button: a move; a clash asks, Skip keeps what is there and the other folder moves.
    const std::string moveTo = d.mkdir("moved");
    d.write("moved/one/same.txt", "old");
    p.Show(moveTo);
    // prompts.choices answers the clash dialog; choice 1 is Skip.
    p.w.prompts.choices.push_back(1);  // Skip
    QTest::mouseClick(p.Button("PasteBtn"), Qt::RightButton);
    EXPECT_EQ(p.w.prompts.texts("choose").size(), 1);
    EXPECT_EQ(ReadFile(moveTo + "/one/same.txt"), "old");
    // one was skipped and stays in src, while two had no clash and was moved.
    EXPECT_EQ(ReadFile(d / "src/one/same.txt"), "1");
    EXPECT_EQ(ReadFile(moveTo + "/two/same.txt"), "2");
    EXPECT_FALSE(fs::exists(d / "src/two"));
    // The clash went through the choice dialog, so no yes/no question was asked.
    EXPECT_TRUE(p.Asked().isEmpty());
}

TEST(ExplorerPane, PasteTakesWhatFileManagersPutThereAndReportsWhatIsMissing) {
    TempDir d;
    const std::string a = d.write("a.txt", "a");
    const std::string dest = d.mkdir("dest");
    Pane p;
    p.Show(dest);
    // Nautilus's cut: the paste moves.
    auto* gnome = new QMimeData;
    // The GNOME copied-files format: a first line "cut" followed by the file's encoded URL, which
    // makes the paste a move.
    gnome->setData(kGnomeCopiedFilesMime, "cut\n" + PathUrl(a).toEncoded());
    QApplication::clipboard()->setMimeData(gnome);
    p.Button("PasteBtn")->click();
    EXPECT_EQ(ReadFile(dest + "/a.txt"), "a");
    EXPECT_FALSE(fs::exists(a));

    // A source that vanished meanwhile, and an address that is no local file.
    auto* gone = new QMimeData;
    // Neither entry can be pasted; each is named in the messages shown.
    gone->setUrls({QUrl::fromLocalFile(QString::fromStdString(d / "vanished.txt")), QUrl("https://example.org/x")});
    QApplication::clipboard()->setMimeData(gone);
    p.Button("PasteBtn")->click();
    const QString all = p.Messages().join("\n");
    EXPECT_TRUE(all.contains("vanished.txt")) << all.toStdString();
    EXPECT_TRUE(all.contains("example.org")) << all.toStdString();
}

TEST(ExplorerPane, DropsMoveEverySelectedItemAndRefuseBadTargets) {
    TempDir d;
    const std::string a = d.write("list/a.txt", "a"), b = d.write("list/b.txt", "b");
    const std::string sub = d.mkdir("list/F");
    const std::string target = d.mkdir("target");
    Pane p;
    p.Show(d / "list");
    std::unique_ptr<QMimeData> data(FilesMimeData({a, b}, false));
    // The last argument of DropFiles chooses a copy (true, as with Ctrl held) or a move (false).
    EXPECT_TRUE(p.pane.DropFiles(data.get(), target, false));
    EXPECT_TRUE(fs::exists(target + "/a.txt"));
    EXPECT_TRUE(fs::exists(target + "/b.txt"));
    EXPECT_FALSE(fs::exists(a));

    // Ctrl: a copy.
    std::unique_ptr<QMimeData> copy(FilesMimeData({target + "/a.txt"}, false));
    EXPECT_TRUE(p.pane.DropFiles(copy.get(), sub, true));
    EXPECT_TRUE(fs::exists(target + "/a.txt"));
    EXPECT_TRUE(fs::exists(sub + "/a.txt"));

    // Onto itself or into itself: refused with a message, nothing moved.
    std::unique_ptr<QMimeData> self(FilesMimeData({d / "list"}, false));
    // Dropping a folder into its own subfolder or onto itself is refused, once per drop, with a
    // message each time.
    EXPECT_FALSE(p.pane.DropFiles(self.get(), sub, false));
    EXPECT_FALSE(p.pane.DropFiles(self.get(), d / "list", false));
    EXPECT_EQ(p.Messages().size(), 2);
    EXPECT_TRUE(fs::exists(sub));
}

TEST(ExplorerPane, FilesDroppedOnTheWindowAreCopiedIntoThePaneFolder) {
    TempDir d;
    const std::string a = d.write("outside/a.txt", "a");
    const std::string dest = d.mkdir("dest");
    Pane p;
    p.Show(dest);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
    QWidget* window = p.w.window.get();
    // The window must accept the drag enter before the drop counts; the drop copies into the
    // pane's folder and keeps the source.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // The copy may finish after the event returns, so the file is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dest + "/a.txt"); }, 5000));
    EXPECT_TRUE(fs::exists(a));
}

TEST(ExplorerPane, NewFolderAsksUntilTheNameIsFree) {
    TempDir d;
    const std::string base = d.mkdir("base");
    d.mkdir("base/a");
    d.write("base/blocker", "a file");
    Pane p;
    p.Show(base);
    // The first pass always asks; "a", "..", "/" name existing folders and "x/y" is no name:
    // each asks again, until "b" is free.
    p.w.prompts.inputs = {QString("a"), QString(".."), QString("/"), QString("x/y"), QString("b")};
    p.Button("NewBtn")->click();
    // All five names were asked for, only "b" made a folder, and only one message was shown over
    // these tries.
    EXPECT_EQ(p.w.prompts.texts("input").size(), 5);
    EXPECT_EQ(p.w.prompts.texts("input")[0], "Enter directory name|");
    EXPECT_TRUE(fs::is_directory(base + "/b"));
    EXPECT_FALSE(fs::exists(base + "/x"));
    EXPECT_EQ(p.Messages().size(), 1);

    // Cancel ends the command.
    p.Button("NewBtn")->click();
    EXPECT_EQ(p.w.prompts.texts("input").size(), 6);

    // A file of that name: the folder cannot be made.
    p.w.prompts.inputs = {QString("blocker")};
    p.Button("NewBtn")->click();
    // A file of that name exists, so the folder cannot be made and kNewFolderFailed is shown.
    EXPECT_EQ(p.Messages().back(), kNewFolderFailed);
}

TEST(ExplorerPane, OpeningFilesAndPrograms) {
    TempDir d;
    const std::string text = d.write("notes.txt", "n");
    const std::string script = d.write("run.sh", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0755);
    Pane p;
    p.Show(d.path());
    emit p.pane.List().itemOpened(QString::fromStdString(text));
    // opened records the URLs handed to the desktop; a plain file is opened without a question.
    ASSERT_EQ(p.w.opened.size(), 1u);
    EXPECT_EQ(p.w.opened[0].toLocalFile(), QString::fromStdString(text));
    EXPECT_TRUE(p.Asked().isEmpty());

    emit p.pane.List().itemOpened(QString::fromStdString(script));  // declined
    ASSERT_EQ(p.Asked().size(), 1);
    EXPECT_EQ(p.Asked()[0], "\"run.sh\" is a program. Run it?");
    // With no answer queued the question is declined and nothing more is opened.
    EXPECT_EQ(p.w.opened.size(), 1u);
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    emit p.pane.List().itemOpened(QString::fromStdString(script));
    EXPECT_EQ(p.w.opened.size(), 2u);
}

TEST(ExplorerPane, RenameInPlace) {
    TempDir d;
    const std::string a = d.write("old.txt", "x");
    d.write("taken.txt", "t");
    Pane p;
    p.Show(d.path());
    PaneModel* m = p.pane.List().Model();
    const QModelIndex i = m->index(QString::fromStdString(a));
    // An edit through the model renames the file on disk.
    EXPECT_TRUE(m->setData(i, "new.txt", Qt::EditRole));
    EXPECT_EQ(ReadFile(d / "new.txt"), "x");
    p.WaitRows(d.path());
    const QModelIndex j = m->index(QString::fromStdString(d / "new.txt"));
    EXPECT_FALSE(m->setData(j, "taken.txt", Qt::EditRole));  // never over another file
    // A name with a slash is refused like a name that is taken.
    EXPECT_FALSE(m->setData(j, "a/b", Qt::EditRole));
    EXPECT_EQ(ReadFile(d / "taken.txt"), "t");
}

TEST(ExplorerPane, EncryptAndDecryptSelection) {
    TempDir d;
    const std::string plain = d.write("report.txt", "secret numbers");
    Pane p;
    p.Show(d.path());
    p.Button("EncryptBtn")->click();  // nothing selected
    EXPECT_EQ(p.Messages(), QStringList{kSelectFilesFirst});

    p.Select({plain});
    p.w.prompts.inputs = {QString("pass")};
    p.Button("EncryptBtn")->click();  // left: the plain file goes (setting: delete)
    EXPECT_EQ(p.w.prompts.texts("input").back(), "Encrypt files in archive|Enter password");
    // EncryptedCopyName gives the .lec file's path for the plain file.
    const std::string lec = EncryptedCopyName(plain);
    EXPECT_TRUE(fs::exists(lec));
    EXPECT_FALSE(fs::exists(plain));

    p.WaitRows(d.path());
    p.Select({lec});
    p.w.prompts.inputs = {QString("wrong")};
    // A wrong passphrase is reported and no plain file is written.
    QTest::mouseClick(p.Button("DecryptBtn"), Qt::RightButton);
    EXPECT_TRUE(p.Messages().back().contains("Incorrect passphrase"));
    EXPECT_FALSE(fs::exists(plain));

    p.w.prompts.inputs = {QString("pass")};
    QTest::mouseClick(p.Button("DecryptBtn"), Qt::RightButton);  // right: the .lec stays
    EXPECT_EQ(p.w.prompts.texts("input").back(), "Decrypt files|Enter password");
    EXPECT_EQ(ReadFile(plain), "secret numbers");
    EXPECT_TRUE(fs::exists(lec));
}

TEST(ExplorerPane, FileShredderCommand) {
    TempDir d;
    const std::string a = d.write("a.bin", std::string(900, 'a'));
    Pane p;
    p.w.prompts.files.push_back(Prompts::FileChoice{QString::fromStdString(a), 1});
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    p.Button("schredderbtn")->click();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(p.Messages().back(), QString(kShredderSummary) + "\n" + QString::fromStdString(a));
    // Cancelled dialog: nothing is reported as deleted.
    p.Button("schredderbtn")->click();
    EXPECT_EQ(p.Messages().size(), 1);
}

TEST(ExplorerPane, LecFileOnTheCommandLineIsDecryptedAtActivation) {
    TempDir d;
    const std::string plain = d.write("data.txt", "payload");
    const std::string lec = EncryptedCopyName(plain);
    {
        Pane p;
        p.Show(d.path());
        p.Select({plain});
        p.w.prompts.inputs = {QString("pw")};
        QTest::mouseClick(p.Button("EncryptBtn"), Qt::RightButton);
        ASSERT_TRUE(fs::exists(lec));
    }
    TestWindow t;
    t.prompts.inputs = {QString("pw")};
    // Activate is given the .lec path as its command-line arguments; the queued input answers the
    // passphrase question.
    t->Activate({QString::fromStdString(lec)});
    // The target keeps the scrambled part of the name.
    EXPECT_EQ(ReadFile(lec.substr(0, lec.size() - 4)), "payload");
}

TEST(ExplorerPane, ZipAndUnzipButtonsWithTheRightButton) {
    TempDir d;
    const std::string notes = d.write("notes.txt", "packed and back");
    Pane p;
    p.Show(d.path());
    EXPECT_TRUE(p.Button("ZipBtn")->isEnabled());
    EXPECT_TRUE(p.Button("CopyOverwriteBtn")->isEnabled());
    p.Select({notes});
    QTest::mouseClick(p.Button("ZipBtn"), Qt::RightButton);  // right: moved straight into an archive
    // The archive takes the file's base name with an upper-case .ZIP extension in the same folder.
    const std::string archive = d.path() + "/notes.ZIP";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(notes));

    p.WaitRows(d.path());
    p.Select({archive});
    QTest::mouseClick(p.Button("UnzipBtn"), Qt::RightButton);  // right: unpacked beside the archive
    // Unpacking restores the contents, and the archive itself stays.
    EXPECT_EQ(ReadFile(notes), "packed and back");
    EXPECT_TRUE(fs::exists(archive));
}

TEST(ExplorerPane, TracesPageShredderUsesThePane) {
    TempDir d;
    const std::string a = d.write("a.bin", std::string(1500, 'a'));
    Pane p;
    // The traces page has a "File shredder" button of its own beside the pane's.
    QToolButton* traces = nullptr;
    // Two buttons share the object name "schredderbtn"; the one that is not the pane's belongs to
    // the traces page.
    for (QToolButton* b : p.w->findChildren<QToolButton*>(QStringLiteral("schredderbtn")))
        if (b != p.Button("schredderbtn")) traces = b;
    ASSERT_TRUE(traces);
    EXPECT_TRUE(traces->isEnabled());
    p.w.prompts.files.push_back(Prompts::FileChoice{QString::fromStdString(a), 1});
    p.w.prompts.answers.push_back(Prompts::Answer::Yes);
    traces->click();
    // The traces page button deletes the chosen file through the pane's shredder.
    EXPECT_FALSE(fs::exists(a));
}
