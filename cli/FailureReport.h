#pragma once

#include <exception>
#include <string>

namespace corvale::cli {

// Prints a failure to standard error: the problem's title and message on two lines, or the
// error's own description when no problem applies. Returns the failure exit status.
int reportFailure(const std::exception_ptr& error);

// Prints "corvale-cli: TEXT" and the usage to standard error; returns the usage exit status.
int usageError(const std::string& text);

}  // namespace corvale::cli
