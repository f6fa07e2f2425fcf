#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ByteSink.h"
#include "ArchiveCore/FileWindow.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvale {

// The largest member read into memory for a preview: 50 MiB.
inline constexpr std::uint64_t previewSizeLimit = 52428800;

// Whether our readers can deliver the member's bytes: neither encrypted nor a link, stored
// (method 0) or deflated (method 8). The ZIP writer writes exactly these.
bool isReadableZipEntry(const ArchiveEntry& entry);

// What a whole-archive extraction writes: every member that is not encrypted and whose
// method we decode (stored, deflated, bzip2, LZMA, Zstandard, XZ), links included, whose data
// is the link's text.
bool isDecodableZipEntry(const ArchiveEntry& entry);

// Reads one member listed by readZipDirectory: method 0 is copied, 8 inflated as raw DEFLATE,
// the others of isDecodableZipEntry decoded by their own decoders. Bytes whose CRC-32 is not the directory's are
// damage, found once the last of them has reached the sink. Throws ZipEntryError::damaged,
// the file layer's std::system_error, or whatever the sink throws. `archive` is the ZIP file,
// or the window of another file that holds it.
void streamZipEntry(const ArchiveEntry& entry, const FileWindow& archive, const ByteSink& sink);

// The member's bytes in memory, refused when they cannot be previewed or pass maxSize
// (declared or delivered).
std::vector<std::uint8_t> readZipEntry(const ArchiveEntry& entry, const FileWindow& archive, std::uint64_t maxSize);

// Where a stored member's bytes lie, as a window of the file that holds the archive: read in
// place, they are a file of their own. Throws ZipEntryError::unsupported for a member that is
// not stored as it is, ::damaged when its local header is missing or its data would pass the
// archive's end.
FileWindow storedEntryWindow(const ArchiveEntry& entry, const FileWindow& archive);

}  // namespace corvale
