/*
 * Paints a faint rounded rectangle over the widget's whole area, at a fixed width, looking its
 * colour up in the palette at each paint.
 */
#include "Corvale/StatusBox.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>

namespace corvale {

StatusBox::StatusBox(QWidget* parent) : QWidget(parent) { setFixedWidth(width); }

void StatusBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colors::withAlpha(Colors::quaternaryLabel(palette()), 0.12));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

}  // namespace corvale
