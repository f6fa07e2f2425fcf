#include "Timestamp.h"


namespace corvale::cli {

namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
CivilDate civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

}  // namespace

// Writes `value` in at least `width` digits; returns the position after them.
static char* writeDigits(char* out, std::int64_t value, int width)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *out++ = '-';
    for (int pad = count; pad < width; ++pad)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

std::size_t writeUtcTimestamp(ArchiveTime time, char* out)
{
    const std::int64_t seconds = time.secondsSinceEpoch();
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    char* end = writeDigits(out, date.year, 4);
    *end++ = '-';
    end = writeDigits(end, date.month, 2);
    *end++ = '-';
    end = writeDigits(end, date.day, 2);
    *end++ = 'T';
    end = writeDigits(end, rest / 3600, 2);
    *end++ = ':';
    end = writeDigits(end, rest / 60 % 60, 2);
    *end++ = ':';
    end = writeDigits(end, rest % 60, 2);
    *end++ = 'Z';
    return static_cast<std::size_t>(end - out);
}

std::string utcTimestamp(ArchiveTime time)
{
    char text[utcTimestampMaximumLength];
    return std::string(text, writeUtcTimestamp(time, text));
}

}  // namespace corvale::cli
