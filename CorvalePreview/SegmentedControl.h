#pragma once

#include "Platform/Gui/TemplateIcon.h"

#include <QVector>
#include <QWidget>

namespace corvale {

// A momentary control of separate icon segments (back / forward). A click selects its
// segment only while segmentClicked() is being emitted; selectedSegment() is -1 otherwise.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(int segmentCount = 2, QWidget* parent = nullptr);

    int segmentCount() const { return int(segments_.size()); }
    // A symbol (see symbolIcon) and its accessible description, also the tool tip.
    void setSymbol(int segment, const QString& symbolName, const QString& description);
    QString segmentDescription(int segment) const;
    void setSegmentWidth(int segment, int width);
    int segmentWidth(int segment) const;
    void setSegmentEnabled(int segment, bool enabled);
    bool isSegmentEnabled(int segment) const;
    int selectedSegment() const { return selected_; }

    // The segment under a point in widget coordinates; -1 for the gap or outside.
    int segmentAt(const QPoint& point) const;
    QRect segmentRect(int segment) const;

    static constexpr int controlHeight = 24;
    static constexpr int gap = 2;
    static constexpr double symbolSize = 13;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void segmentClicked(int segment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Segment {
        QString symbolName;
        QString description;
        TemplateIcon symbol;
        int width = 28;
        bool enabled = true;
    };
    QVector<Segment> segments_;
    int pressed_ = -1;
    int hovered_ = -1;
    int selected_ = -1;
};

}  // namespace corvale
