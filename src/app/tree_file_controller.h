#pragma once
// "Save size tree as", "Open stored size tree" and the reload of a size-tree file named on the
// command line. A reloaded tree is shown like a scanned one and marked as reloaded until the
// next scan. Each command runs with the window busy and leaves cursor, gauge and views right
// also when it fails.

#include <QObject>
#include <QString>

#include "app/scan_progress.h"

class QAction;

namespace vantum {
class Prompts;
class TSizeTree;
}  // namespace vantum

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class Navigation;
class TreePresenter;

class TreeFileController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QAction* actSave;  // enabled while there is a current folder
        QAction* actOpen;  // always enabled
        TSizeTree& tree;
        Navigation& navigation;
        GaugeStatus& status;
        CommandStates& states;
        TreePresenter& presenter;
        EscapeWatcher& escape;
        Prompts& prompts;
    };
    explicit TreeFileController(const Parts& parts, QObject* parent = nullptr);

    void actSaveExecute();
    void actOpenExecute();
    // The reload steps: empties views and tree, reads the file, shows the tree marked as
    // reloaded. No dialog, gauge or Timer3; an error is shown and leaves nothing displayed.
    // Returns whether the tree was read.
    bool ReloadTreeFile(const QString& fileName);

    // Whether the tree shown was read from a file (the marks on both charts).
    bool TreeReloaded() const;

private:
    Parts p_;
    ScanProgressSink sink_;
};

}  // namespace vantum::app
