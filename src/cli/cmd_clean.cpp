// vantum-cli clean: the trace cleaners from a terminal, and the temp folders listed in the
// settings (emptied into the trash, as the window's "Clean all" does). --list shows what each
// would remove and touches nothing; NAME... or --all cleans.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cleaning/temp_folders.h"
#include "cleaning/trace_cleaners.h"
#include "cli/commands.h"
#include "cli/tree_report.h"
#include "settings/history_lists.h"
#include "settings/settings_path.h"

namespace vantum::cli {
namespace {

// The same text serves the usage error and the command's registration; the names it lists have to
// match those of TraceCleaners plus the "temp-folders" entry that Run appends.
constexpr const char* kUsage =
    "clean --list | NAME... | --all  -- list (touching nothing) or remove traces: browser-cache, browser-history, "
    "recent-documents, media-history, temp-folders";

// The temp folders of the settings file; the clean writes the in-use log beside it, as the
// window does.
cleaning::CleanReport TempFolders(bool listOnly) {
    const std::vector<std::string> folders = settings::ReadTempFolders(settings::IniFile(settings::SettingsPath()));
    // With listOnly nothing is moved and only the preview's report is returned, so no log is
    // touched either.
    if (listOnly) return cleaning::PreviewTempFolders(folders).report;
    cleaning::TempFolderClean clean = cleaning::CleanTempFolders(folders);
    const std::string log = cleaning::InUseLogPath();
    std::string error;
    // Opening with trunc and dropping the stream at once empties the log on every real clean, so a
    // list of in-use files from an earlier run does not outlive a run in which everything went.
    std::ofstream(log, std::ios::trunc);
    // The log is written only when some files stayed; a failed write becomes a skipped entry,
    // which turns Run's exit code into 3.
    if (!clean.notDone.empty() && !cleaning::WriteInUseLog(log, clean.notDone, &error))
        clean.report.skipped.push_back(error);
    return clean.report;
}

// Below 1024 the exact count is shown, below 1048576 one decimal of KB, else MB: 1023 gives "1023
// bytes", 1536 gives "1.5 KB", 3145728 gives "3.0 MB".
std::string Size(std::uint64_t bytes) {
    char buf[64];
    if (bytes < 1024) std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

int Run(const Args& args) {
    bool list = false, all = false;
    std::vector<std::string> names;
    // Anything that is not --list or --all counts as a cleaner name, so an unknown option such as
    // --foo is refused further down as an unknown name.
    for (const auto& a : args) {
        if (a == "--list") list = true;
        else if (a == "--all") all = true;
        else names.push_back(a);
    }
    auto cleaners = cleaning::TraceCleaners(cleaning::TraceFolders::ForSession());
    // Appended last, so the temp folders are handled after the trace cleaners in every mode.
    cleaners.push_back({"temp-folders", "files in the temp folders (moved to the trash)", &TempFolders});
    // The bools add as 0 or 1, so exactly one mode is needed: "--list browser-cache" sums to 2 and
    // fails, while "--list --list" sums to 1 and passes.
    if (list + all + !names.empty() != 1) {
        std::fprintf(stderr, "usage: vantum-cli %s\n", kUsage);
        return 2;
    }
    // Every name is checked before anything runs, so one unknown name exits with 2 and nothing is
    // cleaned.
    for (const auto& n : names) {
        bool known = false;
        for (const auto& c : cleaners) known = known || c.name == n;
        if (!known) {
            std::fprintf(stderr, "vantum-cli: clean: no cleaner named \"%s\" (browser-cache, browser-history, "
                                 "recent-documents, media-history, temp-folders)\n", EscapeForTerminal(n).c_str());
            return 2;
        }
    }
    bool anySkipped = false;
    std::uint64_t total = 0;
    for (const auto& c : cleaners) {
        // The cleaners run in their list order, not in command-line order, and a name given twice
        // runs only once.
        if (!list && !all && std::find(names.begin(), names.end(), c.name) == names.end()) continue;
        auto report = c.run(list);
        std::printf("%s: %s %llu item%s of %s, %s\n", c.name.c_str(), list ? "would remove" : "removed",
                    static_cast<unsigned long long>(report.items), report.items == 1 ? "" : "s", c.caption.c_str(),
                    Size(report.bytesFreed).c_str());
        for (const auto& r : report.removed) std::printf("  %s %s\n", list ? "would remove" : "removed", EscapeForTerminal(r).c_str());
        for (const auto& s : report.skipped) std::printf("  skipped %s\n", EscapeForTerminal(s).c_str());
        anySkipped = anySkipped || !report.skipped.empty();
        total += report.bytesFreed;
    }
    std::printf("total: %s %s\n", list ? "would free" : "freed", Size(total).c_str());
    std::fflush(stdout);
    // 3 when any cleaner skipped something, else 0; usage errors already returned 2 above.
    return anySkipped ? 3 : 0;
}

const CliCommand cleanCmd{"clean", kUsage, &Run};

}  // namespace
}  // namespace vantum::cli
