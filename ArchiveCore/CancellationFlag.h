#pragma once

#include <memory>
#include <mutex>

namespace corvale {

// Shared between the thread that may cancel a read and the thread that performs it.
// Once set it stays set.
class CancellationFlag {
public:
    void cancel()
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    bool isCancelled() const
    {
        std::lock_guard guard(lock_);
        return cancelled_;
    }

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

using CancellationFlagRef = std::shared_ptr<CancellationFlag>;

inline bool isCancelled(const CancellationFlag* flag) { return flag && flag->isCancelled(); }

}  // namespace corvale
