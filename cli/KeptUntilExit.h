#pragma once

#include <utility>

namespace corvale::cli {

// Hands a command's large result to the end of the process instead of freeing it: the
// process ends right after the command, and freeing a million names one by one takes longer
// than writing them out did. The value stays reachable, so leak checkers see no leak.
template <typename T>
void keepUntilExit(T&& value)
{
    static auto* kept = new std::decay_t<T>(std::forward<T>(value));
    (void)kept;
}

}  // namespace corvale::cli
