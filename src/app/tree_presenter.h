#pragma once
// The one place where the views let go of the size tree and show it again. Scan, refresh,
// open and every command that changes the tree go through it, so that no view keeps a row, a
// chart entry or a ranking line of folders that are gone, and every view is refilled
// explicitly (list, charts, ranking, tree state, pages) once the new tree stands.

#include <functional>
#include <optional>

#include "app/analyser_views.h"

class QStackedWidget;

namespace vantum {
class TSizeFolder;
class TSizeTree;
}  // namespace vantum

namespace vantum::app {

class GaugeStatus;
class Navigation;
class SortModeSwitch;

class TreePresenter {
public:
    // Where the tree shown came from; a tree read from a file is marked on both charts.
    enum class Origin { Scan, Refresh, File };

    struct Parts {
        TSizeTree& tree;
        QStackedWidget* leftPages;   // FPC2: the size tree page is shown with a tree
        QStackedWidget* rightPages;  // FlatPageControl1: a chart page unless a chart or the ranking shows
        Navigation& navigation;
        GaugeStatus& status;
        SortModeSwitch& sort;
        AnalyserViewsSlot& views;
    };
    explicit TreePresenter(const Parts& parts) : p_(parts) {}

    // Empties every view, then the tree; nothing is current any more.
    void DropTree();
    // The views let go of the tree before folder's branch is rebuilt; a current folder inside
    // the branch moves up to folder.
    void DropBranch(TSizeFolder* folder);
    // Fills every view with the tree under top (null: they stay empty). Notes replace those of
    // the tree shown; without them the old ones stay (a refresh of a branch).
    void ShowTree(TSizeFolder* top, Origin origin, const std::optional<TreeNotes>& notes = std::nullopt);

    // Whether the tree shown was read from a file.
    bool TreeReloaded() const { return reloaded_; }

    // Run after the views let go of the tree (or a branch), and after a tree was shown (also
    // when none could be): what else refers to the tree follows it here.
    std::function<void()> treeDropped;
    std::function<void()> treeShown;

private:
    void ClearViews();
    void SetReloaded(bool on);
    void ShowPages();
    void FillViews(TSizeFolder* top, Origin origin, const std::optional<TreeNotes>& notes);

    Parts p_;
    TreeNotes notes_;
    bool reloaded_ = false;
};

}  // namespace vantum::app
