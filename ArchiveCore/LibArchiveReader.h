#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/ByteSink.h"
#include "ArchiveCore/CancellationFlag.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvale {

// Every member in archive order. Throws LibArchiveError::failed or ::cancelled.
// `format` says how to read: one raw stream, or every format.
std::vector<ArchiveEntry> listArchive(const std::filesystem::path& path, const ArchiveFormat& format, const CancellationFlag* flag = nullptr);

// The bytes of the first regular file whose cleaned path equals the cleaned `path`.
// Throws EntryNotFoundError when there is none, LibArchiveError (failed, passwordRequired
// with wrong = false, cancelled) or ZipEntryError::tooLarge.
std::vector<std::uint8_t> readArchiveEntry(const std::string& path, const std::filesystem::path& archive, std::uint64_t maxSize,
                                           const CancellationFlag* flag = nullptr);

// Streams the same member as readArchiveEntry, without a size limit; sparse holes arrive as
// zeros. Same errors, apart from tooLarge.
void streamArchiveEntry(const std::string& path, const std::filesystem::path& archive, const ByteSink& sink,
                        const CancellationFlag* flag = nullptr);

// Whether an archive of a format that can encrypt members holds an encrypted one; never fails.
bool hasEncryptedEntries(const std::filesystem::path& path);

}  // namespace corvale
