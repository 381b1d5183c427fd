// vantum-cli shred: overwrites files in passes and deletes them. Stops at the first file that
// cannot be shredded; the files after it stay untouched. A file with other hard links is
// refused unless --force is given, since those names lose their data too.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "filemgr/shredder.h"

namespace {

constexpr const char* kUsage =
    "shred [-n PASSES] [--force] FILE...  -- overwrite files PASSES+1 times (default 4) and delete them";

int Run(const vantum::cli::Args& args) {
    int passes = 4;
    bool force = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-n" && i + 1 < args.size()) {
            try {
                passes = std::stoi(args[++i]);
            } catch (const std::exception&) {
                passes = -1;
            }
            if (passes < 1 || passes > 34) {
                std::fprintf(stderr, "vantum-cli: shred: PASSES must be 1 to 34\n");
                return 2;
            }
        } else if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--") {
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: vantum-cli %s\n", kUsage);
        return 2;
    }
    vantum::ShredAllowLinks allow;
    std::vector<std::string> done;
    int rc = 0;
    for (const std::string& f : files) {
        const vantum::ShredResult r = vantum::ShredFile(f, passes, vantum::NullProgress(), force ? &allow : nullptr);
        if (!r.ok) {
            std::fprintf(stderr, "vantum-cli: %s%s\n", r.message.c_str(),
                         r.other_links > 0 && !force ? " (--force shreds it)" : "");
            rc = 1;
            break;
        }
        done.push_back(vantum::ShredSummaryLine(f, r.other_links));
    }
    if (!done.empty()) {
        std::printf("The following files have been permanently deleted:\n");
        for (const std::string& f : done) std::printf("%s\n", f.c_str());
    }
    return rc;
}

const vantum::cli::CliCommand reg{"shred", kUsage, &Run};

}  // namespace
