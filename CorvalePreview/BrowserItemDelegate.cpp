/*
 * Paints the cells of the browser's table and supplies the measurements that go with them. The
 * constructor fixes one font and one row height from the list style, and the later geometry and
 * text fitting build on these. Painting runs from the selection fill through the icon to the text,
 * which is first shortened to the width its rectangle leaves. Column widths are worked out from
 * that same rectangle, so measuring and drawing agree.
 */
#include "CorvalePreview/BrowserItemDelegate.h"

#include "CorvalePreview/BrowserTableModel.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TextMeasure.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvale {

namespace {

QFont cellFontFor(const FinderListStyle& style)
{
    // The list style's text size is in layout points, like every size of ours.
    return Fonts::sized(style.textSize);
}

}  // namespace

BrowserItemDelegate::BrowserItemDelegate(const FinderListStyle& style, QObject* parent)
    : QStyledItemDelegate(parent), style_(style), font_(cellFontFor(style))
{
    // The line height may be fractional, so the larger size is rounded up before the padding: a 16
    // point icon and a 17.2 point line give 18 + 4 = 22.
    const double line = lineHeight(font_);
    rowHeight_ = int(std::ceil(std::max(style_.iconSize, line))) + 4;
}

QRect BrowserItemDelegate::iconRect(const QRect& cell) const
{
    const int side = int(std::lround(style_.iconSize));
    return QRect(cell.left() + iconLeading, cell.top() + (cell.height() - side) / 2, side, side);
}

QRect BrowserItemDelegate::textRect(const QRect& cell, int column) const
{
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With a 16 pixel icon
    // in a cell starting at 0, the icon covers 20 to 35 and the text starts at 42.
    const int leading = column == BrowserTableModel::nameColumn ? iconRect(cell).right() + 1 + iconTextGap
                                                                 : cell.left() + textInset;
    return QRect(QPoint(leading, cell.top()), QPoint(cell.right() - textInset - intercellSpacing, cell.bottom()));
}

Qt::TextElideMode BrowserItemDelegate::elideMode(int column)
{
    return column == BrowserTableModel::kindColumn ? Qt::ElideRight : Qt::ElideMiddle;
}

void BrowserItemDelegate::paintSelection(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    QColor fill = option.palette.color(group, QPalette::Highlight);
    // An inactive window gets a faint tint of the label colour, over which paint() keeps the
    // ordinary text colours.
    if (group == QPalette::Inactive)
        fill = Colors::withAlpha(Colors::label(option.palette), 0.12);
    painter->fillRect(option.rect, fill);
}

void BrowserItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool activeSelection = selected && (option.state & QStyle::State_Active);
    if (selected)
        paintSelection(painter, option);

    const int column = index.column();
    if (column == BrowserTableModel::nameColumn) {
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            icon.paint(painter, iconRect(option.rect), Qt::AlignCenter);
    }

    QColor textColor;
    if (activeSelection)
        textColor = option.palette.color(QPalette::Active, QPalette::HighlightedText);
    else if (column == BrowserTableModel::nameColumn)
        textColor = Colors::label(option.palette);
    else
        textColor = Colors::secondaryLabel(option.palette);

    const QRect area = textRect(option.rect, column);
    // A column dragged very narrow leaves no room for text; outside the Name column that happens
    // at 7 pixels or less.
    if (area.width() <= 0)
        return;
    const QString text = fittedText(index, area.width());
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // The view uses one painter for many cells, so the font and pen must not leak into the next
    // one.
    painter->save();
    painter->setFont(font_);
    painter->setPen(textColor);
    painter->drawText(area, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    painter->restore();
}

QString BrowserItemDelegate::fittedText(const QModelIndex& index, int width) const
{
    const QFontMetrics metrics(font_);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QStringList shorter = index.data(BrowserTableModel::shorterTextsRole).toStringList();
    // The first fit wins, so the model has to list its forms from longest to shortest; the last is
    // the one cut when none fits.
    for (const QString& form : shorter) {
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    }
    return metrics.elidedText(shorter.isEmpty() ? text : shorter.back(), elideMode(index.column()), width);
}

int BrowserItemDelegate::columnWidthFor(const QString& text) const
{
    // The sample cell's width cancels out: its text runs from 2 to 994, 993 pixels, so the insets
    // are 7. They leave out the icon, so the result does not suit the Name column.
    const QRect cell(0, 0, 1000, rowHeight_);
    const int insets = cell.width() - textRect(cell, BrowserTableModel::kindColumn).width();
    return QFontMetrics(font_).horizontalAdvance(text) + insets;
}

QSize BrowserItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // An invalid index has column -1 and takes the first column's width.
    const int width = BrowserTableModel::column(std::clamp(index.column(), 0, 3)).width;
    return QSize(width, rowHeight_);
}

}  // namespace corvale
