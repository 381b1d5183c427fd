/*
 * Connects the window's chart actions and a popup menu of its own to a bar chart and a pie chart,
 * and turns clicks on chart entries into path and request signals. ShowFolderCharts sorts a folder
 * and builds one shared ChartModel for both charts. When growth is shown, the bars get a separate
 * growth model. Clicks set currentPath_ and, on a right click, the popup target path and kind,
 * which UpdateActions and the delete and move handlers read later. The "Folder content" submenu is
 * listed from disk only when it is about to show, and a 20 ms timer turns the pie while a rotate
 * action is checked.
 */
#include "views/charts_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include "core/size_tree.h"
#include "platform/dir_listing.h"
#include "views/bar_chart.h"
#include "views/pie_chart.h"
#include "views/size_texts.h"

namespace vantum::views {

namespace {

// A folder of a million entries must not turn into a menu that takes minutes to build.
constexpr int kMaxMenuEntries = 1000;

// Uses Qt's local 8-bit file name decoding; the byte path itself is kept for opening files and
// listing folders.
QString Decode(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string WithSlash(std::string path) {
    // Appends a slash only when one is missing, and an empty path becomes "/". For example, "a/b"
    // gives "a/b/" and "a/b/" stays as it is.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// An entry of the chart popup, which only the charts show.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption) {
    // The action is parented to owner, so Qt deletes it together with the controller.
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

ChartsController::ChartsController(Bars* bars, Pies* pies, const ChartActions& actions, QObject* parent)
    : QObject(parent), actLabels(actions.labels), actshowLegend(actions.showLegend), act3D(actions.threeD),
      actExplode(actions.explode), actElypticPie(actions.ellipticPie), actFreeSpace(actions.freeSpace),
      actShowHints2(actions.showHints), actRotateLeft(actions.rotateLeft), actRotateRight(actions.rotateRight),
      actBarsSpread(actions.barsSpread), actBarsUp(actions.barsUp), actBarsDown(actions.barsDown),
      actBarsNormal(actions.barsNormal), bars_(bars), pies_(pies), drives_(SystemDriveQuery()),
      icons_(std::make_unique<QFileIconProvider>()) {
    rotateGroup_ = new QActionGroup(this);
    // ExclusiveOptional allows at most one rotate direction to be checked but also allows none,
    // which is the state in which OnRotationChanged stops the timer.
    rotateGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    rotateGroup_->addAction(actRotateLeft);
    rotateGroup_->addAction(actRotateRight);

    QStyle* style = bars_->style();

    // The menu is parented to the bar chart widget and handed to both charts, so one set of
    // entries serves either chart.
    ChartPopUp = new QMenu(bars_);
    ChartPopUp->setObjectName(QStringLiteral("ChartPopUp"));
    // Starts empty and is filled from disk in OnPopupAboutToShow; each entry's tooltip is its full
    // path.
    Contentoffolder1 = ChartPopUp->addMenu(style->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Folder content"));
    Contentoffolder1->setObjectName(QStringLiteral("Contentoffolder1"));
    Contentoffolder1->setToolTipsVisible(true);
    ChartPopUp->addSeparator();
    actPoPDelFolder = MakeAction(this, "actPoPDelFolder", QStringLiteral("Delete folder to recycle bin"));
    actPoPDelFolder->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    ChartPopUp->addAction(actPoPDelFolder);
    actPopMoveFolder = MakeAction(this, "actPopMoveFolder", QStringLiteral("Move folder to zip archive"));
    ChartPopUp->addAction(actPopMoveFolder);
    ChartPopUp->addSeparator();
    actPopRefresh = MakeAction(this, "actPopRefresh", QStringLiteral("Refresh charts"));
    actPopRefresh->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    ChartPopUp->addAction(actPopRefresh);
    ChartPopUp->addSeparator();
    actPopShowInVantu = MakeAction(this, "actPopShowInVantu", QStringLiteral("Show in Vantu Explorer"));
    actPopShowInVantu->setIcon(style->standardIcon(QStyle::SP_DirIcon));
    actPopShowinExpl = MakeAction(this, "actPopShowinExpl", QStringLiteral("Show in Explorer"));
    actPopShowinExpl->setIcon(style->standardIcon(QStyle::SP_DirLinkIcon));
    ChartPopUp->addAction(actPopShowInVantu);
    ChartPopUp->addAction(actPopShowinExpl);
    ChartPopUp->addSeparator();
    Properties1 = MakeAction(this, "Properties1", QStringLiteral("Properties"));
    Properties1->setIcon(style->standardIcon(QStyle::SP_FileDialogInfoView));
    ChartPopUp->addAction(Properties1);
    bars_->SetPopupMenu(ChartPopUp);
    pies_->SetPopupMenu(ChartPopUp);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each tick turns the pie by one degree, so a 20 ms interval gives about 50 degrees a second.
    Timer1->setInterval(20);

    // actFreeSpace is not connected here, because it only changes how ShowFolderCharts builds the
    // model.
    for (QAction* a : {actLabels, actshowLegend, act3D, actExplode, actElypticPie, actShowHints2})
        connect(a, &QAction::toggled, this, [this] { ApplyOptions(); });
    connect(actRotateLeft, &QAction::toggled, this, [this] { OnRotationChanged(); });
    connect(actRotateRight, &QAction::toggled, this, [this] { OnRotationChanged(); });
    connect(Timer1, &QTimer::timeout, this, [this] { OnTick(); });

    // Switches the bars to paging at 20 points per page and shows the last page. The viewChanged
    // signal then lets UpdateActions swap which paging actions are enabled.
    connect(actBarsSpread, &QAction::triggered, this, [this] {
        bars_->SetPointsPerPage(20);
        bars_->ShowLastPage();
    });
    // Scrolls by a page less two points, so two points of the old page stay in view; with 20 per
    // page each step moves 18 points.
    connect(actBarsUp, &QAction::triggered, this, [this] { bars_->Scroll(bars_->PointsPerPage() - 2); });
    connect(actBarsDown, &QAction::triggered, this, [this] { bars_->Scroll(2 - bars_->PointsPerPage()); });
    connect(actBarsNormal, &QAction::triggered, this, [this] { bars_->ResetView(); });
    connect(bars_, &Bars::viewChanged, this, [this] { UpdateActions(); });

    connect(actPoPDelFolder, &QAction::triggered, this, [this] {
        if (!tree_ || !chartTargetIsFolder_ || chartTargetPath_.empty()) return;
        // FindFolder falls back to the top folder: only the exact folder may go.
        std::string path = chartTargetPath_;
        // OnEntryClicked stores the target with a trailing slash, but tree paths are compared
        // without one. A lone "/" keeps its slash.
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        TSizeFolder* folder = tree_->FindFolder(path);
        // Refusing the top folder and any inexact match keeps a fallback result of FindFolder from
        // being deleted instead of the clicked folder.
        if (folder && folder != tree_->Top() && folder->Path() == path) emit deleteRequested(folder);
    });
    connect(actPopMoveFolder, &QAction::triggered, this, [this] {
        if (!tree_ || !currentFolder_) return;
        std::string path = chartTargetPath_;
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        TSizeFolder* folder = chartTargetIsFolder_ ? tree_->FindFolder(path) : nullptr;
        // For the files or free-space entry, or a folder that is not found exactly, the request
        // falls back to the folder being shown.
        if (!folder || folder->Path() != path) folder = currentFolder_;
        emit moveToArchiveRequested(folder);
    });
    connect(actPopRefresh, &QAction::triggered, this, [this] {
        if (currentFolder_) emit refreshBranchRequested();
    });
    // currentPath_ is set by every accepted click on an entry to that entry's target.
    connect(actPopShowInVantu, &QAction::triggered, this, [this] { emit showInExplorerRequested(currentPath_); });
    connect(actPopShowinExpl, &QAction::triggered, this, [this] { emit showInFileManagerRequested(currentPath_); });
    connect(Properties1, &QAction::triggered, this, [this] {
        if (currentFolder_) emit folderPropertiesRequested(currentPath_);
    });
    connect(ChartPopUp, &QMenu::aboutToShow, this, [this] { OnPopupAboutToShow(); });

    // Each lambda captures the chart that sent the signal, so the shared handlers can tell the
    // bars from the pies.
    for (ChartView* chart : {static_cast<ChartView*>(bars_), static_cast<ChartView*>(pies_)}) {
        connect(chart, &ChartView::entryClicked, this,
                [this, chart](int index, Qt::MouseButton button) { OnEntryClicked(chart, index, button); });
        connect(chart, &ChartView::entryHovered, this, [this, chart](int index) { OnEntryHovered(chart, index); });
        // Emptying the submenu on a press, and on a pie release, makes the next popup list the
        // path that the click has just chosen.
        connect(chart, &ChartView::mousePressed, this, [this] { ClearFolderContent(); });
        // Lets eventFilter swallow tooltip events on the chart while hints are off.
        chart->installEventFilter(this);
    }
    connect(pies_, &ChartView::mouseReleased, this, [this] { ClearFolderContent(); });

    // Pushes the defaults into the actions and charts, so checked states and chart looks agree
    // from the start.
    SetOptions(ChartOptions{});
    UpdateActions();
}

ChartsController::~ChartsController() = default;

void ChartsController::SetOptions(const ChartOptions& o) {
    // The blockers stop each setChecked from firing ApplyOptions; the single call at the end
    // applies everything at once.
    const QSignalBlocker b1(actLabels), b2(actshowLegend), b3(act3D), b4(actExplode), b5(actElypticPie),
        b6(actFreeSpace), b7(actShowHints2);
    actLabels->setChecked(o.markVisible);
    actshowLegend->setChecked(o.showLegend);
    act3D->setChecked(o.toggle3D);
    actExplode->setChecked(o.explodeBiggest);
    actElypticPie->setChecked(o.elliptic);
    actFreeSpace->setChecked(o.freeSpace);
    actShowHints2->setChecked(o.showHints);
    // Zoom and gradient have no action of their own, so fields keep them for ApplyOptions and
    // Options.
    enableZoom_ = o.enableZoom;
    barsGradient_ = o.barsGradient;
    ApplyOptions();
}

ChartOptions ChartsController::Options() const {
    ChartOptions o;
    o.markVisible = actLabels->isChecked();
    o.showLegend = actshowLegend->isChecked();
    o.toggle3D = act3D->isChecked();
    o.explodeBiggest = actExplode->isChecked();
    o.elliptic = actElypticPie->isChecked();
    o.freeSpace = actFreeSpace->isChecked();
    o.showHints = actShowHints2->isChecked();
    o.enableZoom = enableZoom_;
    o.barsGradient = barsGradient_;
    return o;
}

void ChartsController::ApplyOptions() {
    for (ChartView* chart : {static_cast<ChartView*>(bars_), static_cast<ChartView*>(pies_)}) {
        chart->SetMarksVisible(actLabels->isChecked());
        chart->SetLegendVisible(actshowLegend->isChecked());
        chart->Set3D(act3D->isChecked());
    }
    pies_->SetExplodeBiggest(actExplode->isChecked());
    pies_->SetElliptic(actElypticPie->isChecked());
    bars_->SetZoomEnabled(enableZoom_);
    bars_->SetGradient(barsGradient_);
    // Also hides a tooltip that is already showing; eventFilter blocks any later ones.
    if (!actShowHints2->isChecked()) QToolTip::hideText();
}

void ChartsController::UpdateActions() {
    // Zero points per page means the bars are unpaged. Only Spread is then enabled, and the three
    // paging actions are enabled only while paged.
    const bool paged = bars_->PointsPerPage() > 0;
    actBarsSpread->setEnabled(!paged);
    actBarsUp->setEnabled(paged);
    actBarsDown->setEnabled(paged);
    actBarsNormal->setEnabled(paged);
    const bool haveFolder = currentFolder_ != nullptr;
    actRotateLeft->setEnabled(haveFolder);
    actRotateRight->setEnabled(haveFolder);
    actPopRefresh->setEnabled(haveFolder);
    // Only a folder entry can go: the files entry stands for the shown folder itself.
    actPoPDelFolder->setEnabled(haveFolder && tree_ && tree_->Top() && chartTargetIsFolder_);
    Properties1->setEnabled(haveFolder && propertiesAvailable_);
    // Move stays enabled for a files entry too, because its handler falls back to the shown
    // folder.
    actPopMoveFolder->setEnabled(haveFolder && tree_ && tree_->Top());
}

void ChartsController::SetPropertiesAvailable(bool on) {
    propertiesAvailable_ = on;
    UpdateActions();
}

void ChartsController::SetCurrentFolder(TSizeFolder* folder) {
    currentFolder_ = folder;
    UpdateActions();
}

void ChartsController::ShowFolderCharts(TSizeFolder* folder, SortMode mode) {
    if (!folder) return;
    // Drops any paging, so a newly shown folder starts unpaged.
    bars_->SetPointsPerPage(0);
    SortForCharts(*folder, mode);
    ChartBuildOptions options;
    options.scanAllDrives = scanAllDrives_;
    options.showFreeSpace = actFreeSpace->isChecked();
    options.drives = drives_;
    // One immutable model is shared by both charts and kept in model_ for Model().
    auto model = std::make_shared<const ChartModel>(BuildChartModel(*folder, options));
    model_ = model;
    const QString partial = partial_ ? QStringLiteral(" (partial)") : QString();
    for (ChartView* chart : {static_cast<ChartView*>(bars_), static_cast<ChartView*>(pies_)}) {
        chart->SetTitle(model->title + partial);
        chart->SetModel(model);
        chart->SetFreeSpaceText(model->freeSpaceText.value_or(QString()));
    }
    if (ShowingGrowth()) {
        // Growth may be negative, which a pie cannot show: only the bars change.
        auto growth = std::make_shared<const ChartModel>(BuildGrowthChartModel(*folder, comparison_->diff));
        bars_->SetTitle(growth->title + partial);
        bars_->SetModel(growth);
        bars_->SetFreeSpaceText(QString());
    }
    // Set before UpdateActions, so the enabled states follow the folder just shown.
    currentFolder_ = folder;
    UpdateActions();
}

void ChartsController::ClearCharts() {
    bars_->ResetView();
    // Back to the look before the first scan: nothing of the dropped tree may stay.
    for (ChartView* chart : {static_cast<ChartView*>(bars_), static_cast<ChartView*>(pies_)}) {
        chart->ClearSeries();
        chart->SetTitle(kNoChartTitle);
        chart->SetFreeSpaceText(QString());
    }
    model_.reset();
    // With the comparison gone, ShowingGrowth stays false until a new comparison is set.
    comparison_.reset();
    currentFolder_ = nullptr;
    chartTargetPath_.clear();
    chartTargetIsFolder_ = false;
    ClearFolderContent();
    UpdateActions();
}

void ChartsController::SetRestored(bool on) {
    bars_->SetRestoredVisible(on);
    pies_->SetRestoredVisible(on);
}

QString ChartsController::HoverText(const ChartView* chart, int index) const {
    const ChartModel* model = chart->Model();
    // Without a model, for example after ClearCharts, the text is empty.
    return model ? model->MarkText(index) : QString();
}

void ChartsController::OnEntryClicked(ChartView* chart, int index, Qt::MouseButton button) {
    const ChartModel* model = chart->Model();
    // Ignores clicks when there is no model or folder, when the index is outside the model, and
    // for buttons other than left and right.
    if (!model || !currentFolder_ || index < 0 || index >= model->count()) return;
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    const ChartEntry& entry = model->entries[static_cast<size_t>(index)];
    // A gone folder has nothing to show; its pop-up acts on the folder shown.
    if (entry.kind == ChartEntryKind::GoneFolder && button == Qt::LeftButton) return;
    // If the shown folder's path equals kAllDrives the base is empty. Otherwise it is the path
    // with a slash, so "/home/u" gives "/home/u/".
    const std::string base = currentFolder_->Path() == kAllDrives ? std::string() : WithSlash(currentFolder_->Path());
    // Both left and right clicks on the bars ask for the tree list.
    if (chart == bars_) emit treeListRequested();
    // The entry's own path rather than base + label: labels are for display and may have lost
    // bytes that are not valid in the locale's encoding.
    const std::string target = entry.kind == ChartEntryKind::Folder ? WithSlash(entry.path) : base;
    currentPath_ = target;
    emit currentPathChanged(target);
    // A right click records the target and whether it is a folder for the popup, then refreshes
    // the enabled entries. A left click asks for a drill-down instead.
    if (button == Qt::RightButton) {
        chartTargetPath_ = target;
        chartTargetIsFolder_ = entry.kind == ChartEntryKind::Folder;
        UpdateActions();
        emit chartTargetPathChanged(target);
    } else {
        emit drillDownRequested(target);
    }
}

void ChartsController::OnEntryHovered(ChartView* chart, int index) {
    // On the pie, the previous tooltip is hidden on every hover change.
    if (chart == pies_) QToolTip::hideText();
    // A negative index means no entry is under the mouse; the tooltip then holds only the two
    // usage lines.
    const QString text = index >= 0 ? HoverText(chart, index) : QString();
    emit hoverTextChanged(text);
    chart->setToolTip(text + QStringLiteral("\nLeft click to visualize folder\nRight click to open menu"));
}

bool ChartsController::eventFilter(QObject* watched, QEvent* event) {
    // Swallowing the event keeps the tooltip set in OnEntryHovered hidden while hints are off;
    // every other event passes on.
    if (event->type() == QEvent::ToolTip && !actShowHints2->isChecked() &&
        (watched == bars_ || watched == pies_))
        return true;
    return QObject::eventFilter(watched, event);
}

void ChartsController::OnRotationChanged() {
    if (actRotateLeft->isChecked() || actRotateRight->isChecked())
        Timer1->start();
    else
        Timer1->stop();  // an idle tick would change nothing
}

void ChartsController::OnTick() {
    // Right subtracts one modulo 360, so 0 gives 359; left adds one, so 359 gives 0. The exclusive
    // group keeps at most one of them checked.
    if (actRotateRight->isChecked())
        pies_->SetRotation((pies_->Rotation() + 359) % 360);
    else if (actRotateLeft->isChecked())
        pies_->SetRotation((pies_->Rotation() + 1) % 360);
}

void ChartsController::ClearFolderContent() {
    // clear() deletes only the actions the menu owns, while the menus made by addMenu are separate
    // children, so they are scheduled for deletion here.
    for (QMenu* sub : Contentoffolder1->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
    Contentoffolder1->clear();
}

void ChartsController::OnPopupAboutToShow() {
    // Rebuilds only when the submenu holds at most one action, for example after a press emptied
    // it; otherwise the earlier listing is reused.
    if (Contentoffolder1->actions().size() <= 1) {
        ClearFolderContent();
        FillFolderMenu(Contentoffolder1, currentPath_);
    }
}

void ChartsController::FillFolderMenu(QMenu* menu, const std::string& folder) {
    // An empty path, as before any click, leaves the menu empty.
    if (folder.empty()) return;
    const std::string base = WithSlash(folder);
    int added = 0;
    for (const platform::DirEntry& e : platform::ListFolder(folder)) {
        // The post-increment compares the count before this entry. Entries 0 to 999 are added, and
        // the 1001st adds a disabled "..." instead and stops.
        if (added++ == kMaxMenuEntries) {
            menu->addAction(QStringLiteral("..."))->setEnabled(false);
            break;
        }
        const std::string path = base + e.name;
        const QString qpath = Decode(path);
        QString caption = QFile::decodeName(QByteArray::fromStdString(e.name));
        // A single & in a menu caption marks a mnemonic, so each one is doubled to show the name
        // unchanged.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (e.kind == platform::EntryKind::Folder) {
            QMenu* sub = menu->addMenu(icons_->icon(QFileIconProvider::Folder), caption);
            sub->setToolTipsVisible(true);
            sub->menuAction()->setToolTip(qpath);
            // The placeholder keeps the submenu non-empty until it is opened; only then is the
            // folder listed from disk.
            QAction* placeholder = sub->addAction(caption);
            placeholder->setToolTip(qpath);
            connect(sub, &QMenu::aboutToShow, this, [this, sub, path] {
                // More than one action means the submenu was filled already.
                if (sub->actions().size() > 1) return;
                FillFolderMenu(sub, path);
                const QList<QAction*> items = sub->actions();
                if (!items.isEmpty()) {
                    // After the fill, the first action is the placeholder, and removing it leaves
                    // only the listing. An empty folder ends with no entries.
                    sub->removeAction(items.first());
                    delete items.first();
                }
            });
        } else {
            // The size goes in the menu's right column, where shortcuts would stand.
            const QString size = SizeCellText(static_cast<double>(e.size) / 1024.0 / 1024.0);
            QAction* item = menu->addAction(icons_->icon(QFileInfo(qpath)), caption + QLatin1Char('\t') + size);
            item->setToolTip(qpath);
            // Passes the byte path, not the decoded text, so the window opens the exact file.
            connect(item, &QAction::triggered, this, [this, path] { emit openWithShellRequested(path); });
        }
    }
}

}  // namespace vantum::views
