#include "ArchiveCore/MemberNames.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/Utf8Repair.h"

namespace corvale {

namespace {

// A stored name as the tree sees it: "./a//b" and "a/b" name the same member.
std::string cleaned(std::string_view stored)
{
    std::string key;
    forEachPathComponent(stored, [&](std::string_view part) {
        key += part;
        key += '/';
    });
    return key;
}

}  // namespace

MemberNames::MemberNames(std::filesystem::path archive, const CancellationFlag* flag) : archive_(std::move(archive)), flag_(flag) {}

std::string MemberNames::pathOf(struct archive* handle, struct archive_entry* entry)
{
    const std::size_t index = next_++;
    std::string path;
    const std::string_view stored = storedPathName(entry);
    if (!decodeName(stored, legacyCharsetOf(handle), path))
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
    if (index < listing_.size())
        path = listing_[index].path;
    givenToDecoded_[cleaned(stored)] = path;
    return path;
}

std::string MemberNames::linkTargetOf(struct archive* handle, struct archive_entry* entry) const
{
    const char* stored = archive_entry_hardlink(entry);
    if (!stored)
        return {};
    std::string path;
    if (!decodeName(stored, legacyCharsetOf(handle), path))
        return path;
    const auto given = givenToDecoded_.find(cleaned(stored));
    return given != givenToDecoded_.end() ? given->second : path;
}

}  // namespace corvale
