#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FileHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace corvale {

// Receives a member's bytes in order, in chunks of at most 256 KiB. Throwing stops the read
// at once; the exception reaches the caller unchanged.
using ByteSink = std::function<void(std::span<const std::uint8_t> chunk)>;

inline constexpr std::size_t zipChunkSize = 262144;
inline constexpr std::uint64_t previewSizeLimit = 52428800;

// Reads one member listed by readZipDirectory: method 0 is copied, anything else inflated as
// raw DEFLATE (callers pass only 0 and 8). Throws ZipEntryError::damaged, the file layer's
// std::system_error, or whatever the sink throws.
void streamZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const ByteSink& sink);

// The member's bytes in memory, refused when they cannot be previewed or pass maxSize
// (declared or delivered).
std::vector<std::uint8_t> readZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, std::uint64_t maxSize);

void copyStored(FileHandle& file, std::uint64_t count, const ByteSink& sink);
void inflateRaw(FileHandle& file, std::uint64_t count, const ByteSink& sink);

}  // namespace corvale
