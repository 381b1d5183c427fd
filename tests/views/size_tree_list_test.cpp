#include "views/size_tree_list.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

#include "size_tree_fixture.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "views/size_tree_model.h"

using namespace vantum;
using namespace vantum::views;
using vantum::test::AddChild;
using vantum::test::AddTop;
using vantum::test::SumSizes;

namespace {

class SizeTreeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantum::test::EnsureApplication();
        // Records each path handed to the shell instead of opening it, so OpenWithExplorer can
        // check which paths reached the external explorer; it is set before the list is given the
        // shell.
        shell.open = [this](const std::string& p) { opened.push_back(p); };
        list = std::make_unique<SizeTreeList>(prompts, shell);
        // A real folder tree on disk, listed as the scan would have found it.
        top = AddTop(tree, dir.path(), 2);
        // Own sizes chosen so media, at 5 + 200 + 40 = 245, is the largest folder below top, while
        // docs is 30.2; by size media sorts first, by insertion order Docs does.
        docs = AddChild(top, "Docs", 30);
        media = AddChild(top, "media", 5);
        photos = AddChild(media, "photos", 200);
        AddChild(media, "Audio", 40);
        tiny = AddChild(docs, "tiny", 0.2);
        SumSizes(top);
        // Paths are absolute under the temp dir, so stripping the dir and its slash leaves
        // relative names such as "media/photos"; top is the temp dir itself and needs no mkdir.
        for (TSizeFolder* f : {docs, media, photos, tiny}) dir.mkdir(f->Path().substr(dir.path().size() + 1));
        // Audio has no pointer kept, so its folder is made by name.
        dir.mkdir("media/Audio");
    }

    SizeTreeModel& model() { return *list->Model(); }
    QTreeView& view() { return *list->View(); }
    // Names of parent's rows in the order the model shows them, which is what the sort tests
    // compare.
    std::vector<std::string> ChildNames(const TSizeFolder* parent) {
        std::vector<std::string> out;
        const QModelIndex p = model().IndexOf(parent);
        for (int r = 0; r < model().rowCount(p); ++r) out.push_back(model().FolderAt(model().index(r, 0, p))->Name);
        return out;
    }
    // Makes f's row current and selected as a click would, without calling ShowTreeRow, so tests
    // can see what the list does with an existing selection.
    void Select(const TSizeFolder* f) {
        view().selectionModel()->setCurrentIndex(model().IndexOf(f), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Rows);
    }

    vantum::test::TempDir dir;
    vantum::test::ScriptedPrompts prompts;
    FolderShell shell;
    std::vector<std::string> opened;
    std::unique_ptr<SizeTreeList> list;
    TSizeTree tree;
    TSizeFolder *top, *docs, *media, *photos, *tiny;
};

TEST_F(SizeTreeListTest, FillListsTheTopFolderExpandedAndSetsTheScale) {
    EXPECT_EQ(view().objectName(), "vst");
    // The column widths are set at construction, before any fill.
    EXPECT_EQ(view().header()->sectionSize(0), 210);
    EXPECT_EQ(view().header()->sectionSize(1), 200);
    EXPECT_EQ(view().header()->sectionSize(3), 120);
    list->FillSizeTreeList(top);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().FolderAt(model().index(0, 0)), top);
    EXPECT_TRUE(view().isExpanded(model().index(0, 0)));
    EXPECT_FALSE(view().isExpanded(model().IndexOf(media)));
    EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"Docs", "media"}));  // the tree's order
    // The top folder (277 MB) does not count; its largest descendant, media, does.
    EXPECT_DOUBLE_EQ(list->MaxFolderSize().Megabytes(), 245);

    // The scale belongs to the tree shown: a later, smaller tree gets its own. A refill is
    // cleared first.
    TSizeTree small;
    TSizeFolder* stop = AddTop(small, "/small", 1);
    AddChild(stop, "x", 10);
    SumSizes(stop);
    list->Clear();
    list->FillSizeTreeList(stop);
    list->FillSizeTreeList(stop);
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_DOUBLE_EQ(list->MaxFolderSize().Megabytes(), 10);

    TSizeTree empty;
    // A tree with no top folder fills an empty list without crashing.
    list->FillSizeTreeList(empty.Top());  // no top folder: an empty list, no crash
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(SizeTreeListTest, ShowTreeRowMakesTheRowsFolderCurrent) {
    QSignalSpy chosen(list.get(), &SizeTreeList::currentFolderChosen);
    QSignalSpy paths(list.get(), &SizeTreeList::goToPath);
    list->ShowTreeRow();  // empty list: nothing
    EXPECT_EQ(chosen.count(), 0);

    list->FillSizeTreeList(top);
    list->ShowTreeRow();  // no focused row: the first row
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<TSizeFolder*>(), top);
    EXPECT_EQ(list->CurrentFolder(), top);

    Select(photos);
    list->ShowTreeRow();
    EXPECT_EQ(chosen.at(1).at(0).value<TSizeFolder*>(), photos);
    // Two path signals: the earlier call on the first row also emitted goToPath.
    ASSERT_EQ(paths.count(), 2);
    EXPECT_EQ(paths.at(1).at(0).toString(), QFile::decodeName(photos->Path().c_str()));
    EXPECT_TRUE(paths.at(1).at(1).toBool());

    // An index in any column, here column 3, resolves to that row's folder.
    list->ShowTreeRow(model().IndexOf(docs, 3));
    EXPECT_EQ(list->CurrentFolder(), docs);
}

TEST_F(SizeTreeListTest, SelectFolderRowCollapsesAndFocusesTheFolder) {
    list->FillSizeTreeList(top);
    view().expandAll();
    list->SelectFolderRow(photos);
    const QModelIndex row = model().IndexOf(photos);
    EXPECT_EQ(view().currentIndex().internalPointer(), photos);
    EXPECT_TRUE(view().selectionModel()->isRowSelected(row.row(), row.parent()));
    EXPECT_TRUE(view().isExpanded(model().IndexOf(media)));
    EXPECT_FALSE(view().isExpanded(model().IndexOf(docs)));  // everything else collapsed

    TSizeTree other;
    TSizeFolder* stranger = AddTop(other, "/other");
    // A folder from another tree is not in the model. Only the collapse happens, so media and the
    // top row end up collapsed.
    list->SelectFolderRow(stranger);  // not listed: only the collapse
    EXPECT_FALSE(view().isExpanded(model().IndexOf(media)));
    EXPECT_FALSE(view().isExpanded(model().index(0, 0)));
}

TEST_F(SizeTreeListTest, SortModesOrderTheRows) {
    list->FillSizeTreeList(top);
    // ApplySortMode needs a current folder. Without one the tree's insertion order stays.
    list->ApplySortMode(SortMode::BySize);  // no current folder yet: nothing happens
    EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"Docs", "media"}));

    list->SetCurrentFolder(top);
    list->ApplySortMode(SortMode::BySize);
    // By size sorts descending at every level: media 245 before Docs 30.2, photos 200 before Audio
    // 40.
    EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"media", "Docs"}));
    EXPECT_EQ(ChildNames(media), (std::vector<std::string>{"photos", "Audio"}));
    list->ApplySortMode(SortMode::ByName);
    EXPECT_EQ(ChildNames(media), (std::vector<std::string>{"Audio", "photos"}));
    // Unsorted keeps the last order shown; it does not restore insertion order.
    list->ApplySortMode(SortMode::Unsorted);  // leaves the order
    EXPECT_EQ(ChildNames(media), (std::vector<std::string>{"Audio", "photos"}));
}

TEST_F(SizeTreeListTest, HeaderClickFlipsOneDirectionForAllColumns) {
    list->FillSizeTreeList(top);
    // No sort indicator is shown, and the direction is the list's own state rather than the
    // header's.
    EXPECT_FALSE(view().header()->isSortIndicatorShown());
    view().header()->sectionClicked(SizeTreeModel::ColCumulated);
    EXPECT_EQ(list->HeaderDirection(), Qt::DescendingOrder);
    EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"media", "Docs"}));
    view().header()->sectionClicked(SizeTreeModel::ColCumulated);
    // The second click flips the direction to ascending.
    EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"Docs", "media"}));
    // Clicking another column does not reset the direction; it flips the same shared one again, so
    // the name sort comes out descending.
    view().header()->sectionClicked(SizeTreeModel::ColName);
    EXPECT_EQ(ChildNames(media), (std::vector<std::string>{"photos", "Audio"}));  // descending now
}

TEST_F(SizeTreeListTest, ExpandCollapseCommandsAndTheirEnabling) {
    // The window's menu entries, handed to the list.
    QAction expandAll, collapseAll;
    // Replacing the list destroys the one SetUp made. The new one is given the window's menu
    // actions.
    list = std::make_unique<SizeTreeList>(prompts, shell, nullptr, SizeTreeMenuActions{&expandAll, &collapseAll});
    // The window's actions stay disabled until a current folder is set, while the list's own
    // expand and collapse actions are always enabled.
    for (QAction* a : {&expandAll, &collapseAll}) EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(list->actExpand->isEnabled());
    EXPECT_TRUE(list->actcollapse->isEnabled());
    list->FillSizeTreeList(top);
    list->actExpand->trigger();
    for (const TSizeFolder* f : {top, docs, media}) EXPECT_TRUE(view().isExpanded(model().IndexOf(f)));
    list->actcollapse->trigger();
    EXPECT_FALSE(view().isExpanded(model().index(0, 0)));

    list->SetCurrentFolder(top);
    for (QAction* a : {&expandAll, &collapseAll}) EXPECT_TRUE(a->isEnabled());
    expandAll.trigger();
    EXPECT_TRUE(view().isExpanded(model().IndexOf(media)));
    collapseAll.trigger();
    EXPECT_FALSE(view().isExpanded(model().IndexOf(media)));
    // Clearing the current folder disables the window's actions again.
    list->SetCurrentFolder(nullptr);
    EXPECT_FALSE(expandAll.isEnabled());

    const QList<QAction*> entries = list->FolderListPopUp()->actions();
    QStringList captions;
    for (QAction* a : entries) captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"Delete to Recycle Bin", "Move to archive", "-", "open with explorer", "-",
                                    "Size tree: Full expand", "Size tree: Full collapse"}));
    // Locals are destroyed at the end of the test body, before the fixture's members, so the list
    // would otherwise outlive these actions.
    list.reset();  // before the actions it connected
}

TEST_F(SizeTreeListTest, FullSizeTreeGivesTheBarsTheSpareWidth) {
    // The bar column gets the width left after subtracting 450, which matches the other widths 210
    // + 120 + 120.
    list->FitBarColumn(900);
    EXPECT_EQ(view().header()->sectionSize(1), 900 - 450);
    list->FitBarColumn(1000);
    EXPECT_EQ(view().header()->sectionSize(1), 550);
    // 300 − 450 would be −150. The width is clamped to 0.
    list->FitBarColumn(300);  // narrower than the other columns: no negative width
    EXPECT_EQ(view().header()->sectionSize(1), 0);
    EXPECT_EQ(FullSizeTreeBarWidth(300, 210, 120, 120), 0);
    EXPECT_EQ(view().header()->sectionSize(0), 210);
}

TEST_F(SizeTreeListTest, OpenWithExplorer) {
    QSignalSpy paths(list.get(), &SizeTreeList::goToPath);
    QSignalSpy pageSwitch(list.get(), &SizeTreeList::explorerListRequested);
    list->FillSizeTreeList(top);
    list->actSizeTreeOpenwithexplorer->trigger();  // no selection
    // With no selected row, the list shows a prompt and emits nothing.
    EXPECT_EQ(prompts.texts(), QStringList{"No item selected"});

    Select(photos);
    // The built-in explorer gets the path via goToPath plus a page switch request, and the shell
    // is not called.
    list->actSizeTreeOpenwithexplorer->trigger();  // built-in explorer
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths.at(0).at(0).toString(), QFile::decodeName(photos->Path().c_str()));
    EXPECT_EQ(pageSwitch.count(), 1);
    EXPECT_TRUE(opened.empty());

    // In external mode the shell receives the folder's path instead of the signals.
    list->SetUseExternalExplorer(true);
    list->actSizeTreeOpenwithexplorer->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{photos->Path()});

    // Renamed on disk after the scan: nothing is opened and nothing is said.
    std::filesystem::rename(photos->Path(), dir / "media/pictures");
    // Both modes check the path on disk first: the external shell gets no call, no goToPath is
    // emitted, and no new prompt appears.
    list->actSizeTreeOpenwithexplorer->trigger();
    list->SetUseExternalExplorer(false);
    list->actSizeTreeOpenwithexplorer->trigger();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(paths.count(), 1);
    EXPECT_EQ(prompts.texts().size(), 1);
}

}  // namespace
