#pragma once
// CopyOverwriteBtn: copies the selected files and folders of the pane into a folder picked by
// the user, creating what is missing there and, for files that exist, overwriting all, only
// the older ones or none by one answer. The decisions go to the copy log.
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace vantum {

class Prompts;
class ProgressSink;

inline constexpr const char* kCopyNothingSelected =
    "You must select a folder or files in the \"Explorer List view\" first";
// The tool bar button's hint.
inline constexpr const char* kCopyOverwriteBtnHint =
    "Copy, overwrite older!\r\n\r\nThis function helps\r\nto partially upgrade\r\nexisting folder structures";
inline constexpr const char* kCopyOverwriteQuestion =
    "One or more file exists. Overwrite all (YesToAll?),\n\r Overwrite older (All) or dont overwrite (NoToAll)";

struct CopyOlderParts {
    Prompts& prompts;
    ProgressSink& progress;                   // the window's gauge; AbortRequested cancels
    std::string& startFolder;                 // [CopyDir] "Start with"; every choice replaces it
    std::function<std::string()> currentPath; // where the picker starts when startFolder is empty
    std::string logPath;                      // the copy log, beside the settings file
};

class CopyOlderCommand {
public:
    explicit CopyOlderCommand(const CopyOlderParts& parts) : p_(parts) {}

    // selected: the list's selected paths, all in paneFolder; clickedFolder names the source in
    // the picker's title. Answers a line for the status bar (empty when nothing was copied).
    QString Run(const std::vector<std::string>& selected, const std::string& paneFolder,
                const std::string& clickedFolder);

private:
    CopyOlderParts p_;
};

}  // namespace vantum
