/*
 * Finds the user's home, XDG config and data folders, and the user folders listed in
 * user-dirs.dirs. Environment variables are used when set, and the standard defaults when they are
 * unset or empty. Env feeds every lookup. ReadUserDirs parses the file and passes each accepted
 * key and path to a callback, which UserDirs collects in file order and UserDir filters by name.
 */
#include "platform/user_dirs.h"

#include <cstdlib>
#include <fstream>

namespace vantum::platform {

namespace {

// A variable that is unset and one that is set but empty both give an empty string, so callers
// treat both as absent and use their defaults.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

// Calls f(key, value) for each XDG_*_DIR line with an absolute value.
template <class F>
void ReadUserDirs(const std::string& home, const std::string& configHome, F f) {
    // If the file cannot be opened, getline fails at once and the callback never runs.
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("XDG_", 0) != 0) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string v = line.substr(eq + 1);
        // One pair of surrounding double quotes is removed first, so a leading $HOME can then be
        // replaced: "$HOME/Desktop" with home /home/u becomes /home/u/Desktop.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') f(line.substr(0, eq), v);
    }
}

}  // namespace

std::string HomeFolder() { return Env("HOME"); }

std::string ConfigHome() {
    const std::string v = Env("XDG_CONFIG_HOME");
    return v.empty() ? HomeFolder() + "/.config" : v;
}

std::string DataHome() {
    const std::string v = Env("XDG_DATA_HOME");
    return v.empty() ? HomeFolder() + "/.local/share" : v;
}

std::vector<std::string> DataDirs() {
    std::string list = Env("XDG_DATA_DIRS");
    if (list.empty()) list = "/usr/local/share:/usr/share";
    std::vector<std::string> out;
    size_t start = 0;
    // Using <= reads one segment past the last colon, so a trailing colon gives a final empty
    // segment that the absolute-path test drops. For example, "/a/:b:" gives only /a.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && dir.front() == '/') out.push_back(dir);  // relative entries are invalid
        start = end + 1;
    }
    return out;
}

std::vector<std::string> UserDirs(const std::string& home, const std::string& configHome) {
    std::vector<std::string> dirs;
    ReadUserDirs(home, configHome, [&](const std::string&, const std::string& v) { dirs.push_back(v); });
    return dirs;
}

std::string UserDir(const std::string& name, const std::string& fallback) {
    std::string found;
    ReadUserDirs(HomeFolder(), ConfigHome(), [&](const std::string& key, const std::string& v) {
        // Each matching line overwrites found, so if the file sets a key twice the last line wins.
        if (key == "XDG_" + name + "_DIR") found = v;
    });
    return found.empty() ? fallback : found;
}

}  // namespace vantum::platform
