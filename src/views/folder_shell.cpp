/*
 * Checks with stat that a path is an existing folder and, when the user chose the desktop file
 * manager, passes it to the shell's open callback.
 */
#include "views/folder_shell.h"

#include <sys/stat.h>

namespace vantum::views {

bool OpenWithExplorer(const FolderShell& shell, bool useExternalExplorer, const std::string& path) {
    if (!FolderExists(path)) return false;
    if (!useExternalExplorer) return true;
    if (shell.open) shell.open(path);
    return false;
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vantum::views
