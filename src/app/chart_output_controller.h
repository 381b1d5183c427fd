#pragma once
// "Print visible chart", "Print tree view", "Copy bars/pies to clipboard" and "Save as picture".
// The charts and the tree list are found below their hosts, so the controller knows nothing of
// how the views are built. The print commands and "Save as picture" are enabled only while the
// right panel shows a chart (or, for the tree, while the list has rows).

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QStackedWidget;
class QTreeView;
class QWidget;

namespace vantum {
class Prompts;
}
namespace vantum::views {
class ChartView;
}

namespace vantum::app {

class CommandStates;

class ChartOutputController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QAction* actPrint;
        QAction* actPrintVST;
        QAction* actBarClbd;
        QAction* actPieClbd;
        QAction* actSaveAsPicture;
        QStackedWidget* pages;  // the right panel
        QWidget* barsHost;
        QWidget* piesHost;
        QWidget* sizeTreeHost;
        Prompts& prompts;
        CommandStates& states;
        std::function<bool()> haveFolder;  // there is a current folder
        QObject* parent = nullptr;
    };
    explicit ChartOutputController(Parts parts);

    // The chart of the page the right panel shows; null on a page without one.
    views::ChartView* VisibleChart() const;
    QTreeView* TreeView() const;

    void PrintChart();
    void PrintTree();
    void CopyChart(QWidget* host);
    void SaveAsPicture();

private:
    Parts p_;
};

}  // namespace vantum::app
