#pragma once

#include <atomic>
#include <memory>

namespace corvale {

// Shared between the thread that may cancel a read and the thread that performs it.
// Once set it stays set. Lock-free, so that a signal handler may set it too.
class CancellationFlag {
public:
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

using CancellationFlagRef = std::shared_ptr<CancellationFlag>;

inline bool isCancelled(const CancellationFlag* flag) { return flag && flag->isCancelled(); }

}  // namespace corvale
