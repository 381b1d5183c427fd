#pragma once
// The window's archive and copy commands: the size views' "Move to archive" (the branch is
// rescanned afterwards) and, for the explorer pane, ZipBtn, UnzipBtn and CopyOverwriteBtn.
// Each runs in the busy state with the gauge and Escape, and says in the status bar what it did.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vantum {
class Prompts;
class TSizeFolder;
class TSizeTree;
}  // namespace vantum

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class ScanController;
class WindowSettings;

class ArchiveController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TSizeTree& tree;
        Prompts& prompts;
        GaugeStatus& status;
        CommandStates& states;
        ScanController& scan;
        EscapeWatcher& escape;
        WindowSettings& settings;   // the compression level and the copy start folder
        std::string copyLogPath;    // beside the settings file
        std::function<std::string()> currentPath;
        QWidget* dialogParent = nullptr;
    };

    explicit ArchiveController(const Parts& parts, QObject* parent = nullptr);

    // Moves the folder's contents into "<folder>/<name>_vti.zip", then rescans the folder.
    // False when nothing changed.
    bool MoveFolderToArchive(TSizeFolder* folder);

    // The pane's commands; each answers whether the pane folder's contents changed (so that
    // the pane is refreshed). selected: the list's selected paths; paneFolder: its folder.
    // ZipBtn: the options dialog, or with the right button straight into an archive.
    bool Zip(const std::vector<std::string>& selected, const std::string& paneFolder, bool rightButton);
    // UnzipBtn: the options dialog, or with the right button beside the archive (with Ctrl
    // into a folder named after it).
    bool Unzip(const std::vector<std::string>& selected, bool rightButton, bool ctrl);
    // CopyOverwriteBtn; clickedFolder names the source in the picker's title.
    bool CopyOverwriteOlder(const std::vector<std::string>& selected, const std::string& paneFolder,
                            const std::string& clickedFolder);

signals:
    // A folder's contents went into an archive and its branch was refreshed.
    void MovedToArchive(const QString& path);

private:
    // Runs a command in the busy state with the gauge; false when the window is busy.
    bool Run(const std::function<void()>& command);

    Parts p_;
};

}  // namespace vantum::app
