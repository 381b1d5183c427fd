/*
 * Holds an older stored tree and a comparison between it and the tree shown, and hands that
 * comparison to the analyser views. CompareWith reads the older file in the busy state with the
 * gauge. It checks that both trees share a top folder, or asks, and then replaces any earlier
 * comparison. TreeShown and TreeDropped follow the presenter's changes to the tree shown.
 * StopComparing clears the views before it releases the trees. While comparing, the status bar's
 * tree state carries a "Compared with" suffix.
 */
#include "app/comparison_controller.h"

#include <QAction>
#include <QFileInfo>
#include <exception>

#include "app/analyser_views.h"
#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "core/size_tree.h"
#include "core/stored_tree.h"
#include "core/tree_file.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "views/comparison.h"

namespace vantum::app {

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

ComparisonController::ComparisonController(const Parts& parts, QObject* parent)
    : QObject(parent), p_(parts), sink_(parts.status, parts.escape) {
    connect(p_.actCompare, &QAction::triggered, this, &ComparisonController::actCompareExecute);
    connect(p_.actStopCompare, &QAction::triggered, this, &ComparisonController::StopComparing);
    connect(p_.actShowGrowth, &QAction::toggled, this,
            [this](bool on) { p_.views->SetShowGrowth(on, p_.navigation.CurrentFolder()); });
    connect(p_.actRankByGrowth, &QAction::toggled, this,
            [this](bool on) { p_.views->SetRankByGrowth(on, p_.navigation.CurrentFolder()); });
    // Compare needs a tree shown. The other three need a comparison, which Comparing reports for
    // as long as the older tree is held.
    p_.states.RegisterTreeCommand(p_.actCompare, [this] { return p_.tree.Top() != nullptr; });
    for (QAction* a : {p_.actStopCompare, p_.actShowGrowth, p_.actRankByGrowth})
        p_.states.RegisterTreeCommand(a, [this] { return Comparing(); });
}

ComparisonController::~ComparisonController() = default;

void ComparisonController::actCompareExecute() {
    if (p_.states.IsBusy() || !p_.tree.Top()) return;
    std::optional<Prompts::FileChoice> choice =
        p_.prompts.OpenFile(QString::fromLatin1(kCompareTitle), QString::fromLatin1(kCompareFilter),
                            QString::fromLatin1(kTreeFileExtension), QString());
    if (!choice || choice->path.isEmpty()) return;
    CompareWith(choice->path);
}

bool ComparisonController::CompareWith(const QString& fileName) {
    const TSizeFolder* top = p_.tree.Top();
    if (p_.states.IsBusy() || !top) return false;
    // The file is read into a fresh tree, so a failed read leaves the current comparison
    // untouched.
    auto older = std::make_shared<TSizeTree>();
    // An empty apparentSizes function counts as false.
    older->SetApparentSizes(p_.apparentSizes && p_.apparentSizes());
    QString error;
    {
        CommandStates::BusyScope busy(p_.states);
        // The reader sets the real range.
        p_.status.ShowGauge(1000);
        p_.escape.ClearAbort();
        sink_.Reset();
        // The reader reports through sink_. The sink is detached again before the scope ends, so
        // the tree keeps no pointer to it.
        older->SetProgressSink(&sink_);
        try {
            LoadStoredTree(*older, gui::ToBytes(fileName));
        } catch (const std::exception& e) {
            // The text is kept and shown only after the busy state and the gauge have ended.
            error = QString::fromLocal8Bit(e.what());
        }
        older->SetProgressSink(nullptr);
        sink_.Reset();
    }
    p_.status.CommandEnded();
    // A file that reads without error but yields no top folder is reported with kEmptyTreeText.
    if (error.isEmpty() && !older->Top()) error = QString::fromLatin1(kEmptyTreeText).arg(fileName);
    if (!error.isEmpty()) {
        p_.prompts.Message(error, Prompts::Kind::Error);
        return false;
    }
    // The command's events may have changed the tree shown (never while busy, but be sure).
    top = p_.tree.Top();
    if (!top) return false;
    const std::string newerTop = WithoutTrailingSlash(top->Path());
    const std::string olderTop = WithoutTrailingSlash(older->Top()->Path());
    // Trees with different top folders are compared only after a Yes; No returns and leaves any
    // earlier comparison in place.
    if (newerTop != olderTop &&
        p_.prompts.Ask(QString::fromLatin1(kOtherTopQuestion)
                           .arg(fileName, gui::FromBytes(olderTop), gui::FromBytes(newerTop)),
                       Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return false;

    // A comparison shown before ends first: the views drop it before its trees go.
    if (Comparing()) StopComparing();
    older_ = std::move(older);
    olderFile_ = fileName;
    // Later trees are tested against comparedTop_ in TreeShown.
    comparedTop_ = newerTop;
    comparison_ = views::MakeComparison(older_, p_.tree);
    Show();
    return true;
}

// Only the matched result goes; older_ stays, so Comparing stays true and TreeShown can rebuild
// against the next tree.
void ComparisonController::TreeDropped() { comparison_.reset(); }

void ComparisonController::TreeShown() {
    if (!Comparing()) return;
    // The old result refers to the tree that was replaced, so it goes before anything else.
    comparison_.reset();
    const TSizeFolder* top = p_.tree.Top();
    // No tree, or a tree of another top folder, ends the comparison; when a tree is shown, its
    // state text says why.
    if (!top || WithoutTrailingSlash(top->Path()) != comparedTop_) {
        StopComparing();
        if (top) p_.status.SetTreeState(p_.status.TreeState() + QStringLiteral("  -  ") +
                                        QString::fromLatin1(kComparisonEndedText));
        return;
    }
    comparison_ = views::MakeComparison(older_, p_.tree);
    Show();
}

void ComparisonController::Show() {
    TSizeFolder* current = p_.navigation.CurrentFolder();
    p_.views->SetShowGrowth(p_.actShowGrowth->isChecked(), nullptr);
    p_.views->SetRankByGrowth(p_.actRankByGrowth->isChecked(), nullptr);
    p_.views->SetComparison(comparison_, current);
    // The top folder's growth is the whole tree's change; with no entry, or empty text, the status
    // says "no change".
    const FolderChange* total = comparison_->diff.Find(p_.tree.Top());
    QString change = total ? views::ChangeText(total->Growth()) : QString();
    if (change.isEmpty()) change = QStringLiteral("no change");
    p_.status.SetTreeState(p_.status.TreeState() + QStringLiteral("  -  ") +
                           QString::fromLatin1(kComparingText).arg(QFileInfo(olderFile_).fileName(), change));
    UpdateActions();
}

void ComparisonController::StopComparing() {
    if (!Comparing()) return;
    // The views let go of the comparison before the older tree goes.
    p_.views->SetComparison(nullptr, p_.navigation.CurrentFolder());
    const QString state = p_.status.TreeState();
    // The suffix is found by the part of kComparingText before its first %, "Compared with ",
    // after the separator; the state is cut there, and a state without it is left alone.
    const int mark = state.indexOf(QStringLiteral("  -  ") + QString::fromLatin1(kComparingText).section('%', 0, 0));
    if (mark >= 0) p_.status.SetTreeState(state.left(mark));
    comparison_.reset();
    older_.reset();
    olderFile_.clear();
    comparedTop_.clear();
    UpdateActions();
}

void ComparisonController::UpdateActions() {
    // Re-evaluates the enabled states first, so listeners of ComparisonChanged see them current.
    p_.states.Update();
    emit ComparisonChanged();
}

}  // namespace vantum::app
