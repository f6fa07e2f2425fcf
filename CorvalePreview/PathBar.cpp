/*
 * Draws a row of folder items with chevrons between them and turns a press and release on one item
 * into a click. Painting, hit testing and tool tips all derive from layoutSlots() at the current
 * width, so what is drawn and what can be clicked agree. No layout is stored: it is worked out
 * again on each call from items_. The pressed item is kept as an index into items_, from the press
 * until the release or the next setItems().
 */
#include "CorvalePreview/PathBar.h"

#include "Controls/Artwork.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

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
    // The index refers to the old items, so a press that is still held when they are replaced must
    // not become a click on a new one.
    pressed_ = -1;
    updateGeometry();
    update();
}

// Rounds the text up so that it is not cut: a title 30.2 wide counts as 31, giving 16 + 4 + 31 =
// 51. An empty title takes no gap either and leaves the bare 16.
int PathBar::fullItemWidth(const Item& item) const
{
    const int title = int(std::ceil(textWidth(item.title, item.font)));
    return iconSize + (title > 0 ? iconGap + title : 0);
}

namespace {

// Titles of one group share the shortening: the widest give way first, down to a cap that
// makes the group `excess` narrower where it can, none below its floor. Returns what is
// still too much.
int shortenTitles(QVector<int>& titles, const QVector<int>& floors, const QVector<int>& group, int excess)
{
    // Width of the group if no title may exceed the cap. A title already narrower than its floor
    // keeps its own width, so a short name is never widened.
    const auto widthAt = [&](int cap) {
        int total = 0;
        for (int i : group)
            total += std::max(std::min(floors[i], titles[i]), std::min(titles[i], cap));
        return total;
    };
    int widest = 0;
    for (int i : group)
        widest = std::max(widest, titles[i]);
    const int before = widthAt(widest);
    if (excess <= 0 || before - widthAt(0) <= 0)
        return excess;
    // The largest cap that saves enough, or none: the floors.
    int low = 0;
    int high = widest;
    // Binary search, as the saving only shrinks while the cap grows. For titles 100 and 60 with
    // floors of 20 and an excess of 50, cap 55 gives 110 and saves exactly 50, while 56 saves only
    // 48. The midpoint rounds up because low = cap would otherwise make no progress once high is
    // low + 1.
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (before - widthAt(cap) >= excess)
            low = cap;
        else
            high = cap - 1;
    }
    const int saved = before - widthAt(low);
    for (int i : group)
        titles[i] = std::max(std::min(floors[i], titles[i]), std::min(titles[i], low));
    // May be negative, since one step of the cap can narrow several titles at once: in the same
    // group an excess of 49 also ends at cap 55 and returns -1. Callers therefore test for excess
    // <= 0.
    return excess - saved;
}

}  // namespace

QVector<PathBar::Slot> PathBar::layoutSlots(int width) const
{
    const int count = int(items_.size());
    QVector<int> titles(count);
    QVector<int> floors(count);
    int total = separatorWidth * std::max(count - 1, 0);
    for (int i = 0; i < count; ++i) {
        const QFontMetricsF metrics(items_[i].font);
        titles[i] = int(std::ceil(metrics.horizontalAdvance(items_[i].title)));
        // A shortened title keeps a letter or two each side of its ellipsis.
        floors[i] = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Ab\u2026"))));
        total += fullItemWidth(items_[i]);
    }
    // Too narrow: the folders between the first and the current one are shortened first, then
    // the first, then the current one; then the same ones give up their titles, and the
    // current folder's title goes last. Every item names its folder in its tool tip.
    QVector<int> middle;
    // Holds neither the first nor the last index, so it is empty for fewer than three items. A
    // single item is treated as the current folder, not as the first.
    for (int i = 1; i + 1 < count; ++i)
        middle.append(i);
    QVector<QVector<int>> order{middle};
    if (count > 1)
        order.append(QVector<int>{0});
    if (count > 0)
        order.append(QVector<int>{count - 1});
    int excess = total - width;
    for (const QVector<int>& group : order)
        excess = shortenTitles(titles, floors, group, excess);
    // Reached with a positive excess only when every title is already down to its floor. Dropping
    // a title also frees its gap: with 30 to save, a title of 24 gives back 28 and leaves 2, and a
    // current title of 40 is then cut to 38.
    for (const QVector<int>& group : order) {
        for (int i : group) {
            if (excess <= 0 || titles[i] == 0)
                continue;
            const int saved = titles[i] + iconGap;
            // The current folder's title is cut down only as far as it has to be.
            if (i == count - 1 && excess < titles[i]) {
                titles[i] -= excess;
                excess = 0;
                continue;
            }
            titles[i] = 0;
            excess -= saved;
        }
    }

    QVector<Slot> laid(count);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const Item& item = items_[i];
        QString shown;
        if (titles[i] > 0)
            shown = QFontMetricsF(item.font).elidedText(item.title, Qt::ElideMiddle, titles[i]);
        // Measured from the elided text, which can be narrower than the room granted, so the next
        // separator follows the visible text without a hole.
        const int title = int(std::ceil(textWidth(shown, item.font)));
        const int itemWidth = iconSize + (title > 0 ? iconGap + title : 0);
        laid[i] = {QRect(x, 0, itemWidth, height()), shown};
        x += itemWidth + separatorWidth;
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

QStringList PathBar::shownTitles() const
{
    QStringList titles;
    for (const Slot& slot : layoutSlots(width()))
        titles.append(slot.shownTitle);
    return titles;
}

// The rectangles span the full height but leave out the separators, so a point on a chevron gives
// -1.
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
    // The max keeps an empty bar from getting a negative width.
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
    // The width with all titles dropped, for example 3 * 16 + 2 * 14 = 76 for three items. Below
    // it layoutSlots() has nothing left to give up, and the row runs past the right edge.
    const int width = count == 0 ? 0 : count * iconSize + separatorWidth * (count - 1);
    return QSize(width, sizeHint().height());
}

QString PathBar::toolTipAt(const QPoint& point) const
{
    const int item = itemAt(point);
    return item < 0 ? QString() : items_[item].title;
}

bool PathBar::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int item = itemAt(help->pos());
    if (item < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The item's rectangle is passed along so that Qt hides the tip once the pointer leaves that
    // item.
    QToolTip::showText(help->globalPos(), items_[item].title, this, itemRects().at(item));
    return true;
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
            // QRect::right() is the last pixel inside, hence the + 1. An item at 0 that is 51 wide
            // has its icon end at 15, so the text starts at 20 and gets 50 - 15 - 4 = 31, the
            // width measured for it.
            const QRect textBox(iconBox.right() + 1 + iconGap, 0, box.right() - iconBox.right() - iconGap, height());
            painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, laid[i].shownTitle);
        }
        if (i + 1 < laid.size()) {
            // Centres an 8 pixel mark in the 14 pixel gap, leaving 3 on each side.
            const QRectF mark(box.right() + 1 + (separatorWidth - 8) / 2.0, (height() - 8) / 2.0, 8, 8);
            chevron.paint(painter, mark, Colors::tertiaryLabel(palette()));
        }
    }
}

void PathBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = itemAt(event->position().toPoint());
    update();
}

void PathBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int item = itemAt(event->position().toPoint());
    // Releasing on another item or on a separator cancels the click, and so does a press that hit
    // no item.
    const bool clicked = pressed_ >= 0 && item == pressed_;
    pressed_ = -1;
    update();
    if (!clicked)
        return;
    // Set only around the signal, so slots can read clickedItem(). It is written again afterwards,
    // so a slot must not delete the bar directly; deleteLater() is fine.
    clicked_ = item;
    emit itemClicked(item);
    clicked_ = -1;
}

void PathBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another width can change the elision of every title, so the whole bar is repainted.
    update();
}

}  // namespace corvale
