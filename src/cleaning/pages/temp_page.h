#pragma once
// The temp page: the temp-file types with their check boxes, the result list of the pattern
// and zero-byte searches with its delete command, and the folders with temporary files with
// their clean. The page knows nothing of the window: the size tree, the busy state, the status
// bar and the explorer pane come through TempPageServices.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cleaning/clean_report.h"
#include "cleaning/open_files.h"
#include "cleaning/temp_search.h"
#include "cleaning/temp_types.h"
#include "core/progress.h"
#include "filemgr/file_operations.h"
#include "platform/protected_paths.h"

class QListWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace vantum {
class Prompts;
class TSizeFolder;
}  // namespace vantum

namespace vantum::cleaning {

class CheckedResultsModel;

inline constexpr const char* kNoItemsListed = "No items listed!";
inline constexpr const char* kNoItemSelected = "No item selected";
inline constexpr const char* kDeleteTempQuestion =
    "Do you really want to delete the checked temp or 0 byte files?\n\r(Temp Files in use will not be deleted!)";
inline constexpr const char* kInUseNotDeleted = "These files are in use by a running program and were not deleted:";
inline constexpr const char* kNotDeleted = "These files were not deleted:";

struct TempPageServices {
    Prompts* prompts = nullptr;
    // The size tree: its top folder and the current folder (null before a scan), and whether
    // it was read from a size-tree file.
    std::function<const TSizeFolder*()> topFolder;
    std::function<const TSizeFolder*()> currentFolder;
    std::function<bool()> treeReloaded;
    // Runs long work with the window busy (hourglass, gauge, Escape); the sink reports to it.
    std::function<void(const std::function<void(ProgressSink&)>&)> runBusy;
    // Status bar panel 1 (cleared by the window's timer after a while).
    std::function<void(const QString&)> status;
    // The explorer pane goes to a folder; the desktop opens a folder or file.
    std::function<void(const QString&)> showInPane;
    std::function<void(const QString&)> openExternal;
    std::function<bool()> useExternalExplorer;
    // Where deletions go and what must never be emptied.
    FileOpServices fileOps;
    const platform::ProtectedPaths* protectedPaths = nullptr;  // none: this system's rule
    std::function<OpenFiles()> openFiles = [] { return OpenFiles::OfRunningProcesses(); };
    std::string typesPath;  // the .tpl file
    std::string logPath;    // the in-use log
    QString tempFolder;     // the user's temp folder ("Add windows temp folders")
};

class TempPage : public QWidget {
    Q_OBJECT
public:
    explicit TempPage(TempPageServices services, QWidget* parent = nullptr);
    ~TempPage() override;

    // The search commands (the page's buttons run them).
    void SearchTempFiles(bool fromTop);
    void SearchZeroByteFiles();
    void UpdateTempSummary();
    void DeleteCheckedTempFiles();
    void OpenSelectedInExplorer();

    // The temp-file types.
    void LoadTempTypes();
    bool SaveTempTypes();
    // Whether a pattern or description differs from what was last read or written (checks are
    // not stored in the file).
    bool TempTypesChanged() const;
    std::vector<TempType> TempTypes() const;
    void SetTempTypes(const std::vector<TempType>& types);
    // Appends a type, or replaces row `row`; the refusal text when the pattern cannot be used.
    QString AddTempType(const QString& pattern, const QString& description, int row = -1);
    void DeleteTempType();
    void AddLinuxJunkTypes();

    // The folders with temporary files.
    std::vector<std::string> TempFolders() const;
    void SetTempFolders(const std::vector<std::string>& folders);
    // Adds a folder if the guard lets it pass; false (after the refusal message) otherwise.
    bool AddTempFolder(const std::string& folder);
    void BrowseTempFolder();
    void AddUserTempFolder();
    void RemoveSelectedTempFolders();
    // The question, then the clean with ask = true ("Delete files in temporary folde" and the
    // traces page's "Clean temp folder").
    void AskAndCleanTempFolders();
    // Empties the listed folders and writes the in-use log. ask: refused folders are shown and
    // the log is offered when files stayed; without ask nothing is shown and the caller reports
    // what the returned report holds (refusals and what stayed are among its skipped).
    CleanReport CleanTempFolders(bool ask);
    // What CleanTempFolders would remove, touching nothing.
    CleanReport PreviewTempFolders();

    CheckedResultsModel* Results() const { return results_; }
    QTreeView* ResultView() const { return resultView_; }
    QTreeWidget* TypeList() const { return typeList_; }
    QListWidget* FolderList() const { return folderList_; }

signals:
    // The page changed a file or folder (the explorer pane may want to refresh).
    void filesChanged();

private:
    bool CanSearch();
    void EditTempType(int row);
    void Fill(std::vector<FoundFile>&& files);
    const platform::ProtectedPaths& Rule();

    TempPageServices s_;
    std::vector<TempType> storedTypes_;
    std::unique_ptr<platform::ProtectedPaths> ownRule_;
    QTreeWidget* typeList_ = nullptr;
    CheckedResultsModel* results_ = nullptr;
    QTreeView* resultView_ = nullptr;
    QListWidget* folderList_ = nullptr;
};

}  // namespace vantum::cleaning
