/*
 * Lays out, draws and hit-tests a row of icon-and-title items. The geometry is not stored:
 * layoutSlots() derives it from the items and the width, and painting, itemRects() and itemAt()
 * all go through it, so what is drawn and what can be clicked agree. A click needs a press and a
 * release on the same item; the pressed index bridges the two events, and setItems() discards it.
 */
#include "CorvalePreview/PathBar.h"

#include "Controls/Artwork.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corvale {

PathBar::PathBar(QWidget* parent)
    : QWidget(parent)
{
    ensureArtwork();
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PathBar::setItems(const QVector<Item>& items)
{
    items_ = items;
    // The index belonged to the old items; a release after the swap must not click a new one.
    pressed_ = -1;
    updateGeometry();
    update();
}

int PathBar::fullItemWidth(const Item& item) const
{
    // Rounded up so that a fractional text width is not cut off. An empty title also drops the
    // gap.
    const int title = int(std::ceil(textWidth(item.title, item.font)));
    return iconSize + (title > 0 ? iconGap + title : 0);
}

// Returns one slot per item, in item order. Titles 40, 50 and 60 wide make items of 60, 70 and 80,
// which is 238 with two separators. At width 200, clearing the first title gives 194, so the
// second stays. At width 120 both go, leaving 140, and the last title gets 80 - 20 - 16 - 4 = 40.
QVector<PathBar::Slot> PathBar::layoutSlots(int width) const
{
    const int count = int(items_.size());
    QVector<int> widths(count);
    QVector<QString> titles(count);
    int total = separatorWidth * std::max(count - 1, 0);
    for (int i = 0; i < count; ++i) {
        widths[i] = fullItemWidth(items_[i]);
        titles[i] = items_[i].title;
        total += widths[i];
    }
    // Too narrow: the folders above the current one give up their titles first, from the top
    // down, and then the current folder's title is elided.
    for (int i = 0; i + 1 < count && total > width; ++i) {
        total -= widths[i] - iconSize;
        widths[i] = iconSize;
        titles[i].clear();
    }
    if (count > 0 && total > width) {
        const int last = count - 1;
        const int room = std::max(0, widths[last] - (total - width) - iconSize - iconGap);
        titles[last] = QFontMetricsF(items_[last].font).elidedText(items_[last].title, Qt::ElideMiddle, room);
        // Measured again, because the elided text can be narrower than the room it was given.
        const int title = int(std::ceil(textWidth(titles[last], items_[last].font)));
        widths[last] = iconSize + (title > 0 ? iconGap + title : 0);
    }
    QVector<Slot> laid(count);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        laid[i] = {QRect(x, 0, widths[i], height()), titles[i]};
        x += widths[i] + separatorWidth;
    }
    return laid;
}

QVector<QRect> PathBar::itemRects() const
{
    QVector<QRect> rects;
    for (const Slot& slot : layoutSlots(width()))
        rects.append(slot.rect);
    return rects;
}

int PathBar::itemAt(const QPoint& point) const
{
    const QVector<QRect> rects = itemRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return i;
    return -1;
}

QSize PathBar::sizeHint() const
{
    int width = separatorWidth * std::max(int(items_.size()) - 1, 0);
    double line = 0;
    for (const Item& item : items_) {
        width += fullItemWidth(item);
        line = std::max(line, lineHeight(item.font));
    }
    return QSize(width, std::max(22, int(line) + 4));
}

QSize PathBar::minimumSizeHint() const
{
    const int count = int(items_.size());
    // Each item reduced to its icon: three items need 3 × 16 + 2 × 14 = 76.
    const int width = count == 0 ? 0 : count * iconSize + separatorWidth * (count - 1);
    return QSize(width, sizeHint().height());
}

void PathBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QVector<Slot> laid = layoutSlots(width());
    const TemplateIcon chevron = symbolIcon(QStringLiteral("chevron.right"));
    for (int i = 0; i < laid.size(); ++i) {
        const Item& item = items_[i];
        const QRect box = laid[i].rect;
        const int top = (height() - iconSize) / 2;
        const QRect iconBox(box.left(), top, iconSize, iconSize);
        item.icon.paint(&painter, iconBox, Qt::AlignCenter, i == pressed_ ? QIcon::Selected : QIcon::Normal);
        if (!laid[i].shownTitle.isEmpty()) {
            QColor color = Colors::color(item.color, palette());
            if (i == pressed_)
                color = Colors::label(palette());
            painter.setFont(item.font);
            painter.setPen(color);
            // QRect::right() is left + width - 1, hence the + 1. The box comes out exactly as wide
            // as the title that layoutSlots() measured.
            const QRect textBox(iconBox.right() + 1 + iconGap, 0, box.right() - iconBox.right() - iconGap, height());
            painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, laid[i].shownTitle);
        }
        if (i + 1 < laid.size()) {
            // Centres the 8-wide mark in the 14-wide gap, with 3 free on either side.
            const QRectF mark(box.right() + 1 + (separatorWidth - 8) / 2.0, (height() - 8) / 2.0, 8, 8);
            chevron.paint(painter, mark, Colors::tertiaryLabel(palette()));
        }
    }
}

void PathBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stays -1 when the press hits a separator or empty space, so the release cannot count as a
    // click.
    pressed_ = itemAt(event->position().toPoint());
    update();
}

void PathBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int item = itemAt(event->position().toPoint());
    const bool clicked = pressed_ >= 0 && item == pressed_;
    // Reset before the signal goes out, so a slot that calls setItems() finds no press pending.
    // The emitted index is a local and refers to the items as they were at the click.
    pressed_ = -1;
    update();
    if (!clicked)
        return;
    clicked_ = item;
    emit itemClicked(item);
    clicked_ = -1;
}

void PathBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

}  // namespace corvale
