/*
 * Creates the size tree list, the size ranking and the bar and pie charts, places each widget into
 * its host, and connects their signals to the navigation, the delete and archive controllers, the
 * scan controller and the status bar. Navigation changes come back through PushState and PushPath,
 * which hand the current folder and path to every view. A click in one view therefore reaches the
 * others by way of the navigation. The destructor tears the views down in a fixed order and marks
 * their actions unavailable.
 */
#include "app/size_views.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTreeView>
#include <QUrl>

#include "app/app_actions.h"
#include "app/archive_controller.h"
#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/file_manager.h"
#include "app/folder_delete_controller.h"
#include "app/folder_properties.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/scan_controller.h"
#include "app/sort_mode.h"
#include "app/window_layout.h"
#include "core/size_tree.h"
#include "gui/path_text.h"
#include "settings/settings_load.h"
#include "views/bar_chart.h"
#include "views/charts_controller.h"
#include "views/comparison.h"
#include "views/folder_shell.h"
#include "views/pie_chart.h"
#include "views/size_ranking.h"

namespace vantum::app {

namespace {

// Opening with the shell goes through the window's URL opener, so that tests never start one.
views::FolderShell WindowShell(const HelpController::UrlOpener& opener) {
    // Only open is filled here; the caller adds showProperties where it needs it.
    views::FolderShell shell;
    shell.open = [opener](const std::string& path) {
        // Percent-encoded bytes: names that are not valid UTF-8 still reach the shell.
        const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
        if (opener) opener(QUrl::fromEncoded("file://" + encoded));
    };
    return shell;
}

// The host must already have a layout; the view is reparented first, then appended to it.
void Place(QWidget* host, QWidget* view) {
    view->setParent(host);
    host->layout()->addWidget(view);
}

}  // namespace

SizeViews::SizeViews(const Parts& parts) : p_(parts) {
    // The default file manager opens through the same URL opener; SetFileManager can replace it
    // later.
    fileManager_ = std::make_unique<DesktopFileManager>(p_.openUrl);
    views::FolderShell shell = WindowShell(p_.openUrl);
    // The list and the ranking get this shell, so their "Properties" reaches ShowFolderProperties.
    shell.showProperties = [this](const std::string& path) { ShowFolderProperties(path); };
    // Before the views set their own enabling.
    for (QAction* a : ServedActions()) MarkAvailable(a);

    list_ = std::make_unique<views::SizeTreeList>(p_.prompts, shell, p_.sizeTreeHost, p_.listActions);
    Place(p_.sizeTreeHost, list_->View());
    ranking_ = std::make_unique<views::SizeRanking>(p_.prompts, shell, p_.rankingHost);
    Place(p_.rankingHost, ranking_->SizeRankGB());

    // The charts are held through QPointer, so a chart widget destroyed with its host leaves a
    // null pointer rather than a dangling one.
    bars_ = new views::Bars(p_.barsHost);
    bars_->setObjectName(QStringLiteral("Bars"));
    pies_ = new views::Pies(p_.piesHost);
    pies_->setObjectName(QStringLiteral("Pies"));
    charts_ = std::make_unique<views::ChartsController>(bars_, pies_, p_.chartActions);
    charts_->SetTree(&p_.tree);
    Place(p_.barsHost, bars_);
    Place(p_.piesHost, pies_);

    delete_ = std::make_unique<FolderDeleteController>(FolderDeleteController::Parts{
        p_.tree, p_.prompts, p_.status, p_.states, p_.scan, p_.escape});
    // A right-click on a chart entry made the deleted folder CurrentPath: "Scan" must not aim
    // at a folder that is gone, so the path goes back to the current folder.
    connect(delete_.get(), &FolderDeleteController::Deleted, this, [this] {
        Navigation& nav = p_.navigation;
        // The path is moved only when it no longer names an existing folder and a current folder
        // remains to fall back to.
        if (!gui::IsExistingFolder(nav.CurrentPath()) && nav.CurrentFolder())
            nav.GoToPath(gui::FromBytes(nav.CurrentFolder()->Path()), false);
    });

    ConnectList();
    ConnectRanking();
    ConnectCharts();
    ConnectChartRequests();
    // The file search in both pop-ups.
    for (QMenu* popup : {list_->FolderListPopUp(), charts_->ChartPopUp}) {
        popup->addSeparator();
        popup->addAction(p_.findFiles);
        popup->addAction(p_.findFilesCurrent);
    }
    // Pushed once at start, since the connections above carry only later changes.
    PushState();
    PushPath();
}

SizeViews::~SizeViews() {
    // The window outlives the views: nothing of it may call back into them from here on.
    QObject::disconnect(&p_.navigation, nullptr, this, nullptr);
    // The charts controller goes before the chart widgets it drives, and the list and ranking
    // widgets are deleted before the objects that made them are reset.
    charts_.reset();
    delete bars_.data();
    delete pies_.data();
    delete list_->View();
    list_.reset();
    delete ranking_->SizeRankGB();
    ranking_.reset();
    // Their menu entries and tool buttons stay, without a command behind them.
    for (QAction* a : ServedActions()) MarkNotAvailable(a);
}

// The constructor and the destructor use this one list, so an action added here is both marked
// available at start and unavailable at teardown.
std::vector<QAction*> SizeViews::ServedActions() const {
    const views::ChartActions& c = p_.chartActions;
    // The hint switch is the window's own; the charts only follow it.
    return {c.labels,     c.showLegend,  c.threeD,  c.explode, c.ellipticPie,
            c.freeSpace,  c.rotateLeft,  c.rotateRight, c.barsSpread, c.barsUp,
            c.barsDown,   c.barsNormal,  p_.listActions.expandSizeTree, p_.listActions.collapseSizeTree};
}

void SizeViews::ConnectList() {
    views::SizeTreeList* list = list_.get();
    Navigation* nav = &p_.navigation;
    // A row click goes through the navigation: CurrentFolder, charts and CurrentPath together.
    connect(list, &views::SizeTreeList::currentFolderChosen, nav, &Navigation::ShowTreeFolder);
    connect(list, &views::SizeTreeList::goToPath, nav, &Navigation::GoToPath);
    connect(list, &views::SizeTreeList::explorerListRequested, this,
            [this] { p_.rightPages->setCurrentIndex(kExplorerPage); });
    connect(list, &views::SizeTreeList::deleteRequested, this,
            [this](TSizeFolder* f) { delete_->DeleteToTrash(f, FolderDeleteController::Refresh::Folder); });
    connect(list, &views::SizeTreeList::moveToArchiveRequested, this,
            [this](TSizeFolder* f) { p_.archives.MoveFolderToArchive(f); });
}

void SizeViews::ConnectRanking() {
    views::SizeRanking* r = ranking_.get();
    connect(r, &views::SizeRanking::collapseExplorerTree, this, [this] { p_.dirTree->collapseAll(); });
    connect(r, &views::SizeRanking::goToPath, &p_.navigation, &Navigation::GoToPath);
    // The ranking's choice selects the list row directly, not through the navigation.
    connect(r, &views::SizeRanking::selectFolderRow, this,
            [this](const TSizeFolder* f) { list_->SelectFolderRow(f); });
    connect(r, &views::SizeRanking::explorerListRequested, this,
            [this] { p_.rightPages->setCurrentIndex(kExplorerPage); });
    connect(r, &views::SizeRanking::deleteRequested, this,
            [this](TSizeFolder* f) { delete_->DeleteToTrash(f, FolderDeleteController::Refresh::Folder); });
    connect(r, &views::SizeRanking::moveToArchiveRequested, this,
            [this](TSizeFolder* f) { p_.archives.MoveFolderToArchive(f); });
}

void SizeViews::ConnectCharts() {
    views::ChartsController* c = charts_.get();
    Navigation* nav = &p_.navigation;
    // The drill-down is the navigation's, so CurrentFolder, CurrentPath, the explorer tree and
    // the list's selection move together.
    connect(c, &views::ChartsController::drillDownRequested, nav,
            [nav](const std::string& path) { nav->ShowFolderByPath(gui::FromBytes(path)); });
    connect(c, &views::ChartsController::currentPathChanged, nav,
            [nav](const std::string& path) { nav->GoToPath(gui::FromBytes(path), false); });
    connect(c, &views::ChartsController::treeListRequested, this,
            [this] { p_.leftPages->setCurrentIndex(kSizeTreePage); });
    connect(c, &views::ChartsController::hoverTextChanged, this,
            [this](const QString& text) { p_.status.ShowHoverText(text); });
    // These two bring every navigation change back into all views, including changes the views
    // caused themselves.
    connect(nav, &Navigation::StateChanged, this, &SizeViews::PushState);
    connect(nav, &Navigation::CurrentPathChanged, this, &SizeViews::PushPath);
}

void SizeViews::ConnectChartRequests() {
    views::ChartsController* c = charts_.get();
    // The lambda below holds its own copy of the shell by value, so the shell lives as long as the
    // connection.
    const views::FolderShell shell = WindowShell(p_.openUrl);
    connect(c, &views::ChartsController::openWithShellRequested, this, [this, shell](const std::string& path) {
        shell.open(path);
        ShowExplorerSide(path);
    });
    connect(c, &views::ChartsController::showInFileManagerRequested, this, [this](const std::string& path) {
        fileManager_->ShowItem(path);
        ShowExplorerSide(path);
    });
    connect(c, &views::ChartsController::showInExplorerRequested, this, [this](const std::string& path) {
        p_.navigation.SyncExplorerTree(gui::WithoutTrailingSlash(gui::FromBytes(path)));
        p_.rightPages->setCurrentIndex(kExplorerPage);
        ShowExplorerSide(path);
    });
    connect(c, &views::ChartsController::folderPropertiesRequested, this,
            [this](const std::string& path) { ShowFolderProperties(path); });
    connect(c, &views::ChartsController::deleteRequested, this,
            [this](TSizeFolder* f) { delete_->DeleteToTrash(f, FolderDeleteController::Refresh::Parent); });
    // The charts show the current folder again afterwards, one level up, as "Up one folder" does.
    connect(c, &views::ChartsController::moveToArchiveRequested, this, [this](TSizeFolder* f) {
        // When the move fails, the navigation stays where it is.
        if (!p_.archives.MoveFolderToArchive(f)) return;
        if (p_.navigation.UpAllowed()) p_.navigation.GoUp();
    });
    connect(c, &views::ChartsController::refreshBranchRequested, this,
            [this] { p_.scan.RefreshBranch(p_.navigation.CurrentFolder()); });
}

void SizeViews::ShowExplorerSide(const std::string& path) {
    p_.leftPages->setCurrentIndex(kExplorerTreePage);
    p_.status.SetPanel(0, gui::FromBytes(path));
}

void SizeViews::SetFileManager(std::unique_ptr<FileManagerService> fm) {
    // A null manager is ignored, so fileManager_ stays set for ShowFolderProperties and the chart
    // requests.
    if (fm) fileManager_ = std::move(fm);
}

void SizeViews::ShowFolderProperties(const std::string& pathIn) {
    std::string path = pathIn;
    // A trailing slash is dropped unless it is the whole path: "/data/" becomes "/data", and "/"
    // stays "/".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    // Nothing is shown for an empty path or while the window is busy. When the file manager shows
    // the properties itself, our own window is not opened.
    if (path.empty() || p_.states.IsBusy() || fileManager_->ShowProperties(path)) return;
    // Our own window: the walk may take a while on a large folder; Escape stops it.
    FolderFacts facts;
    {
        // The busy state holds for the whole walk, so a second request meanwhile returns at the
        // busy check above.
        CommandStates::BusyScope busy(p_.states);
        EscapeWatcher& escape = p_.escape;
        // Cleared before the walk so that an earlier Escape does not end it, and again after it so
        // that this walk's Escape does not reach the next command.
        escape.ClearAbort();
        int n = 0;
        facts = GatherFolderFacts(path, [&] {
            // Events are processed only on every 512th check, for example the 512th and the
            // 1024th, so Escape can arrive without the cost of a pump per step. Returning true
            // stops the walk.
            if (++n % 512 == 0) QCoreApplication::processEvents();
            return escape.AbortPending();
        });
        escape.ClearAbort();
    }
    // The window opens even after Escape, with the facts the walk returned.
    ShowFolderPropertiesWindow(facts, p_.window);
}

void SizeViews::PushState() {
    // Every view gets the same folder, which may be null.
    TSizeFolder* current = p_.navigation.CurrentFolder();
    list_->SetCurrentFolder(current);
    ranking_->SetCurrentFolder(current);
    charts_->SetCurrentFolder(current);
}

void SizeViews::PushPath() {
    const QString& path = p_.navigation.CurrentPath();
    ranking_->SetCurrentPath(path);
    charts_->SetCurrentPath(gui::ToBytes(path));
}

void SizeViews::ClearSizeTreeList() { list_->Clear(); }

void SizeViews::SetTreeNotes(const TreeNotes& notes) {
    list_->SetNotes(notes.partial, notes.unfinished);
    charts_->SetPartial(notes.partial);
}

// Every view gets the same comparison; the ranking takes the last reference by move.
void SizeViews::SetComparison(std::shared_ptr<const views::Comparison> comparison, TSizeFolder* current) {
    list_->SetComparison(comparison);
    charts_->SetComparison(comparison);
    ranking_->SetComparison(std::move(comparison));
    // With no current folder the comparison is only stored, and nothing is redrawn.
    if (!current) return;
    // The list's rows were rebuilt: the current folder's row is opened and selected again.
    list_->SelectFolderRow(current);
    ShowFolderCharts(current);
    FillSizeRanking(current);
}

void SizeViews::SetShowGrowth(bool on, TSizeFolder* current) {
    charts_->SetShowGrowth(on);
    ShowFolderCharts(current);
}

void SizeViews::SetRankByGrowth(bool on, TSizeFolder* current) {
    ranking_->SetRankByGrowth(on);
    if (current) FillSizeRanking(current);
}

void SizeViews::FillSizeTreeList(TSizeFolder* top) { list_->FillSizeTreeList(top); }

void SizeViews::SelectFolderRow(TSizeFolder* folder) { list_->SelectFolderRow(folder); }

void SizeViews::ApplySortMode(views::SortMode mode, TSizeFolder* current) {
    // The list is given the current folder first, so it sorts the folder passed by the caller.
    list_->SetCurrentFolder(current);
    list_->ApplySortMode(mode);
}

void SizeViews::SetFullSizeTree(bool on) {
    if (on) list_->FitBarColumn(p_.window->width());
}

void SizeViews::ShowFolderCharts(TSizeFolder* folder) {
    if (!folder) return;
    // The all-drives mode is read from the scan controller on each drawing, so it is current
    // whenever a folder is shown.
    charts_->SetScanAllDrives(p_.scan.ScanAllDrives);
    charts_->ShowFolderCharts(folder, p_.sort.Mode());
    // The entry under the mouse is gone with the old charts: so is its hover text.
    p_.status.ShowHoverText(QString());
}

void SizeViews::BarsNormal() { bars_->ResetView(); }

void SizeViews::ClearBars() { charts_->ClearCharts(); }

void SizeViews::SetRestored(bool on) { charts_->SetRestored(on); }

// The length comes from SettingsLoaded; until then it is 20.
void SizeViews::FillSizeRanking(TSizeFolder* current) { ranking_->FillSizeRanking(current, rankingLength_); }

void SizeViews::ClearSizeRanking() { ranking_->Clear(); }

void SizeViews::SettingsLoaded(const settings::MainWindowSettings& s) {
    views::ChartOptions o;
    o.markVisible = s.markVisible;
    o.showLegend = s.showLegend;
    o.toggle3D = s.toggle3D;
    o.explodeBiggest = s.explodeBiggest;
    o.elliptic = s.elypticPie;
    o.freeSpace = s.freeSpace;
    o.showHints = s.showHints;
    o.enableZoom = s.enableZoom;
    o.barsGradient = s.barsGradient;
    charts_->SetOptions(o);
    list_->SetUseExternalExplorer(s.useExternalExplorer);
    ranking_->SetUseExternalExplorer(s.useExternalExplorer);
    // Only stored here: the ranking keeps its rows until the next FillSizeRanking.
    rankingLength_ = s.folderListLength;
}

}  // namespace vantum::app
