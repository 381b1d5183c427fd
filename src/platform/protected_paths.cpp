/*
 * Decides whether a path must be kept from being handled as an ordinary item. A path is protected
 * when it is one of a set of system, home, user-folder and mount-point roots, or when it contains
 * one of them. CanonicalItemPath brings the path into one absolute form, and the constructor
 * resolves the roots the same way. ForThisSystem gathers the roots from fixed folders, the
 * environment and the mount table, and IsProtected compares the path against them.
 */
#include "platform/protected_paths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/mounts.h"
#include "platform/user_dirs.h"

namespace vantum::platform {

namespace {

namespace fs = std::filesystem;

std::string Resolved(const std::string& path) {
    // realpath resolves links and dots, but it fails for a path that does not exist. The lexical
    // form is used then, so "/a/./b/../c" still becomes "/a/c".
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return fs::path(path).lexically_normal().string();
    std::string out = real;
    std::free(real);
    return out;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both give an empty string.
    return v && *v ? v : "";
}

}  // namespace

std::string CanonicalItemPath(const std::string& path) {
    // An empty path means the working folder. A relative path is joined to the working folder; if
    // that cannot be read, the error is ignored.
    std::string p = path.empty() ? "." : path;
    if (p.front() != '/') {
        std::error_code ec;
        p = (fs::current_path(ec) / p).string();
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    const std::string name = p.substr(slash + 1);
    // Only the folder is resolved, not the last name, so a link is judged as itself rather than by
    // its target. A last name of "." or ".." has no entry of its own, so the whole path is
    // resolved instead.
    if (name.empty() || name == "." || name == "..") return Resolved(p);
    const std::string folder = Resolved(slash == 0 ? "/" : p.substr(0, slash));
    return folder == "/" ? "/" + name : folder + "/" + name;
}

ProtectedPaths::ProtectedPaths(std::vector<std::string> roots) {
    for (const auto& r : roots)
        if (!r.empty()) roots_.push_back(Resolved(r));
    // "/" is always a root, whatever list was given.
    roots_.push_back("/");
}

ProtectedPaths ProtectedPaths::ForThisSystem() {
    std::vector<std::string> roots = {"/",    "/usr",  "/etc",  "/bin",  "/sbin", "/lib", "/lib32", "/lib64",
                                      "/libx32", "/boot", "/opt", "/home", "/root", "/proc", "/sys", "/dev",
                                      "/run", "/var", "/srv", "/tmp"};
    const std::string home = Env("HOME");
    if (!home.empty()) {
        const std::string config = Env("XDG_CONFIG_HOME").empty() ? home + "/.config" : Env("XDG_CONFIG_HOME");
        const std::string data = Env("XDG_DATA_HOME").empty() ? home + "/.local/share" : Env("XDG_DATA_HOME");
        // Both the XDG locations and their defaults are added, so either form counts as a root.
        roots.insert(roots.end(), {home, config, data, home + "/.config", home + "/.local/share"});
        for (auto& d : UserDirs(home, config)) roots.push_back(d);
    }
    for (const auto& m : ReadMounts()) roots.push_back(m.mountPoint);
    return ProtectedPaths(std::move(roots));
}

bool ProtectedPaths::IsProtected(const std::string& path) const {
    const std::string p = CanonicalItemPath(path);
    if (p == "/") return true;
    for (const auto& r : roots_)
        if (r == p || (r.size() > p.size() && r.compare(0, p.size(), p) == 0 && r[p.size()] == '/')) return true;
    return false;
}

}  // namespace vantum::platform
