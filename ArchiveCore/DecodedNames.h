#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace corvale {

// A member whose stored name a reader had to decode (Utf8Repair's decodeName), by its place
// in the listing, with the bytes it was decoded from.
struct DecodedName {
    std::size_t index;
    std::string stored;
};

// Decoding must never make two members one: a decoded name can equal another member's name
// as stored ("caf\xE9" read as Latin-1 beside a UTF-8 "café"), and two different bad names
// can both be repaired to "a\uFFFD". Folder by folder, a name that only decoding produced and
// that another stored name already has, or that an earlier decoded name took, gets the next
// free "stem 2.ext" instead. Names taken as they are stored never change; members whose
// stored names are equal, or equal once cleaned ("a\b" and "a/b"), stay one as before.
//
// The new paths of the members whose paths change, by index in ascending order. `entries`
// is the whole listing, paths as decoded; `decoded` in ascending index order.
std::vector<std::pair<std::size_t, std::string>> distinctPathChanges(std::span<const ArchiveEntry> entries, std::span<const DecodedName> decoded);

// Whether any decoded name of a part of a listing (`entries`, the first at place `first`; the
// part's decoded names) could meet another name at all. Most listings with decoded names are
// old archives with every non-ASCII name in one legacy character set: those cannot, and
// nothing more needs to be known about them. A whole listing can meet when one part can.
bool decodedNamesCanMeet(std::span<const ArchiveEntry> entries, std::size_t first, std::span<const DecodedName> decoded);

// The same, applied to the listing.
void keepDecodedNamesApart(std::vector<ArchiveEntry>& entries, std::span<const DecodedName> decoded);

}  // namespace corvale
