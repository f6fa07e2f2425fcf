/*
 * Draws a row of icon segments and turns left clicks on them into segmentClicked(). Painting and
 * hit testing both take their geometry from segmentRect(), which works it out from the stored
 * widths on each call, so what is drawn and what reacts stay the same. The mouse handlers share
 * pressed_ and hovered_, where -1 stands for no segment. A click needs the press and the release
 * on the same segment, enabled both times. Methods that take an index ignore one out of range or
 * answer with an empty value.
 */
#include "CorvalePreview/SegmentedControl.h"

#include "Controls/Artwork.h"
#include "Platform/Gui/Colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvale {

SegmentedControl::SegmentedControl(int segmentCount, QWidget* parent)
    : QWidget(parent)
    , segments_(std::max(segmentCount, 0))
{
    ensureArtwork();
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);  // for the hover fill and each segment's own tool tip
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setSymbol(int segment, const QString& symbolName, const QString& description)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    segments_[segment].symbolName = symbolName;
    segments_[segment].description = description;
    // The icon is looked up once here and kept, so that painting does not have to resolve the name
    // again.
    segments_[segment].symbol = symbolIcon(symbolName);
    update();
}

QString SegmentedControl::segmentDescription(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[segment].description : QString();
}

void SegmentedControl::setSegmentWidth(int segment, int width)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    segments_[segment].width = std::max(width, 0);
    // sizeHint() sums the widths and the size policy is Fixed, so the layout has to ask again for
    // the new width to take effect.
    updateGeometry();
    update();
}

int SegmentedControl::segmentWidth(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[segment].width : 0;
}

void SegmentedControl::setSegmentEnabled(int segment, bool enabled)
{
    if (segment < 0 || segment >= segmentCount() || segments_[segment].enabled == enabled)
        return;
    segments_[segment].enabled = enabled;
    // Disabling a segment that is held down drops the press: the release then does not click, even
    // if the segment has been enabled again by that time.
    if (!enabled && pressed_ == segment)
        pressed_ = -1;
    update();
}

bool SegmentedControl::isSegmentEnabled(int segment) const
{
    return segment >= 0 && segment < segmentCount() && segments_[segment].enabled;
}

QRect SegmentedControl::segmentRect(int segment) const
{
    if (segment < 0 || segment >= segmentCount())
        return QRect();
    // Each earlier segment takes its width plus one gap: with two segments of width 28, the second
    // starts at x = 30. The row is centred vertically when the widget is taller than the control,
    // so a height of 30 gives y = 3.
    int x = 0;
    for (int i = 0; i < segment; ++i)
        x += segments_[i].width + gap;
    return QRect(x, (height() - controlHeight) / 2, segments_[segment].width, controlHeight);
}

int SegmentedControl::segmentAt(const QPoint& point) const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    int width = 0;
    for (const Segment& segment : segments_)
        width += segment.width;
    // There is one gap fewer than there are segments: two of width 28 give 28 + 28 + 2 = 58.
    // Without the lower bound an empty control would get a width of -2.
    width += gap * std::max(segmentCount() - 1, 0);
    return QSize(width, controlHeight);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Colors::isDark(palette());
    for (int i = 0; i < segmentCount(); ++i) {
        const Segment& segment = segments_[i];
        const QRectF box = QRectF(segmentRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        // The same faint fills as the capsule buttons beside it; a touch more under the
        // pointer, most while pressed.
        double alpha = dark ? 0.12 : 0.07;
        if (segment.enabled && i == pressed_)
            alpha = dark ? 0.22 : 0.16;
        else if (segment.enabled && i == hovered_)
            alpha = dark ? 0.16 : 0.10;
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, float(alpha)) : QColor::fromRgbF(0, 0, 0, float(alpha)));
        painter.drawRoundedRect(box, 6, 6);

        // The glyph is dimmed when either its segment or the whole widget is disabled.
        const QColor tint = segment.enabled && isEnabled() ? Colors::label(palette()) : Colors::tertiaryLabel(palette());
        const QRectF glyph(box.center() - QPointF(symbolSize / 2, symbolSize / 2), QSizeF(symbolSize, symbolSize));
        segment.symbol.paint(painter, glyph, tint);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int segment = segmentAt(event->position().toPoint());
    // In a gap segmentAt() gives -1, which does not count as enabled, so such a press is recorded
    // as none.
    pressed_ = isSegmentEnabled(segment) ? segment : -1;
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    const int segment = segmentAt(event->position().toPoint());
    // Work is done only when the pointer enters another segment. Over a gap the index is -1, whose
    // description is empty, and that clears the tool tip.
    if (segment != hovered_) {
        hovered_ = segment;
        setToolTip(segmentDescription(segment));
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int segment = segmentAt(event->position().toPoint());
    // A press and a release that both miss the segments are equal at -1 and must not pass for a
    // click. The enabled state is tested again because it may have changed since the press.
    const bool clicked = pressed_ >= 0 && segment == pressed_ && isSegmentEnabled(segment);
    pressed_ = -1;
    update();
    if (!clicked)
        return;
    // Momentary: the segment counts as selected only while its action runs.
    selected_ = segment;
    // Directly connected slots run inside this call and can read selectedSegment(). They must not
    // delete the control, as selected_ is reset afterwards.
    emit segmentClicked(segment);
    selected_ = -1;
}

void SegmentedControl::leaveEvent(QEvent* event)
{
    // Only the hover ends here. pressed_ stays, so dragging out and back before the release still
    // clicks.
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace corvale
