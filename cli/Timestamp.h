#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <cstddef>
#include <string_view>

namespace corvale::cli {

// "2025-01-01T12:00:00Z": the time in UTC, computed without the C library's per-call
// conversions, written into `out`, which holds at least utcTimestampMaximumLength bytes;
// returns the length written.
inline constexpr std::size_t utcTimestampMaximumLength = 32;
std::size_t writeUtcTimestamp(ArchiveTime time, char* out);

// The same text, valid until the next call on this thread: archives repeat the same few
// times over and over, so the last text is kept.
std::string_view recentUtcTimestamp(ArchiveTime time);

}  // namespace corvale::cli
