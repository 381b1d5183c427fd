#pragma once
// The explorer pane: the tool bar ToolBar3 over the file list ExplLV, linked to the folder
// tree DirTree. Every command acts on the selected items or the pane folder, and every
// deletion, copy, move and rename goes through the file operations; long work runs through
// the host's runner, which shows progress and lets Escape cancel.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "explorer/explorer_list.h"
#include "filemgr/lec_batch.h"
#include "explorer/pane_rules.h"

class QFileSystemModel;
class QMimeData;
class QTreeView;
class QToolButton;

namespace vantum {
class FileOpQuestions;
class Prompts;
class ProgressSink;
namespace platform {
class Trash;
}
}  // namespace vantum

namespace vantum::explorer {

class PaneButton;

inline constexpr const char* kNewFolderFailed = "ERROR: Unable to create folder!";
inline constexpr const char* kSelectFilesFirst = "Select files in Listview first";
inline constexpr const char* kShredderQuestion = "Do you really want to delete the following files and folders";
inline constexpr const char* kShredderSummary = "The following files have been permanently deleted:";

struct PaneServices {
    explicit PaneServices(Prompts& p) : prompts(p) {}
    Prompts& prompts;
    FileOpQuestions* questions = nullptr;
    // Runs long work in the window's busy state; the sink moves the gauge, answers Escape and
    // keeps the window painting. Afterwards the gauge goes and Timer3 runs.
    std::function<void(const std::function<void(ProgressSink&)>&)> runLong;
    // Opens a file with its default application (the desktop's "open").
    std::function<bool(const std::string& path)> openFile;
    // Navigates the size views to a folder.
    std::function<void(const QString& path)> navigate;
    // Status bar panel 0.
    std::function<void(const QString& text)> showStatusPath;
    // [Shredder] ShredderCount and [Explorer] Shredder (0 shred, 1 delete, 2 trash).
    std::function<int()> shredPasses;
    std::function<int()> encryptionRemoval;
    platform::Trash* trash = nullptr;  // none: the user's trash
};

class ExplorerPane : public QWidget {
    Q_OBJECT
public:
    ExplorerPane(PaneServices services, QTreeView* dirTree, QFileSystemModel* dirModel, QWidget* parent = nullptr);

    ExplorerList& List() const { return *list_; }
    QWidget* ToolBar() const { return toolBar_; }
    QString Folder() const { return list_->Folder(); }
    QString ClickedFolderPath() const { return clickedFolder_; }

    // The tree selects a folder and the list shows it.
    void ShowFolder(const QString& path);

    // The commands of ToolBar3.
    void GoToParentFolder();
    void NewFolder();
    void DeleteSelection(DeleteMode mode);
    void CopySelectionToClipboard(bool cut = false);
    // move: always a move; otherwise a copy unless the clipboard was filled by a cut.
    void PasteFromClipboard(bool move);
    void RefreshPane();
    void EncryptSelection(bool removeOrigin);
    void DecryptSelection(bool removeOrigin);
    // "File shredder": picks files with a dialog, asks, shreds them and lists what went.
    void ShredPickedFiles();
    // Opens a list item: a folder in the pane, a file with its default application (a program
    // only after a question).
    void OpenItem(const QString& path);

    // Transfers dropped files into target (copy, or move); false when refused or nothing went.
    bool DropFiles(const QMimeData* data, const std::string& target, bool copy);

    QToolButton* Button(const char* objectName) const;
    std::vector<std::string> SelectedPaths() const;

signals:
    // ZipBtn, UnzipBtn and CopyOverwriteBtn: the archive and copy commands live outside the pane.
    void zipRequested(bool rightButton);
    void unzipRequested(bool rightButton, bool ctrl);
    void copyOverwriteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void AddViewButtons();
    void AddFileButtons();
    void AddArchiveAndCipherButtons();
    PaneButton* AddButton(const char* name, const QString& text, const QString& hint, const char* icon);
    std::vector<std::string> Selection();
    // The paths of the selection with folders replaced by their files; links are left out
    // (a link is acted on as itself, and encrypting or shredding one would reach its target).
    std::vector<std::string> SelectedFiles(std::vector<std::string>* links = nullptr);
    bool Transfer(const std::vector<std::string>& sources, const std::string& target, int code);
    void ShowFailures(const QString& heading, const QStringList& failures);
    QString TreeFolder() const;
    // Moves a path to the trash without a question; returns why not, empty on success.
    std::function<std::string(const std::string&)> Recycler() const;
    // Runs an encryption or decryption file by file with the gauge and Escape, then lists
    // what failed after the notes given.
    using LecBatch = std::vector<LecOutcome> (*)(const std::vector<std::string>&, std::string_view,
                                                 const LecBatchOptions&, ProgressSink&);
    void RunLecBatch(LecBatch batch, const QString& heading, const std::vector<std::string>& files,
                     const QString& passphrase, const LecBatchOptions& options, QStringList failures);
    bool HandleDrag(QObject* watched, QEvent* event);

    PaneServices s_;
    QTreeView* dirTree_;
    QFileSystemModel* dirModel_;
    ExplorerList* list_;
    QWidget* toolBar_ = nullptr;
    QString clickedFolder_;
    QString leftFolder_;  // the list's folder before it followed the tree, until control returns
};

}  // namespace vantum::explorer
