/*
 * Prints what a size tree view currently shows. ShownRows walks the view's model in pre-order,
 * taking only rows that are not hidden and descending only into expanded ones, and records each
 * row's depth, name, size texts and bar value. PrintRows then lays those rows out line by line on
 * a paged device, starting a new page when the next line would not fit, and reports the page count
 * or an error text.
 */
#include "views/tree_printout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "views/size_bar_delegate.h"
#include "views/size_tree_model.h"

namespace vantum::views {

std::vector<PrintedRow> ShownRows(const QTreeView& view) {
    std::vector<PrintedRow> rows;
    const QAbstractItemModel* model = view.model();
    if (!model) return rows;
    // Pre-order with an explicit stack: trees can be far deeper than the call stack allows.
    std::vector<std::pair<QModelIndex, int>> stack;  // parent, next row
    // Rows are collected from the view's root index, so a view showing a sub-tree prints only that
    // sub-tree.
    stack.emplace_back(view.rootIndex(), 0);
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next >= model->rowCount(parent)) {
            stack.pop_back();
            continue;
        }
        const QModelIndex index = model->index(next++, SizeTreeModel::ColName, parent);
        // A hidden row is skipped with its whole sub-tree, as its children are never pushed.
        if (view.isRowHidden(index.row(), parent)) continue;
        PrintedRow row;
        // The stack holds one entry per level above this row, so root-level rows get depth 0.
        row.depth = static_cast<int>(stack.size()) - 1;
        row.name = index.data(Qt::DisplayRole).toString();
        row.files = index.siblingAtColumn(SizeTreeModel::ColFiles).data(Qt::DisplayRole).toString();
        row.cumulated = index.siblingAtColumn(SizeTreeModel::ColCumulated).data(Qt::DisplayRole).toString();
        const QVariant bar = index.siblingAtColumn(SizeTreeModel::ColBar).data(BarValueRole);
        // The top folder's row has no bar value, so row.bar keeps its default there.
        if (bar.isValid()) row.bar = bar.toDouble();
        rows.push_back(std::move(row));
        // Pushing the row last means its children come right after it, before its later siblings.
        if (view.isExpanded(index)) stack.emplace_back(index, 0);
    }
    return rows;
}

PrintoutResult PrintRows(const std::vector<PrintedRow>& rows, const QFont& font, QPagedPaintDevice& device) {
    PrintoutResult result;
    QPainter p;
    if (!p.begin(&device)) {
        result.error = QStringLiteral("The printer could not be started.");
        return result;
    }
    p.setFont(font);
    const QFontMetricsF fm(p.font(), &device);
    const double width = device.width();
    const double height = device.height();
    const double line = fm.lineSpacing() * 1.15;
    const double indent = fm.horizontalAdvance(QLatin1Char('M')) * 1.5;
    const double gap = fm.horizontalAdvance(QLatin1Char(' ')) * 2;
    // Columns: name, bar, files, cumulated; sizes right-aligned.
    const double sizeWidth = std::max(fm.horizontalAdvance(QStringLiteral("999.999.999,99 ")), width * 0.14);
    const double cumulatedLeft = width - sizeWidth;
    const double filesLeft = cumulatedLeft - sizeWidth - gap;
    const double barWidth = std::max(0.0, width * 0.15);
    const double barLeft = filesLeft - barWidth - gap;
    double maxBar = 0;
    // Bars are scaled to the largest one printed, not to the view's scale.
    for (const PrintedRow& r : rows) maxBar = std::max(maxBar, r.bar);
    const QColor barColour(0x40, 0x70, 0xc0);

    double y = 0;
    result.pages = rows.empty() ? 0 : 1;
    for (const PrintedRow& r : rows) {
        // The y > 0 test keeps a line taller than the page on the current page instead of starting
        // empty pages.
        if (y + line > height && y > 0) {
            if (!device.newPage()) {
                result.error = QStringLiteral("The printer could not start a new page.");
                p.end();
                return result;
            }
            ++result.pages;
            y = 0;
        }
        // Deep rows keep at least a third of the name column for their name.
        const double nameLeft = std::min(r.depth * indent, (barLeft - gap) * 2 / 3);
        const double nameWidth = barLeft - gap - nameLeft;
        const QRectF nameBox(nameLeft, y, nameWidth, line);
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(r.name, Qt::ElideMiddle, nameWidth));
        if (r.bar >= 0 && maxBar > 0) {
            // The ratio is clamped, so a bar never runs past its column.
            const double w = barWidth * std::clamp(r.bar / maxBar, 0.0, 1.0);
            p.fillRect(QRectF(barLeft, y + line * 0.2, w, line * 0.6), barColour);
        }
        p.drawText(QRectF(filesLeft, y, sizeWidth, line), Qt::AlignRight | Qt::AlignVCenter, r.files);
        p.drawText(QRectF(cumulatedLeft, y, sizeWidth, line), Qt::AlignRight | Qt::AlignVCenter, r.cumulated);
        y += line;
    }
    if (!p.end()) result.error = QStringLiteral("The printout could not be finished.");
    return result;
}

}  // namespace vantum::views
