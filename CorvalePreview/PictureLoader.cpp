/*
 * Reads one member out of an archive and turns it into an image no longer than longestSide on
 * either side. Both load overloads end in the NestedArchive one, which fetches the member's bytes
 * through readMember and hands them to decode; decode asks thumbnailSize for the target size. Each
 * failure on the way becomes an empty optional. The result carries the stored pixel size beside
 * the reduced image.
 */
#include "CorvalePreview/PictureLoader.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipEntryReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale {

namespace {

std::vector<std::uint8_t> readMember(const NestedArchive& archive, const std::optional<ArchiveEntry>& entry, const std::string& itemPath,
                                     const CancellationFlag* flag)
{
    // The ZIP reader needs the listed entry itself, so a ZIP without one is still read by path
    // below.
    if (entry && archive.format.isZip())
        return readZipEntry(*entry, archive.bytes, previewSizeLimit);
    return readArchiveEntry(itemPath, archive.bytes.file, previewSizeLimit, flag);
}

}  // namespace

std::optional<LoadedPicture> PictureLoader::load(const std::filesystem::path& archive, const std::optional<ArchiveEntry>& entry,
                                                 const std::string& itemPath, const CancellationFlag* flag)
{
    return load(NestedArchive::ofFile(archive), entry, itemPath, flag);
}

std::optional<LoadedPicture> PictureLoader::load(const NestedArchive& archive, const std::optional<ArchiveEntry>& entry,
                                                 const std::string& itemPath, const CancellationFlag* flag)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readMember(archive, entry, itemPath, flag);
    } catch (...) {
        // Too large, encrypted, damaged, unsupported or cancelled: the pane shows the icon
        // and never a reader's message, so the reason does not matter here.
        return std::nullopt;
    }
    // The ZIP reader is not given the flag, so a cancellation during its read is noticed here,
    // before the costly decoding.
    if (isCancelled(flag))
        return std::nullopt;
    return decode(bytes);
}

std::optional<LoadedPicture> PictureLoader::decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    // Borrowed, not copied: a 50 MB member should not be held twice.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;

    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The scaled size must be set before read(), so that the reader delivers the reduced image
        // itself.
        const QSize reduced = thumbnailSize(stored);
        if (reduced != stored)
            reader.setScaledSize(reduced);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A format that cannot tell its size up front is decoded whole and reduced afterwards.
    QSize pixelSize = stored;
    if (!stored.isValid()) {
        pixelSize = image.size();
        const QSize reduced = thumbnailSize(image.size());
        if (reduced != image.size())
            image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return LoadedPicture{std::move(image), pixelSize};
}

QSize PictureLoader::thumbnailSize(QSize stored)
{
    const int longer = std::max(stored.width(), stored.height());
    if (longer <= longestSide)
        return stored;
    // 4000 × 3000 gives the scale 0.3 and so 1200 × 900. For 5000 × 2 the shorter side would round
    // from 0.48 to 0; the lower bound of 1 keeps the size valid.
    const double scale = double(longestSide) / longer;
    const auto side = [scale](int length) { return std::max(1, int(std::lround(length * scale))); };
    return {side(stored.width()), side(stored.height())};
}

}  // namespace corvale
