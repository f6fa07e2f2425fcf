#include "CorvalePreview/BrowserContentArea.h"

#include "Platform/Gui/Colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvale {

// Children cannot be clipped to a rounded shape, so the corners outside it are painted over
// in the colour around the area, antialiased, by a pass-through widget kept on top.
class BrowserContentArea::Corners : public QWidget {
public:
    explicit Corners(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(outside.subtracted(inside), palette().color(QPalette::Window));
    }
};

BrowserContentArea::BrowserContentArea(QWidget* parent) : QWidget(parent), corners_(new Corners(this)) {}

void BrowserContentArea::setToggle(QWidget* toggle, int headerHeight)
{
    toggle_ = toggle;
    headerHeight_ = headerHeight;
    relayout();
}

void BrowserContentArea::addOverlay(QWidget* overlay, bool limitWidth)
{
    overlays_.push_back({overlay, limitWidth});
    relayout();
}

void BrowserContentArea::setPaneOpen(bool open)
{
    paneOpen_ = open;
    relayout();
}

QRect BrowserContentArea::listRect() const
{
    const int bottom = height() - statusBarHeight - 1;
    const int trailing = paneOpen_ ? width() - paneWidth : width();
    return QRect(0, 0, std::max(0, trailing), std::max(0, bottom));
}

void BrowserContentArea::relayout()
{
    const QRect list = listRect();
    if (list_)
        list_->setGeometry(list);
    if (pane_)
        pane_->setGeometry(width() - paneWidth, 0, paneWidth, list.height());
    if (separator_)
        separator_->setGeometry(0, list.bottom() + 1, width(), 1);
    if (statusBar_)
        statusBar_->setGeometry(0, height() - statusBarHeight, width(), statusBarHeight);
    if (toggle_) {
        const QSize size = toggle_->sizeHint();
        toggle_->setGeometry(width() - toggleTrailing - size.width(), headerHeight_ / 2 - size.height() / 2, size.width(),
                             size.height());
    }
    for (const Overlay& overlay : overlays_) {
        if (!overlay.widget)
            continue;
        QSize size = overlay.widget->sizeHint();
        if (overlay.limitWidth) {
            // Such an overlay states the width its texts want as its maximum width.
            const int wanted = overlay.widget->maximumWidth() < QWIDGETSIZE_MAX ? overlay.widget->maximumWidth() : size.width();
            size.setWidth(std::min(wanted, std::max(0, list.width() - overlayMargin)));
        }
        if (overlay.widget->hasHeightForWidth())
            size.setHeight(std::max(size.height(), overlay.widget->heightForWidth(size.width())));
        overlay.widget->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    }
    corners_->setGeometry(rect());
    corners_->raise();
}

void BrowserContentArea::paintEvent(QPaintEvent*)
{
    // The list's own background: the base colour, a little translucent over the window, as
    // a window-background material would be.
    QPainter painter(this);
    painter.fillRect(rect(), Colors::withAlpha(palette().color(QPalette::Base), backgroundAlpha));
}

void BrowserContentArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool BrowserContentArea::event(QEvent* event)
{
    // Overlays change size with their texts; a layout request from a child re-centres them.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

}  // namespace corvale

