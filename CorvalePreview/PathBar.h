#pragma once

#include "Platform/Gui/Colors.h"

#include <QFont>
#include <QIcon>
#include <QVector>
#include <QWidget>

namespace corvale {

// A non-editable path control: one item per folder, left to right, separated by small
// chevrons. When it is too narrow, the titles between the first and the last are shortened
// in their middles first, then the first, then the last; only then do they give way to
// bare icons. Each item's tool tip is its folder's whole name. Clicking an item emits
// itemClicked() with its position.
class PathBar : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString title;
        QIcon icon;
        QFont font;
        Colors::Role color = Colors::Role::secondaryLabel;
    };

    explicit PathBar(QWidget* parent = nullptr);

    void setItems(const QVector<Item>& items);
    const QVector<Item>& items() const { return items_; }
    // The item of the last click while itemClicked() runs; -1 otherwise.
    int clickedItem() const { return clicked_; }

    // Item rectangles as laid out for the current width.
    QVector<QRect> itemRects() const;
    int itemAt(const QPoint& point) const;
    // The titles as drawn for the current width ("" for a bare icon).
    QStringList shownTitles() const;
    // The folder name of the item under the point; "" between items.
    QString toolTipAt(const QPoint& point) const;

    static constexpr int iconSize = 16;
    static constexpr int iconGap = 4;
    static constexpr int separatorWidth = 14;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void itemClicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        QRect rect;
        QString shownTitle;
    };
    QVector<Slot> layoutSlots(int width) const;
    int fullItemWidth(const Item& item) const;

    QVector<Item> items_;
    int pressed_ = -1;
    int clicked_ = -1;
};

}  // namespace corvale
