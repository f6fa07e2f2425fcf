#pragma once

#include <string>
#include <string_view>

namespace corvale {

// All repair of text that should be UTF-8 and may not be (member names, a tool's messages)
// happens here, with one policy, so that the same bad name reads the same from every reader:
// each maximal ill-formed subsequence becomes one U+FFFD, as Unicode recommends ("a\xE2\x82x"
// becomes "a\uFFFDx"; a lone byte is one replacement; overlongs, surrogates and code points
// past U+10FFFF are ill-formed).

bool isValidUtf8(std::string_view text);
bool isAscii(std::string_view text);
// The length of the longest start of `text` that is valid UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

// The text unchanged when it is valid, else repaired.
std::string repairedUtf8(std::string_view text);

// Member names are decoded: the bytes as they are when they are valid UTF-8, otherwise the
// whole name read in the format's legacy character set, which maps each byte to a character
// of its own. ZIP had the IBM PC set before its UTF-8 flag; for every other format Latin-1
// stands in for the unknown local one (tar and cpio store bytes in whatever the writer's
// locale was). A name that claims to be UTF-8 and is not (a ZIP name with the flag) has no
// other set to be read in: `none` repairs it as repairedUtf8 does. A decoded name can still
// equal another member's name; keepDecodedNamesApart keeps such members apart.
enum class LegacyCharset { codePage437, latin1, none };
std::string decodedName(std::string_view bytes, LegacyCharset legacy);
// The same into `text`, reusing its storage; true when the name had to be decoded, false
// when the bytes are the text as they are.
bool decodeName(std::string_view bytes, LegacyCharset legacy, std::string& text);

// Appends one code point, encoded.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace corvale
