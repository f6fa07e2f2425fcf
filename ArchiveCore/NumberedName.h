#pragma once

#include <string>
#include <string_view>

namespace corvale {

// "stem N.ext": the name that a second thing called `name` goes by beside the first, as a
// file manager names a copy. A folder has no extension, nor has a name whose only period
// starts it (".profile").
std::string numberedName(std::string_view name, long number, bool isDirectory);

}  // namespace corvale
