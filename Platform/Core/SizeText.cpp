/*
 * Turns an unsigned byte count into text, clamping it first because the formatter is handed a
 * signed 64-bit number.
 */
#include "Platform/Core/SizeText.h"

#include "ArchiveCore/ByteCountFormatter.h"

#include <limits>

namespace corvale {

QString sizeText(std::uint64_t count)
{
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const auto shown = std::int64_t(count > largest ? largest : count);
    return QString::fromStdString(formatByteCount(shown));
}

}  // namespace corvale
