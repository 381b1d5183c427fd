/*
 * Sets up the size tree view `vst` over a SizeTreeModel with a bar delegate, a change column, a
 * header that sorts on clicks and the `FolderListPopUp` menu, and turns clicks, keys and menu
 * actions into signals for the window. FillSizeTreeList clears the model, adds the chosen folder
 * as the only top row and walks its whole branch to set the bar scale, while the model supplies
 * deeper rows on demand. SetComparison passes the matched changes to the model, moves the change
 * column next to the names and opens the top row again after the reset. The current folder decides
 * whether Delete and the menu's expand and collapse actions are enabled.
 */
#include "views/size_tree_list.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <algorithm>

#include "gui/prompts.h"
#include "views/keyboard_selection.h"
#include "views/size_tree_model.h"
#include "views/tree_line_view.h"

namespace vantum::views {

int FullSizeTreeBarWidth(int panelWidth, int nameWidth, int filesWidth, int cumulatedWidth) {
    // Example: an 800-pixel panel with columns of 210, 120 and 120 pixels leaves a 350-pixel bar
    // column; a panel narrower than those columns gives 0, never a negative width.
    return std::max(0, panelWidth - nameWidth - filesWidth - cumulatedWidth);
}

namespace {

QAction* MakeAction(QObject* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

// actExpandSizeTree and Action5 come from the window's menu and may be null; every use below
// checks them.
SizeTreeList::SizeTreeList(Prompts& prompts, FolderShell shell, QWidget* viewParent, SizeTreeMenuActions menu)
    : actExpandSizeTree(menu.expandSizeTree), Action5(menu.collapseSizeTree), prompts_(prompts),
      shell_(std::move(shell)) {
    vst_ = new TreeLineView(viewParent);
    vst_->setObjectName("vst");
    model_ = new SizeTreeModel(this);
    vst_->setModel(model_);
    // Row height 0 keeps the style's height; the delegate reads maxFolderSize_ and changeScale_
    // through pointers, so the values FillSizeTreeList and SetComparison set are used at the next
    // repaint.
    auto* delegate = new SizeBarDelegate(&maxFolderSize_, SizeTreeModel::ColBar, 0, vst_);
    delegate->SetChangeColumn(SizeTreeModel::ColChange, &changeScale_);
    vst_->setItemDelegate(delegate);
    vst_->setSelectionMode(QAbstractItemView::SingleSelection);
    vst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vst_->setAllColumnsShowFocus(true);
    vst_->setRootIsDecorated(true);
    vst_->setUniformRowHeights(true);  // keeps full expand of large trees linear
    vst_->setAnimated(false);
    vst_->setSortingEnabled(false);  // header clicks sort through HeaderClicked
    vst_->setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* header = vst_->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {210, 200, 120, 120};
    // The loop sets widths only for the columns before ColChange, which gets its width in
    // SetComparison; widths has four entries, so ColChange must not be above 4.
    for (int c = 0; c < SizeTreeModel::ColChange; ++c) header->resizeSection(c, widths[c]);
    connect(header, &QHeaderView::sectionClicked, this, &SizeTreeList::HeaderClicked);

    // The list's click event carries no row: the focused row is taken.
    connect(vst_, &QTreeView::clicked, this, [this] { ShowTreeRow(); });
    // Activating a row, as with Enter, shows it just as a click does.
    connect(vst_, &QTreeView::activated, this, [this] { ShowTreeRow(); });
    // Arrows and type-ahead make a row current as a click does, charts included.
    new KeyboardSelection(vst_, [this](const QModelIndex& row) { ShowTreeRow(row); });

    actSizeTreeOpenwithexplorer = MakeAction(this, "actSizeTreeOpenwithexplorer", "open with explorer");
    connect(actSizeTreeOpenwithexplorer, &QAction::triggered, this, &SizeTreeList::OpenWithExplorer);

    MnuDeleteFolder = MakeAction(this, "MnuDeleteFolder", "Delete to Recycle Bin");
    connect(MnuDeleteFolder, &QAction::triggered, this, [this] {
        // Unlike the ranking, there is no fallback to the first row: without a current row nothing
        // is emitted.
        if (TSizeFolder* folder = model_->FolderAt(vst_->currentIndex())) emit deleteRequested(folder);
    });

    MoveFolder1 = MakeAction(this, "MoveFolder1", "Move to archive");
    MoveFolder1->setToolTip("Moves the folder's contents into a zip archive inside it");
    connect(MoveFolder1, &QAction::triggered, this, [this] {
        if (TSizeFolder* folder = model_->FolderAt(vst_->currentIndex())) emit moveToArchiveRequested(folder);
    });

    actExpand = MakeAction(this, "actExpand", "Size tree: Full expand");
    actcollapse = MakeAction(this, "actcollapse", "Size tree: Full collapse");
    // The menu's actions and the pop-up's own action reach the same view slot; null ones are
    // skipped.
    for (QAction* a : {actExpand, actExpandSizeTree})
        if (a) connect(a, &QAction::triggered, vst_, &QTreeView::expandAll);
    for (QAction* a : {actcollapse, Action5})
        if (a) connect(a, &QAction::triggered, vst_, &QTreeView::collapseAll);

    popup_ = new QMenu(vst_);
    popup_->setObjectName("FolderListPopUp");
    popup_->addAction(MnuDeleteFolder);
    popup_->addAction(MoveFolder1);
    popup_->addSeparator();
    popup_->addAction(actSizeTreeOpenwithexplorer);
    popup_->addSeparator();
    popup_->addAction(actExpand);
    popup_->addAction(actcollapse);
    connect(vst_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(vst_->viewport()->mapToGlobal(pos)); });

    UpdateEnabled();
}

SizeTreeList::~SizeTreeList() {
    // The view may belong to a window that outlives the controller: detach it from the model.
    if (!vst_) return;
    // A view without a parent belongs to this object and is deleted; a view inside a window stays,
    // detached from the model, which is deleted with this object.
    if (!vst_->parent()) delete vst_.data();
    else vst_->setModel(nullptr);
}

void SizeTreeList::Clear() { model_->Clear(); }

QModelIndex SizeTreeList::AddFolderRow(const QModelIndex& parent, TSizeFolder* folder) {
    return model_->AddFolderRow(parent, folder);
}

void SizeTreeList::FillSizeTreeList(TSizeFolder* folder) {
    Clear();
    // The scale belongs to the tree shown: a bigger tree shown before must not flatten the bars.
    maxFolderSize_.Set(0);
    if (!folder) return;
    // The chosen folder is the single top row; its subfolders come from the model when the row is
    // expanded.
    const QModelIndex first = AddFolderRow({}, folder);
    // When the branch starts at the tree's top folder, that folder is skipped, so the full scale
    // is the largest cumulated size below it; a folder without a tree has no top, and every folder
    // counts.
    const TSizeFolder* top = folder->Tree() ? folder->Tree()->Top() : nullptr;
    // Every folder of the branch goes through the scale; the rows themselves come on demand.
    std::vector<const TSizeFolder*> stack{folder};
    while (!stack.empty()) {
        const TSizeFolder* f = stack.back();
        stack.pop_back();
        if (f != top) maxFolderSize_.Raise(f->CumulatedSize());
        // The walk is depth first with an explicit stack; order does not matter for a maximum.
        for (const auto& sub : f->SubFolders) stack.push_back(sub.get());
    }
    vst_->expand(first);
}

void SizeTreeList::SetComparison(std::shared_ptr<const Comparison> comparison) {
    // With no comparison given and none shown there is nothing to reset; a null comparison while
    // one is shown removes it.
    if (!comparison && !model_->CurrentComparison()) return;
    // The scale is set before the model reset, so the first repaint after it already uses the new
    // full scale.
    changeScale_ = comparison ? comparison->maxChange : 0;
    const bool shown = comparison != nullptr;
    model_->SetComparison(std::move(comparison));
    if (shown) {
        // Right after the names: the change is what the user looks for, also in a narrow panel.
        QHeaderView* header = vst_->header();
        header->resizeSection(SizeTreeModel::ColChange, kChangeColumnWidth);
        // Moves the change column to the second visual position from wherever it is; the user can
        // still move it afterwards.
        if (header->visualIndex(SizeTreeModel::ColChange) != 1)
            header->moveSection(header->visualIndex(SizeTreeModel::ColChange), 1);
    }
    // The reset collapsed every row: the first one opens again, as after a fill.
    if (model_->rowCount() > 0) vst_->expand(model_->index(0, 0));
}

void SizeTreeList::SetNotes(bool partial, std::vector<std::string> unfinished) {
    model_->SetNotes(partial, std::move(unfinished));
}

void SizeTreeList::SelectFolderRow(const TSizeFolder* folder) {
    // Everything is collapsed first, so only the path to the chosen folder is open afterwards; a
    // folder that is not in the tree shown leaves the list fully collapsed.
    vst_->collapseAll();
    const QModelIndex row = model_->IndexOf(folder);
    if (!row.isValid()) return;
    // Every ancestor is expanded, walking up from the parent, so the row can be shown and scrolled
    // to.
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) vst_->expand(up);
    // ClearAndSelect with Rows makes this row current and the only selected row.
    vst_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vst_->expand(row);
    vst_->scrollTo(row);
}

void SizeTreeList::ShowTreeRow(const QModelIndex& given) {
    // A row given by the keyboard comes first, then the current row, then the first row; on an
    // empty list nothing happens.
    QModelIndex row = given.isValid() ? given : vst_->currentIndex();
    if (!row.isValid()) row = model_->index(0, 0);
    TSizeFolder* folder = model_->FolderAt(row);
    if (!folder) return;
    // The actions' enabled state changes before the signals go out to the window.
    SetCurrentFolder(folder);
    emit currentFolderChosen(folder);
    emit goToPath(QFile::decodeName(QByteArray::fromStdString(folder->Path())), true);
}

void SizeTreeList::ApplySortMode(SortMode mode) {
    // Without a current folder nothing is sorted; sort modes other than these two leave the order
    // as it is.
    if (!currentFolder_) return;
    if (mode == SortMode::ByName) model_->sort(SizeTreeModel::ColName, Qt::AscendingOrder);
    else if (mode == SortMode::BySize) model_->sort(SizeTreeModel::ColCumulated, Qt::DescendingOrder);
}

void SizeTreeList::HeaderClicked(int column) {
    // One direction is shared by all columns and flips on every click: two clicks on one column
    // sort it one way and then the other, and a click on another column continues the flip.
    headerDirection_ = headerDirection_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    model_->sort(column, headerDirection_);
}

void SizeTreeList::SetCurrentFolder(TSizeFolder* folder) {
    currentFolder_ = folder;
    UpdateEnabled();
}

void SizeTreeList::UpdateEnabled() {
    const bool has = currentFolder_ != nullptr;
    for (QAction* a : {actExpandSizeTree, Action5})
        if (a) a->setEnabled(has);
    MnuDeleteFolder->setEnabled(has);
}

int SizeTreeList::ChangeWidth() const {
    // Without a change column in the model it adds no width to the bar calculation.
    return model_->columnCount() > SizeTreeModel::ColChange ? vst_->header()->sectionSize(SizeTreeModel::ColChange) : 0;
}

void SizeTreeList::FitBarColumn(int clientWidth) {
    const QHeaderView* h = vst_->header();
    // The bar column takes whatever the name, files, cumulated and change columns leave of the
    // client width.
    vst_->setColumnWidth(SizeTreeModel::ColBar,
                         FullSizeTreeBarWidth(clientWidth, h->sectionSize(SizeTreeModel::ColName),
                                              h->sectionSize(SizeTreeModel::ColFiles),
                                              h->sectionSize(SizeTreeModel::ColCumulated) + ChangeWidth()));
}

void SizeTreeList::OpenWithExplorer() {
    // Selection is single, so the first selected row is the only one; with none, the message is
    // shown.
    const QModelIndexList rows = vst_->selectionModel()->selectedRows();
    const TSizeFolder* folder = rows.isEmpty() ? nullptr : model_->FolderAt(rows.front());
    if (!folder) {
        prompts_.Message("No item selected");
        return;
    }
    // Returns when the folder is gone or the desktop file manager was asked to open it; only a
    // folder for the window's own explorer goes on to the signals.
    if (!views::OpenWithExplorer(shell_, useExternalExplorer_, folder->Path())) return;
    emit goToPath(QFile::decodeName(QByteArray::fromStdString(folder->Path())), true);
    emit explorerListRequested();
}

}  // namespace vantum::views
