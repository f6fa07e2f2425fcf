/*
 * Worker threads take tasks from the front of one bounded queue, and each failure, thrown by a
 * task or reported from outside, competes for a single slot that keeps the lowest index. One mutex
 * guards the queue, the running count, the closing flag and that slot, but tasks run with it
 * released. The destructor calls finish, so queued work is drained before the threads go.
 */
#include "Extraction/OrderedTaskPool.h"

namespace corvale {

OrderedTaskPool::OrderedTaskPool(unsigned threads) : capacity_(4 * static_cast<std::size_t>(threads))
{
    if (threads <= 1)
        return;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { workLoop(); });
}

OrderedTaskPool::~OrderedTaskPool() { finish(); }

void OrderedTaskPool::submit(std::uint64_t index, std::function<void()> task)
{
    Task next{index, std::move(task)};
    if (threads_.empty()) {
        run(next);
        return;
    }
    std::unique_lock guard(lock_);
    spaceAvailable_.wait(guard, [&] { return queue_.size() < capacity_; });
    queue_.push_back(std::move(next));
    taskAvailable_.notify_one();
}

void OrderedTaskPool::recordFailure(std::uint64_t index, std::exception_ptr error)
{
    std::lock_guard guard(lock_);
    // If task 7 failed first and 3 fails later, 3 takes the slot; a later 5 changes nothing.
    if (!firstFailure_ || index < firstFailure_->index)
        firstFailure_ = Failure{index, std::move(error)};
}

bool OrderedTaskPool::failed() const
{
    std::lock_guard guard(lock_);
    return firstFailure_.has_value();
}

void OrderedTaskPool::waitIdle()
{
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return queue_.empty() && running_ == 0; });
}

std::optional<OrderedTaskPool::Failure> OrderedTaskPool::finish()
{
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    taskAvailable_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    // Leaves nothing to join when the destructor calls finish again; joining a thread twice would
    // throw.
    threads_.clear();
    std::lock_guard guard(lock_);
    return firstFailure_;
}

void OrderedTaskPool::run(Task& task)
{
    {
        std::lock_guard guard(lock_);
        if (firstFailure_ && task.index > firstFailure_->index)
            return;
    }
    try {
        task.work();
    } catch (...) {
        recordFailure(task.index, std::current_exception());
    }
}

void OrderedTaskPool::workLoop()
{
    for (;;) {
        Task task;
        {
            std::unique_lock guard(lock_);
            taskAvailable_.wait(guard, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty())
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Counted under the same lock that popped it, or waitIdle could see an empty queue and
            // no running task too early.
            ++running_;
        }
        spaceAvailable_.notify_one();
        run(task);
        {
            std::lock_guard guard(lock_);
            --running_;
        }
        idle_.notify_all();
    }
}

}  // namespace corvale
