/*
 * Implements the trace cleaners and the separate trash and registry-store cleaners. Each one
 * returns a CleanReport. In listing mode it fills the same removed, items and bytesFreed fields as
 * a real run, so a preview and a result read alike. TraceCleaners wraps each cleaner in a closure
 * that reloads browser profiles or the recent-documents list at every run. CleanVlcRecentMedia
 * takes the file stamp before reading and writes back through ReplaceIfUnchanged, so a file
 * changed meanwhile is skipped.
 */
#include "cleaning/trace_cleaners.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>

#include "platform/trash.h"

namespace vantum::cleaning {

namespace {

// 4 << 20 is 4194304 bytes. A larger file is reported and left alone rather than read whole into
// memory.
constexpr size_t kVlcConfMaxBytes = 4u << 20;

// Removes (or, listing, only reports) the chosen entries of the recent-documents list.
CleanReport RecentEntries(const RecentDocuments& list, const std::vector<size_t>& chosen, bool listOnly) {
    CleanReport report;
    // An XBEL read error is reported as skipped in both modes, alongside whatever could still be
    // handled.
    if (!list.xbelError.empty()) report.skipped.push_back(list.xbelError);
    if (!listOnly) {
        // Removal is handed to DeleteRecentDocuments and its report is merged in. The estimate
        // below is only used when listing.
        report.Add(DeleteRecentDocuments(list, chosen));
        return report;
    }
    // Indices in chosen must be valid for list.items. Entries from the XBEL file also need
    // list.xbel to be present.
    for (size_t i : chosen) {
        const auto& item = list.items[i];
        report.removed.push_back(item.target);
        ++report.items;
        if (item.source == RecentDocument::Source::KdeDesktopFile) {
            // A desktop-file entry counts its whole file size. An XBEL bookmark counts the byte
            // span it occupies in the file: for example, a cut from 120 to 450 counts 330 bytes.
            report.bytesFreed += item.fileStamp.size;
        } else {
            const auto& b = list.xbel->bookmarks[item.xbelIndex];
            report.bytesFreed += b.cutEnd - b.cutBegin;
        }
    }
    return report;
}

}  // namespace

TraceFolders TraceFolders::ForSession() {
    TraceFolders f;
    f.browsers = BrowserFolders::ForSession();
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when it is absolute. An unset, empty or relative value falls back
    // to ~/.local/share.
    f.dataHome = (data && *data == '/') ? std::string(data) : f.browsers.home + "/.local/share";
    return f;
}

std::vector<size_t> MediaEntries(const RecentDocuments& list) {
    std::vector<size_t> out;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const auto& m = list.items[i].mimeType;
        // rfind at position 0 is a prefix test: "audio/mpeg" matches, "application/ogg" does not.
        if (m.rfind("audio/", 0) == 0 || m.rfind("video/", 0) == 0) out.push_back(i);
    }
    return out;
}

CleanReport CleanVlcRecentMedia(const std::string& configHome, bool listOnly) {
    CleanReport report;
    const std::string file = configHome + "/vlc/vlc-qt-interface.conf";
    auto stamp = StampOf(file);
    // A missing file means there is nothing to clean, so the report is empty and nothing is marked
    // skipped.
    if (!stamp) return report;
    if (!S_ISREG(stamp->mode) || stamp->size > kVlcConfMaxBytes) {
        report.skipped.push_back(file + ": not a settings file of VLC, left alone");
        return report;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    bool inRecents = false;
    size_t entries = 0, pos = 0;
    // Lines keep their '\n' so that the unremoved lines can be appended back unchanged. A last
    // line without '\n' runs to the end of the text.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + pos, end - pos);
        pos = end;
        // Every line starting with '[' opens a section, so inRecents is true only from a
        // [RecentsMRL] header to the next header.
        if (!line.empty() && line.front() == '[') inRecents = line.rfind("[RecentsMRL]", 0) == 0;
        if (inRecents && (line.rfind("list=", 0) == 0 || line.rfind("times=", 0) == 0)) {
            if (line.rfind("list=", 0) == 0) {
                std::string_view v = line.substr(5);
                while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.remove_suffix(1);
                // Trailing CR/LF is stripped before counting. Entries are commas plus one:
                // "list=a.mp3, b.mkv" counts 2, while an empty list or "@Invalid()" counts 0.
                if (!v.empty() && v != "@Invalid()") entries += 1 + static_cast<size_t>(std::count(v.begin(), v.end(), ','));
            }
            continue;
        }
        out += line;
    }
    // When no line was dropped, the file is not touched and the report stays empty.
    if (out == text) return report;
    if (!listOnly) {
        std::string why;
        // The stamp taken before reading makes the replacement fail if the file changed since, for
        // example because VLC rewrote it. Such a failure is reported as skipped.
        if (ReplaceIfUnchanged(file, *stamp, out, &why) != ReplaceOutcome::Replaced) {
            report.skipped.push_back(why);
            return report;
        }
    }
    report.removed.push_back("VLC recent media in " + file + ": " + std::to_string(entries) + " entries");
    report.items += entries;
    // The bytes freed are the size of the dropped list= and times= lines.
    report.bytesFreed += text.size() - out.size();
    return report;
}

CleanReport EmptyTrashes(const platform::Trash& trash, bool listOnly) {
    CleanReport report;
    // Listing takes the items and their original paths from List() and the byte total from Size(),
    // without emptying anything.
    if (listOnly) {
        for (const auto& item : trash.List()) report.removed.push_back(item.originalPath);
        report.items = report.removed.size();
        report.bytesFreed = trash.Size();
        return report;
    }
    const platform::TrashResult r = trash.Empty();
    report.items = r.items;
    report.bytesFreed = r.bytes;
    // The summary line is added only when something was removed. The wording is "1 item" or, for
    // example, "3 items".
    if (r.items > 0)
        report.removed.push_back(std::to_string(r.items) + (r.items == 1 ? " item" : " items") + " in the trash");
    report.skipped = r.problems;
    return report;
}

CleanReport ClearRegistryValues(platform::RegistryStore& store, platform::RegRoot root, std::string_view key,
                                bool listOnly) {
    CleanReport report;
    auto contents = store.OpenKey(root, key);
    if (!contents) return report;
    const std::string where = std::string(platform::RootName(root)) + "\\" + std::string(key);
    // From the last value to the first, as the values were enumerated.
    for (auto v = contents->values.rbegin(); v != contents->values.rend(); ++v) {
        // The unnamed default value is shown as "(default)"; named values are shown in quotes.
        const std::string name = v->name.empty() ? std::string("(default)") : "\"" + v->name + "\"";
        // In listing mode every value is reported. Otherwise a value that fails to delete is
        // skipped with the store's error, or a fixed text when the store gives none.
        if (!listOnly && !store.DeleteValue(root, key, v->name)) {
            const std::string why = store.LastError();
            report.skipped.push_back(name + " of " + where + ": " + (why.empty() ? "could not be deleted" : why));
            continue;
        }
        report.removed.push_back(name + " of " + where);
        // The byte count adds the sizes of the name and of both data fields.
        report.bytesFreed += v->name.size() + v->text.size() + v->bytes.size();
        ++report.items;
    }
    return report;
}

// The push order is the order "Clean all" runs them. Each closure captures the folders by copy, so
// the cleaners stay usable after the caller's TraceFolders is gone.
std::vector<TraceCleaner> TraceCleaners(const TraceFolders& f) {
    std::vector<TraceCleaner> out;
    out.push_back({"browser-cache", "browser caches",
                   [f](bool listOnly) { return CleanBrowserCaches(FindBrowserProfiles(f.browsers), listOnly); }});
    out.push_back({"browser-history", "browser histories",
                   [f](bool listOnly) { return CleanBrowserHistory(FindBrowserProfiles(f.browsers), listOnly); }});
    out.push_back({"recent-documents", "recently used documents", [f](bool listOnly) {
                       auto list = LoadRecentDocuments(f.dataHome, f.browsers.home);
                       std::vector<size_t> all(list.items.size());
                       // iota fills 0..n-1, choosing every entry of the list.
                       std::iota(all.begin(), all.end(), size_t{0});
                       return RecentEntries(list, all, listOnly);
                   }});
    out.push_back({"media-history", "media players' recent files", [f](bool listOnly) {
                       // The list is loaded again here, so indices never come from a list that an
                       // earlier cleaner already changed.
                       auto list = LoadRecentDocuments(f.dataHome, f.browsers.home);
                       CleanReport report = RecentEntries(list, MediaEntries(list), listOnly);
                       report.Add(CleanVlcRecentMedia(f.browsers.configHome, listOnly));
                       return report;
                   }});
    return out;
}

}  // namespace vantum::cleaning
