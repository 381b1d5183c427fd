/*
 * Tests RegistryKeyList against a FileRegistryStore kept in a temporary folder. A list reads one
 * key as rows, which are its values by default, its direct sub-keys with vtKeyList, or sub-keys
 * one level lower with vtFolderList; it deletes rows by id, adds values and writes backups. Each
 * test builds keys with the store's own calls, drives the list, then reads the store directly to
 * show nothing outside the listed key changed. Restoring takes two steps: PlanRestore parses a
 * backup into a plan or refuses it with an error, and Restore applies the plan.
 */
#include "cleaning/reg_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cleaning/reg_export.h"
#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

using platform::FileRegistryStore;
using platform::RegRoot;
using platform::RegValue;
using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

constexpr RegRoot kCU = RegRoot::CurrentUser;
// kMedia starts missing in the first test while kTyped already holds a value, so an empty list can
// be told apart from a neighbour's values.
const std::string kMedia = "Software\\Microsoft\\MediaPlayer\\Player\\RecentFileList";
const std::string kTyped = "Software\\Microsoft\\Internet Explorer\\TypedURLs";

TEST(RegistryKeyList, RowsDeleteAndAddWithoutStraySubKeys) {
    TempDir dir;
    FileRegistryStore store(dir.path());
    ASSERT_TRUE(store.CreateKey(kCU, kTyped));
    ASSERT_TRUE(store.WriteString(kCU, kTyped, "url1", "https://typed.example"));
    // The list is bound before its key exists; later Rows calls see the values written since, so
    // rows are read from the store on each call.
    RegistryKeyList media(store, kCU, kMedia);
    // A missing key is an empty list (never another key's values), and adding to it fails.
    EXPECT_TRUE(media.Rows().empty());
    std::string error;
    EXPECT_FALSE(media.Add("File0", "/m/a.mp3", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);

    ASSERT_TRUE(store.CreateKey(kCU, kMedia));
    // Non-string values set through the store show how rows render them: the DWORD as decimal "26"
    // and the two binary bytes as "01 FF".
    ASSERT_TRUE(store.SetValue(kCU, kMedia, RegValue::Dword("Count", 26)));
    ASSERT_TRUE(store.SetValue(kCU, kMedia, RegValue::Binary("Blob", std::string("\x01\xff", 2))));
    ASSERT_TRUE(media.Add("File0", "/m/a.mp3", &error)) << error;
    ASSERT_TRUE(media.Add("File1", "/m/b.mp3", &error)) << error;
    // Adding values must not create any sub-key below the listed key.
    EXPECT_TRUE(store.OpenKey(kCU, kMedia)->subKeys.empty());
    auto rows = media.Rows();
    // Rows follow the order of writing: Count, Blob, File0, File1.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].data, "26");
    EXPECT_EQ(rows[1].data, "01 FF");
    EXPECT_EQ(rows[3].name, "File1");

    // Names match case-insensitively, so "file0" removes File0; "missing" is ignored, and the
    // return value counts only removed rows, 2 here.
    EXPECT_EQ(media.Delete({"file0", "Count", "missing"}), 2u);
    EXPECT_EQ(media.Rows().size(), 2u);
    // The neighbouring key still holds its single value.
    EXPECT_EQ(store.OpenKey(kCU, kTyped)->values.size(), 1u);
}

TEST(RegistryKeyList, KeyAndFolderListsShowAndDeleteSubKeysOnly) {
    TempDir dir;
    FileRegistryStore store(dir.path());
    const std::string kUninstall = "Software\\Uninstall";
    const std::string other = "Software\\Other";
    // Both lists read the same key: key rows are its direct sub-keys, folder rows the sub-keys one
    // level below those.
    RegistryKeyList keys(store, kCU, kUninstall, TValueType::vtKeyList);
    RegistryKeyList folders(store, kCU, kUninstall, TValueType::vtFolderList);
    EXPECT_TRUE(keys.Rows().empty());  // a missing key is an empty list
    EXPECT_TRUE(folders.Rows().empty());
    EXPECT_EQ(keys.Delete({"App"}), 0u);

    ASSERT_TRUE(store.CreateKey(kCU, kUninstall + "\\App\\Parts\\Deep"));
    // App's uninstall command appears as row data but must never run; the end of the test checks
    // that the file "ran" was not created.
    ASSERT_TRUE(store.WriteString(kCU, kUninstall + "\\App", "uninstallstring", "rm -rf " + (dir / "ran")));
    ASSERT_TRUE(store.CreateKey(kCU, kUninstall + "\\App\\Help"));
    ASSERT_TRUE(store.CreateKey(kCU, kUninstall + "\\Tool"));
    // A value directly under the key is a row of neither sub-key list.
    ASSERT_TRUE(store.WriteString(kCU, kUninstall, "Value", "not a row of the key lists"));
    ASSERT_TRUE(store.CreateKey(kCU, other + "\\Keep"));

    auto text = [](const std::vector<RegListRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name + "|" + r.data + "|" + r.id);
        return out;
    };
    // Rows read name|data|id: a key row carries its uninstallstring as data (empty for Tool); a
    // folder row puts the parent in name, the child in data and "Parent\Child" in id, and Deep, a
    // level lower, is not listed.
    EXPECT_EQ(text(keys.Rows()), (std::vector<std::string>{"App|rm -rf " + (dir / "ran") + "|App", "Tool||Tool"}));
    EXPECT_EQ(text(folders.Rows()), (std::vector<std::string>{"App|Parts|App\\Parts", "App|Help|App\\Help"}));

    // Ids that would reach above or beside the listed level delete nothing.
    EXPECT_EQ(folders.Delete({"App", "..\\Other\\Keep", "", "App\\Parts\\Deep"}), 0u);
    // A key id must name one level; "App\Parts" is too deep and Other lies beside Uninstall.
    EXPECT_EQ(keys.Delete({"App\\Parts", "", "Other"}), 0u);
    // Deleting App\Parts takes its whole sub-tree, Deep included, but leaves the sibling Help.
    EXPECT_EQ(folders.Delete({"App\\Parts"}), 1u);
    EXPECT_FALSE(store.KeyExists(kCU, kUninstall + "\\App\\Parts\\Deep"));
    EXPECT_TRUE(store.KeyExists(kCU, kUninstall + "\\App\\Help"));
    EXPECT_EQ(keys.Delete({"App"}), 1u);
    EXPECT_EQ(text(keys.Rows()), (std::vector<std::string>{"Tool||Tool"}));
    EXPECT_TRUE(store.KeyExists(kCU, other + "\\Keep"));
    EXPECT_FALSE(fs::exists(dir / "ran"));
    std::string error;
    EXPECT_FALSE(keys.Add("New", "x", &error));  // values are added to value lists only
    // The key still holds one value, the "Value" written earlier.
    EXPECT_EQ(store.OpenKey(kCU, kUninstall)->values.size(), 1u);

    // A key list's backup holds its sub-keys and restores them, but no key beside it.
    std::string file;
    ASSERT_TRUE(store.CreateKey(kCU, kUninstall + "\\Tool\\Part"));
    // Backup writes a file from the given stem and returns its path in file.
    ASSERT_TRUE(keys.Backup(dir / "Uninstall", &file, &error)) << error;
    ASSERT_EQ(keys.Delete({"Tool"}), 1u);
    auto plan = keys.PlanRestore(file, &error);
    ASSERT_TRUE(plan) << error;
    ASSERT_TRUE(keys.Restore(*plan, &error)) << error;
    EXPECT_TRUE(store.KeyExists(kCU, kUninstall + "\\Tool\\Part"));
    // The second section names a key that only starts with the listed key's name, with no
    // separator, so the whole plan is refused and the error names it.
    const std::string beside = dir.write("beside.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + kUninstall +
                                                           "\\X]\n\n[HKEY_CURRENT_USER\\" + kUninstall + "X]\n");
    EXPECT_FALSE(keys.PlanRestore(beside, &error));
    EXPECT_NE(error.find(kUninstall + "X"), std::string::npos) << error;
    // A value list restores into the key alone.
    RegistryKeyList values(store, kCU, kUninstall);
    // This backup holds sub-key sections, which a value list of the same key refuses.
    EXPECT_FALSE(values.PlanRestore(file, &error));
}

TEST(RegistryKeyList, UniqueBackupsAndRestoresLimitedToTheKey) {
    TempDir dir;
    FileRegistryStore store(dir / "store");
    ASSERT_TRUE(store.CreateKey(kCU, kMedia));
    ASSERT_TRUE(store.WriteString(kCU, kMedia, "File0", "/m/a.mp3"));
    RegistryKeyList media(store, kCU, kMedia);
    std::string first, second, error;
    ASSERT_TRUE(media.Backup(dir / "Media", &first, &error)) << error;
    ASSERT_TRUE(media.Backup(dir / "Media", &second, &error)) << error;
    // Two backups of the same key get distinct files with identical content, equal to
    // FormatRegistryExport of that key.
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(first), FormatRegistryExport(store, kCU, kMedia));
    EXPECT_EQ(ReadFile(second), ReadFile(first));

    media.Delete({"File0"});
    auto plan = media.PlanRestore(first, &error);
    ASSERT_TRUE(plan) << error;
    // The plan holds one entry, the single value File0.
    ASSERT_EQ(plan->size(), 1u);
    ASSERT_TRUE(media.Restore(*plan, &error)) << error;
    EXPECT_EQ(media.Rows().at(0).data, "/m/a.mp3");

    // A snapshot of the store file shows the refused plans below write nothing.
    const std::string before = ReadFile(store.FilePath());
    // Three refusals: a section for another key beside the right one, a section deleting the key
    // itself, and the same path under another root.
    for (const std::string& text :
         {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + kMedia + "]\r\n\"x\"=\"y\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Run]\r\n",
          "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\" + kMedia + "]\r\n",
          "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + kMedia + "]\r\n\"x\"=\"y\"\r\n"}) {
        EXPECT_FALSE(media.PlanRestore(dir.write("other.reg", text), &error)) << text;
        EXPECT_NE(error.find("nothing is restored"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFile(store.FilePath()), before);
}

}  // namespace
}  // namespace vantum::cleaning
