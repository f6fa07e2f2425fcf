/*
 * Formats numbers, names and JSON strings and passes them to operator<<, which decides when a
 * buffer over a stream is flushed. A failed write is remembered in good_, and nothing more is sent
 * to the stream after it.
 */
#include "cli/OutputBuffer.h"

#include "ArchiveCore/VisibleText.h"

#include <charconv>

namespace corvale::cli {

OutputBuffer& OutputBuffer::number(std::uint64_t value)
{
    // The largest value has 20 digits, so to_chars cannot run out of room and its error code needs
    // no check.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

OutputBuffer& OutputBuffer::number(std::int64_t value)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

OutputBuffer& OutputBuffer::paddedNumber(std::uint64_t value, std::size_t width)
{
    char text[48];
    char digits[24] = {};
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // 1234 in width 13 gets 9 spaces. A number as wide as the column or wider is written whole,
    // without padding, and so is one whose width would overrun text.
    const std::size_t pad = length < width && width <= sizeof text - length ? width - length : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    return *this << std::string_view(text, pad + length);
}

OutputBuffer& OutputBuffer::visibleText(std::string_view text)
{
    // Nearly every name is plain; only the rare one pays for a copy.
    if (!needsVisibleEscapes(text))
        return *this << text;
    std::string escaped;
    appendVisibleText(escaped, text);
    return *this << std::string_view(escaped);
}

OutputBuffer& OutputBuffer::jsonString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    *this << '"';
    // Start of the run not yet written: plain characters go out in runs, not singly. For a"b the
    // quote at 1 writes a, then its escape, and the run restarts at 2.
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        *this << text.substr(plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
        case '"': *this << "\\\""; break;
        case '\\': *this << "\\\\"; break;
        case '\n': *this << "\\n"; break;
        case '\r': *this << "\\r"; break;
        case '\t': *this << "\\t"; break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            *this << std::string_view(escape, sizeof escape);
        }
        }
    }
    return *this << text.substr(plainStart) << '"';
}

void OutputBuffer::writeThrough(std::string_view text)
{
    if (good_ && std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
        good_ = false;
}

void OutputBuffer::flush()
{
    // Over a string the text is the result itself and must not be cleared, not even by the
    // destructor.
    if (!stream_)
        return;
    writeThrough(*text_);
    // Cleared after a failed write too, so the buffer does not grow past its capacity.
    text_->clear();
    if (good_ && std::fflush(stream_) != 0)
        good_ = false;
}

}  // namespace corvale::cli
