/*
 * Walks a folder tree on one file system to find shortcuts and empty folders, and moves chosen
 * ones to the trash. SearchBase holds what both walks share: the start folder's device and mount
 * id, the progress sink with its cancel flag, and the outcome. ShortcutSearch reports broken links
 * and .lnk or .desktop files; FolderCollector records folders in pre-order with whether each was
 * empty. The empty-folder functions process those deepest first, and RemoveFoundItem re-checks
 * each item's recorded identity before trashing it.
 */
#include "cleaning/shortcut_cleaner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "cleaning/shortcut_target.h"
#include "platform/dir_listing.h"
#include "platform/mounts.h"

namespace vantum::cleaning {

namespace {

using platform::EntryInfo;
using platform::EntryKind;
using platform::FolderHandle;
using platform::FolderReader;

// Joins with a single slash: folder "/a" and name "b" give "/a/b", while folder "/" and an empty
// folder both give "/b".
std::string Join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The last path component after trimming: "/a/b/" gives "b", and "/" gives an empty string.
std::string LastName(const std::string& path) {
    const std::string p = Trimmed(path);
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Only the tested string is lower-cased, so the suffix must be given in lower case, as ".lnk" and
// ".desktop" are.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (a != suffix[i]) return false;
    }
    return true;
}

struct Listed {
    std::string name;
    EntryKind kind;
};

// The entries of an open folder; false when the listing failed (at open or midway).
bool ListEntries(const FolderHandle& folder, std::vector<Listed>& out) {
    // Entries read before a midway error stay in out; ShortcutSearch still walks them, while
    // FolderCollector drops the whole folder.
    FolderReader reader(folder, false);
    if (!reader.ok()) return false;
    platform::EntryView e;
    while (reader.Next(e)) out.push_back({std::string(e.name), e.kind});
    return reader.error() == 0;
}

// Common to both searches: progress, cancel, the file system the search stays on.
class SearchBase {
public:
    SearchBase(ProgressSink& sink, const std::vector<std::string>& readOnlyRoots)
        : sink_(sink), readOnlyRoots_(readOnlyRoots) {}

    // Filled by both walks and returned to the callers: folders counted, paths that could not be
    // opened or listed, and whether the user stopped.
    SearchOutcome outcome;

protected:
    // Opens the start folder (a link to a folder is followed there only).
    FolderHandle OpenStart(const std::string& folder) {
        // The start folder's device and mount id become the reference for SameFileSystem. A failed
        // open records the folder as unreadable and returns an invalid handle, so Run walks
        // nothing.
        FolderHandle h = FolderHandle::Open(folder);
        auto id = platform::IdentifyFolder(h, false);
        if (!h.ok() || !id.ok) {
            outcome.unreadable.push_back(folder);
            return FolderHandle();
        }
        device_ = id.device;
        mountId_ = id.mountId;
        return h;
    }
    // Counts a folder; false once the user asked to stop.
    bool Step() {
        ++outcome.folders;
        // The count passed to the sink is clamped to INT_MAX; cancellation is sticky, so once set
        // the sink is not asked again and every later Step returns false.
        sink_.ScanCount(static_cast<int>(std::min<std::uint64_t>(outcome.folders, INT_MAX)));
        sink_.Idle();
        if (!outcome.cancelled && sink_.AbortRequested()) outcome.cancelled = true;
        return !outcome.cancelled;
    }
    // A sub-folder on the same file system (not a mount point, not a bind mount), with its entry.
    bool SameFileSystem(int parentFd, const std::string& name, EntryInfo& info) const {
        if (platform::StatEntry(parentFd, name.c_str(), info) != 0 || !info.IsDir()) return false;
        // A zero mount id on either side skips the mount test, leaving the device comparison alone
        // to detect a mount point.
        return info.dev == device_ && (info.mountId == 0 || mountId_ == 0 || info.mountId == mountId_);
    }
    bool ReadOnly(const std::string& path) const {
        return !readOnlyRoots_.empty() && IsInsideAny(platform::CanonicalItemPath(path), readOnlyRoots_);
    }

    ProgressSink& sink_;
    const std::vector<std::string>& readOnlyRoots_;

private:
    std::uint64_t device_ = 0, mountId_ = 0;
};

class ShortcutSearch : public SearchBase {
public:
    ShortcutSearch(ShortcutScope scope, const std::vector<std::string>& readOnlyRoots, std::vector<FoundItem>& out,
                   ProgressSink& sink)
        : SearchBase(sink, readOnlyRoots), scope_(scope), out_(out), mounts_(platform::ReadMounts()) {
        // Following a link into a network or optical file system may hang or spin up a disc;
        // where there is none, the kernel's own lookup is safe and the fastest test.
        for (const auto& m : mounts_)
            if (platform::IsNetworkFileSystem(m.fsType) || platform::IsOpticalFileSystem(m.fsType)) remote_ = true;
    }

    void Run(const std::string& folder) {
        FolderHandle h = OpenStart(folder);
        if (h.ok()) Walk(h, Trimmed(folder));
    }

private:
    // Shortcuts of this folder are handled before any sub-folder is entered. Sub-folders on
    // another file system are skipped, and those that fail to open are recorded as unreadable.
    void Walk(const FolderHandle& h, const std::string& path) {
        if (!Step()) return;
        std::vector<Listed> entries;
        if (!ListEntries(h, entries)) outcome.unreadable.push_back(path);
        for (const auto& e : entries) {
            if (e.kind == EntryKind::Symlink) Link(h.fd(), path, e.name);
            else if (e.kind == EntryKind::File && (EndsWithNoCase(e.name, ".lnk") || EndsWithNoCase(e.name, ".desktop")))
                ShortcutFile(h.fd(), path, e.name);
        }
        // Only real folders are descended; a symbolic link to a folder was handled as a link above
        // and is never followed into.
        for (const auto& e : entries) {
            if (e.kind != EntryKind::Folder || outcome.cancelled) continue;
            EntryInfo info;
            if (!SameFileSystem(h.fd(), e.name, info)) continue;
            FolderHandle sub = FolderHandle::OpenAt(h.fd(), e.name.c_str());
            if (!sub.ok()) {
                outcome.unreadable.push_back(Join(path, e.name));
                continue;
            }
            Walk(sub, Join(path, e.name));
        }
    }

    void Link(int fd, const std::string& folder, const std::string& name) {
        const std::string path = Join(folder, name);
        ShortcutState state;
        if (remote_) {
            state = ClassifyTarget(ReadShortcutTarget(path), mounts_);
        } else {
            struct stat st;
            // Flags 0 make fstatat follow the link. Only errors saying the target is missing or
            // unreachable count as broken; others, such as a permission error, leave the link
            // treated as working.
            const bool gone = ::fstatat(fd, name.c_str(), &st, 0) != 0 &&
                              (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG);
            state = gone ? ShortcutState::Broken : ShortcutState::Ok;
        }
        // A link whose target is there is an ordinary part of the file system, not a shortcut.
        if (state != ShortcutState::Broken) return;
        Add(fd, path, name, ReadShortcutTarget(path), state);
    }

    void ShortcutFile(int fd, const std::string& folder, const std::string& name) {
        const std::string path = Join(folder, name);
        std::string target = ReadShortcutTarget(path);
        ShortcutState state = ClassifyTarget(target, mounts_);
        // Shortcut files are classified by their stored target; in BrokenOnly scope working ones
        // are dropped.
        if (scope_ == ShortcutScope::BrokenOnly && state != ShortcutState::Broken) return;
        Add(fd, path, name, std::move(target), state);
    }

    void Add(int fd, const std::string& path, const std::string& name, std::string target, ShortcutState state) {
        FoundItem item;
        // The entry's identity is recorded here so that removal can later refuse an item replaced
        // in between.
        if (platform::StatEntry(fd, name.c_str(), item.listed) != 0) return;  // gone meanwhile
        item.kind = FoundKind::Shortcut;
        item.path = path;
        item.target = std::move(target);
        item.state = state;
        item.readOnly = ReadOnly(path);
        item.checked = !item.readOnly && CheckedWhenListed(state);
        out_.push_back(std::move(item));
    }

    ShortcutScope scope_;
    std::vector<FoundItem>& out_;
    std::vector<platform::MountEntry> mounts_;
    bool remote_ = false;
};

// The folders below a start folder that may be removed when empty, in pre-order, each with
// whether it was empty when listed.
class FolderCollector : public SearchBase {
public:
    struct Candidate {
        std::string path;
        EntryInfo info;
        bool empty = false;
        bool mayGo = true;  // not a folder of the root, not lost+found
    };

    FolderCollector(ProgressSink& sink, const std::vector<std::string>& readOnlyRoots)
        : SearchBase(sink, readOnlyRoots) {}

    void Run(const std::string& folder) {
        FolderHandle h = OpenStart(folder);
        if (h.ok()) Walk(h, Trimmed(folder));
    }

    std::vector<Candidate> candidates;

private:
    // Returns whether the folder holds nothing.
    bool Walk(const FolderHandle& h, const std::string& path) {
        // The result is whether the folder had no entries at all when listed; a folder holding
        // only empty sub-folders, a cancelled one or an unreadable one returns false.
        if (!Step()) return false;
        std::vector<Listed> entries;
        if (!ListEntries(h, entries)) {
            outcome.unreadable.push_back(path);
            return false;  // what cannot be listed is not known to be empty
        }
        for (const auto& e : entries) {
            // Dot-folders belong to programs (.git keeps empty folders it needs): left whole.
            if (e.kind != EntryKind::Folder || e.name.front() == '.' || outcome.cancelled) continue;
            // A skipped dot-folder still makes its parent non-empty, since the result looks at all
            // entries.
            Candidate c;
            if (!SameFileSystem(h.fd(), e.name, c.info)) continue;
            c.path = Join(path, e.name);
            // The root's own folders (/media, /mnt, ...) and fsck's lost+found stay, empty or not.
            c.mayGo = path != "/" && e.name != "lost+found";
            FolderHandle sub = FolderHandle::OpenAt(h.fd(), e.name.c_str());
            if (!sub.ok()) {
                outcome.unreadable.push_back(c.path);
                continue;
            }
            // The candidate is stored before its sub-tree is walked, which gives the pre-order,
            // and is updated through its index afterwards since deeper calls append to the vector.
            const size_t at = candidates.size();
            const std::string subPath = c.path;  // the list grows below: no reference into it
            candidates.push_back(std::move(c));
            const bool empty = Walk(sub, subPath);
            candidates[at].empty = empty;
        }
        return entries.empty();
    }
};

}  // namespace

std::string FoundItem::Caption() const { return LastName(path); }

std::string_view FoundItem::Condition() const {
    return kind == FoundKind::EmptyFolder ? kEmptyCondition : StateText(state);
}

// A path is inside a root when equal to it or continuing with a slash right after it: "/home/a/x"
// is inside "/home/a" but "/home/ab" is not; the root "/" holds every path.
bool IsInsideAny(const std::string& path, const std::vector<std::string>& roots) {
    for (const auto& r : roots) {
        if (path == r || r == "/") return true;
        if (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/') return true;
    }
    return false;
}

// False when the folder cannot be opened or fully listed, so a folder of unknown contents is never
// treated as empty.
bool IsFolderEmpty(const std::string& folder) {
    FolderHandle h = FolderHandle::Open(folder, true);
    std::vector<Listed> entries;
    return h.ok() && ListEntries(h, entries) && entries.empty();
}

SearchOutcome ListShortcuts(const std::string& folder, ShortcutScope scope, const std::vector<std::string>& readOnlyRoots,
                            std::vector<FoundItem>& out, ProgressSink& sink) {
    ShortcutSearch search(scope, readOnlyRoots, out, sink);
    search.Run(folder);
    return search.outcome;
}

SearchOutcome ListEmptyFolders(const std::string& folder, const platform::ProtectedPaths& rule,
                               const std::vector<std::string>& readOnlyRoots, std::vector<FoundItem>& out,
                               ProgressSink& sink) {
    FolderCollector collector(sink, readOnlyRoots);
    collector.Run(folder);
    // Reverse pre-order lists children before their parents. Only folders empty at listing time
    // qualify, so a parent holding just empty folders is not listed, and protected folders and the
    // root's own folders never appear.
    for (auto it = collector.candidates.rbegin(); it != collector.candidates.rend(); ++it) {
        if (!it->empty || !it->mayGo || rule.IsProtected(it->path)) continue;
        FoundItem item;
        item.kind = FoundKind::EmptyFolder;
        item.path = it->path;
        item.target = it->path;
        item.listed = it->info;
        item.readOnly = IsInsideAny(platform::CanonicalItemPath(it->path), readOnlyRoots);
        item.checked = !item.readOnly;
        out.push_back(std::move(item));
    }
    return collector.outcome;
}

// The entry is looked up again and compared with the identity recorded at listing, so a path now
// naming a different item is left alone. An empty result means the item went to the trash;
// otherwise the text says why not.
std::string RemoveFoundItem(const FoundItem& item, const RemovalContext& ctx) {
    const std::string& p = item.path;
    if (IsInsideAny(platform::CanonicalItemPath(p), ctx.readOnlyRoots))
        return "\"" + p + "\" lies in a read-only location; it is left alone";
    if (ctx.rule.IsProtected(p)) return "Cannot delete \"" + p + "\": it is a protected folder of the system or the user";
    EntryInfo now;
    if (platform::StatEntry(AT_FDCWD, p.c_str(), now) != 0) return "\"" + p + "\" is gone already";
    if (!now.SameAs(item.listed)) return "\"" + p + "\" was replaced by another item meanwhile; it is left alone";
    if (item.kind == FoundKind::EmptyFolder) {
        if (!now.IsDir()) return "\"" + p + "\" is not a folder; it is left alone";
        if (!IsFolderEmpty(p)) return "\"" + p + "\" is no longer empty; it is left alone";
    } else if (!now.IsRegular() && !now.IsLink()) {
        return "\"" + p + "\" is not a shortcut file; it is left alone";
    }
    const platform::TrashPut put = ctx.trash.Put(p, &item.listed);
    return put.ok() ? std::string() : put.message;
}

CleanReport DeleteEmptyFolders(const std::string& folder, const RemovalContext& ctx, ProgressSink& sink,
                               SearchOutcome* outcome) {
    CleanReport report;
    const std::string start = Trimmed(folder);
    // A read-only start refuses the whole run with one message before anything is walked.
    if (IsInsideAny(platform::CanonicalItemPath(start), ctx.readOnlyRoots)) {
        report.skipped.push_back("\"" + start + "\" lies in a read-only location; nothing below it is removed");
        return report;
    }
    FolderCollector collector(sink, ctx.readOnlyRoots);
    collector.Run(start);
    if (outcome) *outcome = collector.outcome;
    if (collector.outcome.cancelled) return report;  // stopped while looking: nothing goes
    const std::string startName = LastName(start);
    // Deepest folders come first and emptiness is checked live, so parents emptied by earlier
    // removals go too: with /s/a/b/c all otherwise empty, c, then b, then a is removed.
    for (auto it = collector.candidates.rbegin(); it != collector.candidates.rend(); ++it) {
        sink.Idle();
        if (sink.AbortRequested()) {
            if (outcome) outcome->cancelled = true;
            break;
        }
        FoundItem item;
        item.kind = FoundKind::EmptyFolder;
        item.path = it->path;
        item.listed = it->info;
        // A folder named as the starting folder stays (one can tell it from the start only by
        // its place, and a user easily mistakes one for the other).
        if (!it->mayGo || item.Caption() == startName || !IsFolderEmpty(item.path)) continue;
        // Never candidates, not worth a message each.
        if (ctx.rule.IsProtected(item.path) || IsInsideAny(platform::CanonicalItemPath(item.path), ctx.readOnlyRoots))
            continue;
        std::string why = RemoveFoundItem(item, ctx);
        if (why.empty()) {
            report.removed.push_back(item.path);
            ++report.items;
        } else {
            report.skipped.push_back(why);
        }
    }
    return report;
}

}  // namespace vantum::cleaning
