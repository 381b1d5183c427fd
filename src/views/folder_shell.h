#pragma once
// What the folder lists ask of the desktop: opening a folder with the shell's "open" verb and
// showing its properties. The program plugs in the desktop services, tests a recorder.

#include <functional>
#include <string>

namespace vantum::views {

struct FolderShell {
    std::function<void(const std::string& path)> open;            // required
    std::function<void(const std::string& path)> showProperties;  // empty: the entry is disabled
};

// "Open with Explorer" on a listed folder: the desktop's file manager opens it when the user
// chose that; true when the window's own explorer is to show it instead. Nothing for a folder
// that is gone.
bool OpenWithExplorer(const FolderShell& shell, bool useExternalExplorer, const std::string& path);

// True when path names an existing folder (byte path, no decoding).
bool FolderExists(const std::string& path);

}  // namespace vantum::views
