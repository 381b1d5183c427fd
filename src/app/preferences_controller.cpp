#include "app/preferences_controller.h"

#include <QAction>

namespace vantum::app {

PreferencesController::PreferencesController(Parts parts) : QObject(parts.parent), p_(std::move(parts)) {
    connect(p_.action, &QAction::triggered, this, &PreferencesController::ShowPreferences);
}

void PreferencesController::ShowPreferences() {
    prefs::TPreferences_Form form(p_.settingsPath, p_.prompts, p_.services, p_.parent);
    form.exec();
    const prefs::PreferenceValues before = form.ValuesAtOpen();
    const prefs::PreferenceValues after = form.Saved() ? form.Values() : before;
    emit Closed(before, after);
}

bool SizeCountingChanged(const prefs::PreferenceValues& before, const prefs::PreferenceValues& after) {
    return before.apparentSizes != after.apparentSizes || before.countSystemFolders != after.countSystemFolders;
}

}  // namespace vantum::app
