#pragma once

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QScrollBar;

namespace corvale {

class OverlayScroller;

// Gives any scroll area (a QScrollArea, a QTableView) overlay scrollers: its own scroll bars
// stay off so they never take layout space, and two OverlayScrollers drawn over the
// viewport's edges mirror them both ways. Owned by the area.
class OverlayScrollBars : public QObject {
    Q_OBJECT
public:
    static OverlayScrollBars* install(QAbstractScrollArea* area);

    OverlayScroller* vertical() const { return vertical_; }
    OverlayScroller* horizontal() const { return horizontal_; }
    // Places the scrollers over the viewport again (after a layout change).
    void reposition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayScrollBars(QAbstractScrollArea* area);
    void mirror(QScrollBar* source, OverlayScroller* overlay);

    QPointer<QAbstractScrollArea> area_;
    OverlayScroller* vertical_;
    OverlayScroller* horizontal_;
};

}  // namespace corvale
