#pragma once

#include <QWidget>

namespace corvale {

// A rounded outline in the secondary label colour at 45 % around whatever it contains.
class OutlineBox : public QWidget {
    Q_OBJECT
public:
    explicit OutlineBox(QWidget* parent = nullptr);

    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }
    void setBorderWidth(double width);
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_ = 8;
    double borderWidth_ = 1;
};

}  // namespace corvale
