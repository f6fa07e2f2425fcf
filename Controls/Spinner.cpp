/*
 * A timer moves phase_ on by one spoke per tick, and paintEvent derives each spoke's fade from it.
 * Whether the timer runs is the only running state, so a restart goes on from the phase where it
 * stopped.
 */
#include "Controls/Spinner.h"

#include "Platform/Gui/Colors.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace corvale {

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    setFixedSize(regularSize, regularSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One turn a second, one spoke per step.
    timer_->setInterval(1000 / spokeCount);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Wraps from 11 to 0. The interval is 1000 / 12 cut to 83 ms, so a turn takes 996 ms.
        phase_ = (phase_ + 1) % spokeCount;
        update();
    });
}

void Spinner::startAnimation()
{
    // Starting a running timer again would begin its interval anew and delay the next step.
    if (!timer_->isActive())
        timer_->start();
    update();
}

void Spinner::stopAnimation()
{
    timer_->stop();
    // This last repaint draws nothing and so clears the spokes.
    update();
}

bool Spinner::isAnimating() const { return timer_->isActive(); }

QSize Spinner::sizeHint() const { return QSize(regularSize, regularSize); }

void Spinner::paintEvent(QPaintEvent*)
{
    if (!isAnimating())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2;
    const double inner = outer * 0.5;
    const double thickness = std::max(1.5, side * 0.07);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = Colors::label(palette());
    for (int i = 0; i < spokeCount; ++i) {
        // The leading spoke is darkest; the ones behind it fade to a faint trail.
        const int age = (phase_ - i + spokeCount) % spokeCount;
        // With phase_ at 2, spoke 2 has age 0 and alpha 0.85, while spoke 3 has age 11 and alpha
        // 0.20.
        const double alpha = 0.85 - 0.65 * age / double(spokeCount - 1);
        QPen pen(Colors::withAlpha(base, alpha), thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokeCount);
        // Stops half a thickness short of the rim, to leave room for the round cap.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        painter.restore();
    }
}

}  // namespace corvale
