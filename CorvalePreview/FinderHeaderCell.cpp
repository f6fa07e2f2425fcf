/*
 * Draws a table header whose sorting column stands out by a bold title, the label colour and a
 * chevron. Callers store an indent and a sort key per logical section; QHeaderView's own sort
 * indicator supplies the sorting section and the direction. While painting, paintEvent walks the
 * sections that are not hidden, and paintSection learns through isActive how each should look. The
 * active state is not cached, so a paint follows the current indicator, and the setters only store
 * their value and repaint the viewport.
 */
#include "CorvalePreview/FinderHeaderCell.h"

#include "Controls/Artwork.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace corvale {

namespace {

constexpr double indicatorSize = 9;
// The indicator's 9 points plus 4 to its right and 4 between it and the title, 17 in all.
constexpr double indicatorRoom = indicatorSize + 8;

}  // namespace

FinderHeaderCell::FinderHeaderCell(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    ensureArtwork();
    // The header sits on the content area's own background, like the rows below it.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(Fonts::smallSystemFont());
}

void FinderHeaderCell::setIndent(int logicalIndex, double indent)
{
    indents_.insert(logicalIndex, indent);
    viewport()->update();
}

double FinderHeaderCell::indent(int logicalIndex) const { return indents_.value(logicalIndex, 0); }

void FinderHeaderCell::setSortKey(int logicalIndex, const QString& key)
{
    sortKeys_.insert(logicalIndex, key);
    viewport()->update();
}

QString FinderHeaderCell::sortKey(int logicalIndex) const { return sortKeys_.value(logicalIndex); }

QString FinderHeaderCell::activeSortKey() const
{
    if (!isSortIndicatorShown() || sortIndicatorSection() < 0)
        return QString();
    return sortKey(sortIndicatorSection());
}

bool FinderHeaderCell::isActive(int logicalIndex) const
{
    // Matching by key, not by section, as sort descriptors do: a section without a key of
    // its own never counts as the sorting one.
    const QString active = activeSortKey();
    // If the sorting section has no key, active is empty and no section is highlighted; two
    // sections sharing the active key are both highlighted.
    return !active.isEmpty() && sortKey(logicalIndex) == active;
}

QFont FinderHeaderCell::titleFont(int logicalIndex) const
{
    QFont font = Fonts::smallSystemFont();
    font.setWeight(isActive(logicalIndex) ? QFont::Bold : QFont::Normal);
    return font;
}

QColor FinderHeaderCell::titleColor(int logicalIndex) const
{
    return isActive(logicalIndex) ? Colors::label(palette()) : Colors::secondaryLabel(palette());
}

QRectF FinderHeaderCell::titleRect(int logicalIndex, const QRect& sectionRect) const
{
    const double shift = titlePadding + std::max(0.0, indent(logicalIndex));
    double width = std::max(0.0, sectionRect.width() - shift - titlePadding);
    if (isActive(logicalIndex)) {
        // How far the trailing reserve pushed the indicator left of its usual place; the title
        // gives up the same amount, which keeps the 4-point gap. For a section 100 wide at 0
        // without indent, the title box is 92 wide, or 75 when active (92 - 17), ending at 79 with
        // the indicator starting at 83. If a reserve moves the indicator's right edge from 92 to
        // 80, moved is 12 and the title gets 63.
        const double moved = sectionRect.right() + 1 - titlePadding - 4 - indicatorRect(sectionRect).right();
        width = std::max(0.0, width - indicatorRoom - moved);
    }
    return QRectF(sectionRect.left() + shift, sectionRect.top(), width, sectionRect.height());
}

QRectF FinderHeaderCell::indicatorRect(const QRect& sectionRect) const
{
    // QRect::right() is left + width - 1, so adding 1 gives the true edge.
    double right = sectionRect.right() + 1 - titlePadding - 4;
    const double limit = viewport()->width() - trailingReserve_;
    // Only an indicator reaching into the reserve is moved; the lower bound keeps it from sliding
    // left over the section's own leading padding.
    if (trailingReserve_ > 0 && right > limit)
        right = std::max(sectionRect.left() + titlePadding + indicatorSize, limit);
    return QRectF(right - indicatorSize, sectionRect.center().y() + 0.5 - indicatorSize / 2, indicatorSize, indicatorSize);
}

void FinderHeaderCell::setTrailingReserve(int width)
{
    if (trailingReserve_ == width)
        return;
    trailingReserve_ = width;
    viewport()->update();
}

QSize FinderHeaderCell::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (orientation() == Qt::Horizontal)
        size.setHeight(preferredHeight);
    return size;
}

QSize FinderHeaderCell::sectionSizeFromContents(int logicalIndex) const
{
    QFont bold = Fonts::smallSystemFont();
    bold.setWeight(QFont::Bold);
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // Measured in bold and with indicator room whether or not the column sorts now, so that
    // sorting by it later needs no more width. A 40-point title without indent gives 40 + 8 + 17 =
    // 65, and titleRect leaves exactly 40 of that when active and clear of the reserve.
    const double width = textWidth(title, bold) + 2 * titlePadding + indent(logicalIndex) + indicatorRoom;
    return QSize(int(std::ceil(width)), preferredHeight);
}

void FinderHeaderCell::paintEvent(QPaintEvent* event)
{
    // Our own loop instead of the inherited one, which fills the space after the last
    // section with the style's bevel.
    QPainter painter(viewport());
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const QRect section = orientation() == Qt::Horizontal
            ? QRect(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height())
            : QRect(0, sectionViewportPosition(logical), viewport()->width(), sectionSize(logical));
        if (!section.intersects(event->rect()))
            continue;
        painter.save();
        paintSection(&painter, section, logical);
        painter.restore();
    }
    // Drawn last, so that it lies over the bottom row of the sections.
    painter.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1), Colors::separator(palette()));
}

void FinderHeaderCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QRectF titleBox = titleRect(logicalIndex, rect);
    const QFont font = titleFont(logicalIndex);
    painter->setFont(font);
    painter->setPen(titleColor(logicalIndex));
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, titleBox.width());
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (isActive(logicalIndex)) {
        const bool ascending = sortIndicatorOrder() == Qt::AscendingOrder;
        const TemplateIcon chevron = symbolIcon(ascending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
        chevron.paint(*painter, indicatorRect(rect), Colors::secondaryLabel(palette()));
    }
    // A short divider between sections, not after the last one.
    if (visualIndex(logicalIndex) < count() - 1 - hiddenSectionCount()) {
        // The middle of the section's last pixel column at scale 1, so that an antialiased 1-point
        // line fills that column instead of smearing over two.
        const double x = rect.right() + 0.5;
        painter->setPen(QPen(Colors::separator(palette()), 1));
        painter->drawLine(QPointF(x, rect.top() + 6), QPointF(x, rect.bottom() - 5));
    }
}

}  // namespace corvale
