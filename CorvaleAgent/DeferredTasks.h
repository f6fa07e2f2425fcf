#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace corvale {

// Tasks that run once after a delay on the main thread unless cancelled first. The agent's
// idle exit is one; the tests put a clock of their own behind this and move it by hand.
class DeferredTasks {
public:
    using Ticket = std::uint64_t;

    virtual ~DeferredTasks() = default;
    virtual Ticket schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // A cancelled task never runs; cancelling one that ran or was cancelled does nothing.
    virtual void cancel(Ticket ticket) = 0;
    virtual std::size_t pendingCount() const = 0;
};

// The event loop's timers.
class TimerTasks : public QObject, public DeferredTasks {
public:
    TimerTasks();
    ~TimerTasks() override;

    Ticket schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(Ticket ticket) override;
    std::size_t pendingCount() const override { return timers_.size(); }

private:
    Ticket next_ = 0;
    std::map<Ticket, std::unique_ptr<QTimer>> timers_;
};

}  // namespace corvale
