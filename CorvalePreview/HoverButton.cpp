#include "CorvalePreview/HoverButton.h"

#include "Controls/Artwork.h"

#include <QEnterEvent>
#include <QPainter>

namespace corvale {

HoverButton::HoverButton(QWidget* parent)
    : QAbstractButton(parent)
{
    ensureArtwork();
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(18, 18);
    // Enter and leave arrive for inactive windows too, which is what we want: the pane's
    // close button lights up even while another window has the focus.
    setAttribute(Qt::WA_Hover);
}

void HoverButton::setSymbol(const QString& symbolName, double pointSize)
{
    symbolName_ = symbolName;
    symbol_ = symbolIcon(symbolName);
    pointSize_ = pointSize;
    update();
}

QSize HoverButton::sizeHint() const { return QSize(18, 18); }

void HoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::quaternaryLabel(palette()));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QSizeF glyph(pointSize_, pointSize_);
    const QRectF target(QPointF((width() - glyph.width()) / 2, (height() - glyph.height()) / 2), glyph);
    symbol_.paint(painter, target, Colors::color(tintRole(), palette()));
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace corvale
