#pragma once
// The folders that hold only temporary files (the temp page's folder list): the guard that
// keeps system and home folders out of the list, and the clean that moves every file below
// each listed folder to the trash and removes the sub-folders it emptied.
//
// Only regular files and links owned by this user are touched (a shared /tmp holds other
// users' files, sockets and FIFOs of running programs); files a process holds open stay and go
// to the in-use log; links are never followed and no other file system is entered.

#include <string>
#include <vector>

#include "cleaning/clean_report.h"
#include "cleaning/open_files.h"
#include "core/progress.h"
#include "filemgr/file_operations.h"
#include "platform/protected_paths.h"

namespace vantum::cleaning {

inline constexpr const char* kNotThisSystemFolder = "Not this system folder please!\n\r";
inline constexpr const char* kCleanTempFoldersQuestion =
    "Do you really want to delete all files in the temp folders listed?";
inline constexpr const char* kOpenInUseLogQuestion =
    "Not all files have been deleted. Do you want\r\nto open the log file to view remaining files?";
inline constexpr const char* kInUseLogHeader = "The following files have been in use and could not be deleted:\n\r";

// The folders of the system whose contents are never temporary: /usr, /etc, /bin, /sbin, /lib*,
// /boot, /opt, /proc, /sys, /dev.
std::vector<std::string> SystemTrees();

// "" when folder may be listed as a temp folder, else the refusal: kNotThisSystemFolder and the
// folder. Refused: protected folders and their ancestors, anything inside a system tree (both
// compared by canonical path, links resolved, since a clean empties what the path leads to),
// and what is not an existing folder.
std::string CheckTempFolder(const std::string& folder, const platform::ProtectedPaths& rule,
                            const std::vector<std::string>& systemTrees = SystemTrees());

struct TempFolderClean {
    // removed: files and folders moved to the trash (bytesFreed and items count the files);
    // skipped: everything that stayed, with its reason, refused folders included.
    CleanReport report;
    std::vector<std::string> notDone;  // files that stayed (in use or failed): the in-use log
    std::vector<std::string> refused;  // listed folders the guard refused, with the reason
    bool stopped = false;
};

// Empties each listed folder in turn (the folder itself stays). Each folder is checked with the
// guard again first: the settings file may have been edited by hand.
TempFolderClean CleanTempFolders(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                                 const OpenFiles& open, const FileOpServices& services, ProgressSink& sink);
// The same for this user and this machine, without progress.
TempFolderClean CleanTempFolders(const std::vector<std::string>& folders);

// What CleanTempFolders would do, touching nothing: the same guard and the same walk, the
// files it would move (with their disk usage), the sub-folders that would be left empty and
// go too, and what would stay (in use: notDone).
TempFolderClean PreviewTempFolders(const std::vector<std::string>& folders, const platform::ProtectedPaths& rule,
                                   const OpenFiles& open, ProgressSink& sink);
TempFolderClean PreviewTempFolders(const std::vector<std::string>& folders);

// The in-use log: the header line, then one path per line, CRLF line ends.
std::string InUseLogText(const std::vector<std::string>& paths);
// Where the log lies: vantum.log in the settings folder.
std::string InUseLogPath();
// Writes the log (replacing it); false with *error naming the file on failure.
bool WriteInUseLog(const std::string& path, const std::vector<std::string>& paths, std::string* error);

}  // namespace vantum::cleaning
