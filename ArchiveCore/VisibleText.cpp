/*
 * Turns control characters and backslashes in text into printable escapes. escapedLength alone
 * decides what is escaped, so needsVisibleEscapes and appendVisibleText cannot disagree. Both work
 * on bytes, and appendVisibleText appends to what `out` already holds.
 */
#include "ArchiveCore/VisibleText.h"

#include <cstdint>

namespace corvale {

namespace {

constexpr std::uint8_t c1Lead = 0xC2;  // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F

bool isC0OrDelete(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }
bool isC1Continuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0x9F; }

std::uint8_t byteAt(std::string_view text, std::size_t at) { return static_cast<std::uint8_t>(text[at]); }

// The length of the escaped run at `at`: one byte, two for a C1 control; zero for plain text.
std::size_t escapedLength(std::string_view text, std::size_t at)
{
    const std::uint8_t byte = byteAt(text, at);
    if (isC0OrDelete(byte) || byte == '\\')
        return 1;
    // The lead alone is not enough: C2 9B is a control and both bytes are escaped, while C2 A0
    // stays plain.
    if (byte == c1Lead && at + 1 < text.size() && isC1Continuation(byteAt(text, at + 1)))
        return 2;
    return 0;
}

char namedEscape(std::uint8_t byte)
{
    switch (byte) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '\\': return '\\';
    // Zero means no short name and sends appendEscape on to the octal form.
    default: return 0;
    }
}

void appendEscape(std::string& out, std::uint8_t byte)
{
    out += '\\';
    if (const char name = namedEscape(byte)) {
        out += name;
        return;
    }
    // Always three digits, so a digit that follows in the name cannot be read as part of the
    // escape. 0x9B is 2*64 + 3*8 + 3, hence \233.
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

bool needsVisibleEscapes(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (escapedLength(text, at) > 0)
            return true;
    }
    return false;
}

void appendVisibleText(std::string& out, std::string_view text)
{
    std::size_t plainStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = escapedLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        // Copies the plain run before the escape in one piece; it is empty when two escapes are
        // adjacent.
        out.append(text.substr(plainStart, at - plainStart));
        for (std::size_t i = 0; i < length; ++i)
            appendEscape(out, byteAt(text, at + i));
        at += length;
        plainStart = at;
    }
    // The rest after the last escape, or the whole text if there was none.
    out.append(text.substr(plainStart));
}

}  // namespace corvale
