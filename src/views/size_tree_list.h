#pragma once
// The size tree list `vst` and its commands: filling, selecting and showing rows, sorting,
// expanding, the bar column of "Full Size Tree" and the pop-up menu. The main window places the
// view, owns CurrentFolder, CurrentPath, the sort mode and the menu actions, and answers the
// signals.

#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/size_tree.h"
#include "views/comparison.h"
#include "views/folder_shell.h"
#include "views/size_bar_delegate.h"
#include "views/sort_mode.h"

class QAction;
class QMenu;
class QWidget;

namespace vantum {
class Prompts;
}

namespace vantum::views {

class SizeTreeModel;

// Width of the bar column that lets the bars use a panel's spare room; never negative.
int FullSizeTreeBarWidth(int panelWidth, int nameWidth, int filesWidth, int cumulatedWidth);

// The window's menu entries that the list carries out ("Size Tree expand", "Size Tree
// collapse"); they are enabled while there is a current folder. Null: none.
struct SizeTreeMenuActions {
    QAction* expandSizeTree = nullptr;
    QAction* collapseSizeTree = nullptr;
};

class SizeTreeList : public QObject {
    Q_OBJECT
public:
    SizeTreeList(Prompts& prompts, FolderShell shell, QWidget* viewParent = nullptr, SizeTreeMenuActions menu = {});
    ~SizeTreeList() override;

    QTreeView* View() const { return vst_; }
    SizeTreeModel* Model() const { return model_; }
    QMenu* FolderListPopUp() const { return popup_; }
    // Largest cumulated size of any folder of the tree shown but its top folder.
    const SizeBarScale& MaxFolderSize() const { return maxFolderSize_; }

    // Empties the list; callers do this before the tree is emptied or changed.
    void Clear();
    // Lists the top folder's tree (the list is cleared first), sets MaxFolderSize from every
    // folder below the top folder and expands the first row.
    void FillSizeTreeList(TSizeFolder* folder);
    QModelIndex AddFolderRow(const QModelIndex& parent, TSizeFolder* folder);
    // Shows the change column and the gone folders of a comparison with an older tree; null
    // ends it. Clear ends it too.
    void SetComparison(std::shared_ptr<const Comparison> comparison);
    static constexpr int kChangeColumnWidth = 140;
    // Marks the tree shown as the result of a stopped scan (see SizeTreeModel::SetNotes).
    void SetNotes(bool partial, std::vector<std::string> unfinished);
    // Collapses everything, then focuses, selects and expands the folder's row, if listed.
    void SelectFolderRow(const TSizeFolder* folder);
    // The given row, else the focused one, else the first: its folder becomes current.
    void ShowTreeRow(const QModelIndex& row = {});
    // Sorts the rows in mode (nothing while there is no current folder); redrawing the charts
    // is the caller's.
    void ApplySortMode(SortMode mode);

    TSizeFolder* CurrentFolder() const { return currentFolder_; }

    // "Full Size Tree": the list spans clientWidth and its bar column takes the spare room.
    void FitBarColumn(int clientWidth);
    // "open with explorer" on the selected row.
    void OpenWithExplorer();

    // Header click: flips the header's direction and sorts every sibling group by the column.
    void HeaderClicked(int column);
    Qt::SortOrder HeaderDirection() const { return headerDirection_; }

    QAction* actExpand = nullptr;
    QAction* actcollapse = nullptr;
    QAction* actExpandSizeTree = nullptr;  // the window's, may be null
    QAction* Action5 = nullptr;            // the window's, may be null
    QAction* actSizeTreeOpenwithexplorer = nullptr;
    QAction* MnuDeleteFolder = nullptr;
    QAction* MoveFolder1 = nullptr;  // "Move to archive"

public slots:
    // The window's CurrentFolder (null for none); enables the commands that need one.
    void SetCurrentFolder(vantum::TSizeFolder* folder);
    void SetUseExternalExplorer(bool on) { useExternalExplorer_ = on; }

signals:
    // A row click made this folder current: CurrentFolder := folder, then its charts.
    void currentFolderChosen(vantum::TSizeFolder* folder);
    // GoToPath(path, followTree).
    void goToPath(const QString& path, bool followTree);
    // Show the explorer list page of the right panel.
    void explorerListRequested();
    // "Delete to Recycle Bin" on the focused row's folder.
    void deleteRequested(vantum::TSizeFolder* folder);
    // "Move to archive" on the focused row's folder.
    void moveToArchiveRequested(vantum::TSizeFolder* folder);

private:
    void UpdateEnabled();
    // Width of the change column while a comparison shows it, else 0.
    int ChangeWidth() const;

    Prompts& prompts_;
    FolderShell shell_;
    QPointer<QTreeView> vst_;
    SizeTreeModel* model_;
    SizeBarScale maxFolderSize_;
    double changeScale_ = 0;
    QMenu* popup_;
    TSizeFolder* currentFolder_ = nullptr;
    bool useExternalExplorer_ = false;
    Qt::SortOrder headerDirection_ = Qt::AscendingOrder;
};

}  // namespace vantum::views
