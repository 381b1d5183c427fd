#pragma once
// ExplLV: the file list of the pane over a QFileSystemModel. Shows folders, files and hidden
// items of one folder in four view styles, sorts by any column both ways, renames in place
// (F2) through a rename hook, starts drags of every selected item, and reports the user's
// intents (open, delete, copy, paste) as signals; it changes no file itself.
#include <QFileSystemModel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QListView;
class QStackedWidget;
class QTreeView;

namespace vantum::explorer {

enum class ViewStyle { Big, List, Details, Small };

// The list's model: renames go through the hook, drops are never handled by the model itself
// (the pane does them through the file operations), and drags carry byte-exact URIs.
class PaneModel : public QFileSystemModel {
    Q_OBJECT
public:
    using Renamer = std::function<bool(const std::string& from, const std::string& to)>;
    explicit PaneModel(QObject* parent = nullptr);
    void SetRenamer(Renamer r) { renamer_ = std::move(r); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return false; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    Renamer renamer_;
};

class ExplorerList : public QWidget {
    Q_OBJECT
public:
    explicit ExplorerList(QWidget* parent = nullptr);

    // Shows a folder (the pane folder); the selection is cleared.
    void SetFolder(const QString& path);
    QString Folder() const { return folder_; }

    void SetViewStyle(ViewStyle style);
    ViewStyle Style() const { return style_; }

    // The selected items' paths in list order.
    std::vector<std::string> SelectedPaths() const;
    // Selects exactly these items (those present in the list).
    void SelectPaths(const QStringList& paths);

    PaneModel* Model() const { return model_; }
    QTreeView* DetailsView() const { return details_; }
    QListView* IconView() const { return icons_; }
    // The view of the current style.
    QAbstractItemView* CurrentView() const;
    // Starts in-place rename of the current item.
    void RenameCurrent();

signals:
    // Double click or Enter on an item.
    void itemOpened(const QString& path);
    // A click on a folder item.
    void folderClicked(const QString& path);
    void deletePressed(bool permanently);  // Delete, Shift+Delete
    void copyPressed(bool cut);            // Ctrl+C, Ctrl+X
    void pastePressed();                   // Ctrl+V
    void parentPressed();                  // Backspace

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clicked(const QModelIndex& index);

    PaneModel* model_;
    QStackedWidget* stack_;
    QTreeView* details_;
    QListView* icons_;
    QString folder_;
    ViewStyle style_ = ViewStyle::Details;
};

}  // namespace vantum::explorer
