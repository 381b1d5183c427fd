#pragma once
// ExplLV: the file list of the pane over PaneModel. Shows folders, files and hidden items of
// one folder in four view styles, sorts by any column both ways, renames in place (F2) through
// a rename hook, starts drags of every selected item, and reports the user's intents (open,
// delete, copy, paste) as signals; it changes no file itself.
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "explorer/pane_model.h"

class QAbstractItemView;
class QLabel;
class QListView;
class QStackedWidget;
class QTreeView;

namespace vantum::explorer {

enum class ViewStyle { Big, List, Details, Small };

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
    // Selects exactly these items (those present in the list; while the folder is being read,
    // those present once it is).
    void SelectPaths(const QStringList& paths);
    // Reads the folder again; the selection stays on the items that stay.
    void Refresh();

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
    QLabel* unreadable_;
    QTreeView* details_;
    QListView* icons_;
    QString folder_;
    QStringList pendingSelection_;
    ViewStyle style_ = ViewStyle::Details;
};

}  // namespace vantum::explorer
