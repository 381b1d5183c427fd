/*
 * RankFolders flattens a branch into a list of its folders ordered by the size of each folder's
 * own files. SizeRanking builds the group box, a flat tree view over a SizeRankingModel, the bar
 * delegate and the pop-up, and turns row clicks and menu actions into signals for the window.
 * FillSizeRanking sets the caption, trims the ranking and sets the bar scale before it hands the
 * rows to the model. The model keeps raw folder pointers, so Clear has to come before the tree
 * they point into is emptied or changed. The current folder and path come in through slots; the
 * current folder decides whether Properties and Delete are enabled.
 */
#include "views/size_ranking.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/prompts.h"
#include "views/size_ranking_model.h"

namespace vantum::views {

std::vector<TSizeFolder*> RankFolders(const TSizeFolder* folder) {
    std::vector<TSizeFolder*> out;
    // A null folder gives an empty ranking.
    if (!folder) return out;
    std::vector<TSizeFolder*> stack;
    // Subfolders are pushed in reverse so the first is popped first, which gives the pre-order
    // walk without recursion; folder itself is never pushed.
    for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        TSizeFolder* f = stack.back();
        stack.pop_back();
        out.push_back(f);
        for (auto it = f->SubFolders.rbegin(); it != f->SubFolders.rend(); ++it) stack.push_back(it->get());
    }
    // stable_sort keeps the pre-order among folders of equal FilesSize.
    std::stable_sort(out.begin(), out.end(),
                     [](const TSizeFolder* a, const TSizeFolder* b) { return a->FilesSize > b->FilesSize; });
    return out;
}

SizeRanking::SizeRanking(Prompts& prompts, FolderShell shell, QWidget* parent)
    : prompts_(prompts), shell_(std::move(shell)) {
    // Only the box has the given parent; the view and layout are children of the box and go with
    // it.
    box_ = new QGroupBox(parent);
    box_->setObjectName("SizeRankGB");
    view_ = new QTreeView(box_);
    view_->setObjectName("TopTenTree");
    auto* layout = new QVBoxLayout(box_);
    layout->addWidget(view_);

    model_ = new SizeRankingModel(this);
    view_->setModel(model_);
    // The delegate reads rankingMaxSize_ through a pointer, so the scale FillSizeRanking sets is
    // used at the next repaint; rows are 20 pixels high.
    view_->setItemDelegate(new SizeBarDelegate(&rankingMaxSize_, SizeRankingModel::ColBar, 20, view_));
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setAllColumnsShowFocus(true);
    view_->setSortingEnabled(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = view_->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);  // hot tracking; a click does not sort
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // One width per column, in column order; the loop runs over ColumnCount entries of this array.
    const int widths[] = {100, 100, 300, 100};
    for (int c = 0; c < SizeRankingModel::ColumnCount; ++c) header->resizeSection(c, widths[c]);

    connect(view_, &QTreeView::clicked, this, &SizeRanking::RowClicked);

    actSizeTreeOpenwithexplorer = new QAction("open with explorer", this);
    actSizeTreeOpenwithexplorer->setObjectName("actSizeTreeOpenwithexplorer");
    connect(actSizeTreeOpenwithexplorer, &QAction::triggered, this, &SizeRanking::OpenWithExplorer);
    DeletetoRecycleBin1 = new QAction("Delete to Recycle Bin", this);
    DeletetoRecycleBin1->setObjectName("DeletetoRecycleBin1");
    connect(DeletetoRecycleBin1, &QAction::triggered, this, [this] {
        QModelIndex row = view_->currentIndex();
        // With no focused row the action uses the first row; on an empty ranking index(0, 0) is
        // invalid, FolderAt gives null and nothing is emitted.
        if (!row.isValid()) row = model_->index(0, 0);
        if (TSizeFolder* folder = model_->FolderAt(row)) emit deleteRequested(folder);
    });
    MovetoZIP1 = new QAction("Move to archive", this);
    MovetoZIP1->setObjectName("MovetoZIP1");
    connect(MovetoZIP1, &QAction::triggered, this, [this] {
        QModelIndex row = view_->currentIndex();
        if (!row.isValid()) row = model_->index(0, 0);
        if (TSizeFolder* folder = model_->FolderAt(row)) emit moveToArchiveRequested(folder);
    });
    Properties2 = new QAction("Properties", this);
    Properties2->setObjectName("Properties2");
    // The action stays in the menu; UpdateEnabled disables it when there is no properties
    // callback.
    if (!shell_.showProperties) Properties2->setToolTip("No properties dialog is available on this desktop");
    connect(Properties2, &QAction::triggered, this, &SizeRanking::ShowProperties);

    popup_ = new QMenu(view_);
    popup_->setObjectName("TopTenPop");
    popup_->setToolTipsVisible(true);
    popup_->addAction(actSizeTreeOpenwithexplorer);
    popup_->addSeparator();
    popup_->addAction(DeletetoRecycleBin1);
    popup_->addAction(MovetoZIP1);
    popup_->addSeparator();
    popup_->addAction(Properties2);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(view_->viewport()->mapToGlobal(pos)); });
    // No current folder is set yet, so Properties and Delete start disabled.
    UpdateEnabled();
}

SizeRanking::~SizeRanking() {
    // box_ is a QPointer, so it is null when the box has already been deleted, and then there is
    // nothing to do.
    if (!box_) return;
    // A box without a parent belongs to this object and is deleted with its view; a box inside a
    // window stays, and its view is detached from the model, which is deleted with this object.
    if (!box_->parent()) delete box_.data();
    else view_->setModel(nullptr);
}

void SizeRanking::Clear() {
    model_->Clear();
    box_->setTitle(QString());
}

void SizeRanking::FillSizeRanking(TSizeFolder* current, int listLength) {
    if (!current) return;
    std::vector<TSizeFolder*> ranked = RankFolders(current);
    // The folder name is a byte string, decoded with the local file name encoding for the title.
    box_->setTitle(QString::fromLatin1(kCaptionPrefix) + QFile::decodeName(QByteArray::fromStdString(current->Name)));
    // listLength + 1 rows: the default 20 shows 21. A negative length shows none.
    const std::size_t wanted = listLength < 0 ? 0 : static_cast<std::size_t>(listLength) + 1;
    if (ranked.size() > wanted) ranked.resize(wanted);
    // The list is sorted largest first, so the front row sets the full scale; an empty ranking
    // keeps the previous scale.
    if (!ranked.empty()) rankingMaxSize_.Set(ranked.front()->FilesSize);
    // The one-argument SetRows drops any comparison the model held.
    model_->SetRows(std::move(ranked));
}

void SizeRanking::RowClicked() {
    QModelIndex row = view_->currentIndex();
    // As with the menu actions, no focused row means the first row, and an empty ranking does
    // nothing.
    if (!row.isValid()) row = model_->index(0, 0);
    const TSizeFolder* folder = model_->FolderAt(row);
    if (!folder) return;
    emit collapseExplorerTree();
    emit goToPath(QFile::decodeName(QByteArray::fromStdString(folder->Path())), true);
    emit selectFolderRow(folder);
}

void SizeRanking::OpenWithExplorer() {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    // Extended selection allows several rows; anything other than exactly one selected row gets
    // the same message.
    if (rows.size() != 1) {
        prompts_.Message("No item selected");
        return;
    }
    const TSizeFolder* folder = model_->FolderAt(rows.front());
    // Returns when the row has no folder, when the folder is gone, or when the desktop file
    // manager was asked to open it; only a folder for the window's own explorer goes on to the
    // signals.
    if (!folder || !views::OpenWithExplorer(shell_, useExternalExplorer_, folder->Path())) return;
    emit goToPath(QFile::decodeName(QByteArray::fromStdString(folder->Path())), true);
    emit explorerListRequested();
}

void SizeRanking::ShowProperties() {
    // Shows the window's current path, not the ranking row, re-encoded to bytes with
    // QFile::encodeName.
    if (!currentFolder_ || !shell_.showProperties) return;
    shell_.showProperties(QFile::encodeName(currentPath_).toStdString());
}

void SizeRanking::SetCurrentFolder(TSizeFolder* folder) {
    currentFolder_ = folder;
    UpdateEnabled();
}

void SizeRanking::UpdateEnabled() {
    // Properties needs both a current folder and a properties callback; Delete needs only the
    // current folder.
    Properties2->setEnabled(currentFolder_ && shell_.showProperties);
    DeletetoRecycleBin1->setEnabled(currentFolder_ != nullptr);
}

}  // namespace vantum::views
