#pragma once
// The shortcut page: a location, the search for shortcuts whose targets are gone and for empty
// folders into one check list, removal of the checked rows to the trash, and the cascading
// empty-folder delete. The page knows nothing of the window: the busy state, the status bar,
// the current folder and the explorer pane come through ShortcutPageServices.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cleaning/shortcut_cleaner.h"
#include "core/progress.h"
#include "platform/protected_paths.h"
#include "platform/trash.h"

class QAction;
class QComboBox;
class QTreeView;

namespace vantum {
class Prompts;
}

namespace vantum::cleaning {

class CheckedResultsModel;

inline constexpr const char* kNoFolderSelected = "No folder selected";
inline constexpr const char* kNoItemsInList = "No items in list";
inline constexpr const char* kBrowseTitle = "Select Directory where Vantu starts looking for shortcuts!";
inline constexpr const char* kDeleteEmptyQuestion =
    "This will scan through the selected path including subpath\r\nfor empty directories and delete them to recycle "
    "bin\r\nDo you want to proceed?";
inline constexpr const char* kQuickLaunchMissing = "There is no quick launch bar on this desktop";
inline constexpr const char* kNoSystemMenu = "No system menu folder on this system";
inline constexpr const char* kReadOnlyLocation = "This location belongs to the system and its packages: nothing in it is removed";
inline constexpr const char* kItemsLeft = "These items were left in place:";

// Items of the location combo (StartMenuCombo).
enum ShortcutLocation {
    kCommonStartMenu = 0,
    kUserStartMenu,
    kDesktopLocation,
    kRecentDocuments,
    kQuickLaunch,
    kCurrentFolder,
    kBrowseLocation,
    kSeparatorItem
};

struct ShortcutPageServices {
    Prompts* prompts = nullptr;
    // The main window's current folder (empty when none).
    std::function<std::string()> currentPath;
    // Runs long work with the window busy (hourglass, gauge, Escape); the sink reports to it.
    std::function<void(const std::function<void(ProgressSink&)>&)> runBusy;
    // Status bar panel 1.
    std::function<void(const QString&)> status;
    // The explorer pane goes to a folder (and its page is shown); the desktop opens a folder.
    std::function<void(const QString&)> showInPane;
    std::function<void(const QString&)> openExternal;
    // The history combo shows a browsed folder.
    std::function<void(const QString&)> showInHistory;
    const platform::ProtectedPaths* protectedPaths = nullptr;  // none: this system's rule
    platform::Trash* trash = nullptr;                          // none: the user's trash
    std::vector<std::string> readOnlyRoots;                    // empty: the system menus
};

class ShortcutPage : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutPage(ShortcutPageServices services, QWidget* parent = nullptr);
    ~ShortcutPage() override;

    QAction* actListShortcuts;
    QAction* actListEmptyFolders;
    QAction* actDelCheckedItems;
    QAction* actDelEmptyFolders;

    void ListShortcuts();
    void ListEmptyFolders();
    void DeleteCheckedItems();
    void DeleteEmptyFolders();
    void OpenInExplorer();

    // The folders the location stands for and its text; no folder when there is none.
    struct Location {
        std::vector<std::string> folders;
        QString text;
        bool readOnly = false;
    };
    Location ResolveLocation();

    QComboBox* LocationCombo() const { return combo_; }
    CheckedResultsModel* Results() const { return results_; }
    QTreeView* ResultView() const { return view_; }

signals:
    // The page moved files or folders to the trash (the explorer pane may want to refresh).
    void filesChanged();

private:
    using SearchFn = std::function<SearchOutcome(const std::string& folder, std::vector<FoundItem>& found, ProgressSink&)>;
    // Empties the list, runs the search on every folder of the location and fills the list.
    void Search(const char* noneFound, const SearchFn& search);
    void LocationChosen(int index);
    void Browse();
    void ShowContextMenu(const QPoint& at);
    const platform::ProtectedPaths& Rule();
    platform::Trash& Bin();
    std::vector<std::string> Roots() const;

    ShortcutPageServices s_;
    std::unique_ptr<platform::ProtectedPaths> ownRule_;
    std::unique_ptr<platform::Trash> ownTrash_;
    QComboBox* combo_ = nullptr;
    CheckedResultsModel* results_ = nullptr;
    QTreeView* view_ = nullptr;
    QString browsed_;  // the folder last chosen through the picker
};

}  // namespace vantum::cleaning
