/*
 * Turns a signed byte count into file-size text in two steps: byteCountParts picks the decimal
 * unit and rounds the magnitude, then formatByteCount adds the sign, trims the digits and names
 * the unit. The unit is chosen from the rounded value, so number and unit agree.
 */
#include "ArchiveCore/ByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace corvale {

namespace {

// Indexed by ByteCountParts::Unit, so the order must match that enum.
constexpr std::array<const char*, 7> unitNames{"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

std::string trimmedDecimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result(text);
    // Only text with a decimal point is trimmed: 3.40 becomes 3.4, but 100 must keep its zeros.
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0')
            result.pop_back();
        if (result.back() == '.')
            result.pop_back();
    }
    return result;
}

}  // namespace

ByteCountParts byteCountParts(std::int64_t count)
{
    ByteCountParts parts;
    parts.negative = count < 0;
    // Converted before it is negated, because negating the smallest int64 as an integer would
    // overflow.
    const double magnitude = parts.negative ? -static_cast<double>(count) : static_cast<double>(count);
    if (magnitude < 1000) {
        parts.value = std::floor(magnitude);
        return parts;
    }
    // Entry i belongs to unit i + 1. 1,250,000 gives 1250 KB, too large, then 1.25, rounded to 1.3
    // MB.
    constexpr std::array<int, 6> decimals{0, 1, 2, 2, 2, 2};
    double value = magnitude;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        value /= 1000.0;
        const double scale = std::pow(10.0, decimals[i]);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1000 KB: show it as the next unit instead.
        if (rounded < 1000.0 || i + 1 == decimals.size()) {
            parts.value = rounded;
            parts.decimals = decimals[i];
            parts.unit = ByteCountParts::Unit(i + 1);
            return parts;
        }
    }
    return parts;
}

std::string formatByteCount(std::int64_t count)
{
    const ByteCountParts parts = byteCountParts(count);
    const std::string sign = parts.negative ? "-" : "";
    if (parts.unit == ByteCountParts::Unit::bytes) {
        const auto whole = static_cast<long long>(parts.value);
        return sign + std::to_string(whole) + (whole == 1 ? " byte" : " bytes");
    }
    return sign + trimmedDecimal(parts.value, parts.decimals) + " " + unitNames[std::size_t(parts.unit)];
}

}  // namespace corvale
