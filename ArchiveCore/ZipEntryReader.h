#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ByteSink.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvale {

// The largest member read into memory for a preview: 50 MiB.
inline constexpr std::uint64_t previewSizeLimit = 52428800;

// Whether our readers can deliver the member's bytes: neither encrypted nor a link, stored
// (method 0) or deflated (method 8). The ZIP writer writes exactly these.
bool isReadableZipEntry(const ArchiveEntry& entry);

// Reads one member listed by readZipDirectory: method 0 is copied, anything else inflated as
// raw DEFLATE (callers pass only readable entries). Bytes whose CRC-32 is not the directory's are
// damage, found once the last of them has reached the sink. Throws ZipEntryError::damaged,
// the file layer's std::system_error, or whatever the sink throws.
void streamZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const ByteSink& sink);

// The member's bytes in memory, refused when they cannot be previewed or pass maxSize
// (declared or delivered).
std::vector<std::uint8_t> readZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, std::uint64_t maxSize);

}  // namespace corvale
