#pragma once
// Files on the clipboard and in drags as the desktop's file managers exchange them:
// text/uri-list, GNOME's x-special/gnome-copied-files ("copy" or "cut" and the URIs) and KDE's
// cut marker. Paths are byte strings; URIs are percent-encoded from the raw bytes.
#include <QString>
#include <string>
#include <vector>

class QMimeData;
class QUrl;

namespace vantum::explorer {

inline constexpr const char* kUriListMime = "text/uri-list";
inline constexpr const char* kGnomeCopiedFilesMime = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutMime = "application/x-kde-cutselection";

// A file:// URL of a byte path.
QUrl PathUrl(const std::string& path);

// The local byte path of a file:// URL; empty (and why in *error) for any other URL, a remote
// host, or a path that holds an encoded "/" (no file name can hold one).
std::string UrlPath(const QUrl& url, QString* error = nullptr);

// Mime data holding the paths themselves (folders stay folders), marked cut when cut.
QMimeData* FilesMimeData(const std::vector<std::string>& paths, bool cut);

struct ClipboardFiles {
    std::vector<std::string> paths;  // local paths, in the order given
    std::vector<QString> refused;    // URIs that are no local file, with the reason
    bool cut = false;                // the file manager that put them there wants a move
};

// Reads the files of mime data (from the clipboard or a drop); no files when it holds none.
ClipboardFiles ReadFiles(const QMimeData* data);

}  // namespace vantum::explorer
