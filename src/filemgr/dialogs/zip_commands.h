#pragma once
// The pane's archive commands: ZipBtn (click: options dialog; right button: move straight into
// an archive), UnzipBtn (click: options dialog; right button: unpack here, with Ctrl into a
// folder named after the archive), and the size views' "Move to archive". Each takes the paths
// it acts on; the caller refreshes what it shows when a command reports a change.
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace vantum {

class Prompts;
class ProgressSink;
struct ZipResult;

inline constexpr const char* kNoZipFileSelected = "No zip file selected";
// The tool bar buttons' hints.
inline constexpr const char* kZipBtnHint =
    "Zip selected files\r\nand folders into a ZIP\r\narchive\r\n\r\nLeft mouse button opens \r\noptions dialog\r\n\r\n"
    "Right mouse button directly\r\nmove files into archive";
inline constexpr const char* kUnzipBtnHint =
    "Unzip file from Zip Archive\r\n\r\nLeft mouse button: zip with options dialog\r\n\r\nRight mouse button: "
    "directly unzip into \r\ncurrent location \r\n\r\nRight mouse button + ctrl: \r\nunzip into current location + "
    "fileName \r\n";

struct ZipCommandParts {
    Prompts& prompts;
    ProgressSink& progress;  // the window's gauge; AbortRequested cancels
    int& level;              // the current compression level ([Zip] "Compression Ratio")
    QWidget* dialogParent = nullptr;
};

struct ZipCommandResult {
    bool changed = false;  // files were written or removed: the folder's view is out of date
    QString status;        // a line for the status bar; empty when nothing was done
};

class ZipCommands {
public:
    explicit ZipCommands(const ZipCommandParts& parts) : p_(parts) {}

    // ZipBtn click. selected: the list's selected paths; paneFolder: the list's folder.
    ZipCommandResult ZipWithDialog(const std::vector<std::string>& selected, const std::string& paneFolder);
    // ZipBtn right button: moves the selection into "<first file's name>.ZIP" in the pane folder.
    ZipCommandResult MoveIntoArchive(const std::vector<std::string>& selected, const std::string& paneFolder);
    // UnzipBtn click: exactly one selected archive, unpacked where the dialog says.
    ZipCommandResult UnzipWithDialog(const std::vector<std::string>& selected);
    // UnzipBtn right button: unpacks beside the archive; with Ctrl into a folder named after it.
    ZipCommandResult UnzipHere(const std::vector<std::string>& selected, bool ctrl);
    // "Move to archive" of the size views: the folder's contents into "<folder>/<name>_vti.zip".
    ZipCommandResult MoveFolderToArchive(const std::string& folder);

private:
    ZipCommandResult Pack(const std::vector<std::string>& items, const std::string& archive, std::string password,
                          bool withFolderNames, bool move);
    ZipCommandResult Unpack(const std::string& archive, const std::string& target, std::string password,
                            bool withFolderNames);
    // The result of a finished operation: its errors shown, its comment shown, a status line.
    ZipCommandResult Outcome(const ZipResult& r, const QString& cancelled, const QString& done);
    // Exactly one selected file that opens as a zip archive; else says why and answers false.
    bool OneArchive(const std::vector<std::string>& selected);

    ZipCommandParts p_;
};

}  // namespace vantum
