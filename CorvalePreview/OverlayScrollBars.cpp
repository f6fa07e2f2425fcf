/*
 * Keeps two drawn scrollers in step with an area's own scroll bars, which stay hidden but still
 * hold the position. mirror copies the state once and then links the signals; the event filter on
 * the area and its viewport calls reposition when the geometry may have changed, and flashes the
 * vertical scroller on wheel and pointer movement.
 */
#include "CorvalePreview/OverlayScrollBars.h"

#include "CorvalePreview/OverlayScroller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace corvale {

OverlayScrollBars* OverlayScrollBars::install(QAbstractScrollArea* area)
{
    // A second call for the same area returns the first object. The search stops at direct
    // children, so the bars of a nested area are not mistaken for this one's.
    if (auto* existing = area->findChild<OverlayScrollBars*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OverlayScrollBars(area);
}

OverlayScrollBars::OverlayScrollBars(QAbstractScrollArea* area)
    : QObject(area)
    , area_(area)
    , vertical_(new OverlayScroller(Qt::Vertical, area))
    , horizontal_(new OverlayScroller(Qt::Horizontal, area))
{
    // The area's own bars keep working as the model of the scroll position (views set their
    // ranges whatever the policy), they are just never shown.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mirror(area->verticalScrollBar(), vertical_);
    mirror(area->horizontalScrollBar(), horizontal_);
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    reposition();
}

void OverlayScrollBars::mirror(QScrollBar* source, OverlayScroller* overlay)
{
    overlay->setRange(source->minimum(), source->maximum());
    overlay->setPageStep(source->pageStep());
    overlay->setSingleStep(source->singleStep());
    overlay->setValue(source->value());
    connect(source, &QScrollBar::rangeChanged, overlay, [this, source, overlay](int min, int max) {
        // Qt sends no signal when a step changes, so both are picked up along with the range, and
        // the page step again in reposition.
        overlay->setPageStep(source->pageStep());
        overlay->setSingleStep(source->singleStep());
        overlay->setRange(min, max);
        reposition();
    });
    connect(source, &QScrollBar::valueChanged, overlay, &QScrollBar::setValue);
    // The two connections form a loop that ends by itself, because setValue emits nothing when the
    // value is unchanged.
    connect(overlay, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
}

void OverlayScrollBars::reposition()
{
    if (!area_)
        return;
    const QRect port = area_->viewport()->geometry();
    const int thick = OverlayScroller::thickness;
    const bool bothWays = horizontal_->maximum() > horizontal_->minimum();
    // QRect::right() is left + width - 1, hence the + 1. The vertical scroller gives up the corner
    // when the horizontal one is in use; the horizontal one leaves it free in either case.
    vertical_->setGeometry(port.right() + 1 - thick, port.top(), thick, port.height() - (bothWays ? thick : 0));
    horizontal_->setGeometry(port.left(), port.bottom() + 1 - thick, port.width() - thick, thick);
    vertical_->setPageStep(area_->verticalScrollBar()->pageStep());
    horizontal_->setPageStep(area_->horizontalScrollBar()->pageStep());
    vertical_->setVisible(vertical_->maximum() > vertical_->minimum());
    horizontal_->setVisible(bothWays);
    vertical_->raise();
    horizontal_->raise();
}

bool OverlayScrollBars::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        reposition();
        break;
    case QEvent::Wheel:
        vertical_->flash();
        break;
    case QEvent::MouseMove:
        // Coming close to the edge reveals the scroller, so it can be grabbed.
        if (area_ && watched == area_->viewport()) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (move->position().x() >= area_->viewport()->width() - OverlayScroller::thickness)
                vertical_->flash();
        }
        break;
    default:
        break;
    }
    // Nothing is consumed here, so the area still scrolls and lays itself out as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace corvale
