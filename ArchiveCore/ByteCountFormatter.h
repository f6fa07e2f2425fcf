#pragma once

#include <cstdint>
#include <string>

namespace corvale {

// A byte count in file-size style with decimal units: "999 bytes", "1 KB", "1.2 MB",
// "3.45 GB". Kilobytes show no decimals, megabytes one, larger units two; trailing zeros go.
std::string formatByteCount(std::int64_t count);

}  // namespace corvale
