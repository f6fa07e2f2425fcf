#include "CorvalePreview/OverlayScrollView.h"

#include "CorvalePreview/OverlayScrollBars.h"

namespace corvale {

OverlayScrollView::OverlayScrollView(QWidget* parent)
    : QScrollArea(parent)
    , bars_(OverlayScrollBars::install(this))
{
    setFrameShape(QFrame::NoFrame);
}

void OverlayScrollView::setScrollerStyle(ScrollerStyle)
{
    // Legacy scrollers would take layout space from the content; the request is ignored on
    // purpose. The policies stay off because our overlay scrollers do the showing.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace corvale
