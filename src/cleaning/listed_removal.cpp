/*
 * Trashes search results one at a time. Each goes only after StillListed confirms that a fresh
 * lstat still shows the listed device, inode and type bits, and only when the open-file set does
 * not hold it. Every entry reached ends in exactly one of removed, inUse or problems; entries
 * after an Escape stop are not reached.
 */
#include "cleaning/listed_removal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vantum::cleaning {

bool StillListed(const ListedEntry& entry, std::string* why) {
    struct stat st {};
    // A vanished path gives the system's error text as the reason.
    if (::lstat(entry.path.c_str(), &st) != 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_dev) != entry.dev || static_cast<std::uint64_t>(st.st_ino) != entry.ino ||
        (st.st_mode & S_IFMT) != (entry.mode & S_IFMT)) {
        if (why) *why = kChangedReason;
        return false;
    }
    return true;
}

ListedRemoval RecycleListed(const std::vector<ListedEntry>& entries, const OpenFiles& open,
                            const FileOpServices& services, ProgressSink& sink) {
    ListedRemoval out;
    sink.SizeRange(static_cast<int>(entries.size()));
    FileOpReport report;
    // A copy, so the report that collects bytes and errors belongs to this call.
    FileOpServices one = services;
    one.report = &report;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (sink.AbortRequested()) {
            out.stopped = true;
            break;
        }
        const ListedEntry& e = entries[i];
        std::string why;
        if (!StillListed(e, &why)) {
            out.problems.push_back(e.path + ": " + why);
        } else if (S_ISREG(e.mode) && open.Contains(e.dev, e.ino)) {
            out.inUse.push_back(e.path);
        } else if (RecyclePathsSilently(e.path, one)) {
            out.removed.push_back(i);
            out.bytes += report.bytes;
        } else {
            out.problems.push_back(report.errors.empty() ? e.path + ": could not be moved to the trash"
                                                         : report.errors.front());
        }
        sink.SizeProgress(static_cast<int>(i + 1));
        sink.Idle();
    }
    return out;
}

}  // namespace vantum::cleaning
