#pragma once

#include <QObject>

#include <chrono>
#include <memory>

namespace corvale {

// One alarm on a ContinuousClock: rings once, on the thread that made it. Destroying it
// before it rings cancels it.
class Alarm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void rang();
};

// A clock that keeps counting while the computer sleeps, so that "in six hours" means six
// hours of the wall's time, not six hours of the machine being awake. QTimer counts on the
// monotonic clock, which stops in suspend. Tests put a clock of their own in its place.
class ContinuousClock {
public:
    virtual ~ContinuousClock() = default;

    virtual std::unique_ptr<Alarm> alarm(std::chrono::milliseconds delay) = 0;

    // The system's boot-time clock (CLOCK_BOOTTIME), shared by the whole process.
    static ContinuousClock& system();
};

}  // namespace corvale
