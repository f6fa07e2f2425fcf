/*
 * Draws a title as link text and sizes the widget for it. The size hints and the painting both
 * read text() and font(), so a font set later changes them together.
 */
#include "Controls/LinkButton.h"

#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TextMeasure.h"

#include <QPainter>

#include <cmath>

namespace corvale {

LinkButton::LinkButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    QFont font = Fonts::smallSystemFont();
    font.setWeight(QFont::Medium);
    setFont(font);
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    // A text measured at 40.2 asks for 43: rounded up to 41, plus 2 spare pixels, since the fixed
    // size policy gives it no more than this.
    return QSize(int(std::ceil(textWidth(text(), font()))) + 2, int(lineHeight(font())));
}

QSize LinkButton::minimumSizeHint() const { return sizeHint(); }

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = Colors::link(palette());
    if (isDown())
        color = color.darker(130);
    QFont font = this->font();
    // Underline while focused so that keyboard users see where they are.
    font.setUnderline(hasFocus());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace corvale
