#pragma once
// The window's switches: the page buttons (and the left page each one brings along), the
// explorer panel collapse, "Full Size Tree", the history bar, tool tips on/off and "Blue Design".

#include <QObject>
#include <array>
#include <functional>

#include "app/window_layout.h"

class QAction;
class QComboBox;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace vantum::app {

class AnalyserViewsSlot;
class GaugeStatus;
class Navigation;
class TipController;

class ViewSwitches : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window;  // the panel widths are measured against it
        QSplitter* splitter;
        QStackedWidget* leftPages;   // FPC2
        QStackedWidget* rightPages;  // FlatPageControl1
        std::array<QToolButton*, kRightPageCount> pageButtons;
        QToolButton* explorerTreeButton;
        QToolButton* sizeTreeButton;
        QWidget* historyBar;  // the panel around the history combo
        QComboBox* historyCombo;
        QAction* actToggleDirTree;
        QAction* actToggleCharts;
        QAction* actFolderHistory;
        QAction* actShowHints2;
        QAction* blueDesign;  // Action8
        Navigation& navigation;
        GaugeStatus& status;
        AnalyserViewsSlot& views;
        TipController& tips;
        std::function<void()> applyColorScheme;
    };
    explicit ViewSwitches(Parts parts, QObject* parent = nullptr);

    // Right page by index, as its page button does it.
    void PageButtonClick(int page);
    void ExplorerTreeButtonClick();
    void SizeTreeButtonClick();

    void ToggleDirTree();
    int DirPanelWidth() const;
    void SetDirPanelWidth(int width);
    int RememberedPanelWidth() const { return remembered_; }

    void SetFullSizeTree(bool on);
    void SetHistoryShown(bool on);
    bool HistoryShown() const;
    void SetHintsShown(bool on);

    // The window's size changed: "Full Size Tree" spans the new width.
    void WindowResized();

private:
    Parts p_;
    int remembered_ = 0;
};

}  // namespace vantum::app
