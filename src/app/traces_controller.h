#pragma once
// The traces page in the window: each button runs one cleaner of src/cleaning, starts a system
// tool or opens an editor; "Clean all" (the page's button and ToolButton14) runs the cleaners
// the [CleanAll] settings switch on, after one question that lists what each will free.
//
// How the page's traces map to this desktop:
//   browser cache      the cache folders of the browsers found, deleted for good
//   browser history    Chromium-family history files, Firefox history rows (bookmarks kept);
//                      a browser that is running (its profile is locked) is skipped and named
//   recent documents   recently-used.xbel and KDE's RecentDocuments
//   media player list  the audio and video entries of those, VLC's recent list, and the media
//                      key of our registry store (which its editor edits)
//   typed URLs         no separate list on this desktop: disabled
//   temp folders       the folders listed on the temp page, emptied into the trash
//   recycle bin        every trash of the user, emptied through the trash service
//   system tools       the software centre and BleachBit when installed; no defragmenter
//   edit buttons       the browser's cache or profile folder in the file manager; the registry
//                      list editor over our store or over XDG autostart; the recent documents
//                      editor

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_report.h"
#include "cleaning/trace_cleaners.h"

class QAction;
class QDialog;
class QToolButton;
class QUrl;
class QWidget;

namespace vantum {
class Prompts;
}
namespace vantum::platform {
class FileRegistryStore;
}
namespace vantum::cleaning {
class EditableList;
class TracesPage;
class TRegEditorForm;
class TRecentFiles;
}  // namespace vantum::cleaning

namespace vantum::app {

inline constexpr const char* kNoTypedUrls =
    "Browsers on this desktop keep typed addresses inside their history, not in a list of their own that "
    "could be edited safely; \"Clean browser History\" removes them.";
inline constexpr const char* kNoDefrag = "The file systems of this desktop need no defragmenting; there is no "
                                         "defragmenter to start.";
inline constexpr const char* kNoBrowser = "No web browser profile was found for this user.";

class TracesController : public QObject {
    Q_OBJECT
public:
    // The one-click cleaners' actions (created with the window's others); the page's first row
    // of buttons shows them.
    struct Actions {
        QAction* clearCache;    // actClearIECache
        QAction* cleanHistory;  // actCleanIEHistory
        QAction* clearDocs;     // actClearDocs
        QAction* clearMedia;    // actClearMedia
        QAction* clearUrl;      // actClearURL
    };
    struct Parts {
        cleaning::TracesPage& page;
        Actions actions;
        QToolButton* cleanAllButton;  // ToolButton14
        Prompts& prompts;
        std::string settingsPath;     // the [CleanAll] switches
        std::string appDataFolder;    // the registry store and the backups
        std::function<bool(const QUrl&)> openUrl;
        QWidget* window;
        // The temp page's folders: previewed (listOnly) or cleaned without questions. Null: "Clean
        // all" has no temp folder part.
        std::function<cleaning::CleanReport(bool listOnly)> tempFolders;
    };
    // The desktop this runs on; tests give folders and programs of their own.
    struct Desktop {
        cleaning::TraceFolders folders = cleaning::TraceFolders::ForSession();
        std::string homeTrash;  // empty: the user's
        std::function<QString(const QString&)> findProgram;                      // path or empty
        std::function<bool(const QString&, const QStringList&)> startProgram;  // never a shell
    };

    TracesController(Parts parts, Desktop desktop);
    ~TracesController() override;

    // The buttons' commands.
    void CleanBrowserCache();
    void CleanBrowserHistory();
    void CleanDocuments();
    void CleanMedia();
    void EmptyTrash();
    void CleanAll();
    void StartTool(const QString& program);
    void OpenBrowserFolder(bool cache);
    cleaning::TRegEditorForm* OpenMediaEditor();
    cleaning::TRegEditorForm* OpenAutostartEditor();
    cleaning::TRecentFiles* OpenRecentDocuments();

signals:
    // "Clean temp folder" and "File shredder" are the temp page's and the explorer pane's.
    void tempFoldersCleanRequested();
    void shredderRequested();

private:
    struct Part {
        QString label;
        std::function<cleaning::CleanReport(bool listOnly)> run;
        QString note;  // said after the part's size in the question
    };
    std::function<cleaning::CleanReport(bool)> Cleaner(std::string_view name) const;
    Part CachePart() const;
    Part HistoryPart() const;
    Part DocumentsPart() const;
    Part MediaPart(bool recentEntries);
    Part TrashPart() const;
    Part TempFoldersPart(bool trashEmptiedNext) const;
    // True, after saying so, when this user has no browser profile at all.
    bool NoBrowser() const;
    // Runs one part under the hourglass and reports what it did.
    void RunOne(const Part& part);
    void Report(const std::vector<std::pair<QString, cleaning::CleanReport>>& done);
    platform::FileRegistryStore& Store();
    void SetUpTools();
    template <class Form>
    Form* ShowModal(Form* form);
    struct EditorSetup {
        QString title, root;
        std::string_view key;
        QString firstCaption, secondCaption, backupStem;
    };
    cleaning::TRegEditorForm* OpenEditor(std::unique_ptr<cleaning::EditableList> source, const EditorSetup& setup);

    Parts p_;
    Desktop desktop_;
    std::vector<cleaning::TraceCleaner> cleaners_;
    std::unique_ptr<platform::FileRegistryStore> store_;
};

}  // namespace vantum::app
