/*
 * Flat model over a vector of folder pointers: each index carries its folder as the internal
 * pointer, so FolderAt and the delegate's focused-row test work from the index alone. SetRows
 * replaces all rows in one reset and can also take a comparison; with one, the size column and the
 * bar show the growth of each folder's own files instead of their size. AddFolderRow appends a
 * single top-level row with insert notifications.
 */
#include "views/size_ranking_model.h"

#include <QColor>
#include <QFile>

#include "views/row_icons.h"
#include "views/size_bar_delegate.h"
#include "views/size_texts.h"

namespace vantum::views {

SizeRankingModel::SizeRankingModel(QObject* parent) : QAbstractItemModel(parent) {}

void SizeRankingModel::Clear() { SetRows({}); }

void SizeRankingModel::SetRows(std::vector<TSizeFolder*> rows) { SetRows(std::move(rows), nullptr); }

void SizeRankingModel::SetRows(std::vector<TSizeFolder*> rows, std::shared_ptr<const Comparison> growth) {
    // Rows and comparison change inside one reset, so views never fetch data that mixes the new
    // rows with the old comparison.
    beginResetModel();
    rows_ = std::move(rows);
    growth_ = std::move(growth);
    endResetModel();
}

double SizeRankingModel::FilesGrowthOf(const TSizeFolder* f) const {
    // With no comparison, or for a folder the diff has no entry for, the growth is 0.
    const FolderChange* c = growth_ ? growth_->diff.Find(f) : nullptr;
    return c ? FilesGrowth(*c) : 0;
}

QModelIndex SizeRankingModel::AddFolderRow(const QModelIndex& parent, TSizeFolder* folder) {
    // The model has no child rows, so a valid parent is refused, as is a null folder; both give an
    // invalid index and add nothing.
    if (parent.isValid() || !folder) return {};
    const int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back(folder);
    endInsertRows();
    return index(row, 0);
}

TSizeFolder* SizeRankingModel::FolderAt(const QModelIndex& index) const {
    // The model check keeps an index from another model from being cast to a folder.
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<TSizeFolder*>(index.internalPointer());
}

QModelIndex SizeRankingModel::index(int row, int column, const QModelIndex& parent) const {
    // Out-of-range rows or columns and any request for a child row give an invalid index.
    if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, rows_[static_cast<std::size_t>(row)]);
}

QModelIndex SizeRankingModel::parent(const QModelIndex&) const { return {}; }

int SizeRankingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SizeRankingModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant SizeRankingModel::data(const QModelIndex& index, int role) const {
    const TSizeFolder* f = FolderAt(index);
    if (!f) return {};
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (col) {
                case ColName: return QFile::decodeName(QByteArray::fromStdString(f->Name));
                case ColPath: return QFile::decodeName(QByteArray::fromStdString(f->Path()));
                case ColSize:
                    // ChangeText is empty below 0.001 MB, so a folder whose own files did not
                    // change shows a blank size cell.
                    if (growth_) return ChangeText(FilesGrowthOf(f));
                    return RankingSizeText(f->FilesSize);
                default: return {};
            }
        case Qt::BackgroundRole:
            // Only the name column has a background of its own, a light grey.
            if (col == ColName) return QColor(247, 247, 247);
            return {};
        case Qt::DecorationRole:
            if (col == ColName) return RowIcon(RowImage::FolderClosed);
            if (col == ColPath) return RowIcon(RowImage::FolderPie);
            return {};
        // The delegate shows these pictures in place of DecorationRole only on the current row.
        case FocusedDecorationRole:
            if (col == ColName) return RowIcon(RowImage::FolderOpen);
            if (col == ColPath) return RowIcon(RowImage::FolderMarked);
            return {};
        case BarValueRole:
            // MeasureSizeBar draws only whole positive megabytes, so with a comparison a shrink,
            // or growth under 1 MB, draws no bar.
            if (col == ColBar) return growth_ ? FilesGrowthOf(f) : f->FilesSize;
            return {};
        default: return {};
    }
}

QVariant SizeRankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName: return QStringLiteral("Foldername");
        case ColBar: return QStringLiteral("graph");
        case ColPath: return QStringLiteral("path");
        // The caption follows the comparison; the reset in SetRows makes views fetch it again.
        case ColSize: return growth_ ? QStringLiteral("Growth of files in dir") : QStringLiteral("Size of files in dir");
        default: return {};
    }
}

Qt::ItemFlags SizeRankingModel::flags(const QModelIndex& index) const {
    if (!FolderAt(index)) return Qt::NoItemFlags;
    // Rows never have children, so the view draws no expanders; an index without a folder gets no
    // flags.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vantum::views
