#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/CancellationFlag.h"

#include <archive_entry.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

struct archive;

namespace corvale {

// The paths of an archive's members during one walk over its headers with libarchive, as
// its listing shows them: decoded as entryPathName decodes them, and a decoded name that the
// listing changed to keep it apart from another member's (keepDecodedNamesApart) changed
// the same way, so that a listed item path finds its member and extraction writes what the
// listing shows. pathOf must see every header of the walk, in order. Names that need no
// decoding cost nothing more; the first one that does has the archive listed once.
class MemberNames {
public:
    explicit MemberNames(std::filesystem::path archive, const CancellationFlag* flag = nullptr);

    // Throws LibArchiveError::cancelled when the flag ends the listing it may need.
    std::string pathOf(struct archive* handle, struct archive_entry* entry);

    // The path of the earlier member that the entry's hard link names, as pathOf gave it; ""
    // when the entry is no hard link. A link stores its target's name as the target itself
    // stores it, so it is decoded alike and follows the target's change.
    std::string linkTargetOf(struct archive* handle, struct archive_entry* entry) const;

private:
    std::filesystem::path archive_;
    const CancellationFlag* flag_;
    std::size_t next_ = 0;
    bool listed_ = false;
    std::vector<ArchiveEntry> listing_;
    // The paths given to decoded names so far, by their stored names, cleaned.
    std::unordered_map<std::string, std::string> givenToDecoded_;
};

}  // namespace corvale
