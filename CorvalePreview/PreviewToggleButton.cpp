/*
 * Paints a small symbol button whose colours follow three things: the on state, whether the mouse
 * holds it down, and the palette. The on state is separate from the button's own checked state, so
 * a click only emits clicked and the owner calls setOn.
 */
#include "CorvalePreview/PreviewToggleButton.h"

#include "Controls/Artwork.h"
#include "CorvalePreview/PreviewText.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace corvale {

PreviewToggleButton::PreviewToggleButton(QWidget* parent)
    : QAbstractButton(parent)
{
    ensureArtwork();
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(26, 20);
    symbol_ = symbolIcon(QStringLiteral("sidebar.right"));
    setAccessibleName(PreviewText::tr("Show Preview"));
}

void PreviewToggleButton::setOn(bool on)
{
    // An unchanged state asks for no repaint.
    if (isOn_ == on)
        return;
    isOn_ = on;
    update();
}

QColor PreviewToggleButton::tintColor() const
{
    return isOn_ ? Colors::label(palette()) : Colors::secondaryLabel(palette());
}

QColor PreviewToggleButton::backgroundColor() const
{
    if (!isOn_)
        return Qt::transparent;
    return QColor::fromRgbF(0, 0, 0, Colors::isDark(palette()) ? 0.35f : 0.12f);
}

QSize PreviewToggleButton::sizeHint() const { return QSize(26, 20); }

void PreviewToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    const QSizeF glyph(12 * 1.25, 12);  // the symbol is a little wider than tall
    // Centred: in 26 × 20 the 15 × 12 glyph starts at 5.5, 4.
    const QRectF target(QPointF((width() - glyph.width()) / 2, (height() - glyph.height()) / 2), glyph);
    QColor tint = tintColor();
    if (isDown())
        tint = Colors::label(palette());
    symbol_.paint(painter, target, tint);
}

void PreviewToggleButton::changeEvent(QEvent* event)
{
    // The colours are worked out while painting, so a new palette needs nothing but a repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

}  // namespace corvale
