#pragma once
// The controller of the bar and pie charts: builds both from the current folder, turns clicks
// into drill-down requests and popup targets, carries out the window's chart options, bar paging
// and pie rotation actions, and owns the chart popup. Everything the window must do in reply is
// a signal; settings go in and out as a plain ChartOptions value.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "views/chart_actions.h"
#include "views/chart_model.h"
#include "views/comparison.h"
#include "views/sort_mode.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QFileIconProvider;

namespace vantum {
class TSizeFolder;
class TSizeTree;
}  // namespace vantum

namespace vantum::views {

class Bars;
class Pies;
class ChartView;

// The chart settings the window loads and saves (Switches/MarkVisible, ShowLegend, Toggle3D,
// ExplodeBiggest, FreeSpace, Show Hints; PieForm/Elyptic; Settings/EnableZoom; Bars/Gradient).
struct ChartOptions {
    bool markVisible = true;
    bool showLegend = false;
    bool toggle3D = true;
    bool explodeBiggest = false;
    bool elliptic = false;
    bool freeSpace = false;
    bool showHints = true;
    bool enableZoom = true;
    bool barsGradient = true;
    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};

class ChartsController : public QObject {
    Q_OBJECT
public:
    ChartsController(Bars* bars, Pies* pies, const ChartActions& actions, QObject* parent = nullptr);
    ~ChartsController() override;

    // Window state the charts read.
    void SetTree(TSizeTree* tree) { tree_ = tree; }
    void SetScanAllDrives(bool on) { scanAllDrives_ = on; }
    void SetCurrentPath(const std::string& path) { currentPath_ = path; }
    const std::string& CurrentPath() const { return currentPath_; }
    // CurrentFolder as the window holds it; none disables the folder commands.
    void SetCurrentFolder(TSizeFolder* folder);
    TSizeFolder* CurrentFolder() const { return currentFolder_; }
    void SetDriveQuery(DriveQuery q) { drives_ = std::move(q); }
    // Whether "Properties" has a dialog to open; off keeps the entry disabled.
    void SetPropertiesAvailable(bool on);

    void SetOptions(const ChartOptions& options);
    ChartOptions Options() const;

    // Rebuilds both charts for folder, its children sorted in mode; none: nothing.
    void ShowFolderCharts(TSizeFolder* folder, SortMode mode);
    // The tree is about to be emptied: drop every reference into it (the comparison too).
    void ClearCharts();
    // The comparison with an older tree (null: none) and whether the bar chart shows each
    // entry's growth instead of its size; the pie chart always shows sizes. Neither redraws:
    // the caller shows the current folder's charts again.
    void SetComparison(std::shared_ptr<const Comparison> comparison) { comparison_ = std::move(comparison); }
    const Comparison* CurrentComparison() const { return comparison_.get(); }
    void SetShowGrowth(bool on) { showGrowth_ = on; }
    // Whether the bars show growth now.
    bool ShowingGrowth() const { return showGrowth_ && comparison_; }
    // The "reloaded" marks on both charts.
    void SetRestored(bool on);
    // The tree shown comes from a stopped scan: the titles say "(partial)".
    void SetPartial(bool on) { partial_ = on; }

    // Path (with a trailing slash) of the entry last right-clicked.
    const std::string& ChartTargetPath() const { return chartTargetPath_; }
    std::shared_ptr<const ChartModel> Model() const { return model_; }
    // The text shown for an entry of a chart on hover: label and value.
    QString HoverText(const ChartView* chart, int index) const;

    Bars* bars() const { return bars_; }
    Pies* pies() const { return pies_; }

    // The window's actions (see ChartActions).
    QAction* actLabels;
    QAction* actshowLegend;
    QAction* act3D;
    QAction* actExplode;
    QAction* actElypticPie;
    QAction* actFreeSpace;
    QAction* actShowHints2;
    QAction* actRotateLeft;
    QAction* actRotateRight;
    QAction* actBarsSpread;
    QAction* actBarsUp;
    QAction* actBarsDown;
    QAction* actBarsNormal;
    // The popup of both charts and its entries.
    QMenu* ChartPopUp;
    QMenu* Contentoffolder1;
    QAction* actPoPDelFolder;
    QAction* actPopMoveFolder;
    QAction* actPopRefresh;
    QAction* actPopShowInVantu;
    QAction* actPopShowinExpl;
    QAction* Properties1;
    QTimer* Timer1;

signals:
    void currentPathChanged(const std::string& path);
    void chartTargetPathChanged(const std::string& path);
    // A left click on an entry: the folder of path (with a trailing slash) is to be shown.
    void drillDownRequested(const std::string& path);
    // A click on the bar chart: the size tree list goes beside it.
    void treeListRequested();
    // The text of the entry under the mouse (empty: none).
    void hoverTextChanged(const QString& text);
    // A file of "Folder content": opened by the desktop.
    void openWithShellRequested(const std::string& path);
    // "Show in Vantu Explorer": the folder in the window's explorer pane.
    void showInExplorerRequested(const std::string& path);
    // "Show in Explorer": the folder in the desktop's file manager.
    void showInFileManagerRequested(const std::string& path);
    void refreshBranchRequested();
    // "Delete folder to recycle bin" on the folder entry last right-clicked.
    void deleteRequested(vantum::TSizeFolder* folder);
    // "Move folder to zip archive": the folder entry last right-clicked, or the shown folder
    // for its files entry.
    void moveToArchiveRequested(vantum::TSizeFolder* folder);
    void folderPropertiesRequested(const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyOptions();
    void UpdateActions();
    void OnEntryClicked(ChartView* chart, int index, Qt::MouseButton button);
    void OnEntryHovered(ChartView* chart, int index);
    void OnTick();
    void OnRotationChanged();
    void ClearFolderContent();
    void FillFolderMenu(QMenu* menu, const std::string& folder);
    void OnPopupAboutToShow();

    Bars* bars_;
    Pies* pies_;
    TSizeTree* tree_ = nullptr;
    TSizeFolder* currentFolder_ = nullptr;
    std::string currentPath_;
    std::string chartTargetPath_;
    // Whether the entry last right-clicked is a folder (not the files or free-space entry,
    // whose target is the shown folder itself).
    bool chartTargetIsFolder_ = false;
    bool scanAllDrives_ = false;
    bool partial_ = false;
    DriveQuery drives_;
    bool propertiesAvailable_ = true;
    bool enableZoom_ = true;
    bool barsGradient_ = true;
    std::shared_ptr<const ChartModel> model_;
    std::shared_ptr<const Comparison> comparison_;
    bool showGrowth_ = false;
    QActionGroup* rotateGroup_;
    std::unique_ptr<QFileIconProvider> icons_;
};

}  // namespace vantum::views
