#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvale {

// Lists a ZIP file from its central directory without touching member data: the tail, at
// most one ZIP64 record and the directory are all it reads. Throws ZipError, or the file
// layer's std::system_error unchanged.
std::vector<ArchiveEntry> readZipDirectory(const std::filesystem::path& path);

// Position of the end-of-central-directory signature nearest the end of the tail.
std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> tail);

// The bytes when they are valid UTF-8, else the whole name read as code page 437.
std::string decodeEntryName(std::span<const std::uint8_t> bytes);

// An MS-DOS date and time in the local time zone; none for a date word of 0.
OptionalArchiveTime dosDate(std::uint16_t date, std::uint16_t time);

}  // namespace corvale
