#pragma once
// The sort mode shared by the tree list and the charts, and its two commands. This is the one
// place that keeps it: the views get it with each sort or drawing.

#include <QObject>
#include <functional>

#include "views/sort_mode.h"

class QAction;

namespace vantum {
class TSizeFolder;
}

namespace vantum::app {

class AnalyserViewsSlot;

class SortModeSwitch : public QObject {
    Q_OBJECT
public:
    SortModeSwitch(QAction* sortName, QAction* sortSize, AnalyserViewsSlot& views,
                   std::function<TSizeFolder*()> currentFolder, QObject* parent = nullptr);

    views::SortMode Mode() const { return mode_; }
    // The mode read from the settings; sets the check marks, sorts nothing.
    void SetSortMode(views::SortMode mode);
    // Re-sorts the tree list in the current mode; nothing while there is no current folder.
    // The charts take the mode at their next drawing.
    void ApplySortMode();

private:
    // A sort command: the new mode, the list re-sorted and the charts redrawn.
    void Choose(views::SortMode mode);
    void SetChecks();

    QAction* sortName_;
    QAction* sortSize_;
    AnalyserViewsSlot& views_;
    std::function<TSizeFolder*()> currentFolder_;
    views::SortMode mode_ = views::SortMode::ByName;
};

}  // namespace vantum::app
