#include "Extraction/EngineChoice.h"

#include "ArchiveCore/LibArchiveReader.h"

#include <algorithm>

namespace corvale {

bool hasZipExtension(const std::filesystem::path& archive)
{
    std::string extension = archive.filename().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

Engine chooseEngine(const std::filesystem::path& archive, bool wholeArchive, bool hasPassword)
{
    if (isRawStream(archive))
        return Engine::libArchive;
    if (hasPassword)
        return Engine::libArchive;
    const bool zip = hasZipExtension(archive);
    if (wholeArchive)
        return zip ? Engine::dittoTool : Engine::tarTool;
    return zip ? Engine::zipWriter : Engine::libArchive;
}

}  // namespace corvale
