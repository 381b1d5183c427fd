/*
 * Runs the file search over the whole tree or the current folder. It asks for a pattern, then
 * walks the tree in the busy state, with sink_ for progress and Escape. The hits are then shown in
 * a TFindFileForm; when there are too many, saving them is offered instead. RequestStop marks the
 * search as stopped, so no result window opens afterwards. runForm_ shows the form, by default
 * with exec.
 */
#include "app/file_search_controller.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <exception>
#include <optional>

#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "core/size_tree.h"

namespace vantum::app {

namespace {

// The arrow instead of the hourglass while a dialog waits for the user.
class ArrowCursorScope {
public:
    ArrowCursorScope() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursorScope() { QApplication::restoreOverrideCursor(); }
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;
};

}  // namespace

FileSearchController::FileSearchController(Parts parts, QObject* parent)
    : QObject(parent), actFindFiles(parts.actFindFiles), actfindfilescurrent(parts.actfindfilescurrent),
      p_(std::move(parts)), sink_(p_.status, p_.escape) {
    connect(actFindFiles, &QAction::triggered, this, [this] { FindFiles(true); });
    connect(actfindfilescurrent, &QAction::triggered, this, [this] { FindFiles(false); });
    runForm_ = [](TFindFileForm& form) { form.exec(); };
}

void FileSearchController::RequestStop() {
    // Set before the sink is stopped, so that FindFiles skips the result window when the walk
    // returns.
    stopRequested_ = true;
    sink_.Stop();
}

void FileSearchController::FindFiles(bool wholeTree) {
    if (p_.states.IsBusy()) return;
    stopRequested_ = false;
    TSizeFolder* current = p_.navigation.CurrentFolder();
    // The whole tree starts at the top, otherwise the walk starts at the current folder; a current
    // folder is needed either way.
    TSizeFolder* start = wholeTree ? p_.tree.Top() : current;
    if (!current || !start) {
        p_.prompts.Message(QString::fromLatin1(kScanFirstText), Prompts::Kind::Information);
        return;
    }
    std::vector<std::string> files;
    {
        // Busy from the question on: the walk reads the tree while the window keeps painting.
        std::optional<CommandStates::BusyScope> busy(std::in_place, p_.states);
        // Only the whole-tree walk gets a gauge, sized by its folder count with at least 1, so
        // that a count of 0 still gives a range.
        if (wholeTree) p_.status.ShowGauge(std::max(1, p_.tree.CountFolders(start)));

        std::string pattern;
        {
            ArrowCursorScope arrow;
            // A cancelled box searches for the empty pattern, which finds nothing.
            std::optional<QString> answer = p_.prompts.Input(
                QString::fromLatin1(kSearchCaption), gui::FromBytes(SearchPrompt(start->Path())), QString());
            if (answer) pattern = gui::ToBytes(*answer);
        }

        p_.escape.EscapePressed = false;
        p_.escape.ClearAbort();
        sink_.Reset();
        try {
            files = FindFilesInTree(*start, pattern, sink_, wholeTree).paths;
        } catch (const std::exception& e) {
            // The busy state ends before the message is shown.
            busy.reset();
            p_.prompts.Message(QString::fromLocal8Bit(e.what()), Prompts::Kind::Error);
            p_.status.CommandEnded();
            return;
        }
    }
    // The search is over: no gauge under the result window.
    p_.status.CommandEnded();
    if (stopRequested_) return;  // the window is closing: no result window
    // An empty result still opens the window, with kNoItemFound as its only line.
    if (files.empty()) files.emplace_back(kNoItemFound);

    TFindFileForm form(p_.prompts, p_.openFolder, sortState_, p_.formParent);
    form.SetThefiles(&files);
    ShowOrSave(form, files.size());
}

void FileSearchController::ShowOrSave(TFindFileForm& form, std::size_t hits) {
    // At kMaxShownHits or more, the form is never filled; a Yes saves the list instead, and a No
    // shows and saves nothing.
    if (hits < kMaxShownHits) {
        form.Fill();
        runForm_(form);
        return;
    }
    if (p_.prompts.Ask(QString::fromLatin1(kTooManyHitsQuestion), Prompts::Buttons::YesNo, Prompts::Kind::Warning) ==
        Prompts::Answer::Yes)
        form.SaveList();
}

}  // namespace vantum::app
