// find-empty-folders and find-broken-links: what the shortcut cleaner finds, one path a line;
// --trash moves what was found to the trash (each item checked again just before).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cleaning/shortcut_cleaner.h"
#include "cleaning/shortcut_locations.h"
#include "cli/commands.h"
#include "cli/tree_report.h"

namespace vantum::cli {
namespace {

// Serves both as the registered usage of find-empty-folders and as the text printed on its usage
// errors.
constexpr const char* kEmptyUsage =
    "find-empty-folders PATH [--trash [--cascade]]  -- list folders below PATH that hold nothing (dot-folders "
    "and mount points left out); --trash moves them to the trash, --cascade also the folders left empty by that";
constexpr const char* kLinksUsage =
    "find-broken-links PATH [--trash]  -- list symbolic links whose target is gone and .desktop/.lnk shortcuts "
    "whose target is missing; --trash moves them to the trash";

struct Options {
    std::string path;
    bool trash = false;
    bool cascade = false;
};

// allowCascade is false for find-broken-links, so --cascade there falls to the dash test and
// fails; a lone "-" is taken as the path, and a second path is refused.
bool Parse(const Args& args, bool allowCascade, Options& o) {
    for (const auto& a : args) {
        if (a == "--trash") o.trash = true;
        else if (a == "--cascade" && allowCascade) o.cascade = true;
        else if (!a.empty() && a[0] == '-' && a != "-") return false;
        else if (o.path.empty()) o.path = a;
        else return false;
    }
    // --cascade without --trash is a usage error.
    return !o.path.empty() && (!o.cascade || o.trash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a folder is accepted as the folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Exit code: 1 when a removal failed, 3 when folders could not be read, else 0.
int Finish(const cleaning::SearchOutcome& o, bool failed) {
    // At most ten unreadable folders are named; beyond that only their count is added, e.g. twelve
    // print ten names and then "12 folders could not be read".
    for (size_t i = 0; i < o.unreadable.size() && i < 10; ++i)
        std::fprintf(stderr, "vantum-cli: cannot read %s\n", EscapeForTerminal(o.unreadable[i]).c_str());
    if (o.unreadable.size() > 10) std::fprintf(stderr, "vantum-cli: ... %zu folders could not be read\n", o.unreadable.size());
    std::fflush(stdout);
    // A failed removal wins over unreadable folders: both together give 1.
    if (failed) return 1;
    return o.unreadable.empty() ? 0 : 3;
}

// Prints the found items, or moves them to the trash and prints what went.
bool Handle(const std::vector<cleaning::FoundItem>& items, bool trash) {
    if (!trash) {
        for (const auto& item : items) std::printf("%s\n", EscapeForTerminal(item.path).c_str());
        // Listing alone never counts as a failure.
        return false;
    }
    const auto rule = platform::ProtectedPaths::ForThisSystem();
    platform::Trash bin;
    // The context joins the system's protected paths, the trash and the read-only roots;
    // RemoveFoundItem returns an empty string on success, else the reason it left the item.
    const cleaning::RemovalContext ctx{rule, bin, cleaning::ReadOnlyRoots()};
    bool failed = false;
    for (const auto& item : items) {
        const std::string why = cleaning::RemoveFoundItem(item, ctx);
        if (why.empty()) {
            std::printf("trashed %s\n", EscapeForTerminal(item.path).c_str());
        } else {
            std::fprintf(stderr, "vantum-cli: %s\n", EscapeForTerminal(why).c_str());
            // A failure is recorded and the loop goes on with the next item rather than stopping.
            failed = true;
        }
    }
    return failed;
}

int Usage(const char* usage) {
    std::fprintf(stderr, "usage: vantum-cli %s\n", usage);
    return 2;
}

int NotAFolder(const std::string& path) {
    std::fprintf(stderr, "vantum-cli: %s is not a folder\n", EscapeForTerminal(path).c_str());
    return 2;
}

int RunEmpty(const Args& args) {
    Options o;
    if (!Parse(args, true, o)) return Usage(kEmptyUsage);
    if (!IsFolder(o.path)) return NotAFolder(o.path);
    // With --cascade one call both finds and trashes, which covers the folders left empty by the
    // trashing; any skipped entry counts as a failed removal.
    if (o.cascade) {
        const auto rule = platform::ProtectedPaths::ForThisSystem();
        platform::Trash bin;
        const cleaning::RemovalContext ctx{rule, bin, cleaning::ReadOnlyRoots()};
        cleaning::SearchOutcome outcome;
        const cleaning::CleanReport report = cleaning::DeleteEmptyFolders(o.path, ctx, NullProgress(), &outcome);
        for (const auto& r : report.removed) std::printf("trashed %s\n", EscapeForTerminal(r).c_str());
        for (const auto& s : report.skipped) std::fprintf(stderr, "vantum-cli: %s\n", EscapeForTerminal(s).c_str());
        return Finish(outcome, !report.skipped.empty());
    }
    std::vector<cleaning::FoundItem> items;
    // Without --cascade the list is made once, so a parent left empty by trashing its children
    // stays.
    const auto outcome = cleaning::ListEmptyFolders(o.path, platform::ProtectedPaths::ForThisSystem(),
                                                    cleaning::ReadOnlyRoots(), items);
    return Finish(outcome, Handle(items, o.trash));
}

int RunLinks(const Args& args) {
    Options o;
    if (!Parse(args, false, o)) return Usage(kLinksUsage);
    if (!IsFolder(o.path)) return NotAFolder(o.path);
    std::vector<cleaning::FoundItem> items;
    // Only broken links and shortcuts are listed; the protected-path rule comes in only when
    // trashing, in Handle.
    const auto outcome = cleaning::ListShortcuts(o.path, cleaning::ShortcutScope::BrokenOnly,
                                                 cleaning::ReadOnlyRoots(), items);
    return Finish(outcome, Handle(items, o.trash));
}

const CliCommand emptyCmd{"find-empty-folders", kEmptyUsage, &RunEmpty};
const CliCommand linksCmd{"find-broken-links", kLinksUsage, &RunLinks};

}  // namespace
}  // namespace vantum::cli
