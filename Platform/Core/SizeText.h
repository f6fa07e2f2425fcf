#pragma once

#include <QString>

#include <cstdint>

namespace corvale {

// A byte count as the file manager shows it ("999 bytes", "1 KB", "1.2 MB"). Counts beyond
// what a signed 64-bit number holds are shown as 2^63 − 1 bytes.
QString sizeText(std::uint64_t count);

}  // namespace corvale
