#pragma once

#include "ArchiveCore/CancellationFlag.h"

#include <atomic>
#include <cstdint>

namespace corvale {

// Counters the writers raise while they work, so that a progress display can poll them from
// any thread without the writers ever calling into user-interface code; and the run's
// request to stop, which the writers check between blocks.
struct ExtractionProgress {
    std::atomic<std::int64_t> entriesWritten{0};
    std::atomic<std::int64_t> bytesWritten{0};
    const CancellationFlag* cancellation = nullptr;

    void addBytes(std::int64_t count) { bytesWritten.fetch_add(count, std::memory_order_relaxed); }
    void addEntry() { entriesWritten.fetch_add(1, std::memory_order_relaxed); }
};

inline const CancellationFlag* cancellationOf(const ExtractionProgress* progress) { return progress ? progress->cancellation : nullptr; }

}  // namespace corvale
