/*
 * Runs the copy-overwrite-older command. It asks for a target folder and remembers the choice,
 * then hands the selection to CopyOverwriteOlder with a callback that puts the overwrite question
 * through Prompts, and finally writes the copy log and reports. The log is written on every path
 * past the empty-selection check, so a cancelled picker writes the log of an empty run.
 */
#include "filemgr/dialogs/copy_older_command.h"

#include <QStringList>
#include <cstring>

#include "core/progress.h"
#include "filemgr/copy_older.h"
#include "filemgr/dialogs/wait_cursor.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum {

namespace {

// The question's buttons, in the order Choose answers them.
const QStringList kButtons{QStringLiteral("&All"), QStringLiteral("N&o to All"), QStringLiteral("Yes to &All")};

// Maps the index Choose answers, in kButtons order, to the copy's policy: 0 (All) overwrites only
// older files, 2 (Yes to All) overwrites every file, and 1 or any other value, such as a closed
// box, overwrites none.
OverwriteAnswer AnswerOf(int button) {
    switch (button) {
    case 0: return OverwriteAnswer::Older;
    case 2: return OverwriteAnswer::All;
    default: return OverwriteAnswer::None;  // "No to All" or the box closed
    }
}

}  // namespace

QString CopyOlderCommand::Run(const std::vector<std::string>& selected, const std::string& paneFolder,
                              const std::string& clickedFolder) {
    if (selected.empty()) {
        p_.prompts.Message(QString::fromLatin1(kCopyNothingSelected));
        return {};
    }
    // The saved folder wins; only when it is empty and a currentPath callback is set does the
    // picker start there, otherwise it starts at the empty string.
    const std::string start = p_.startFolder.empty() && p_.currentPath ? p_.currentPath() : p_.startFolder;
    const std::optional<QString> chosen =
        p_.prompts.BrowseFolder(QStringLiteral("Copy %1 to:").arg(gui::FromBytes(clickedFolder)), gui::FromBytes(start));
    CopyOlderResult r;
    if (chosen && !chosen->isEmpty()) p_.startFolder = gui::ToBytes(*chosen);
    if (chosen && gui::IsExistingFolder(*chosen)) {
        CopyOlderOptions options;
        // Captures this, so the callback must not outlive the command; each call puts the question
        // in front of the user again.
        options.ask = [this] {
            return AnswerOf(p_.prompts.Choose(QString::fromLatin1(kCopyOverwriteQuestion), kButtons));
        };
        WaitCursor wait;
        r = CopyOverwriteOlder(paneFolder, selected, gui::ToBytes(*chosen), options, p_.progress);
    }
    // Written also when nothing was copied: the log tells of the last run.
    if (const int err = WriteCopyLog(p_.logPath, r.log))
        p_.prompts.Message(QStringLiteral("The copy log could not be written\n%1: %2")
                               .arg(gui::FromBytes(p_.logPath), QString::fromLocal8Bit(std::strerror(err))),
                           Prompts::Kind::Error);
    // Copy results are reported only for a real copy; a cancelled or non-folder choice ends here
    // with an empty status line.
    if (!chosen || !gui::IsExistingFolder(*chosen)) return {};
    if (!r.message.empty()) {
        p_.prompts.Message(gui::FromBytes(r.message), Prompts::Kind::Error);
    } else if (r.errors > 0) {
        p_.prompts.Message(QStringLiteral("%1 files could not be copied; the log names them:\n%2")
                               .arg(r.errors)
                               .arg(gui::FromBytes(p_.logPath)),
                           Prompts::Kind::Warning);
    }
    return QStringLiteral("%1 files copied, %2 kept, %3 errors").arg(r.copied).arg(r.kept).arg(r.errors);
}

}  // namespace vantum
