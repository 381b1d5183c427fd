#pragma once
// The XDG base and user folders of this user, read from the environment and user-dirs.dirs.
#include <string>
#include <vector>

namespace vantum::platform {

// $HOME, $XDG_CONFIG_HOME (default ~/.config), $XDG_DATA_HOME (default ~/.local/share).
std::string HomeFolder();
std::string ConfigHome();
std::string DataHome();
// The folders of $XDG_DATA_DIRS (default /usr/local/share and /usr/share), in order.
std::vector<std::string> DataDirs();

// The XDG_*_DIR entries of user-dirs.dirs in configHome ("$HOME/..." expanded); only
// absolute paths.
std::vector<std::string> UserDirs(const std::string& home, const std::string& configHome);
// One of them by its name ("DESKTOP" for XDG_DESKTOP_DIR); fallback when the file does not set it.
std::string UserDir(const std::string& name, const std::string& fallback);

}  // namespace vantum::platform
