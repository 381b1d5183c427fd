#pragma once
// The searches of the temp page: files whose names match the checked temp-file types, and
// files of size zero, in exactly the folders of a size tree (each folder listed once, only the
// entries directly inside it). Only regular files and symbolic links are listed: never
// folders, sockets, FIFOs or devices.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/progress.h"

namespace vantum {
class TSizeFolder;
}

namespace vantum::cleaning {

inline constexpr const char* kScanFirst = "You must scan a folder or drive first!";
inline constexpr const char* kReloadedTree = "This function is not possible with \"size tree reloaded\" from disk";
inline constexpr const char* kLookForTemp = "Look for Tempfiles in: ";
inline constexpr const char* kLookForZero = "Look for 0 byte files in: ";

// One file found. folder ends with "/"; dev, ino and mode are the entry as listed (lstat).
struct FoundFile {
    std::string folder;
    std::string name;
    std::uint64_t size = 0;  // st_size
    std::uint64_t dev = 0, ino = 0;
    std::uint32_t mode = 0;
};

struct FileSearchResult {
    std::vector<FoundFile> files;
    std::vector<std::string> unreadable;  // folders that could not be listed, with the reason
    bool stopped = false;                 // the user stopped the search
};

// Files matching one of the patterns, in the folders of the branch at start (depth first,
// parents before children, children in their stored order). Within a folder the rows follow
// the patterns' order, then the listing order; a file matching several patterns is listed
// once, under the first. The sink's gauge steps once per folder (range: the folder count).
FileSearchResult SearchTempFiles(const TSizeFolder& start, const std::vector<std::string>& patterns,
                                 ProgressSink& sink);
// Regular files of size zero in the folders of the branch at start, in listing order.
FileSearchResult SearchZeroByteFiles(const TSizeFolder& start, ProgressSink& sink);

// The size text of the temp list: " kb", " Mb" or " Gb" with at most two decimals
// (0 -> "0 kb", 1536 -> "1.5 kb", 3145728 -> "3 Mb").
std::string TempSizeText(std::uint64_t bytes, char decimalSeparator = '.');

}  // namespace vantum::cleaning
