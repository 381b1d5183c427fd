#include "explorer/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace vantum::explorer {

namespace {

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Case-folded, with runs of digits compared by their value.
int NaturalCompare(const QString& a, const QString& b) {
    const qsizetype na = a.size(), nb = b.size();
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            while (i < na && a[i] == u'0') ++i;
            while (j < nb && b[j] == u'0') ++j;
            qsizetype ei = i, ej = j;
            while (ei < na && IsDigit(a[ei])) ++ei;
            while (ej < nb && IsDigit(b[ej])) ++ej;
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            continue;
        }
        const char16_t ca = a[i].unicode() < 0x80 ? QChar::toLower(a[i].unicode()) : a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].unicode() < 0x80 ? QChar::toLower(b[j].unicode()) : b[j].toCaseFolded().unicode();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i, ++j;
    }
    if (i < na || j < nb) return i < na ? 1 : -1;
    return QString::compare(a, b);  // names differing only in case or leading zeros: a fixed order
}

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
        if ((out.size() & 1023) == 1023 && stop && stop()) break;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        FolderEntry e;
        e.name = QFile::decodeName(name);
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.link = S_ISLNK(st.st_mode);
            struct stat target;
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
    if (dot <= 0 || dot == e.name.size() - 1) return QStringLiteral("File");
    return e.name.mid(dot + 1).toUpper() + QStringLiteral(" file");
}

bool EntryLess(const FolderEntry& a, const FolderEntry& b, int column, Qt::SortOrder order) {
    if (a.folder != b.folder) return a.folder;
    int c = 0;
    switch (column) {
    case kSizeColumn: c = a.size == b.size ? 0 : (a.size < b.size ? -1 : 1); break;
    case kTypeColumn: c = QString::compare(TypeText(a), TypeText(b)); break;
    case kModifiedColumn: c = a.modified == b.modified ? 0 : (a.modified < b.modified ? -1 : 1); break;
    default: break;
    }
    if (c == 0) c = NaturalCompare(a.name, b.name);
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
}

}  // namespace vantum::explorer
