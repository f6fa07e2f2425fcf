/*
 * Draws a push button as a filled capsule with a centred one-line title, leaving clicks and the
 * pressed state to QAbstractButton. Title and font determine the size hint, so a change to either
 * asks the layout for a new size. Focus events record whether the keyboard brought the focus, and
 * painting reads that flag to decide on the ring.
 */
#include "Controls/CapsuleButton.h"

#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TextMeasure.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvale {

CapsuleButton::CapsuleButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(Fonts::systemFont());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTitle(title);
}

void CapsuleButton::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

QSize CapsuleButton::sizeHint() const
{
    // Rounded up so a fractional width never clips the title: 40.2 becomes 41, plus 24 gives 65.
    // At height 24 the end radius is 12, so the padding equals both round ends.
    return QSize(int(std::ceil(textWidth(text(), font()))) + 24, 24);
}

QSize CapsuleButton::minimumSizeHint() const { return sizeHint(); }

QColor CapsuleButton::backgroundColor() const
{
    if (Colors::isDark(palette()))
        return QColor::fromRgbF(1, 1, 1, isDown() ? 0.22f : 0.12f);
    return QColor::fromRgbF(0, 0, 0, isDown() ? 0.16f : 0.07f);
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Recomputed from the current height on every paint, so the ends stay round.
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(bounds, radius, radius);
    if (hasFocus() && keyboardFocus_) {
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, which keeps the whole stroke inside the widget; at
        // height 24 the ring's radius is 11.25.
        painter.setPen(QPen(Colors::withAlpha(Colors::accent(palette()), 0.7), 1.5));
        painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
    }
    QColor textColor = Colors::label(palette());
    if (!isEnabled())
        textColor = Colors::tertiaryLabel(palette());
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CapsuleButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Other reasons, such as window activation or a plain setFocus(), clear the flag, so the
    // button can hold focus without a ring.
    keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CapsuleButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void CapsuleButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

}  // namespace corvale
