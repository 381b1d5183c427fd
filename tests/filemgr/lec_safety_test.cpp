// What encryption and decryption do to the files around them: permission bits, hard links,
// a source that changes or is taken by a second run while it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "filemgr/lec_batch.h"
#include "filemgr/lec_file.h"
#include "filemgr/lec_names.h"
#include "filemgr/shredder.h"
#include "support/temp_dir.h"

namespace vantum {
namespace {

using test::ReadFile;
using test::TempDir;

// Returns permission bits only, including setuid, setgid and sticky; lstat reports a symlink's own
// mode, and a failed lstat leaves st zeroed, which gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Runs a hook after every chunk, while the source is open and the output half written.
struct DuringStream : ProgressSink {
    // Empty by default, in which case Idle does nothing.
    std::function<void()> hook;
    void Idle() override {
        if (hook) hook();
    }
};

// O_APPEND puts the bytes after the current end even while another descriptor reads the file; a
// failing ASSERT returns from this helper only, not from the calling test.
void Append(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

// While the output grows it carries a .part name with mode 0600, and it takes its source's mode,
// 0640 here, only once complete.
TEST(LecSafety, OutputsTakeTheirSourcesModeAndAre0600UntilComplete) {
    TempDir dir;
    const std::string plain = dir.write("notes.txt", std::string(30000, 'n'));
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    const std::string lec = EncryptedCopyName(plain);
    DuringStream watch;
    std::vector<mode_t> partial;
    watch.hook = [&] {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".part") partial.push_back(ModeOf(e.path()));
    };
    ASSERT_TRUE(EncryptFile(plain, lec, "pw", ExistingTarget::Keep, watch).ok);
    EXPECT_EQ(ModeOf(lec), 0640u);
    // A non-empty list proves the hook ran at least once while a .part file existed.
    ASSERT_FALSE(partial.empty());
    for (const mode_t m : partial) EXPECT_EQ(m, 0600u);

    // Mode 0604 differs from the earlier 0640, so the decrypted file's mode can only have come
    // from the .lec.
    ASSERT_EQ(chmod(lec.c_str(), 0604), 0);
    ASSERT_EQ(unlink(plain.c_str()), 0);
    partial.clear();
    ASSERT_TRUE(DecryptFile(lec, plain, "pw", ExistingTarget::Keep, watch).ok);
    EXPECT_EQ(ModeOf(plain), 0604u);
    for (const mode_t m : partial) EXPECT_EQ(m, 0600u);
}

TEST(LecSafety, ReplacingKeepsTheReplacedFilesModeAndHardLinks) {
    TempDir dir;
    const std::string plain = dir.write("a.txt", "new contents");
    const std::string lec = EncryptedCopyName(plain);
    ASSERT_TRUE(EncryptFile(plain, lec, "pw").ok);
    // Runs first with the replaced file under one name, then with a second hard link to it.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "with a second name" : "one name");
        // The longer old content shows that the replaced file is cut to the new length.
        dir.write("a.txt", "older and longer contents");
        ASSERT_EQ(chmod(plain.c_str(), 0600), 0);
        const std::string other = dir / "other-name";
        std::filesystem::remove(other);
        if (linked) {
            ASSERT_EQ(link(plain.c_str(), other.c_str()), 0);
        }
        const LecResult r = DecryptFile(lec, plain, "pw", ExistingTarget::Replace);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(ReadFile(plain), "new contents");
        EXPECT_EQ(ModeOf(plain), 0600u);
        if (linked) {
            // The other name shows the new content, so the replacement wrote into the same file
            // rather than putting a new one in its place.
            EXPECT_EQ(ReadFile(other), "new contents");
        }
    }
    // No temporary file stays behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // a.txt, its .lec copy and other-name.
    EXPECT_EQ(entries, 3u);
}

// Each change happens once, from the first hook: growing the file, overwriting one byte with a
// later modification time, or renaming a fresh file over the path.
TEST(LecSafety, SourceThatChangesWhileReadIsKeptBesideItsCopy) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"appended", [](const std::string& p) { Append(p, "late data"); }},
        {"rewritten, same size",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY);
             ASSERT_EQ(pwrite(fd, "X", 1, 0), 1);
             // A new modification time even where the clock is coarse.
             const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
             futimens(fd, later);
             close(fd);
         }},
        {"replaced", [](const std::string& p) {
             const std::string fresh = p + ".fresh";
             FILE* f = fopen(fresh.c_str(), "w");
             fputs("replacement", f);
             fclose(f);
             // After the rename the path names a different file from the one the encryption holds
             // open.
             ASSERT_EQ(rename(fresh.c_str(), p.c_str()), 0);
         }},
    };
    for (const SourceRemoval removal : {SourceRemoval::Delete, SourceRemoval::Shred}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TempDir dir;
            const std::string plain = dir.write("growing.log", std::string(50000, 'g'));
            DuringStream sink;
            bool changed = false;
            sink.hook = [&] {
                if (!changed) c.change(plain);
                changed = true;
            };
            LecBatchOptions opts;
            opts.removal = removal;
            const auto out = EncryptFiles({plain}, "pw", opts, sink);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].status, LecOutcome::Done);
            // rfind from position 0 checks that the message starts with this text; the copy still
            // counts as Done while the source stays.
            EXPECT_EQ(out[0].message.rfind("Kept " + plain + " beside " + out[0].target + ": " + plain, 0), 0u)
                << out[0].message;
            EXPECT_TRUE(std::filesystem::exists(plain));
            EXPECT_TRUE(std::filesystem::exists(out[0].target));
        }
    }
}

// The inner run starts from the outer run's first hook, while the outer run holds the source; it
// must fail at opening, and its Delete must not remove the file.
TEST(LecSafety, SecondRunOnALockedSourceFailsCleanly) {
    TempDir dir;
    const std::string plain = dir.write("doc.odt", std::string(40000, 'd'));
    DuringStream sink;
    std::vector<LecOutcome> inner;
    sink.hook = [&] {
        if (inner.empty()) {
            LecBatchOptions opts;
            opts.removal = SourceRemoval::Delete;
            inner = EncryptFiles({plain}, "pw", opts);
        }
    };
    LecBatchOptions opts;
    opts.removal = SourceRemoval::Shred;
    const auto outer = EncryptFiles({plain}, "pw", opts, sink);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].status, LecOutcome::Failed);
    EXPECT_EQ(inner[0].message, "Unable to open the in file\n" + plain + ": in use by another encryption or decryption");
    ASSERT_EQ(outer[0].status, LecOutcome::Done);
    EXPECT_TRUE(outer[0].message.empty()) << outer[0].message;
    EXPECT_FALSE(std::filesystem::exists(plain));
    // No new.lec, the name a second copy would have taken, so the inner run wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.lec"));
    // The outer Shred removed the source; decrypting its copy gives back all 40000 bytes, so the
    // inner attempt did not disturb the data.
    ASSERT_TRUE(DecryptFile(outer[0].target, plain, "pw").ok);
    EXPECT_EQ(ReadFile(plain), std::string(40000, 'd'));
}

TEST(LecSafety, ShreddingAHardLinkedSourceNeedsConsent) {
    TempDir dir;
    const std::string plain = dir.write("shared.txt", "shared text");
    ASSERT_EQ(link(plain.c_str(), (dir / "other").c_str()), 0);
    LecBatchOptions opts;
    opts.removal = SourceRemoval::Shred;
    auto out = EncryptFiles({plain}, "pw", opts);
    ASSERT_EQ(out[0].status, LecOutcome::Done);
    // Without shred_questions the source is kept while the copy is still Done; the message wraps
    // ShredLinksRefused with one other link.
    EXPECT_EQ(out[0].message, "Kept " + plain + ": " + ShredLinksRefused(plain, 1));
    EXPECT_EQ(ReadFile(dir / "other"), "shared text");

    // ShredAllowLinks gives consent, and the first copy is removed so that this run is not pushed
    // to the name new.lec.
    ShredAllowLinks allow;
    opts.shred_questions = &allow;
    std::filesystem::remove(out[0].target);
    out = EncryptFiles({plain}, "pw", opts);
    EXPECT_TRUE(out[0].message.empty()) << out[0].message;
    EXPECT_FALSE(std::filesystem::exists(plain));
    EXPECT_EQ(ReadFile(dir / "other"), std::string(11, '\x0F'));  // the last of 4 + 1 passes
}

}  // namespace
}  // namespace vantum
