/*
 * Builds the services that the preferences dialog uses and runs the dialog, reporting through
 * Closed the values before and after it so the window can react.
 */
#include "app/preferences_controller.h"

#include <QAction>

#include "cleaning/temp_types.h"
#include "settings/settings_path.h"

namespace vantum::app {

prefs::PreferencesServices PreferencesController::DesktopServices(const std::string& settingsPath) {
    prefs::PreferencesServices s = prefs::DesktopPreferencesServices();
    // The list path is the settings path with a ".tpl" extension; it is captured by value, so the
    // lambda does not depend on settingsPath. The lambda returns whatever error text the writer
    // left.
    s.rebuildTempList = [list = settings::ReplaceExtension(settingsPath, ".tpl")] {
        std::string error;
        cleaning::WriteDefaultTempTypes(list, &error);
        return error;
    };
    return s;
}

PreferencesController::PreferencesController(Parts parts) : QObject(parts.parent), p_(std::move(parts)) {
    connect(p_.action, &QAction::triggered, this, &PreferencesController::ShowPreferences);
}

void PreferencesController::ShowPreferences() {
    prefs::TPreferences_Form form(p_.settingsPath, p_.prompts, p_.services, p_.parent);
    form.exec();
    const prefs::PreferenceValues before = form.ValuesAtOpen();
    // When the dialog was not saved, after equals before, so listeners see no change.
    const prefs::PreferenceValues after = form.Saved() ? form.Values() : before;
    emit Closed(before, after);
}

bool SizeCountingChanged(const prefs::PreferenceValues& before, const prefs::PreferenceValues& after) {
    // Only these two values change how sizes are summed; any other change offers no rescan.
    return before.apparentSizes != after.apparentSizes || before.countSystemFolders != after.countSystemFolders;
}

}  // namespace vantum::app
