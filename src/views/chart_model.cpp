/*
 * Turns one folder of the size tree into the ChartModel that both charts draw, and formats its
 * values as text. Both builders first collect or scan every value to pick the unit (MB, or GB with
 * divisor 1024), and only then divide and round each value to two decimals, so all entries of one
 * model share the unit in unitText. BuildChartModel lists sizes, and BuildGrowthChartModel lists
 * signed changes taken from a TreeDiff.
 */
#include "views/chart_model.h"

#include <QFile>
#include <cmath>

#include "core/size_tree.h"
#include "core/tree_diff.h"
#include "platform/dir_listing.h"
#include "views/chart_palette.h"

namespace vantum::views {

namespace {

// Shortest form of a fixed-point value with the locale's decimal separator.
QString ShortestText(Fixed4 v, const QLocale& locale) {
    QString text = QString::fromStdString(FixedToText(v, '.'));
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

// Under the all-drives root, children are labelled with their full path. Elsewhere only the last
// path component is used, so "/usr/share/doc" gives "doc".
QString LabelOf(const TSizeFolder& child, bool parentIsAllDrives) {
    const std::string& path = child.Path();
    if (parentIsAllDrives) return QFile::decodeName(QByteArray::fromStdString(path));
    std::string::size_type slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty()) last = path;  // "/" or a path with a trailing slash
    return QFile::decodeName(QByteArray::fromStdString(last));
}

}  // namespace

double ChartModel::total() const {
    double sum = 0;
    for (const ChartEntry& e : entries) sum += e.value.ToDouble();
    return sum;
}

QString ChartModel::ValueText(int index, const QLocale& locale) const {
    if (index < 0 || index >= count()) return {};
    const Fixed4 v = entries[static_cast<size_t>(index)].value;
    const QString text = FormatChartValue(v, unitText, locale);
    // Only growth models get an explicit "+", and only for values above zero. Negative values
    // already carry "-" from FormatChartValue, and zero stays unsigned.
    return growth && v.units > 0 ? QLatin1Char('+') + text : text;
}

QString ChartModel::MarkText(int index, const QLocale& locale) const {
    if (index < 0 || index >= count()) return {};
    return entries[static_cast<size_t>(index)].label + QLatin1Char(' ') + ValueText(index, locale);
}

QString FormatChartValue(Fixed4 value, const QString& unit, const QLocale& locale) {
    std::int64_t u = value.units;
    const bool negative = u < 0;
    if (negative) u = -u;
    std::int64_t thousandths = (u + 5) / 10;  // "###": at most three decimals
    // Example: 12345678 units (1234.5678) become 1234568 thousandths, so whole is 1234 and frac is
    // 568, giving "1,234.568 MB".
    std::int64_t whole = thousandths / 1000;
    int frac = static_cast<int>(thousandths % 1000);

    QString digits = QString::number(whole);
    QString grouped;
    const QString group = locale.groupSeparator();
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three, so "1234567" gets one before "2" and one before "5", giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += group;
        grouped += digits[i];
    }
    QString text = negative ? QStringLiteral("-") + grouped : grouped;
    if (frac) {
        // Adding 1000 pads the fraction to three digits before the leading 1 is cut. For example,
        // 50 becomes "050" and is trimmed to "05", so the value reads ".05". A zero fraction adds
        // no separator at all.
        QString f = QString::number(frac + 1000).mid(1);
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        text += locale.decimalPoint() + f;
    }
    return text + QLatin1Char(' ') + unit;
}

int ChartPaletteIndex(int n) {
    // The walk starts above the top and turns at both ends: 10, 9, ..., 0, 1, ..., 10, 9, ...
    int p = n % 20;
    return p <= 10 ? 10 - p : p - 10;
}

DriveQuery SystemDriveQuery() {
    return DriveQuery{
        [](const std::string& path) { return platform::IsMountPoint(path); },
        [](const std::string& path) { return platform::GetDiskSpace(path).freeBytes; },
    };
}

void SortForCharts(TSizeFolder& folder, SortMode mode) {
    if (mode == SortMode::ByName)
        folder.SortByPath(&folder);
    else if (mode == SortMode::BySize)
        folder.SortBySize(&folder);
}

ChartModel BuildChartModel(const TSizeFolder& folder, const ChartBuildOptions& options) {
    ChartModel model;
    const bool isAllDrives = folder.Path() == kAllDrives;
    model.title = QStringLiteral("Folder Sizes in: ") + QFile::decodeName(QByteArray::fromStdString(folder.Path()));

    // Unit: GB as soon as one child is above 1000 MB (compared as four-decimal fixed point).
    for (const auto& child : folder.SubFolders) {
        // Only the children decide the unit, not the files or free-space entries. A child of 1500
        // MB has 15000000 units, which is above 10000000, so every value is divided by 1024 and
        // that child shows as 1.46 GB.
        if (Fixed4::FromDouble(child->CumulatedSize()).units > 1000 * 10000) {
            model.divisor = 1024;
            model.unitText = QStringLiteral("GB");
            break;
        }
    }
    const double divisor = model.divisor;

    int n = 0;
    for (const auto& child : folder.SubFolders) {
        ChartEntry e;
        e.label = LabelOf(*child, isAllDrives);
        e.value = RoundTo2Decimals(Fixed4::FromDouble(child->CumulatedSize() / divisor));
        // n counts folder entries only, so the palette walk restarts for each model. The files and
        // free-space entries keep paletteIndex -1 and use their own fixed colours.
        e.paletteIndex = ChartPaletteIndex(n++);
        e.colour = kChartPalette[static_cast<size_t>(e.paletteIndex)];
        e.kind = ChartEntryKind::Folder;
        e.path = child->Path();
        model.entries.push_back(std::move(e));
    }

    if (!isAllDrives) {
        ChartEntry files;
        files.label = kAllFilesLabel;
        files.value = RoundTo2Decimals(Fixed4::FromDouble(folder.FilesSize / divisor));
        files.colour = kFilesColour;
        files.kind = ChartEntryKind::FilesInFolder;
        files.path = folder.Path();
        model.entries.push_back(std::move(files));
    }

    Fixed4 freeSpace;
    // Asked afresh for every folder: the folder's own file system, whichever drive it is on.
    if (!options.scanAllDrives && !isAllDrives) {
        // A DriveQuery without freeBytes counts as 0 bytes free. The byte count is taken to MB and
        // then to the model's unit, so it matches the folder entries.
        std::uint64_t bytes = options.drives.freeBytes ? options.drives.freeBytes(folder.Path()) : 0;
        freeSpace = RoundTo2Decimals(Fixed4::FromDouble(static_cast<double>(bytes) / 1024 / 1024 / divisor));
        model.freeSpaceText = QStringLiteral("Free Space on disk ") + ShortestText(freeSpace, QLocale()) +
                              QLatin1Char(' ') + model.unitText;
    }

    if (options.showFreeSpace && !isAllDrives) {
        ChartEntry empty;
        empty.label = kEmptySpaceLabel;
        empty.value = freeSpace;
        empty.colour = kFreeSpaceColour;
        empty.kind = ChartEntryKind::FreeSpace;
        empty.path = folder.Path();
        model.entries.push_back(std::move(empty));
    }
    return model;
}

ChartModel BuildGrowthChartModel(const TSizeFolder& folder, const TreeDiff& diff) {
    ChartModel model;
    model.growth = true;
    model.title = kGrowthTitle + QFile::decodeName(QByteArray::fromStdString(folder.Path()));
    const bool isAllDrives = folder.Path() == kAllDrives;
    struct Item {
        QString label;
        double megabytes;
        ChartEntryKind kind;
        std::string path;
    };
    // Items are gathered first because the unit depends on every value, including gone and
    // shrinking folders, and must be known before any value is divided.
    std::vector<Item> items;
    for (const auto& child : folder.SubFolders) {
        const FolderChange* c = diff.Find(child.get());
        QString label = LabelOf(*child, isAllDrives);
        if (c && c->IsNew()) label += kNewMark;
        // A child for which the diff has no change counts as 0 growth.
        items.push_back({label, c ? c->Growth() : 0, ChartEntryKind::Folder, child->Path()});
    }
    for (const FolderChange* gone : diff.GoneUnder(&folder))
        items.push_back({LabelOf(*gone->older, isAllDrives) + kGoneMark, gone->Growth(), ChartEntryKind::GoneFolder,
                         gone->path});
    // The files' growth is the current FilesSize less the older tree's. With no older record of
    // the folder, the whole current size counts as growth.
    if (!isAllDrives) {
        const FolderChange* self = diff.Find(&folder);
        const double older = self && self->older ? self->older->FilesSize : 0;
        items.push_back({kAllFilesLabel, folder.FilesSize - older, ChartEntryKind::FilesInFolder, folder.Path()});
    }

    // Compares magnitudes, so a shrink of more than 1000 MB also switches the model to GB.
    for (const Item& item : items)
        if (Fixed4::FromDouble(std::abs(item.megabytes)).units > 1000 * 10000) {
            model.divisor = 1024;
            model.unitText = QStringLiteral("GB");
            break;
        }
    for (Item& item : items) {
        ChartEntry e;
        e.label = std::move(item.label);
        e.value = RoundTo2Decimals(Fixed4::FromDouble(item.megabytes / model.divisor));
        e.colour = item.megabytes < 0 ? kShrinkColour : kGrowthColour;
        e.kind = item.kind;
        e.path = std::move(item.path);
        model.entries.push_back(std::move(e));
    }
    return model;
}

}  // namespace vantum::views
