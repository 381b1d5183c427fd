/*
 * Lets every view let go of the size tree before it is emptied or rebuilt, and refills the views
 * from a top folder afterwards. DropTree and DropBranch clear the list, ranking and bars, reset
 * the tree state text and then call treeDropped. ShowTree fills the views through FillViews and
 * then calls treeShown. notes_ and reloaded_ are the state kept between calls: stored notes are
 * replaced only when new ones are passed, and the reloaded mark is set for a tree from a file and
 * cleared only by DropTree.
 */
#include "app/tree_presenter.h"

#include <QStackedWidget>

#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/scan_controller.h"
#include "app/sort_mode.h"
#include "app/window_layout.h"
#include "core/scan.h"
#include "core/size_tree.h"
#include "core/tree_file.h"
#include "gui/path_text.h"

namespace vantum::app {

void TreePresenter::ClearViews() {
    p_.navigation.ClearBackHistory();
    // Nothing may point into the tree once it is emptied or rebuilt.
    p_.views->ClearSizeTreeList();
    p_.views->ClearSizeRanking();
    p_.views->ClearBars();
    p_.views->BarsNormal();
    p_.status.SetTreeState(QString());
}

void TreePresenter::DropTree() {
    ClearViews();
    notes_ = {};
    p_.views->SetTreeNotes(notes_);
    SetReloaded(false);
    p_.navigation.SetCurrentFolder(nullptr);
    if (treeDropped) treeDropped();
    // The tree's root branch is emptied last, after the views, the current folder and the
    // treeDropped listeners have let go of it, so nothing still points at the folders being freed.
    p_.tree.ClearBranch(p_.tree.Root.get());
}

void TreePresenter::DropBranch(TSizeFolder* folder) {
    ClearViews();
    TSizeFolder* current = p_.navigation.CurrentFolder();
    // Only a current folder strictly below folder moves: with current /a/b/c and folder /a/b the
    // current folder becomes /a/b, while a current /a/b or /x stays as it is.
    if (current && current != folder && IsInBranch(current, folder)) p_.navigation.SetCurrentFolder(folder);
    if (treeDropped) treeDropped();
}

void TreePresenter::ShowTree(TSizeFolder* top, Origin origin, const std::optional<TreeNotes>& notes) {
    FillViews(top, origin, notes);
    if (treeShown) treeShown();
}

void TreePresenter::FillViews(TSizeFolder* top, Origin origin, const std::optional<TreeNotes>& notes) {
    // A refresh passes no notes, so the stored partial flag and unreadable count carry over from
    // the last full scan or reload.
    if (notes) {
        notes_ = *notes;
        p_.views->SetTreeNotes(notes_);
    }
    // With a null top the new notes are still stored, and ShowTree still calls treeShown, but
    // every view stays empty.
    if (!top) return;
    p_.views->FillSizeTreeList(top);
    p_.leftPages->setCurrentIndex(kSizeTreePage);
    // A refresh keeps the current folder and the right page; a scan or reload makes top current
    // and moves off the explorer list or clean pages onto the bars.
    if (origin != Origin::Refresh) {
        if (p_.rightPages->currentIndex() > kRankingPage) p_.rightPages->setCurrentIndex(kBarsPage);
        p_.navigation.SetCurrentFolder(top);
    }
    if (origin == Origin::File) {
        // The explorer follows when the folder exists on this machine.
        p_.navigation.GoToPath(gui::FromBytes(top->Path()), true);
        SetReloaded(true);
        p_.status.SetTreeState(QString::fromLatin1(kTreeReloadedText));
    } else {
        // The unreadable count is recounted from the folders under top after a refresh; the
        // partial flag is kept.
        if (origin == Origin::Refresh) notes_.unreadable = static_cast<int>(UnreadableFolders(*top).size());
        p_.status.SetTreeState(TreeStateText(top->CumulatedSize(), notes_.partial, notes_.unreadable));
    }
    TSizeFolder* current = p_.navigation.CurrentFolder();
    // Without a current folder the ranking and charts stay empty.
    if (!current) return;
    p_.views->FillSizeRanking(current);
    // A reloaded tree keeps the file's order until a sort is chosen.
    if (origin != Origin::File) p_.sort.ApplySortMode();
    p_.views->ShowFolderCharts(current);
}

void TreePresenter::SetReloaded(bool on) {
    reloaded_ = on;
    p_.views->SetRestored(on);
}

}  // namespace vantum::app
