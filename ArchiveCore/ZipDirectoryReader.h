#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FileWindow.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvale {

// A ZIP file's central directory, found, checked from end to end and cut into chunks of
// headers that decode independently: on several threads at once, or one after another
// into the same few entries when a listing is written out as it is read. It reads the
// tail, at most one ZIP64 record and the directory, never member data. Throws ZipError, or
// the file layer's std::system_error unchanged. A window is read as the whole ZIP file it
// holds: a ZIP stored inside another one is listed in place.
class ZipDirectoryReader {
public:
    explicit ZipDirectoryReader(const FileWindow& zip);
    ~ZipDirectoryReader();
    ZipDirectoryReader(const ZipDirectoryReader&) = delete;
    ZipDirectoryReader& operator=(const ZipDirectoryReader&) = delete;

    std::size_t entryCount() const;
    std::size_t chunkCount() const;
    // The place of the chunk's first entry in the whole listing.
    std::size_t firstEntryOf(std::size_t chunk) const;
    // The chunk's entries, `entries` resized to their number; their names keep the storage
    // they had. Any thread may call it, for any chunk.
    void decodeChunk(std::size_t chunk, std::vector<ArchiveEntry>& entries) const;

    struct Directory;  // what the reader found, defined with the reader

private:
    std::unique_ptr<Directory> directory_;
};

// Every entry of a ZIP file, in directory order, decoded on all processors.
std::vector<ArchiveEntry> readZipDirectory(const FileWindow& zip);

// Position of the end-of-central-directory signature nearest the end of the tail.
std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> tail);

// The bytes when they are valid UTF-8; else, without the UTF-8 flag, the whole name read as
// code page 437, and with it, the name with each bad sequence replaced by U+FFFD.
std::string decodeEntryName(std::span<const std::uint8_t> bytes, bool utf8Flag);
// The same into `name`, reusing its storage; true when the name had to be decoded.
bool decodeEntryName(std::span<const std::uint8_t> bytes, bool utf8Flag, std::string& name);

// An MS-DOS date and time in the local time zone; none for a date word of 0.
OptionalArchiveTime dosDate(std::uint16_t date, std::uint16_t time);

}  // namespace corvale
