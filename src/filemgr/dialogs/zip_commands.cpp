/*
 * Turns the pane's archive buttons into calls of the archive layer. Each command gathers a target
 * name and options, from the options dialog or from fixed rules, and runs AddToArchive,
 * MoveFolderToArchive or ExtractArchive under a wait cursor. The ZipResult then passes through
 * Outcome, which shows errors and the archive comment and builds the status line. Passwords travel
 * as moved std::string values, and the QString copies read from the dialog are zero-filled as soon
 * as they are converted. Unpacking first counts entries that would land on existing files and asks
 * before any overwrite.
 */
#include "filemgr/dialogs/zip_commands.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>

#include "core/progress.h"
#include "filemgr/dialogs/wait_cursor.h"
#include "filemgr/dialogs/zip_options_dialog.h"
#include "filemgr/file_operations.h"
#include "filemgr/zip_archive.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum {

namespace {

// Problems listed by Report before the rest are summed up in one line.
constexpr int kProblemsShown = 20;

// Last path component after trailing slashes are dropped: "/a/b/" gives "b", a name with no slash
// is returned whole, and "/" gives an empty string.
std::string BaseName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folder part of a path: "/a/b" gives "/a", "/x" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Only the last extension goes, and a leading dot is not one: "report.tar.gz" gives "report.tar",
// while ".profile" stays as it is.
std::string WithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// Inserts a slash only when the folder lacks one; an empty folder yields the name alone.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// lstat does not follow links, so a link to a folder counts as a file here and in
// ExistsAsNonFolder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsAsNonFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The name of the first file of the selection, folders taken as their files in order.
std::string FirstFileName(const std::vector<std::string>& selected) {
    for (const std::string& item : selected) {
        if (!IsFolder(item)) return BaseName(item);
        std::vector<std::string> files;
        CollectFiles(item, files);
        if (!files.empty()) return BaseName(files.front());
    }
    // Reached only when every item is a folder with no files: the first item's own name is used,
    // so an empty folder "docs" leads to "docs.ZIP".
    return selected.empty() ? std::string() : BaseName(selected.front());
}

// The operation's error and its refused or kept entries, a screenful at most.
QString Report(const ZipResult& r) {
    QStringList lines;
    if (!r.message.empty()) lines << gui::FromBytes(r.message);
    int shown = 0;
    for (const std::string& p : r.problems) {
        // The comparison comes before the count is raised: with 25 problems, 20 are listed and the
        // 21st pass adds "... and 5 more"; with exactly 20, no summary line appears.
        if (shown++ == kProblemsShown) {
            lines << QStringLiteral("... and %1 more").arg(r.problems.size() - kProblemsShown);
            break;
        }
        lines << gui::FromBytes(p);
    }
    return lines.join(QLatin1Char('\n'));
}

// Overwrites the string's characters with zeros before emptying it, so the password's characters
// are zeroed, not just dropped.
void Wipe(QString& text) {
    text.fill(QChar(0));
    text.clear();
}

}  // namespace

ZipCommandResult ZipCommands::Pack(const std::vector<std::string>& items, const std::string& archive,
                                   std::string password, bool withFolderNames, bool move) {
    ZipPackOptions options;
    options.level = p_.level;
    options.withFolderNames = withFolderNames;
    options.move = move;
    options.password = std::move(password);
    ZipResult r;
    {
        WaitCursor wait;
        r = AddToArchive(archive, items, options, p_.progress);  // wipes the password
    }
    QString done = QStringLiteral("%1 files packed into %2").arg(r.files).arg(gui::FromBytes(archive));
    if (r.removed > 0) done += QStringLiteral(", %1 originals removed").arg(r.removed);
    return Outcome(r, QStringLiteral("Packing cancelled"), done);
}

ZipCommandResult ZipCommands::Outcome(const ZipResult& r, const QString& cancelled, const QString& done) {
    ZipCommandResult out;
    // Set before the cancel check: a cancelled run that already wrote or removed files still tells
    // the caller to refresh.
    out.changed = r.files > 0 || r.removed > 0;
    if (r.cancelled) {
        out.status = cancelled;
        return out;
    }
    // A failure that still processed some files is shown as a warning; one that processed none is
    // an error.
    if (!r.ok) p_.prompts.Message(Report(r), r.files > 0 ? Prompts::Kind::Warning : Prompts::Kind::Error);
    if (!r.comment.empty()) p_.prompts.Message(gui::FromBytes(r.comment));
    // No status line when no file was processed, even without an error.
    if (r.files > 0) out.status = done;
    return out;
}

ZipCommandResult ZipCommands::ZipWithDialog(const std::vector<std::string>& selected, const std::string& paneFolder) {
    if (selected.empty()) return {};
    Tzipoptions dialog(p_.prompts, Tzipoptions::ZipPage, p_.dialogParent);
    dialog.SetLevel(p_.level);
    dialog.SetZipTarget(gui::FromBytes(paneFolder), gui::FromBytes(WithoutExtension(BaseName(selected.front()))));
    const bool go = dialog.exec() == QDialog::Accepted;
    p_.level = dialog.Level();  // kept with either button
    // The name is trimmed; an empty name after Go is treated like Cancel.
    const std::string name = gui::ToBytes(dialog.FileNameInEdt->text().trimmed());
    QString password = dialog.PwInEdt->text();
    // Both password fields are emptied before any return, whichever button closed the dialog.
    dialog.ClearPasswords();
    if (!go || name.empty()) {
        Wipe(password);
        return {};
    }
    // The name must stay inside the chosen folder, so a slash is refused rather than read as a
    // path.
    if (name.find('/') != std::string::npos) {
        Wipe(password);
        p_.prompts.Message(QStringLiteral("The name of the ZIP file may not contain \"/\""), Prompts::Kind::Error);
        return {};
    }
    // The folder picked with "..." is where the archive goes; the pane folder otherwise.
    const std::string archive = Join(gui::ToBytes(dialog.ArchiveFolder()), WithoutExtension(name) + ".ZIP");
    std::string pw = gui::ToBytes(password);
    Wipe(password);
    // A typed "backup.zip" becomes "backup.ZIP" in the chosen folder; the check boxes decide
    // whether folder names are kept and whether the originals are moved into the archive.
    return Pack(selected, archive, std::move(pw), dialog.UseDirNamesCB->isChecked(), dialog.MoveInCB->isChecked());
}

ZipCommandResult ZipCommands::MoveIntoArchive(const std::vector<std::string>& selected, const std::string& paneFolder) {
    if (selected.empty()) return {};
    // No dialog: the archive is named after the first file found and placed in the pane folder,
    // with folder names kept, no password and the originals moved in; a first file "notes.txt"
    // gives "notes.ZIP".
    const std::string archive = Join(paneFolder, WithoutExtension(FirstFileName(selected)) + ".ZIP");
    return Pack(selected, archive, {}, true, true);
}

ZipCommandResult ZipCommands::MoveFolderToArchive(const std::string& folder) {
    ZipResult r;
    {
        WaitCursor wait;
        // Qualified call: this is the archive layer's function of the same name, not this member.
        r = vantum::MoveFolderToArchive(folder, p_.level, p_.progress);
    }
    return Outcome(r, QStringLiteral("Packing cancelled"),
                   QStringLiteral("%1 files moved into an archive in %2").arg(r.files).arg(gui::FromBytes(folder)));
}

bool ZipCommands::OneArchive(const std::vector<std::string>& selected) {
    if (selected.size() != 1) {
        p_.prompts.Message(QString::fromLatin1(kNoZipFileSelected));
        return false;
    }
    std::string message;
    // Listing the archive is the test that it opens; the entries themselves are not used.
    const std::vector<std::string> entries = ListArchive(selected.front(), message);
    if (!message.empty()) {
        // A listing error on a path that does not exist, or that is a folder, is reported as "File
        // not found" instead of the archive layer's message.
        p_.prompts.Message(ExistsAsNonFolder(selected.front()) ? gui::FromBytes(message) : QStringLiteral("File not found"),
                           Prompts::Kind::Error);
        return false;
    }
    return true;
}

ZipCommandResult ZipCommands::Unpack(const std::string& archive, const std::string& target, std::string password,
                                     bool withFolderNames) {
    ZipUnpackOptions options;
    options.withFolderNames = withFolderNames;
    options.password = std::move(password);
    // Files of the user are replaced only when the user says so.
    std::string message;
    // An empty target means the archive layer's default folder. That folder is used here only to
    // count clashes; ExtractArchive receives target unchanged, and the status line names r.target.
    const std::string into = target.empty() ? DefaultExtractTarget(archive) : target;
    int existing = 0;
    for (const std::string& entry : ListArchive(archive, message)) {
        // Folder entries (names ending in '/') never clash. A file entry clashes with an existing
        // non-folder at its full path or, without folder names, at its base name.
        if (entry.empty() || entry.back() == '/') continue;
        if (ExistsAsNonFolder(Join(into, withFolderNames ? entry : BaseName(entry)))) ++existing;
    }
    if (existing > 0) {
        const QString q = QStringLiteral("%1 files of the archive exist already in %2.\n\nOverwrite them?")
                              .arg(existing)
                              .arg(gui::FromBytes(into));
        // Yes or No sets the overwrite policy; Cancel or a closed box ends the command with
        // nothing changed. With no clashes the question is skipped and overwrite keeps its
        // default.
        switch (p_.prompts.Ask(q, Prompts::Buttons::YesNoCancel, Prompts::Kind::Warning)) {
        case Prompts::Answer::Yes: options.overwrite = true; break;
        case Prompts::Answer::No: options.overwrite = false; break;
        default: return {};
        }
    }
    ZipResult r;
    {
        WaitCursor wait;
        r = ExtractArchive(archive, target, options, p_.progress);  // wipes the password
    }
    return Outcome(r, QStringLiteral("Unpacking cancelled"),
                   QStringLiteral("%1 files unpacked into %2").arg(r.files).arg(gui::FromBytes(r.target)));
}

ZipCommandResult ZipCommands::UnzipWithDialog(const std::vector<std::string>& selected) {
    if (!OneArchive(selected)) return {};
    const std::string& archive = selected.front();
    Tzipoptions dialog(p_.prompts, Tzipoptions::UnzipPage, p_.dialogParent);
    dialog.SetLevel(p_.level);
    dialog.SetUnzipFolder(gui::FromBytes(FolderOf(archive)));
    const bool go = dialog.exec() == QDialog::Accepted;
    // The password is read and the fields emptied before the Go check, so Cancel also leaves no
    // password in the dialog.
    QString password = dialog.PwOutEdt->text();
    dialog.ClearPasswords();
    std::string pw = gui::ToBytes(password);
    Wipe(password);
    if (!go) return {};
    // UnzipFolder carries the trailing slash the dialog shows.
    return Unpack(archive, gui::ToBytes(dialog.UnzipFolder()), std::move(pw), dialog.UseDirOutCb->isChecked());
}

ZipCommandResult ZipCommands::UnzipHere(const std::vector<std::string>& selected, bool ctrl) {
    if (!OneArchive(selected)) return {};
    // Always keeps folder names and passes no password; an empty target selects the archive
    // layer's default folder.
    const std::string& archive = selected.front();
    // Without Ctrl into the archive's own folder; with Ctrl into a folder named after it.
    return Unpack(archive, ctrl ? std::string() : FolderOf(archive), {}, true);
}

}  // namespace vantum
