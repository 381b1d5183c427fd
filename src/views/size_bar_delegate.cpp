/*
 * Measures and colours the size bars and the change bars, and paints them through a delegate.
 * paint hands the change column to PaintChange; for other cells it draws the standard cell and, in
 * the bar column, lays a bar over it when BarValueRole has a value. Both scales are read through
 * pointers at every paint, so a scale changed after construction shows on the next repaint.
 * initStyleOption puts the focused picture on every cell of the current row, and sizeHint fixes
 * the row height when one was given.
 */
#include "views/size_bar_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantum::views {

void SizeBarScale::Raise(double megabytes) {
    // The comparison is made on the rounded fixed-point units, so values that round to the same 4
    // decimals count as equal; the scale only grows here, and only Set lowers it.
    Fixed4 v = Fixed4::FromDouble(megabytes);
    if (max_.units < v.units) max_ = v;
}

SizeBarGeometry MeasureSizeBar(double megabytes, double scale, int width) {
    SizeBarGeometry g;
    // Only whole megabytes count: 0.9 MB truncates to 0 and draws no bar. The negated tests below
    // also reject NaN and negative values.
    const double a = std::trunc(megabytes);
    if (!(a > 0) || !(scale > 0) || width <= 0) return g;
    // Example: 50.9 MB against a scale of 200 over 300 pixels gives a = 50, length trunc(300 × 50
    // / 200) = 75 and percent trunc(50 / 200 × 100) = 25; a value above the scale is capped at the
    // width and at 100.
    const double len = std::trunc(width * a / scale);
    const double pct = std::trunc(a / scale * 100);
    g.length = static_cast<int>(std::min<double>(len, width));
    g.percent = static_cast<int>(std::min(pct, 100.0));
    return g;
}

QColor SizeBarColour(int percent) {
    // Clamping keeps blue at most 255: 0 % gives (0, 0, 55), 100 % gives (50, 50, 255).
    percent = std::clamp(percent, 0, 100);
    return QColor(percent / 2, percent / 2, 2 * percent + 55);
}

int MeasureChangeBar(double megabytes, double scale, int width) {
    const double m = std::abs(megabytes);
    // A width of 1 or less returns before half becomes 0, where the clamp's lower bound would pass
    // its upper bound.
    if (!(m > 0) || !(scale > 0) || width <= 1) return 0;
    const int half = width / 2;
    // Example: a 3 MB change against a 12 MB scale over 100 pixels gives half = 50 and lround(3 /
    // 12 × 50) = 13; a tiny change still gets 1 pixel, and one above the scale gets at most 50.
    return std::clamp(static_cast<int>(std::lround(m / scale * half)), 1, half);
}

// A change of exactly zero counts as growth and gets green.
QColor ChangeBarColour(double megabytes) { return megabytes >= 0 ? QColor(128, 208, 128) : QColor(236, 128, 128); }

SizeBarDelegate::SizeBarDelegate(const SizeBarScale* scale, int barColumn, int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), scale_(scale), barColumn_(barColumn), rowHeight_(rowHeight) {}

void SizeBarDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Rows are keyed by their folder, so the internal pointer identifies the focused row.
    auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (!view) return;
    const QModelIndex current = view->currentIndex();
    // Only the internal pointer and model are compared, not the column, so every cell of the
    // focused row gets its focused picture; cells with no FocusedDecorationRole keep their normal
    // icon.
    if (current.isValid() && current.internalPointer() == index.internalPointer() && current.model() == index.model()) {
        const QVariant focused = index.data(FocusedDecorationRole);
        if (focused.isValid()) option->icon = qvariant_cast<QIcon>(focused);
    }
}

void SizeBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // changeColumn_ starts at -1, so no cell takes this path until SetChangeColumn has given both
    // a column and a scale.
    if (index.column() == changeColumn_ && changeScale_) {
        PaintChange(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != barColumn_ || !scale_) return;
    const QVariant value = index.data(BarValueRole);
    if (!value.isValid()) return;
    const QRect cell = option.rect;
    const SizeBarGeometry g = MeasureSizeBar(value.toDouble(), scale_->Megabytes(), cell.width());
    if (g.length <= 0) return;
    constexpr int kBarHeight = 11;
    // Centres the 11-pixel bar: a 20-pixel cell gives an offset of (20 - 11 + 1) / 2 = 5; in a
    // cell shorter than the bar the offset stays 0.
    const int top = cell.top() + std::max(0, (cell.height() - kBarHeight + 1) / 2);
    const QRect bar(cell.left() + 1, top, g.length, kBarHeight);
    painter->save();
    // The clip keeps a bar as long as the column, drawn one pixel in, from spilling into the next
    // cell.
    painter->setClipRect(cell);
    painter->fillRect(bar, SizeBarColour(g.percent));
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    // The outline is shrunk by one pixel on the right and bottom so it lies on the edge of the
    // filled area rather than outside it.
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    painter->restore();
}

void SizeBarDelegate::PaintChange(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is taken out before the style draws the cell, so the style draws only background,
    // selection and icon; the text is drawn last, over the bar.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    const QVariant value = index.data(ChangeValueRole);
    if (value.isValid()) {
        const double mb = value.toDouble();
        // Two pixels are kept off the width, so each half of the bar stays just inside the cell.
        const int length = MeasureChangeBar(mb, *changeScale_, cell.width() - 2);
        if (length > 0) {
            const int middle = cell.left() + cell.width() / 2;
            // Growth extends to the right of the middle and shrink to the left, each up to half
            // the cell.
            const QRect bar = mb >= 0 ? QRect(middle, cell.top() + 2, length, cell.height() - 4)
                                      : QRect(middle - length, cell.top() + 2, length, cell.height() - 4);
            painter->fillRect(bar, ChangeBarColour(mb));
        }
    }
    const bool selected = opt.state & QStyle::State_Selected;
    // The text colour follows the cell's state, so text on a selected row uses the highlighted
    // text colour.
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                      selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
}

QSize SizeBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // A rowHeight of 0 keeps the height the style computes.
    if (rowHeight_ > 0) s.setHeight(rowHeight_);
    return s;
}

}  // namespace vantum::views
