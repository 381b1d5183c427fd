#pragma once
// The one-click trace cleaners, in the order "Clean all" runs them: browser cache, browser
// history, recent documents, media player history. Each lists what it would remove (touching
// nothing) or removes it, and reports both what it removed and what it skipped.
//
// Not in that list: typed URLs (no counterpart on the Linux desktop that is safe to edit), the
// temp folders (their own service) and the trash, which has a command of its own in vantum-cli;
// the trash and our registry store's lists are cleaned by the functions below.

#include <functional>
#include <string>
#include <vector>

#include "cleaning/browser_traces.h"
#include "cleaning/clean_report.h"
#include "cleaning/recent_documents.h"
#include "platform/registry_store.h"

namespace vantum::platform {
class Trash;
}

namespace vantum::cleaning {

struct TraceFolders {
    BrowserFolders browsers;
    std::string dataHome;  // $XDG_DATA_HOME or ~/.local/share
    static TraceFolders ForSession();
};

struct TraceCleaner {
    std::string name;     // for the command line: "browser-cache", ...
    std::string caption;  // what it cleans, for people
    std::function<CleanReport(bool listOnly)> run;
};

std::vector<TraceCleaner> TraceCleaners(const TraceFolders& folders);

// The recent-documents entries that are audio or video (by their MIME type).
std::vector<size_t> MediaEntries(const RecentDocuments& list);
// VLC's recent media list ([RecentsMRL] of vlc-qt-interface.conf below configHome): its
// list= and times= lines removed, every other line kept; the file replaced only when unchanged.
CleanReport CleanVlcRecentMedia(const std::string& configHome, bool listOnly);

// Every trash of the user (the home trash and those on other mounted file systems), emptied
// for good; listing only, what it holds.
CleanReport EmptyTrashes(const platform::Trash& trash, bool listOnly);

// All values of root\key of the registry store (the key and its sub-keys stay). A missing key
// is nothing to clean; a value the store refuses to delete is reported as skipped.
CleanReport ClearRegistryValues(platform::RegistryStore& store, platform::RegRoot root, std::string_view key,
                                bool listOnly);

}  // namespace vantum::cleaning
