/*
 * Collects the components forEachPathComponent visits into owned strings, which may outlive the
 * path.
 */
#include "ArchiveCore/PathComponents.h"

namespace corvale {

std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> parts;
    forEachPathComponent(path, [&](std::string_view part) { parts.emplace_back(part); });
    return parts;
}

}  // namespace corvale
