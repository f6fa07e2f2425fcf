#include "ArchiveCore/ArchiveLister.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"

#include <system_error>

namespace corvale {

namespace {

// Every format writes bytes of its own even when it holds nothing: a ZIP its end record, a
// tar its end blocks, a compressed stream its header. An empty file is an archive cut short,
// whatever its name says; the readers alone would call it an empty tar, an unsupported .gz
// or an invalid ZIP, depending on the name.
bool isEmptyFile(const std::filesystem::path& path)
{
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    if (error || !regular)
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size == 0;
}

}  // namespace

void refuseEmptyArchive(const std::filesystem::path& path)
{
    if (isEmptyFile(path))
        throw LibArchiveError::failed("The file is empty", ArchiveProblem::damaged());
}

std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag)
{
    refuseEmptyArchive(path);
    const ArchiveFormat format = ArchiveFormat::of(path);
    if (format.isZip())
        return readZipDirectory(path);
    return listArchive(path, format, flag);
}

std::vector<ArchiveEntry> listArchiveEntries(const FileWindow& archive, const CancellationFlag* flag)
{
    if (archive.isWholeFile())
        return listArchiveEntries(archive.file, flag);
    if (archive.length == 0)
        throw LibArchiveError::failed("The file is empty", ArchiveProblem::damaged());
    return readZipDirectory(archive);
}

}  // namespace corvale
