/*
 * Chooses the reader from the file name alone; the cancellation flag goes only to the libarchive
 * reader, so it does not interrupt a ZIP listing.
 */
#include "ArchiveCore/ArchiveLister.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"

namespace corvale {

std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag)
{
    const ArchiveFormat format = ArchiveFormat::of(path);
    if (format.isZip())
        return readZipDirectory(path);
    return listArchive(path, format, flag);
}

}  // namespace corvale
