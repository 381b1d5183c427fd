/*
 * Holds one folder's entries as flat rows for the list view and keeps them current. Refresh reads,
 * sorts and matches the folder on the single worker of readers_, then posts the result back to the
 * model's thread. There Apply removes, updates and appends rows, and Reorder moves them into order
 * while remapping persistent indexes. generation_ and latest_ let a newer reading cancel and
 * outdate an older one. version_, bumped by Changed on every edit of rows_, tells a posted plan or
 * sort that the rows changed under it; a watcher starts a new reading after folder changes.
 */
#include "explorer/pane_model.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include "explorer/file_clipboard.h"
#include "explorer/pane_rules.h"
#include "gui/path_text.h"

namespace vantum::explorer {

namespace {

// Where each row goes in the order of column and order.
std::vector<int> SortedRows(const std::vector<FolderEntry>& rows, int column, Qt::SortOrder order) {
    const int n = static_cast<int>(rows.size());
    // Ranks row indexes by the list order, then inverts the ranking: byRank[i] is the row that
    // ends at position i, and newRow[row] is its position. For example, names c, a, b ascending
    // give byRank {1,2,0} and newRow {2,0,1}.
    std::vector<int> byRank(n);
    std::iota(byRank.begin(), byRank.end(), 0);
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](int a, int b) { return EntryLess(rows[a], rows[b], column, order); });
    std::vector<int> newRow(n);
    for (int i = 0; i < n; ++i) newRow[byRank[i]] = i;
    return newRow;
}

}  // namespace

PaneModel::PaneModel(QObject* parent) : QAbstractItemModel(parent) {
    // One worker: readings and large sorts run one after another in the order they were started,
    // so a sort queued behind a reading waits for it.
    readers_.setMaxThreadCount(1);
    changed_.setSingleShot(true);
    changed_.setInterval(150);
    connect(&changed_, &QTimer::timeout, this, &PaneModel::Refresh);
    // Changes come in bursts (a copy of many files): one reading after the first of them.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Changes to any folder but the shown one are ignored; while the timer runs, further
        // changes are folded into the pending reading.
        if (path == folder_ && !changed_.isActive()) changed_.start();
    });
}

PaneModel::~PaneModel() {
    // -1 matches no generation, so a running reading's stop callback ends ReadFolder early and its
    // result is dropped before it is posted; waitForDone then joins whatever task is still on the
    // worker.
    latest_->store(-1);
    readers_.waitForDone();
}

void PaneModel::SetFolder(const QString& path) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    folder_ = path;
    // The old rows go in one reset, skipped when there are none, so the old folder's entries never
    // show under the new path.
    if (!rows_.empty()) {
        beginResetModel();
        rows_.clear();
        Changed();
        endResetModel();
    }
    if (!path.isEmpty()) watcher_.addPath(path);
    Refresh();
}

std::vector<QString> PaneModel::ShownNames() const {
    std::vector<QString> names;
    names.reserve(rows_.size());
    for (const FolderEntry& e : rows_) names.push_back(e.name);
    return names;
}

void PaneModel::Refresh() {
    // This reading covers any change still waiting on the timer.
    changed_.stop();
    if (folder_.isEmpty()) return;
    loading_ = true;
    // Each reading gets a new generation; storing it in latest_ makes every older reading's stop
    // callback return true, so only the newest runs to its end.
    const int generation = ++generation_;
    latest_->store(generation);
    // Everything the worker needs is copied here, with a snapshot of the shown names, because rows
    // and settings can change on this thread while it reads.
    const std::string folder = gui::ToBytes(folder_);
    const int column = column_;
    const Qt::SortOrder order = order_;
    const quint64 version = version_;
    std::shared_ptr<std::atomic<int>> latest = latest_;
    // Reading, sorting and matching the reading with the rows shown all happen here, so that the
    // window only moves rows about, even in a folder of a hundred thousand entries.
    readers_.start([this, latest, generation, folder, column, order, version, shown = ShownNames()] {
        int error = 0;
        auto reading = std::make_shared<Entries>(
            ReadFolder(folder, error, [&] { return latest->load(std::memory_order_relaxed) != generation; }));
        // A reading superseded at the last moment is dropped before the costly sort and plan.
        if (latest->load() != generation) return;
        std::sort(reading->begin(), reading->end(),
                  [&](const FolderEntry& a, const FolderEntry& b) { return EntryLess(a, b, column, order); });
        auto change = std::make_shared<FolderChange>(PlanChange(shown, *reading));
        QMetaObject::invokeMethod(
            this, [this, generation, reading, change, column, order, version, error] {
                // Back on the model's thread: a result from before a newer Refresh is ignored,
                // which also leaves loading_ set for that newer reading.
                if (generation != generation_) return;
                loading_ = false;
                // An error of 0 clears the previous message.
                loadError_ = error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
                // The rows changed meanwhile (a rename): the plan is made again from them.
                if (version != version_) *change = PlanChange(ShownNames(), *reading);
                Apply(std::move(*reading), *change);
                // The reading was sorted by the column and order at its start; a sort() since then
                // is applied afresh.
                if (column != column_ || order != order_) SortRows();
                emit folderLoaded(folder_);
            },
            Qt::QueuedConnection);
    });
}

// Rows that went are removed, new ones added, the rest updated in place, so that the selection
// and the current row stay on their items; then all take the reading's order.
void PaneModel::Apply(Entries reading, const FolderChange& change) {
    // Walks gone from its end and gathers each run of consecutive rows into one removal, so
    // earlier row numbers stay valid: gone {2,3,4,7} removes row 7, then rows 2 to 4.
    for (int k = static_cast<int>(change.gone.size()); k > 0;) {
        const int last = change.gone[--k];
        int first = last;
        while (k > 0 && change.gone[k - 1] == first - 1) first = change.gone[--k];
        beginRemoveRows(QModelIndex(), first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        Changed();
        endRemoveRows();
    }
    // After the removals rows_ holds exactly the kept rows in shown order, so row r takes the
    // fresh facts of reading entry keptFrom[r] without its row number changing.
    for (std::size_t r = 0; r < change.keptFrom.size(); ++r) rows_[r] = std::move(reading[change.keptFrom[r]]);
    // Any size, time or kind may have changed, so every cell is reported.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kFolderColumns - 1));
    if (!change.added.empty()) {
        // New entries are appended at the end first and moved to their places by Reorder.
        const int first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(change.added.size()) - 1);
        for (int i : change.added) rows_.push_back(std::move(reading[i]));
        Changed();
        endInsertRows();
    }
    Reorder(change.newRow);
}

void PaneModel::Reorder(const std::vector<int>& newRow) {
    const int n = static_cast<int>(rows_.size());
    // A map for another number of rows is ignored rather than applied out of range.
    if (static_cast<int>(newRow.size()) != n) return;
    bool same = true;
    // Already in order: no layout change is announced.
    for (int i = 0; i < n && same; ++i) same = newRow[i] == i;
    if (same) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Entries sorted(n);
    // newRow maps an old row to its new one: with {2,0,1}, row 0 moves to 2 and rows 1 and 2 move
    // up one.
    for (int r = 0; r < n; ++r) sorted[newRow[r]] = std::move(rows_[r]);
    rows_ = std::move(sorted);
    Changed();
    // Selection, the current row and every other persistent index are moved by the same map,
    // keeping their column, so they follow their items.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) to << createIndex(newRow[i.row()], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PaneModel::Changed() {
    // A sort or plan posted with an older version is recognised as stale by this, and the name
    // lookup is rebuilt on its next use.
    ++version_;
    rowOf_.clear();
}

void PaneModel::SortRows() {
    // A few thousand rows sort at once; more are sorted beside the window and then moved.
    if (rows_.size() <= kSortInPlace) {
        Reorder(SortedRows(rows_, column_, order_));
        return;
    }
    const quint64 version = version_;
    const int column = column_;
    const Qt::SortOrder order = order_;
    // The worker sorts a copy, so rows_ stays usable here meanwhile.
    readers_.start([this, rows = rows_, version, column, order] {
        auto newRow = std::make_shared<std::vector<int>>(SortedRows(rows, column, order));
        QMetaObject::invokeMethod(
            this, [this, newRow, version, column, order] {
                // Dropped if rows changed or another order was asked for since, because its map
                // then describes rows or an order no longer current.
                if (version == version_ && column == column_ && order == order_) Reorder(*newRow);
            },
            Qt::QueuedConnection);
    });
}

void PaneModel::sort(int column, Qt::SortOrder order) {
    // Columns outside the four shown are ignored, keeping the current order.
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
    // Only paths whose cleaned parent is the shown folder can have a row; the folder itself and
    // deeper paths give the root.
    if (QDir::cleanPath(info.path()) != QDir::cleanPath(folder_)) return {};
    // Built lazily on the first lookup after any change of rows_, since Changed empties it.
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
    // Icons are cached by kind: '/' for folders, the lowercased last suffix for files ('Photo.JPG'
    // gives '.jpg'), empty for names without one, including names that start with a dot such as
    // '.profile'; links add '@'.
    const QString kind = e.folder ? QStringLiteral("/") : dot > 0 ? e.name.mid(dot).toLower() : QString();
    const QString key = e.link ? QStringLiteral("@") + kind : kind;
    auto it = icons_.constFind(key);
    if (it != icons_.cend()) return *it;
    // A link takes the icon of the same kind without the link, itself cached, with the emblem
    // drawn on.
    if (e.link) {
        FolderEntry plain = e;
        plain.link = false;
        const QIcon icon = WithLinkEmblem(Icon(plain));
        icons_.insert(key, icon);
        return icon;
    }
    static const QFileIconProvider provider;
    QIcon icon;
    if (e.folder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), provider.icon(QAbstractFileIconProvider::Folder));
    } else {
        // By the name only: the contents of a file are never read for its icon.
        static const QMimeDatabase mimes;
        // The type is looked up by this file's whole name but cached by suffix, so the first file
        // of a suffix decides the icon for all later ones; names without a suffix never consult
        // the database.
        const QList<QMimeType> types = key.isEmpty() ? QList<QMimeType>() : mimes.mimeTypesForFileName(e.name);
        const QIcon file = provider.icon(QAbstractFileIconProvider::File);
        icon = types.isEmpty() ? QIcon::fromTheme(QStringLiteral("text-x-generic"), file)
                               : QIcon::fromTheme(types.front().iconName(),
                                                  QIcon::fromTheme(types.front().genericIconName(), file));
    }
    icons_.insert(key, icon);
    return icon;
}

// The icon of what a link points to with the desktop's link emblem (or a drawn arrow) in the
// lower left corner, as file managers mark links.
QIcon PaneModel::WithLinkEmblem(const QIcon& base) {
    const QIcon emblem = QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"));
    QIcon out;
    for (int side : {16, 22, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(side, side);
        if (pixmap.isNull()) continue;
        // The mark covers half the side, at least 8 pixels: side 16 gives an 8-pixel corner at
        // (0,8), side 64 a 32-pixel one at (0,32).
        const int mark = std::max(8, side / 2);
        const QRect corner(0, side - mark, mark, mark);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (!emblem.isNull()) {
            emblem.paint(&p, corner);
        } else {
            // Without a theme emblem: a white square with an arrow from its lower left to its
            // upper right, pen width mark/6 but at least 1.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(corner);
            p.setPen(QPen(Qt::black, std::max(1, mark / 6)));
            const QPointF from(corner.left() + mark * 0.25, corner.bottom() - mark * 0.2);
            const QPointF to(corner.right() - mark * 0.2, corner.top() + mark * 0.25);
            p.drawLine(from, to);
            p.drawLine(to, to + QPointF(-mark * 0.4, 0));
            p.drawLine(to, to + QPointF(0, mark * 0.4));
        }
        p.end();
        out.addPixmap(pixmap);
    }
    // When the base gives no pixmap at any of these sizes, it is returned as it is.
    return out.isNull() ? base : out;
}

QVariant PaneModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= static_cast<int>(rows_.size())) return {};
    const FolderEntry& e = rows_[i.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (i.column()) {
        case kNameColumn: return ShownName(gui::ToBytes(e.name));  // control bytes escaped; the editor gets the name
        // Folders show an empty size cell, and a time of 0 below shows as blank.
        case kSizeColumn: return e.folder ? QString() : QLocale::system().formattedDataSize(e.size);
        case kTypeColumn: return TypeText(e);
        case kModifiedColumn:
            return e.modified ? QLocale::system().toString(QDateTime::fromSecsSinceEpoch(e.modified), QLocale::ShortFormat)
                              : QString();
        default: return {};
        }
    case Qt::EditRole: return i.column() == kNameColumn ? QVariant(e.name) : QVariant();
    case Qt::DecorationRole: return i.column() == kNameColumn ? QVariant(Icon(e)) : QVariant();
    // The tooltip shows the whole path, escaped like the name.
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
    // Keeping the name counts as success without a rename.
    if (name == fileName(i)) return true;
    // Names that are empty, name this folder or its parent, or reach into another folder are
    // refused before the renamer is asked.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    const QString from = filePath(i);
    // On failure the edit is refused and the row keeps its name.
    if (!renamer_(gui::ToBytes(from), gui::ToBytes(QDir(folder_).filePath(name)))) return false;
    // The row takes its new name now (the watcher's reading follows) and moves to its place.
    rows_[i.row()].name = name;
    // sortKey must stay NameSortKey(name) so that the re-sort places the row by its new name.
    rows_[i.row()].sortKey = NameSortKey(name);
    // Bumping version_ makes a reading under way plan again against the new name.
    Changed();
    emit dataChanged(index(i.row(), 0), index(i.row(), kFolderColumns - 1));
    SortRows();
    return true;
}

QStringList PaneModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* PaneModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<std::string> paths;
    // A selected row arrives as one index per column; each row's path is taken once.
    std::set<int> seen;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && seen.insert(i.row()).second) paths.push_back(gui::ToBytes(filePath(i)));
    return FilesMimeData(paths, false);
}

}  // namespace vantum::explorer
