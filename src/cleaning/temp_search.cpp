/*
 * Searches a stored folder tree for files to clean: those matching any of a set of wildcard
 * patterns, and empty regular files. WalkTree drives both searches. It opens each folder of the
 * TSizeFolder branch from disk, hands the listing to a per-search visitor, and collects unreadable
 * folders, progress and the stop request. The visitors stat each candidate without following links
 * and record its folder, name, size, device, inode and mode. TempSizeText formats byte counts for
 * display.
 */
#include "cleaning/temp_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/size_format.h"
#include "core/size_tree.h"
#include "core/wildcard.h"
#include "platform/dir_listing.h"

namespace vantum::cleaning {

namespace {

// Counts the start folder and all its descendants with an explicit stack; the total sets the
// progress range.
int CountBranch(const TSizeFolder& start) {
    int n = 0;
    std::vector<const TSizeFolder*> stack{&start};
    while (!stack.empty()) {
        const TSizeFolder* f = stack.back();
        stack.pop_back();
        ++n;
        for (const auto& sub : f->SubFolders) stack.push_back(sub.get());
    }
    return n;
}

// Visits the folders of the branch depth first, parents before children, children in their
// stored order, and hands each listed folder to visit(dirText, handle, reader). Stops early when
// the user asks.
template <class Visit>
FileSearchResult WalkTree(const TSizeFolder& start, ProgressSink& sink, Visit visit) {
    FileSearchResult result;
    sink.SizeRange(CountBranch(start));
    int done = 0;
    std::vector<const TSizeFolder*> stack{&start};
    while (!stack.empty()) {
        const TSizeFolder* folder = stack.back();
        stack.pop_back();
        // Children are pushed in reverse, so the first stored child is popped next, giving depth
        // first in stored order. They are pushed before the folder is opened, so they are still
        // visited when this folder cannot be opened.
        for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) stack.push_back(it->get());

        const std::string path = folder->Path();
        platform::FolderHandle handle = platform::FolderHandle::Open(path, true);
        if (handle.ok()) {
            // The folder text ends in exactly one '/', so dir plus a name forms the path; "/"
            // stays "/".
            const std::string dir = path.ends_with('/') ? path : path + "/";
            platform::FolderReader reader(handle, false);
            visit(dir, handle.fd(), reader);
            // A read error after a partial listing is reported, and what was already handed to
            // visit stays.
            if (reader.error() != 0) result.unreadable.push_back(path + ": " + std::strerror(reader.error()));
        } else if (handle.error() == ENOTDIR || handle.error() == ELOOP) {
            // Gone as a folder: nothing to list, unless a link took its place (never followed).
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                result.unreadable.push_back(path + ": is a symbolic link now; not followed");
        } else if (handle.error() != ENOENT) {
            result.unreadable.push_back(path + ": " + std::strerror(handle.error()));
        }
        // Progress counts every folder popped, opened or not. The abort check runs after each
        // folder, so a stopped search keeps the files found so far.
        sink.SizeProgress(++done);
        sink.Idle();
        if (sink.AbortRequested()) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

bool StatListed(int dirfd, std::string_view name, struct stat& st) {
    // The name is looked up relative to the folder already open, and a link is described itself
    // rather than its target.
    return ::fstatat(dirfd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

FoundFile Found(const std::string& dir, std::string_view name, const struct stat& st) {
    // For a link, the size recorded is the link's own st_size.
    return {dir, std::string(name), static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint32_t>(st.st_mode)};
}

}  // namespace

FileSearchResult SearchTempFiles(const TSizeFolder& start, const std::vector<std::string>& patterns,
                                 ProgressSink& sink) {
    std::vector<Wildcard> wildcards;
    wildcards.reserve(patterns.size());
    for (const std::string& p : patterns) wildcards.emplace_back(p);
    std::vector<std::pair<size_t, FoundFile>> hits;  // pattern index, file (one folder)
    std::vector<FoundFile> files;
    FileSearchResult result = WalkTree(start, sink, [&](const std::string& dir, int fd, platform::FolderReader& reader) {
        hits.clear();
        platform::EntryView e;
        while (reader.Next(e)) {
            // The reader's kind only pre-filters. The lstat below decides, and keeps only regular
            // files and links.
            if (e.kind == platform::EntryKind::Folder || e.kind == platform::EntryKind::Other) continue;
            size_t first = 0;
            while (first < wildcards.size() && !wildcards[first].Matches(e.name)) ++first;
            if (first == wildcards.size()) continue;
            struct stat st {};
            if (!StatListed(fd, e.name, st) || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
            hits.emplace_back(first, Found(dir, e.name, st));
        }
        // Rows in the order a listing per pattern would give them.
        std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& h : hits) files.push_back(std::move(h.second));
    });
    result.files = std::move(files);
    return result;
}

FileSearchResult SearchZeroByteFiles(const TSizeFolder& start, ProgressSink& sink) {
    std::vector<FoundFile> files;
    FileSearchResult result = WalkTree(start, sink, [&](const std::string& dir, int fd, platform::FolderReader& reader) {
        platform::EntryView e;
        while (reader.Next(e)) {
            // Only entries listed as files are considered, and lstat must confirm a regular file
            // of size 0, so links never count.
            if (e.kind != platform::EntryKind::File) continue;
            struct stat st {};
            if (StatListed(fd, e.name, st) && S_ISREG(st.st_mode) && st.st_size == 0) files.push_back(Found(dir, e.name, st));
        }
    });
    result.files = std::move(files);
    return result;
}

std::string TempSizeText(std::uint64_t bytes, char decimalSeparator) {
    // The value is always divided by 1024 first, so under 1 KiB a fraction of kb is shown.
    // Example: 1,572,864 bytes is 1536 kb, which is at least 1024, so it becomes 1.5 Mb. Gb is the
    // largest unit, so 2 TiB shows as 2048 Gb.
    double v = static_cast<double>(bytes) / 1024.0;
    const char* unit = " kb";
    if (v >= 1024) {
        v /= 1024;
        unit = " Mb";
        if (v >= 1024) {
            v /= 1024;
            unit = " Gb";
        }
    }
    // The value is rounded to two decimals in fixed point, then written with the given decimal
    // separator.
    return FixedToText(RoundTo2Decimals(Fixed4::FromDouble(v)), decimalSeparator) + unit;
}

}  // namespace vantum::cleaning
