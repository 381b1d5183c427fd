// Unpacking a zip archive into a folder, refusing every entry that would land outside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "filemgr/atomic_file.h"
#include "filemgr/zip_archive.h"
#include "filemgr/zip_names.h"

namespace vantum {

namespace {

// Longest link target accepted from an archive; a larger link entry is refused before it is read.
constexpr std::size_t kMaxLinkTarget = 4096;

// Gets libzip's text for an error code through a temporary zip_error_t, which is released again.
std::string ZipCodeText(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string m = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return m;
}

// The target when none was given: beside the archive, named after it without its extension.

// The name to write an entry under. Names from Unix hosts and UTF-8 names keep their bytes;
// other hosts without UTF-8 wrote their code page (CP437), which libzip converts.
std::string EntryName(zip_t* za, zip_uint64_t i, zip_uint8_t opsys) {
    // The raw name is read first. Only a name that is neither valid UTF-8 nor from a Unix host is
    // read again with libzip's encoding guess, and the raw bytes stay when that fails. An empty
    // return marks an unreadable name.
    const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
    if (!raw) return {};
    std::string name = raw;
    if (IsValidUtf8(name) || opsys == ZIP_OPSYS_UNIX) return name;
    const char* guessed = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
    return guessed ? guessed : name;
}

// Writes one entry at a time below the target folder's descriptor, appending every refusal to
// r_.problems and counting written files and links in r_.files. seen_ holds the path of every
// entry that passed the name checks, so no two entries land on one name. counter_ makes each
// temporary name distinct within the run.
class Unpacker {
public:
    Unpacker(zip_t* za, int rootfd, const ZipUnpackOptions& options, ZipResult& r)
        : za_(za), root_(rootfd), options_(options), r_(r) {}

    void Entry(zip_uint64_t i) {
        // If reading the attributes fails, the entry is treated as coming from DOS with no
        // attributes, so it gets no Unix mode.
        zip_uint8_t opsys = ZIP_OPSYS_DOS;
        zip_uint32_t attrs = 0;
        zip_file_get_external_attributes(za_, i, 0, &opsys, &attrs);
        const std::string name = EntryName(za_, i, opsys);
        zip_stat_t st;
        if (name.empty() || zip_stat_index(za_, i, 0, &st) != 0) {
            Refuse(name.empty() ? "entry " + std::to_string(i) : name, "unreadable entry");
            return;
        }
        // Unix hosts keep st_mode in the upper 16 bits of the external attributes. For other hosts
        // umode stays 0 and the default modes below apply.
        const mode_t umode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attrs >> 16) : 0;
        const bool isDir = name.back() == '/' || S_ISDIR(umode);
        const bool isLink = !isDir && S_ISLNK(umode);
        // Flat unpacking makes no folders at all: folder entries are skipped without a problem.
        if (isDir && !options_.withFolderNames) return;

        std::string why;
        std::vector<std::string> parts = SafeEntryComponents(name, why);
        if (parts.empty()) {
            Refuse(name, why);
            return;
        }
        // In flat unpacking only the last component is kept, so "x/y/a.txt" is written as "a.txt"
        // in the target itself.
        if (!options_.withFolderNames) parts.erase(parts.begin(), parts.end() - 1);
        std::string key;
        // Each component ends with "/", so "a/b" and "a/b/" share the key "a/b/". A file and a
        // folder of one name collide, as do two flat files "x/a.txt" and "y/a.txt" (both
        // "a.txt/"), and the later entry is refused.
        for (const std::string& p : parts) key += p + "/";
        if (!seen_.insert(key).second) {
            Refuse(name, "a second entry of the same name");
            return;
        }

        const std::string leaf = parts.back();
        parts.pop_back();
        // dir is root_ itself when there are no folders. It is closed below only when it is not
        // root_, since root_ belongs to ExtractArchive.
        const int dir = OpenFolders(name, parts);
        if (dir < 0) return;
        if (isDir) {
            MakeFolder(dir, name, leaf, umode);
        } else if (isLink) {
            WriteLink(dir, name, leaf, parts, i, st);
        } else {
            WriteFile(dir, name, leaf, i, st, umode);
        }
        if (dir != root_) close(dir);
    }

private:
    void Refuse(const std::string& name, const std::string& why) { r_.problems.push_back(name + ": " + why); }

    // Opens (creating) the entry's folders below the target, never through a link.
    int OpenFolders(const std::string& name, const std::vector<std::string>& parts) {
        // Each step opens the next folder relative to the last, so no path string is resolved from
        // the root again.
        int fd = root_;
        for (const std::string& p : parts) {
            // An existing name is accepted here; the openat below decides whether it is a real
            // folder.
            if (mkdirat(fd, p.c_str(), 0755) != 0 && errno != EEXIST) {
                Refuse(name, "cannot create folder " + p + ": " + std::strerror(errno));
                if (fd != root_) close(fd);
                return -1;
            }
            // O_NOFOLLOW with O_DIRECTORY makes a symbolic link fail with ELOOP and a file with
            // ENOTDIR, so nothing is ever created through a link.
            const int next = openat(fd, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // errno is saved before close can change it.
            const int err = errno;
            if (fd != root_) close(fd);
            if (next < 0) {
                Refuse(name, err == ELOOP || err == ENOTDIR ? "its folder " + p + " is a link or a file; refused"
                                                            : p + ": " + std::strerror(err));
                return -1;
            }
            fd = next;
        }
        return fd;
    }

    void MakeFolder(int dir, const std::string& name, const std::string& leaf, mode_t umode) {
        // The owner always gets rwx so the entries inside can still be written. Example: a stored
        // 0555 becomes 0755, and with no Unix mode 0755 is used.
        const mode_t mode = umode ? ((umode & 0777) | 0700) : 0755;
        if (mkdirat(dir, leaf.c_str(), mode) == 0) return;
        struct stat st;
        // An existing folder of that name is accepted as it is; a file or link there is refused.
        if (errno == EEXIST && fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            return;
        Refuse(name, std::string("cannot create folder: ") + std::strerror(errno == 0 ? EEXIST : errno));
    }

    std::string TempName() {
        // Example: ".~unzip4242-0.part", then "-1" and so on. The process id and the counter keep
        // the temporaries of one run apart.
        return ".~unzip" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".part";
    }

    // Existing entries are replaced only with overwrite; a folder is never replaced by a file.
    bool Place(int dir, const std::string& temp, const std::string& name, const std::string& leaf) {
        int err = 0;
        // With overwrite, a folder in the way is refused with EISDIR rather than replaced, and
        // renameat then replaces a file or link of that name.
        if (options_.overwrite) {
            struct stat st;
            if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                err = EISDIR;
            else if (renameat(dir, temp.c_str(), dir, leaf.c_str()) != 0)
                err = errno;
        } else {
            // Without overwrite, an existing name makes this rename fail, and an EEXIST result is
            // reported as kept even if the name appeared after the earlier Exists check.
            err = RenameNoReplaceAt(dir, temp, leaf);
        }
        if (err == 0) return true;
        // The temporary is removed on any failure, so no .part file is left behind.
        unlinkat(dir, temp.c_str(), 0);
        Refuse(name, err == EEXIST ? "exists already; kept" : std::strerror(err));
        return false;
    }

    bool Exists(int dir, const std::string& leaf) {
        struct stat st;
        return fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    void WriteLink(int dir, const std::string& name, const std::string& leaf,
                   const std::vector<std::string>& folders, zip_uint64_t i, const zip_stat_t& st) {
        // st.size is the declared size, and ReadEntry stops there too, so the target never exceeds
        // kMaxLinkTarget.
        if (st.size > kMaxLinkTarget) {
            Refuse(name, "link target too long");
            return;
        }
        std::string target;
        if (!ReadEntry(name, i, st, [&](const char* p, std::size_t n) {
                target.append(p, n);
                return true;
            }))
            return;
        // symlinkat reads the target as a C string, so a NUL would cut it short and the target
        // created would not be the one checked.
        if (target.find('\0') != std::string::npos || !LinkStaysInside(folders, target)) {
            Refuse(name, "link leads out of the target folder; refused");
            return;
        }
        // This early check only saves work; Place enforces the rule again at rename time.
        if (!options_.overwrite && Exists(dir, leaf)) {
            Refuse(name, "exists already; kept");
            return;
        }
        const std::string temp = TempName();
        // The link is made under a temporary name and then moved into place, the same way as a
        // file.
        if (symlinkat(target.c_str(), dir, temp.c_str()) != 0) {
            Refuse(name, std::strerror(errno));
            return;
        }
        if (Place(dir, temp, name, leaf)) ++r_.files;
    }

    void WriteFile(int dir, const std::string& name, const std::string& leaf, zip_uint64_t i,
                   const zip_stat_t& st, mode_t umode) {
        if (!options_.overwrite && Exists(dir, leaf)) {
            Refuse(name, "exists already; kept");
            return;
        }
        const std::string temp = TempName();
        // O_EXCL with O_NOFOLLOW never opens anything already there, and 0600 keeps partial data
        // private until the mode is set.
        const int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            Refuse(name, std::strerror(errno));
            return;
        }
        bool ok = ReadEntry(name, i, st, [&](const char* p, std::size_t n) {
            while (n > 0) {
                const ssize_t w = write(fd, p, n);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    Refuse(name, std::strerror(errno));
                    return false;
                }
                p += w;
                n -= static_cast<std::size_t>(w);
            }
            return true;
        });
        if (ok) {
            // Mode and time are set only after all data were written, since writing would change
            // the modification time again. Without a Unix mode the file gets 0644, and set-id bits
            // are never applied.
            fchmod(fd, umode ? (umode & 0777) : 0644);
            if (st.valid & ZIP_STAT_MTIME) {
                // UTIME_OMIT leaves the access time alone; only the modification time comes from
                // the entry.
                const timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
                futimens(fd, times);
            }
        }
        // A close error fails the entry only if writing succeeded, so one problem is recorded per
        // entry.
        if (close(fd) != 0 && ok) {
            Refuse(name, std::strerror(errno));
            ok = false;
        }
        if (!ok) {
            unlinkat(dir, temp.c_str(), 0);
            return;
        }
        if (Place(dir, temp, name, leaf)) ++r_.files;
    }

    // Streams an entry's data to out, never more than the size it declares.
    template <class Out>
    bool ReadEntry(const std::string& name, zip_uint64_t i, const zip_stat_t& st, Out out) {
        // An empty password means no password is passed at all.
        zip_file_t* zf = zip_fopen_index_encrypted(za_, i, 0, options_.password.empty() ? nullptr : options_.password.c_str());
        if (!zf) {
            const int code = zip_error_code_zip(zip_get_error(za_));
            Refuse(name, code == ZIP_ER_NOPASSWD      ? "needs a password"
                         : code == ZIP_ER_WRONGPASSWD ? "wrong password"
                                                      : ZipCodeText(code));
            // Cleared so that the next entry's failure is not read from this one's error.
            zip_error_clear(za_);
            return false;
        }
        // 64 KiB on the stack for each read.
        char buf[1 << 16];
        zip_uint64_t total = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
            if (n < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(zf));
                // When a password was given, a CRC failure is reported as a possible wrong
                // password.
                Refuse(name, code == ZIP_ER_CRC && !options_.password.empty() ? "wrong password or damaged data"
                                                                               : ZipCodeText(code));
                ok = false;
                break;
            }
            if (n == 0) break;
            total += static_cast<zip_uint64_t>(n);
            // The declared size is a hard limit: data beyond st.size stop the entry, which keeps
            // the free-space check in ExtractArchive meaningful.
            if (total > st.size) {
                Refuse(name, "holds more data than it declares; refused");
                ok = false;
                break;
            }
            if (!out(buf, static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        zip_fclose(zf);
        return ok;
    }

    zip_t* za_;
    int root_;
    const ZipUnpackOptions& options_;
    ZipResult& r_;
    std::set<std::string> seen_;
    unsigned counter_ = 0;
};

}  // namespace

std::string DefaultExtractTarget(const std::string& archive) {
    const auto slash = archive.rfind('/');
    // Examples: "/photos.zip" gives "/photos", "photos.zip" gives "./photos", and "a.tar.gz" loses
    // only ".gz".
    const std::string folder = slash == std::string::npos ? "." : archive.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return (folder == "/" ? "" : folder) + "/" + name;
}

ZipResult ExtractArchive(const std::string& archive, const std::string& target, ZipUnpackOptions& options,
                         ProgressSink& sink) {
    ZipResult r;
    // Wipes the password on every return path, including the early ones. It is declared first, so
    // it is destroyed last.
    struct Wiper {
        std::string& s;
        ~Wiper() {
            if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
            s.clear();
        }
    } wiper{options.password};
    struct stat ast;
    // stat follows links, so a link to a regular archive is accepted.
    if (stat(archive.c_str(), &ast) != 0 || !S_ISREG(ast.st_mode)) {
        r.message = "File not found";
        return r;
    }
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za) {
        r.message = archive + (err == ZIP_ER_NOZIP ? ": not a zip archive" : ": " + ZipCodeText(err));
        return r;
    }
    struct Closer {
        zip_t* za;
        // zip_discard closes the archive without writing anything back to it.
        ~Closer() { zip_discard(za); }
    } closer{za};
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // A negative count from libzip also ends here.
    if (count <= 0) {
        r.message = "The Zip file is empty";
        return r;
    }
    int clen = 0;
    if (const char* c = zip_get_archive_comment(za, &clen, ZIP_FL_ENC_GUESS); c && clen > 0) {
        std::string text(c, static_cast<std::size_t>(clen));
        // Every "<CR>" is replaced, searching from the start each time; for example, "a<CR>b<CR>"
        // becomes "a\nb\n".
        for (std::size_t p; (p = text.find("<CR>")) != std::string::npos;) text.replace(p, 4, "\n");
        r.comment = std::move(text);
    }

    r.target = target.empty() ? DefaultExtractTarget(archive) : target;
    while (r.target.size() > 1 && r.target.back() == '/') r.target.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(r.target, ec);
    if (ec) {
        r.message = r.target + ": " + ec.message();
        return r;
    }
    // Every entry is written relative to this descriptor, so renaming the target path afterwards
    // does not redirect the writes.
    const int root = open(r.target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        r.message = r.target + ": " + std::strerror(errno);
        return r;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } rootCloser{root};

    // Declared sizes against the free space: a bomb is refused before anything is written
    // (and ReadEntry holds every entry to its declared size).
    zip_uint64_t declared = 0;
    // Entries without a valid size add nothing to the sum.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += st.size;
    }
    struct statvfs vfs;
    if (fstatvfs(root, &vfs) == 0) {
        // f_bavail counts the blocks free to unprivileged users, in units of f_frsize. When
        // fstatvfs fails, the check is skipped.
        const zip_uint64_t avail = static_cast<zip_uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        if (declared > avail) {
            r.message = archive + " unpacks to " + std::to_string(declared) + " bytes, more than the " +
                        std::to_string(avail) + " bytes free in " + r.target;
            return r;
        }
    }

    sink.SizeRange(static_cast<int>(count));
    Unpacker unpacker(za, root, options, r);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Checked before each entry, so an entry in progress always finishes, and entries already
        // written stay on disk.
        if (sink.AbortRequested()) {
            r.cancelled = true;
            r.message = "Unpacking cancelled";
            return r;
        }
        unpacker.Entry(static_cast<zip_uint64_t>(i));
        sink.SizeProgress(static_cast<int>(i + 1));
        sink.Idle();
    }
    // ok is set only when no entry was refused or kept.
    r.ok = r.problems.empty();
    return r;
}

std::vector<std::string> ListArchive(const std::string& archive, std::string& message) {
    std::vector<std::string> names;
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za) {
        message = archive + (err == ZIP_ER_NOZIP ? ": not a zip archive" : ": " + ZipCodeText(err));
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // One name per index, in archive order; an unreadable name appears as an empty string.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint8_t opsys = ZIP_OPSYS_DOS;
        zip_uint32_t attrs = 0;
        zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attrs);
        names.push_back(EntryName(za, static_cast<zip_uint64_t>(i), opsys));
    }
    zip_discard(za);
    return names;
}

}  // namespace vantum
