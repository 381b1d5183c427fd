/*
 * Keeps the sort mode for the tree list and the charts, and turns the two sort actions into
 * checked choices. A triggered action sets the mode, updates the check marks, re-sorts the list
 * and redraws the charts for the current folder. SetSortMode only records the mode and the marks.
 */
#include "app/sort_mode.h"

#include <QAction>

#include "app/analyser_views.h"

namespace vantum::app {

using views::SortMode;

SortModeSwitch::SortModeSwitch(QAction* sortName, QAction* sortSize, AnalyserViewsSlot& views,
                               std::function<TSizeFolder*()> currentFolder, QObject* parent)
    : QObject(parent), sortName_(sortName), sortSize_(sortSize), views_(views),
      currentFolder_(std::move(currentFolder)) {
    connect(sortName_, &QAction::triggered, this, [this] { Choose(SortMode::ByName); });
    connect(sortSize_, &QAction::triggered, this, [this] { Choose(SortMode::BySize); });
    SetChecks();
}

void SortModeSwitch::SetSortMode(SortMode mode) {
    mode_ = mode;
    SetChecks();
}

void SortModeSwitch::ApplySortMode() {
    TSizeFolder* current = currentFolder_();
    // Without a current folder nothing is sorted, and the check marks stay as they are.
    if (!current) return;
    views_->ApplySortMode(mode_, current);
    SetChecks();
}

void SortModeSwitch::Choose(SortMode mode) {
    mode_ = mode;
    SetChecks();
    ApplySortMode();
    // The charts follow the new order.
    if (TSizeFolder* current = currentFolder_()) views_->ShowFolderCharts(current);
}

void SortModeSwitch::SetChecks() {
    sortName_->setChecked(mode_ == SortMode::ByName);
    sortSize_->setChecked(mode_ == SortMode::BySize);
}

}  // namespace vantum::app
