#pragma once
// The real size views of the window: the size tree list, the size ranking and the two charts.
// Places their widgets into the containers the layout left for them, hands them the window's
// actions they carry out, and routes their requests through the window's navigation, panels
// and status bar. It knows nothing of scans; the window's controllers call it through
// AnalyserViews.

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/analyser_views.h"
#include "app/help_controller.h"
#include "views/chart_actions.h"
#include "views/size_tree_list.h"

class QAction;
class QStackedWidget;
class QTreeView;
class QWidget;

namespace vantum {
class Prompts;
class TSizeTree;
}  // namespace vantum

namespace vantum::views {
class Bars;
class ChartsController;
class Pies;
class SizeRanking;
}  // namespace vantum::views

namespace vantum::app {

class ArchiveController;
class CommandStates;
class EscapeWatcher;
class FileManagerService;
class FolderDeleteController;
class GaugeStatus;
class Navigation;
class ScanController;
class SortModeSwitch;

class SizeViews : public QObject, public AnalyserViews {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window;  // parent of our own properties window; "Full Size Tree" spans its width
        TSizeTree& tree;
        Prompts& prompts;
        HelpController::UrlOpener openUrl;  // "open with explorer" and files of the chart popup
        // Where the views go, and the pages and explorer tree their requests show.
        QWidget* sizeTreeHost;
        QWidget* rankingHost;
        QWidget* barsHost;
        QWidget* piesHost;
        QStackedWidget* leftPages;   // FPC2
        QStackedWidget* rightPages;  // FlatPageControl1
        QTreeView* dirTree;
        // The window's actions the views carry out, and the file search in both pop-ups.
        views::ChartActions chartActions;
        views::SizeTreeMenuActions listActions;
        QAction* findFiles;
        QAction* findFilesCurrent;
        Navigation& navigation;
        GaugeStatus& status;
        CommandStates& states;
        EscapeWatcher& escape;
        ScanController& scan;           // refresh after a change, "<All Drives>" mode
        ArchiveController& archives;    // "Move to archive"
        const SortModeSwitch& sort;     // the order the charts are drawn in
    };
    explicit SizeViews(const Parts& parts);
    ~SizeViews() override;

    void ClearSizeTreeList() override;
    void FillSizeTreeList(TSizeFolder* top) override;
    void SelectFolderRow(TSizeFolder* folder) override;
    void ApplySortMode(views::SortMode mode, TSizeFolder* current) override;
    void SetFullSizeTree(bool on) override;
    void ShowFolderCharts(TSizeFolder* folder) override;
    void BarsNormal() override;
    void ClearBars() override;
    void SetRestored(bool on) override;
    void FillSizeRanking(TSizeFolder* current) override;
    void ClearSizeRanking() override;
    void SettingsLoaded(const settings::MainWindowSettings& s) override;
    void SetTreeNotes(const TreeNotes& notes) override;
    void SetComparison(std::shared_ptr<const views::Comparison> comparison, TSizeFolder* current) override;
    void SetShowGrowth(bool on, TSizeFolder* current) override;
    void SetRankByGrowth(bool on, TSizeFolder* current) override;

    views::SizeTreeList& List() const { return *list_; }
    views::SizeRanking& Ranking() const { return *ranking_; }
    views::ChartsController& Charts() const { return *charts_; }
    FolderDeleteController& FolderDelete() const { return *delete_; }
    // The desktop's file manager ("Show in Explorer", "Properties"); tests put a recorder here.
    void SetFileManager(std::unique_ptr<FileManagerService> fm);
    // The file manager's properties of path, else a properties window of our own.
    void ShowFolderProperties(const std::string& path);

private:
    void ConnectList();
    void ConnectRanking();
    void ConnectCharts();
    void ConnectChartRequests();
    // After a chart's shell command: the explorer tree page and path in the status bar.
    void ShowExplorerSide(const std::string& path);
    // The window's actions the views carry out: available while the views are there.
    std::vector<QAction*> ServedActions() const;
    // The window's current folder and path, pushed into every view.
    void PushState();
    void PushPath();

    Parts p_;
    QPointer<views::Bars> bars_;
    QPointer<views::Pies> pies_;
    std::unique_ptr<views::ChartsController> charts_;
    std::unique_ptr<views::SizeTreeList> list_;
    std::unique_ptr<views::SizeRanking> ranking_;
    std::unique_ptr<FolderDeleteController> delete_;
    std::unique_ptr<FileManagerService> fileManager_;
    int rankingLength_ = 20;  // from the settings; the preferences set them again when they change
};

}  // namespace vantum::app
