#include "ArchiveCore/MemberNames.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/Utf8Repair.h"

namespace corvale {

MemberNames::MemberNames(std::filesystem::path archive, const CancellationFlag* flag) : archive_(std::move(archive)), flag_(flag) {}

std::string MemberNames::pathOf(struct archive* handle, struct archive_entry* entry)
{
    const std::size_t index = next_++;
    std::string path;
    if (!decodeName(storedPathName(entry), legacyCharsetOf(handle), path))
        return path;
    if (!listed_) {
        listed_ = true;
        try {
            listing_ = listArchive(archive_, ArchiveFormat::of(archive_), flag_);
        } catch (const LibArchiveError& error) {
            // An archive that cannot be listed has no listing to agree with; this walk meets
            // the same failure soon enough, or never, as the plain decoded names go.
            if (error.code() == LibArchiveError::Code::cancelled)
                throw;
        }
    }
    return index < listing_.size() ? listing_[index].path : path;
}

}  // namespace corvale
