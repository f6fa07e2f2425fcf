#include "ArchiveCore/XzDecoder.h"

#include <algorithm>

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

// Threads help only where the first block records its compressed size, as `xz -T` writes
// it; a stream without sizes is decoded one block after another whatever the threads, and
// the threaded decoder's hand-over between threads only costs time then.
bool blocksCanBeShared(CompressedInput& input)
{
    constexpr std::size_t streamHeader = 12;
    constexpr std::uint8_t compressedSizePresent = 0x40;
    const std::span<const std::uint8_t> start = input.ahead(streamHeader + 2);
    return start.size() >= streamHeader + 2 && start[streamHeader] != 0 && (start[streamHeader + 1] & compressedSizePresent) != 0;
}

}  // namespace

XzDecoder::XzDecoder(CompressedInput input, unsigned threads)
    : input_(std::move(input)), started_(startDecoder(stream_, blocksCanBeShared(input_) ? threads : 1))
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
