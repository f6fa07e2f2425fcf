/*
 * Keeps an icon, a tint role and a size, and resolves the role against the palette only while
 * painting. The setters store their value and ask for a repaint; setImageSize also fixes the
 * widget's size.
 */
#include "Controls/TintedImageView.h"

#include "Controls/Artwork.h"

#include <QPainter>

namespace corvale {

TintedImageView::TintedImageView(QWidget* parent)
    : QWidget(parent)
{
    ensureArtwork();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TintedImageView::TintedImageView(const TemplateIcon& icon, QSize size, Colors::Role tint, QWidget* parent)
    : TintedImageView(parent)
{
    icon_ = icon;
    tint_ = tint;
    // Goes through the setter so that the widget is fixed at this size too, which the other
    // constructor leaves open.
    setImageSize(size);
}

void TintedImageView::setIcon(const TemplateIcon& icon)
{
    icon_ = icon;
    update();
}

void TintedImageView::setTint(Colors::Role tint)
{
    tint_ = tint;
    update();
}

void TintedImageView::setImageSize(QSize size)
{
    imageSize_ = size;
    setFixedSize(size);
    updateGeometry();
    update();
}

void TintedImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In a widget 20 wide, an image 16 wide starts at x = 2.
    const QRectF box(QPointF((width() - imageSize_.width()) / 2.0, (height() - imageSize_.height()) / 2.0),
                     QSizeF(imageSize_));
    icon_.paint(painter, box, Colors::color(tint_, palette()));
}

}  // namespace corvale
