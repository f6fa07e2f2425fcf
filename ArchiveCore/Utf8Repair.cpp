/*
 * Checks, repairs and decodes text that should be UTF-8. utf8Step judges one sequence at a time;
 * validUtf8Prefix and repairedUtf8 both advance by its lengths, so they agree on where text goes
 * bad. decodeName keeps valid bytes, and otherwise either repairs them or maps each byte through a
 * legacy character set, encoding the result with appendUtf8. No state is kept between calls.
 */
#include "ArchiveCore/Utf8Repair.h"

#include <array>
#include <cstdint>

namespace corvale {

namespace {

// One step of a strict decoder. When invalid, `length` is the maximal subpart: the bytes that
// one replacement character stands for.
struct Utf8Step {
    std::size_t length;
    bool valid;
};

// `at` must be inside the text. For E2 82 followed by "x", the lead asks for two trailing bytes,
// 82 fits and "x" does not, so the result is length 2, invalid: one replacement for both bytes,
// and "x" is read afresh.
Utf8Step utf8Step(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return {1, true};
    std::size_t trailing = 0;
    // The range allowed for the next trailing byte. Some leads narrow it, but for the first
    // trailing byte only, so the loop widens it again after each one.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        else if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF
    } else {
        // A stray trailing byte (80 to BF), or a lead that could only start an overlong form (C0,
        // C1) or a value past the last code point (F5 and up).
        return {1, false};
    }
    for (std::size_t i = 1; i <= trailing; ++i) {
        // The end of the text is tested before the byte is read. A surrogate such as ED A0 80
        // fails at i = 1, so ED counts alone, and A0 and 80 then fail as leads: three
        // replacements.
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high)
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    return {trailing + 1, true};
}

// The high half of the IBM PC character set; the low half is ASCII.
constexpr std::array<char16_t, 128> codePage437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

bool isAscii(std::string_view text)
{
    std::uint8_t seen = 0;
    for (const char c : text)
        seen |= static_cast<std::uint8_t>(c);
    // The top bit is set in `seen` if any byte had it; empty text counts as ASCII.
    return seen < 0x80;
}

bool isValidUtf8(std::string_view text)
{
    // Nearly every name is plain ASCII, and a million of them go by in a large listing: one
    // scan settles those.
    return isAscii(text) || validUtf8Prefix(text) == text.size();
}

std::size_t validUtf8Prefix(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Step step = utf8Step(text, at);
        if (!step.valid)
            break;
        at += step.length;
    }
    return at;
}

std::string repairedUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    // A replacement takes three bytes, so a lone bad byte adds two; the spare 8 covers four of
    // them before the string has to grow further.
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8Step(text, at);
        if (step.valid)
            out.append(text.substr(at, step.length));
        else
            out.append("\xEF\xBF\xBD");
        // The length is at least 1 for an invalid step too, so the loop ends.
        at += step.length;
    }
    return out;
}

std::string decodedName(std::string_view bytes, LegacyCharset legacy)
{
    std::string text;
    decodeName(bytes, legacy, text);
    return text;
}

bool decodeName(std::string_view bytes, LegacyCharset legacy, std::string& text)
{
    if (isValidUtf8(bytes)) {
        text.assign(bytes);
        return false;
    }
    if (legacy == LegacyCharset::none) {
        text = repairedUtf8(bytes);
        return true;
    }
    // `bytes` must not be a view into `text`, whose storage is overwritten from here on.
    text.clear();
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Byte 0x82 is entry 2 of the table, U+00E9, in code page 437; in Latin-1 the byte's value
        // is itself the code point, U+0082.
        if (byte < 0x80)
            text += c;
        else
            appendUtf8(text, legacy == LegacyCharset::codePage437 ? codePage437High[byte - 0x80] : char32_t{byte});
    }
    return true;
}

// The code point must be at most U+10FFFF and no surrogate for the bytes to be valid. U+00E9 takes
// the second branch: its top bits give C3, its low six bits A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace corvale
