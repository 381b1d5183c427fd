/*
 * Prepares the settings file at start-up and carries the main window's settings between the file
 * and MainWindowSettings. PrepareSettingsFile creates a missing file after the welcome callback
 * and adds the Splash section, saving at once. ReadMainWindowSettings copies keys as stored plus
 * the two lists. WriteMainWindowSettings writes a subset into memory, and SaveMainWindowSettings
 * makes sure the file exists before loading, writing and saving it once.
 */
#include "settings/settings_load.h"

#include <sys/stat.h>

#include "settings/history_lists.h"
#include "settings/settings_keys.h"

namespace vantum::settings {

FirstRunResult PrepareSettingsFile(const std::string& path,
                                   const std::function<void()>& showWelcome) {
    FirstRunResult r;
    struct stat st {};
    // Any stat failure, not only a missing file, is taken as a first run.
    if (::stat(path.c_str(), &st) != 0) {
        r.firstRun = true;
        // The welcome runs before creation, so it is shown even when creating the file then fails.
        if (showWelcome) showWelcome();
        if (!MakeSureExists(path)) {
            r.messages.emplace_back("Error creating ini file");
            return r;
        }
        r.created = true;
    }
    IniFile ini(path);
    // An unreadable file yields its load error and no Splash write.
    if (ini.state() == IniFile::State::Unreadable) {
        r.messages.push_back(ini.loadError());
        return r;
    }
    // Without a file there is nothing to write into; the keys read as their defaults.
    if (ini.state() != IniFile::State::Loaded) return r;
    // Only the section is tested: a Splash section without a Show key is left alone.
    if (!ini.SectionExists(key::SplashShow.section)) {
        Write(ini, key::SplashShow, true);
        // This save happens at once, on its own; a failure adds its message and the result is
        // still returned.
        if (IniResult saved = ini.Save())
            r.splashWritten = true;
        else
            r.messages.push_back(saved.message);
    }
    return r;
}

MainWindowSettings ReadMainWindowSettings(const IniFile& ini) {
    MainWindowSettings s;
    s.left = Read(ini, key::BoundsLeft);
    s.maximized = Read(ini, key::BoundsMaximized);
    s.width = Read(ini, key::BoundsWidth);
    s.top = Read(ini, key::BoundsTop);
    s.height = Read(ini, key::BoundsHeight);
    s.tabSheet = Read(ini, key::PageTabSheet);
    s.showDirTree = Read(ini, key::ShowDirTree);
    s.explorerShredder = Read(ini, key::ExplorerShredder);
    s.shredderCount = Read(ini, key::ShredderCount);
    s.compressionRatio = Read(ini, key::CompressionRatio);
    s.elypticPie = Read(ini, key::ElypticPie);
    s.explodeBiggest = Read(ini, key::ExplodeBiggest);
    s.markVisible = Read(ini, key::MarkVisible);
    s.showLegend = Read(ini, key::ShowLegend);
    s.toggle3D = Read(ini, key::Toggle3D);
    s.freeSpace = Read(ini, key::FreeSpace);
    s.copyDir = Read(ini, key::CopyDir);
    s.showHistoryCombo = Read(ini, key::ShowHistoryCombo);
    s.useExternalExplorer = Read(ini, key::UseExternalExplorer);
    s.sort = Read(ini, key::Sort);
    s.showHints = Read(ini, key::ShowHints);
    s.spaceGainShow = Read(ini, key::SpaceGainShow);
    s.countSystemFolders = Read(ini, key::CountSystemFolders);
    s.apparentSizes = Read(ini, key::ApparentSizes);
    s.folderListLength = Read(ini, key::FolderListLength);
    s.lastDir = Read(ini, key::LastDir);
    s.enableZoom = Read(ini, key::EnableZoom);
    s.barsGradient = Read(ini, key::BarsGradient);
    // ReadTempFolders checks the disk, so folders removed since the last save drop out here.
    s.history = ReadFolderHistory(ini);
    s.historySize = Read(ini, key::HistorySize);
    s.tempFolders = ReadTempFolders(ini);
    return s;
}

// Several keys read above, such as ShredderCount, FolderListLength, EnableZoom and HistorySize,
// are not written here, so their stored values stay as they are.
void WriteMainWindowSettings(IniFile& ini, const MainWindowSettings& s, bool windowStateNormal) {
    Write(ini, key::BoundsMaximized, s.maximized);
    // Outside the normal state the stored bounds are kept, so they remain the last normal
    // geometry.
    if (windowStateNormal) {
        Write(ini, key::BoundsLeft, s.left);
        Write(ini, key::BoundsWidth, s.width);
        Write(ini, key::BoundsTop, s.top);
        Write(ini, key::BoundsHeight, s.height);
    }
    Write(ini, key::ShowDirTree, s.showDirTree);
    Write(ini, key::ExplodeBiggest, s.explodeBiggest);
    Write(ini, key::MarkVisible, s.markVisible);
    Write(ini, key::ShowLegend, s.showLegend);
    Write(ini, key::Toggle3D, s.toggle3D);
    Write(ini, key::FreeSpace, s.freeSpace);
    Write(ini, key::ShowHistoryCombo, s.showHistoryCombo);
    Write(ini, key::Sort, s.sort);
    Write(ini, key::ShowHints, s.showHints);
    Write(ini, key::ElypticPie, s.elypticPie);
    Write(ini, key::PageTabSheet, s.tabSheet);
    Write(ini, key::LastDir, s.lastDir);
    Write(ini, key::CopyDir, s.copyDir);
    WriteTempFolders(ini, s.tempFolders);
    WriteFolderHistory(ini, s.history);
}

IniResult SaveMainWindowSettings(const std::string& path, const MainWindowSettings& s,
                                 bool windowStateNormal) {
    // A failure to create the folder or file is returned with its own message, before any load.
    if (IniResult made = MakeSureExists(path); !made) return made;
    IniFile ini(path);
    WriteMainWindowSettings(ini, s, windowStateNormal);
    return ini.Save();
}

}  // namespace vantum::settings
