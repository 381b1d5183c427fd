#pragma once
// The window's actions that the charts carry out. The window creates them (captions, hints,
// shortcuts, icons) and hands them over; the charts connect them and set their state.

class QAction;

namespace vantum::views {

struct ChartActions {
    // Chart options; checkable.
    QAction* labels = nullptr;
    QAction* showLegend = nullptr;
    QAction* threeD = nullptr;
    QAction* explode = nullptr;
    QAction* ellipticPie = nullptr;
    QAction* freeSpace = nullptr;
    QAction* showHints = nullptr;  // the window's hint switch: off, the charts show no tool tips
    // Pie rotation; checkable, at most one checked.
    QAction* rotateLeft = nullptr;
    QAction* rotateRight = nullptr;
    // Bar paging.
    QAction* barsSpread = nullptr;
    QAction* barsUp = nullptr;
    QAction* barsDown = nullptr;
    QAction* barsNormal = nullptr;
};

}  // namespace vantum::views
