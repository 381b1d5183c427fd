#pragma once
// The file shredder: renames a file to "$000000.tmp" in its folder, overwrites every byte of it
// in passes + 1 passes of 1024-byte blocks (the last one partial), each flushed to the device,
// and deletes it.
#include <cstdint>
#include <string>

#include "core/progress.h"

namespace vantum {

inline constexpr const char* kShredTempName = "$000000.tmp";
inline constexpr std::size_t kShredBlock = 1024;

struct ShredResult {
    bool ok = false;
    std::string message;  // empty on success
    // Names the file had besides the shredded one: their data were overwritten too, or, when
    // the shredding was refused for them, would have been.
    std::uint64_t other_links = 0;
};

// Asked before a file with other hard links is overwritten, since those names lose their data
// as well. Without questions such a file is refused.
class ShredQuestions {
public:
    virtual ~ShredQuestions() = default;
    virtual bool AllowOtherLinks(const std::string& path, std::uint64_t other_links) = 0;
};

// Answers every question with yes (the command line's --force).
class ShredAllowLinks : public ShredQuestions {
public:
    bool AllowOtherLinks(const std::string&, std::uint64_t) override { return true; }
};

// "Cannot shred F: it has N other hard link(s) ..." as given when the shredding is refused.
std::string ShredLinksRefused(const std::string& path, std::uint64_t other_links);
// The line a summary gives a shredded file: its path, and what happened to its other names.
std::string ShredSummaryLine(const std::string& path, std::uint64_t other_links);

// The byte every position of a block gets in the given pass, for passes 0 to 5 (the low byte
// of that pass's 32-bit pattern). Later passes write random bytes.
std::uint8_t ShredPatternByte(int pass);
inline constexpr int kShredPatternPasses = 6;

// Shreds one regular file (never a symbolic link's target, never a folder or device).
// Progress: SizeRange(passes + 1) once, SizeProgress(p + 1) after pass p, Idle() while writing.
// Failure messages name the file and give the system's reason on a second line.
ShredResult ShredFile(const std::string& path, int passes, ProgressSink& sink = NullProgress(),
                      ShredQuestions* questions = nullptr);

}  // namespace vantum
