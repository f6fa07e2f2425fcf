#include "ArchiveCore/XzDecoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace corvale {

namespace {

// libarchive reads a file in blocks of this size.
constexpr std::size_t fileBlockSize = 65536;
// libarchive's limit for untrusted dictionary sizes.
constexpr std::uint64_t memoryLimit = 1u << 30;

// libarchive's own words for liblzma's answers.
const char* textOf(lzma_ret result)
{
    switch (result) {
    case LZMA_MEM_ERROR: return "Lzma library error: Cannot allocate memory";
    case LZMA_MEMLIMIT_ERROR: return "Lzma library error: Out of memory";
    case LZMA_FORMAT_ERROR: return "Lzma library error: format not recognized";
    case LZMA_OPTIONS_ERROR: return "Lzma library error: Invalid options";
    case LZMA_DATA_ERROR: return "Lzma library error: Corrupted input data";
    case LZMA_BUF_ERROR: return "Lzma library error:  No progress is possible";
    default: return "Lzma decompression failed:  Unknown error";
    }
}

lzma_ret startDecoder(lzma_stream& stream, unsigned threads)
{
    if (threads <= 1)
        return lzma_stream_decoder(&stream, memoryLimit, LZMA_CONCATENATED);
    lzma_mt options {};
    options.flags = LZMA_CONCATENATED;
    options.threads = threads;
    options.memlimit_threading = XzDecoder::threadingMemory;
    options.memlimit_stop = memoryLimit;
    return lzma_stream_decoder_mt(&stream, &options);
}

// One of xz's variable-length integers, seven bits a byte, low bits first; none when it
// runs past the bytes or past nine of them.
std::optional<std::uint64_t> readNumber(std::span<const std::uint8_t> bytes, std::size_t& at)
{
    std::uint64_t value = 0;
    for (int shift = 0; shift < 63 && at < bytes.size(); shift += 7) {
        const std::uint8_t byte = bytes[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

// What decoding one block of the stream on a thread of its own takes, by the first block's
// header: its input and its whole output, held until its turn, and LZMA2's dictionary.
// None when the header does not record both sizes (`xz -T1` output: its blocks go one after
// another whatever the threads) or is not as `xz -T` writes it.
std::optional<std::uint64_t> blockMemory(CompressedInput& input)
{
    constexpr std::size_t streamHeader = 12;
    constexpr std::uint8_t compressedSizePresent = 0x40;
    constexpr std::uint8_t uncompressedSizePresent = 0x80;
    constexpr std::uint64_t lzma2 = 0x21;
    constexpr std::uint64_t slack = 1u << 20;
    const std::span<const std::uint8_t> start = input.ahead(streamHeader + 1);
    if (start.size() < streamHeader + 1 || start[streamHeader] == 0)
        return std::nullopt;
    const std::size_t headerSize = (static_cast<std::size_t>(start[streamHeader]) + 1) * 4;
    const std::span<const std::uint8_t> header = input.ahead(streamHeader + headerSize).subspan(streamHeader);
    if (header.size() < headerSize)
        return std::nullopt;
    const std::uint8_t flags = header[1];
    if ((flags & compressedSizePresent) == 0 || (flags & uncompressedSizePresent) == 0)
        return std::nullopt;
    std::size_t at = 2;
    const std::optional<std::uint64_t> compressed = readNumber(header, at);
    const std::optional<std::uint64_t> uncompressed = readNumber(header, at);
    // The last filter compresses; the ones before it (BCJ, delta) need next to nothing.
    std::uint64_t dictionary = 0;  // none yet
    for (int filter = 0; filter <= (flags & 0x03); ++filter) {
        const std::optional<std::uint64_t> id = readNumber(header, at);
        const std::optional<std::uint64_t> propertiesSize = readNumber(header, at);
        if (!id || !propertiesSize || *propertiesSize > header.size() - at)
            return std::nullopt;
        dictionary = 0;
        if (*id == lzma2 && *propertiesSize == 1 && header[at] <= 40)
            dictionary = header[at] == 40 ? UINT32_MAX : std::uint64_t{2u | (header[at] & 1u)} << (header[at] / 2 + 11);
        at += static_cast<std::size_t>(*propertiesSize);
    }
    if (!compressed || !uncompressed || dictionary == 0 || *compressed > XzDecoder::threadingMemory || *uncompressed > XzDecoder::threadingMemory)
        return std::nullopt;
    return *compressed + *uncompressed + dictionary + slack;
}

// Threads help only where two blocks or more can be in flight at once: with room for one,
// the threaded decoder's hand-over between threads only costs time and memory.
unsigned threadsFor(CompressedInput& input, unsigned threads)
{
    if (threads <= 1)
        return 1;
    const std::optional<std::uint64_t> perBlock = blockMemory(input);
    if (!perBlock)
        return 1;
    const std::uint64_t fitting = XzDecoder::threadingMemory / *perBlock;
    return fitting >= 2 ? static_cast<unsigned>(std::min<std::uint64_t>(threads, fitting)) : 1;
}

}  // namespace

XzDecoder::XzDecoder(CompressedInput input, unsigned threads)
    : input_(std::move(input)), started_(startDecoder(stream_, threadsFor(input_, threads)))
{
}

XzDecoder::~XzDecoder() { lzma_end(&stream_); }

StreamDecoder::Step XzDecoder::decode(std::span<std::uint8_t> out)
{
    if (started_ != LZMA_OK)
        return fail(0, textOf(started_));
    if (ended_)
        return {0, Status::end};
    // liblzma drops what it decoded in a call that fails; fed as libarchive feeds it (the
    // file in blocks of 64 KiB, room for one block of output), it fails with the same bytes
    // out.
    for (std::size_t window = 0; window < out.size(); window += blockSize) {
        stream_.next_out = out.data() + window;
        stream_.avail_out = std::min(blockSize, out.size() - window);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                // liblzma holds on to these bytes until it has taken them all; the input's
                // buffer stays put until then.
                const std::span<const std::uint8_t> in = input_.availableInBlock(fileBlockSize);
                stream_.next_in = in.data();
                stream_.avail_in = in.size();
                input_.take(in.size());
            }
            const lzma_ret result = lzma_code(&stream_, stream_.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
            const std::size_t filled = static_cast<std::size_t>(stream_.next_out - out.data());
            if (result == LZMA_STREAM_END) {
                ended_ = true;
                return {filled, Status::end};
            }
            if (result != LZMA_OK)
                return fail(window, textOf(result));
        }
    }
    return {out.size(), Status::more};
}

}  // namespace corvale
