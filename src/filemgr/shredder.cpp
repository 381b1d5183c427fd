/*
 * Shreds a file in three steps: it renames the file within its folder to a fixed temporary name,
 * overwrites its bytes in place pass after pass, and unlinks it. The folder is opened once, and
 * every later step works relative to that descriptor and is checked against the inode first seen,
 * so the file overwritten is the file that was looked at. Every failure after the rename tries to
 * give the file its name back before returning. Files with other hard links are overwritten only
 * when a ShredQuestions object allows it, and the returned link count lets the caller tell the
 * user.
 */
#include "filemgr/shredder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "filemgr/atomic_file.h"
#include "filemgr/error_text.h"

namespace vantum {

namespace {

constexpr std::uint32_t kPatterns[kShredPatternPasses] = {0x00000000, 0x000000FF, 0x00000000,
                                                          0x000000F0, 0x0000000F, 0x00000000};
// Whole blocks written per system call.
constexpr std::size_t kBlocksPerWrite = 256;

ShredResult Fail(std::string message) { return {false, std::move(message), 0}; }
std::string CannotFind(const std::string& path, int err) {
    return WithCause("Cannot find " + path + " !", path, err);
}
std::string CannotShred(const std::string& path, int err) { return WithCause("Cannot shred " + path, path, err); }

// Closes its descriptor on destruction unless release() handed it out first.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Writes with pwrite at explicit offsets, so the descriptor's position never matters, and partial
// writes continue where they stopped.
bool WriteAt(int fd, const std::uint8_t* buf, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, buf, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buf += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Overwrites every byte of the open file's first size bytes in every pass.
int Overwrite(int fd, std::uint64_t size, int passes, ProgressSink& sink) {
    // 256 blocks of 1024 bytes, so 262144 bytes per write.
    std::vector<std::uint8_t> buf(kBlocksPerWrite * kShredBlock);
    // The loop runs passes + 1 times. Example: passes 4 runs passes 0 to 4, all with fixed
    // patterns; random bytes start only at pass 6, so passes must be at least 6 for any random
    // pass.
    for (int pass = 0; pass <= passes; ++pass) {
        const bool random = pass >= kShredPatternPasses;
        // A pattern pass fills the buffer once. A random pass refills just the bytes it writes
        // before each write.
        if (!random) std::memset(buf.data(), ShredPatternByte(pass), buf.size());
        std::uint64_t done = 0;
        while (done < size) {
            // Example: a 600000-byte file is written as 262144, 262144 and 75712 bytes in each
            // pass.
            const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - done));
            if (random && RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) return EIO;
            if (!WriteAt(fd, buf.data(), bytes, static_cast<off_t>(done))) return errno;
            done += bytes;
            sink.Idle();
        }
        // Each pass is forced to the device before the next one starts. This is skipped for an
        // empty file, which has nothing to write.
        if (size > 0 && fdatasync(fd) != 0) return errno;
        sink.SizeProgress(pass + 1);
    }
    return 0;
}

}  // namespace

std::uint8_t ShredPatternByte(int pass) {
    return pass >= 0 && pass < kShredPatternPasses ? static_cast<std::uint8_t>(kPatterns[pass] & 0xFF) : 0;
}

std::string ShredLinksRefused(const std::string& path, std::uint64_t other_links) {
    return "Cannot shred " + path + ": it has " + std::to_string(other_links) +
           (other_links == 1 ? " other hard link" : " other hard links") +
           ", whose data would be overwritten too";
}

std::string ShredSummaryLine(const std::string& path, std::uint64_t other_links) {
    if (other_links == 0) return path;
    return path + " (its data were overwritten also under its " + std::to_string(other_links) +
           (other_links == 1 ? " other hard link)" : " other hard links)");
}

ShredResult ShredFile(const std::string& path, int passes, ProgressSink& sink, ShredQuestions* questions) {
    // A negative count becomes 0, which still means one pass.
    if (passes < 0) passes = 0;
    const auto slash = path.rfind('/');
    // Examples: "a/b" gives folder "a" and name "b"; "/b" gives "/" and "b"; "b" gives "." and
    // "b"; "a/" leaves the name empty and is refused below.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return Fail(CannotFind(path, EISDIR));

    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return Fail(CannotFind(path, errno));
    struct stat before;
    // AT_SYMLINK_NOFOLLOW: a symbolic link is looked at itself and refused as not a regular file.
    if (fstatat(dir.get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return Fail(CannotFind(path, errno));
    if (!S_ISREG(before.st_mode)) return Fail("Cannot shred " + path + ": not a regular file");
    // st_nlink counts every name, so 3 links mean 2 other names.
    const std::uint64_t other_links = before.st_nlink > 1 ? before.st_nlink - 1 : 0;
    // With no questions object a linked file is refused, and the result still carries the count.
    if (other_links > 0 && !(questions && questions->AllowOtherLinks(path, other_links)))
        return {false, ShredLinksRefused(path, other_links), other_links};

    // Never replaces an existing "$000000.tmp"; a file of that very name is shredded in place.
    const bool renamed = name != kShredTempName;
    if (renamed) {
        // A nonzero result is the error from a rename that never replaces. An existing file of the
        // temporary name therefore stays as it is, and the shredding fails.
        if (const int err = RenameNoReplaceAt(dir.get(), name, kShredTempName)) return Fail(CannotFind(path, err));
    }
    // Gives the file its name back, again without replacing. Its result is ignored because the
    // shredding has already failed.
    auto undo_rename = [&] {
        if (renamed) RenameNoReplaceAt(dir.get(), kShredTempName, name);
    };

    // O_NOFOLLOW and the inode check: what is overwritten is the file that was looked at,
    // even if the folder changed in between.
    Fd file(openat(dir.get(), kShredTempName, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // O_NONBLOCK keeps a FIFO put there in between from hanging the open. The inode comparison
    // with before then refuses anything but the file first seen, reporting EBUSY.
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_dev != before.st_dev || st.st_ino != before.st_ino) {
        const int err = file.get() < 0 ? errno : EBUSY;
        undo_rename();
        return Fail(CannotShred(path, err));
    }

    sink.SizeRange(passes + 1);
    if (const int err = Overwrite(file.get(), static_cast<std::uint64_t>(st.st_size), passes, sink)) {
        undo_rename();
        return Fail(CannotShred(path, err));
    }
    // release hands the descriptor to close so Fd does not close it a second time, and a close
    // error counts as a failed shredding.
    if (close(file.release()) != 0) {
        const int err = errno;
        undo_rename();
        return Fail(CannotShred(path, err));
    }
    // The file is deleted by its temporary name. If that fails it is renamed back, with its data
    // already overwritten.
    if (unlinkat(dir.get(), kShredTempName, 0) != 0) {
        const int err = errno;
        undo_rename();
        return Fail(WithCause("Cannot delete " + path, path, err));
    }
    return {true, {}, other_links};
}

}  // namespace vantum
