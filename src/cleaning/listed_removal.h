#pragma once
// Moving files found by a search to the trash, each one only when it is still the entry that
// was listed (same device, inode and type; a file swapped for a link meanwhile stays) and no
// process holds it open. Every item that stays is named with its reason.

#include <cstdint>
#include <string>
#include <vector>

#include "cleaning/open_files.h"
#include "core/progress.h"
#include "filemgr/file_operations.h"

namespace vantum::cleaning {

inline constexpr const char* kInUseReason = "in use by a running program";
inline constexpr const char* kChangedReason = "changed since it was listed";

struct ListedEntry {
    std::string path;
    std::uint64_t dev = 0, ino = 0;
    std::uint32_t mode = 0;  // type bits are compared
};

struct ListedRemoval {
    std::vector<std::size_t> removed;   // indices into the list, in list order
    std::vector<std::string> inUse;     // paths left because a process holds them open
    std::vector<std::string> problems;  // every other item left: "path: reason"
    std::uint64_t bytes = 0;            // disk usage moved to the trash
    bool stopped = false;
};

// Whether path is still the listed entry; *why says what changed when not.
bool StillListed(const ListedEntry& entry, std::string* why);

// The sink's gauge steps once per item; Escape stops before the next one.
ListedRemoval RecycleListed(const std::vector<ListedEntry>& entries, const OpenFiles& open,
                            const FileOpServices& services, ProgressSink& sink);

}  // namespace vantum::cleaning
