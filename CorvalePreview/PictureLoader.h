#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/CancellationFlag.h"
#include "ArchiveCore/NestedArchive.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace corvale {

// A decoded picture: the reduced image to show, and the stored image's size in pixels, which
// the info line reports even though the image itself is smaller.
struct LoadedPicture {
    QImage image;
    QSize pixelSize;
};

// Reads one archive member and decodes it at reduced size. Runs on a worker thread; it sees
// only copies and the shared flag, and every failure is simply "no picture".
class PictureLoader {
public:
    static constexpr int longestSide = 1200;

    // ZIP archives with a listed entry go through the ZIP entry reader; everything else through
    // libarchive by item path, which stops early once the flag is set.
    static std::optional<LoadedPicture> load(const std::filesystem::path& archive, const std::optional<ArchiveEntry>& entry,
                                             const std::string& itemPath, const CancellationFlag* flag);
    // The same inside an archive that may lie inside another one, even be read in place.
    static std::optional<LoadedPicture> load(const NestedArchive& archive, const std::optional<ArchiveEntry>& entry,
                                             const std::string& itemPath, const CancellationFlag* flag);

    static std::optional<LoadedPicture> decode(std::span<const std::uint8_t> bytes);

    // The decoded size for a stored size: no side above longestSide, never enlarged.
    static QSize thumbnailSize(QSize stored);
};

}  // namespace corvale
