#pragma once
// The shortcut and empty-folder cleaner: finds shortcuts whose targets are gone and folders
// that hold nothing, and moves what the user chose to the trash. Searches never follow a
// symbolic link and never enter another file system; every item is checked again (device,
// inode, type; an empty folder also for being empty still) just before it goes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_report.h"
#include "cleaning/target_state.h"
#include "core/progress.h"
#include "platform/protected_paths.h"
#include "platform/safe_walk.h"
#include "platform/trash.h"

namespace vantum::cleaning {

inline constexpr std::string_view kEmptyCondition = "Empty";

enum class FoundKind { Shortcut, EmptyFolder };

// One row of the cleaner's list.
struct FoundItem {
    FoundKind kind = FoundKind::Shortcut;
    std::string path;    // the shortcut file or the folder
    std::string target;  // the shortcut's target; the folder itself for an empty folder
    ShortcutState state = ShortcutState::Ok;  // shortcuts only
    bool checked = false;
    bool readOnly = false;        // lies in a location that is never changed (the system menu)
    platform::EntryInfo listed;   // the entry as it was found

    std::string Caption() const;          // last name of path
    std::string_view Condition() const;   // the state's text, or "Empty"
};

struct SearchOutcome {
    std::uint64_t folders = 0;            // folders listed
    std::vector<std::string> unreadable;  // folders that could not be listed
    bool cancelled = false;               // the sink asked to stop; what was found stays
};

// EveryShortcut: every .lnk and .desktop file whatever its state, and symbolic links whose
// target is gone. BrokenOnly: only what is Broken.
enum class ShortcutScope { EveryShortcut, BrokenOnly };

// Appends the shortcuts below folder (the folder itself included): a folder's own shortcuts
// in listing order, then those of its sub-folders, depth first. Every folder is entered,
// dot-folders too; mount points are not. A symbolic link is broken when following it fails
// (missing target, loop), as `find -xtype l` sees it; targets on network and optical file
// systems are never touched. Items below readOnlyRoots are marked read-only and not checked.
SearchOutcome ListShortcuts(const std::string& folder, ShortcutScope scope, const std::vector<std::string>& readOnlyRoots,
                            std::vector<FoundItem>& out, ProgressSink& sink = NullProgress());

// Appends the folders below folder that hold no entry at all, deepest last-listed first.
// Dot-folders are neither listed nor entered (the empty folders a .git needs stay), nor are
// mount points; protected folders, lost+found and the root's own folders are not listed; a
// folder that cannot be listed is not empty.
SearchOutcome ListEmptyFolders(const std::string& folder, const platform::ProtectedPaths& rule,
                               const std::vector<std::string>& readOnlyRoots, std::vector<FoundItem>& out,
                               ProgressSink& sink = NullProgress());

// Where removals go and what they must never touch.
struct RemovalContext {
    const platform::ProtectedPaths& rule;
    platform::Trash& trash;
    std::vector<std::string> readOnlyRoots;
};

// Moves one listed item to the trash when it is still the entry that was listed (and, for a
// folder, still empty), neither protected nor in a read-only location. Empty when done, else
// the reason, naming the item.
std::string RemoveFoundItem(const FoundItem& item, const RemovalContext& ctx);

// Moves every empty folder below folder to the trash, deepest first, so that a folder whose
// only contents were empty folders goes too. The folder itself stays, and so does any folder
// below it that bears its name. The same folders as ListEmptyFolders are candidates.
CleanReport DeleteEmptyFolders(const std::string& folder, const RemovalContext& ctx,
                               ProgressSink& sink = NullProgress(), SearchOutcome* outcome = nullptr);

// Whether the folder holds no entry; false when it cannot be listed.
bool IsFolderEmpty(const std::string& folder);

// Whether path (canonical form) lies in one of the roots or is one.
bool IsInsideAny(const std::string& path, const std::vector<std::string>& roots);

}  // namespace vantum::cleaning
