#pragma once

#include <QWidget>

namespace corvale {

// A hairline in the separator colour filling its whole rectangle; the thickness is the
// widget's fixed height (horizontal, the default) or width (vertical).
class SeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorLine(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

}  // namespace corvale
