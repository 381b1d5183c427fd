// vantum-cli encrypt / decrypt: .lec files beside the given files, with the names the window
// gives them. The passphrase is the first line of standard input or of --passphrase-file.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "filemgr/lec_batch.h"
#include "filemgr/shredder.h"

namespace {

namespace fs = std::filesystem;

// batch goes to EncryptFiles or DecryptFiles; allow_links lives here because --force points
// batch.shred_questions at it, and o outlives the batch call in Run.
struct Options {
    std::string passphrase_file;
    vantum::LecBatchOptions batch;
    vantum::ShredAllowLinks allow_links;
    std::vector<std::string> paths;
};

// Drops one "\n" and then one "\r", so "secret\r\n", or a line that getline took from a CRLF file,
// both become "secret".
std::string StripLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A terminal gets a prompt and no echo.
bool ReadPassphrase(const std::string& file, std::string& out) {
    // Only the first line of the file counts; an empty file gives an empty passphrase and still
    // returns true, and only a file that cannot be opened fails.
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::getline(in, out);
        out = StripLineEnd(out);
        return true;
    }
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    // The prompt goes to stderr so stdout keeps only results; TCSAFLUSH also discards input typed
    // before echo was turned off.
    if (tty) {
        std::fputs("Enter password: ", stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::getline(std::cin, out);
    if (tty) {
        // The saved terminal settings are put back before returning, and a newline is written
        // since the Enter key was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    out = StripLineEnd(out);
    // Only a stream error fails; end of input with nothing read yields an empty passphrase and
    // true.
    return !std::cin.bad();
}

// A folder stands for every file below it; symbolic links are not followed.
bool CollectFiles(const std::vector<std::string>& paths, std::vector<std::string>& files) {
    bool ok = true;
    for (const std::string& p : paths) {
        std::error_code ec;
        // symlink_status keeps a link to a folder from counting as a folder, so it is passed on as
        // a file; a path that does not exist is passed on too and left for the batch to report.
        if (!fs::is_directory(fs::symlink_status(p, ec))) {
            files.push_back(p);
            continue;
        }
        std::vector<std::string> below;
        for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) below.push_back(it->path().native());
        // An error stops the walk of that folder, but the files found so far are still kept and
        // processed; only the exit code turns to 1.
        if (ec) {
            std::fprintf(stderr, "vantum-cli: %s: %s\n", p.c_str(), ec.message().c_str());
            ok = false;
        }
        // Sorted per folder so the files come in a stable order whatever order the directory lists
        // them in.
        std::sort(below.begin(), below.end());
        files.insert(files.end(), below.begin(), below.end());
    }
    return ok;
}

int Usage(const char* text) {
    std::fprintf(stderr, "usage: vantum-cli %s\n", text);
    return 2;
}

constexpr const char* kEncryptUsage =
    "encrypt [--passphrase-file F] [--remove-source delete|shred] [--passes N] [--force] FILE|FOLDER...  "
    "-- encrypt to .lec files beside them (--force: shred also sources with other hard links)";
constexpr const char* kDecryptUsage =
    "decrypt [--passphrase-file F] [--replace] FILE.lec|FOLDER...  -- decrypt .lec files beside them";

// An option whose value is missing at the end falls through to the dash test and fails, as do
// encrypt-only options given to decrypt; a lone "-" is taken as a path.
bool ParseArgs(const vantum::cli::Args& args, bool encrypt, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--passphrase-file" && has_value) {
            o.passphrase_file = args[++i];
        } else if (encrypt && a == "--remove-source" && has_value) {
            const std::string& how = args[++i];
            if (how == "delete") o.batch.removal = vantum::SourceRemoval::Delete;
            else if (how == "shred") o.batch.removal = vantum::SourceRemoval::Shred;
            else return false;
        } else if (encrypt && a == "--passes" && has_value) {
            try {
                // stoi reads leading digits, so "3x" gives 3; anything outside 1 to 34 fails the
                // parse.
                o.batch.shred_passes = std::stoi(args[++i]);
            } catch (const std::exception&) {
                return false;
            }
            if (o.batch.shred_passes < 1 || o.batch.shred_passes > 34) return false;
        } else if (encrypt && a == "--force") {
            o.batch.shred_questions = &o.allow_links;
        } else if (!encrypt && a == "--replace") {
            o.batch.replace_plain = true;
        } else if (a == "--") {
            // Everything after "--" is a path, even names that start with a dash.
            o.paths.insert(o.paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else {
            o.paths.push_back(a);
        }
    }
    return !o.paths.empty();
}

int Run(const vantum::cli::Args& args, bool encrypt) {
    Options o;
    if (!ParseArgs(args, encrypt, o)) return Usage(encrypt ? kEncryptUsage : kDecryptUsage);
    std::string passphrase;
    // The passphrase is read only after the arguments parsed, so a bad command line never prompts.
    if (!ReadPassphrase(o.passphrase_file, passphrase)) {
        std::fprintf(stderr, "vantum-cli: cannot read the passphrase\n");
        return 1;
    }
    std::vector<std::string> files;
    bool ok = CollectFiles(o.paths, files);
    const auto outcomes = encrypt ? vantum::EncryptFiles(files, passphrase, o.batch)
                                  : vantum::DecryptFiles(files, passphrase, o.batch);
    // Overwrites the passphrase's characters once the batch has returned and no longer needs them.
    std::fill(passphrase.begin(), passphrase.end(), '\0');
    for (const auto& r : outcomes) {
        if (r.status == vantum::LecOutcome::Skipped) {
            // Only worth a word for a file named on the command line, not one found in a folder.
            if (std::find(o.paths.begin(), o.paths.end(), r.file) != o.paths.end())
                std::fprintf(stderr, "vantum-cli: %s: skipped, not a .lec file\n", r.file.c_str());
            continue;
        }
        // Any outcome with a message, done or not, makes the exit code 1.
        if (r.status == vantum::LecOutcome::Done) std::printf("%s -> %s\n", r.file.c_str(), r.target.c_str());
        if (!r.message.empty()) {
            std::fprintf(stderr, "vantum-cli: %s: %s\n", r.file.c_str(), r.message.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

int RunEncrypt(const vantum::cli::Args& args) { return Run(args, true); }
int RunDecrypt(const vantum::cli::Args& args) { return Run(args, false); }

const vantum::cli::CliCommand encrypt_reg{"encrypt", kEncryptUsage, &RunEncrypt};
const vantum::cli::CliCommand decrypt_reg{"decrypt", kDecryptUsage, &RunDecrypt};

}  // namespace
