/*
 * Runs the commands that build the size tree: the scan, the rescan and the refresh of one branch.
 * Each takes the busy state through CommandStates::BusyScope and marks itself running. Each
 * reports through ScanProgressSink and the gauge. Each shows its result through TreePresenter and
 * ends with CommandEnded, a sink reset and Finished, also after an exception. A stopped scan is
 * still shown: SizePartialTree sizes what was read before the presenter gets it.
 */
#include "app/scan_controller.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <exception>

#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/folder_history.h"
#include "app/gauge_status.h"
#include "app/history_controller.h"
#include "app/navigation.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "app/tree_presenter.h"
#include "core/scan.h"
#include "core/size_format.h"
#include "core/size_tree.h"

namespace vantum::app {

namespace {

// Marks the controller running for a scope.
class RunningScope {
public:
    // The flag is cleared on every way out of the scope, exceptions included, so Running() cannot
    // stay true after a failed scan.
    explicit RunningScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

QString ElapsedText(qint64 ms) { return QString::fromStdString(FormatElapsed(ms)); }

QString TreeStateText(double totalMB, bool partial, int unreadable) {
    QString text = QString::fromStdString(FormatSize(totalMB));
    if (partial) text += QStringLiteral(" (partial)");
    // Example: partial with 3 unreadable folders gives the total, then " (partial), 3 folders
    // could not be read".
    if (unreadable == 1) text += QStringLiteral(", 1 folder could not be read");
    else if (unreadable > 1) text += QStringLiteral(", %1 folders could not be read").arg(unreadable);
    return text;
}

std::vector<std::string> SizePartialTree(TSizeTree& tree, ProgressSink& sink) {
    // Folders the stopped descent created but never listed count as empty: listing them now
    // could mean the very folder the user stopped in.
    std::vector<std::string> unfinished;
    // An explicit stack with children pushed in reverse visits the folders in pre-order, in
    // SubFolders order. A negative ListedBytes marks a folder that was never listed; only those
    // with a path starting with '/' are zeroed.
    std::vector<TSizeFolder*> stack{tree.Root.get()};
    while (!stack.empty()) {
        TSizeFolder* f = stack.back();
        stack.pop_back();
        if (f != tree.Root.get() && f->ListedBytes < 0) {
            std::string path = f->Path();
            if (!path.empty() && path.front() == '/') {
                f->ListedBytes = 0;
                unfinished.push_back(std::move(path));
            }
        }
        for (auto it = f->SubFolders.rbegin(); it != f->SubFolders.rend(); ++it) stack.push_back(it->get());
    }
    // The progress position restarts and the range is set to FolderCount before SumBranch adds up
    // the sizes.
    tree.State.ProgressPos = 0;
    sink.StepStarted(ProgressSink::Step::Sizing);
    sink.SizeRange(tree.State.FolderCount);
    tree.SumBranch(tree.Root.get());
    return unfinished;
}

ScanController::ScanController(const Parts& parts, QObject* parent)
    : QObject(parent), p_(parts), sink_(parts.status, parts.escape) {}

void ScanController::ScanButtonClick(bool allDrives) {
    ScanAllDrives = allDrives;
    actRunExecute();
}

void ScanController::actRunExecute() {
    // A second command while one runs is ignored. CommandEnded runs only after the busy scope has
    // closed.
    if (p_.states.IsBusy()) return;
    p_.status.ShowGauge(100);
    {
        CommandStates::BusyScope busy(p_.states);
        const QString path = p_.navigation.CurrentPath();
        // "Scan all" proceeds even when the current path does not exist.
        if (gui::IsExistingFolder(path) || ScanAllDrives) {
            p_.historyCombo->setEditText(path);
            p_.history.AddToHistory();
            ScanDriver(path);
        }
    }
    p_.status.CommandEnded();
}

void ScanController::Rescan() {
    if (p_.states.IsBusy() || p_.tree.Root->SubFolders.empty()) return;
    // The first subfolder of the root is the top that was scanned; for all drives the path stays
    // empty, since ScanDriver then goes by ScanAllDrives.
    const QString path = ScanAllDrives ? QString() : gui::FromBytes(p_.tree.Root->SubFolders.front()->Path());
    p_.status.ShowGauge(100);
    ScanDriver(path);
    p_.status.CommandEnded();
}

void ScanController::ScanDriver(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    CommandStates::BusyScope busy(p_.states);
    RunningScope running(running_);
    try {
        if (gui::IsExistingFolder(path) || ScanAllDrives) {
            p_.status.SetPanel(1, QStringLiteral("Counting folders"));
            // An Escape from before this scan must not end it.
            p_.escape.ClearAbort();
            sink_.Pump();
            // The old tree is dropped before scanning into it, so no view keeps its folders.
            p_.presenter.DropTree();

            const std::string target = ScanAllDrives ? std::string(kAllDrives) : gui::ToBytes(gui::WithTrailingSlash(path));
            const ScanOptions options{CountSystemFolders, ApparentSizes, 0};
            ScanResult r = vantum::Scan(p_.tree, target, options, sink_);
            TreeNotes notes;
            notes.unreadable = r.unreadable;
            if (r.aborted) {
                notes.partial = true;
                // The sink scope covers only the partial sizing pass.
                SinkScope sinkScope(p_.tree, sink_);
                notes.unfinished = SizePartialTree(p_.tree, sink_);
            }
            if (ScanAllDrives) p_.navigation.GoToPath(QString::fromLatin1(kAllDrivesText), false);
            p_.presenter.ShowTree(r.top, TreePresenter::Origin::Scan, notes);
        }
    } catch (const std::exception& e) {
        // What the failed scan built is never shown; nothing may keep a part of it.
        p_.presenter.DropTree();
        p_.prompts.Message(QString::fromLocal8Bit(e.what()), Prompts::Kind::Error);
    }
    // The elapsed time is shown and the sink reset on success, abort and error alike; without the
    // reset, a stop request would carry over into the next command.
    p_.status.SetPanel(1, ElapsedText(clock.elapsed()));
    p_.status.CommandEnded();
    sink_.Reset();
    emit Finished();
}

void ScanController::RefreshBranch(TSizeFolder* folder) {
    if (!folder || p_.states.IsBusy()) return;
    {
        CommandStates::BusyScope busy(p_.states);
        RunningScope running(running_);
        try {
            p_.presenter.DropBranch(folder);
            p_.escape.ClearAbort();
            // The gauge runs over the folders found; the size pass sets its range.
            p_.status.ShowGauge(100);
            // This is taken before the refresh, which may replace the folder that Top returns.
            const bool wasTop = folder == p_.tree.Top();
            vantum::RefreshBranch(p_.tree, folder, CountSystemFolders, sink_);
            TSizeFolder* top = p_.tree.Top();
            std::optional<TreeNotes> notes;
            // A complete rescan of the top makes a stopped scan whole again.
            if (wasTop && !sink_.Stopped()) notes = TreeNotes{};
            p_.status.SetPanel(1, QString());
            p_.presenter.ShowTree(top, TreePresenter::Origin::Refresh, notes);
        } catch (const std::exception& e) {
            p_.prompts.Message(QString::fromLocal8Bit(e.what()), Prompts::Kind::Error);
        }
    }
    p_.status.CommandEnded();
    sink_.Reset();
    emit Finished();
}

// This only marks the sink; the descent ends when it next checks it.
void ScanController::RequestStop() { sink_.Stop(); }

}  // namespace vantum::app
