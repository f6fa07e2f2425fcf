#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <string_view>
#include <vector>

namespace corvale {

// The members in 7zz's technical listing (`7zz l -slt`, times in UTC), as the core's readers
// list them: path, folder and link flags, encryption, sizes, date, the Unix permission bits
// and the CRC-32 of the data (0 when the listing gives none). Only the blocks after the
// "----------" line describe members; the ones before it describe the archive.
std::vector<ArchiveEntry> parseSevenZipListing(std::string_view listing);

}  // namespace corvale
