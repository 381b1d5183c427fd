#pragma once
// "Print tree view": the rows of a tree list as they are shown (expanded rows only, in the
// list's order, without the header), laid out over as many pages as they need.

#include <QString>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QFont;
class QTreeView;

namespace vantum::views {

struct PrintedRow {
    int depth = 0;
    QString name;
    QString files;      // the "Files in Dir" column's text
    QString cumulated;  // the "Cumulated Size" column's text
    double bar = -1;    // the bar column's value; negative: the row has no bar
};

// The rows the view shows, top to bottom; a collapsed row's children are left out.
std::vector<PrintedRow> ShownRows(const QTreeView& view);

// Prints rows with font onto device, a new page whenever one is full. Returns the number of
// pages, or the error text when the device could not be painted on.
struct PrintoutResult {
    int pages = 0;
    std::optional<QString> error;
};
PrintoutResult PrintRows(const std::vector<PrintedRow>& rows, const QFont& font, QPagedPaintDevice& device);

}  // namespace vantum::views
