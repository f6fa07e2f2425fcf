#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace corvale::cli {

// Prints a failure to standard error: the problem's title and message on two lines, or the
// error's own description when no problem applies. Returns the failure exit status.
int reportFailure(const std::exception_ptr& error);

// Prints a failure of our own, a title and a one-sentence message, the way reportFailure
// prints a problem. Returns the failure exit status.
int reportFailure(std::string_view title, std::string_view message);

// “NAME” with its control characters made visible, for messages that quote a name.
std::string quotedName(std::string_view name);

// Prints "corvale-cli: TEXT" and the usage to standard error; returns the usage exit status.
int usageError(const std::string& text);

}  // namespace corvale::cli
