#pragma once
// Puts the temp page into the window: the size tree, the busy state with gauge and Escape,
// status panel 1, the explorer pane and the desktop's "open" reach the page from here; the
// temp-file types are read at start and written at exit beside the settings file.

#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

#include "app/scan_progress.h"

class QStackedWidget;

namespace vantum {
class Prompts;
class TSizeTree;
}  // namespace vantum

namespace vantum::cleaning {
class TempPage;
}

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class Navigation;

class TempPageController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TSizeTree& tree;
        QStackedWidget* rightPages;  // FlatPageControl1: the page goes into it, the explorer list is shown
        Navigation& navigation;
        GaugeStatus& status;
        CommandStates& states;
        EscapeWatcher& escape;
        Prompts& prompts;
        std::function<bool()> treeReloaded;
        std::function<bool(const QUrl&)> openUrl;
        std::string settingsPath;  // the .tpl file and the in-use log lie beside it
    };
    explicit TempPageController(Parts parts, QObject* parent = nullptr);
    ~TempPageController() override;

    cleaning::TempPage* Page() const { return page_; }
    // After the settings were read: the types from their file, the folders from the settings.
    void SettingsLoaded(const std::vector<std::string>& tempFolders, bool useExternalExplorer);
    // At exit: the types back to their file when they were changed.
    void SaveTypes();
    // Ends a running search or clean at its next check (the window is closing).
    void RequestStop() { sink_.Stop(); }

private:
    Parts p_;
    ScanProgressSink sink_;
    cleaning::TempPage* page_ = nullptr;
    bool externalExplorer_ = false;
};

}  // namespace vantum::app
