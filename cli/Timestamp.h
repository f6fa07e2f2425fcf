#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <cstddef>

namespace corvale::cli {

// "2025-01-01T12:00:00Z": the time in UTC, computed without the C library's per-call
// conversions, written into `out`, which holds at least utcTimestampMaximumLength bytes;
// returns the length written.
inline constexpr std::size_t utcTimestampMaximumLength = 32;
std::size_t writeUtcTimestamp(ArchiveTime time, char* out);

}  // namespace corvale::cli
