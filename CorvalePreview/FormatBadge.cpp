/*
 * Draws a button as a rounded outline with letter-spaced text, filled faintly while pressed.
 * kerning supplies the spacing both to labelWidth, which sizes and centres the text, and to
 * paintEvent, which places the characters one by one. Text and colours are read anew at each
 * paint, so a palette change needs only a repaint, while new text also needs a geometry update.
 */
#include "CorvalePreview/FormatBadge.h"

#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TextMeasure.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvale {

FormatBadge::FormatBadge(QWidget* parent)
    : QAbstractButton(parent)
    , labelFont_(Fonts::sized(12, QFont::ExtraBold))
{
    setText(QStringLiteral("ZIP"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FormatBadge::setBadgeText(const QString& text)
{
    setText(text);
    updateGeometry();
    update();
}

QList<double> FormatBadge::kerning(const QString& text, double kern)
{
    QList<double> spacing(text.size(), 0.0);
    // Spacing after the last letter would only push the text off centre.
    if (text.size() > 1)
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            spacing[i] = kern;
    return spacing;
}

double FormatBadge::labelWidth() const
{
    double width = textWidth(text(), labelFont_);
    // "ZIP" at 1.1 has the spacing 1.1, 1.1, 0, which adds 2.2 to its width.
    for (double extra : kerning(text(), kern_))
        width += extra;
    return width;
}

QSize FormatBadge::sizeHint() const
{
    // Rounded up so that no fraction of the label is cut off; the 22 leaves 11 points on either
    // side of the centred text.
    return QSize(int(std::ceil(labelWidth())) + 22, 24);
}

QSize FormatBadge::minimumSizeHint() const { return sizeHint(); }

void FormatBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 border lies outside the path, so 0.75 keeps the stroke within the widget;
    // one further point is left above and below.
    const QRectF outline = QRectF(rect()).adjusted(0.75, 1.75, -0.75, -1.75);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::withAlpha(Colors::label(palette()), 0.1));
        painter.drawRoundedRect(outline, 7, 7);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Colors::secondaryLabel(palette()), borderWidth_));
    painter.drawRoundedRect(outline, 7, 7);

    // Centre the capitals, not the line box, then lift them by half a point: the badge holds
    // capitals only and they look low otherwise.
    const QFontMetricsF metrics(labelFont_);
    // With a height of 24 and capitals 8 high this is 8 - 0.5 + 8 = 15.5, so the letters span 7.5
    // to 15.5.
    const double baseline = (height() - metrics.capHeight()) * 0.5 - 0.5 + metrics.capHeight();
    double x = (width() - labelWidth()) / 2;
    painter.setFont(labelFont_);
    painter.setPen(Colors::secondaryLabel(palette()));
    const QString label = text();
    const QList<double> spacing = kerning(label, kern_);
    for (qsizetype i = 0; i < label.size(); ++i) {
        // Keep surrogate pairs together.
        const qsizetype length = label.at(i).isHighSurrogate() && i + 1 < label.size() ? 2 : 1;
        const QString piece = label.mid(i, length);
        painter.drawText(QPointF(x, baseline), piece);
        x += metrics.horizontalAdvance(piece) + spacing[i + length - 1];
        // Together with the loop's ++i this steps past both halves of a pair.
        i += length - 1;
    }
}

void FormatBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

}  // namespace corvale
