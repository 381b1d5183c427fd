/*
 * Runs the archive and copy commands: moving a tree folder into an archive, zipping, unzipping and
 * copying over older files. Each command goes through Run, which refuses while another command or
 * a scan is running. While the command runs, Run marks the window busy and clears any earlier
 * Escape abort, and afterwards it tells the status that the command ended. Every command gets a
 * progress sink wired to the status bar and the Escape watcher, and any status text its result
 * carries is shown on panel 0. MoveFolderToArchive also refreshes the moved folder's tree branch
 * and emits MovedToArchive.
 */
#include "app/archive_controller.h"

#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/scan_controller.h"
#include "app/scan_progress.h"
#include "app/window_settings.h"
#include "core/size_tree.h"
#include "filemgr/dialogs/copy_older_command.h"
#include "filemgr/dialogs/zip_commands.h"
#include "gui/path_text.h"

namespace vantum::app {

ArchiveController::ArchiveController(const Parts& parts, QObject* parent) : QObject(parent), p_(parts) {}

// Returns false without calling the command when the window is busy or a scan runs. The busy scope
// ends at the closing brace, before CommandEnded is called.
bool ArchiveController::Run(const std::function<void()>& command) {
    if (p_.states.IsBusy() || p_.scan.Running()) return false;
    {
        CommandStates::BusyScope busy(p_.states);
        p_.escape.ClearAbort();
        command();
    }
    p_.status.CommandEnded();
    return true;
}

bool ArchiveController::MoveFolderToArchive(TSizeFolder* folder) {
    if (!folder) return false;
    const std::string nodePath = folder->Path();  // the top folder's ends in "/"
    std::string path = nodePath;
    // The all-drives node and an empty path are refused. A trailing slash is dropped unless the
    // path is only "/": "/data/" becomes "/data", while "/" stays "/".
    if (path.empty() || path == kAllDrives) return false;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    ZipCommandResult r;
    ScanProgressSink progress(p_.status, p_.escape);
    ZipCommands zip({p_.prompts, progress, p_.settings.CompressionLevel(), p_.dialogParent});
    // False when Run refused, in which case the command never ran.
    if (!Run([&] { r = zip.MoveFolderToArchive(path); })) return false;
    // Nothing changed on disk: only the command's status text is shown, and the tree is left as it
    // is.
    if (!r.changed) {
        if (!r.status.isEmpty()) p_.status.SetPanel(0, r.status);
        return false;
    }
    // Events ran meanwhile: the folder is looked up again by its path (FindFolder answers the
    // top folder for a path it does not know).
    TSizeFolder* again = p_.tree.FindFolder(nodePath);
    // The lookup uses the path with its slash, as the node has it, so a top folder such as
    // "/data/" is matched against Top() directly.
    if (TSizeFolder* top = p_.tree.Top(); top && top->Path() == nodePath) again = top;
    // The refresh needs an exact path match, because FindFolder's fallback to the top folder would
    // otherwise refresh the whole tree for a folder that is gone.
    if (again && again->Path() == nodePath) p_.scan.RefreshBranch(again);
    // The tree state panel keeps it until the next scan or refresh.
    p_.status.SetTreeState(p_.status.TreeState() + QStringLiteral("  -  ") + r.status);
    emit MovedToArchive(gui::FromBytes(path));
    return true;
}

bool ArchiveController::Zip(const std::vector<std::string>& selected, const std::string& paneFolder,
                            bool rightButton) {
    ZipCommandResult r;
    ScanProgressSink progress(p_.status, p_.escape);
    ZipCommands zip({p_.prompts, progress, p_.settings.CompressionLevel(), p_.dialogParent});
    // The right button moves the selection into an archive without a dialog; otherwise the zip
    // dialog is shown. If Run refuses, `r` keeps its default-constructed values.
    Run([&] { r = rightButton ? zip.MoveIntoArchive(selected, paneFolder) : zip.ZipWithDialog(selected, paneFolder); });
    if (!r.status.isEmpty()) p_.status.SetPanel(0, r.status);
    return r.changed;
}

bool ArchiveController::Unzip(const std::vector<std::string>& selected, bool rightButton, bool ctrl) {
    ZipCommandResult r;
    ScanProgressSink progress(p_.status, p_.escape);
    ZipCommands zip({p_.prompts, progress, p_.settings.CompressionLevel(), p_.dialogParent});
    // The right button unzips in place, passing ctrl on; otherwise the unzip dialog is shown.
    Run([&] { r = rightButton ? zip.UnzipHere(selected, ctrl) : zip.UnzipWithDialog(selected); });
    if (!r.status.isEmpty()) p_.status.SetPanel(0, r.status);
    return r.changed;
}

bool ArchiveController::CopyOverwriteOlder(const std::vector<std::string>& selected, const std::string& paneFolder,
                                           const std::string& clickedFolder) {
    QString status;
    ScanProgressSink progress(p_.status, p_.escape);
    CopyOlderCommand copy({p_.prompts, progress, p_.settings.CopyStartFolder(), p_.currentPath, p_.copyLogPath});
    Run([&] { status = copy.Run(selected, paneFolder, clickedFolder); });
    if (!status.isEmpty()) p_.status.SetPanel(0, status);
    // The only result is the status text, so a non-empty text is reported as a change.
    return !status.isEmpty();
}

}  // namespace vantum::app
