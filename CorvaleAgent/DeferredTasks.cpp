/*
 * Keeps one single-shot QTimer per pending task in a map keyed by ticket; firing or cancelling
 * removes the entry, so the map holds just what is still pending.
 */
#include "CorvaleAgent/DeferredTasks.h"

#include <QTimer>

namespace corvale {

TimerTasks::TimerTasks() = default;
TimerTasks::~TimerTasks() = default;

DeferredTasks::Ticket TimerTasks::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    const Ticket ticket = ++next_;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, ticket, task = std::move(task)] {
        // Forget the timer before the task runs: the task may end the event loop.
        if (auto found = timers_.find(ticket); found != timers_.end()) {
            // This runs inside the timer's own signal, so the event loop deletes the timer later.
            found->second.release()->deleteLater();
            timers_.erase(found);
        }
        task();
    });
    timer->start(delay);
    timers_.emplace(ticket, std::move(timer));
    return ticket;
}

void TimerTasks::cancel(Ticket ticket) { timers_.erase(ticket); }

}  // namespace corvale
