#pragma once

#include <string>
#include <string_view>

namespace corvale {

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossyUtf8(std::string_view bytes);

// Without white space and line breaks at either end.
std::string trimmedWhitespace(std::string_view text);

}  // namespace corvale
