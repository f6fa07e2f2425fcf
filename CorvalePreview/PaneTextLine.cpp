/*
 * Draws one line of text whose size hint asks for the full width and whose zero minimum width lets
 * layouts squeeze it, since painting elides the stored string afresh for the current width.
 */
#include "CorvalePreview/PaneTextLine.h"

#include "Platform/Gui/Colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace corvale {

PaneTextLine::PaneTextLine(Qt::TextElideMode elideMode, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), elideMode_(elideMode), alignment_(alignment)
{
    // Clicks pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaneTextLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The hint depends on the text, so layouts have to ask again.
    updateGeometry();
    update();
}

QSize PaneTextLine::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize PaneTextLine::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void PaneTextLine::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    const QFontMetrics metrics(font());
    painter.setPen(Colors::color(role_, palette()));
    // visualAlignment() swaps left and right in right-to-left layouts.
    painter.drawText(rect(), QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignVCenter | Qt::TextSingleLine, metrics.elidedText(text_, elideMode_, width()));
}

}  // namespace corvale
