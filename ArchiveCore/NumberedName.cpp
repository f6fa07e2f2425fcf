/*
 * Puts a number between a name and its extension, or at the end when it has none: "a.tar.gz" with
 * 2 becomes "a.tar 2.gz", as a directory "a.tar.gz 2".
 */
#include "ArchiveCore/NumberedName.h"

namespace corvale {

std::string numberedName(std::string_view name, long number, bool isDirectory)
{
    const std::size_t dot = isDirectory ? std::string_view::npos : name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot != 0;
    const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    std::string numbered(stem);
    numbered += ' ';
    numbered += std::to_string(number);
    if (hasExtension)
        numbered += name.substr(dot);
    return numbered;
}

}  // namespace corvale
