/*
 * Builds the shortcut page, wires its service callbacks to the window's navigation, status bar,
 * busy state and URL opener, and places it into the shortcuts page of the right-hand stack. Busy
 * work the page starts runs through RunBusyCommand with this controller's own sink, so RequestStop
 * reaches it.
 */
#include "app/shortcut_page_controller.h"

#include <QComboBox>
#include <QLayout>
#include <QStackedWidget>

#include "app/busy_command.h"
#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/window_layout.h"
#include "cleaning/pages/shortcut_page.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum::app {

ShortcutPageController::ShortcutPageController(Parts parts, QObject* parent)
    : QObject(parent), p_(std::move(parts)), sink_(p_.status, p_.escape) {
    cleaning::ShortcutPageServices s;
    s.prompts = &p_.prompts;
    s.currentPath = [this] { return gui::ToBytes(gui::WithoutTrailingSlash(p_.navigation.CurrentPath())); };
    s.runBusy = [this](const std::function<void(ProgressSink&)>& work) {
        RunBusyCommand({p_.states, p_.status, p_.escape, sink_, p_.prompts}, work);
    };
    s.status = [this](const QString& text) { p_.status.SetPanel(1, text); };
    s.showInPane = [this](const QString& folder) {
        p_.navigation.GoToPath(folder, true);
        // Going to the folder alone does not show it, so the explorer list page is brought to the
        // front as well.
        p_.rightPages->setCurrentIndex(kExplorerPage);
    };
    s.openExternal = [this](const QString& path) {
        // With no opener set, opening a path does nothing.
        if (p_.openUrl) p_.openUrl(QUrl::fromLocalFile(path));
    };
    s.showInHistory = [this](const QString& path) { p_.historyCombo->setEditText(path); };
    page_ = new cleaning::ShortcutPage(std::move(s));
    p_.rightPages->widget(kShortcutsPage)->layout()->addWidget(page_);
    // Nothing on the page starts while the window is busy (its own searches included).
    p_.states.RegisterTreeWidget(page_);
}

ShortcutPageController::~ShortcutPageController() = default;

}  // namespace vantum::app
