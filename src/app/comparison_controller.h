#pragma once
// "Compare with size tree...", "Stop comparing", "Show growth" and "Rank by growth": the tree
// shown is compared with an older stored tree (.vtr, or an ncdu/gdu export) of the same folder,
// and the views show each folder's change.
//
// The controller owns the older tree. Whenever a new tree is shown (scan, refresh, delete,
// open: the tree presenter tells) the comparison is made again against the new tree, as long
// as its top folder is the one compared before; otherwise the comparison ends. The views drop
// the comparison when they are cleared and the controller when the tree is dropped, so nothing
// ever points into a tree that was dropped.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/scan_progress.h"

class QAction;

namespace vantum {
class Prompts;
class TSizeTree;
}  // namespace vantum
namespace vantum::views {
struct Comparison;
}

namespace vantum::app {

class AnalyserViewsSlot;
class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class Navigation;

// Texts of the comparison.
inline constexpr const char* kCompareTitle = "Compare with size tree";
inline constexpr const char* kCompareFilter =
    "Vantu file (*.vtr)|*.vtr|ncdu or gdu export (*.json)|*.json|All files (*)|*";
inline constexpr const char* kComparingText = "Compared with %1: %2";
inline constexpr const char* kOtherTopQuestion =
    "The size tree in \"%1\" is of \"%2\", the tree shown is of \"%3\".\nCompare them anyway?";
inline constexpr const char* kEmptyTreeText = "\"%1\" holds no size tree.";
inline constexpr const char* kComparisonEndedText = "Comparison ended: the tree shown is of another folder";

class ComparisonController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TSizeTree& tree;
        Navigation& navigation;
        GaugeStatus& status;
        CommandStates& states;
        AnalyserViewsSlot& views;
        EscapeWatcher& escape;
        Prompts& prompts;
        QAction* actCompare;
        QAction* actStopCompare;
        QAction* actShowGrowth;
        QAction* actRankByGrowth;
        std::function<bool()> apparentSizes;  // the window's size setting, for exports
    };
    explicit ComparisonController(const Parts& parts, QObject* parent = nullptr);
    ~ComparisonController() override;

    // Asks for the older tree, reads it and shows the comparison.
    void actCompareExecute();
    // Reads fileName as the older tree and compares; false (after a message) when it cannot be
    // read or the user declined to compare trees of different folders.
    bool CompareWith(const QString& fileName);
    void StopComparing();
    // The tree shown (or a branch of it) is about to be dropped: what was matched goes.
    void TreeDropped();
    // A new tree is shown: compare again, or end the comparison when it is of another folder.
    void TreeShown();

    bool Comparing() const { return older_ != nullptr; }
    const views::Comparison* Current() const { return comparison_.get(); }

signals:
    void ComparisonChanged();

private:
    void Show();
    void UpdateActions();

    Parts p_;
    ScanProgressSink sink_;
    std::shared_ptr<const TSizeTree> older_;
    std::shared_ptr<const views::Comparison> comparison_;
    QString olderFile_;
    // Path of the tree shown's top folder when the comparison began (no trailing "/"): later
    // trees of that folder are compared again.
    std::string comparedTop_;
};

}  // namespace vantum::app
