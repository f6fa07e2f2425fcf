/*
 * Turns a time into UTC text with plain integer arithmetic. The second count is split into days
 * and seconds of the day, the days become a calendar date, and one digit writer appends the fields
 * in turn, handing back the new end of the text. A cache for each thread sits in front and formats
 * again only when the time differs from the last one.
 */
#include "cli/Timestamp.h"

#include "ArchiveCore/CivilCalendar.h"

namespace corvale::cli {

namespace {

// Writes `value` in at least `width` digits; returns the position after them.
char* writeDigits(char* out, std::int64_t value, int width)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating after the cast to unsigned stays defined even for the smallest 64-bit value, whose
    // positive counterpart a signed integer cannot hold.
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

}  // namespace

std::size_t writeUtcTimestamp(ArchiveTime time, char* out)
{
    const std::int64_t seconds = time.secondsSinceEpoch();
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1 gives
    // day 0 and rest -1, which becomes day -1 and 86399, or 23:59:59.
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

std::string_view recentUtcTimestamp(ArchiveTime time)
{
    thread_local ArchiveTime last{INT64_MIN};
    thread_local char text[utcTimestampMaximumLength];
    thread_local std::size_t length = 0;
    if (time != last) {
        length = writeUtcTimestamp(time, text);
        last = time;
    }
    return {text, length};
}

}  // namespace corvale::cli
