#pragma once

#include <QScrollArea>

namespace corvale {

class OverlayScrollBars;

// A scroll area whose scrollers always overlay the content, whatever is asked of it.
class OverlayScrollView : public QScrollArea {
    Q_OBJECT
public:
    enum class ScrollerStyle { legacy, overlay };

    explicit OverlayScrollView(QWidget* parent = nullptr);

    ScrollerStyle scrollerStyle() const { return ScrollerStyle::overlay; }
    // Ignores the request: the scrollers stay overlaid.
    void setScrollerStyle(ScrollerStyle style);
    OverlayScrollBars* overlayBars() const { return bars_; }

private:
    OverlayScrollBars* bars_;
};

}  // namespace corvale
