#pragma once
// Loading the window's settings at the first activation and writing them back at exit.

#include <QString>
#include <functional>
#include <string>

#include "settings/settings_load.h"
#include "views/chart_actions.h"

class QMainWindow;
class QStackedWidget;

namespace vantum {
class Prompts;
}

namespace vantum::app {

class HistoryController;
class Navigation;
class ScanController;
class SortModeSwitch;
class ViewSwitches;

class WindowSettings {
public:
    // What the settings are read into and collected from.
    struct Parts {
        QMainWindow& window;         // geometry and state
        QStackedWidget* rightPages;  // the page shown
        views::ChartActions chart;   // the chart options and the hint switch
        ViewSwitches& switches;
        SortModeSwitch& sort;
        ScanController& scan;
        HistoryController& history;
        Navigation& navigation;
    };
    WindowSettings(std::string path, const Parts& parts, Prompts& prompts);

    const std::string& Path() const { return path_; }
    // Prepares the file (welcome window and creation on the first run) and applies every key.
    void Load(const std::function<void()>& showWelcome);
    bool Loaded() const { return loaded_; }
    // The folder to open at start (LastDir/Start with).
    QString StartFolder() const;
    // What was read, updated by Save with the window's state.
    const settings::MainWindowSettings& Values() const { return values_; }
    // What the commands change while the program runs: the compression level (kept in memory)
    // and the copy start folder (written back by Save).
    int& CompressionLevel() { return values_.compressionRatio; }
    std::string& CopyStartFolder() { return values_.copyDir; }

    // After the preferences dialog: reads again the keys it may have changed that the window
    // keeps (explorer, shredder, zip, size counting, gradient, ranking length), with the defaults of the start.
    void ReloadAfterPreferences();

    // Writes the window's state; shows the error and returns false when the file cannot be
    // written. Does nothing before Load, nor when the file could not be read at Load (so
    // defaults never replace a file that was not read).
    bool Save();
    // The window's state as Save would write it.
    settings::MainWindowSettings Collect() const;
    // Where Collect takes the folders with temporary files from (else they stay as read).
    void SetTempFoldersSource(std::function<std::vector<std::string>()> source) { tempFolders_ = std::move(source); }

private:
    std::string path_;
    Parts t_;
    Prompts& prompts_;
    settings::MainWindowSettings values_;
    bool loaded_ = false;
    bool keepFile_ = false;  // the file could not be read at start: never replaced
    std::function<std::vector<std::string>()> tempFolders_;
};

}  // namespace vantum::app
