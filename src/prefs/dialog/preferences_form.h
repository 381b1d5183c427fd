#pragma once
// The preferences dialog `TPreferences_Form`: three pages of settings and an "Exit" button.
// It shows the values in effect when it opens and saves them, once, when it closes however it
// is closed (there is no cancel). The file-type box registers or unregisters at once.

#include <QDialog>
#include <functional>
#include <string>

#include "prefs/preference_values.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vantum {
class Prompts;
}

namespace vantum::prefs {

inline constexpr const char* kCompressionLabel = "Compression Level: ";
inline constexpr const char* kApparentSizesCaption =
    "Count sizes as apparent size (file length) instead of disk usage";
inline constexpr const char* kTempListNotAvailable =
    "The default list of temp file types is not available in this version";

// What the dialog asks of the desktop; each returns an error text for the user, empty on success.
struct PreferencesServices {
    std::function<std::string(bool on)> registerFileTypes;  // register (true) or unregister
    std::function<bool()> fileTypesRegistered;
    // Writes the default temp-type list afresh; empty: the button is disabled.
    std::function<std::string()> rebuildTempList;
};

// The services of the running program: the user's XDG folders and the running executable.
PreferencesServices DesktopPreferencesServices();

class TPreferences_Form : public QDialog {
    Q_OBJECT
public:
    enum Page { SettingsPage = 0, ExplorerPage = 1, CleanAllPage = 2 };

    TPreferences_Form(std::string settingsPath, Prompts& prompts, PreferencesServices services,
                      QWidget* parent = nullptr);

    // The values the controls show now.
    PreferenceValues Values() const;
    // What the dialog read when it opened (in effect then) and what it saved, if it did.
    const PreferenceValues& ValuesAtOpen() const { return atOpen_; }
    bool Saved() const { return saved_; }

    QTabWidget* Settings_pagecontrol = nullptr;
    QToolButton* SpeedButton2 = nullptr;  // "Exit"
    QToolButton* SpeedButton3 = nullptr;  // "Build new default temp file list"
    QSpinBox* Edit1 = nullptr;            // ranking length
    QCheckBox* cbGrad = nullptr;
    QCheckBox* RegExtCb = nullptr;
    QCheckBox* cbSplash = nullptr;
    QCheckBox* cbSpaceGain = nullptr;
    QCheckBox* cbSysFol = nullptr;
    QCheckBox* cbApparent = nullptr;
    QCheckBox* ExplCB = nullptr;
    QSlider* CompressionTB = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* EdtSchredder = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
    QCheckBox* cbcache = nullptr;
    QCheckBox* cbhistory = nullptr;
    QCheckBox* cbdocs = nullptr;
    QCheckBox* cbmedia = nullptr;
    QCheckBox* cbtyped = nullptr;
    QCheckBox* cbtemp = nullptr;
    QCheckBox* cbrecycle = nullptr;

    void done(int result) override;

private:
    QWidget* BuildSettingsPage();
    QWidget* BuildExplorerPage();
    QWidget* BuildCleanAllPage();
    void Show(const PreferenceValues& v);
    void RegExtCbClick(bool on);
    void RebuildTempList();

    std::string path_;
    Prompts& prompts_;
    PreferencesServices services_;
    PreferenceValues atOpen_;
    bool saved_ = false;
    bool closing_ = false;
};

}  // namespace vantum::prefs
