/*
 * Tests the batch layer over single-file encryption: EncryptFiles and DecryptFiles take a list of
 * paths, a passphrase and LecBatchOptions, and return one LecOutcome per path in list order, each
 * with a status, a target and a message. The options choose what happens to a source after success
 * (keep, delete, shred, or a recycle function the caller supplies) and whether decryption may
 * replace an existing plain file. A ProgressSink recorder checks that the batch reports its range
 * once and then one position per file. A failure stays with its own file, and the files after it
 * are still processed.
 */
#include "filemgr/lec_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "filemgr/lec_names.h"
#include "support/temp_dir.h"

namespace vantum {
namespace {

using test::ReadFile;
using test::TempDir;

// File names directly inside dir, without recursing, so a test can compare the folder's whole
// contents.
std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Records every SizeRange and SizeProgress call in the order they arrive.
struct Recorder : ProgressSink {
    std::vector<int> ranges, positions;
    void SizeRange(int m) override { ranges.push_back(m); }
    void SizeProgress(int p) override { positions.push_back(p); }
};

TEST(LecBatch, EncryptRemovingSourcesThenDecryptBack) {
    // Both removal modes must take each source away once its copy is written; the name check below
    // finds only .lec files.
    for (const SourceRemoval removal : {SourceRemoval::Delete, SourceRemoval::Shred}) {
        TempDir dir;
        // An empty file and a name with non-ASCII bytes in both its stem and its extension go
        // through the same path as the ordinary files.
        const std::vector<std::string> files = {dir.write("a.txt", "alpha"), dir.write("my_photo.png", std::string(3000, 'p')),
                                                dir.write("notes", ""), dir.write("\xff\xfe_x.d\xe9", "latin-1")};
        LecBatchOptions opts;
        opts.removal = removal;
        Recorder progress;
        const auto enc = EncryptFiles(files, "pw", opts, progress);
        ASSERT_EQ(enc.size(), 4u);
        for (const auto& o : enc) EXPECT_EQ(o.status, LecOutcome::Done) << o.file << ": " << o.message;
        // One range of 4, the file count, then one position per finished file.
        EXPECT_EQ(progress.ranges, std::vector<int>{4});
        EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4}));
        // Copy names keep the stem, add an underscore and the scrambled extension, then .lec; a
        // file with no extension gives just notes_.lec.
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a_" + ScrambleExtension(".txt") + ".lec",
                                                            "my_photo_" + ScrambleExtension(".png") + ".lec",
                                                            "notes_.lec",
                                                            "\xff\xfe_x_" + ScrambleExtension(".d\xe9") + ".lec"}));

        // A plain file at the head of the list is Skipped rather than Failed, and the encrypted
        // files after it still decrypt.
        std::vector<std::string> lecs = {dir.write("plain.txt", "not encrypted")};
        for (const auto& o : enc) lecs.push_back(o.target);
        // Keep leaves the .lec copies in place, which gives the count of nine below.
        opts.removal = SourceRemoval::Keep;
        const auto dec = DecryptFiles(lecs, "pw", opts);
        ASSERT_EQ(dec.size(), 5u);
        EXPECT_EQ(dec[0].status, LecOutcome::Skipped);
        for (std::size_t i = 1; i < dec.size(); ++i) {
            EXPECT_EQ(dec[i].status, LecOutcome::Done) << dec[i].message;
            // The original name is worked out from the copy's name, so each target equals the
            // exact path it was encrypted from.
            EXPECT_EQ(dec[i].target, files[i - 1]);
        }
        EXPECT_EQ(ReadFile(files[0]), "alpha");
        EXPECT_EQ(ReadFile(files[1]), std::string(3000, 'p'));
        EXPECT_EQ(ReadFile(files[3]), "latin-1");
        EXPECT_EQ(Names(dir.path()).size(), 9u);  // four plain, four .lec, plain.txt
    }
}

// With default options the source stays, and each run picks a name no earlier copy holds: the
// derived copy name, then new.lec, then new (2).lec.
TEST(LecBatch, RepeatedEncryptionNeverOverwrites) {
    TempDir dir;
    const std::string file = dir.write("a.txt", "alpha");
    const std::string lec = EncryptedCopyName(file);
    for (const std::string& expected : {lec, dir / "new.lec", dir / "new (2).lec"}) {
        const auto out = EncryptFiles({file}, "pw", {});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].status, LecOutcome::Done) << out[0].message;
        EXPECT_EQ(out[0].target, expected);
        // The 5 plaintext bytes plus 32.
        EXPECT_EQ(ReadFile(expected).size(), 5u + 32);
    }
    EXPECT_EQ(ReadFile(file), "alpha");
}

TEST(LecBatch, FailuresKeepEverything) {
    TempDir dir;
    const std::string file = dir.write("a.txt", "alpha");
    LecBatchOptions opts;
    opts.removal = SourceRemoval::Delete;
    // The missing first file fails with the open error and the system's reason; the second still
    // encrypts, and Delete removes a.txt.
    const auto enc = EncryptFiles({dir / "missing.txt", file}, "pw", opts);
    ASSERT_EQ(enc.size(), 2u);
    EXPECT_EQ(enc[0].status, LecOutcome::Failed);
    EXPECT_EQ(enc[0].message, "Unable to open the in file\n" + dir / "missing.txt" + ": No such file or directory");
    EXPECT_EQ(enc[1].status, LecOutcome::Done);  // the next file follows

    // The plain file came back meanwhile: decryption keeps it unless told to replace it.
    dir.write("a.txt", "edited since");
    LecBatchOptions dec_opts;
    dec_opts.removal = SourceRemoval::Recycle;
    std::vector<std::string> recycled;
    // Collects the paths handed to recycle, so the test sees what would have been removed without
    // touching a real trash.
    dec_opts.recycle = [&](const std::string& p) { recycled.push_back(p); return std::string(); };
    auto dec = DecryptFiles({enc[1].target}, "wrong", dec_opts);
    EXPECT_EQ(dec[0].message, "Incorrect passphrase");
    // The passphrase is right, but the existing plain file blocks decryption, and the copy is not
    // recycled because nothing was decrypted.
    dec = DecryptFiles({enc[1].target}, "pw", dec_opts);
    EXPECT_EQ(dec[0].status, LecOutcome::Failed);
    EXPECT_EQ(dec[0].message, file + " already exists");
    EXPECT_EQ(ReadFile(file), "edited since");
    EXPECT_TRUE(recycled.empty());

    // With replace_plain the edited file is overwritten, and the encrypted copy is then passed to
    // recycle.
    dec_opts.replace_plain = true;
    dec = DecryptFiles({enc[1].target}, "pw", dec_opts);
    EXPECT_EQ(dec[0].status, LecOutcome::Done) << dec[0].message;
    EXPECT_EQ(ReadFile(file), "alpha");
    EXPECT_EQ(recycled, std::vector<std::string>{enc[1].target});
}

TEST(LecBatch, UndecodableNameIsReportedAndTheRestFollows) {
    TempDir dir;
    const std::string good = EncryptFiles({dir.write("b.txt", "beta")}, "pw", {})[0].target;
    // A file named only .lec has no stem to derive a name from; it fails with its own message and
    // the batch goes on to the next file.
    const auto dec = DecryptFiles({dir / ".lec", good}, "pw", {});
    ASSERT_EQ(dec.size(), 2u);
    EXPECT_EQ(dec[0].status, LecOutcome::Failed);
    EXPECT_EQ(dec[0].message, "Cannot work out the original name of " + dir / ".lec");
    // This copy still fails because the encryption above used default options, which kept b.txt.
    EXPECT_EQ(dec[1].status, LecOutcome::Failed);  // b.txt is still there
    EXPECT_EQ(dec[1].message, dir / "b.txt" + " already exists");
}

}  // namespace
}  // namespace vantum
