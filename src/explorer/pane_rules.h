#pragma once
// The decisions of the explorer pane that need no widget: which delete a button press means,
// which drop targets are refused, which files ask before they are opened, and how a name is
// shown.
#include <QString>
#include <Qt>
#include <optional>
#include <string>
#include <vector>

namespace vantum::explorer {

enum class DeleteMode { RecycleBin, Shredder, Permanently };

// The delete of a mouse-up on the delete button, by the exact button and key state: left
// alone = recycle bin, left with only Ctrl = shredder, right alone = permanently; any other
// combination means nothing.
std::optional<DeleteMode> DeleteModeFor(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// Why dropping sources into the folder target is refused, or nothing when it is allowed: no
// source or no target, a target in a trash folder or under /proc or /sys, a source that is the
// target or holds it. Paths are compared as given and canonically.
std::optional<QString> DropRefusal(const std::vector<std::string>& sources, const std::string& target);

// Whether opening the file would run a program: an executable file (not a folder) or a
// desktop entry.
bool IsProgram(const std::string& path);

// A name or path (bytes) as the pane shows it: DisplayName's escapes for what does not print.
QString ShownName(const std::string& bytes);

}  // namespace vantum::explorer
