// The preferences as a record: what is shown for missing and out-of-range keys, what is written,
// and that writing back what was shown leaves the settings file untouched.
#include <gtest/gtest.h>

#include <filesystem>

#include "prefs/preference_values.h"
#include "settings/settings_keys.h"
#include "support/temp_dir.h"

using namespace vantum;
using namespace vantum::prefs;
using vantum::test::ReadFile;

namespace {

// Parses settings text in memory, so no file is involved.
PreferenceValues Shown(const std::string& text) { return ReadPreferences(settings::IniFile::FromText(text)); }

TEST(PreferenceValues, MissingKeysShowTheValuesTheProgramUses) {
    const PreferenceValues v = Shown("");
    EXPECT_EQ(v.shredderCount, 4);
    EXPECT_EQ(v.deleteMode, kDeletePlain);
    EXPECT_EQ(v.rankingLength, 20);
    EXPECT_EQ(v.compression, 4);
    EXPECT_TRUE(v.splash);
    EXPECT_TRUE(v.gradient);
    EXPECT_FALSE(v.apparentSizes);
    EXPECT_FALSE(v.registered);
}

// Out-of-range values are handled in two ways. The ranking length falls back to 20 when invalid
// (250, "abc", huge, -3) and keeps a valid 100. ShredderCount is clamped: 50 becomes 34 and 0
// becomes 1. Compression is clamped too: 12 becomes 9 and 0 becomes 1. Explorer Shredder 7 gives
// mode 1, while 0 stays 0.
TEST(PreferenceValues, StoredValuesOutsideTheControlsAreBroughtIntoRange) {
    struct Case {
        const char* text;
        int ranking, shredder, compression, mode;
    } cases[] = {
        {"[Folder ranking]\nFolder list lenght=250\n[Shredder]\nShredderCount=50\n", 20, 34, 4, 1},
        {"[Folder ranking]\nFolder list lenght=abc\n[Shredder]\nShredderCount=0\n", 20, 1, 4, 1},
        {"[Folder ranking]\nFolder list lenght=99999999999999\n[Zip]\nCompression Ratio=12\n", 20, 4, 9, 1},
        {"[Folder ranking]\nFolder list lenght=-3\n[Zip]\nCompression Ratio=0\n[Explorer]\nShredder=7\n", 20, 4, 1, 1},
        {"[Folder ranking]\nFolder list lenght=100\n[Explorer]\nShredder=0\n[Shredder]\nShredderCount=34\n", 100, 34, 4, 0},
    };
    for (const Case& c : cases) {
        const PreferenceValues v = Shown(c.text);
        EXPECT_EQ(v.rankingLength, c.ranking) << c.text;
        EXPECT_EQ(v.shredderCount, c.shredder) << c.text;
        EXPECT_EQ(v.compression, c.compression) << c.text;
        EXPECT_EQ(v.deleteMode, c.mode) << c.text;
    }
}

// Saving unchanged values creates no file where none was, and leaves an existing file
// byte-for-byte the same, comments and "abc" included.
TEST(PreferenceValues, SavingWhatWasShownChangesNothing) {
    test::TempDir dir;
    for (const std::string& text : {std::string(), std::string("; mine\n[Splash]\nShow=0\n[Calc]\nApparent sizes=1\n"),
                                   std::string("[Folder ranking]\nFolder list lenght=abc\n")}) {
        const std::string path = dir / "Vantu.ini";
        std::filesystem::remove(path);
        if (!text.empty()) dir.write("Vantu.ini", text);
        ASSERT_TRUE(SavePreferences(path, ReadPreferences(settings::IniFile(path))));
        EXPECT_EQ(std::filesystem::exists(path), !text.empty());
        if (!text.empty()) {
            EXPECT_EQ(ReadFile(path), text);
        }
    }
}

// Changing two fields writes every key, even those that held defaults. Unrelated sections such as
// Other survive the save.
TEST(PreferenceValues, AChangeWritesEveryKeyInOneSave) {
    test::TempDir dir;
    const std::string path = dir.write("Vantu.ini", "[Folder ranking]\nFolder list lenght=250\n[Other]\nkeep=me\n");
    PreferenceValues v = ReadPreferences(settings::IniFile(path));
    v.apparentSizes = true;
    v.cleanMedia = false;
    ASSERT_TRUE(SavePreferences(path, v));
    const settings::IniFile ini(path);
    // Reading the saved file back yields exactly the values that were saved.
    EXPECT_EQ(ReadValuesInEffect(ini), v);
    EXPECT_EQ(ini.ReadString("Folder ranking", "Folder list lenght"), "20");
    EXPECT_EQ(ini.ReadString("Shredder", "ShredderCount"), "4");
    EXPECT_EQ(ini.ReadString("Explorer", "Shredder"), "1");
    EXPECT_EQ(ini.ReadString("Other", "keep"), "me");
    // A ranking length out of range counts as a change by itself: it is written back in range.
    const std::string again = dir.write("Vantu.ini", "[Folder ranking]\nFolder list lenght=250\n");
    ASSERT_TRUE(SavePreferences(again, ReadPreferences(settings::IniFile(again))));
    EXPECT_EQ(settings::IniFile(again).ReadInteger("Folder ranking", "Folder list lenght", 0), 20);
}

TEST(PreferenceValues, AFileThatCannotBeWrittenIsReported) {
    test::TempDir dir;
    // A file where the settings folder should be: no one can write below it, root included.
    const std::string path = dir.write("blocked", "") + "/Vantu.ini";
    PreferenceValues v = ReadPreferences(settings::IniFile(path));
    v.apparentSizes = true;
    const settings::IniResult r = SavePreferences(path, v);
    EXPECT_FALSE(r.ok);
    // The failure message names the settings file.
    EXPECT_NE(r.message.find("Vantu.ini"), std::string::npos) << r.message;
}

}  // namespace
