/*
 * Shows one of three kinds of content, with content_ telling which member is live. Each setter
 * clears everything first, then records the natural size that fittedHeight() and targetRect() work
 * from. Painting fits that size into the widget and draws the live content there; pictures go
 * through a cached scaled copy, while icons and symbols are painted directly.
 */
#include "CorvalePreview/PictureView.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvale {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureView::setPicture(QImage picture)
{
    clear();
    // Read before the move below empties the parameter. A null picture gives an empty size and so
    // takes no height.
    natural_ = picture.size();
    picture_ = std::move(picture);
    content_ = picture_.isNull() ? Content::none : Content::picture;
    update();
}

void PictureView::setIcon(QIcon icon, QSize size)
{
    clear();
    icon_ = std::move(icon);
    natural_ = size;
    content_ = icon_.isNull() ? Content::none : Content::icon;
    update();
}

void PictureView::setSymbol(TemplateIcon symbol, QSize size)
{
    clear();
    symbol_ = std::move(symbol);
    // A missing symbol still takes its room, so the summary texts stay where they belong.
    natural_ = size;
    content_ = symbol_.isNull() ? Content::none : Content::symbol;
    update();
}

void PictureView::clear()
{
    content_ = Content::none;
    natural_ = {};
    picture_ = {};
    icon_ = {};
    symbol_ = {};
    // scaledPicture() compares sizes only, so a leftover copy would show the old picture whenever
    // a new one needs the same size.
    scaled_ = {};
    update();
}

int PictureView::fittedHeight(int width) const
{
    if (natural_.isEmpty() || width <= 0)
        return 0;
    if (natural_.width() <= width)
        return natural_.height();
    // 800 × 600 at width 300 needs 225. Rounding up matters for 1000 × 333 at width 500: 166.5
    // becomes 167, so the height does not force the picture narrower than the pane.
    return int(std::ceil(double(natural_.height()) * width / natural_.width()));
}

QImage PictureView::image() const
{
    switch (content_) {
    case Content::picture:
        return picture_;
    case Content::icon:
        return icon_.pixmap(natural_).toImage();
    case Content::symbol:
        return symbol_.pixmap(natural_, 1.0, Colors::secondaryLabel(palette())).toImage();
    case Content::none:
        break;
    }
    return {};
}

QRect PictureView::targetRect() const
{
    if (natural_.isEmpty())
        return {};
    QSize fitted = natural_;
    // Either side being too large shrinks both: 800 × 600 in a 400 × 400 view becomes 400 × 300,
    // placed at (0, 50).
    if (fitted.width() > width() || fitted.height() > height())
        fitted = natural_.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

const QPixmap& PictureView::scaledPicture(QSize deviceSize)
{
    // Smooth scaling a 1200-pixel picture on every paint would make resizing sluggish; the
    // scaled copy is kept until the size or the picture changes.
    if (scaled_.size() != deviceSize) {
        const QImage scaled = deviceSize == picture_.size()
                                  ? picture_
                                  : picture_.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_ = QPixmap::fromImage(scaled);
    }
    return scaled_;
}

void PictureView::paintEvent(QPaintEvent*)
{
    const QRect target = targetRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (content_) {
    case Content::picture: {
        const qreal ratio = devicePixelRatioF();
        // The cache is sized in device pixels: a 400 × 300 target on a screen with ratio 2 needs
        // 800 × 600. The lower bound of 1 also keeps the size from matching an empty cache.
        const QSize deviceSize(std::max(1, int(std::lround(target.width() * ratio))),
                               std::max(1, int(std::lround(target.height() * ratio))));
        // A shared copy; setting the ratio detaches it and leaves the cached pixmap as it was.
        // With the ratio set, the pixmap covers exactly the target in layout points.
        QPixmap pixmap = scaledPicture(deviceSize);
        pixmap.setDevicePixelRatio(ratio);
        painter.drawPixmap(target.topLeft(), pixmap);
        break;
    }
    case Content::icon:
        icon_.paint(&painter, target);
        break;
    case Content::symbol:
        symbol_.paint(painter, QRectF(target), Colors::secondaryLabel(palette()));
        break;
    case Content::none:
        break;
    }
}

}  // namespace corvale
