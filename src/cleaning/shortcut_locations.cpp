/*
 * Builds two lists for the shortcut cleaner: the folders it looks in and the folders it must never
 * change. The system menu candidates are the applications folder of each data folder other than
 * the user's own, plus fixed flatpak and snap export folders, with duplicates dropped.
 * SystemMenuFolders keeps only the candidates that exist now. ReadOnlyRoots keeps every candidate
 * plus fixed system folders, each in written and canonical form, except a root that contains the
 * home folder.
 */
#include "cleaning/shortcut_locations.h"

#include <sys/stat.h>

#include "platform/protected_paths.h"
#include "platform/user_dirs.h"

namespace vantum::cleaning {

namespace {

// Paths are kept in first-seen order. The duplicate check is a plain linear scan, which matches
// exact strings only.
std::vector<std::string> MenuFolderCandidates() {
    const std::string userData = platform::DataHome();
    std::vector<std::string> out;
    auto add = [&](const std::string& p) {
        for (const auto& o : out)
            if (o == p) return;
        out.push_back(p);
    };
    for (const auto& d : platform::DataDirs())
        if (d != userData) add(d + "/applications");  // a user's own folder listed there stays theirs
    add("/var/lib/flatpak/exports/share/applications");
    add(userData + "/flatpak/exports/share/applications");
    add("/var/lib/snapd/desktop/applications");
    return out;
}

// stat follows links, so a link to a folder counts as a folder. Any stat failure gives false.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> SystemMenuFolders() {
    std::vector<std::string> out;
    for (const auto& p : MenuFolderCandidates())
        if (IsFolder(p)) out.push_back(p);
    return out;
}

std::vector<std::string> ReadOnlyRoots() {
    std::vector<std::string> out;
    std::vector<std::string> roots = MenuFolderCandidates();
    for (const char* system : {"/usr", "/etc", "/var", "/opt", "/boot", "/srv", "/bin", "/sbin", "/lib", "/lib32",
                               "/lib64", "/libx32"})
        roots.emplace_back(system);
    // Where the home folder lies below one of them (/var/home), that one is the user's.
    const std::string home = platform::HomeFolder().empty() ? "" : platform::CanonicalItemPath(platform::HomeFolder());
    // Example: home canonicalizes to /var/home/anna and /var to /var. The home path is longer,
    // starts with /var, and is followed by '/', so /var is dropped. /varx would not match because
    // of the '/' test. An empty home drops nothing.
    for (const auto& p : roots) {
        const std::string canonical = platform::CanonicalItemPath(p);
        if (!home.empty() && home.size() > canonical.size() && home.compare(0, canonical.size(), canonical) == 0 &&
            home[canonical.size()] == '/')
            continue;
        out.push_back(p);
        // Both forms are kept so that a path given either way is found inside its root.
        if (canonical != p) out.push_back(canonical);
    }
    return out;
}

std::string UserMenuFolder() { return platform::DataHome() + "/applications"; }

std::string DesktopFolder() { return platform::UserDir("DESKTOP", platform::HomeFolder() + "/Desktop"); }

std::string RecentDocumentsFolder() { return platform::DataHome() + "/RecentDocuments"; }

}  // namespace vantum::cleaning
