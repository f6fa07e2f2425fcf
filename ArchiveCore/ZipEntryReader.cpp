#include "ArchiveCore/ZipEntryReader.h"

#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/ZipMethodDecoder.h"
#include "ArchiveCore/ZipRecords.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace corvale {

namespace {

// No file position past this is representable, so an offset beyond it is damage in the
// archive, not a question for the file layer.
constexpr std::uint64_t largestPosition = INT64_MAX;
// DEFLATE cannot expand data by more than this factor; it bounds what a member can really
// deliver whatever its directory claims.
constexpr std::uint64_t deflateMaximumRatio = 1032;

[[noreturn]] void damaged() { throw ZipEntryError(ZipEntryError::Code::damaged); }

std::unique_ptr<std::uint8_t[]> chunkBuffer() { return std::make_unique_for_overwrite<std::uint8_t[]>(zipChunkSize); }

std::size_t readChunk(FileHandle& file, std::uint8_t* buffer, std::uint64_t remaining)
{
    const std::size_t got = file.read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(remaining, zipChunkSize)));
    if (got == 0)
        damaged();  // the file ends inside the member
    return got;
}

// Owns an initialised inflate stream, so that every way out of inflateRaw releases it.
class RawInflater {
public:
    RawInflater()
    {
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
            damaged();
    }
    ~RawInflater() { inflateEnd(&stream_); }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_ {};
};

void copyStored(FileHandle& file, std::uint64_t count, const ByteSink& sink)
{
    if (count == 0)
        return;
    const auto buffer = chunkBuffer();
    while (count > 0) {
        const std::size_t got = readChunk(file, buffer.get(), count);
        sink(std::span<const std::uint8_t>(buffer.get(), got));
        count -= got;
    }
}

void inflateRaw(FileHandle& file, std::uint64_t count, const ByteSink& sink)
{
    RawInflater inflater;
    const auto input = chunkBuffer();
    const auto output = chunkBuffer();
    std::uint64_t remaining = count;

    for (;;) {
        // Fresh input is read only once the decoder has taken all of the previous chunk;
        // zlib keeps what it needs of it in its own window.
        if (inflater->avail_in == 0 && remaining > 0) {
            const std::size_t got = readChunk(file, input.get(), remaining);
            remaining -= got;
            inflater->next_in = input.get();
            inflater->avail_in = static_cast<uInt>(got);
        }

        inflater->next_out = output.get();
        inflater->avail_out = static_cast<uInt>(zipChunkSize);
        const uInt inputBefore = inflater->avail_in;
        const int status = inflate(inflater.get(), Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible; that is judged below.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            damaged();

        const std::size_t produced = zipChunkSize - inflater->avail_out;
        if (produced > 0)
            sink(std::span<const std::uint8_t>(output.get(), produced));
        if (status == Z_STREAM_END)
            return;  // whatever follows the stream inside the member is not ours to read

        const bool progressed = produced > 0 || inflater->avail_in != inputBefore;
        // With input left over the decoder can always move unless the stream is broken; with
        // none left and none to come the data ended before the stream did.
        if (!progressed && (inflater->avail_in > 0 || remaining == 0))
            damaged();
    }
}

}  // namespace

bool isReadableZipEntry(const ArchiveEntry& entry)
{
    return !entry.isEncrypted && !entry.isSymlink && (entry.method == 0 || entry.method == 8);
}

bool isDecodableZipEntry(const ArchiveEntry& entry)
{
    return !entry.isEncrypted && (entry.method == 0 || entry.method == 8 || isOtherDecodableZipMethod(entry.method));
}

namespace {

// Opens the archive and finds where the member's data starts, from its local header.
std::uint64_t dataStartOf(const ArchiveEntry& entry, FileHandle& file)
{
    if (entry.localHeaderOffset > largestPosition - zipLocalHeaderSize)
        damaged();
    file.seek(entry.localHeaderOffset);
    std::array<std::uint8_t, zipLocalHeaderSize> header {};
    if (file.read(header.data(), header.size()) != header.size())
        damaged();
    if (le32(header.data()) != zipLocalHeaderSignature)
        damaged();

    // The local lengths decide where the data starts: writers may store other extra fields
    // here than in the directory. Neither the start nor the end of the data may pass the
    // largest file position, whatever a ZIP64 field claims.
    const std::uint64_t dataStart = entry.localHeaderOffset + zipLocalHeaderSize + le16(header.data() + 26) + le16(header.data() + 28);
    if (dataStart > largestPosition || entry.compressedSize > largestPosition - dataStart)
        damaged();
    return dataStart;
}

}  // namespace

FileWindow storedEntryWindow(const ArchiveEntry& entry, const FileWindow& archive)
{
    if (entry.method != 0 || entry.isEncrypted || entry.isSymlink)
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    FileHandle file = FileHandle::openOrThrow(archive);
    const std::uint64_t dataStart = dataStartOf(entry, file);
    // A window cut short at the archive's end would be read as a file of its own, and a
    // ZIP's directory sits at its very end: the member must be there whole.
    if (dataStart > file.size() || entry.compressedSize > file.size() - dataStart)
        damaged();
    return archive.inner(dataStart, entry.compressedSize);
}

void streamZipEntry(const ArchiveEntry& entry, const FileWindow& archive, const ByteSink& sink)
{
    FileHandle file = FileHandle::openOrThrow(archive);
    const std::uint64_t dataStart = dataStartOf(entry, file);
    file.seek(dataStart);

    // Checked as the bytes go by, so that a member is read once; the sink has had them by the
    // time a mismatch shows, and callers discard what they kept (the writer's file never
    // gets its name).
    uLong crc = ::crc32_z(0, nullptr, 0);
    const ByteSink checked = [&](std::span<const std::uint8_t> chunk) {
        crc = ::crc32_z(crc, chunk.data(), chunk.size());
        sink(chunk);
    };
    if (entry.method == 0)
        copyStored(file, entry.compressedSize, checked);
    else if (entry.method == 8)
        inflateRaw(file, entry.compressedSize, checked);
    else if (isOtherDecodableZipMethod(entry.method))
        decodeOtherZipMethod(file, {entry.localHeaderOffset, dataStart, entry.compressedSize}, entry.method, entry.uncompressedSize, checked);
    else
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    if (static_cast<std::uint32_t>(crc) != entry.crc32)
        damaged();
}

std::vector<std::uint8_t> readZipEntry(const ArchiveEntry& entry, const FileWindow& archive, std::uint64_t maxSize)
{
    if (!isReadableZipEntry(entry))
        throw ZipEntryError(ZipEntryError::Code::unsupported);
    if (entry.uncompressedSize > maxSize)
        throw ZipEntryError(ZipEntryError::Code::tooLarge);

    // The declared size is reserved once so that appending never reallocates, but no more
    // than the member's data could possibly deliver: a forged size must not buy memory.
    std::uint64_t deliverable = entry.compressedSize;
    if (entry.method == 8)
        deliverable = entry.compressedSize > UINT64_MAX / deflateMaximumRatio ? UINT64_MAX : entry.compressedSize * deflateMaximumRatio;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min({entry.uncompressedSize, maxSize, deliverable})));

    streamZipEntry(entry, archive, [&](std::span<const std::uint8_t> chunk) {
        if (chunk.size() > maxSize - bytes.size())
            throw ZipEntryError(ZipEntryError::Code::tooLarge);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    });
    return bytes;
}

}  // namespace corvale
