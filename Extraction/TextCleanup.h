#pragma once

#include <string>
#include <string_view>

namespace corvale {

// Without white space and line breaks at either end.
std::string trimmedWhitespace(std::string_view text);

}  // namespace corvale
