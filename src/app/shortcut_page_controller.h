#pragma once
// Puts the shortcut page into the window: the busy state with gauge and Escape, status panel
// 1, the current folder, the explorer pane, the history combo and the desktop's "open" reach
// the page from here.

#include <QObject>
#include <QUrl>
#include <functional>

#include "app/scan_progress.h"

class QComboBox;
class QStackedWidget;

namespace vantum {
class Prompts;
}

namespace vantum::cleaning {
class ShortcutPage;
}

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class Navigation;

class ShortcutPageController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QStackedWidget* rightPages;  // FlatPageControl1: the page goes into it, the explorer list is shown
        QComboBox* historyCombo;
        Navigation& navigation;
        GaugeStatus& status;
        CommandStates& states;
        EscapeWatcher& escape;
        Prompts& prompts;
        std::function<bool(const QUrl&)> openUrl;
    };
    explicit ShortcutPageController(Parts parts, QObject* parent = nullptr);
    ~ShortcutPageController() override;

    cleaning::ShortcutPage* Page() const { return page_; }
    // Ends a running search or delete at its next check (the window is closing).
    void RequestStop() { sink_.Stop(); }

private:
    Parts p_;
    ScanProgressSink sink_;
    cleaning::ShortcutPage* page_ = nullptr;
};

}  // namespace vantum::app
