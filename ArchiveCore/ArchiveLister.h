#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/CancellationFlag.h"

#include <filesystem>
#include <vector>

namespace corvale {

// ZIP files by name go to our own directory reader; everything else to libarchive.
bool isZipArchive(const std::filesystem::path& path);

// The entries of any archive, with the reader chosen by name (compressed streams in raw mode).
// Throws what the chosen reader throws.
std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag = nullptr);

}  // namespace corvale
