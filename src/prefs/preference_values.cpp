/*
 * Moves the preferences between the settings file and one PreferenceValues record.
 * ReadValuesInEffect reads every key as stored, ReadPreferences brings those values into the
 * dialog's ranges, and WritePreferences puts every key into the in-memory file. ChangesSettings
 * writes into a copy and compares raw reads of both. SavePreferences uses it to skip the save when
 * nothing the program reads would differ.
 */
#include "prefs/preference_values.h"

#include <algorithm>

#include "settings/settings_keys.h"

namespace vantum::prefs {

namespace k = settings::key;
using settings::Read;
using settings::Write;

// No range is applied here, so ChangesSettings can see a stored out-of-range value that the dialog
// would write back corrected.
PreferenceValues ReadValuesInEffect(const settings::IniFile& ini) {
    PreferenceValues v;
    v.registered = Read(ini, k::IsRegistered);
    v.rankingLength = Read(ini, k::FolderListLength);
    v.shredderCount = Read(ini, k::ShredderCount);
    v.compression = Read(ini, k::CompressionRatio);
    v.externalExplorer = Read(ini, k::UseExternalExplorer);
    v.deleteMode = Read(ini, k::ExplorerShredder);
    // The start-up writes Splash/Show = 1 when the section is missing: that is what counts.
    v.splash = Read(ini, k::SplashShowInDialog);
    v.gradient = Read(ini, k::BarsGradient);
    v.cleanCache = Read(ini, k::CleanAllCache);
    v.cleanHistory = Read(ini, k::CleanAllHistory);
    v.cleanDocs = Read(ini, k::CleanAllDocs);
    v.cleanMedia = Read(ini, k::CleanAllMedia);
    v.cleanUrl = Read(ini, k::CleanAllUrl);
    v.cleanTemp = Read(ini, k::CleanAllTemp);
    v.cleanRecycle = Read(ini, k::CleanAllRecycle);
    v.spaceGain = Read(ini, k::SpaceGainShow);
    v.countSystemFolders = Read(ini, k::CountSystemFolders);
    v.apparentSizes = Read(ini, k::ApparentSizes);
    return v;
}

PreferenceValues ReadPreferences(const settings::IniFile& ini) {
    PreferenceValues v = ReadValuesInEffect(ini);
    // A length below 1 cannot be shown either: it goes the way of one above the maximum.
    v.rankingLength = v.rankingLength < 1 ? k::FolderListLength.def : settings::FolderListLengthShown(v.rankingLength);
    v.shredderCount = settings::ClampShredderCount(v.shredderCount);
    // For example a stored 0 shows as 1 and a stored 12 as 9.
    v.compression = std::clamp(v.compression, kMinCompression, kMaxCompression);
    // Any index outside 0..2, such as 5, falls back to the key's default.
    if (v.deleteMode < kDeleteShredder || v.deleteMode > kDeleteToTrash) v.deleteMode = k::ExplorerShredder.def;
    return v;
}

// Only the in-memory file changes; saving is left to the caller.
void WritePreferences(settings::IniFile& ini, const PreferenceValues& v) {
    Write(ini, k::IsRegistered, v.registered);
    Write(ini, k::FolderListLength, v.rankingLength);
    Write(ini, k::ShredderCount, v.shredderCount);
    Write(ini, k::CompressionRatio, v.compression);
    Write(ini, k::UseExternalExplorer, v.externalExplorer);
    Write(ini, k::ExplorerShredder, v.deleteMode);
    Write(ini, k::SplashShowInDialog, v.splash);
    Write(ini, k::BarsGradient, v.gradient);
    Write(ini, k::CleanAllCache, v.cleanCache);
    Write(ini, k::CleanAllHistory, v.cleanHistory);
    Write(ini, k::CleanAllDocs, v.cleanDocs);
    Write(ini, k::CleanAllMedia, v.cleanMedia);
    Write(ini, k::CleanAllUrl, v.cleanUrl);
    Write(ini, k::CleanAllTemp, v.cleanTemp);
    Write(ini, k::CleanAllRecycle, v.cleanRecycle);
    Write(ini, k::SpaceGainShow, v.spaceGain);
    Write(ini, k::CountSystemFolders, v.countSystemFolders);
    Write(ini, k::ApparentSizes, v.apparentSizes);
}

bool ChangesSettings(const settings::IniFile& ini, const PreferenceValues& v) {
    // A copy, so the caller's file stays untouched by the trial write.
    settings::IniFile after = ini;
    WritePreferences(after, v);
    // Raw reads on both sides: a stored value the dialog brought into range is a change.
    return !(ReadValuesInEffect(after) == ReadValuesInEffect(ini));
}

settings::IniResult SavePreferences(const std::string& path, const PreferenceValues& v) {
    settings::IniFile ini(path);
    // An unreadable file is reported with its path and is not overwritten.
    if (ini.state() == settings::IniFile::State::Unreadable)
        return settings::IniResult::Fail("The settings file \"" + path + "\" could not be read: " + ini.loadError());
    // With nothing to change, success is returned without calling Save, so the file is not
    // rewritten.
    if (!ChangesSettings(ini, v)) return settings::IniResult::Ok();
    WritePreferences(ini, v);
    return ini.Save();
}

}  // namespace vantum::prefs
