#pragma once

#include <atomic>
#include <cstdint>

namespace corvale {

// Counters the writers raise while they work, so that a progress display can poll them from
// any thread without the writers ever calling into user-interface code. The system tools
// report nothing, so during their runs both stay at 0.
struct ExtractionProgress {
    std::atomic<std::int64_t> entriesWritten{0};
    std::atomic<std::int64_t> bytesWritten{0};

    void addBytes(std::int64_t count) { bytesWritten.fetch_add(count, std::memory_order_relaxed); }
    void addEntry() { entriesWritten.fetch_add(1, std::memory_order_relaxed); }
};

}  // namespace corvale
