/*
 * Runs encryption or decryption over a list of files one at a time and collects one outcome per
 * file, in input order. It removes each source only after that file's own output is complete. Each
 * file's LecSource lives from Open through RemoveSource, so its lock covers both the reading and
 * the removal, and it is released only when the loop moves on. The batch sink gets SizeRange once
 * and SizeProgress after every file. The chunk-by-chunk calls made inside the file functions reach
 * it only as Idle.
 */
#include "filemgr/lec_batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filemgr/atomic_file.h"
#include "filemgr/lec_file.h"
#include "filemgr/lec_names.h"
#include "filemgr/shredder.h"

namespace vantum {

namespace {

// lstat, so a dangling symbolic link still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Removes a source whose output is complete, unless it changed while it was read. The output
// is flushed to the device first, so that a crash right after cannot leave neither file.
std::string RemoveSource(const LecSource& in, const std::string& output, const LecBatchOptions& o) {
    if (o.removal == SourceRemoval::Keep) return {};
    const std::string& source = in.path();
    // The change check runs before the flush and the removal. A source that was replaced, resized,
    // touched or not read to its end keeps both files, and the reason goes into the outcome
    // message.
    if (const std::string changed = in.Changed(); !changed.empty())
        return "Kept " + source + " beside " + output + ": " + changed;
    // SyncPath reports failure as a nonzero error number, and the source is then kept because its
    // output may not yet be on the device.
    if (const int err = SyncPath(output))
        return "Kept " + source + ": cannot flush " + output + ": " + std::strerror(err);
    switch (o.removal) {
        case SourceRemoval::Keep:
            return {};
        case SourceRemoval::Shred: {
            // The shredding gets no progress sink, so its passes do not move the batch gauge.
            const ShredResult r = ShredFile(source, o.shred_passes, NullProgress(), o.shred_questions);
            return r.ok ? std::string() : "Kept " + source + ": " + r.message;
        }
        case SourceRemoval::Delete:
            if (unlink(source.c_str()) != 0) return "Kept " + source + ": " + std::strerror(errno);
            return {};
        case SourceRemoval::Recycle:
            // Without a recycle callback nothing is removed, and the outcome says why.
            if (!o.recycle) return "Kept " + source + ": no trash available";
            // The callback's message becomes the outcome's message: empty means the source went to
            // the trash.
            return o.recycle(source);
    }
    return {};
}

// A shredding sink would move the batch's gauge; the passes only let the window paint.
class IdleOnly : public ProgressSink {
public:
    explicit IdleOnly(ProgressSink& outer) : outer_(outer) {}
    // Only Idle is passed on. Ranges and steps reported by a single file operation stay out of the
    // outer sink, so they never reset the batch's file count.
    void Idle() override { outer_.Idle(); }

private:
    ProgressSink& outer_;
};

}  // namespace

std::vector<LecOutcome> EncryptFiles(const std::vector<std::string>& files, std::string_view passphrase,
                                     const LecBatchOptions& options, ProgressSink& sink) {
    std::vector<LecOutcome> out;
    IdleOnly idle(sink);
    sink.SizeRange(static_cast<int>(files.size()));
    for (const std::string& file : files) {
        LecOutcome o;
        o.file = file;
        // Encryption never replaces an existing file: the target name is chosen with Exists, and
        // EncryptFile is called with ExistingTarget::Keep.
        o.target = EncryptionTarget(file, Exists);
        LecSource in;
        LecResult r = in.Open(file);
        if (r.ok) r = EncryptFile(in, o.target, passphrase, ExistingTarget::Keep, idle);
        o.status = r.ok ? LecOutcome::Done : LecOutcome::Failed;
        // On success the message is whatever RemoveSource reports, so a Done outcome with a
        // message means the output exists but its source stayed.
        o.message = r.ok ? RemoveSource(in, o.target, options) : r.message;
        out.push_back(std::move(o));
        // Example: three files give SizeRange(3) and then SizeProgress(1), (2) and (3), one after
        // each file whether it succeeded or not.
        sink.SizeProgress(static_cast<int>(out.size()));
    }
    return out;
}

std::vector<LecOutcome> DecryptFiles(const std::vector<std::string>& files, std::string_view passphrase,
                                     const LecBatchOptions& options, ProgressSink& sink) {
    std::vector<LecOutcome> out;
    IdleOnly idle(sink);
    sink.SizeRange(static_cast<int>(files.size()));
    for (const std::string& file : files) {
        LecOutcome o;
        o.file = file;
        if (!LooksEncrypted(file)) {
            // A skipped file gets no target and no message.
            o.status = LecOutcome::Skipped;
        } else if (const auto target = DecryptionTarget(file)) {
            o.target = *target;
            // Only decryption may replace an existing plain file, and only when replace_plain is
            // set.
            const ExistingTarget existing = options.replace_plain ? ExistingTarget::Replace : ExistingTarget::Keep;
            LecSource in;
            LecResult r = in.Open(file);
            if (r.ok) r = DecryptFile(in, o.target, passphrase, existing, idle);
            o.status = r.ok ? LecOutcome::Done : LecOutcome::Failed;
            o.message = r.ok ? RemoveSource(in, o.target, options) : r.message;
        } else {
            // The status stays at its default, Failed, and the target stays empty.
            o.message = "Cannot work out the original name of " + file;
        }
        out.push_back(std::move(o));
        sink.SizeProgress(static_cast<int>(out.size()));
    }
    return out;
}

}  // namespace vantum
