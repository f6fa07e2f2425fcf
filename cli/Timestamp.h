#pragma once

#include "ArchiveEntry.h"

#include <string>

namespace corvale::cli {

// "2025-01-01T12:00:00Z": the time in UTC, computed without the C library's per-call
// conversions.
std::string utcTimestamp(ArchiveTime time);

}  // namespace corvale::cli
