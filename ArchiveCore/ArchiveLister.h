#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/CancellationFlag.h"

#include <filesystem>
#include <vector>

namespace corvale {

// The entries of any archive, by the reader its format calls for: ZIP files to our own
// directory reader, everything else to libarchive (compressed streams in raw mode).
// An empty file, whatever its name, fails as a damaged archive. Throws what the chosen reader
// throws.
std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag = nullptr);

}  // namespace corvale
