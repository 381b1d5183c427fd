#pragma once
// PaneModel: the rows of the explorer list, one folder flat. The folder is read and sorted on
// a worker thread and arrives in one piece, so that a folder of a hundred thousand entries
// never holds the window up; a watcher reads it again after changes, and rows that stay keep
// their selection. Renames go through a hook; drags carry byte-exact URIs; drops are the
// pane's (through the file operations), never the model's.
#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explorer/folder_listing.h"

namespace vantum::explorer {

class PaneModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using Renamer = std::function<bool(const std::string& from, const std::string& to)>;
    explicit PaneModel(QObject* parent = nullptr);
    ~PaneModel() override;
    void SetRenamer(Renamer r) { renamer_ = std::move(r); }

    // Shows another folder: its rows go at once, the new ones follow when read.
    void SetFolder(const QString& path);
    QString Folder() const { return folder_; }
    // Reads the folder again.
    void Refresh();
    // A reading of the folder is under way.
    bool Loading() const { return loading_; }
    // Why the last reading of the folder failed (the system's words); empty when it was read.
    QString LoadError() const { return loadError_; }

    QString filePath(const QModelIndex& index) const;
    QString fileName(const QModelIndex& index) const;
    bool isDir(const QModelIndex& index) const;
    // The row of a path in the folder; the folder itself (and anything not in it) is the root.
    QModelIndex index(const QString& path, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return false; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }

signals:
    // The rows of the folder are all there.
    void folderLoaded(const QString& path);

private:
    using Entries = std::vector<FolderEntry>;
    static constexpr std::size_t kSortInPlace = 20000;
    std::vector<QString> ShownNames() const;
    void Apply(Entries reading, const FolderChange& change);
    void Reorder(const std::vector<int>& newRow);
    void SortRows();
    // rows_ changed: what was worked out from them beside the window is out of date.
    void Changed();
    QIcon Icon(const FolderEntry& e) const;
    static QIcon WithLinkEmblem(const QIcon& base);

    Renamer renamer_;
    QString folder_;
    Entries rows_;
    int column_ = kNameColumn;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    bool loading_ = false;
    QString loadError_;
    int generation_ = 0;
    quint64 version_ = 0;
    std::shared_ptr<std::atomic<int>> latest_ = std::make_shared<std::atomic<int>>(0);
    QFileSystemWatcher watcher_;
    QTimer changed_;
    mutable QHash<QString, int> rowOf_;  // by name; empty: to be built
    mutable QHash<QString, QIcon> icons_;  // by kind or suffix
    QThreadPool readers_;                  // last member: joined before the rest goes
};

}  // namespace vantum::explorer
