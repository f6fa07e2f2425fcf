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

// The text unchanged when it is valid, else repaired.
std::string repairedUtf8(std::string_view text);

// Appends one code point, encoded.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace corvale
