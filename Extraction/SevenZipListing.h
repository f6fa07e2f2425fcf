#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <string_view>
#include <vector>

namespace corvale {

// The members in 7zz's technical listing (`7zz l -slt`, times in UTC), as libarchive lists a
// 7z archive: path (folders end in "/"), folder and link flags, encryption, size, date, and
// beyond that the Unix permission bits and the CRC-32 of the data (0 when the listing gives
// none). No compressed size: a solid block's packed size is no member's. Only the blocks
// after the "----------" line describe members; the ones before it describe the archive.
std::vector<ArchiveEntry> parseSevenZipListing(std::string_view listing);

}  // namespace corvale
