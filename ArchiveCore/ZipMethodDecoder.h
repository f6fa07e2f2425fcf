#pragma once

#include "ArchiveCore/ByteSink.h"
#include "ArchiveCore/FileHandle.h"

#include <cstdint>

namespace corvale {

// ZIP's compression methods beyond stored and deflated that a whole-archive extraction
// writes, as bsdtar does: bzip2 (12), LZMA (14), Zstandard (93, and 20 as early writers
// numbered it) and XZ (95).
bool isOtherDecodableZipMethod(std::uint16_t method);

// Decodes the `count` bytes of member data at the file's position, written with one of those
// methods, into the sink. No more than `expectedSize` bytes come out: a member that claims
// less than it holds is damaged, and must not fill a disk first. Throws
// ZipEntryError::damaged, the file layer's std::system_error, or what the sink throws.
void decodeOtherZipMethod(FileHandle& file, std::uint64_t count, std::uint16_t method, std::uint64_t expectedSize, const ByteSink& sink);

}  // namespace corvale
