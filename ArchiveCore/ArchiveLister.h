#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/CancellationFlag.h"
#include "ArchiveCore/FileWindow.h"

#include <filesystem>
#include <vector>

namespace corvale {

// An empty file is an archive cut short, whatever its name: throws LibArchiveError::failed
// with a damaged archive for it, and nothing for any other path. Whatever reads a whole
// archive calls it before choosing a reader.
void refuseEmptyArchive(const std::filesystem::path& path);

// The entries of any archive, by the reader its format calls for: ZIP files to our own
// directory reader, everything else to libarchive (compressed streams in raw mode).
// An empty file fails as refuseEmptyArchive says. Throws what the chosen reader throws.
std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag = nullptr);
// The same for a window: a window that is not a whole file is a ZIP stored inside another
// archive, the only kind read in place, and goes to the directory reader.
std::vector<ArchiveEntry> listArchiveEntries(const FileWindow& archive, const CancellationFlag* flag = nullptr);

}  // namespace corvale
