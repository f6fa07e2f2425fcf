#pragma once

#include "Extraction/ExtractionProgress.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// Where a selected item goes: a fresh top-level location for `name` in the chosen folder.
using DestinationFunction = std::function<std::filesystem::path(const std::string& name, bool isDirectory)>;

// Writes an archive's folders and regular files through libarchive, in one pass. With no
// items every entry goes into `folder` under its cleaned path; otherwise only entries
// inside the selected items, each item under the location `destination` gives it (asked
// at most once per item, when its first entry comes). Returns the number of entries left
// out (links, devices, unreadable data). Throws LibArchiveError (failed, passwordRequired)
// or the file layer's std::system_error. Never writes outside its targets: paths are
// cleaned of "..", "/" and "\", and no link is ever created, so nothing can lead out.
std::int64_t extractWithLibArchive(const std::vector<std::string>& items, const std::filesystem::path& archive,
                                   const std::filesystem::path& folder, const std::optional<std::string>& password,
                                   const DestinationFunction& destination, ExtractionProgress* progress = nullptr);

}  // namespace corvale
