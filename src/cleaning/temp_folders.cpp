/*
 * Guards, previews and performs the emptying of listed temp folders, and writes the log of files
 * that stayed. Run checks each folder with CheckTempFolder, resolves it, and walks it with
 * SafeWalk driving a TempCollector. The collector gathers this user's files, and the sub-folders
 * in post-order, each with a flag for whether anything below it stays. With null services those
 * lists only feed Preview, which counts and moves nothing. Otherwise RecycleListed moves the files
 * to the trash and the emptied sub-folders follow, each checked again. A cancel or abort ends the
 * whole run and keeps what was already done.
 */
#include "cleaning/temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "cleaning/listed_removal.h"
#include "filemgr/atomic_file.h"
#include "platform/safe_walk.h"
#include "settings/settings_path.h"

namespace vantum::cleaning {

namespace {

// Every link and relative part is resolved. Any failure gives an empty string and leaves errno
// from realpath, which CheckTempFolder puts in its message.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Files and folders below a folder, for one clean: regular files and links of this user, and
// the sub-folders deepest first. Sockets, FIFOs, devices and other users' files are skipped.
// Each sub-folder also records whether something below it stays (a skipped entry, a file in
// use, a folder that could not be entered or is protected): the preview's guess of which
// folders the clean leaves empty.
class TempCollector : public platform::WalkVisitor {
public:
    TempCollector(platform::SafeWalk& walk, ProgressSink& sink, CleanReport& report, const OpenFiles& open,
                  const platform::ProtectedPaths& rule)
        : walk_(walk), sink_(sink), report_(report), open_(open), rule_(rule) {}
    // files and fileBytes are parallel, index for index, and so are folders and folderKeeps;
    // Preview relies on this pairing.
    std::vector<ListedEntry> files;
    std::vector<std::uint64_t> fileBytes;  // disk usage of each file
    std::vector<ListedEntry> folders;      // post-order: deeper folders first
    std::vector<bool> folderKeeps;         // something below the folder stays

    bool Cancelled() override { return sink_.StopPending(); }
    void Entry(int, const std::string& name, const platform::EntryInfo& info) override {
        // entered_ stays false until Enter runs at least once, so entries reported for a top that
        // was never entered as a folder are ignored.
        if (!entered_) return;  // the listed path is not a folder
        const std::string path = walk_.PathOf(name);
        if (!(info.IsRegular() || info.IsLink())) {
            report_.skipped.push_back(path + ": not a regular file; left alone");
            Keep();
        } else if (info.uid != me_) {
            report_.skipped.push_back(path + ": belongs to another user; left alone");
            Keep();
        } else {
            // Links are collected whatever they point to. Only regular files are looked up in the
            // open-file set, and an open one marks its folder as keeping something, even though it
            // is still listed for removal.
            files.push_back({path, info.dev, info.ino, static_cast<std::uint32_t>(info.mode)});
            fileBytes.push_back(info.blocks);
            if (info.IsRegular() && open_.Contains(info.dev, info.ino)) Keep();
        }
        // The sink gets an idle call once every 256 entries rather than once per entry.
        if (++seen_ % 256 == 0) sink_.Idle();
    }
    // Each entered folder pushes a false flag and Leave pops it, so keeps_ mirrors the folders
    // currently open in the walk. Every folder is entered.
    bool Enter(int, const std::string&, int, const platform::EntryInfo&) override {
        entered_ = true;
        keeps_.push_back(false);
        return true;
    }
    void Leave(int, const std::string& name, const platform::EntryInfo& info) override {
        const std::string path = walk_.PathOf(name);
        // The empty test guards against a Leave without a matching Enter.
        const bool keeps = !keeps_.empty() && keeps_.back();
        if (!keeps_.empty()) keeps_.pop_back();
        // The listed folder itself is not recorded, so it is never a removal candidate.
        if (path == top_) return;
        folders.push_back({path, info.dev, info.ino, static_cast<std::uint32_t>(info.mode)});
        const bool stays = keeps || rule_.IsProtected(path);
        folderKeeps.push_back(stays);
        // Keep runs after the pop, so it marks the parent. Example: /tmp/a/b holds a file in use.
        // Leaving b records it as kept and flags a; leaving a records a as kept too, so the
        // preview lists neither folder as removed.
        if (stays) Keep();
    }
    void Failed(const std::string& path, int error, const std::string& what) override {
        // For EXDEV the walker's own text is shown; other errors show strerror. Either way the
        // current folder is marked as keeping something.
        report_.skipped.push_back(path + ": " + (error == EXDEV ? what : std::string(std::strerror(error))));
        Keep();
    }
    void SetTop(const std::string& top) { top_ = top; }

private:
    void Keep() {
        if (!keeps_.empty()) keeps_.back() = true;
    }
    platform::SafeWalk& walk_;
    ProgressSink& sink_;
    CleanReport& report_;
    const OpenFiles& open_;
    const platform::ProtectedPaths& rule_;
    std::string top_;
    std::vector<bool> keeps_;  // per folder being walked
    uid_t me_ = ::geteuid();
    bool entered_ = false;
    std::uint64_t seen_ = 0;
};

// The folder counts as empty only when opendir succeeds and readdir yields nothing but . and ..;
// reading stops at the first other name.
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

// Each fixed path is resolved; a path that does not exist here is left out. A path that is a link
// appears as its target, because CheckTempFolder compares resolved paths.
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
    // real.empty() is tested first, so errno still holds the realpath error when it is reported.
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return folder + ": " + (real.empty() ? std::strerror(errno) : "not a folder");
    // The protected rule is asked about both the path as written and the path it resolves to.
    if (rule.IsProtected(folder) || rule.IsProtected(real)) return std::string(kNotThisSystemFolder) + folder;
    for (const std::string& tree : systemTrees)
        if (real == tree || (real.starts_with(tree) && (tree == "/" || real[tree.size()] == '/')))
            return std::string(kNotThisSystemFolder) + folder;
    return {};
}

namespace {

// What the clean would do with what the collector found, touching nothing. A folder listed
// twice, or inside another listed folder, is emptied once: seen holds what was counted.
void Preview(const TempCollector& collector, const OpenFiles& open, std::unordered_set<std::string>& seen,
             TempFolderClean& out) {
    // seen is shared across all listed folders, so a file reached through two overlapping folders
    // is counted once. A regular file in use goes to notDone and skipped instead of removed, and
    // its bytes are not counted.
    CleanReport& report = out.report;
    for (std::size_t i = 0; i < collector.files.size(); ++i) {
        const ListedEntry& f = collector.files[i];
        if (!seen.insert(f.path).second) continue;
        if (S_ISREG(f.mode) && open.Contains(f.dev, f.ino)) {
            out.notDone.push_back(f.path);
            report.skipped.push_back(f.path + ": " + kInUseReason);
            continue;
        }
        report.removed.push_back(f.path);
        ++report.items;
        report.bytesFreed += collector.fileBytes[i];
    }
    // A folder is shown as removed only when nothing below it stays, and each folder path only
    // once.
    for (std::size_t i = 0; i < collector.folders.size(); ++i)
        if (!collector.folderKeeps[i] && seen.insert(collector.folders[i].path).second)
            report.removed.push_back(collector.folders[i].path);
}

// The clean, or with services null its preview: both walk and guard alike.
TempFolderClean Run(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                    const OpenFiles& open, const FileOpServices* services, ProgressSink& sink) {
    TempFolderClean out;
    CleanReport& report = out.report;
    // This set lives across the whole loop, which is what lets Preview count overlapping folders
    // once.
    std::unordered_set<std::string> previewed;
    for (const std::string& folder : folders) {
        if (const std::string why = CheckTempFolder(folder, rule); !why.empty()) {
            // A refused folder is reported in both lists, and the remaining folders still run.
            out.refused.push_back(why);
            report.skipped.push_back(why);
            continue;
        }
        // The folder the path leads to now; its contents are what goes.
        const std::string real = RealPath(folder);
        // A fresh walk and collector serve each folder, but report is shared, so skipped reasons
        // from every folder accumulate in one place.
        platform::SafeWalk walk;
        TempCollector collector(walk, sink, report, open, rule);
        collector.SetTop(real);
        walk.Run(real, collector);
        // A stop during the walk ends the run before anything in this folder is moved.
        if (walk.Cancelled() || sink.AbortRequested()) {
            out.stopped = true;
            break;
        }
        if (!services) {
            Preview(collector, open, previewed, out);
            continue;
        }
        ListedRemoval files = RecycleListed(collector.files, open, *services, sink);
        // files.removed holds indices into collector.files.
        for (std::size_t i : files.removed) report.removed.push_back(collector.files[i].path);
        report.items += files.removed.size();
        report.bytesFreed += files.bytes;
        for (const std::string& p : files.inUse) {
            out.notDone.push_back(p);
            report.skipped.push_back(p + ": " + kInUseReason);
        }
        // Failures go both to the in-use log list and to the skipped reasons.
        out.notDone.insert(out.notDone.end(), files.problems.begin(), files.problems.end());
        report.skipped.insert(report.skipped.end(), files.problems.begin(), files.problems.end());
        if (files.stopped) {
            out.stopped = true;
            break;
        }
        // Sub-folders left empty, deepest first; the listed folder itself stays.
        for (const ListedEntry& f : collector.folders) {
            if (!IsEmptyFolder(f.path) || !StillListed(f, nullptr) || rule.IsProtected(f.path)) continue;
            if (RecyclePathsSilently(f.path, *services)) report.removed.push_back(f.path);
        }
    }
    return out;
}

}  // namespace

TempFolderClean CleanTempFolders(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                                 const OpenFiles& open, const FileOpServices& services, ProgressSink& sink) {
    return Run(folders, rule, open, &services, sink);
}

TempFolderClean CleanTempFolders(const std::vector<std::string>& folders) {
    const platform::ProtectedPaths rule = platform::ProtectedPaths::ForThisSystem();
    // This overload uses the rule for this machine, the files held open by running processes,
    // default-built services and no progress.
    return CleanTempFolders(folders, rule, OpenFiles::OfRunningProcesses(), {}, NullProgress());
}

TempFolderClean PreviewTempFolders(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                                   const OpenFiles& open, ProgressSink& sink) {
    return Run(folders, rule, open, nullptr, sink);
}

TempFolderClean PreviewTempFolders(const std::vector<std::string>& folders) {
    const platform::ProtectedPaths rule = platform::ProtectedPaths::ForThisSystem();
    return PreviewTempFolders(folders, rule, OpenFiles::OfRunningProcesses(), NullProgress());
}

std::string InUseLogText(const std::vector<std::string>& paths) {
    std::string text = std::string(kInUseLogHeader) + "\r\n";
    // Each path is followed by CRLF; an empty list gives just the header line.
    for (const std::string& p : paths) text += p + "\r\n";
    return text;
}

std::string InUseLogPath() { return settings::AppDataFile("vantum.log"); }

bool WriteInUseLog(const std::string& path, const std::vector<std::string>& paths, std::string* error) {
    AtomicFile file;
    int err = file.Create(path);
    const std::string text = InUseLogText(paths);
    if (err == 0) {
        // write may be partial, so the loop resumes at done. A write interrupted by EINTR is
        // retried; any other failure stops with its errno.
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
    // Commit runs only after the whole text was written. Only the first error is kept, and error
    // may be null.
    if (err == 0) err = file.Commit(true);
    if (err != 0 && error) *error = "Could not write " + path + ": " + std::strerror(err);
    return err == 0;
}

}  // namespace vantum::cleaning
