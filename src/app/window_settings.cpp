/*
 * Moves the main window's state between the settings file and the window's widgets. Load runs once
 * at start: it prepares and reads the file, applies geometry, pages, chart toggles, history, scan
 * and sort options, and keeps what it read in values_. Collect starts from values_ and overwrites
 * what the widgets now show, so values with no widget keep what was read or reloaded. Save writes
 * the collected values only after Load has run, and ReloadAfterPreferences takes the preference
 * values back from the file.
 */
#include "app/window_settings.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QStackedWidget>
#include <algorithm>

#include "app/history_controller.h"
#include "app/navigation.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "app/scan_controller.h"
#include "app/sort_mode.h"
#include "app/view_switches.h"
#include "app/window_layout.h"
#include "settings/ini_file.h"
#include "settings/settings_keys.h"

namespace vantum::app {

WindowSettings::WindowSettings(std::string path, const Parts& parts, Prompts& prompts)
    : path_(std::move(path)), t_(parts), prompts_(prompts) {}

void WindowSettings::Load(const std::function<void()>& showWelcome) {
    settings::FirstRunResult first = settings::PrepareSettingsFile(path_, showWelcome);
    // Each message from preparing the file is shown as its own error.
    for (const std::string& m : first.messages) prompts_.Message(QString::fromStdString(m), Prompts::Kind::Error);

    settings::IniFile ini(path_);
    // A file that could not be read (the user was told above) is left exactly as it is: the
    // defaults apply for this run and are not written over it at exit.
    keepFile_ = ini.state() == settings::IniFile::State::Unreadable;
    values_ = settings::ReadMainWindowSettings(ini);
    const settings::MainWindowSettings& s = values_;

    // The stored size is kept no smaller than the window's minimum: a stored width of 100 with a
    // minimum of 400 opens 400 wide.
    t_.window.setGeometry(s.left, s.top, std::max(s.width, t_.window.minimumWidth()),
                          std::max(s.height, t_.window.minimumHeight()));
    // Shown maximised by the activation; the bounds stay the normal geometry.
    if (s.maximized) t_.window.setWindowState(t_.window.windowState() | Qt::WindowMaximized);
    // A stored page index outside 0 to 6 opens the bars page.
    t_.rightPages->setCurrentIndex(s.tabSheet >= 0 && s.tabSheet < kRightPageCount ? s.tabSheet : 0);
    if (!s.showDirTree) {
        // Collapsed with no width remembered: the next restore gives the default width.
        if (t_.window.layout()) t_.window.layout()->activate();
        // Activating the layout first gives the splitter its real width, against which
        // SetDirPanelWidth clamps; 1 is the smallest width it keeps.
        t_.switches.SetDirPanelWidth(1);
    }
    const views::ChartActions& c = t_.chart;
    c.ellipticPie->setChecked(s.elypticPie);
    c.explode->setChecked(s.explodeBiggest);
    c.labels->setChecked(s.markVisible);
    c.showLegend->setChecked(s.showLegend);
    c.threeD->setChecked(s.toggle3D);
    c.freeSpace->setChecked(s.freeSpace);
    t_.switches.SetHistoryShown(s.showHistoryCombo);
    t_.switches.SetHintsShown(s.showHints);
    t_.scan.CountSystemFolders = s.countSystemFolders;
    t_.scan.ApparentSizes = s.apparentSizes;
    // The stored number goes through SortModeFromStored before it becomes a SortMode.
    t_.sort.SetSortMode(static_cast<views::SortMode>(settings::SortModeFromStored(s.sort)));
    QStringList items;
    for (const std::string& h : s.history) items << gui::FromBytes(h);
    t_.history.SetItems(items);
    t_.history.HistorySize = s.historySize;
    // From here on Save writes; before Load it returns true and writes nothing.
    loaded_ = true;
}

void WindowSettings::ReloadAfterPreferences() {
    // The same defaults as at the start: closing the dialog untouched changes nothing.
    const settings::MainWindowSettings fresh = settings::ReadMainWindowSettings(settings::IniFile(path_));
    // Only the preference fields are taken from the file; the rest of values_ keeps what this run
    // holds, and the two scan options are applied to the scanner at once.
    values_.useExternalExplorer = fresh.useExternalExplorer;
    values_.explorerShredder = fresh.explorerShredder;
    values_.shredderCount = fresh.shredderCount;
    values_.compressionRatio = fresh.compressionRatio;
    values_.countSystemFolders = fresh.countSystemFolders;
    values_.apparentSizes = fresh.apparentSizes;
    values_.barsGradient = fresh.barsGradient;
    values_.folderListLength = fresh.folderListLength;
    values_.spaceGainShow = fresh.spaceGainShow;
    t_.scan.CountSystemFolders = fresh.countSystemFolders;
    t_.scan.ApparentSizes = fresh.apparentSizes;
}

QString WindowSettings::StartFolder() const { return gui::FromBytes(values_.lastDir); }

settings::MainWindowSettings WindowSettings::Collect() const {
    settings::MainWindowSettings s = values_;
    const QRect g = t_.window.geometry();
    s.left = g.left();
    s.top = g.top();
    s.width = g.width();
    s.height = g.height();
    s.maximized = t_.window.windowState() & Qt::WindowMaximized;
    s.tabSheet = t_.rightPages->currentIndex();
    // The panel counts as shown only when wider than 8 pixels, so a panel collapsed to 1 pixel is
    // stored as hidden.
    s.showDirTree = t_.switches.DirPanelWidth() > 8;
    const views::ChartActions& c = t_.chart;
    s.explodeBiggest = c.explode->isChecked();
    s.markVisible = c.labels->isChecked();
    s.showLegend = c.showLegend->isChecked();
    s.toggle3D = c.threeD->isChecked();
    s.freeSpace = c.freeSpace->isChecked();
    s.showHistoryCombo = t_.switches.HistoryShown();
    s.sort = static_cast<int>(t_.sort.Mode());
    s.showHints = c.showHints->isChecked();
    s.elypticPie = c.ellipticPie->isChecked();
    // A start folder that could not be opened stays as it was rather than being lost.
    if (!t_.navigation.CurrentPath().isEmpty()) s.lastDir = gui::ToBytes(t_.navigation.CurrentPath());
    // The stored history is replaced by the combo's current items, in their order.
    s.history.clear();
    for (const QString& h : t_.history.Items()) s.history.push_back(gui::ToBytes(h));
    // Without a tempFolders_ callback the temp folders from values_ are written back unchanged.
    if (tempFolders_) s.tempFolders = tempFolders_();
    return s;
}

bool WindowSettings::Save() {
    // Returning true without writing lets the exit go on both before Load has run and when the
    // file could not be read.
    if (!loaded_ || keepFile_) return true;
    values_ = Collect();
    const Qt::WindowStates st = t_.window.windowState();
    // normal is true only when the window is neither minimised, maximised nor full screen.
    const bool normal = !(st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    settings::IniResult r = settings::SaveMainWindowSettings(path_, values_, normal);
    // On failure the message is shown and false returned; values_ already holds the collected
    // values either way.
    if (!r) {
        prompts_.Message(QString::fromStdString(r.message), Prompts::Kind::Error);
        return false;
    }
    return true;
}

}  // namespace vantum::app
