/*
 * Tests the checkable results table model: its cells and check boxes, checked counts and bytes,
 * bulk check changes and their signal, stable case-insensitive sorting, the view's current row
 * through sort and removal, the show-in-pane signal, raw byte names and the memory per row. The
 * fixture builds a model with four columns, each given by field, title and width; column indexes
 * follow that order. Items are given as folder, name, size, state, a further text, checked, and
 * optionally dev, ino and mode.
 */
#include "cleaning/pages/checked_results_model.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

using vantum::cleaning::CheckedResultsModel;
using Field = CheckedResultsModel::Field;
using Item = CheckedResultsModel::Item;

namespace {

using vantum::test::EnsureApplication;

class CheckedResultsModelTest : public ::testing::Test {
protected:
    // A QApplication must exist before the QTreeView used in one test is created.
    void SetUp() override { EnsureApplication(); }
    CheckedResultsModel model{{{Field::Name, "Filename", 150}, {Field::Folder, "Folder", 300},
                               {Field::Size, "Size of file", 100}, {Field::State, "Condition", 80}}};

    // Names and folders differ in case and sizes span bytes to megabytes, so every sort column has
    // something to order; row 2 is unchecked.
    static std::vector<Item> Sample() {
        return {{"/b/", "x.tmp", 3145728, "", "", true},
                {"/a/", "Y.bak", 0, "Broken", "", true},
                {"/a/", "a.old", 1536, "OK", "", false},
                {"/B/", "z.tmp", 1024, "Broken", "", true}};
    }
    QString Cell(int row, int col) const { return model.data(model.index(row, col)).toString(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int r = 0; r < model.Count(); ++r) out.push_back(model.ItemAt(r).name);
        return out;
    }
};

// Sizes appear as size texts, PathAt joins the folder and the name, and only the name column
// carries a check box.
TEST_F(CheckedResultsModelTest, ShowsTheCellsAndChecksOfEachRow) {
    model.SetItems(Sample());
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Size of file");
    EXPECT_EQ(Cell(0, 0), "x.tmp");
    EXPECT_EQ(Cell(0, 1), "/b/");
    EXPECT_EQ(Cell(0, 2), "3 Mb");
    EXPECT_EQ(Cell(2, 2), "1.5 kb");
    EXPECT_EQ(Cell(1, 2), "0 kb");
    EXPECT_EQ(Cell(1, 3), "Broken");
    EXPECT_EQ(model.PathAt(1), "/a/Y.bak");
    EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.CheckedCount(), 3);
    // Only checked rows count: x.tmp, Y.bak and z.tmp, but not the unchecked a.old of 1536 bytes.
    EXPECT_EQ(model.CheckedBytes(), 3145728u + 0u + 1024u);
}

// checksChanged fires once per bulk action and once per setData: UncheckAll, InvertChecks, setData
// and InvertChecks give 4. On an empty list, CheckAll emits nothing.
TEST_F(CheckedResultsModelTest, CheckAllNoneInvertAndClickTellTheSummary) {
    model.SetItems(Sample());
    QSignalSpy changed(&model, &CheckedResultsModel::checksChanged);
    model.UncheckAll();
    EXPECT_EQ(model.CheckedCount(), 0);
    model.InvertChecks();
    EXPECT_EQ(model.CheckedCount(), 4);
    EXPECT_TRUE(model.setData(model.index(3, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.CheckedRows(), (std::vector<int>{0, 1, 2}));
    model.InvertChecks();
    EXPECT_EQ(model.CheckedRows(), (std::vector<int>{3}));
    EXPECT_EQ(changed.count(), 4);
    // Nothing to tell on an empty list.
    model.Clear();
    changed.clear();
    model.CheckAll();
    EXPECT_EQ(changed.count(), 0);
}

// Before the folder sort, the order is Y.bak (/a/), z.tmp (/B/), a.old (/a/), x.tmp (/b/). A
// stable sort on folder ignoring case gives Y.bak, a.old, then z.tmp before x.tmp.
TEST_F(CheckedResultsModelTest, SortsTextsWithoutCaseAndSizesAsNumbersKeepingTies) {
    model.SetItems(Sample());
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.old", "x.tmp", "Y.bak", "z.tmp"}));
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"z.tmp", "Y.bak", "x.tmp", "a.old"}));
    // Sizes compare as numbers: 0, 1024, 1536, 3145728.
    model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Y.bak", "z.tmp", "a.old", "x.tmp"}));
    // "/b/" and "/B/" are equal without case: their order before the sort stays.
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Y.bak", "a.old", "z.tmp", "x.tmp"}));
    // Checks travel with their rows.
    EXPECT_FALSE(model.IsChecked(1));
}

// After the name sort, x.tmp is at row 1. RemoveRowsAt accepts unsorted and repeated indexes: {3,
// 0, 3} removes a.old and z.tmp, and the current index follows x.tmp to row 0.
TEST_F(CheckedResultsModelTest, SelectionFollowsRowsThroughSortAndRemoval) {
    model.SetItems(Sample());
    QTreeView view;
    view.setModel(&model);
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::SelectCurrent);  // x.tmp
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(view.currentIndex().row(), 1);
    model.RemoveRowsAt({3, 0, 3});
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.tmp", "Y.bak"}));
    EXPECT_EQ(view.currentIndex().row(), 0);
    model.RemoveRowsAt({0, 1});
    EXPECT_EQ(model.rowCount(), 0);
}

// Row 1's folder "/a/" is sent without its trailing slash. Row 9 does not exist and emits nothing.
TEST_F(CheckedResultsModelTest, ShowInPaneNamesTheRowsFolder) {
    model.SetItems(Sample());
    QSignalSpy pane(&model, &CheckedResultsModel::showInPaneRequested);
    model.RequestShowInPane(1);
    model.RequestShowInPane(9);
    ASSERT_EQ(pane.count(), 1);
    EXPECT_EQ(pane.at(0).at(0).toString(), "/a");
}

// Names with bytes that are not UTF-8 come back byte for byte, and the device, inode and mode
// given with the item are kept.
TEST_F(CheckedResultsModelTest, KeepsNonUtf8NamesAndTheListedEntry) {
    std::vector<Item> items{{"/t/\xff/", "bad\xfe.tmp", 5, "", "", true, 7, 42, 0100644}};
    model.AppendItems(std::move(items));
    const Item back = model.ItemAt(0);
    EXPECT_EQ(model.PathAt(0), "/t/\xff/bad\xfe.tmp");
    EXPECT_EQ(back.dev, 7u);
    EXPECT_EQ(back.ino, 42u);
    EXPECT_EQ(back.mode, 0100644u);
}

// 50 files per folder, so row 99999 lies in folder 99999 / 50 = 1999. RowMemory of that row must
// stay within 150 bytes.
TEST_F(CheckedResultsModelTest, LargeListsStayLean) {
    std::vector<Item> items;
    for (int i = 0; i < 100000; ++i)
        items.push_back({"/home/user/projects/folder" + std::to_string(i / 50) + "/", "file" + std::to_string(i) + ".tmp",
                         static_cast<std::uint64_t>(i), "", "", true});
    model.SetItems(std::move(items));
    ASSERT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.CheckedCount(), 100000);
    EXPECT_EQ(model.PathAt(99999), "/home/user/projects/folder1999/file99999.tmp");
    EXPECT_LE(model.RowMemory(99999), 150u);
}

}  // namespace
