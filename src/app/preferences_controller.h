#pragma once
// "Preferences": runs the preferences dialog modally and says what it changed, so that the
// window can read its settings again and offer a rescan when sizes are counted differently.

#include <QObject>
#include <string>

#include "prefs/dialog/preferences_form.h"

class QAction;
class QWidget;

namespace vantum {
class Prompts;
}

namespace vantum::app {

class PreferencesController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QAction* action;
        Prompts& prompts;
        std::string settingsPath;
        prefs::PreferencesServices services;
        QWidget* parent;
    };
    explicit PreferencesController(Parts parts);
    // The desktop's file-type registration and the default temp-type list beside the settings.
    static prefs::PreferencesServices DesktopServices(const std::string& settingsPath);

    void ShowPreferences();
    // Tests put services of their own here (no desktop registration).
    void SetServices(prefs::PreferencesServices services) { p_.services = std::move(services); }

signals:
    // The dialog closed; before: the values in effect when it opened; after: those it left.
    void Closed(const vantum::prefs::PreferenceValues& before, const vantum::prefs::PreferenceValues& after);

private:
    Parts p_;
};

// Whether a rescan is worth offering after the preferences changed from before to after.
bool SizeCountingChanged(const prefs::PreferenceValues& before, const prefs::PreferenceValues& after);

inline constexpr const char* kRescanQuestion =
    "Sizes are now counted differently. Scan the folder again to show them that way?";

}  // namespace vantum::app
