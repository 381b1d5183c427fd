/*
 * Tracks three things: the current folder on disk, the current folder of the size tree and the
 * trail of folders that Up left. Every change is pushed to the explorer tree, the first status
 * panel and the history combo. Clicks, activation and keyboard selection in the explorer tree all
 * pass through DirTreeClick into GoToPath, and the tree is not moved. GoUp, GoBack,
 * ShowFolderByPath and ShowTreeFolder set the tree folder through SetCurrentFolder, show its
 * charts and call GoToPath with the tree following. StateChanged tells listeners to read
 * CurrentFolder, BackHistory and UpAllowed again.
 */
#include "app/navigation.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QStackedWidget>
#include <QTreeView>

#include "app/analyser_views.h"
#include "app/folder_history.h"
#include "app/gauge_status.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "views/keyboard_selection.h"
#include "app/window_layout.h"
#include "core/size_tree.h"

namespace vantum::app {

Navigation::Navigation(const Parts& parts, QObject* parent) : QObject(parent), p_(parts) {
    connect(p_.dirTree, &QTreeView::clicked, this, &Navigation::DirTreeClick);
    // A double click may also deliver clicked; the second GoToPath with the same path emits no
    // CurrentPathChanged, because the stored path is unchanged.
    connect(p_.dirTree, &QTreeView::doubleClicked, this, &Navigation::DirTreeClick);
    // Enter, arrows and type-ahead choose a folder as a click does (F9 then scans it).
    connect(p_.dirTree, &QTreeView::activated, this, &Navigation::DirTreeClick);
    // The keyboard selection reports through the same handler, so a key choice behaves like a
    // click.
    new views::KeyboardSelection(p_.dirTree, [this](const QModelIndex& i) { DirTreeClick(i); });
}

// The path is stored with a trailing slash: "/home/a" becomes "/home/a/", so a later call with
// "/home/a/" finds nothing changed and emits nothing.
void Navigation::GoToPath(const QString& path, bool followTree) {
    if (gui::IsExistingFolder(path)) {
        const QString before = currentPath_;
        currentPath_ = gui::WithTrailingSlash(path);
        p_.status.SetPanel(0, currentPath_);
        if (followTree) SyncExplorerTree(currentPath_);
        p_.historyCombo->setEditText(currentPath_);
        if (currentPath_ != before) emit CurrentPathChanged(currentPath_);
    } else if (path == QLatin1String(kAllDrivesText)) {
        p_.historyCombo->setEditText(path);
        p_.status.SetPanel(0, p_.historyCombo->currentText());
        // The file system root stands for the first drive.
        SyncExplorerTree(QStringLiteral("/"));
    }
}

QString Navigation::SelectedTreePath() const {
    QModelIndex i = p_.dirTree->currentIndex();
    return i.isValid() ? p_.dirModel->filePath(i) : QString();
}

void Navigation::SyncExplorerTree(const QString& path) {
    const QString want = gui::WithoutTrailingSlash(path);
    // Already there (a page shown again): the user's expanded folders stay as they are.
    if (SelectedTreePath() == want || SelectedTreePath() == path) return;
    QTreeView* t = p_.dirTree;
    // Painting is held off, so the collapse and re-expand show as one change instead of a visible
    // flicker.
    t->setUpdatesEnabled(false);
    t->collapseAll();
    QModelIndex i = p_.dirModel->index(want);
    // A path the model does not know leaves the tree fully collapsed, with its selection
    // unchanged.
    if (i.isValid()) {
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) t->expand(p);
        t->setCurrentIndex(i);
        t->expand(i);
        t->scrollTo(i);
    }
    t->setUpdatesEnabled(true);
}

void Navigation::ShowStartFolder(const QString& path) {
    GoToPath(path, true);
    // The home folder is where most users look first: open beside the start folder.
    const QModelIndex home = p_.dirModel->index(QDir::homePath());
    for (QModelIndex p = home; p.isValid(); p = p.parent()) p_.dirTree->expand(p);
    // Expanding the home branch can push the start folder's row out of view, so it is scrolled
    // back into view.
    if (p_.dirTree->currentIndex().isValid()) p_.dirTree->scrollTo(p_.dirTree->currentIndex());
}

void Navigation::DirTreeClick(const QModelIndex& index) {
    // The tree does not follow here, because the user is already looking at the row that was
    // clicked.
    if (!index.isValid()) return;
    const QString path = p_.dirModel->filePath(index);
    if (path.isEmpty()) return;
    GoToPath(path, false);
}

void Navigation::BrowseDir(Prompts& prompts) {
    std::optional<QString> chosen = prompts.BrowseFolder(QStringLiteral("Select Directory to scan!"), currentPath_);
    // Cancel and an empty answer change nothing; the stripped path gets its slash back in
    // GoToPath.
    if (!chosen || chosen->isEmpty()) return;
    GoToPath(gui::WithoutTrailingSlash(*chosen), true);
}

void Navigation::GoUp() {
    if (!currentFolder_ || !currentFolder_->Parent) return;
    // The folder being left is recorded before the move, so GoBack can return to it; this also
    // happens when the parent is the root.
    backHistory_.push_back(gui::FromBytes(currentFolder_->Path()));
    TSizeFolder* p = currentFolder_->Parent;
    // Under the root nothing is shown; only listeners are told, so they can read the longer
    // BackHistory.
    if (p == p_.tree.Root.get()) {
        emit StateChanged();
        return;
    }
    p_.views->SelectFolderRow(p);
    p_.leftPages->setCurrentIndex(kSizeTreePage);
    GoToPath(gui::FromBytes(p->Path()), true);
    SetCurrentFolder(p);
    p_.views->ShowFolderCharts(p);
}

void Navigation::GoBack() {
    if (backHistory_.empty()) return;
    // The newest entry is taken; it is removed even when ShowFolderByPath ignores it because the
    // folder no longer exists.
    ShowFolderByPath(backHistory_.back());
    backHistory_.pop_back();
    emit StateChanged();
}

void Navigation::ShowFolderByPath(const QString& path) {
    if (!gui::IsExistingFolder(path)) return;
    SetCurrentFolder(p_.tree.FindFolder(gui::ToBytes(path)));
    p_.views->ShowFolderCharts(currentFolder_);
    GoToPath(path, true);
    p_.views->SelectFolderRow(currentFolder_);
}

void Navigation::ShowTreeFolder(TSizeFolder* folder) {
    if (!folder) return;
    SetCurrentFolder(folder);
    p_.views->ShowFolderCharts(folder);
    GoToPath(gui::FromBytes(folder->Path()), true);
}

void Navigation::SetCurrentFolder(TSizeFolder* folder) {
    currentFolder_ = folder;
    // While there is no current folder, Up keeps the state it had.
    if (folder) upAllowed_ = folder->Parent && folder->Parent != p_.tree.Root.get();
    emit StateChanged();
}

void Navigation::ClearBackHistory() {
    backHistory_.clear();
    emit StateChanged();
}

}  // namespace vantum::app
