#pragma once
// Encrypting a file to the .lec format and back. The output appears under its final name only
// when it is complete; a failure leaves no output and an existing target as it was.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/progress.h"

namespace vantum {

inline constexpr const char* kLecCannotOpenSource = "Unable to open the in file";
inline constexpr const char* kLecCannotCreateTarget = "Unable to open then out file";
inline constexpr const char* kLecIncorrectPassphrase = "Incorrect passphrase";

struct LecResult {
    bool ok = false;
    std::string message;  // why it failed; empty on success
};

// What to do when the target exists already.
enum class ExistingTarget { Keep, Replace };

// A regular file opened for reading and locked exclusively (flock) for as long as this object
// lives, so that a second encryption or decryption of it fails instead of reading a file that
// is being shredded. Remembers what the file looked like when it was opened.
class LecSource {
public:
    LecSource() = default;
    ~LecSource();
    LecSource(const LecSource&) = delete;
    LecSource& operator=(const LecSource&) = delete;

    // Fails with kLecCannotOpenSource and the cause on a second line.
    LecResult Open(const std::string& path);
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    mode_t mode() const { return mode_; }
    // Empty when the file under its path is the one opened, with the size and modification
    // time it had then, and was read to its end; otherwise what changed.
    std::string Changed() const;

private:
    std::string path_;
    int fd_ = -1;
    mode_t mode_ = 0;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    off_t size_ = 0;
    struct timespec mtime_ {};
};

// Streams the file through one 8192-byte buffer; sink.Idle() is called after every chunk.
// The target gets the source's permission bits, or, when it replaces a file, that file's; it
// is created 0600 until complete. A replaced file with other hard links is rewritten in place
// so that those names see the new contents.
LecResult EncryptFile(LecSource& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing = ExistingTarget::Keep, ProgressSink& sink = NullProgress());
LecResult EncryptFile(const std::string& source, const std::string& target,
                      std::string_view passphrase, ExistingTarget existing = ExistingTarget::Keep,
                      ProgressSink& sink = NullProgress());

// Checks the passphrase against the check block before anything is written. The plain file
// gets the permission bits of the .lec file, with the same rules as encryption otherwise.
LecResult DecryptFile(LecSource& source, const std::string& target, std::string_view passphrase,
                      ExistingTarget existing = ExistingTarget::Keep, ProgressSink& sink = NullProgress());
LecResult DecryptFile(const std::string& source, const std::string& target,
                      std::string_view passphrase, ExistingTarget existing = ExistingTarget::Keep,
                      ProgressSink& sink = NullProgress());

}  // namespace vantum
