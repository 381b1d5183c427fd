/*
 * Checks how BuildChartModel turns one folder of a size tree into chart entries: the choice
 * between MB and GB, palette colours, labels and title, the files and free-space entries, sort
 * order, empty folders, and number formatting. Each case builds a fresh tree with MakeTop, and
 * FixedDrives supplies the drive roots and free bytes. Values are Fixed4 numbers in
 * ten-thousandths of the unit.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/size_tree.h"
#include "views/chart_model.h"
#include "views/chart_palette.h"
#include "views/chart_test_support.h"

using namespace vantum;
using namespace vantum::views;
using vantum::test::FixedDrives;
using vantum::test::MakeTop;

namespace {

// Both flags off, no drive roots and zero free bytes.
ChartBuildOptions NoDrives() { return ChartBuildOptions{false, false, FixedDrives({}, 0)}; }

std::vector<QString> Labels(const ChartModel& m) {
    std::vector<QString> out;
    for (const auto& e : m.entries) out.push_back(e.label);
    return out;
}

}  // namespace

TEST(ChartModel, UnitSwitchesToGigabytesOnlyAboveThousandMegabytes) {
    struct Case {
        double largest;
        const char* unit;
        std::int64_t valueUnits;  // the largest entry's value, ten-thousandths
    } cases[] = {
        {1000.0, "MB", 10000000},
        {1000.00004, "MB", 10000000},  // the same as 1000 in four decimals
        {1000.01, "GB", 9800},        // 0.97657 GB shown as 0.98
        {2048.0, "GB", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        TSizeTree tree;
        TSizeFolder* top = MakeTop(tree, "/data", 512, {{"small", 10}, {"big", c.largest}, {"mid", 500}});
        ChartModel m = BuildChartModel(*top, NoDrives());
        EXPECT_EQ(m.unitText, QString::fromLatin1(c.unit));
        // Entry 1 is "big", because the children keep their order. 1000.01 / 1024 = 0.97657 GB,
        // rounded to 0.98, is 9800 units, and 2048 / 1024 = 2 is 20000 units.
        EXPECT_EQ(m.entries[1].value.units, c.valueUnits);
        // Every value, the files entry included, uses the same divisor.
        const double div = m.unitText == "GB" ? 1024 : 1;
        // Entry 3 is the files entry: 512 MB, or 512 / 1024 = 0.5 GB, which is 5000 units.
        EXPECT_EQ(m.entries[3].value, RoundTo2Decimals(Fixed4::FromDouble(512 / div)));
        EXPECT_TRUE(m.ValueText(1).endsWith(QLatin1Char(' ') + m.unitText));
    }
}

TEST(ChartModel, PaletteZigZagsWithPeriodTwenty) {
    std::vector<std::pair<std::string, double>> kids;
    for (int i = 0; i < 23; ++i) kids.push_back({"d" + std::to_string(i), 1.0 + i});
    TSizeTree tree;
    TSizeFolder* top = MakeTop(tree, "/data", 0, kids);
    ChartModel m = BuildChartModel(*top, NoDrives());
    // The index falls from 10 to 0, rises back to 10, and starts falling again, so it repeats
    // every 20 entries.
    const int expected[] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8};
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(m.entries[i].paletteIndex, expected[i]) << i;
        EXPECT_EQ(m.entries[i].colour, kChartPalette[expected[i]]) << i;
    }
    // Entry 23 is the files entry, which takes its own colour instead of the palette's.
    EXPECT_EQ(m.entries[23].colour, kFilesColour);
}

TEST(ChartModel, LabelsTitleAndTheFilesEntry) {
    TSizeTree tree;
    const std::string longName(300, 'x');
    TSizeFolder* top = MakeTop(tree, "/", 3.5, {{"usr", 100}, {"caf\xe9", 2}, {longName, 1}, {"a b&c", 0}});
    ChartModel m = BuildChartModel(*top, NoDrives());
    EXPECT_EQ(m.title, QStringLiteral("Folder Sizes in: /"));
    ASSERT_EQ(m.count(), 5);
    EXPECT_EQ(m.entries[0].label, QStringLiteral("usr"));
    EXPECT_EQ(m.entries[2].label, QString::fromStdString(longName));
    EXPECT_EQ(m.entries[3].label, QStringLiteral("a b&c"));
    // A name that is not valid UTF-8 gets a readable label but keeps its bytes as the target.
    EXPECT_FALSE(m.entries[1].label.isEmpty());
    EXPECT_EQ(m.entries[1].path, "/caf\xe9");
    EXPECT_EQ(m.entries[4].label, kAllFilesLabel);
    EXPECT_EQ(m.entries[4].kind, ChartEntryKind::FilesInFolder);
    EXPECT_EQ(m.entries[4].path, "/");
    // The 3.5 MB of files is 35000 units, and the zero-sized "a b&c" still gets its own entry.
    EXPECT_EQ(m.entries[4].value.units, 35000);
}

TEST(ChartModel, AllDrivesLevelShowsMountPointsAndNoExtraEntries) {
    TSizeTree tree;
    TSizeFolder* top = tree.Root->AddSubFolder(kAllDrives);
    test::AddChild(top, "/", 40);
    test::AddChild(top, "/home", 60);
    ChartBuildOptions o{true, true, FixedDrives({"/", "/home"}, 1ull << 30)};
    ChartModel m = BuildChartModel(*top, o);
    // At the all-drives top, only the mount points appear: no files entry, no empty-space entry
    // and no free-space text.
    EXPECT_EQ(Labels(m), (std::vector<QString>{"/", "/home"}));
    EXPECT_FALSE(m.freeSpaceText);

    // Below the all-drives top, in all-drives mode: no free-space text, an empty-space entry of 0.
    ChartModel drive = BuildChartModel(*top->SubFolders[1], o);
    EXPECT_FALSE(drive.freeSpaceText);
    ASSERT_EQ(drive.count(), 2);
    EXPECT_EQ(drive.entries[1].label, kEmptySpaceLabel);
    // Below that top, the empty-space entry is still added last, at 0 units, although the drive
    // reports 1 GiB free.
    EXPECT_EQ(drive.entries[1].value.units, 0);
}

TEST(ChartModel, FreeSpaceOfDriveRoots) {
    struct Case {
        const char* top;
        double largest;
        std::uint64_t freeBytes;
        bool showFreeSpace;
        const char* text;  // nullptr: the labels keep their text
        std::int64_t entryUnits;  // -1: no "<Empty space on disc>" entry
    } cases[] = {
        {"/mnt/data", 10, 5ull << 30, true, "Free Space on disk 5120 MB", 51200000},
        {"/mnt/data", 2000, 5ull << 30, true, "Free Space on disk 5 GB", 50000},
        {"/mnt/data", 10, 1536ull << 20, false, "Free Space on disk 1536 MB", -1},
        {"/mnt/data", 10, 0, true, "Free Space on disk 0 MB", 0},  // cannot be read
        // Not a drive root: the free space of the file system it is on all the same.
        {"/mnt/data/sub", 10, 5ull << 30, true, "Free Space on disk 5120 MB", 51200000},
        {"/mnt/data/sub", 10, 5ull << 30, false, "Free Space on disk 5120 MB", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + std::to_string(c.largest));
        TSizeTree tree;
        TSizeFolder* top = MakeTop(tree, c.top, 1, {{"a", c.largest}});
        // 5 GiB free is 5120 MB, or 51200000 units. When the largest child is 2000 MB the unit is
        // GB, so the text reads 5 GB and the entry is 50000 units. Turning the flag off removes
        // only the entry. Zero free bytes still give a text and a zero entry. A folder below a
        // root uses the free space of the root that contains it.
        ChartModel m = BuildChartModel(*top, ChartBuildOptions{false, c.showFreeSpace, FixedDrives({"/mnt/data"}, c.freeBytes)});
        if (c.text)
            EXPECT_EQ(m.freeSpaceText.value_or("none"), QString::fromLatin1(c.text));
        else
            EXPECT_FALSE(m.freeSpaceText);
        const bool hasEntry = m.entries.back().kind == ChartEntryKind::FreeSpace;
        EXPECT_EQ(hasEntry, c.entryUnits >= 0);
        if (hasEntry) {
            EXPECT_EQ(m.entries.back().value.units, c.entryUnits);
            EXPECT_EQ(m.entries.back().colour, kFreeSpaceColour);
            EXPECT_EQ(m.entries.back().label, kEmptySpaceLabel);
        }
    }
}

TEST(ChartModel, SortModesOrderTheChildrenInTheTree) {
    struct Case {
        SortMode mode;
        std::vector<QString> labels;
    } cases[] = {
        {SortMode::ByName, {"c", "b", "a", "B"}},  // byte-wise descending: A..Z reads from the top
        {SortMode::BySize, {"b", "a", "B", "c"}},  // size ascending: the largest bar on top
        {SortMode::Unsorted, {"b", "c", "a", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TSizeTree tree;
        TSizeFolder* top = MakeTop(tree, "/t", 0, {{"b", 1}, {"c", 30}, {"a", 2}, {"B", 3}});
        // SortForCharts reorders top->SubFolders itself, as the check on SubFolders[0] confirms.
        // ByName puts "B" last because uppercase letters have lower byte values. BySize orders 1,
        // 2, 3, 30. Unsorted keeps the insertion order.
        SortForCharts(*top, c.mode);
        ChartModel m = BuildChartModel(*top, NoDrives());
        // Drops the files entry, which always comes last, so only the folders are compared.
        m.entries.pop_back();
        EXPECT_EQ(Labels(m), c.labels);
        EXPECT_EQ(top->SubFolders[0]->Path(), "/t/" + c.labels[0].toStdString());
    }
}

TEST(ChartModel, EmptyAndZeroFolders) {
    TSizeTree tree;
    TSizeFolder* none = MakeTop(tree, "/t", 0, {});
    ChartModel m = BuildChartModel(*none, NoDrives());
    // An empty folder still yields the files entry, with a total of 0.
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(m.entries[0].label, kAllFilesLabel);
    EXPECT_EQ(m.total(), 0.0);

    TSizeTree tree2;
    TSizeFolder* zeros = MakeTop(tree2, "/z", 0, {{"a", 0}, {"b", 0}});
    ChartModel z = BuildChartModel(*zeros, NoDrives());
    EXPECT_EQ(z.unitText, QStringLiteral("MB"));
    // With all sizes at zero the unit stays MB, and the value reads plainly as 0.
    EXPECT_EQ(z.MarkText(0), QStringLiteral("a 0 MB"));
}

TEST(ChartModel, ValueFormatGroupsThousandsAndTrimsDecimals) {
    const QLocale c(QLocale::C);
    const QLocale de(QLocale::German, QLocale::Germany);
    // 12345700 units is 1234.57, grouped as 1,234.57 in the C locale. 10000000000 units is
    // 1,000,000 with the decimals trimmed away, and 5000 units is 0.5 without a trailing zero.
    EXPECT_EQ(FormatChartValue(Fixed4{12345700}, "MB", c), QStringLiteral("1,234.57 MB"));
    EXPECT_EQ(FormatChartValue(Fixed4{10000000000}, "MB", c), QStringLiteral("1,000,000 MB"));
    EXPECT_EQ(FormatChartValue(Fixed4{5000}, "GB", c), QStringLiteral("0.5 GB"));
    EXPECT_EQ(FormatChartValue(Fixed4{0}, "MB", c), QStringLiteral("0 MB"));
    // The German locale swaps the separators, using "." to group thousands and "," for decimals.
    EXPECT_EQ(FormatChartValue(Fixed4{12345700}, "MB", de), QStringLiteral("1.234,57 MB"));
}
