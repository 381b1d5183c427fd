#pragma once
// Every action of the main window with its caption, hint and shortcut, and the main menu built
// from them: the one place they are created. Controllers and views get the actions they carry
// out. An action whose command is missing (not built yet, or the size views are not in the
// window) stays in its place, disabled with a tool tip saying so.

#include <QAction>
#include <QString>
#include <vector>

#include "views/chart_actions.h"

class QMenuBar;
class QObject;

namespace vantum::app {

inline constexpr const char* kNotAvailableYet = "Not available yet";

struct AppActions {
    // File
    QAction* actBrowseDir = nullptr;
    QAction* actRun = nullptr;
    QAction* actrefresh = nullptr;
    QAction* actUpOneDir = nullptr;
    QAction* actSave = nullptr;
    QAction* actExport = nullptr;
    QAction* actOpen = nullptr;
    QAction* actCompare = nullptr;      // compare the tree shown with an older stored tree
    QAction* actStopCompare = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrintVST = nullptr;
    QAction* actExit = nullptr;
    // View
    QAction* actFolderHistory = nullptr;
    QAction* actToggleDirTree = nullptr;
    QAction* actToggleCharts = nullptr;
    QAction* actExpandSizeTree = nullptr;
    QAction* Action5 = nullptr;
    QAction* Action8 = nullptr;  // "Blue Design", not in the menu
    // Chart view
    QAction* act3D = nullptr;
    QAction* actExplode = nullptr;
    QAction* actLabels = nullptr;
    QAction* actshowLegend = nullptr;
    QAction* actFreeSpace = nullptr;
    QAction* actElypticPie = nullptr;
    QAction* actRotateLeft = nullptr;
    QAction* actRotateRight = nullptr;
    QAction* actSortName = nullptr;
    QAction* actSortSize = nullptr;
    QAction* actShowGrowth = nullptr;   // the bar chart shows growth while comparing
    QAction* actRankByGrowth = nullptr; // the ranking ranks by growth while comparing
    QAction* actBarsSpread = nullptr;   // bar paging, also over the bar chart
    QAction* actBarsUp = nullptr;
    QAction* actBarsDown = nullptr;
    QAction* actBarsNormal = nullptr;
    // Size tree list and chart pop-ups
    QAction* actFindFiles = nullptr;
    QAction* actfindfilescurrent = nullptr;
    // Functions
    QAction* actSaveAsPicture = nullptr;
    QAction* actBarClbd = nullptr;
    QAction* actPieClbd = nullptr;
    // Tools
    QAction* actPreferences = nullptr;
    // Help
    QAction* actAbout = nullptr;
    QAction* actCheckForUpdate = nullptr;
    QAction* acthelp = nullptr;
    QAction* actHelpCnt = nullptr;
    QAction* actHelpIDX = nullptr;
    // Tool bars only
    QAction* actShowHints2 = nullptr;
    QAction* actHardDiskSpace = nullptr;
    QAction* actBack = nullptr;
    // The traces page's one-click cleaners (its first row of buttons shows them).
    QAction* actClearIECache = nullptr;
    QAction* actCleanIEHistory = nullptr;
    QAction* actClearDocs = nullptr;
    QAction* actClearMedia = nullptr;
    QAction* actClearURL = nullptr;

    std::vector<QAction*> all;

    // The action with this object name, or null.
    QAction* Find(const QString& name) const;
    // The actions the charts carry out.
    views::ChartActions ForCharts() const;
};

// Creates every action as a child of owner (window-wide shortcuts).
AppActions CreateActions(QObject* owner);
// The traces page's actions, with the captions and hints of the page's buttons (CreateActions
// calls it).
void CreateTracesActions(AppActions& actions, QObject* owner);
// Marks an action whose command is missing: disabled, with the tool tip saying so.
void MarkNotAvailable(QAction* action);
// Its command is there (again): enabled, with its own hint back.
void MarkAvailable(QAction* action);
// Fills the menu bar with the menus of the main menu.
void BuildMainMenu(QMenuBar* bar, const AppActions& a);

}  // namespace vantum::app
