// vantum-cli find-temp / find-empty-files: the temp page's searches from a terminal. They list
// the files found in the folders of a size tree (a .vtr file or a folder scanned there and
// then); --trash moves them to the trash, each checked again first, open files left alone.
#include <cstdio>
#include <string>
#include <vector>

#include "cleaning/listed_removal.h"
#include "cleaning/temp_search.h"
#include "cleaning/temp_types.h"
#include "cli/commands.h"
#include "cli/tree_input.h"
#include "cli/tree_report.h"
#include "settings/settings_path.h"

namespace vantum::cli {
namespace {

constexpr const char* kTempUsage =
    "find-temp TREE|FOLDER [--patterns FILE] [--linux-junk] [--trash]  -- list the files matching the temp-file "
    "types (FILE: a .tpl list; default: the user's list, else the default list) in the tree's folders";
constexpr const char* kZeroUsage =
    "find-empty-files TREE|FOLDER [--trash]  -- list the files of size zero in the tree's folders";

struct Options {
    std::string tree, patterns;
    bool trash = false, linuxJunk = false;
};

// withPatterns is false for find-empty-files, so --patterns and --linux-junk fail there;
// --patterns without a value and any other "--" argument fail too, while an argument with a single
// leading '-' is taken as the tree.
bool Parse(const Args& args, bool withPatterns, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--trash") o.trash = true;
        else if (withPatterns && a == "--linux-junk") o.linuxJunk = true;
        else if (withPatterns && a == "--patterns" && i + 1 < args.size()) o.patterns = args[++i];
        else if (!a.starts_with("--") && o.tree.empty()) o.tree = a;
        else return false;
    }
    return !o.tree.empty();
}

int Report(const cleaning::FileSearchResult& found, bool trash) {
    std::uint64_t bytes = 0;
    for (const auto& f : found.files) {
        // Paths go to stdout, one a line, while the count and all errors go to stderr, so stdout
        // holds only the list.
        std::printf("%s\n", EscapeForTerminal(f.folder + f.name).c_str());
        bytes += f.size;
    }
    for (const auto& u : found.unreadable) std::fprintf(stderr, "vantum-cli: cannot list %s\n", EscapeForTerminal(u).c_str());
    std::fprintf(stderr, "Found: %zu files, %llu bytes\n", found.files.size(), static_cast<unsigned long long>(bytes));
    // Folders that could not be listed give 3 even when nothing is trashed.
    int rc = found.unreadable.empty() ? 0 : 3;
    if (trash && !found.files.empty()) {
        std::vector<cleaning::ListedEntry> entries;
        // Each entry carries the device, inode and mode the search saw, for the check the removal
        // makes just before each move.
        for (const auto& f : found.files) entries.push_back({f.folder + f.name, f.dev, f.ino, f.mode});
        // Files that running processes hold open are left in place and come back under inUse.
        auto removal = cleaning::RecycleListed(entries, cleaning::OpenFiles::OfRunningProcesses(), {}, NullProgress());
        std::fprintf(stderr, "Moved to the trash: %zu files\n", removal.removed.size());
        for (const auto& p : removal.inUse)
            std::fprintf(stderr, "vantum-cli: left %s: %s\n", EscapeForTerminal(p).c_str(), cleaning::kInUseReason);
        for (const auto& p : removal.problems) std::fprintf(stderr, "vantum-cli: left %s\n", EscapeForTerminal(p).c_str());
        // Any file left, in use or failing, gives 3: five found and four moved returns 3.
        if (removal.removed.size() != entries.size()) rc = 3;
    }
    std::fflush(stdout);
    return rc;
}

bool Load(TSizeTree& tree, const std::string& arg) {
    try {
        // The argument may be a .vtr file or a folder; a load error is printed and becomes exit 2
        // in the callers.
        LoadTreeArgument(tree, arg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantum-cli: %s\n", e.what());
        return false;
    }
    // A tree without a top folder is refused, so the callers can dereference Top.
    if (!tree.Top()) {
        std::fprintf(stderr, "vantum-cli: %s holds no folder\n", EscapeForTerminal(arg).c_str());
        return false;
    }
    return true;
}

int RunTemp(const Args& args) {
    Options o;
    if (!Parse(args, true, o)) {
        std::fprintf(stderr, "usage: vantum-cli %s\n", kTempUsage);
        return 2;
    }
    std::vector<cleaning::TempType> types;
    if (!o.patterns.empty()) {
        // Opening first lets a missing or unreadable pattern file exit with 2 before anything is
        // loaded.
        FILE* f = std::fopen(o.patterns.c_str(), "r");
        if (!f) {
            std::fprintf(stderr, "vantum-cli: cannot read %s\n", EscapeForTerminal(o.patterns).c_str());
            return 2;
        }
        std::fclose(f);
        types = cleaning::LoadTempTypes(o.patterns);
    } else {
        types = cleaning::LoadTempTypes(settings::TempTypeListPath());
        // The default list is used only when the user's list yields no types; a list whose types
        // are all unchecked gives no patterns at all.
        if (types.empty()) types = cleaning::DefaultTempTypes();
    }
    std::vector<std::string> patterns;
    // Only checked types contribute a pattern.
    for (const auto& t : types)
        if (t.checked) patterns.push_back(t.pattern);
    if (o.linuxJunk)
        for (const auto& t : cleaning::LinuxJunkTypes()) patterns.push_back(t.pattern);
    TSizeTree tree;
    // The tree is loaded after the patterns, so a bad pattern file fails before any scan.
    if (!Load(tree, o.tree)) return 2;
    return Report(cleaning::SearchTempFiles(*tree.Top(), patterns, NullProgress()), o.trash);
}

int RunZero(const Args& args) {
    Options o;
    if (!Parse(args, false, o)) {
        std::fprintf(stderr, "usage: vantum-cli %s\n", kZeroUsage);
        return 2;
    }
    TSizeTree tree;
    if (!Load(tree, o.tree)) return 2;
    return Report(cleaning::SearchZeroByteFiles(*tree.Top(), NullProgress()), o.trash);
}

const CliCommand tempCmd{"find-temp", kTempUsage, &RunTemp};
const CliCommand zeroCmd{"find-empty-files", kZeroUsage, &RunZero};

}  // namespace
}  // namespace vantum::cli
