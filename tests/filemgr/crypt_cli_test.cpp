// vantum-cli encrypt / decrypt / shred as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "filemgr/lec_names.h"
#include "support/temp_dir.h"

namespace {

using vantum::test::ReadFile;
using vantum::test::TempDir;

// Exit status and merged output of one vantum-cli run; status stays -1 when the command could not
// be started or did not end with a normal exit.
struct CliRun {
    int status;
    std::string output;  // stdout and stderr
};

// Runs the CLI through the shell with the input text fed from a temporary file as stdin, so a
// passphrase prompt reads it like typed text; stderr is redirected into the same pipe so messages
// can be searched in output.
CliRun Cli(const std::string& args, const std::string& input) {
    TempDir io;
    const std::string in = io.write("stdin", input);
    const std::string cmd = std::string(VANTUM_CLI_PATH) + " " + args + " <'" + in + "' 2>&1";
    CliRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads until fread returns 0 at end of stream; only then does pclose collect the exit status.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int st = pclose(p);
    // WIFEXITED is false when a signal ended the shell, and -1 keeps such a run from passing a
    // status check.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes keep a temporary path as one shell argument even when it holds spaces.
std::string Q(const std::string& s) { return "'" + s + "'"; }

TEST(CryptCli, EncryptDecryptWithPassphraseOnStdin) {
    TempDir dir;
    const std::string file = dir.write("docs/report.pdf", "contents");
    dir.write("docs/sub/notes", "more");
    // Encrypting a folder also reaches the file in its subfolder; --remove-source delete removes
    // each plain file once its copy is written.
    CliRun r = Cli("encrypt --remove-source delete " + Q(dir / "docs"), "my pass\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string lec = vantum::EncryptedCopyName(file);
    // Each copy is its plaintext length plus 32 bytes: 8 for "contents", 4 for "more".
    EXPECT_EQ(ReadFile(lec).size(), 8u + 32);
    EXPECT_EQ(ReadFile(dir / "docs/sub/notes_.lec").size(), 4u + 32);
    EXPECT_FALSE(std::filesystem::exists(file));

    // A wrong passphrase gives exit status 1 and writes no plain file.
    r = Cli("decrypt " + Q(lec), "wrong\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Incorrect passphrase"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(file));

    const std::string passfile = dir.write("pass", "my pass\n");
    // Stdin is empty here, so the passphrase can only come from the file, which holds the same
    // line as the stdin input above.
    r = Cli("decrypt --passphrase-file " + Q(passfile) + " " + Q(dir / "docs"), "");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadFile(file), "contents");
    EXPECT_EQ(ReadFile(dir / "docs/sub/notes"), "more");
    EXPECT_TRUE(std::filesystem::exists(lec));  // the encrypted copy stays

    // The restored plain file now blocks decryption until --replace is given; that last run also
    // takes a passphrase without a trailing newline.
    r = Cli("decrypt " + Q(lec), "my pass\n");  // plain file exists now
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("already exists"), std::string::npos) << r.output;
    EXPECT_EQ(Cli("decrypt --replace " + Q(lec), "my pass").status, 0);
}

// Status 1 marks a failed operation and 2 a command line the CLI rejects: no path at all, or an
// unknown --remove-source value.
TEST(CryptCli, FailuresExitNonZero) {
    TempDir dir;
    CliRun r = Cli("encrypt " + Q(dir / "missing"), "x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Unable to open the in file"), std::string::npos) << r.output;
    EXPECT_EQ(Cli("encrypt", "").status, 2);
    EXPECT_EQ(Cli("encrypt --remove-source nowhere " + Q(dir / "x"), "").status, 2);
}

TEST(CryptCli, ShredStopsAtTheFirstFailure) {
    TempDir dir;
    const std::string a = dir.write("a", std::string(5000, 'a'));
    const std::string c = dir.write("c", "c");
    // The missing middle file b stops the run: a, before it, is shredded and listed, while c,
    // after it, stays intact.
    CliRun r = Cli("shred -n 2 " + Q(a) + " " + Q(dir / "b") + " " + Q(c), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Cannot find " + dir / "b" + " !\n" + dir / "b" + ": No such file or directory"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("The following files have been permanently deleted:\n" + a + "\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(ReadFile(c), "c");
}

TEST(CryptCli, ShredOverwritesShortFilesAndAsksForForceOnHardLinks) {
    // One size under 1024 bytes and one over it, both with a second hard link named witness.
    for (const std::size_t size : {900, 1500}) {
        TempDir dir;
        const std::string f = dir.write("f", std::string(size, 'q'));
        // The witness link keeps the data reachable after shredding, so its content shows what the
        // last pass wrote.
        ASSERT_EQ(link(f.c_str(), (dir / "witness").c_str()), 0);
        // Without --force the shred is refused and the file keeps its original bytes.
        CliRun r = Cli("shred -n 3 " + Q(f), "");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("it has 1 other hard link, whose data would be overwritten too (--force shreds it)"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(ReadFile(f), std::string(size, 'q'));
        r = Cli("shred -n 3 --force " + Q(f), "");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(f + " (its data were overwritten also under its 1 other hard link)"), std::string::npos)
            << r.output;
        EXPECT_FALSE(std::filesystem::exists(f));
        EXPECT_EQ(ReadFile(dir / "witness"), std::string(size, '\xF0'));  // pass 3's pattern
    }
}

}  // namespace
