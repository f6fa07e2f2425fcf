#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvale::cli {

// The item paths of an extract command line, split by whether they name something in the
// archive. An item is looked up as the engines look it up: cleaned into components, names
// matched exactly against the tree the listing builds. One that cleans to nothing (".", "/")
// names no item either: the engines pass it over.
struct ItemMatch {
    std::vector<std::string> matched;    // in the order given
    std::vector<std::string> unmatched;  // in the order given
};

// None when the archive cannot be listed: the extraction then meets the same failure and
// reports it in its own words.
std::optional<ItemMatch> matchItems(const std::filesystem::path& archive, const std::vector<std::string>& items);

}  // namespace corvale::cli
