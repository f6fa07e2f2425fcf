#pragma once

#include <QWidget>

class QTimer;

namespace corvale {

// The spinning progress indicator: twelve spokes in the label colour, fading round the
// circle. Draws nothing while stopped.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    int phase() const { return phase_; }

    static constexpr int regularSize = 32;
    static constexpr int spokeCount = 12;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int phase_ = 0;
};

}  // namespace corvale
