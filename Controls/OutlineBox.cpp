/*
 * Strokes a rounded rectangle just inside the widget's edge, its colour worked out from the
 * palette at each paint; the setters only store a value and ask for a repaint.
 */
#include "Controls/OutlineBox.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>

namespace corvale {

OutlineBox::OutlineBox(QWidget* parent)
    : QWidget(parent)
{
}

void OutlineBox::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

void OutlineBox::setBorderWidth(double width)
{
    borderWidth_ = width;
    update();
}

QColor OutlineBox::borderColor() const
{
    const QColor secondary = Colors::secondaryLabel(palette());
    // Scales the role's own alpha rather than replacing it: an alpha of 0.6 would become 0.27.
    return Colors::withAlpha(secondary, secondary.alphaF() * 0.45);
}

void OutlineBox::paintEvent(QPaintEvent*)
{
    // Qt draws a pen of width 0 as a one-pixel line, so no border means not drawing at all.
    if (borderWidth_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), borderWidth_));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the path; inset by half of it so none is clipped.
    const double half = borderWidth_ / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.drawRoundedRect(box, cornerRadius_, cornerRadius_);
}

}  // namespace corvale
