/*
 * Moves items into per-user trash folders in the XDG layout: a files folder, an info folder of
 * .trashinfo texts, and a directorysizes cache. It also lists trashed items, puts them back and
 * empties the trashes. TrashFor picks the home trash when the item shares its file system, or else
 * a .Trash/uid or .Trash-uid folder at the top of the item's own file system. Put claims a free
 * name by creating the information file first and then renames the item in under that name. List,
 * Size and Empty walk TrashDirs, Restore undoes one Put, and directorysizes is rewritten whole on
 * every change.
 */
#include "platform/trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "platform/dir_listing.h"
#include "platform/mounts.h"
#include "platform/protected_paths.h"
#include "platform/remove_tree.h"

namespace vantum::platform {

namespace {

constexpr const char* kInfoSuffix = ".trashinfo";
// This is the length of ".trashinfo", used to test and strip the suffix.
constexpr std::size_t kInfoSuffixLen = 10;

// Owns one descriptor and closes it on destruction; -1 means none. Copying is forbidden so that a
// descriptor is closed only once.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// O_NOFOLLOW makes a link in the last component fail instead of being followed, and O_DIRECTORY
// refuses anything that is not a folder.
int OpenDir(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Errno(int err) { return std::strerror(err); }

// A folder that is ours to use as (part of) a trash: a real folder, not a link, owned by uid.
// Made with mode 0700 when missing.
int EnsurePrivateDir(const std::string& path, uid_t uid) {
    // An existing entry is accepted only after the checks below: lstat so that a link is not
    // followed, then a folder test, then ownership by uid. Returns 0 or an errno value.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != uid) return EPERM;
    return 0;
}

// Like mkdir -p; folders made on the way get mode 0700 (the base-directory rule for XDG data).
int MakeParents(const std::string& path) {
    // Makes each prefix ending before a '/' in turn, then the whole path: "/a/b" makes "/a" and
    // then "/a/b". Searching from pos + 1 skips the leading root. Folders that already exist keep
    // their mode.
    std::string sofar;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        sofar = path.substr(0, pos);
        if (sofar.empty()) continue;
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

// Trims name to at most max bytes without splitting a UTF-8 sequence.
std::string Trim(const std::string& name, std::size_t max) {
    if (name.size() <= max) return name;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

std::string Candidate(const std::string& base, unsigned n) {
    // NAME_MAX less the ".trashinfo" length keeps the information file's name within the limit as
    // well.
    const std::size_t limit = NAME_MAX - kInfoSuffixLen;
    if (n == 0) return Trim(base, limit);
    // For n = 3 the base is trimmed by two more bytes to make room for ".3".
    const std::string suffix = "." + std::to_string(n);
    return Trim(base, limit - suffix.size()) + suffix;
}

bool WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        // A short write continues from where it stopped, and EINTR retries. Any other error fails
        // the whole write.
        const ssize_t w = write(fd, s.data() + done, s.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::string ReadSmallFile(int dirfd, const std::string& name) {
    Fd fd(openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string out;
    if (!fd.ok()) return out;
    char buf[8192];
    ssize_t r;
    while ((r = read(fd.get(), buf, sizeof buf)) > 0 && out.size() < (1u << 24)) out.append(buf, static_cast<std::size_t>(r));
    return out;
}

// Rewrites trashDir/directorysizes: drops the line of name (when given) and appends line.
void UpdateDirectorySizes(const std::string& trashDir, const std::string& dropName, const std::string& line) {
    // Nothing changes when the trash folder cannot be opened.
    Fd dir(OpenDir(trashDir));
    if (!dir.ok()) return;
    const std::string old = ReadSmallFile(dir.get(), "directorysizes");
    std::string out;
    std::size_t pos = 0;
    while (pos < old.size()) {
        auto end = old.find('\n', pos);
        if (end == std::string::npos) end = old.size();
        const std::string l = old.substr(pos, end - pos);
        pos = end + 1;
        // A line's name is its last space-separated field, percent-decoded before it is compared
        // with dropName. Empty lines are dropped, and an empty dropName keeps every other line.
        const auto sp = l.rfind(' ');
        if (l.empty() || (!dropName.empty() && sp != std::string::npos && TrashPathDecode(l.substr(sp + 1)) == dropName))
            continue;
        out += l + "\n";
    }
    out += line;
    // The new text goes to a temporary file named with the process id, which is then renamed over
    // directorysizes so a reader sees the old file or the new one whole. On failure the temporary
    // file is removed.
    const std::string temp = "directorysizes." + std::to_string(getpid()) + ".tmp";
    Fd fd(openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok()) return;
    if (!WriteAll(fd.get(), out) || renameat(dir.get(), temp.c_str(), dir.get(), "directorysizes") != 0)
        unlinkat(dir.get(), temp.c_str(), 0);
}

// Value of "Key=" inside the [Trash Info] group.
std::string InfoValue(const std::string& text, const std::string& key) {
    bool inGroup = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(pos, end - pos);
        pos = end + 1;
        // Stripping a trailing CR lets files with CRLF line ends match too.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty() && l[0] == '[') {
            // Any group header switches the group; keys are looked for only inside [Trash Info].
            inGroup = l == "[Trash Info]";
            continue;
        }
        // The first matching line wins. The "Key=" prefix test means "Path" does not match a line
        // such as "PathX=".
        if (inGroup && l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    }
    return {};
}

// The top folder of a trash folder: the folder that holds .Trash-uid, or .Trash of .Trash/uid.
std::string TopdirOf(const std::string& trashDir) {
    std::string folder, name;
    SplitPath(trashDir, folder, name);
    // Only the name's prefix is tested. Any other name is taken as the uid folder inside .Trash,
    // so the top folder is its grandparent.
    if (name.rfind(".Trash-", 0) == 0) return folder;
    std::string top, dot;
    SplitPath(folder, top, dot);
    return top;
}

}  // namespace

std::string TrashPathEncode(const std::string& raw) {
    // Letters, digits, '/', '-', '.', '_' and '~' are kept; every other byte becomes %XX in
    // upper-case hex. So "a b" gives "a%20b", and each byte of a multi-byte UTF-8 character is
    // escaped on its own.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TrashPathDecode(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it, so "a%20b" gives "a b". A lone '%'
        // or one followed by "zz" is kept as it is.
        if (encoded[i] == '%' && i + 2 < encoded.size() + 0 && std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))) {
            out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

std::string TrashDeletionDate(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    // Local time without a zone, in a fixed-width year-first form, so List can sort these strings
    // as text in time order.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

Trash::Trash() : uid_(getuid()) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is an absolute path. Otherwise HOME is used, or "/" when
    // HOME is unset or empty.
    if (data && *data == '/') {
        home_ = std::string(data) + "/Trash";
    } else {
        const char* h = std::getenv("HOME");
        home_ = std::string(h && *h ? h : "/") + "/.local/share/Trash";
    }
}

// Used with a given home trash folder; the uid is still the real user's.
Trash::Trash(std::string homeTrash) : home_(std::move(homeTrash)), uid_(getuid()) {}

std::string Trash::TrashFor(const std::string& path, int& error, std::string& topdir) const {
    error = 0;
    topdir.clear();
    struct stat item;
    if (lstat(path.c_str(), &item) != 0) {
        error = errno;
        return {};
    }
    // The home trash takes items of the file system it is (or will be) on.
    std::string probe = home_;
    struct stat st;
    // Climbs from the home trash to the first part of it that exists, so a home trash not made yet
    // is placed on the file system it will be made on.
    while (lstat(probe.c_str(), &st) != 0) {
        std::string folder, name;
        SplitPath(probe, folder, name);
        if (folder == probe) break;
        probe = folder;
    }
    // When the item is on the same device, the home trash and its files and info folders are made
    // on demand. If any step fails, the error is kept and the item's own file system is tried
    // next.
    if (st.st_dev == item.st_dev) {
        if (int err = MakeParents(home_)) {
            error = err;
        } else if (!(error = EnsurePrivateDir(home_, uid_)) && !(error = EnsurePrivateDir(home_ + "/files", uid_)) &&
                   !(error = EnsurePrivateDir(home_ + "/info", uid_))) {
            return home_;
        }
        // A home trash that cannot be made: the item's own file system may still have one.
    }

    // The top folder of the item's file system: its mount point, when the mount table agrees.
    const std::string canonical = CanonicalItemPath(path);
    const auto mounts = ReadMounts();
    // The mount point from the table counts only when it is on the item's device. Otherwise the
    // path is climbed while its parent stays on that device: "/mnt/usb/a/b" stops at "/mnt/usb"
    // when "/mnt" lies on another device.
    if (const MountEntry* m = MountOf(mounts, canonical); m && stat(m->mountPoint.c_str(), &st) == 0 && st.st_dev == item.st_dev) {
        topdir = m->mountPoint;
    } else {
        topdir = canonical;
        for (;;) {
            std::string folder, name;
            SplitPath(topdir, folder, name);
            if (folder == topdir || stat(folder.c_str(), &st) != 0 || st.st_dev != item.st_dev) break;
            topdir = folder;
        }
    }
    // base is empty for "/", so the names below read "/.Trash" rather than "//.Trash".
    const std::string base = topdir == "/" ? "" : topdir;
    const std::string uid = std::to_string(uid_);
    // Makes or checks the trash and its files and info folders. It then confirms with lstat that
    // the trash is on the item's device, so a trash on another file system is not chosen.
    auto usable = [&](const std::string& dir) {
        struct stat ds;
        return !EnsurePrivateDir(dir, uid_) && !EnsurePrivateDir(dir + "/files", uid_) &&
               !EnsurePrivateDir(dir + "/info", uid_) && lstat(dir.c_str(), &ds) == 0 && ds.st_dev == item.st_dev;
    };
    // $topdir/.Trash counts only as a real folder (not a link) with the sticky bit.
    if (lstat((base + "/.Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
        usable(base + "/.Trash/" + uid))
        return base + "/.Trash/" + uid;
    // The per-user .Trash-uid folder is the fallback when no shared .Trash can be used.
    if (usable(base + "/.Trash-" + uid)) return base + "/.Trash-" + uid;
    // An error from the home attempt is kept. Otherwise errno from the last check is used, or
    // EACCES when errno holds none.
    if (!error) error = errno ? errno : EACCES;
    return {};
}

// Writes the item's information first and renames the item in only afterwards. A stop between the
// two leaves information without an item, which Empty clears, rather than an item without
// information. When expected is given, the item must still match it; when knownBytes is given, a
// folder is not measured.
TrashPut Trash::Put(const std::string& path, const EntryInfo* expected, const std::uint64_t* knownBytes) {
    TrashPut out;
    auto fail = [&](TrashPut::Status status, int err, const std::string& why) {
        out.status = status;
        out.error = err;
        out.message = "Cannot move \"" + path + "\" to the trash: " + why;
        return out;
    };
    const std::string canonical = CanonicalItemPath(path);
    std::string folder, name;
    SplitPath(canonical, folder, name);
    // A path with no name, or the root itself, cannot be trashed.
    if (name.empty() || canonical == "/") return fail(TrashPut::Status::Failed, EINVAL, "not an item");
    // The parent folder is held open, so the later checks and the rename all act on this folder
    // even if its path changes.
    Fd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.ok()) return fail(TrashPut::Status::Failed, errno, Errno(errno));
    EntryInfo info;
    if (int err = StatEntry(parent.get(), name.c_str(), info)) return fail(TrashPut::Status::Failed, err, Errno(err));
    if (expected && !info.SameAs(*expected))
        return fail(TrashPut::Status::Failed, ESTALE, "it changed since it was chosen; left alone");

    int err = 0;
    std::string topdir;
    const std::string trashDir = TrashFor(canonical, err, topdir);
    if (trashDir.empty())
        return fail(TrashPut::Status::NoTrash, err, "no trash can take it on its file system (" + Errno(err) + ")");
    // The item must not be the trash or hold it: trashing /mnt/usb, whose trash is
    // /mnt/usb/.Trash-1000, is refused. The '/' in the compare keeps /mnt/usb from matching a
    // trash in /mnt/usb2.
    if (trashDir == canonical || (trashDir.size() > canonical.size() && trashDir.compare(0, canonical.size() + 1, canonical + "/") == 0))
        return fail(TrashPut::Status::Failed, EINVAL, "it holds the trash itself");
    Fd files(OpenDir(trashDir + "/files"));
    Fd infos(OpenDir(trashDir + "/info"));
    if (!files.ok() || !infos.ok()) return fail(TrashPut::Status::NoTrash, errno, "the trash folder cannot be opened");

    // The home trash (empty topdir) stores the absolute path. A file system trash stores the path
    // relative to its top folder: with topdir "/mnt/usb", "/mnt/usb/a/b" is stored as "a/b", and
    // with topdir "/", "/a/b" is also stored as "a/b".
    std::string stored = topdir.empty() ? canonical : canonical.substr(topdir == "/" ? 1 : topdir.size() + 1);
    const std::string text = "[Trash Info]\nPath=" + TrashPathEncode(stored) +
                             "\nDeletionDate=" + TrashDeletionDate(std::time(nullptr)) + "\n";
    // The generator only feeds the attempts after the first sixteen.
    std::mt19937 rng(std::random_device{}());
    for (unsigned attempt = 0; attempt < 10000; ++attempt) {
        // Counting up is what users expect for a few collisions; random numbers after that
        // keep a thousand items of one name from costing a million tries.
        const unsigned n = attempt < 16 ? (attempt == 0 ? 0 : attempt + 1) : 17 + rng() % 1000000;
        const std::string cand = Candidate(name, n);
        const std::string infoName = cand + kInfoSuffix;
        // O_EXCL makes the information file the claim on a name: if the file exists, the name is
        // taken and the next one is tried.
        Fd fd(openat(infos.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.ok()) {
            if (errno == EEXIST) continue;
            return fail(TrashPut::Status::NoTrash, errno, "cannot write its trash information (" + Errno(errno) + ")");
        }
        auto dropInfo = [&] { unlinkat(infos.get(), infoName.c_str(), 0); };
        // The information is written and synced before the item moves; if that fails, the claim is
        // removed.
        if (!WriteAll(fd.get(), text) || fsync(fd.get()) != 0) {
            const int e = errno;
            dropInfo();
            return fail(TrashPut::Status::NoTrash, e, "cannot write its trash information (" + Errno(e) + ")");
        }
        EntryInfo now;
        // The item is checked again right before the move. If it was replaced after the first
        // stat, the claim is dropped and nothing moves.
        if (StatEntry(parent.get(), name.c_str(), now) != 0 || !now.SameAs(info)) {
            dropInfo();
            return fail(TrashPut::Status::Failed, ESTALE, "it changed meanwhile; left alone");
        }
        // NOREPLACE keeps an item already in files under that name. Such a clash drops this claim
        // and tries the next name, while EXDEV means the trash is on another file system.
        if (renameat2(parent.get(), name.c_str(), files.get(), cand.c_str(), RENAME_NOREPLACE) != 0) {
            const int e = errno;
            dropInfo();
            if (e == EEXIST || e == ENOTEMPTY) continue;
            if (e == EXDEV) return fail(TrashPut::Status::NoTrash, e, "its trash is on another file system");
            return fail(TrashPut::Status::Failed, e, Errno(e));
        }
        out.status = TrashPut::Status::Done;
        // The deletion date is read back from the text that was written, so the result matches the
        // information file.
        out.item = {trashDir, cand, canonical, InfoValue(text, "DeletionDate"), info.IsDir()};
        if (info.IsDir()) {
            out.bytes = knownBytes ? *knownBytes : DiskUsageAt(files.get(), cand);
            struct stat ist;
            // The information file is still open, so its own modification time goes into
            // directorysizes. The current time is used when fstat fails.
            const long mtime = fstat(fd.get(), &ist) == 0 ? static_cast<long>(ist.st_mtime) : static_cast<long>(std::time(nullptr));
            // A directorysizes line reads "<bytes> <mtime> <encoded name>", ending with a newline.
            UpdateDirectorySizes(trashDir, "", std::to_string(out.bytes) + " " + std::to_string(mtime) + " " +
                                                   TrashPathEncode(cand) + "\n");
        } else {
            out.bytes = info.blocks;
        }
        return out;
    }
    // Reached only after 10000 names have all been taken.
    return fail(TrashPut::Status::Failed, EEXIST, "no free name in the trash");
}

// Lists the home trash first, then each mount's .Trash/uid (only under a real, sticky .Trash) and
// its .Trash-uid. add skips anything that is not a folder and any folder whose device and inode
// match one already listed, so a trash reached through two mounts is listed once.
std::vector<std::string> Trash::TrashDirs() const {
    std::vector<std::string> dirs;
    auto add = [&](const std::string& d) {
        struct stat st;
        if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        for (const auto& known : dirs) {
            struct stat ks;
            if (stat(known.c_str(), &ks) == 0 && ks.st_dev == st.st_dev && ks.st_ino == st.st_ino) return;
        }
        dirs.push_back(d);
    };
    add(home_);
    const std::string uid = std::to_string(uid_);
    for (const auto& m : ReadMounts()) {
        const std::string base = m.mountPoint == "/" ? "" : m.mountPoint;
        struct stat st;
        if (lstat((base + "/.Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
            add(base + "/.Trash/" + uid);
        add(base + "/.Trash-" + uid);
    }
    return dirs;
}

std::vector<TrashedItem> Trash::List() const {
    std::vector<TrashedItem> items;
    for (const auto& dir : TrashDirs()) {
        Fd infos(OpenDir(dir + "/info"));
        Fd files(OpenDir(dir + "/files"));
        if (!infos.ok()) continue;
        // fdopendir gets a duplicate descriptor because closedir closes it, while infos is still
        // needed to read each file.
        DIR* d = fdopendir(dup(infos.get()));
        if (!d) continue;
        // Relative Path values are joined to the top folder of a file system trash. The home trash
        // has none, so a relative value found there just gets a leading '/'.
        const std::string topdir = dir == home_ ? "" : TopdirOf(dir);
        while (const dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // Only names ending in .trashinfo, with something before the suffix, are read.
            if (n.size() <= kInfoSuffixLen || n.compare(n.size() - kInfoSuffixLen, kInfoSuffixLen, kInfoSuffix) != 0) continue;
            const std::string text = ReadSmallFile(infos.get(), n);
            std::string p = TrashPathDecode(InfoValue(text, "Path"));
            // Information without a Path value is skipped.
            if (p.empty()) continue;
            if (p.front() != '/') p = (topdir == "/" ? "" : topdir) + "/" + p;
            TrashedItem item{dir, n.substr(0, n.size() - kInfoSuffixLen), p, InfoValue(text, "DeletionDate"), false};
            struct stat st;
            // Information whose item is missing from files is left out of the list.
            if (!files.ok() || fstatat(files.get(), item.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            item.isFolder = S_ISDIR(st.st_mode);
            items.push_back(std::move(item));
        }
        closedir(d);
    }
    // The date texts sort in time order. The stable sort keeps entries with equal dates in the
    // order they were read.
    std::stable_sort(items.begin(), items.end(),
                     [](const TrashedItem& a, const TrashedItem& b) { return a.deletionDate < b.deletionDate; });
    return items;
}

// Moves a listed item back to its original path and makes any missing parent folders. It then
// deletes the item's information and its directorysizes line. It does not replace an existing
// item.
TrashResult Trash::Restore(const TrashedItem& item) const {
    TrashResult r;
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.problems.push_back("Cannot restore \"" + item.originalPath + "\": " + why);
        return r;
    };
    // The name must be a single component and the path absolute, so the rename stays inside files
    // and lands at a full path.
    if (item.name.empty() || item.name.find('/') != std::string::npos || item.originalPath.empty() ||
        item.originalPath.front() != '/')
        return fail("not an item of the trash");
    struct stat st;
    // lstat also catches a dangling link at the target.
    if (lstat(item.originalPath.c_str(), &st) == 0) return fail("an item of that name exists already");
    std::string folder, name;
    SplitPath(item.originalPath, folder, name);
    if (int err = MakeParents(folder)) return fail("its folder cannot be made again (" + Errno(err) + ")");
    Fd files(OpenDir(item.trashDir + "/files"));
    Fd target(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!files.ok() || !target.ok()) return fail(Errno(errno));
    EntryInfo info;
    // The entry is read before the move, while it still sits in files; it gives the folder test
    // and the size reported.
    StatEntry(files.get(), item.name.c_str(), info);
    // NOREPLACE also refuses an item that appeared at the target after the check above.
    if (renameat2(files.get(), item.name.c_str(), target.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
        const int e = errno;
        if (e == EEXIST || e == ENOTEMPTY) return fail("an item of that name exists already");
        if (e == EXDEV) return fail("its folder is now on another file system");
        return fail(Errno(e));
    }
    // The information is deleted only after the move succeeded.
    unlink((item.trashDir + "/info/" + item.name + kInfoSuffix).c_str());
    if (info.IsDir()) UpdateDirectorySizes(item.trashDir, item.name, "");
    r.items = 1;
    r.bytes = info.blocks;
    return r;
}

namespace {

// Ordered by inode alone; entries with equal inodes keep no particular order.
struct Listed {
    ino_t ino;
    unsigned char type;  // d_type: DT_UNKNOWN when the file system does not tell
    std::string name;
    bool operator<(const Listed& o) const { return ino < o.ino; }
};

// The entries of a folder in the order of their inodes: removing many entries in that order
// (as rm -rf does) keeps the file system's work local on ext4 and its kin.
std::vector<Listed> Listing(int dirfd) {
    std::vector<Listed> entries;
    // An invalid descriptor gives an empty list, so a missing folder contributes nothing.
    DIR* d = dirfd >= 0 ? fdopendir(dup(dirfd)) : nullptr;
    if (!d) return entries;
    while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            entries.push_back({e->d_ino, e->d_type, e->d_name});
    closedir(d);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Removes an item that is not a folder with one stat (for its disk usage) and one unlink,
// sparing the walk that a folder needs; false when it is a folder after all.
bool RemoveFileAt(int dirfd, const std::string& name, const std::string& path, RemoveOutcome& out) {
    struct stat st {};
    // When the stat fails, the unlink is still tried and the entry counted, but no bytes are
    // added.
    const bool known = fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder returns false so that the caller walks it instead.
    if (known && S_ISDIR(st.st_mode)) return false;
    if (unlinkat(dirfd, name.c_str(), 0) != 0) {
        out.problems.push_back({path, errno, "cannot be deleted"});
        // A failed unlink still counts as handled: the problem is recorded and no tree walk
        // follows.
        return true;
    }
    ++out.entries;
    // st_blocks counts 512-byte units: 8 blocks add 4096 bytes.
    if (known) out.bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
    return true;
}

}  // namespace

// Adds the disk usage of every entry in each trash's files folder. A files folder that cannot be
// opened adds nothing.
std::uint64_t Trash::Size() const {
    std::uint64_t total = 0;
    for (const auto& dir : TrashDirs()) {
        Fd files(OpenDir(dir + "/files"));
        for (const auto& e : Listing(files.get())) total += DiskUsageAt(files.get(), e.name);
    }
    return total;
}

// Deletes each item of each trash and then the information left without an item. directorysizes is
// removed only while no failure has occurred. r.ok carries across trash folders, so after one
// failure the directorysizes files of later trashes are kept too.
TrashResult Trash::Empty() const {
    TrashResult r;
    for (const auto& dir : TrashDirs()) {
        Fd files(OpenDir(dir + "/files"));
        Fd infos(OpenDir(dir + "/info"));
        if (!files.ok()) continue;
        for (const auto& e : Listing(files.get())) {
            const std::string path = dir + "/files/" + e.name;
            RemoveOutcome o;
            // Only a type reported as something other than a folder tries the quick removal.
            // DT_DIR and DT_UNKNOWN go straight to the tree walk, and RemoveFileAt returning false
            // sends a folder found late there too.
            const bool notFolder = e.type != DT_DIR && e.type != DT_UNKNOWN;
            if (!notFolder || !RemoveFileAt(files.get(), e.name, path, o)) o = RemoveTreeAt(files.get(), e.name, path);
            r.bytes += o.bytes;
            for (const auto& p : o.problems) r.problems.push_back(p.Message());
            if (!o.ok()) {
                r.ok = false;
                continue;  // its information stays with what is left of it
            }
            ++r.items;
            // Items and their information are made one after the other, so this follows the
            // information folder's inode order too.
            if (infos.ok()) unlinkat(infos.get(), (e.name + kInfoSuffix).c_str(), 0);
        }
        // Information whose item is gone.
        for (const auto& e : Listing(infos.get())) {
            const std::string& n = e.name;
            if (n.size() <= kInfoSuffixLen || n.compare(n.size() - kInfoSuffixLen, kInfoSuffixLen, kInfoSuffix) != 0)
                continue;
            struct stat st;
            // A failing stat means no item of that name is left in files, whether it was just
            // removed or never arrived.
            if (fstatat(files.get(), n.substr(0, n.size() - kInfoSuffixLen).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                unlinkat(infos.get(), n.c_str(), 0);
        }
        if (r.ok) unlink((dir + "/directorysizes").c_str());
    }
    return r;
}

}  // namespace vantum::platform
