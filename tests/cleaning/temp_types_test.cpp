/*
 * Tests the built-in temp type list and its text form, and the loading and saving of the [tmpList]
 * section of a type file. It also tests the checks a new pattern must pass. Types are pattern,
 * description and checked flag, and the file form is one "pattern=description" line per type.
 */
#include "cleaning/temp_types.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vantum::cleaning {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(TempTypes, DefaultListIsTheThirtyEightLinesInOrder) {
    const auto list = DefaultTempTypes();
    ASSERT_EQ(list.size(), 38u);
    EXPECT_EQ(list[0], (TempType{"*.~*", "Windows temporary files", true}));
    // The default descriptions are kept as written, trailing space included.
    EXPECT_EQ(list[26], (TempType{"*.db$", "temp data base file ", true}));
    EXPECT_EQ(list[30].pattern, "vc?0.idb");
    EXPECT_EQ(list[37], (TempType{"*.fnd", "Explorer saved search files", true}));
    const std::string text = DefaultTempTypesText();
    // rfind with position 0 returning 0 tests that the text starts with this prefix.
    EXPECT_EQ(text.rfind("[tmpList]\n*.~*=Windows temporary files\n~*.*=", 0), 0u);
    EXPECT_NE(text.find("\n*.db$=temp data base file \nimagedb.aid="), std::string::npos);
    // The Linux list is separate and starts unchecked.
    for (const TempType& t : LinuxJunkTypes()) {
        EXPECT_FALSE(t.checked);
        EXPECT_NE(t.description.find("Linux"), std::string::npos);
    }
}

// The file's own *.mine line is gone afterwards, so writing the defaults replaces the whole file
// rather than merging into it.
TEST(TempTypes, WritingTheDefaultsReplacesTheFileAndReadsBackChecked) {
    TempDir dir;
    const std::string path = dir.write("Vantu.tpl", "[tmpList]\n*.mine=mine\n");
    std::string error;
    ASSERT_TRUE(WriteDefaultTempTypes(path, &error)) << error;
    EXPECT_EQ(ReadFile(path), DefaultTempTypesText());
    auto list = LoadTempTypes(path);
    ASSERT_EQ(list.size(), 38u);
    // Loading trims the description, so the defaults' trailing space is lost on the way back.
    EXPECT_EQ(list[26].description, "temp data base file");  // the reader trims
    EXPECT_TRUE(list[5].checked);
}

// A missing file loads as an empty list, not an error.
TEST(TempTypes, MissingFileIsAnEmptyListAndSaveRoundTrips) {
    TempDir dir;
    const std::string path = dir / "Vantu.tpl";
    EXPECT_TRUE(LoadTempTypes(path).empty());
    std::vector<TempType> list{{"*.tmp", "temp", false}, {"~*", "", true}, {"*.bak", "backup files", true}};
    std::string error;
    ASSERT_TRUE(SaveTempTypes(path, list, &error)) << error;
    auto back = LoadTempTypes(path);
    ASSERT_EQ(back.size(), 3u);
    // Saved unchecked but loaded back checked: the checked flag is not kept in the file.
    EXPECT_EQ(back[0], (TempType{"*.tmp", "temp", true}));
    EXPECT_EQ(back[1].pattern, "~*");
    EXPECT_EQ(back[2].description, "backup files");
    // Saving again replaces the section rather than adding to it.
    ASSERT_TRUE(SaveTempTypes(path, {list[2]}, &error)) << error;
    EXPECT_EQ(LoadTempTypes(path).size(), 1u);
}

// CheckNewPattern returns one of the reason constants, or an empty string when the pattern may be
// used.
TEST(TempTypes, PatternsThatWouldBreakTheFileOrLoseRowsAreRefused) {
    const std::vector<TempType> list{{"*.tmp", "", true}, {"*.bak", "", true}};
    struct Case {
        const char* pattern;
        const char* why;
    } cases[] = {
        {"", kPatternEmpty},        {"   ", kPatternEmpty},        {"a=b", kPatternBadChar},
        {"[x]", kPatternBadChar},   {";x", kPatternBadChar},       {" *.x", kPatternBadChar},
        {"*.tmp", kPatternDuplicate}, {"*.TMP", ""},                {"*.new", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckNewPattern(c.pattern, list), c.why) << c.pattern;
    // Editing a row may keep its own pattern.
    EXPECT_EQ(CheckNewPattern("*.bak", list, 1), "");
    EXPECT_EQ(CheckNewPattern("*.bak", list, 0), kPatternDuplicate);
}

// The file also has another section. In [tmpList], *.a appears twice, and there is a ";comment"
// line and a "*.b" line without '='.
TEST(TempTypes, HandWrittenFileWithBadLinesLoadsWhatItCanAndSaveNamesTheRest) {
    TempDir dir;
    const std::string path = dir.write("Vantu.tpl", "[other]\nkeep=1\n[tmpList]\n*.a=one\n*.a=two\n;comment\n*.b\n");
    auto list = LoadTempTypes(path);
    // A repeated key is one row (its first value); a line without "=" is no type.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (TempType{"*.a", "one", true}));
    list.push_back({"x;y", "bad", true});
    std::string error;
    // Saving with a bad pattern fails, names that pattern in the error, and leaves the file as it
    // was: the other section is kept and one row still loads.
    EXPECT_FALSE(SaveTempTypes(path, list, &error));
    EXPECT_NE(error.find("x;y"), std::string::npos);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("keep=1"), std::string::npos);
    EXPECT_EQ(LoadTempTypes(path).size(), 1u);
}

}  // namespace
}  // namespace vantum::cleaning
