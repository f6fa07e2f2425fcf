/*
 * Turns a byte count into translated text by splitting it with byteCountParts, choosing a unit
 * phrase that holds %1, and putting the localized number in its place. The unsigned overload
 * limits its argument and hands it to the signed one, so both share one path.
 */
#include "Platform/Core/SizeText.h"

#include "ArchiveCore/ByteCountFormatter.h"

#include <QCoreApplication>

#include <array>
#include <limits>

namespace corvale {

namespace {

// The number with at most its decimals, trailing zeros gone, in the locale's digits.
QString numberText(const ByteCountParts& parts, const QLocale& locale)
{
    QString text = locale.toString(parts.value, 'f', parts.decimals);
    // Skipped without decimals, or 100 would shrink to 1. With two decimals, 1.50 becomes 1.5,
    // while 2.00 loses its zeros and then its decimal point, leaving 2.
    if (parts.decimals > 0) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return (parts.negative ? locale.negativeSign() : QString()) + text;
}

QString unitText(const ByteCountParts& parts)
{
    using Unit = ByteCountParts::Unit;
    switch (parts.unit) {
    case Unit::bytes:
        return parts.value == 1 ? QCoreApplication::translate("Platform", "%1 byte") : QCoreApplication::translate("Platform", "%1 bytes");
    case Unit::KB: return QCoreApplication::translate("Platform", "%1 KB");
    case Unit::MB: return QCoreApplication::translate("Platform", "%1 MB");
    case Unit::GB: return QCoreApplication::translate("Platform", "%1 GB");
    case Unit::TB: return QCoreApplication::translate("Platform", "%1 TB");
    case Unit::PB: return QCoreApplication::translate("Platform", "%1 PB");
    // Leaves the switch for the shared return, so that every path yields a phrase.
    case Unit::EB: break;
    }
    return QCoreApplication::translate("Platform", "%1 EB");
}

}  // namespace

QString sizeText(std::int64_t count, const QLocale& locale)
{
    const ByteCountParts parts = byteCountParts(count);
    return unitText(parts).arg(numberText(parts, locale));
}

QString sizeText(std::uint64_t count, const QLocale& locale)
{
    // Capped before the cast: 2^63 would otherwise turn into a negative count.
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    return sizeText(std::int64_t(count > largest ? largest : count), locale);
}

}  // namespace corvale
