/*
 * Wires the page buttons, the left panel buttons and the view actions to the two page stacks, the
 * splitter and the views. The page buttons and the right page stack are kept in step both ways: a
 * click sets the page, and any change of page, from whatever code, checks that page's button. The
 * explorer panel's width is the splitter's first size, read by DirPanelWidth and set by
 * SetDirPanelWidth; remembered_ holds the width that the next panel toggle works from.
 */
#include "app/view_switches.h"

#include <QAction>
#include <QComboBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

#include "app/analyser_views.h"
#include "app/gauge_status.h"
#include "app/layout_rules.h"
#include "app/navigation.h"
#include "app/tip_window.h"

namespace vantum::app {

namespace {
// The explorer panel's width when "Full Size Tree" is switched off.
constexpr int kRestoredPanelWidth = 200;
}  // namespace

ViewSwitches::ViewSwitches(Parts parts, QObject* parent) : QObject(parent), p_(std::move(parts)) {
    // Button i opens right page i; the buttons were created in RightPage order, so the index is
    // both.
    for (int i = 0; i < kRightPageCount; ++i)
        connect(p_.pageButtons[static_cast<size_t>(i)], &QToolButton::clicked, this, [this, i] { PageButtonClick(i); });
    // Page changes made elsewhere, such as by the settings or the presenter, still check the
    // matching button; indexes outside the button range are ignored.
    connect(p_.rightPages, &QStackedWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < kRightPageCount) p_.pageButtons[static_cast<size_t>(i)]->setChecked(true);
    });
    p_.pageButtons[0]->setChecked(true);
    connect(p_.explorerTreeButton, &QToolButton::clicked, this, &ViewSwitches::ExplorerTreeButtonClick);
    connect(p_.sizeTreeButton, &QToolButton::clicked, this, &ViewSwitches::SizeTreeButtonClick);

    connect(p_.actToggleDirTree, &QAction::triggered, this, &ViewSwitches::ToggleDirTree);
    connect(p_.actToggleCharts, &QAction::triggered, this, &ViewSwitches::SetFullSizeTree);
    connect(p_.actFolderHistory, &QAction::triggered, this, &ViewSwitches::SetHistoryShown);
    connect(p_.actShowHints2, &QAction::triggered, this, &ViewSwitches::SetHintsShown);
    connect(p_.blueDesign, &QAction::triggered, this, [this] {
        if (p_.applyColorScheme) p_.applyColorScheme();
    });
    p_.actShowHints2->setChecked(true);
    // The chart pane alone may collapse, overriding the splitter's non-collapsible children, so
    // "Full Size Tree" can push it to zero width.
    p_.splitter->setCollapsible(1, true);
}

void ViewSwitches::PageButtonClick(int page) {
    if (page < 0 || page >= kRightPageCount) return;
    const bool haveFolder = p_.navigation.CurrentFolder() != nullptr;
    switch (page) {
    case kBarsPage:
    case kPiesPage:
        // The bar and pie pages bring the size tree into the left panel only while a folder is
        // current; otherwise the left page stays as it is.
        if (haveFolder) p_.leftPages->setCurrentIndex(kSizeTreePage);
        break;
    case kExplorerPage:
        p_.leftPages->setCurrentIndex(kExplorerTreePage);
        break;
    default:
        break;
    }
    p_.rightPages->setCurrentIndex(page);
}

void ViewSwitches::ExplorerTreeButtonClick() {
    p_.leftPages->setCurrentIndex(kExplorerTreePage);
    // Switching to the explorer tree also selects the current path in it again.
    p_.navigation.GoToPath(p_.navigation.CurrentPath(), true);
}

void ViewSwitches::SizeTreeButtonClick() { p_.leftPages->setCurrentIndex(kSizeTreePage); }

int ViewSwitches::DirPanelWidth() const {
    const QList<int> sizes = p_.splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.front();
}

void ViewSwitches::SetDirPanelWidth(int width) {
    // The panel keeps at least 1 pixel and at most the splitter's width less its handle: with a
    // splitter 800 wide and a 5-pixel handle, total is 795 and a request for 1000 gives sizes
    // {795, 0}.
    const int total = std::max(p_.splitter->width() - p_.splitter->handleWidth(), 2);
    width = std::clamp(width, 1, total);
    p_.splitter->setSizes({width, std::max(total - width, 0)});
}

void ViewSwitches::ToggleDirTree() {
    // Both the new width and the width to remember come from ToggleDirPanel, given the current
    // width, the remembered one and the window width.
    DirPanelToggle t = ToggleDirPanel(DirPanelWidth(), remembered_, p_.window->width());
    remembered_ = t.remembered;
    SetDirPanelWidth(t.panelWidth);
}

void ViewSwitches::SetFullSizeTree(bool on) {
    p_.leftPages->setCurrentIndex(kSizeTreePage);
    // The whole window width is asked for, which the clamp turns into all of the splitter, leaving
    // the charts at zero.
    if (on) SetDirPanelWidth(p_.window->width());
    else SetDirPanelWidth(kRestoredPanelWidth);
    p_.views->SetFullSizeTree(on);
}

void ViewSwitches::SetHistoryShown(bool on) {
    p_.actFolderHistory->setChecked(on);
    p_.historyBar->setVisible(on);
    p_.historyCombo->setVisible(on);
    p_.status.UpdateExplorerSpacer();
}

bool ViewSwitches::HistoryShown() const { return p_.actFolderHistory->isChecked(); }

void ViewSwitches::SetHintsShown(bool on) {
    p_.actShowHints2->setChecked(on);
    p_.tips.SetHintsEnabled(on);
}

void ViewSwitches::WindowResized() {
    // Only while "Full Size Tree" is checked does the panel follow the new width; otherwise the
    // splitter keeps its sizes.
    if (p_.actToggleCharts->isChecked()) SetFullSizeTree(true);
}

}  // namespace vantum::app
