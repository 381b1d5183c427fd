/*
 * Backs the size tree list with an item model that reads rows straight from the TSizeFolder tree:
 * root-level rows are kept in roots_, and child lists are built lazily per parent in children_,
 * with rowOf_ caching each materialised folder's row. Sorting never touches the tree; it bumps
 * generation_, and each cached child list re-sorts itself on its next use in ChildrenOf. A
 * comparison adds gone folders of the older tree as extra children, appended after the present
 * ones and mapped back to their listed parent in goneParent_. SetComparison and Clear reset the
 * model and drop every cache, so the view must re-expand afterwards.
 */
#include "views/size_tree_model.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <cstring>
#include <algorithm>
#include <cmath>

#include "views/row_icons.h"
#include "views/size_bar_delegate.h"
#include "views/size_texts.h"

namespace vantum::views {

namespace {

// Case-insensitive for A to Z only, by byte value otherwise.
int ComparePaths(const std::string& a, const std::string& b) {
    // Only the common prefix is compared byte by byte; for example "abc" against "ABD" compares
    // 'C' with 'D' and gives -1.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only ASCII a to z are folded to upper case; other bytes, including those of multi-byte
        // names, compare by raw value.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal prefix the shorter string sorts first, so "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Sizes closer than 0.001 MB compare equal.
int CompareSizes(double a, double b) {
    // Truncating the scaled difference drops anything under one thousandth; for example 1.0004
    // against 1.0 gives trunc(0.4) = 0, so the two compare equal.
    const double d = std::trunc(a * 1000 - b * 1000);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

SizeTreeModel::SizeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void SizeTreeModel::SetNotes(bool partial, std::vector<std::string> unfinished) {
    partial_ = partial;
    unfinished_ = std::move(unfinished);
    // Only the first row shows "(partial)" and the unfinished list, so only its cells are
    // refreshed; an empty list has no row to refresh.
    if (!roots_.empty()) emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
}

namespace {

QString DecodedName(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// "Not finished: a, b and 3 more" for the first row of a stopped scan.
QString UnfinishedText(const std::vector<std::string>& paths) {
    constexpr std::size_t kNamed = 10;
    QStringList named;
    // At most kNamed paths are named; with 12 paths the text names 10 and ends with " and 2 more".
    for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i) named << DecodedName(paths[i]);
    QString text = QStringLiteral("Scan stopped. Not finished: ") + named.join(QStringLiteral(", "));
    if (paths.size() > kNamed) text += QStringLiteral(" and %1 more").arg(paths.size() - kNamed);
    return text;
}

}  // namespace

int SizeTreeModel::CompareRows(const TSizeFolder& a, const TSizeFolder& b, int column) const {
    // Growth goes through the same 0.001 tolerance as the size columns.
    if (column == ColChange) return CompareSizes(Growth(&a), Growth(&b));
    return Compare(a, b, column);
}

double SizeTreeModel::Growth(const TSizeFolder* f) const {
    if (!comparison_) return 0;
    // A gone folder lives only in the older tree, so its change is found by its older pointer; a
    // present folder is found by its own pointer.
    const FolderChange* c = IsGone(f) ? comparison_->diff.FindOlder(f) : comparison_->diff.Find(f);
    return c ? c->Growth() : 0;
}

const FolderChange* SizeTreeModel::ChangeAt(const QModelIndex& index) const {
    const TSizeFolder* f = NodeAt(index);
    if (!f || !comparison_) return nullptr;
    return IsGone(f) ? comparison_->diff.FindOlder(f) : comparison_->diff.Find(f);
}

void SizeTreeModel::SetComparison(std::shared_ptr<const Comparison> comparison) {
    // Rows and the column count both change, so this is a full reset rather than row inserts.
    beginResetModel();
    comparison_ = std::move(comparison);
    goneUnder_.clear();
    goneParent_.clear();
    // Cached child orders include the gone folders of the previous comparison, so they and their
    // row numbers must be rebuilt.
    children_.clear();
    rowOf_.clear();
    if (comparison_) {
        const TreeDiff& d = comparison_->diff;
        // Only the top of a gone branch is listed, under the folder its parent became.
        for (const FolderChange& c : d.changes) {
            if (!c.IsGone()) continue;
            // The gone folder's parent is looked up in the older tree; its change entry names the
            // present folder it became.
            const FolderChange* parent = d.FindOlder(c.older->Parent);
            // When the parent is gone too, it has no newer folder and this folder is skipped, so
            // only the top of a gone branch gets a row.
            if (!parent || !parent->newer) continue;
            goneUnder_[parent->newer].push_back(c.older);
            goneParent_[c.older] = const_cast<TSizeFolder*>(parent->newer);
        }
    }
    endResetModel();
}

const std::vector<const TSizeFolder*>& SizeTreeModel::GoneUnder(const TSizeFolder* parent) const {
    // A static empty list lets callers hold the returned reference whether or not the folder has
    // gone children.
    static const std::vector<const TSizeFolder*> none;
    auto it = goneUnder_.find(parent);
    return it == goneUnder_.end() ? none : it->second;
}

TSizeFolder* SizeTreeModel::ParentOf(const TSizeFolder* f) const {
    auto it = goneParent_.find(f);
    // A gone folder's tree parent belongs to the older tree, so its listed parent, the present
    // folder, is used instead.
    return it != goneParent_.end() ? it->second : f->Parent;
}

int SizeTreeModel::Compare(const TSizeFolder& a, const TSizeFolder& b, int column) {
    switch (column) {
        // Siblings share their parent's path: their names order them as their paths would.
        case ColName: return ComparePaths(a.Name, b.Name);
        case ColFiles: return CompareSizes(a.FilesSize, b.FilesSize);
        case ColCumulated: return CompareSizes(a.CumulatedSize(), b.CumulatedSize());
        default: return 0;
    }
}

void SizeTreeModel::Clear() {
    beginResetModel();
    roots_.clear();
    children_.clear();
    rowOf_.clear();
    // The comparison matches the tree that is about to go.
    comparison_.reset();
    goneUnder_.clear();
    goneParent_.clear();
    endResetModel();
}

QModelIndex SizeTreeModel::AddFolderRow(const QModelIndex& parent, TSizeFolder* folder) {
    if (!folder) return {};
    if (parent.isValid()) {
        // Child rows are the tree's own sub-folders; a foreign folder cannot be hung here.
        if (folder->Parent != FolderAt(parent)) return {};
        return IndexOf(folder);
    }
    QModelIndex existing = IndexOf(folder);
    // A folder that is already a root or lies under one keeps that row, so the same pointer never
    // appears twice.
    if (existing.isValid()) return existing;  // a folder has one row, or its pointer is ambiguous
    const int row = static_cast<int>(roots_.size());
    beginInsertRows({}, row, row);
    roots_.push_back(folder);
    endInsertRows();
    return createIndex(row, 0, folder);
}

TSizeFolder* SizeTreeModel::NodeAt(const QModelIndex& index) const {
    // Checking the model keeps an index from another model from having its internal pointer read
    // as a TSizeFolder.
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<TSizeFolder*>(index.internalPointer());
}

TSizeFolder* SizeTreeModel::FolderAt(const QModelIndex& index) const {
    TSizeFolder* f = NodeAt(index);
    // Gone rows yield null here, which is what keeps commands and child lookups off the older
    // tree.
    return f && !IsGone(f) ? f : nullptr;
}

int SizeTreeModel::RootRow(const TSizeFolder* folder) const {
    auto it = std::find(roots_.begin(), roots_.end(), folder);
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

const SizeTreeModel::Children& SizeTreeModel::ChildrenOf(const TSizeFolder* parent) const {
    // children_ and rowOf_ are mutable caches, so this const method fills them on demand.
    Children& c = children_[parent];
    bool renumber = false;
    const std::vector<const TSizeFolder*>& gone = GoneUnder(parent);
    const std::size_t present = parent->SubFolders.size();
    // The size check catches the tree gaining or losing sub-folders, or gone folders changing,
    // since the list was built.
    if (c.order.size() != present + gone.size()) {
        // First use, or the tree changed under a cached list: start from the tree's order.
        // Gone folders follow the present ones.
        c.order.clear();
        c.order.reserve(present + gone.size());
        for (const auto& sub : parent->SubFolders) c.order.push_back(sub.get());
        for (const TSizeFolder* g : gone) c.order.push_back(const_cast<TSizeFolder*>(g));
        // Generation 0 forces a re-sort below whenever any sort has happened since, as generation_
        // is then at least 1.
        c.generation = 0;
        renumber = true;
    }
    if (c.generation != generation_) {
        if (sortColumn_ >= 0) {
            const int col = sortColumn_;
            // Only the present sub-folders are sorted; gone folders stay at the end in the order
            // the comparison listed them.
            const auto end = c.order.begin() + static_cast<std::ptrdiff_t>(present);
            if (sortOrder_ == Qt::AscendingOrder)
                std::stable_sort(c.order.begin(), end, [this, col](const TSizeFolder* a, const TSizeFolder* b) {
                    return CompareRows(*a, *b, col) < 0;
                });
            else
                std::stable_sort(c.order.begin(), end, [this, col](const TSizeFolder* a, const TSizeFolder* b) {
                    return CompareRows(*a, *b, col) > 0;
                });
        }
        c.generation = generation_;
        renumber = true;
    }
    if (renumber)
        for (std::size_t i = 0; i < c.order.size(); ++i) rowOf_[c.order[i]] = static_cast<int>(i);
    return c;
}

int SizeTreeModel::RowOf(const TSizeFolder* folder) const {
    const int root = RootRow(folder);
    if (root >= 0) return root;
    const TSizeFolder* parent = ParentOf(folder);
    if (!parent) return -1;
    // Building or re-sorting the parent's list is what puts folder into rowOf_.
    ChildrenOf(parent);
    auto it = rowOf_.find(folder);
    return it == rowOf_.end() ? -1 : it->second;
}

QModelIndex SizeTreeModel::IndexOf(const TSizeFolder* folder, int column) const {
    if (!folder || roots_.empty()) return {};
    // The folder is listed when it or one of its ancestors is a root-level row.
    const TSizeFolder* f = folder;
    while (f && RootRow(f) < 0) f = f->Parent;
    if (!f) return {};
    const int row = RowOf(folder);
    if (row < 0) return {};
    return createIndex(row, column, const_cast<TSizeFolder*>(folder));
}

QModelIndex SizeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(roots_.size())) return {};
        return createIndex(row, column, roots_[static_cast<std::size_t>(row)]);
    }
    // Children hang only off column 0, as a tree view expects.
    if (parent.column() != 0) return {};
    // FolderAt is null for a gone row, so gone rows never get children.
    const TSizeFolder* p = FolderAt(parent);
    if (!p || row >= rowCount(parent)) return {};
    // ChildrenOf is needed here so that the row maps to the current sorted order.
    return createIndex(row, column, ChildrenOf(p).order[static_cast<std::size_t>(row)]);
}

QModelIndex SizeTreeModel::parent(const QModelIndex& child) const {
    const TSizeFolder* f = NodeAt(child);
    // Root-level rows have no parent index even if their folder has a Parent in the tree.
    if (!f || RootRow(f) >= 0) return {};
    TSizeFolder* p = ParentOf(f);
    if (!p) return {};
    // The parent's own row comes from its siblings' order, which RowOf may build or re-sort first.
    const int row = RowOf(p);
    return row < 0 ? QModelIndex() : createIndex(row, 0, p);
}

int SizeTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(roots_.size());
    if (parent.column() != 0) return 0;
    const TSizeFolder* p = FolderAt(parent);
    // The count is taken without building the child list, so asking for it materialises nothing.
    return p ? static_cast<int>(p->SubFolders.size() + GoneUnder(p).size()) : 0;
}

// Without a comparison the model reports ColChange (4) columns, which hides the Change column.
int SizeTreeModel::columnCount(const QModelIndex&) const { return comparison_ ? ColumnCount : ColChange; }

// Going through rowCount means a folder whose sub-folders are all gone still shows an expander.
bool SizeTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant SizeTreeModel::GoneData(const TSizeFolder* f, int col, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            if (col == ColName) return DecodedName(f->Name) + QStringLiteral(" (gone)");
            // A gone folder's growth comes from its older entry, so the text reads "gone "
            // followed by the change text.
            if (col == ColChange) return QStringLiteral("gone ") + ChangeText(Growth(f));
            return {};
        case Qt::ToolTipRole:
            if (col == ColName) return DecodedName(f->Path()) + QStringLiteral("\n") + QString::fromLatin1(kGoneHint);
            return {};
        case Qt::DecorationRole:
            if (col == ColName) return RowIcon(RowImage::FolderClosed);
            return {};
        case ChangeValueRole:
            if (col == ColChange) return Growth(f);
            return {};
        default: return {};
    }
}

QVariant SizeTreeModel::ChangeData(const TSizeFolder* f, int col, int role) const {
    // Callers reach this only with a comparison set; a folder without a change entry shows an
    // empty Change cell.
    const FolderChange* c = comparison_->diff.Find(f);
    const bool isNew = c && c->IsNew();
    switch (role) {
        case Qt::DisplayRole:
            if (col != ColChange || !c) return {};
            return isNew ? QStringLiteral("new ") + ChangeText(c->Growth()) : ChangeText(c->Growth());
        case Qt::ForegroundRole:
            if (col == ColName && isNew) return QColor(kNewFolderColour);
            return {};
        case ChangeValueRole:
            // The top folder's row carries no bar, as in the size column.
            if (col != ColChange || !c || roots_.front() == f) return {};
            return c->Growth();
        default: return {};
    }
}

QVariant SizeTreeModel::data(const QModelIndex& index, int role) const {
    const TSizeFolder* f = NodeAt(index);
    if (!f) return {};
    const int col = index.column();
    if (comparison_) {
        if (IsGone(f)) return GoneData(f, col, role);
        // ForegroundRole goes to ChangeData for every column, so only a new folder's name gets a
        // colour.
        if (col == ColChange || role == ChangeValueRole || role == Qt::ForegroundRole) return ChangeData(f, col, role);
        if (role == Qt::ToolTipRole && col == ColName && !f->ReadError) {
            const FolderChange* c = comparison_->diff.Find(f);
            // Folders with a read error skip this and keep the error tool tip below.
            if (c && c->IsNew()) return DecodedName(f->Path()) + QStringLiteral("\n") + QString::fromLatin1(kNewHint);
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            switch (col) {
                case ColName:
                    // roots_ is not empty here, as the index came from a listed folder.
                    if (partial_ && roots_.front() == f) return DecodedName(f->Name) + QStringLiteral(" (partial)");
                    return DecodedName(f->Name);
                case ColFiles: return SizeCellText(f->FilesSize);
                // The cumulated text is built from the two sizes directly rather than from
                // CumulatedSize.
                case ColCumulated: return SizeCellText(f->FilesSize + f->SubFoldersSize);
                default: return {};
            }
        case Qt::ToolTipRole:
            if (col != ColName) return {};
            if (f->ReadError)
                return QStringLiteral("Could not be read: ") + QString::fromLocal8Bit(std::strerror(f->ReadError));
            if (partial_ && roots_.front() == f && !unfinished_.empty())
                return DecodedName(f->Path()) + QLatin1Char('\n') + UnfinishedText(unfinished_);
            return DecodedName(f->Path());
        case Qt::DecorationRole:
            if (col == ColName && f->ReadError) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            if (col == ColName) return RowIcon(RowImage::FolderClosed);
            if (col == ColFiles || col == ColCumulated) return RowIcon(RowImage::FolderPie);
            return {};
        case FocusedDecorationRole:
            // Focused rows swap the closed and pie icons for open and marked ones, but a read
            // error keeps its warning icon.
            if (col == ColName && f->ReadError) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            if (col == ColName) return RowIcon(RowImage::FolderOpen);
            if (col == ColFiles || col == ColCumulated) return RowIcon(RowImage::FolderMarked);
            return {};
        case BarValueRole:
            // The top folder's row, the first root-level row, carries no bar.
            if (col != ColBar || (!roots_.empty() && roots_.front() == f)) return {};
            return f->CumulatedSize();
        default: return {};
    }
}

QVariant SizeTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName: return QStringLiteral("Directory");
        case ColBar: return QStringLiteral("Summary Size");
        case ColFiles: return QStringLiteral("Files in Dir / MB");
        case ColCumulated: return QStringLiteral("Cumulated Size / MB");
        case ColChange: return QStringLiteral("Change");
        default: return {};
    }
}

Qt::ItemFlags SizeTreeModel::flags(const QModelIndex& index) const {
    const TSizeFolder* f = NodeAt(index);
    if (!f) return Qt::NoItemFlags;
    // A gone folder is only shown: nothing may select or act on it.
    if (IsGone(f)) return Qt::ItemNeverHasChildren;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Leaves are flagged so the view needs no rowCount call to know there is no expander.
    if (f->SubFolders.empty() && GoneUnder(f).empty()) fl |= Qt::ItemNeverHasChildren;
    return fl;
}

void SizeTreeModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    // The layout change must be announced before the old persistent indexes are read.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    sortColumn_ = column;
    sortOrder_ = order;
    // Bumping generation_ marks every cached child list stale; each re-sorts on its next use, and
    // the root-level order is never sorted.
    ++generation_;
    QModelIndexList after;
    after.reserve(before.size());
    // Mapping each persistent index through IndexOf re-sorts the parents of rows the view holds
    // right away.
    for (const QModelIndex& i : before) after.push_back(PersistentIndexAfterSort(i));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace vantum::views

namespace vantum::views {

QModelIndex SizeTreeModel::PersistentIndexAfterSort(const QModelIndex& i) const {
    const TSizeFolder* f = NodeAt(i);
    // A present folder gets its row after the sort; an index with no node maps to an invalid one.
    if (!f || !IsGone(f)) return IndexOf(FolderAt(i), i.column());
    // Gone rows stay after the present ones: their rows do not move.
    return createIndex(i.row(), i.column(), const_cast<TSizeFolder*>(f));
}

}  // namespace vantum::views
