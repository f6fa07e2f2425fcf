/*
 * Streams one ZIP member to disk, either chunk by chunk into an output file or, for a symbolic
 * link, into a string that becomes the link's text once complete; progress counts the entry last.
 */
#include "Extraction/ZipEntryWriter.h"

#include "ArchiveCore/ZipEntryReader.h"
#include "Extraction/ExtractedLinks.h"
#include "Extraction/FileSystemOps.h"

namespace corvale {

void writeZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target,
                   OutputFile::Existing existing, ExtractionProgress* progress)
{
    if (!isDecodableZipEntry(entry) || entry.isSymlink)
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    OutputFile file(target, creationMode(entry.permissions));
    streamZipEntry(entry, archive, [&](std::span<const std::uint8_t> chunk) {
        // Asked for each chunk, so a cancel also stops a large member midway, before commit is
        // reached.
        if (isCancelled(cancellationOf(progress)))
            throw LibArchiveError::cancelled();
        file.append(chunk);
        if (progress)
            progress->addBytes(static_cast<std::int64_t>(chunk.size()));
    });
    if (entry.modified)
        file.setModificationTime(entry.modified.value().secondsSinceEpoch());
    file.commit(existing);
    if (progress)
        progress->addEntry();
}

}  // namespace corvale

namespace corvale {

void writeZipSymbolicLink(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target, ExtractionProgress* progress)
{
    if (!isDecodableZipEntry(entry) || !entry.isSymlink)
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    std::string text;
    streamZipEntry(entry, archive, [&](std::span<const std::uint8_t> chunk) {
        // Tested before appending, so the text never outgrows the limit: with 65530 bytes held, a
        // chunk of 6 fits and one of 7 throws.
        if (text.size() + chunk.size() > linkTextLimit)
            throw ZipEntryError(ZipEntryError::Code::tooLarge);
        text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    });
    std::optional<std::int64_t> modified;
    if (entry.modified)
        modified = entry.modified.value().secondsSinceEpoch();
    // Reached only after the whole member was read, so a stream that throws creates no link.
    placeSymbolicLink(target, text, modified);
    if (progress)
        progress->addEntry();
}

}  // namespace corvale
