#pragma once

#include <filesystem>
#include <iosfwd>

namespace corvale {

// The archive's folder tree as text, as `corvale-cli tree` prints it; a failure is reported
// on `errors` in the same words. Returns whether the archive could be listed.
bool printTreeListing(const std::filesystem::path& archive, std::ostream& out, std::ostream& errors);

}  // namespace corvale
