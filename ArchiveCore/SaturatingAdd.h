#pragma once

#include <cstdint>
#include <limits>

namespace corvale {

// Sizes that archives declare are anybody's numbers: a sum of them stops at the largest
// value instead of wrapping round to a small one.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace corvale
