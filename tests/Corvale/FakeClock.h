#pragma once

#include "Platform/Core/ContinuousClock.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace corvale::test {

// A continuous clock that moves only when the test says so: six hours pass in a call.
class FakeClock : public ContinuousClock {
public:
    using Duration = std::chrono::milliseconds;

    std::unique_ptr<Alarm> alarm(Duration delay) override
    {
        return std::make_unique<FakeAlarm>(*this, now_ + delay);
    }

    // Moves the clock on, ringing each alarm that falls due on the way, earliest first, at
    // its own time (alarms set while ringing count too).
    void advance(Duration by)
    {
        const Duration target = now_ + by;
        while (FakeAlarm* next = earliestDue(target)) {
            now_ = next->deadline;
            next->done = true;
            emit next->rang();
        }
        now_ = target;
    }

    Duration now() const { return now_; }
    // When the earliest alarm yet to ring is due; none when there is none.
    std::optional<Duration> nextDeadline() const
    {
        FakeAlarm* next = earliestDue(Duration::max());
        return next ? std::optional<Duration>(next->deadline) : std::nullopt;
    }
    std::size_t pendingAlarms() const
    {
        return std::size_t(std::count_if(alarms_.begin(), alarms_.end(), [](const FakeAlarm* a) { return !a->done; }));
    }

private:
    struct FakeAlarm : Alarm {
        FakeAlarm(FakeClock& clock, Duration deadline) : clock(clock), deadline(deadline) { clock.alarms_.push_back(this); }
        ~FakeAlarm() override { std::erase(clock.alarms_, this); }
        FakeClock& clock;
        Duration deadline;
        bool done = false;
    };

    FakeAlarm* earliestDue(Duration target) const
    {
        FakeAlarm* earliest = nullptr;
        for (FakeAlarm* alarm : alarms_) {
            if (!alarm->done && alarm->deadline <= target && (!earliest || alarm->deadline < earliest->deadline))
                earliest = alarm;
        }
        return earliest;
    }

    Duration now_ {0};
    std::vector<FakeAlarm*> alarms_;
};

}  // namespace corvale::test
