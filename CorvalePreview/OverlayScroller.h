#pragma once

#include <QScrollBar>

class QTimer;
class QVariantAnimation;

namespace corvale {

// A thin scroller drawn over content: a rounded knob that appears while scrolling or under
// the pointer and fades away when idle. It takes no layout space; OverlayScrollBars places it.
class OverlayScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit OverlayScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    static constexpr int thickness = 12;  // the strip it occupies over the content
    // Makes it visible (if there is anything to scroll) and restarts the fade-out timer.
    void flash();
    // 0 (faded out) … 1 (fully shown).
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void sliderChange(SliderChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fadeTo(double target);
    QRectF knobRect() const;
    int valueForKnobStart(double position) const;

    double opacity_ = 0;
    bool hovered_ = false;
    double dragOffset_ = -1;  // pointer position inside the knob while dragging; -1 when not
    QTimer* idle_;
    QVariantAnimation* fade_;
};

}  // namespace corvale
