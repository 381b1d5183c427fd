#pragma once
// The settings the preferences dialog shows and writes, read and written as one record.
//
// The dialog shows the values in effect: a missing key shows what the program uses without it
// (the main window's defaults), and a stored value outside a control's range is shown, and
// then written back, as the nearest value the control can hold (a ranking length above 100 as
// 20). All keys are written at once, in one atomic save, and only when writing them changes a
// value the program reads: opening and closing the dialog leaves the file as it was.

#include <string>

#include "settings/ini_file.h"

namespace vantum::prefs {

inline constexpr int kMinCompression = 1;
inline constexpr int kMaxCompression = 9;

// "Delete during encryption", stored as the item index of its choice.
enum DeleteMode { kDeleteShredder = 0, kDeletePlain = 1, kDeleteToTrash = 2 };

struct PreferenceValues {
    bool registered = false;
    int rankingLength = 20;
    int shredderCount = 4;
    int compression = 4;
    bool externalExplorer = false;
    int deleteMode = kDeletePlain;
    bool splash = true;
    bool gradient = true;
    bool cleanCache = true, cleanHistory = true, cleanDocs = true, cleanMedia = true, cleanUrl = true,
         cleanTemp = true, cleanRecycle = true;
    bool spaceGain = true;
    bool countSystemFolders = true;
    bool apparentSizes = false;

    bool operator==(const PreferenceValues&) const = default;
};

// The values as the program uses them (no range applied).
PreferenceValues ReadValuesInEffect(const settings::IniFile& ini);
// The values the dialog shows: those in effect, brought into the controls' ranges.
PreferenceValues ReadPreferences(const settings::IniFile& ini);
// Writes every key into ini (in memory), in the dialog's order.
void WritePreferences(settings::IniFile& ini, const PreferenceValues& v);
// Whether writing v would change a value the program reads.
bool ChangesSettings(const settings::IniFile& ini, const PreferenceValues& v);
// Writes every key and saves the file at path once, atomically, when that changes anything.
// The message names the file when it fails.
settings::IniResult SavePreferences(const std::string& path, const PreferenceValues& v);

}  // namespace vantum::prefs
