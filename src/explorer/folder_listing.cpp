/*
 * Reads a folder with POSIX calls and orders its entries for the list's columns. It also plans how
 * the shown rows turn into a fresh reading. ReadFolder fills FolderEntry records and gives each
 * the NameSortKey key. EntryLess compares entries folders first, then by the column value, then by
 * that key. PlanChange matches shown names against a new reading by name, so rows can be removed,
 * kept and appended instead of rebuilt.
 */
#include "explorer/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>

namespace vantum::explorer {

namespace {

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

std::vector<FolderEntry> ReadFolder(const std::string& folder, int& error, const std::function<bool()>& stop) {
    std::vector<FolderEntry> out;
    error = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = errno;
        return out;
    }
    const int fd = dirfd(dir);
    while (const dirent* d = readdir(dir)) {
        // stop is polled once per 1024 entries, at sizes 1023, 2047 and so on; the entries read so
        // far are returned with error still 0.
        if ((out.size() & 1023) == 1023 && stop && stop()) break;
        const char* name = d->d_name;
        // Only "." and ".." are skipped; other dot names are listed.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        FolderEntry e;
        e.name = QFile::decodeName(name);
        e.sortKey = NameSortKey(e.name);
        struct stat st;
        // When fstatat fails, the entry is still listed with the values FolderEntry starts with.
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.link = S_ISLNK(st.st_mode);
            struct stat target;
            // A link whose target is a folder counts as a folder and sorts with folders; a broken
            // link does not.
            e.folder = S_ISDIR(st.st_mode) || (e.link && fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode));
            e.size = e.folder ? 0 : st.st_size;
            e.modified = st.st_mtim.tv_sec;
        }
        out.push_back(std::move(e));
    }
    closedir(dir);
    return out;
}

QString TypeText(const FolderEntry& e) {
    if (e.folder) return QStringLiteral("Folder");
    if (e.link) return QStringLiteral("Link");
    const qsizetype dot = e.name.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 covers no dot and a leading dot: ".bashrc" gives "File", and "a.tar.gz" gives "GZ
    // file".
    if (dot <= 0 || dot == e.name.size() - 1) return QStringLiteral("File");
    return e.name.mid(dot + 1).toUpper() + QStringLiteral(" file");
}

QString NameSortKey(const QString& name) {
    QString key;
    key.reserve(name.size() + 4);
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n;) {
        if (!IsDigit(name[i])) {
            const char16_t c = name[i].unicode();
            key += c < 0x80 ? QChar(QChar::toLower(c)) : name[i].toCaseFolded();
            ++i;
            continue;
        }
        while (i + 1 < n && name[i] == u'0' && IsDigit(name[i + 1])) ++i;
        qsizetype end = i;
        while (end < n && IsDigit(name[end])) ++end;
        // '0' keeps digits before letters; the length, then the digits, order the numbers.
        key += QLatin1Char('0');
        // The digit count is stored as one character, so shorter numbers sort first. For example,
        // "f9" gives "f0", count 1, "9", while "f10" gives "f0", count 2, "10", which puts 9
        // before 10.
        key += QChar(char16_t(end - i));
        key += QStringView(name).mid(i, end - i);
        i = end;
    }
    return key;
}

bool EntryLess(const FolderEntry& a, const FolderEntry& b, int column, Qt::SortOrder order) {
    // Folders come first in both directions, since this returns before the order is applied.
    if (a.folder != b.folder) return a.folder;
    int c = 0;
    switch (column) {
    case kSizeColumn: c = a.size == b.size ? 0 : (a.size < b.size ? -1 : 1); break;
    case kTypeColumn: c = QString::compare(TypeText(a), TypeText(b)); break;
    case kModifiedColumn: c = a.modified == b.modified ? 0 : (a.modified < b.modified ? -1 : 1); break;
    default: break;
    }
    // The name column leaves c at 0 and so sorts by the key alone.
    if (c == 0) c = QString::compare(a.sortKey, b.sortKey);
    if (c == 0) c = QString::compare(a.name, b.name);  // "a" and "A", "1" and "01": a fixed order
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
}

FolderChange PlanChange(const std::vector<QString>& shown, const std::vector<FolderEntry>& reading) {
    FolderChange c;
    QHash<QString, int> index;
    index.reserve(static_cast<qsizetype>(reading.size()));
    for (int i = 0; i < static_cast<int>(reading.size()); ++i) index.insert(reading[i].name, i);
    // For example, with shown [a,b,c] and reading [c,d,a]: gone is [1], keptFrom is [2,0] and
    // added is [1]. The final rows are a, c, d, so newRow is [2,0,1].
    std::vector<int> rowOf(reading.size(), -1);  // reading index -> row after removal and appending
    int row = 0;
    for (int r = 0; r < static_cast<int>(shown.size()); ++r) {
        const auto it = index.constFind(shown[r]);
        if (it == index.cend()) {
            c.gone.push_back(r);
        } else {
            c.keptFrom.push_back(*it);
            rowOf[*it] = row++;
        }
    }
    for (int i = 0; i < static_cast<int>(reading.size()); ++i)
        if (rowOf[i] < 0) {
            c.added.push_back(i);
            rowOf[i] = row++;
        }
    c.newRow.resize(reading.size());
    // newRow maps each final row to its reading index: kept rows first, in their shown order, then
    // the added ones in reading order.
    for (int i = 0; i < static_cast<int>(reading.size()); ++i) c.newRow[rowOf[i]] = i;
    return c;
}

}  // namespace vantum::explorer
