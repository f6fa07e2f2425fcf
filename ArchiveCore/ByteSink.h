#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace corvale {

// Receives a member's bytes in order, in chunks of at most zipChunkSize. Throwing stops the
// read at once; the exception reaches the caller unchanged.
using ByteSink = std::function<void(std::span<const std::uint8_t> chunk)>;

inline constexpr std::size_t zipChunkSize = 262144;

}  // namespace corvale
