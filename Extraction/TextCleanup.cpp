#include "Extraction/TextCleanup.h"

#include <cstdint>

namespace corvale {

namespace {

// Length of the valid UTF-8 sequence at `at`, or 0 when there is none.
std::size_t validSequenceLength(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t continuation = byte(at + i);
        if (continuation < (i == 1 ? low : 0x80) || continuation > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string lossyUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = validSequenceLength(bytes, at)) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append("\uFFFD");
            ++at;
        }
    }
    return text;
}

std::string trimmedWhitespace(std::string_view text)
{
    std::size_t start = 0, end = text.size();
    while (start < end && isWhitespace(text[start]))
        ++start;
    while (end > start && isWhitespace(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

}  // namespace corvale
