#include "Platform/Core/ContinuousClock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace corvale {

namespace {

// A timerfd on CLOCK_BOOTTIME: the kernel counts suspended time, and the descriptor becomes
// readable when the time is up, which the event loop watches like any socket.
class BootTimeAlarm : public Alarm {
public:
    explicit BootTimeAlarm(std::chrono::milliseconds delay)
    {
        descriptor_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (descriptor_ < 0) {
            // Without a descriptor the alarm still rings, on the monotonic clock: a late
            // check beats none.
            QTimer::singleShot(delay, this, &Alarm::rang);
            return;
        }
        const auto whole = std::max(delay, std::chrono::milliseconds(1));
        itimerspec when {};
        when.it_value.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(whole).count();
        when.it_value.tv_nsec = long((whole % std::chrono::seconds(1)).count()) * 1000000L;
        timerfd_settime(descriptor_, 0, &when, nullptr);
        notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &BootTimeAlarm::expired);
    }

    ~BootTimeAlarm() override
    {
        delete notifier_;
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

private:
    void expired()
    {
        std::uint64_t expirations = 0;
        if (::read(descriptor_, &expirations, sizeof expirations) != sizeof expirations)
            return;  // woken without an expiry (EAGAIN): keep waiting
        notifier_->setEnabled(false);
        emit rang();
    }

    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

class BootTimeClock : public ContinuousClock {
public:
    std::unique_ptr<Alarm> alarm(std::chrono::milliseconds delay) override
    {
        return std::make_unique<BootTimeAlarm>(delay);
    }
};

}  // namespace

ContinuousClock& ContinuousClock::system()
{
    static BootTimeClock clock;
    return clock;
}

}  // namespace corvale
