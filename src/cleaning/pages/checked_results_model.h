#pragma once
// The check list behind the cleaning pages' result lists (temp files, zero-byte files, broken
// shortcuts, empty folders): one flat row per item found, with its folder, name, size, state
// text, a detail text (a shortcut's target, ...) and a check box. Sortable by every column,
// checks set for all, none or inverted, and "show in pane" for a row.
//
// Rows are kept lean (no QString per cell): folders and state texts are shared between rows,
// names are byte strings, and the texts shown are made when the view asks for them.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantum::cleaning {

class CheckedResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What a column shows. Path is Folder + Name.
    enum class Field { Name, Folder, Path, Size, State, Detail };
    struct ColumnSpec {
        Field field;
        QString header;
        int width = 100;  // the column's first width, for the view
    };
    // One item found. folder ends with "/" (the folder that holds the item); name is the
    // item's own name, so that folder + name is its path.
    struct Item {
        std::string folder;
        std::string name;
        std::uint64_t size = 0;
        std::string state;
        std::string detail;
        bool checked = true;
        // The entry as it was listed (lstat), checked again before it is removed.
        std::uint64_t dev = 0, ino = 0;
        std::uint32_t mode = 0;
    };

    explicit CheckedResultsModel(std::vector<ColumnSpec> columns, QObject* parent = nullptr);

    // The text of the Size column; by default the temp list's " kb" / " Mb" / " Gb" text.
    void SetSizeText(std::function<QString(std::uint64_t)> text) { sizeText_ = std::move(text); }
    // Icons for the Name and Folder columns (none by default).
    void SetIcon(Field field, const QIcon& icon);

    // Replaces every row (one reset: fast for large lists).
    void SetItems(std::vector<Item> items);
    // Appends rows after the present ones (one insertion).
    void AppendItems(std::vector<Item> items);
    void Clear();

    int Count() const { return static_cast<int>(rows_.size()); }
    Item ItemAt(int row) const;
    std::string PathAt(int row) const;      // folder + name
    const std::string& FolderAt(int row) const;
    std::uint64_t SizeAt(int row) const { return rows_[static_cast<size_t>(row)].size; }
    bool IsChecked(int row) const { return rows_[static_cast<size_t>(row)].checked; }
    void SetChecked(int row, bool checked);

    void CheckAll();
    void UncheckAll();
    void InvertChecks();
    // Rows whose box is checked, in list order, and their count and total size.
    std::vector<int> CheckedRows() const;
    int CheckedCount() const;
    std::uint64_t CheckedBytes() const;
    // Removes the given rows (any order, duplicates allowed).
    void RemoveRowsAt(std::vector<int> rows);

    // Asks whoever shows the explorer pane to go to the row's folder.
    void RequestShowInPane(int row);

    // Bytes a row takes in memory (the row itself and its own name and detail).
    std::size_t RowMemory(int row) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Texts without regard to case (ASCII), sizes as numbers; ties keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const std::vector<ColumnSpec>& Columns() const { return columns_; }

signals:
    // A check box changed (also through CheckAll, UncheckAll, InvertChecks).
    void checksChanged();
    // folder: the row's folder (decoded path, without the trailing "/").
    void showInPaneRequested(const QString& folder);

private:
    struct Row {
        std::string name;
        std::string detail;
        std::uint64_t size = 0;
        std::uint64_t dev = 0, ino = 0;
        std::uint32_t mode = 0;
        std::uint32_t folder = 0;  // index into folders_
        std::uint16_t state = 0;   // index into states_
        bool checked = true;
    };
    Row MakeRow(Item&& item);
    std::uint32_t FolderIndex(std::string&& folder);
    std::uint16_t StateIndex(std::string&& state);
    QString Text(const Row& row, Field field) const;
    void ChecksChangedAll();

    std::vector<ColumnSpec> columns_;
    std::vector<Row> rows_;
    std::vector<std::string> folders_;
    std::unordered_map<std::string, std::uint32_t> folderIndex_;
    std::vector<std::string> states_;
    std::function<QString(std::uint64_t)> sizeText_;
    QIcon nameIcon_, folderIcon_;
};

}  // namespace vantum::cleaning
