/*
 * Builds the temp page, wires its service callbacks to the size tree, navigation, status bar, busy
 * state and URL opener, and places it into the temp page of the right-hand stack. Busy work the
 * page starts goes through RunBusyCommand with this controller's own sink, which RequestStop
 * stops. The external explorer choice and the temp folders arrive later through SettingsLoaded,
 * and SaveTypes writes the types back.
 */
#include "app/temp_page_controller.h"

#include <QLayout>
#include <QStackedWidget>
#include <filesystem>
#include <optional>

#include "app/busy_command.h"
#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "app/window_layout.h"
#include "cleaning/pages/temp_page.h"
#include "core/size_tree.h"
#include "gui/prompts.h"
#include "settings/settings_path.h"

namespace vantum::app {

TempPageController::TempPageController(Parts parts, QObject* parent)
    : QObject(parent), p_(std::move(parts)), sink_(p_.status, p_.escape) {
    cleaning::TempPageServices s;
    s.prompts = &p_.prompts;
    s.topFolder = [this]() -> const TSizeFolder* { return p_.tree.Top(); };
    s.currentFolder = [this]() -> const TSizeFolder* { return p_.navigation.CurrentFolder(); };
    s.treeReloaded = p_.treeReloaded;
    s.runBusy = [this](const std::function<void(ProgressSink&)>& work) {
        RunBusyCommand({p_.states, p_.status, p_.escape, sink_, p_.prompts}, work);
    };
    s.status = [this](const QString& text) {
        p_.status.SetPanel(1, text);
        // Unlike on the shortcut page, a status text here also starts the status bar's third
        // timer.
        p_.status.StartTimer3();
    };
    s.showInPane = [this](const QString& folder) {
        p_.navigation.GoToPath(folder, true);
        p_.rightPages->setCurrentIndex(kExplorerPage);
    };
    s.openExternal = [this](const QString& path) {
        if (p_.openUrl) p_.openUrl(QUrl::fromLocalFile(path));
    };
    // Read on each call, so a later SettingsLoaded takes effect without rebuilding the page.
    s.useExternalExplorer = [this] { return externalExplorer_; };
    // Both files lie beside the settings file: the types file takes the settings file's name with
    // a .tpl extension, and the log is vantum.log in the same folder.
    s.typesPath = settings::ReplaceExtension(p_.settingsPath, ".tpl");
    s.logPath = (std::filesystem::path(p_.settingsPath).parent_path() / "vantum.log").string();
    page_ = new cleaning::TempPage(std::move(s));
    QWidget* host = p_.rightPages->widget(kTempPage);
    host->layout()->addWidget(page_);
    // Nothing on the page starts while the window is busy (its own searches included).
    p_.states.RegisterTreeWidget(page_);
}

TempPageController::~TempPageController() = default;

void TempPageController::SettingsLoaded(const std::vector<std::string>& tempFolders, bool useExternalExplorer) {
    externalExplorer_ = useExternalExplorer;
    // The types are loaded before the folders are set.
    page_->LoadTempTypes();
    page_->SetTempFolders(tempFolders);
}

void TempPageController::SaveTypes() {
    // An untouched list leaves its file as it is (or absent).
    if (page_->TempTypesChanged()) page_->SaveTempTypes();
}

}  // namespace vantum::app
