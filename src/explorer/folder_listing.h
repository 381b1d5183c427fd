#pragma once
// Reading one folder for the explorer list: every entry but "." and ".." with what the list
// shows (size, time, kind), and the list's order. No widgets: it runs on a worker thread.
#include <QString>
#include <Qt>
#include <functional>
#include <string>
#include <vector>

namespace vantum::explorer {

struct FolderEntry {
    QString name;           // as QFile::decodeName gives it
    qint64 size = 0;        // bytes (lstat), 0 for folders
    qint64 modified = 0;    // seconds since the epoch
    bool folder = false;    // a folder, or a link to one
    bool link = false;
    QString sortKey;        // NameSortKey(name)
};

// The list's columns.
enum FolderColumn { kNameColumn, kSizeColumn, kTypeColumn, kModifiedColumn, kFolderColumns };

// Lists folder (a byte path); error gets errno when it cannot be read. Stops early, with what it
// has, when stop says so (asked every 1024 entries).
std::vector<FolderEntry> ReadFolder(const std::string& folder, int& error, const std::function<bool()>& stop = {});

// "Folder", "Link", "TXT file", "File": from the name alone (asking the MIME database for every
// entry of a large folder would cost seconds).
QString TypeText(const FolderEntry& e);

// The name as the list orders it: case folded, a run of digits as its length and then its
// digits ("file2" before "file10"), so that comparing two keys is a plain string comparison.
QString NameSortKey(const QString& name);

// The list's order: folders first whichever way; then by the column, names compared as people
// count ("file2" before "file10"), case ignored; equal keys by name.
bool EntryLess(const FolderEntry& a, const FolderEntry& b, int column, Qt::SortOrder order);

// How a new reading of the folder replaces the rows shown (names), worked out beside the window:
// the rows that went, the facts of the rows that stay, the new entries, and the order of all.
struct FolderChange {
    std::vector<int> gone;       // rows shown that went, ascending
    std::vector<int> keptFrom;   // for each row that stays (in shown order), its index in the reading
    std::vector<int> added;      // indexes in the reading of the new entries, in the reading's order
    // After the rows that went are removed and the new ones appended: newRow[i] is where row i goes.
    std::vector<int> newRow;
};
FolderChange PlanChange(const std::vector<QString>& shown, const std::vector<FolderEntry>& reading);

}  // namespace vantum::explorer
