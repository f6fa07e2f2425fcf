#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvale {

// Runs numbered tasks on a fixed set of threads while keeping the outcome of running them
// one after another in number order: the failure reported is the one with the lowest
// number, and once a task has failed no task with a higher number starts. Tasks with lower
// numbers still run, since in order they would have come first and might fail first.
// The queue is bounded, so a producer walking a huge archive waits instead of piling up
// work. With one thread every task runs at once inside submit.
class OrderedTaskPool {
public:
    struct Failure {
        std::uint64_t index;
        std::exception_ptr error;
    };

    explicit OrderedTaskPool(unsigned threads);
    ~OrderedTaskPool();
    OrderedTaskPool(const OrderedTaskPool&) = delete;
    OrderedTaskPool& operator=(const OrderedTaskPool&) = delete;

    // Indices must rise from one call to the next.
    void submit(std::uint64_t index, std::function<void()> task);
    // A failure of work done outside the pool, at a place in the same numbering.
    void recordFailure(std::uint64_t index, std::exception_ptr error);
    // Whether some task has failed, so that the producer can stop early.
    bool failed() const;
    // Waits until every task submitted so far has run; the pool takes more afterwards.
    void waitIdle();
    // Waits for every task; the lowest-numbered failure, if any.
    std::optional<Failure> finish();
    // Whether tasks run on threads of their own rather than inside submit.
    bool hasThreads() const { return !threads_.empty(); }

private:
    struct Task {
        std::uint64_t index = 0;
        std::function<void()> work;
    };
    void run(Task& task);
    void workLoop();

    mutable std::mutex lock_;
    std::condition_variable taskAvailable_;
    std::condition_variable spaceAvailable_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
    std::deque<Task> queue_;
    std::size_t capacity_;
    bool closing_ = false;
    std::optional<Failure> firstFailure_;
    std::vector<std::thread> threads_;
};

}  // namespace corvale
