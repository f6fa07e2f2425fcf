/*
 * Fixes the widget at one pixel across the line, lets it expand along it, and fills it with the
 * current palette's separator colour at each paint.
 */
#include "Controls/SeparatorLine.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>

namespace corvale {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QSize SeparatorLine::sizeHint() const
{
    // The 16 is only a preferred length; the expanding policy lets a layout change it.
    return orientation_ == Qt::Horizontal ? QSize(16, 1) : QSize(1, 16);
}

void SeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Colors::separator(palette()));
}

}  // namespace corvale
