#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvale {

// The cleaned components of an entry path: "\" counts as "/", empty, "." and ".." parts are
// dropped (".." never climbs, so no cleaned path leaves the archive's root).
std::vector<std::string> pathComponents(std::string_view path);

// macOS metadata that archivers add ("__MACOSX/…" resource forks, ".DS_Store" files), given
// the first and the last cleaned component of a path: neither the tree nor an extraction
// shows it.
inline bool isMacMetadataPath(std::string_view first, std::string_view last)
{
    return first == "__MACOSX" || last == ".DS_Store";
}

// The part of a name after its last full stop; empty when there is none or when the only
// full stop starts the name (".profile"). As written, not lower-cased; the view points into
// name.
inline std::string_view nameExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

// Calls visit(component) for each cleaned component without allocating; the views point
// into path.
template <typename Visitor>
void forEachPathComponent(std::string_view path, Visitor&& visit)
{
    std::size_t start = 0;
    const std::size_t size = path.size();
    while (start <= size) {
        std::size_t end = start;
        while (end < size && path[end] != '/' && path[end] != '\\')
            ++end;
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..")
            visit(part);
        start = end + 1;
    }
}

}  // namespace corvale
