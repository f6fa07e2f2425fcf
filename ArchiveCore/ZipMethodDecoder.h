#pragma once

#include "ArchiveCore/ByteSink.h"
#include "ArchiveCore/FileHandle.h"

#include <cstdint>

namespace corvale {

// ZIP's compression methods beyond stored and deflated that a whole-archive extraction
// writes, as bsdtar does: bzip2 (12), LZMA (14), Zstandard (93, and 20 as early writers
// numbered it), XZ (95) and PPMd (98).
bool isOtherDecodableZipMethod(std::uint16_t method);

// Where a member lies in its archive.
struct ZipMemberPlace {
    std::uint64_t headerOffset;  // its local header
    std::uint64_t dataStart;
    std::uint64_t dataSize;      // compressed
};

// Decodes the member's data, written with one of those methods, into the sink. No more than `expectedSize` bytes come out: a member that claims
// less than it holds is damaged, and must not fill a disk first. Throws
// ZipEntryError::damaged, the file layer's std::system_error, or what the sink throws.
void decodeOtherZipMethod(FileHandle& file, const ZipMemberPlace& place, std::uint16_t method, std::uint64_t expectedSize, const ByteSink& sink);

}  // namespace corvale
