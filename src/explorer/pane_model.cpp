#include "explorer/pane_model.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <algorithm>
#include <numeric>
#include <set>

#include "explorer/file_clipboard.h"
#include "explorer/pane_rules.h"
#include "gui/path_text.h"

namespace vantum::explorer {

PaneModel::PaneModel(QObject* parent) : QAbstractItemModel(parent) {
    readers_.setMaxThreadCount(1);
    changed_.setSingleShot(true);
    changed_.setInterval(150);
    connect(&changed_, &QTimer::timeout, this, &PaneModel::Refresh);
    // Changes come in bursts (a copy of many files): one reading after the first of them.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == folder_ && !changed_.isActive()) changed_.start();
    });
}

PaneModel::~PaneModel() {
    latest_->store(-1);
    readers_.waitForDone();
}

void PaneModel::SetFolder(const QString& path) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    folder_ = path;
    if (!rows_.empty()) {
        beginResetModel();
        rows_.clear();
        rowOf_.clear();
        endResetModel();
    }
    if (!path.isEmpty()) watcher_.addPath(path);
    Refresh();
}

void PaneModel::Refresh() {
    changed_.stop();
    if (folder_.isEmpty()) return;
    loading_ = true;
    const int generation = ++generation_;
    latest_->store(generation);
    const std::string folder = gui::ToBytes(folder_);
    const int column = column_;
    const Qt::SortOrder order = order_;
    std::shared_ptr<std::atomic<int>> latest = latest_;
    readers_.start([this, latest, generation, folder, column, order] {
        int error = 0;
        auto entries = std::make_shared<Entries>(
            ReadFolder(folder, error, [&] { return latest->load(std::memory_order_relaxed) != generation; }));
        if (latest->load() != generation) return;
        std::sort(entries->begin(), entries->end(),
                  [&](const FolderEntry& a, const FolderEntry& b) { return EntryLess(a, b, column, order); });
        QMetaObject::invokeMethod(
            this, [this, generation, entries, column, order] { Arrived(generation, entries, column, order); },
            Qt::QueuedConnection);
    });
}

void PaneModel::Arrived(int generation, const std::shared_ptr<Entries>& entries, int column, Qt::SortOrder order) {
    if (generation != generation_) return;
    loading_ = false;
    if (rows_.empty() && column == column_ && order == order_) {
        if (!entries->empty()) {
            beginInsertRows(QModelIndex(), 0, static_cast<int>(entries->size()) - 1);
            rows_ = std::move(*entries);
            rowOf_.clear();
            endInsertRows();
        }
    } else {
        Merge(std::move(*entries));
    }
    emit folderLoaded(folder_);
}

// The folder read again: rows that went are removed, new ones added, the rest updated in place,
// so that the selection and the current row stay where they are.
void PaneModel::Merge(Entries entries) {
    QHash<QString, qsizetype> fresh;
    fresh.reserve(static_cast<qsizetype>(entries.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(entries.size()); ++i) fresh.insert(entries[i].name, i);
    std::vector<char> kept(entries.size(), 0);
    // Gone: removed in runs, from the end.
    for (int end = static_cast<int>(rows_.size()); end > 0;) {
        if (fresh.contains(rows_[end - 1].name)) {
            --end;
            continue;
        }
        int begin = end - 1;
        while (begin > 0 && !fresh.contains(rows_[begin - 1].name)) --begin;
        beginRemoveRows(QModelIndex(), begin, end - 1);
        rows_.erase(rows_.begin() + begin, rows_.begin() + end);
        rowOf_.clear();
        endRemoveRows();
        end = begin;
    }
    // Stayed: new facts.
    for (FolderEntry& row : rows_) {
        const qsizetype i = fresh.value(row.name);
        kept[i] = 1;
        row = std::move(entries[i]);
    }
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kFolderColumns - 1));
    // New: appended, then all sorted into place.
    Entries added;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!kept[i]) added.push_back(std::move(entries[i]));
    if (!added.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
        std::move(added.begin(), added.end(), std::back_inserter(rows_));
        rowOf_.clear();
        endInsertRows();
    }
    SortRows();
}

void PaneModel::SortRows() {
    const int n = static_cast<int>(rows_.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return EntryLess(rows_[a], rows_[b], column_, order_); });
    bool same = true;
    for (int i = 0; i < n && same; ++i) same = order[i] == i;
    if (same) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(n);
    Entries sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) {
        newRow[order[i]] = i;
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    rowOf_.clear();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) to << createIndex(newRow[i.row()], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PaneModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kFolderColumns) return;
    column_ = column;
    order_ = order;
    SortRows();
}

QString PaneModel::filePath(const QModelIndex& i) const {
    if (!i.isValid()) return folder_;
    return QDir(folder_).filePath(rows_[i.row()].name);
}

QString PaneModel::fileName(const QModelIndex& i) const { return i.isValid() ? rows_[i.row()].name : QString(); }

bool PaneModel::isDir(const QModelIndex& i) const { return i.isValid() && rows_[i.row()].folder; }

QModelIndex PaneModel::index(const QString& path, int column) const {
    const QFileInfo info(path);
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(folder_)) return {};
    if (rowOf_.isEmpty() && !rows_.empty()) {
        rowOf_.reserve(static_cast<qsizetype>(rows_.size()));
        for (int r = 0; r < static_cast<int>(rows_.size()); ++r) rowOf_.insert(rows_[r].name, r);
    }
    const auto it = rowOf_.constFind(info.fileName());
    return it == rowOf_.cend() ? QModelIndex() : createIndex(*it, column);
}

QModelIndex PaneModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kFolderColumns)
        return {};
    return createIndex(row, column);
}

int PaneModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

int PaneModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFolderColumns; }

QIcon PaneModel::Icon(const FolderEntry& e) const {
    const qsizetype dot = e.name.lastIndexOf(QLatin1Char('.'));
    const QString key = e.folder ? QStringLiteral("/") : dot > 0 ? e.name.mid(dot).toLower() : QString();
    auto it = icons_.constFind(key);
    if (it != icons_.cend()) return *it;
    static const QFileIconProvider provider;
    QIcon icon;
    if (e.folder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), provider.icon(QAbstractFileIconProvider::Folder));
    } else {
        // By the name only: the contents of a file are never read for its icon.
        static const QMimeDatabase mimes;
        const QList<QMimeType> types = key.isEmpty() ? QList<QMimeType>() : mimes.mimeTypesForFileName(e.name);
        const QIcon file = provider.icon(QAbstractFileIconProvider::File);
        icon = types.isEmpty() ? QIcon::fromTheme(QStringLiteral("text-x-generic"), file)
                               : QIcon::fromTheme(types.front().iconName(),
                                                  QIcon::fromTheme(types.front().genericIconName(), file));
    }
    icons_.insert(key, icon);
    return icon;
}

QVariant PaneModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= static_cast<int>(rows_.size())) return {};
    const FolderEntry& e = rows_[i.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (i.column()) {
        case kNameColumn: return ShownName(gui::ToBytes(e.name));  // control bytes escaped; the editor gets the name
        case kSizeColumn: return e.folder ? QString() : QLocale::system().formattedDataSize(e.size);
        case kTypeColumn: return TypeText(e);
        case kModifiedColumn:
            return e.modified ? QLocale::system().toString(QDateTime::fromSecsSinceEpoch(e.modified), QLocale::ShortFormat)
                              : QString();
        default: return {};
        }
    case Qt::EditRole: return i.column() == kNameColumn ? QVariant(e.name) : QVariant();
    case Qt::DecorationRole: return i.column() == kNameColumn ? QVariant(Icon(e)) : QVariant();
    case Qt::ToolTipRole: return i.column() == kNameColumn ? QVariant(ShownName(gui::ToBytes(filePath(i)))) : QVariant();
    case Qt::TextAlignmentRole:
        return i.column() == kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return {};
    }
}

QVariant PaneModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case kNameColumn: return QStringLiteral("Name");
    case kSizeColumn: return QStringLiteral("Size");
    case kTypeColumn: return QStringLiteral("Type");
    case kModifiedColumn: return QStringLiteral("Date Modified");
    default: return {};
    }
}

Qt::ItemFlags PaneModel::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    if (i.column() == kNameColumn && renamer_) f |= Qt::ItemIsEditable;
    return f;
}

bool PaneModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    if (role != Qt::EditRole || !i.isValid() || i.column() != kNameColumn || !renamer_) return false;
    const QString name = value.toString();
    if (name == fileName(i)) return true;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    const QString from = filePath(i);
    if (!renamer_(gui::ToBytes(from), gui::ToBytes(QDir(folder_).filePath(name)))) return false;
    // The row takes its new name now (the watcher's reading follows) and moves to its place.
    rows_[i.row()].name = name;
    rowOf_.clear();
    emit dataChanged(index(i.row(), 0), index(i.row(), kFolderColumns - 1));
    SortRows();
    return true;
}

QStringList PaneModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* PaneModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<std::string> paths;
    std::set<int> seen;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && seen.insert(i.row()).second) paths.push_back(gui::ToBytes(filePath(i)));
    return FilesMimeData(paths, false);
}

}  // namespace vantum::explorer
