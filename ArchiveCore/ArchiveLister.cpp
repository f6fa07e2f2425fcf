#include "ArchiveCore/ArchiveLister.h"

#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"

#include <algorithm>
#include <cctype>

namespace corvale {

bool isZipArchive(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

std::vector<ArchiveEntry> listArchiveEntries(const std::filesystem::path& path, const CancellationFlag* flag)
{
    if (isZipArchive(path))
        return readZipDirectory(path);
    return listArchive(path, isRawStream(path), flag);
}

}  // namespace corvale
