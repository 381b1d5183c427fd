/*
 * Encrypts and decrypts single files through LecCipher, streaming the locked source in 8192-byte
 * chunks into an AtomicFile. That file is created 0600 and gets its final name and permission bits
 * only after every byte was written. LecSource::Open locks the source and records its identity,
 * size and time, and LecSource::Changed later compares them so a caller can decide whether
 * removing the source is sound. Both directions share Stream for the data and Finish for naming.
 * Finish either commits the AtomicFile or, when a hard-linked file is being replaced, copies the
 * finished output into that file and discards the temporary one.
 */
#include "filemgr/lec_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "filemgr/atomic_file.h"
#include "filemgr/error_text.h"
#include "filemgr/lec_cipher.h"

namespace vantum {

namespace {

// Size of the one buffer that each copy loop reuses.
constexpr std::size_t kChunk = 8192;

// Reads until the buffer is full or the file ends. Returns the count, or -1 with errno set.
ssize_t ReadFull(int fd, std::uint8_t* buf, std::size_t size) {
    // Short reads are retried, so a count below size means the end of the file; Stream relies on
    // this to stop.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buf + got, size - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Loops over partial writes and retries EINTR. On false, errno is left from the failing write.
bool WriteFull(int fd, const std::uint8_t* buf, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, buf, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buf += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

LecResult Fail(std::string message) { return {false, std::move(message)}; }

LecResult IoFailure(const char* what, const std::string& path, int err) {
    return Fail(std::string("Error ") + what + " " + path + ": " + std::strerror(err));
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// One fixed buffer, wiped when the file is done.
struct Buffer {
    std::uint8_t data[kChunk];
    // The buffer holds plain text in one direction or the other, so the destructor wipes it on
    // every return path.
    ~Buffer() { OPENSSL_cleanse(data, sizeof data); }
};

// Runs the rest of the source through the cipher into out.
LecResult Stream(int in, int out, LecCipher& cipher, const std::string& source,
                 const std::string& target, ProgressSink& sink) {
    Buffer buf;
    for (;;) {
        const ssize_t n = ReadFull(in, buf.data, kChunk);
        if (n < 0) return IoFailure("reading", source, errno);
        if (n == 0) break;
        // Process transforms the bytes in place, so the same buffer is then written out.
        cipher.Process(buf.data, static_cast<std::size_t>(n));
        if (!WriteFull(out, buf.data, static_cast<std::size_t>(n)))
            return IoFailure("writing", target, errno);
        sink.Idle();
        // A short read already means end of file, so no further read is made. Example: 20000 bytes
        // are read as 8192, 8192 and 3616, while a file of exactly 16384 bytes needs a third read
        // that returns 0.
        if (static_cast<std::size_t>(n) < kChunk) break;
    }
    return {true, {}};
}

// Copies the complete output over an existing file with other hard links, so that every name
// keeps seeing one file. The file itself is checked to be the one looked at.
LecResult RewriteInPlace(int from, const std::string& target, const struct stat& old) {
    // Opened without O_TRUNC or O_CREAT, so the existing inode is written over and every hard link
    // sees the new contents.
    const int to = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (to < 0) return Fail(WithCause(kLecCannotCreateTarget, target, errno));
    struct stat now;
    // EBUSY when the name now leads to a different file than the one the lstat in Finish saw, so
    // nothing is written into a file that took its place.
    int err = fstat(to, &now) != 0 ? errno : now.st_dev != old.st_dev || now.st_ino != old.st_ino ? EBUSY : 0;
    Buffer buf;
    off_t at = 0;
    while (!err) {
        // pread from offset 0 reads the finished output whatever the descriptor's position is
        // after Stream.
        const ssize_t n = pread(from, buf.data, kChunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; !err && done < n;) {
            const ssize_t w = pwrite(to, buf.data + done, static_cast<std::size_t>(n - done), at + done);
            // EINTR leaves w negative without setting err, so the same write is retried.
            if (w < 0 && errno != EINTR) err = errno;
            if (w > 0) done += w;
        }
        at += n;
    }
    // ftruncate cuts off old contents beyond the new length; for example, a 10000-byte file
    // replaced by 4000 bytes keeps only 4000. fsync then puts the rewrite on the device before
    // success is reported.
    if (!err && (ftruncate(to, at) != 0 || fsync(to) != 0)) err = errno;
    // A close error counts only when nothing failed before, so the first cause is the one
    // reported.
    if (close(to) != 0 && !err) err = errno;
    if (err) return IoFailure("writing", target, err);
    return {true, {}};
}

// Gives the complete output its final name and permission bits.
LecResult Finish(AtomicFile& out, ExistingTarget existing, const std::string& target, mode_t mode) {
    struct stat old;
    // Only a regular file found by lstat counts as being replaced. A symbolic link or a missing
    // target takes the source's mode and goes through the plain commit.
    const bool replacing =
        existing == ExistingTarget::Replace && lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing) mode = old.st_mode;
    // Only the permission bits are applied, so set-id and sticky bits are dropped. Example: a
    // source of 0644 gives 0644, and replacing a 0600 file keeps 0600.
    if (fchmod(out.fd(), mode & 0777) != 0) return IoFailure("writing", target, errno);
    if (replacing && old.st_nlink > 1) {
        // The temporary output is discarded after the copy whether or not the copy succeeded.
        LecResult r = RewriteInPlace(out.fd(), target, old);
        out.Discard();
        return r;
    }
    const int err = out.Commit(existing == ExistingTarget::Replace);
    // EEXIST from Commit gets the same message as the early Exists check.
    if (err == EEXIST) return Fail(target + " already exists");
    if (err) return IoFailure("writing", target, err);
    return {true, {}};
}

// The output, unreadable to others until it is complete.
LecResult CreateTarget(AtomicFile& out, const std::string& target) {
    if (const int err = out.Create(target, 0600)) return Fail(WithCause(kLecCannotCreateTarget, target, err));
    return {true, {}};
}

}  // namespace

LecSource::~LecSource() {
    if (fd_ >= 0) close(fd_);
}

LecResult LecSource::Open(const std::string& path) {
    // path_ is set first so that path() names the file even after a failed Open.
    path_ = path;
    // Non-blocking, so that a FIFO cannot hang the open; only regular files are read.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return Fail(WithCause(kLecCannotOpenSource, path, errno));
    struct stat st;
    if (fstat(fd_, &st) != 0) return Fail(WithCause(kLecCannotOpenSource, path, errno));
    // Devices, folders and FIFOs are refused here, before any lock or read.
    if (!S_ISREG(st.st_mode)) return Fail(std::string(kLecCannotOpenSource) + "\n" + path + ": not a regular file");
    // LOCK_NB: a source locked by another run fails at once instead of waiting.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            return Fail(std::string(kLecCannotOpenSource) + "\n" + path +
                        ": in use by another encryption or decryption");
        // A file system without locks: the change check before removal still guards the source.
        if (err != ENOLCK && err != EOPNOTSUPP && err != EINVAL) return Fail(WithCause(kLecCannotOpenSource, path, err));
    }
    // Clears O_NONBLOCK, together with the other settable status flags, before the file is read.
    fcntl(fd_, F_SETFL, 0);
    // Taken after the lock, so that a run that held it before has finished with the file.
    if (fstat(fd_, &st) != 0) return Fail(WithCause(kLecCannotOpenSource, path, errno));
    // mode_ feeds the target's permission bits; device, inode, size and time are what Changed
    // compares later.
    mode_ = st.st_mode;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    size_ = st.st_size;
    mtime_ = st.st_mtim;
    return {true, {}};
}

std::string LecSource::Changed() const {
    struct stat now, named;
    // now comes from the open descriptor and named from the path without following links. This
    // tells a swap of the name for another file apart from a change to the opened file.
    if (fd_ < 0 || fstat(fd_, &now) != 0) return path_ + " cannot be checked";
    if (lstat(path_.c_str(), &named) != 0 || named.st_dev != dev_ || named.st_ino != ino_)
        return path_ + " was replaced while it was read";
    // The descriptor's offset must equal the size recorded at Open, so the source counts as
    // unchanged only once it was read to that end.
    if (now.st_size != size_ || now.st_mtim.tv_sec != mtime_.tv_sec || now.st_mtim.tv_nsec != mtime_.tv_nsec ||
        lseek(fd_, 0, SEEK_CUR) != size_)
        return path_ + " changed while it was read";
    return {};
}

LecResult EncryptFile(LecSource& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing, ProgressSink& sink) {
    // Checked before anything is created, so an existing target costs no write; Commit in Finish
    // receives the same choice.
    if (existing == ExistingTarget::Keep && Exists(target)) return Fail(target + " already exists");
    AtomicFile out;
    if (LecResult r = CreateTarget(out, target); !r.ok) return r;

    LecCipher cipher(passphrase, LecCipher::Direction::Encrypt);
    const LecCipher::CheckBlock check = cipher.Check();
    // The check block goes first in the output, and DecryptFile reads it back before any data to
    // test the passphrase.
    if (!WriteFull(out.fd(), check.data(), check.size())) return IoFailure("writing", target, errno);
    LecResult r = Stream(source.fd(), out.fd(), cipher, source.path(), target, sink);
    if (!r.ok) return r;
    return Finish(out, existing, target, source.mode());
}

LecResult EncryptFile(const std::string& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing, ProgressSink& sink) {
    LecSource in;
    // The LecSource lives only for this call, so the lock is released on return.
    if (LecResult r = in.Open(source); !r.ok) return r;
    return EncryptFile(in, target, passphrase, existing, sink);
}

LecResult DecryptFile(LecSource& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing, ProgressSink& sink) {
    LecCipher cipher(passphrase, LecCipher::Direction::Decrypt);
    LecCipher::CheckBlock expected = cipher.Check();
    LecCipher::CheckBlock stored{};
    // Read before anything else, so a wrong passphrase or a short file fails without creating or
    // touching the target.
    const ssize_t n = ReadFull(source.fd(), stored.data(), stored.size());
    if (n < 0) return IoFailure("reading", source.path(), errno);
    if (static_cast<std::size_t>(n) < stored.size())
        return Fail(source.path() + " is too short to be an encrypted file");
    // CRYPTO_memcmp takes the same time wherever the blocks differ, and the expected block is
    // wiped right after.
    const bool match = CRYPTO_memcmp(expected.data(), stored.data(), stored.size()) == 0;
    OPENSSL_cleanse(expected.data(), expected.size());
    if (!match) return Fail(kLecIncorrectPassphrase);

    // The existence test follows the passphrase test, so a wrong passphrase is reported as such
    // even when the target exists.
    if (existing == ExistingTarget::Keep && Exists(target)) return Fail(target + " already exists");
    AtomicFile out;
    if (LecResult r = CreateTarget(out, target); !r.ok) return r;
    // Stream continues from the offset after the check block, so only the data part goes through
    // the cipher.
    LecResult r = Stream(source.fd(), out.fd(), cipher, source.path(), target, sink);
    if (!r.ok) return r;
    return Finish(out, existing, target, source.mode());
}

LecResult DecryptFile(const std::string& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing, ProgressSink& sink) {
    LecSource in;
    if (LecResult r = in.Open(source); !r.ok) return r;
    return DecryptFile(in, target, passphrase, existing, sink);
}

}  // namespace vantum
