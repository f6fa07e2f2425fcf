/*
 * Turns a signed byte count into short text with decimal units. Counts below 1000 in size are
 * written out as whole bytes; larger ones are divided by 1000 per unit until the rounded value
 * fits, and the digits then lose their trailing zeros.
 */
#include "ArchiveCore/ByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace corvale {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

std::string trimmedDecimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result(text);
    // Zeros are cut only after a decimal point; without this test "500" would become "5".
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0')
            result.pop_back();
        if (result.back() == '.')
            result.pop_back();
    }
    return result;
}

}  // namespace

std::string formatByteCount(std::int64_t count)
{
    const bool negative = count < 0;
    // Converting before negating keeps the lowest int64 value from overflowing.
    const double magnitude = negative ? -static_cast<double>(count) : static_cast<double>(count);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000) {
        const auto whole = static_cast<long long>(magnitude);
        return sign + std::to_string(whole) + (whole == 1 ? " byte" : " bytes");
    }
    double value = magnitude;
    for (std::size_t i = 0; i < units.size(); ++i) {
        value /= 1000.0;
        const double scale = std::pow(10.0, units[i].decimals);
        // Only this copy is rounded, so errors don't add up: 1,250,000 gives 1.25, then 1.3 MB.
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1000 KB: show it as the next unit instead.
        if (rounded < 1000.0 || i + 1 == units.size())
            return sign + trimmedDecimal(rounded, units[i].decimals) + " " + units[i].name;
    }
    return {};
}

}  // namespace corvale
