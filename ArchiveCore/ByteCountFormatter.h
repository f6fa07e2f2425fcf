#pragma once

#include <cstdint>
#include <string>

namespace corvale {

// A byte count in file-size style, before it is written: the rounded magnitude, how many
// decimals it shows at most and its unit. Kilobytes show no decimals, megabytes one, larger
// units two (decimal units); trailing zeros go when it is written.
struct ByteCountParts {
    enum class Unit { bytes, KB, MB, GB, TB, PB, EB };
    bool negative = false;
    double value = 0;  // the magnitude in `unit`, already rounded to `decimals`
    int decimals = 0;
    Unit unit = Unit::bytes;
};
ByteCountParts byteCountParts(std::int64_t count);

// The parts in English: "999 bytes", "1 byte", "1 KB", "1.2 MB", "3.45 GB".
std::string formatByteCount(std::int64_t count);

}  // namespace corvale
