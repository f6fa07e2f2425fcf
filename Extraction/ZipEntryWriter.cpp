/*
 * Decodes one ZIP member chunk by chunk into an output file, then dates it, commits it and counts
 * it, in that order.
 */
#include "Extraction/ZipEntryWriter.h"

#include "ArchiveCore/ZipEntryReader.h"
#include "Extraction/FileSystemOps.h"

namespace corvale {

void writeZipEntry(const ArchiveEntry& entry, const std::filesystem::path& archive, const std::filesystem::path& target,
                   OutputFile::Existing existing, ExtractionProgress* progress)
{
    if (!isReadableZipEntry(entry))
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    OutputFile file(target, creationMode(entry.permissions));
    streamZipEntry(entry, archive, [&](std::span<const std::uint8_t> chunk) {
        file.append(chunk);
        if (progress)
            progress->addBytes(static_cast<std::int64_t>(chunk.size()));
    });
    if (entry.modified)
        file.setModificationTime(entry.modified.value().secondsSinceEpoch());
    // Reached only when streaming and dating threw nothing, so a failed member is never counted as
    // an entry, though its bytes already reported stay reported.
    file.commit(existing);
    if (progress)
        progress->addEntry();
}

}  // namespace corvale
