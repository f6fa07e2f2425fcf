#pragma once

#include <filesystem>
#include <string_view>

namespace corvale {

// Whether the file is a XAR archive whose table of contents gives one file more than one
// link type. libarchive 3.6.2 threads such a file into its chain of hard links once per link
// type, the chain then leads back to itself, and the first archive_read_next_header never
// returns: it walks the chain without reading anything, out of reach of any bound of ours.
// Only what can be told from the file itself is looked at: a XAR inside a compression filter
// is not unpacked here.
bool xarTableLinksLoop(const std::filesystem::path& path);

// The same test on a table of contents as XML text.
bool xarTableTextLinksLoop(std::string_view toc);

}  // namespace corvale
