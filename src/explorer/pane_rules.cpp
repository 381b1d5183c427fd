/*
 * Decides, without widgets, the delete mode of a click, whether a drop is refused, whether a file
 * counts as a program, and how names are escaped for display. Drop checks compare paths both as
 * given and canonically, with prefix checks on whole path components and a walk up the path for
 * trash folders.
 */
#include "explorer/pane_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "filemgr/display_name.h"

namespace vantum::explorer {

namespace {

// path itself or a path below it.
bool IsSameOrBelow(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    // The slash makes the prefix end on a component: /procfs is not below /proc, while /proc/1 is.
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::string Canonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path c = std::filesystem::weakly_canonical(path, ec);
    // weakly_canonical resolves the part that exists; on error the path is used as given.
    return ec ? path : c.string();
}

// The path's own canonical form: its folder resolved, its last name kept (a link stays a link).
std::string CanonicalItem(const std::string& path) {
    std::filesystem::path p(path);
    // A source that is a link is compared as the link, not its target; paths without a last name,
    // '.' or '..' are resolved whole.
    if (p.has_filename() && p.filename() != "." && p.filename() != "..")
        return (std::filesystem::path(Canonical(p.parent_path().string())) / p.filename()).string();
    return Canonical(path);
}

bool InTrash(const std::string& path) {
    for (std::filesystem::path p(path); !p.empty(); p = p.parent_path()) {
        const std::string name = p.filename().string();
        if (name == "Trash" || name == ".Trash" || name.rfind(".Trash-", 0) == 0) return true;
        // At the root parent_path returns the path itself, which would loop forever.
        if (p == p.parent_path()) break;
    }
    return false;
}

}  // namespace

std::optional<DeleteMode> DeleteModeFor(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // Only Shift, Ctrl, Alt and Meta count; other modifier bits, such as the keypad flag, do not
    // spoil a match.
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::LeftButton && keys == Qt::NoModifier) return DeleteMode::RecycleBin;
    if (button == Qt::LeftButton && keys == Qt::ControlModifier) return DeleteMode::Shredder;
    if (button == Qt::RightButton && keys == Qt::NoModifier) return DeleteMode::Permanently;
    return std::nullopt;
}

std::optional<QString> DropRefusal(const std::vector<std::string>& sources, const std::string& target) {
    if (sources.empty()) return QStringLiteral("Nothing to drop.");
    if (target.empty()) return QStringLiteral("No folder to drop into.");
    const std::string t = Canonical(target);
    for (const std::string& forbidden : {std::string("/proc"), std::string("/sys")})
        if (IsSameOrBelow(t, forbidden) || IsSameOrBelow(target, forbidden))
            return QStringLiteral("Nothing can be dropped into %1.").arg(QString::fromStdString(forbidden));
    if (InTrash(t) || InTrash(target))
        return QStringLiteral("Nothing can be dropped into the trash folder; delete the items instead.");
    for (const std::string& s : sources) {
        const std::string c = CanonicalItem(s);
        // For example, dropping /home/a into /home/a or into /home/a/b is refused.
        if (IsSameOrBelow(t, c) || IsSameOrBelow(target, s))
            return QStringLiteral("\"%1\" cannot be dropped onto itself or into a folder inside it.")
                .arg(QString::fromLocal8Bit(s));
    }
    return std::nullopt;
}

bool IsProgram(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to an executable counts and a broken link does not.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    const std::string name = std::filesystem::path(path).filename().string();
    // A .desktop name counts whatever its permission bits.
    if (name.size() >= 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) return true;
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

QString ShownName(const std::string& bytes) { return QString::fromStdString(DisplayName(bytes)); }

}  // namespace vantum::explorer
