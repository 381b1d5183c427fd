#pragma once
// Where the shortcut cleaner looks: the desktop's menus, the desktop folder and the recent
// documents, as folders of this user and this machine.

#include <string>
#include <vector>

namespace vantum::cleaning {

// The menus every user sees: applications/ of each $XDG_DATA_DIRS folder and the exports of
// flatpak and snap. Only those that exist. Package managers own them: never changed.
std::vector<std::string> SystemMenuFolders();
// What the cleaner never changes, as written and in canonical form: the system menus (also
// those that do not exist yet) and the system folders (/usr, /etc, /var, /opt, /boot, /srv,
// /bin, /sbin, /lib*), whose empty folders belong to installed packages.
std::vector<std::string> ReadOnlyRoots();
// $XDG_DATA_HOME/applications.
std::string UserMenuFolder();
// XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop.
std::string DesktopFolder();
// ~/.local/share/RecentDocuments, where KDE keeps a .desktop entry per recent document.
std::string RecentDocumentsFolder();

}  // namespace vantum::cleaning
