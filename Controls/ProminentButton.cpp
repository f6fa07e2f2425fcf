/*
 * Paints a push button wholly by itself, without the style's button drawing, and takes its width
 * from the title and its height from a constant. The fill starts as the accent and is replaced
 * step by step for the pressed and the disabled state.
 */
#include "Controls/ProminentButton.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvale {

ProminentButton::ProminentButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setCursor(Qt::ArrowCursor);
}

QSize ProminentButton::sizeHint() const
{
    // A title 50.3 wide is rounded up to 51 and gives a button 51 + 2 * 14 = 79 wide.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return QSize(textWidth + 2 * horizontalPadding, height);
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scheme's own colours: the disabled group's text is faded already, and our alphas
    // on top of it would leave the title all but invisible.
    QPalette colours = palette();
    colours.setCurrentColorGroup(QPalette::Active);
    QColor fill = Colors::accent(colours);
    if (isDown())
        fill = fill.darker(115);
    // Tested after the pressed state, so that disabled wins if both hold.
    if (!isEnabled())
        fill = Colors::withAlpha(Colors::label(colours), 0.08);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, fill);
    if (hasFocus() && isEnabled()) {
        // The ring is made from the fill, so it darkens with it during a press.
        painter.setPen(QPen(Colors::withAlpha(fill, 0.5), 2));
        painter.drawPath(shape);
    }
    painter.setPen(isEnabled() ? colours.color(QPalette::Active, QPalette::HighlightedText)
                               : Colors::withAlpha(Colors::label(colours), 0.45));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace corvale
