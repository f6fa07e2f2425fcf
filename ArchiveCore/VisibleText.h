#pragma once

#include <string>
#include <string_view>

namespace corvale {

// A member name can hold anything, and a terminal acts on what it is sent: an escape sequence
// in a name would reach it, and a line break would forge another listing line. Text forms
// therefore show a name the way `ls -b` does: the control characters of UTF-8 text (C0, DEL,
// and C1 such as U+009B) and the backslash itself become backslash escapes — \a \b \t \n \v
// \f \r \\, and three octal digits a byte for the rest (\033, \302\233). Everything else,
// spaces and non-ASCII letters included, stays as it is.

// Whether the text holds anything that appendVisibleText escapes.
bool needsVisibleEscapes(std::string_view text);

void appendVisibleText(std::string& out, std::string_view text);

}  // namespace corvale
