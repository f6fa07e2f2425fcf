#pragma once

#include <QPushButton>

namespace corvale {

// The push button that stands for the one thing to do next ("Show Contents", "Don’t Show
// Again"): filled with the accent colour, its title in the accent's text colour.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 24;
    static constexpr int horizontalPadding = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvale
