/*
 * Stores result rows compactly for a Qt table view. Each row keeps its own name and detail but
 * only indices into the shared folder and state tables; SetItems rebuilds these tables and
 * AppendItems extends them. Views read cells through data, which builds each text on request.
 * Check changes from the view, the bulk helpers or SetChecked all end in dataChanged on column 0
 * plus checksChanged. Sorting permutes rows in place and remaps persistent indexes.
 */
#include "cleaning/pages/checked_results_model.h"

#include <QLocale>
#include <algorithm>

#include "cleaning/temp_search.h"
#include "gui/path_text.h"

namespace vantum::cleaning {

namespace {

// Compares byte by byte, folding only ASCII A-Z to lower case, and returns -1, 0 or 1. When one
// text is a prefix of the other the shorter sorts first, so "abc" against "ABCD" gives -1. Other
// bytes, including UTF-8 sequences, compare by unsigned value.
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString DefaultSizeText(std::uint64_t bytes) {
    // Takes the locale's decimal separator as one Latin-1 byte for TempSizeText, falling back to
    // '.' when the locale gives an empty string.
    const QString sep = QLocale().decimalPoint();
    return QString::fromStdString(TempSizeText(bytes, sep.isEmpty() ? '.' : sep.at(0).toLatin1()));
}

}  // namespace

CheckedResultsModel::CheckedResultsModel(std::vector<ColumnSpec> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), sizeText_(DefaultSizeText) {
    // That entry is the empty string, so items with an empty state text resolve to index 0 through
    // the normal search.
    states_.emplace_back();  // index 0: no state
}

void CheckedResultsModel::SetIcon(Field field, const QIcon& icon) {
    if (field == Field::Folder)
        folderIcon_ = icon;
    else
        nameIcon_ = icon;
}

std::uint32_t CheckedResultsModel::FolderIndex(std::string&& folder) {
    // Items arrive grouped by folder: the last one is the usual answer.
    if (!folders_.empty() && folders_.back() == folder) return static_cast<std::uint32_t>(folders_.size() - 1);
    // Otherwise the map finds a folder seen earlier in non-adjacent rows. A new folder gets the
    // next index, recorded in both the map and the vector so the two stay in step.
    auto it = folderIndex_.find(folder);
    if (it != folderIndex_.end()) return it->second;
    const auto index = static_cast<std::uint32_t>(folders_.size());
    folderIndex_.emplace(folder, index);
    folders_.push_back(std::move(folder));
    return index;
}

std::uint16_t CheckedResultsModel::StateIndex(std::string&& state) {
    // A linear search, cheap because the table holds only a few distinct texts; the same text
    // always maps to the same index.
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i] == state) return static_cast<std::uint16_t>(i);
    if (states_.size() >= 0xFFFF) return 0;  // never met in practice: states are a handful of texts
    states_.push_back(std::move(state));
    return static_cast<std::uint16_t>(states_.size() - 1);
}

CheckedResultsModel::Row CheckedResultsModel::MakeRow(Item&& item) {
    Row row;
    row.name = std::move(item.name);
    row.detail = std::move(item.detail);
    row.size = item.size;
    row.folder = FolderIndex(std::move(item.folder));
    row.state = StateIndex(std::move(item.state));
    row.checked = item.checked;
    row.dev = item.dev;
    row.ino = item.ino;
    row.mode = item.mode;
    return row;
}

void CheckedResultsModel::SetItems(std::vector<Item> items) {
    beginResetModel();
    rows_.clear();
    // Releases the old rows' memory before the new list is built, instead of keeping the largest
    // capacity ever reached.
    rows_.shrink_to_fit();
    folders_.clear();
    folderIndex_.clear();
    // Keeps only the empty entry 0, so state indices restart for the new list just as folder
    // indices do.
    states_.resize(1);
    rows_.reserve(items.size());
    for (auto& item : items) rows_.push_back(MakeRow(std::move(item)));
    endResetModel();
    emit checksChanged();
}

void CheckedResultsModel::AppendItems(std::vector<Item> items) {
    if (items.empty()) return;
    const int first = Count();
    // Qt's insertion range is inclusive: three items after five rows insert rows 5 through 7.
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    rows_.reserve(rows_.size() + items.size());
    for (auto& item : items) rows_.push_back(MakeRow(std::move(item)));
    endInsertRows();
    emit checksChanged();
}

void CheckedResultsModel::Clear() { SetItems({}); }

CheckedResultsModel::Item CheckedResultsModel::ItemAt(int row) const {
    const Row& r = rows_.at(static_cast<size_t>(row));
    return Item{folders_[r.folder], r.name, r.size, states_[r.state], r.detail, r.checked, r.dev, r.ino, r.mode};
}

std::string CheckedResultsModel::PathAt(int row) const {
    const Row& r = rows_.at(static_cast<size_t>(row));
    return folders_[r.folder] + r.name;
}

const std::string& CheckedResultsModel::FolderAt(int row) const {
    return folders_[rows_.at(static_cast<size_t>(row)).folder];
}

void CheckedResultsModel::SetChecked(int row, bool checked) {
    Row& r = rows_.at(static_cast<size_t>(row));
    if (r.checked == checked) return;
    r.checked = checked;
    // Only column 0 carries the check box, so only that cell is reported changed.
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    emit checksChanged();
}

void CheckedResultsModel::ChecksChangedAll() {
    if (rows_.empty()) return;
    // One dataChanged covers column 0 of every row, instead of one signal per row.
    emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

void CheckedResultsModel::CheckAll() {
    for (Row& r : rows_) r.checked = true;
    ChecksChangedAll();
}

void CheckedResultsModel::UncheckAll() {
    for (Row& r : rows_) r.checked = false;
    ChecksChangedAll();
}

void CheckedResultsModel::InvertChecks() {
    for (Row& r : rows_) r.checked = !r.checked;
    ChecksChangedAll();
}

std::vector<int> CheckedResultsModel::CheckedRows() const {
    std::vector<int> out;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].checked) out.push_back(static_cast<int>(i));
    return out;
}

int CheckedResultsModel::CheckedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.checked; }));
}

std::uint64_t CheckedResultsModel::CheckedBytes() const {
    std::uint64_t total = 0;
    for (const Row& r : rows_)
        if (r.checked) total += r.size;
    return total;
}

void CheckedResultsModel::RemoveRowsAt(std::vector<int> rows) {
    // Sorting and dropping duplicates turns {5, 2, 3, 3, 9} into {2, 3, 5, 9}. The loop then
    // removes the runs [9], [5] and [2, 3] in that order, so removing later rows never shifts the
    // numbers of earlier ones still to go.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last run of neighbours to the first, each run in one removal.
    for (size_t end = rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1) --begin;
        const int first = rows[begin], last = rows[end - 1];
        // Because the run is sorted, first and last are its bounds; a run with any index outside
        // 0..Count()-1 is skipped whole.
        if (first >= 0 && last < Count()) {
            beginRemoveRows({}, first, last);
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            endRemoveRows();
        }
        end = begin;
    }
    // Emitted even when nothing was removed; the folder and state tables keep entries that no row
    // refers to any more.
    emit checksChanged();
}

void CheckedResultsModel::RequestShowInPane(int row) {
    if (row < 0 || row >= Count()) return;
    emit showInPaneRequested(gui::WithoutTrailingSlash(gui::FromBytes(FolderAt(row))));
}

std::size_t CheckedResultsModel::RowMemory(int row) const {
    const Row& r = rows_.at(static_cast<size_t>(row));
    // Counts a string's buffer as heap memory only when its capacity exceeds 15, treating shorter
    // ones as held inside the string. Shared folders and states are not counted.
    auto heap = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
    return sizeof(Row) + heap(r.name) + heap(r.detail);
}

int CheckedResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int CheckedResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString CheckedResultsModel::Text(const Row& row, Field field) const {
    switch (field) {
    case Field::Name: return gui::FromBytes(row.name);
    case Field::Folder: return gui::FromBytes(folders_[row.folder]);
    case Field::Path: return gui::FromBytes(folders_[row.folder] + row.name);
    case Field::Size: return sizeText_(row.size);
    case Field::State: return QString::fromStdString(states_[row.state]);
    case Field::Detail: return gui::FromBytes(row.detail);
    }
    return {};
}

QVariant CheckedResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() || index.column() >= columnCount()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    const Field field = columns_[static_cast<size_t>(index.column())].field;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return Text(row, field);
    case Qt::CheckStateRole:
        if (index.column() == 0) return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (field == Field::Name && !nameIcon_.isNull()) return nameIcon_;
        if (field == Field::Folder && !folderIcon_.isNull()) return folderIcon_;
        return {};
    case Qt::TextAlignmentRole:
        if (field == Field::Size) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

bool CheckedResultsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the check box in column 0 is editable. Any value other than Qt::Checked unchecks the
    // row, and true is returned even when the state did not change.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= Count()) return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant CheckedResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].header;
    return {};
}

Qt::ItemFlags CheckedResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

void CheckedResultsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    const Field field = columns_[static_cast<size_t>(column)].field;
    // A three-way comparison per column; Path compares folders first and compares names only when
    // the folders are equal.
    auto compare = [&](const Row& a, const Row& b) -> int {
        switch (field) {
        case Field::Name: return CompareNoCase(a.name, b.name);
        case Field::Folder: return CompareNoCase(folders_[a.folder], folders_[b.folder]);
        case Field::Path: {
            const int c = CompareNoCase(folders_[a.folder], folders_[b.folder]);
            return c != 0 ? c : CompareNoCase(a.name, b.name);
        }
        case Field::Size: return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
        case Field::State: return CompareNoCase(states_[a.state], states_[b.state]);
        case Field::Detail: return CompareNoCase(a.detail, b.detail);
        }
        return 0;
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes (selection, current row) follow their rows.
    std::vector<int> perm(rows_.size());
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int>(i);
    // Sorts row numbers rather than rows. stable_sort keeps ties in list order in both directions,
    // because descending tests c > 0 rather than reversing the ascending result.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const int c = compare(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        sorted.push_back(std::move(rows_[static_cast<size_t>(perm[i])]));
        // newRow maps each old row to its new position. Sizes [30, 10, 20] sorted ascending give
        // perm [1, 2, 0], so newRow is [2, 0, 1] and a selection on old row 0 moves to row 2.
        newRow[static_cast<size_t>(perm[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.push_back(index(newRow[static_cast<size_t>(old.row())], old.column()));
    // Must run between layoutAboutToBeChanged and layoutChanged, with before captured ahead of the
    // move, so views keep their selection and current item on the same data.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace vantum::cleaning
