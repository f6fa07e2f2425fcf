/*
 * Draws a scroll bar as a rounded knob that fades in and out, and does its own dragging on top of
 * QScrollBar's range and value. flash fades the knob in and starts the idle timer, which fades it
 * out again; opacity_ controls both the painting and whether clicks pass through. dragOffset_ is
 * the distance from the knob's start to the grabbed point, and is negative when no drag is on.
 * knobRect turns the value into pixels and valueForKnobStart turns pixels back into a value.
 */
#include "CorvalePreview/OverlayScroller.h"

#include "Platform/Gui/Colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace corvale {

namespace {

constexpr int idleMilliseconds = 900;
constexpr int fadeMilliseconds = 220;
constexpr double minimumKnob = 24;

}  // namespace

OverlayScroller::OverlayScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
    , idle_(new QTimer(this))
    , fade_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    idle_->setSingleShot(true);
    idle_->setInterval(idleMilliseconds);
    // The timer fires once and does nothing during a hover or drag, so leaveEvent and
    // mouseReleaseEvent have to start it again or the knob would stay.
    connect(idle_, &QTimer::timeout, this, [this] {
        if (!hovered_ && dragOffset_ < 0)
            fadeTo(0);
    });
    fade_->setDuration(fadeMilliseconds);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        // Invisible scrollers must not swallow clicks meant for the rows below them.
        setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0);
        update();
    });
    // Set by hand because no fade has run yet to set it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void OverlayScroller::flash()
{
    if (maximum() <= minimum())
        return;
    fadeTo(1);
    // Restarts a running countdown, so the knob stays until 900 ms after the last flash.
    idle_->start();
}

void OverlayScroller::fadeTo(double target)
{
    // Scrolling calls flash again and again; restarting a fade that is already heading for the
    // target would keep stretching it out.
    if (fade_->state() == QAbstractAnimation::Running && fade_->endValue().toDouble() == target)
        return;
    if (opacity_ == target && fade_->state() != QAbstractAnimation::Running)
        return;
    fade_->stop();
    // Starting from the current opacity lets a fade turn round halfway without a jump.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(target);
    fade_->start();
}

QRectF OverlayScroller::knobRect() const
{
    const bool vertical = orientation() == Qt::Vertical;
    const double length = vertical ? height() : width();
    const double range = double(maximum()) - minimum();
    if (range <= 0 || length <= 0)
        return QRectF();
    const double page = std::max(1, pageStep());
    // With length 300, range 900 and page 300 the knob is 300 * 300 / 1200 = 75 long, and value
    // 450 above the minimum puts its start at 225 * 0.5 = 112.5. A page of 10 would give about 3,
    // so it is raised to 24. The inner min keeps the lower bound from passing the upper one on a
    // very short bar.
    const double knob = std::clamp(length * page / (range + page), std::min(minimumKnob, length), length);
    const double start = (length - knob) * (value() - minimum()) / range;
    // Thin while idle, wider under the pointer, like the desktop scrollers that inspired it.
    const double thick = hovered_ || dragOffset_ >= 0 ? 8 : 6;
    const double across = (vertical ? width() : height()) - thick - 2;
    // The drawn knob is 2 shorter at each end than the computed one; the code that reads this
    // rectangle adds those pixels back.
    return vertical ? QRectF(across, start + 2, thick, knob - 4) : QRectF(start + 2, across, knob - 4, thick);
}

// The inverse of knobRect: with a 75 knob on 300 the travel is 225, so position 112.5 gives half
// the range. Positions beyond either end are clamped, so a drag may leave the bar.
int OverlayScroller::valueForKnobStart(double position) const
{
    const bool vertical = orientation() == Qt::Vertical;
    const QRectF knob = knobRect();
    const double length = vertical ? height() : width();
    const double travel = length - (vertical ? knob.height() + 4 : knob.width() + 4);
    if (travel <= 0)
        return minimum();
    const double fraction = std::clamp(position / travel, 0.0, 1.0);
    return minimum() + int(std::lround(fraction * (double(maximum()) - minimum())));
}

void OverlayScroller::paintEvent(QPaintEvent*)
{
    if (opacity_ <= 0 || maximum() <= minimum())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const bool dark = Colors::isDark(palette());
    if (hovered_ || dragOffset_ >= 0) {
        // A faint track under the pointer shows where the knob can go.
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.06f) : QColor::fromRgbF(0, 0, 0, 0.04f));
        painter.drawRect(rect());
    }
    const QRectF knob = knobRect();
    const double radius = std::min(knob.width(), knob.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.45f) : QColor::fromRgbF(0, 0, 0, 0.40f));
    painter.drawRoundedRect(knob, radius, radius);
}

void OverlayScroller::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    flash();
    update();
    QScrollBar::enterEvent(event);
}

void OverlayScroller::leaveEvent(QEvent* event)
{
    hovered_ = false;
    idle_->start();
    update();
    QScrollBar::leaveEvent(event);
}

void OverlayScroller::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    // Reacts to a change from whatever source, so scrolling the area by wheel or keyboard reveals
    // the knob too.
    if (change == SliderValueChange)
        flash();
    update();
}

void OverlayScroller::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool vertical = orientation() == Qt::Vertical;
    const QPointF at = event->position();
    const QRectF knob = knobRect();
    const double along = vertical ? at.y() : at.x();
    const double knobStart = vertical ? knob.top() - 2 : knob.left() - 2;
    const double knobLength = vertical ? knob.height() + 4 : knob.width() + 4;
    if (along >= knobStart && along <= knobStart + knobLength) {
        // Remembers where the knob was grabbed, so it does not jump under the pointer on the first
        // move.
        dragOffset_ = along - knobStart;
    } else {
        // Clicking the track jumps there directly, then drags from the knob's middle.
        dragOffset_ = knobLength / 2;
        // Near either end the clamp wins, and the knob stops at the edge instead of centring on
        // the pointer.
        setValue(valueForKnobStart(along - dragOffset_));
    }
    setSliderDown(true);
    update();
}

void OverlayScroller::mouseMoveEvent(QMouseEvent* event)
{
    if (dragOffset_ < 0)
        return;
    const double along = orientation() == Qt::Vertical ? event->position().y() : event->position().x();
    setValue(valueForKnobStart(along - dragOffset_));
}

void OverlayScroller::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragOffset_ = -1;
    setSliderDown(false);
    idle_->start();
    update();
}

}  // namespace corvale
