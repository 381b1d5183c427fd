#include "cleaning/temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cleaning/listed_removal.h"
#include "filemgr/atomic_file.h"
#include "platform/safe_walk.h"
#include "settings/settings_path.h"

namespace vantum::cleaning {

namespace {

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Files and folders below a folder, for one clean: regular files and links of this user, and
// the sub-folders deepest first. Sockets, FIFOs, devices and other users' files are skipped.
class TempCollector : public platform::WalkVisitor {
public:
    TempCollector(platform::SafeWalk& walk, ProgressSink& sink, CleanReport& report)
        : walk_(walk), sink_(sink), report_(report) {}
    std::vector<ListedEntry> files;
    std::vector<ListedEntry> folders;  // post-order: deeper folders first

    bool Cancelled() override { return sink_.StopPending(); }
    void Entry(int, const std::string& name, const platform::EntryInfo& info) override {
        if (!entered_) return;  // the listed path is not a folder
        const std::string path = walk_.PathOf(name);
        if (!(info.IsRegular() || info.IsLink())) {
            report_.skipped.push_back(path + ": not a regular file; left alone");
        } else if (info.uid != me_) {
            report_.skipped.push_back(path + ": belongs to another user; left alone");
        } else {
            files.push_back({path, info.dev, info.ino, static_cast<std::uint32_t>(info.mode)});
        }
        if (++seen_ % 256 == 0) sink_.Idle();
    }
    bool Enter(int, const std::string&, int, const platform::EntryInfo&) override {
        entered_ = true;
        return true;
    }
    void Leave(int, const std::string& name, const platform::EntryInfo& info) override {
        const std::string path = walk_.PathOf(name);
        if (path != top_) folders.push_back({path, info.dev, info.ino, static_cast<std::uint32_t>(info.mode)});
    }
    void Failed(const std::string& path, int error, const std::string& what) override {
        report_.skipped.push_back(path + ": " + (error == EXDEV ? what : std::string(std::strerror(error))));
    }
    void SetTop(const std::string& top) { top_ = top; }

private:
    platform::SafeWalk& walk_;
    ProgressSink& sink_;
    CleanReport& report_;
    std::string top_;
    uid_t me_ = ::geteuid();
    bool entered_ = false;
    std::uint64_t seen_ = 0;
};

bool IsEmptyFolder(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;  // a folder that cannot be read is not known to be empty
    bool empty = true;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

}  // namespace

std::vector<std::string> SystemTrees() {
    std::vector<std::string> trees;
    for (const char* p : {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/boot", "/opt",
                          "/proc", "/sys", "/dev"}) {
        const std::string real = RealPath(p);
        if (!real.empty()) trees.push_back(real);
    }
    return trees;
}

std::string CheckTempFolder(const std::string& folder, const platform::ProtectedPaths& rule,
                            const std::vector<std::string>& systemTrees) {
    const std::string real = RealPath(folder);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folder + ": " + (real.empty() ? std::strerror(errno) : "not a folder");
    if (rule.IsProtected(folder) || rule.IsProtected(real)) return std::string(kNotThisSystemFolder) + folder;
    for (const std::string& tree : systemTrees)
        if (real == tree || (real.starts_with(tree) && (tree == "/" || real[tree.size()] == '/')))
            return std::string(kNotThisSystemFolder) + folder;
    return {};
}

TempFolderClean CleanTempFolders(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                                 const OpenFiles& open, const FileOpServices& services, ProgressSink& sink) {
    TempFolderClean out;
    for (const std::string& folder : folders) {
        if (const std::string why = CheckTempFolder(folder, rule); !why.empty()) {
            out.refused.push_back(why);
            continue;
        }
        // The folder the path leads to now; its contents are what goes.
        const std::string real = RealPath(folder);
        platform::SafeWalk walk;
        TempCollector collector(walk, sink, out.report);
        collector.SetTop(real);
        walk.Run(real, collector);
        if (walk.Cancelled() || sink.AbortRequested()) {
            out.stopped = true;
            break;
        }
        ListedRemoval files = RecycleListed(collector.files, open, services, sink);
        for (std::size_t i : files.removed) out.report.removed.push_back(collector.files[i].path);
        out.report.items += files.removed.size();
        out.report.bytesFreed += files.bytes;
        out.notDone.insert(out.notDone.end(), files.inUse.begin(), files.inUse.end());
        for (const std::string& p : files.problems) out.notDone.push_back(p);
        if (files.stopped) {
            out.stopped = true;
            break;
        }
        // Sub-folders left empty, deepest first; the listed folder itself stays.
        for (const ListedEntry& f : collector.folders) {
            if (!IsEmptyFolder(f.path) || !StillListed(f, nullptr) || rule.IsProtected(f.path)) continue;
            FileOpServices one = services;
            if (RecyclePathsSilently(f.path, one)) out.report.removed.push_back(f.path);
        }
    }
    return out;
}

TempFolderClean CleanTempFolders(const std::vector<std::string>& folders) {
    const platform::ProtectedPaths rule = platform::ProtectedPaths::ForThisSystem();
    return CleanTempFolders(folders, rule, OpenFiles::OfRunningProcesses(), {}, NullProgress());
}

std::string InUseLogText(const std::vector<std::string>& paths) {
    std::string text = std::string(kInUseLogHeader) + "\r\n";
    for (const std::string& p : paths) text += p + "\r\n";
    return text;
}

std::string InUseLogPath() { return settings::AppDataFile("vantum.log"); }

bool WriteInUseLog(const std::string& path, const std::vector<std::string>& paths, std::string* error) {
    AtomicFile file;
    int err = file.Create(path);
    const std::string text = InUseLogText(paths);
    if (err == 0) {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(file.fd(), text.data() + done, text.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    if (err == 0) err = file.Commit(true);
    if (err != 0 && error) *error = "Could not write " + path + ": " + std::strerror(err);
    return err == 0;
}

}  // namespace vantum::cleaning
