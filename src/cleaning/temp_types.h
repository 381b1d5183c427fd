#pragma once
// The temp-file types of the temp page: a wildcard pattern and a description per row, each row
// checked or not, kept in the ".tpl" file beside the settings file (section [tmpList], one
// "pattern=description" line per row).

#include <string>
#include <string_view>
#include <vector>

namespace vantum::cleaning {

struct TempType {
    std::string pattern;
    std::string description;
    bool checked = true;
    bool operator==(const TempType&) const = default;
};

inline constexpr std::string_view kTempTypesSection = "tmpList";

// The default list (38 rows, every row checked), as "Build new default temp file list" writes it.
std::vector<TempType> DefaultTempTypes();
// The text of the default list file: "[tmpList]" and one line per default type.
std::string DefaultTempTypesText();

// Leftovers of Linux programs (editor backups and swap files, core dumps, ...). Not part of the
// default list: offered separately, every row unchecked.
std::vector<TempType> LinuxJunkTypes();

// Why a pattern cannot be added to the list ("" when it can): empty, or holding '=', '[' or ';'
// (which would not read back from the list file), a line break, or a pattern already listed.
inline constexpr const char* kPatternEmpty = "Please enter a file pattern.";
inline constexpr const char* kPatternBadChar = "A file pattern cannot contain \"=\", \"[\" or \";\".";
inline constexpr const char* kPatternDuplicate = "This file pattern is already in the list.";
std::string CheckNewPattern(std::string_view pattern, const std::vector<TempType>& list, int exceptRow = -1);

// Reads the list file: one row per key of [tmpList] in file order, every row checked. A missing
// file is an empty list. Keys repeated in the file are read once.
std::vector<TempType> LoadTempTypes(const std::string& path);
// Rewrites [tmpList] of the list file (other sections of the file stay). False with *error
// naming the file when it cannot be written; rows that cannot be stored are left out and named.
bool SaveTempTypes(const std::string& path, const std::vector<TempType>& list, std::string* error);
// Replaces the list file with the default list (atomically).
bool WriteDefaultTempTypes(const std::string& path, std::string* error);

}  // namespace vantum::cleaning
